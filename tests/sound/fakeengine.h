// An engine entry for the flight sound tests that keeps just enough state to
// answer like the engine: which sounds play (started, until stopped, swapped
// out or stopped by a deferred command), their parameters, and every call in
// order with the debug texts as printed names.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/sound/kalix.h"
#include "pc/kalix/kalix.h"

namespace soundtest {

struct FakeEngine {
    struct Call {
        int32_t op;
        std::vector<intptr_t> args;
    };
    static inline std::vector<Call> calls;
    static inline std::set<intptr_t> playing;
    static inline std::map<std::pair<intptr_t, intptr_t>, intptr_t> params;
    static inline std::vector<std::string> printed;  // debug texts, "%s" filled in

    static void Reset() {
        calls.clear();
        playing.clear();
        params.clear();
        printed.clear();
    }
    static void Install() {
        Reset();
        KxSetEntry(&Entry);
    }

    static intptr_t Entry(int32_t op, const intptr_t* args, int32_t count) {
        calls.push_back({op, std::vector<intptr_t>(args, args + count)});
        const intptr_t a = count > 0 ? args[0] : 0;
        const intptr_t b = count > 1 ? args[1] : 0;
        switch (op) {
        case pc::KX_OP_DEBUG_PRINT: {
            std::string text = reinterpret_cast<const char*>(a);
            const size_t at = text.find("%s");
            if (at != std::string::npos) text.replace(at, 2, reinterpret_cast<const char*>(b));
            printed.push_back(text);
            return 0;
        }
        case pc::KX_OP_START_SOUND: playing.insert(a); return 0;
        case pc::KX_OP_STOP_SOUND: return playing.erase(a) != 0 ? 0 : 1;
        case pc::KX_OP_STOP_ALL: playing.clear(); return 0;
        case pc::KX_OP_SWAP: playing.erase(a); return 0;
        case pc::KX_OP_DEFER:
            if (b == pc::KX_OP_STOP_SOUND && count > 2) playing.erase(args[2]);
            return 0;
        case pc::KX_OP_SET_PARAM: params[{a, b}] = args[2]; return 0;
        case pc::KX_OP_FADE_PARAM: params[{a, b}] = args[2]; return 0;
        case pc::KX_OP_GET_PARAM:
            if (b == pc::KX_PARAM_PLAYING) return playing.count(a) != 0 ? 1 : 0;
            return playing.count(a) != 0 && params.count({a, b}) != 0 ? params[{a, b}] : 0;
        default: return 0;
        }
    }

    // Calls of one operation, and whether a text was printed.
    static std::vector<Call> Of(int32_t op) {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.op == op) out.push_back(c);
        return out;
    }
    static bool Printed(const std::string& text) {
        for (const std::string& p : printed)
            if (p == text) return true;
        return false;
    }
    static intptr_t Param(intptr_t sound, intptr_t param) {
        auto it = params.find({sound, param});
        return it == params.end() ? -1 : it->second;
    }
};

}  // namespace soundtest
