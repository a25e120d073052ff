// A recording engine entry for the front end's music tests. It keeps what
// the front-end code reads back: which sounds play (in start order, for
// the walk of KxNextSound), their parameters (chunk, measure and beat can
// be set by a test), the master volume, and answers a test forces by
// operation. Every call is kept as a line of text with the debug prints
// among them ("print: Set trig 1..."), the sounds shown by the names a test
// gave them and parameters in hex: "SetTrigger(old,1,12,new,0x400,4)".
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/sound/kalix.h"
#include "pc/kalix/kalix.h"

namespace frontsoundtest {

struct Engine {
    static inline std::vector<std::string> lines;
    static inline std::vector<intptr_t> playing;  // in start order
    static inline std::map<std::pair<intptr_t, intptr_t>, intptr_t> params;
    static inline std::map<intptr_t, std::string> names;
    static inline std::map<int32_t, intptr_t> forced;  // answers by operation
    static inline intptr_t masterVolume = 127;
    static inline int pauseDepth = 0;

    static void Install() {
        names.clear();
        Restart();
        KxSetEntry(&Entry);
    }
    // A fresh engine that keeps the names.
    static void Restart() {
        lines.clear();
        playing.clear();
        params.clear();
        forced.clear();
        masterVolume = 127;
        pauseDepth = 0;
    }
    static void Name(intptr_t sound, const std::string& name) { names[sound] = name; }
    static void Play(intptr_t sound) {
        Stop(sound);
        playing.push_back(sound);
    }
    static void Stop(intptr_t sound) { std::erase(playing, sound); }
    static bool IsPlaying(intptr_t sound) { return std::find(playing.begin(), playing.end(), sound) != playing.end(); }

    // The lines of one operation name ("StartSound"), or those that begin so.
    static std::vector<std::string> Of(const std::string& start) {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            if (l.rfind(start, 0) == 0) out.push_back(l);
        return out;
    }
    static bool Printed(const std::string& text) {
        for (const std::string& l : lines)
            if (l == "print: " + text) return true;
        return false;
    }

    static std::string Value(intptr_t v) {
        auto it = names.find(v);
        return it != names.end() ? it->second : std::to_string(v);
    }

    static intptr_t Entry(int32_t op, const intptr_t* args, int32_t count) {
        auto arg = [&](int i) { return i < count ? args[i] : intptr_t{0}; };
        if (op == pc::KX_OP_DEBUG_PRINT) {
            lines.push_back("print: " + Format(reinterpret_cast<const char*>(arg(0)), args + 1, count - 1));
            return 0;
        }
        lines.push_back(Render(op, args, count));
        if (forced.count(op) != 0) return forced[op];
        const intptr_t a = arg(0), b = arg(1);
        switch (op) {
        case pc::KX_OP_PAUSE: ++pauseDepth; return 0;
        case pc::KX_OP_RESUME:
            if (pauseDepth > 0) --pauseDepth;
            return 0;
        case pc::KX_OP_GROUP_VOLUME: {
            const intptr_t before = a == 0 ? masterVolume : 127;
            if (a == 0 && b != -1) masterVolume = b;
            return before;
        }
        case pc::KX_OP_START_SOUND:
            if (a <= 0) return pc::KX_START_BAD_HANDLE;
            Play(a);
            return 0;
        case pc::KX_OP_STOP_SOUND:
            if (!IsPlaying(a)) return pc::KX_ERR_NOT_PLAYING;
            Stop(a);
            return 0;
        case pc::KX_OP_STOP_ALL: playing.clear(); return 0;
        case pc::KX_OP_NEXT_SOUND: {
            if (a == 0) return playing.empty() ? 0 : playing.front();
            auto it = std::find(playing.begin(), playing.end(), a);
            return it == playing.end() || it + 1 == playing.end() ? 0 : *(it + 1);
        }
        case pc::KX_OP_SET_PARAM:
        case pc::KX_OP_FADE_PARAM:
            if (!IsPlaying(a)) return pc::KX_ERR_NOT_PLAYING;
            params[{a, b}] = arg(2);
            return 0;
        case pc::KX_OP_SET_HOOK:
            if (!IsPlaying(a)) return pc::KX_ERR_NOT_PLAYING;
            params[{a, pc::KX_PARAM_HOOK}] = b;
            return 0;
        case pc::KX_OP_GET_PARAM: {
            const bool position = b == pc::KX_PARAM_CHUNK || b == pc::KX_PARAM_MEASURE || b == pc::KX_PARAM_BEAT;
            if (!IsPlaying(a)) return position ? -1 : 0;
            if (b == pc::KX_PARAM_PLAYING) return 1;
            auto it = params.find({a, b});
            return it != params.end() ? it->second : position ? -1 : 0;
        }
        default: return 0;
        }
    }

private:
    static std::string Render(int32_t op, const intptr_t* args, int32_t count) {
        static const char* const kNames[pc::KX_OP_COUNT] = {
            "Initialize", "Terminate", "DebugPrint", "Pause",    "Resume",   "Code5",     "Code6",   "GroupVolume",
            "StartSound", "StopSound", "StopAll",    "NextSound", "SetParam", "GetParam", "FadeParam", "SetHook",
            "Code16",     "SetTrigger", "Code18",    "ClearTrigger", "Defer", "Jump",     "Scan",    "Code23",
            "Swap",       "Code25",    "Code26",     "Code27",   "Code28",
        };
        // A trigger shows the operands its action takes; every other call
        // the arguments it was given.
        int shown = count;
        if (op == pc::KX_OP_SET_TRIGGER && count >= 3) {
            const intptr_t action = args[2];
            shown = 3 + (action == pc::KX_OP_START_SOUND  ? 1
                         : action == pc::KX_OP_SET_HOOK   ? 2
                         : action == pc::KX_OP_SET_PARAM  ? 3
                         : action == pc::KX_OP_FADE_PARAM ? 4
                                                          : 0);
        }
        // Parameters in hex, also as operands of a trigger.
        const int paramAt = op == pc::KX_OP_SET_PARAM || op == pc::KX_OP_GET_PARAM || op == pc::KX_OP_FADE_PARAM ? 1
                            : op == pc::KX_OP_SET_TRIGGER && count >= 3 &&
                                      (args[2] == pc::KX_OP_SET_PARAM || args[2] == pc::KX_OP_FADE_PARAM)
                                ? 4
                                : -1;
        std::string text = std::string(kNames[op]) + "(";
        for (int i = 0; i < shown; ++i) {
            if (i > 0) text += ",";
            char hex[32];
            std::snprintf(hex, sizeof hex, "0x%lx", static_cast<long>(args[i]));
            text += i == paramAt ? std::string(hex) : Value(args[i]);
        }
        return text + ")";
    }

    // The debug text with %s, %d, %ld and %lx filled from the values.
    static std::string Format(const char* format, const intptr_t* values, int32_t count) {
        std::string out;
        int used = 0;
        for (const char* p = format; p != nullptr && *p != '\0'; ++p) {
            if (*p != '%') {
                out += *p;
                continue;
            }
            std::string spec = "%";
            while (p[1] != '\0' && std::string("sdlx").find(p[1]) != std::string::npos) {
                spec += *++p;
                if (spec.back() != 'l') break;
            }
            const intptr_t v = used < count ? values[used] : 0;
            ++used;
            char buffer[64];
            if (spec == "%s") out += reinterpret_cast<const char*>(v);
            else if (spec == "%lx") std::snprintf(buffer, sizeof buffer, "%lx", static_cast<long>(v)), out += buffer;
            else std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(v)), out += buffer;
        }
        return out;
    }
};

}  // namespace frontsoundtest
