/*
 * Turns script text into a list of timed events. parseScript reads it line by line, parses each
 * line's time with parseDuration and its arguments with parseInt or scriptKeyCode, and appends one
 * ScriptEvent per line that has words. loadScript reads a whole host file and hands its text to
 * parseScript. Relative and absolute times share one running time kept by parseScript, so events
 * come out in order of time, and the first bad line ends parsing with a message naming its line
 * number.
 */
#include "pc/script.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pc {

namespace {

// One entry of the name table: a lower-case name and the scan code scriptKeyCode returns for it.
struct KeyName {
    const char* name;
    int32_t code;
};

// Searched front to back by scriptKeyCode after the word is lowered, so every name here must be
// lower case.
constexpr KeyName kKeyNames[] = {
    {"esc", 0x01}, {"enter", 0x1C}, {"space", 0x39}, {"tab", 0x0F},
    {"backspace", 0x0E}, {"lshift", 0x2A}, {"rshift", 0x36}, {"ctrl", 0x1D},
    {"alt", 0x38}, {"capslock", 0x3A}, {"numlock", 0x45}, {"scrolllock", 0x46},
    {"minus", 0x0C}, {"equals", 0x0D}, {"comma", 0x33}, {"period", 0x34},
    {"slash", 0x35},
    {"1", 0x02}, {"2", 0x03}, {"3", 0x04}, {"4", 0x05}, {"5", 0x06},
    {"6", 0x07}, {"7", 0x08}, {"8", 0x09}, {"9", 0x0A}, {"0", 0x0B},
    {"q", 0x10}, {"w", 0x11}, {"e", 0x12}, {"r", 0x13}, {"t", 0x14},
    {"y", 0x15}, {"u", 0x16}, {"i", 0x17}, {"o", 0x18}, {"p", 0x19},
    {"a", 0x1E}, {"s", 0x1F}, {"d", 0x20}, {"f", 0x21}, {"g", 0x22},
    {"h", 0x23}, {"j", 0x24}, {"k", 0x25}, {"l", 0x26},
    {"z", 0x2C}, {"x", 0x2D}, {"c", 0x2E}, {"v", 0x2F}, {"b", 0x30},
    {"n", 0x31}, {"m", 0x32},
    {"f1", 0x3B}, {"f2", 0x3C}, {"f3", 0x3D}, {"f4", 0x3E}, {"f5", 0x3F},
    {"f6", 0x40}, {"f7", 0x41}, {"f8", 0x42}, {"f9", 0x43}, {"f10", 0x44},
    {"f11", 0x57}, {"f12", 0x58},
    {"up", 0xE048}, {"down", 0xE050}, {"left", 0xE04B}, {"right", 0xE04D},
    {"insert", 0xE052}, {"delete", 0xE053}, {"home", 0xE047}, {"end", 0xE04F},
    {"pgup", 0xE049}, {"pgdn", 0xE051},
};

// Lowers a copy; the cast to unsigned char keeps std::tolower defined for bytes above 127.
std::string lower(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// A decimal or 0x hex number that fits 32 signed bits.
bool parseInt(const std::string& word, int32_t& out) {
    // An empty word would leave end at the start and pass the trailing-text check below as 0, so
    // it is refused here.
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    // Base 0 lets strtoll take 0x hex and also a leading 0 as octal, so "010" gives 8; the next
    // line rejects trailing text, a value out of long long range and one beyond 32 signed bits.
    long long v = std::strtoll(word.c_str(), &end, 0);
    if (*end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// "250ms", "1.5s", "300us", "20ns", "0"; returns false on anything else.
bool parseDuration(const std::string& word, int64_t& out) {
    // Splits the word into whole digits, an optional fraction and a unit. For "1.5s": whole 1,
    // frac 5, fracScale 10, scale 1'000'000'000, so out is 1'000'000'000 + 5 * 1'000'000'000 / 10
    // = 1'500'000'000 ns.
    size_t i = 0;
    int64_t whole = 0;
    int64_t frac = 0, fracScale = 1;
    bool digits = false;
    while (i < word.size() && std::isdigit(static_cast<unsigned char>(word[i]))) {
        whole = whole * 10 + (word[i] - '0');
        ++i;
        digits = true;
        // Caps the whole part while digits are read, so the running value cannot overflow int64 on
        // a long digit string.
        if (whole > 1'000'000'000'000LL) return false;
    }
    if (i < word.size() && word[i] == '.') {
        ++i;
        while (i < word.size() && std::isdigit(static_cast<unsigned char>(word[i]))) {
            // Only the first nine fraction digits count; later ones are read and dropped, which
            // also keeps frac * scale within int64.
            if (fracScale < 1'000'000'000) {
                frac = frac * 10 + (word[i] - '0');
                fracScale *= 10;
            }
            ++i;
            digits = true;
        }
    }
    // Refuses a word with no digits at all, such as "s" or ".".
    if (!digits) return false;
    std::string unit = word.substr(i);
    int64_t scale;
    // A number without a unit is taken only when it is zero: "0" gives 0, while "5" fails. A
    // fraction finer than the unit is truncated: "1.5ns" gives 1.
    if (unit == "s") scale = 1'000'000'000;
    else if (unit == "ms") scale = 1'000'000;
    else if (unit == "us") scale = 1'000;
    else if (unit == "ns" || (unit.empty() && whole == 0 && frac == 0)) scale = 1;
    else return false;
    // With seconds this lets the whole part reach about 9.2 billion before the product would pass
    // INT64_MAX, leaving room for the fraction added next.
    if (whole > (INT64_MAX - scale) / scale) return false;  // beyond the clock's range
    out = whole * scale + frac * scale / fracScale;
    return true;
}

}  // namespace

// Words longer than one character are tried as numbers first, so "10" gives 10 while "1" falls
// through to the name table and gives the digit key's code. A negative number comes back as it is,
// which parseScript reports as an unknown key just like the -1 of an unmatched name.
int32_t scriptKeyCode(const std::string& word) {
    int32_t v;
    if (word.size() > 1 && parseInt(word, v)) return v;
    std::string w = lower(word);
    for (const KeyName& k : kKeyNames)
        if (w == k.name) return k.code;
    return -1;
}

// Clears the events first, so after a failure the script holds only the events of the lines before
// the bad one. lineNo counts every line, blank and comment lines too, so messages name the file's
// own line numbers. last is the previous event's time, 0 before the first, so a first "+20ms"
// means 20 ms.
bool parseScript(const std::string& text, Script& script, std::string& error) {
    script.events.clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    int64_t last = 0;
    // Sets error and returns false, so each check can end parsing with return fail(...).
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();  // a file with CR LF line ends
        size_t hash = line.find('#');
        std::string body = line;
        // A '#' inside the text of "type" belongs to the text; elsewhere it starts a comment.
        std::istringstream probe(line);
        // The command is taken as the second word of the raw line, before any comment is cut.
        std::string t0, c0;
        probe >> t0 >> c0;
        if (lower(c0) != "type" && hash != std::string::npos) body = line.substr(0, hash);
        std::istringstream words(body);
        std::vector<std::string> w;
        std::string word;
        while (words >> word) w.push_back(word);
        // Blank and comment-only lines yield no event and leave last unchanged.
        if (w.empty()) continue;
        ScriptEvent ev;
        ev.line = lineNo;
        std::string timeWord = w[0];
        bool relative = !timeWord.empty() && timeWord[0] == '+';
        int64_t t;
        // A leading '+' adds the duration to last; the second test refuses a sum that would
        // overflow int64.
        if (!parseDuration(relative ? timeWord.substr(1) : timeWord, t) || (relative && t > INT64_MAX - last))
            return fail("bad time '" + timeWord + "'");
        ev.time = relative ? last + t : t;
        // Equal times are allowed, so several events may share one instant; only an absolute time
        // earlier than the previous event fails.
        if (ev.time < last) return fail("time goes back");
        last = ev.time;
        if (w.size() < 2) return fail("missing command");
        std::string cmd = lower(w[1]);
        // need(n) asks for exactly n words, time and command included.
        auto need = [&](size_t n) { return w.size() == n; };
        if (cmd == "key") {
            if (!need(4)) return fail("key takes down|up|press and a key");
            std::string how = lower(w[2]);
            if (how == "down") ev.kind = ScriptKind::KeyDown;
            else if (how == "up") ev.kind = ScriptKind::KeyUp;
            else if (how == "press") ev.kind = ScriptKind::KeyPress;
            else return fail("key takes down, up or press");
            ev.a = scriptKeyCode(w[3]);
            if (ev.a < 0) return fail("unknown key '" + w[3] + "'");
        } else if (cmd == "type") {
            ev.kind = ScriptKind::Type;
            // The text is cut from the raw line, not from the words, so inner spaces and '#'
            // survive. It starts one character after the end of the command word: "0 type  hi"
            // keeps " hi" with one leading space.
            size_t pos = line.find_first_not_of(" \t");
            pos = line.find_first_of(" \t", pos);           // after the time
            pos = line.find_first_not_of(" \t", pos);       // the command
            pos = line.find_first_of(" \t", pos);           // after it
            if (pos != std::string::npos && pos + 1 <= line.size()) ev.text = line.substr(pos + 1);
            if (ev.text.empty()) return fail("type takes a text");
        } else if (cmd == "mouse") {
            if (w.size() < 3) return fail("mouse takes move, at, down or up");
            std::string how = lower(w[2]);
            if (how == "move") {
                if (!need(5) || !parseInt(w[3], ev.a) || !parseInt(w[4], ev.b)) return fail("mouse move takes dx dy");
                ev.kind = ScriptKind::MouseMove;
            } else if (how == "at") {
                if (!need(5) || !parseInt(w[3], ev.a) || !parseInt(w[4], ev.b) || ev.a < 0 || ev.b < 0 ||
                    ev.a > INT16_MAX || ev.b > INT16_MAX)
                    return fail("mouse at takes x y of 0 to 32767");
                ev.kind = ScriptKind::MouseAt;
            } else if (how == "down" || how == "up") {
                if (!need(4) || !parseInt(w[3], ev.a) || ev.a < 1 || ev.a > 3) return fail("mouse button is 1, 2 or 3");
                ev.kind = how == "down" ? ScriptKind::MouseDown : ScriptKind::MouseUp;
            } else {
                return fail("mouse takes move, at, down or up");
            }
        } else if (cmd == "stick") {
            // The stick number is the third word (0 or 1) and the action the fourth; present and
            // absent take no further word.
            if (w.size() < 4 || !parseInt(w[2], ev.a) || ev.a < 0 || ev.a > 1) return fail("stick takes 0 or 1");
            std::string how = lower(w[3]);
            if (how == "pos") {
                if (!need(6) || !parseInt(w[4], ev.b) || !parseInt(w[5], ev.c)) return fail("stick pos takes x y");
                ev.kind = ScriptKind::StickPos;
            } else if (how == "down" || how == "up") {
                if (!need(5) || !parseInt(w[4], ev.b) || ev.b < 1 || ev.b > 2) return fail("stick button is 1 or 2");
                ev.kind = how == "down" ? ScriptKind::StickDown : ScriptKind::StickUp;
            } else if (how == "present" && need(4)) {
                ev.kind = ScriptKind::StickPresent;
            } else if (how == "absent" && need(4)) {
                ev.kind = ScriptKind::StickAbsent;
            } else {
                return fail("stick takes pos, down, up, present or absent");
            }
        } else if (cmd == "medium") {
            // The drive is one letter, optionally followed by ':', as in "a" or "A:"; the letter
            // is stored upper case in a.
            if (!need(4) || w[2].size() > 2 || !std::isalpha(static_cast<unsigned char>(w[2][0])) ||
                (w[2].size() == 2 && w[2][1] != ':'))
                return fail("medium takes a drive letter and out|in");
            ev.a = std::toupper(static_cast<unsigned char>(w[2][0]));
            std::string how = lower(w[3]);
            if (how == "out") ev.kind = ScriptKind::MediumOut;
            else if (how == "in") ev.kind = ScriptKind::MediumIn;
            else return fail("medium takes out or in");
        } else if (cmd == "fail") {
            static const char* const kKinds[] = {"write", "close", "rename", "delete"};
            if (w.size() < 5 || w.size() > 6 || w[2].size() > 2 || !std::isalpha(static_cast<unsigned char>(w[2][0])) ||
                (w[2].size() == 2 && w[2][1] != ':'))
                return fail("fail takes a drive letter, write|close|rename|delete, a count and crash");
            ev.kind = ScriptKind::Fail;
            ev.a = std::toupper(static_cast<unsigned char>(w[2][0]));
            const std::string what = lower(w[3]);
            ev.b = -1;
            // b becomes the index of the matching name in kKinds, 0 to 3, or stays -1.
            for (int32_t k = 0; k < 4; ++k) {
                if (what == kKinds[k]) ev.b = k;
            }
            if (ev.b < 0) return fail("fail takes write, close, rename or delete");
            if (!parseInt(w[4], ev.c) || ev.c < 0) return fail("fail takes a count of 0 or more");
            if (w.size() == 6 && lower(w[5]) != "crash") return fail("fail ends with crash or nothing");
            // crash is set only by a sixth word, which the line above requires to be "crash".
            ev.crash = w.size() == 6;
        } else if (cmd == "capture") {
            if (!need(3)) return fail("capture takes a name");
            ev.kind = ScriptKind::Capture;
            // need(3) makes the name a single word.
            ev.text = w[2];
        } else if (cmd == "stop") {
            ev.kind = ScriptKind::Stop;
            // Without a code, a keeps its default of 0.
            if (w.size() > 3 || (w.size() == 3 && !parseInt(w[2], ev.a))) return fail("stop takes an exit code");
        } else {
            return fail("unknown command '" + w[1] + "'");
        }
        script.events.push_back(ev);
    }
    return true;
}

bool loadScript(const std::string& hostPath, Script& script, std::string& error) {
    // Binary mode keeps every byte; parseScript itself drops the CR before each line end.
    std::ifstream in(hostPath, std::ios::binary);
    if (!in) {
        error = "cannot read " + hostPath;
        return false;
    }
    std::stringstream ss;
    // Reads the whole file into memory before parsing.
    ss << in.rdbuf();
    return parseScript(ss.str(), script, error);
}

}  // namespace pc
