/*
 * Turns the host's argument list into a HostOptions record in one pass. An argument beginning with
 * "--" that comes before a lone "--" is matched against the known options; every other argument is
 * appended, in order, to the DOS arguments. An option that is unknown, or whose value does not
 * qualify, stops parsing at once with an error, and fields set before it stay set. When --clock is
 * not given, the clock is chosen after the loop from the back end, so the result does not depend
 * on whether --backend came before or after.
 */
#include "pc/hostopts.h"

#include <cctype>
#include <cstdlib>

namespace pc {

namespace {

// Comparing from position 0 for prefix.size() characters clamps to the length of s, so a string
// shorter than the prefix compares unequal rather than failing.
bool startsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Accepts only a non-empty run of decimal digits, at most 12 of them, with no sign and no spaces,
// so strtoll cannot overflow. The value must then lie in [low, high]: "0" passes for --scale
// (0..16) but not for --stop-ticks (1 and up). out is written even when the range check fails.
bool parseCount(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    if (text.empty()) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    if (text.size() > 12) return false;
    out = std::strtoll(text.c_str(), nullptr, 10);
    return out >= low && out <= high;
}

}  // namespace

const char* hostOptionsUsage() {
    return "host options: --backend=window|headless --clock=real|virtual --drive=X:PATH[:cd] --cwd=X:\\DIR\n"
           "              --script=FILE --stop-ticks=N --capture-dir=DIR --capture-at-exit=FILE.png\n"
           "              --scale=N --fullscreen --fast-cd --quiet\n"
           "              --audio=none|sdl --audio-capture=FILE.wav --sound-trace [--] DOS arguments...\n";
}

// Flag options compare the whole argument, so "--quiet=1" is an error. A known option with a value
// that does not qualify, such as "--scale=17" or "--backend=x", falls through to the same error
// branch.
bool parseHostOptions(const std::vector<std::string>& args, HostOptions& o, std::string& error) {
    bool hostDone = false;
    for (const std::string& a : args) {
        // After the first lone "--", every argument, including a second "--", goes to the DOS
        // command line unchanged.
        if (hostDone || !startsWith(a, "--")) {
            o.dosArgs.push_back(a);
            continue;
        }
        if (a == "--") {
            hostDone = true;
            continue;
        }
        // Without "=", the value is empty, so an option that needs a value fails its check and
        // lands in the error branch.
        size_t eq = a.find('=');
        std::string key = a.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : a.substr(eq + 1);
        int64_t n = 0;
        if (key == "--backend" && (value == "window" || value == "headless")) {
            o.window = value == "window";
        } else if (key == "--clock" && (value == "real" || value == "virtual")) {
            o.clockGiven = true;
            o.clock = value == "real" ? ClockKind::Real : ClockKind::Virtual;
        } else if (key == "--drive") {
            // Needs a letter, a colon and at least one more character. For example, "d:/games:cd"
            // gives letter D, host path "/games" and cd true. A path that is exactly ":cd" is kept
            // as the path, because the suffix is only stripped from longer paths.
            if (value.size() < 3 || !std::isalpha(static_cast<unsigned char>(value[0])) || value[1] != ':') {
                error = "--drive takes X:PATH or X:PATH:cd";
                return false;
            }
            DriveOption d;
            d.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
            d.hostPath = value.substr(2);
            if (d.hostPath.size() > 3 && d.hostPath.compare(d.hostPath.size() - 3, 3, ":cd") == 0) {
                d.cd = true;
                d.hostPath.resize(d.hostPath.size() - 3);
            }
            o.drives.push_back(d);
        } else if (key == "--cwd" && value.size() >= 2 && value[1] == ':') {
            o.cwd = value;
        } else if (key == "--script" && !value.empty()) {
            o.scriptPath = value;
        } else if (key == "--stop-ticks" && parseCount(value, 1, INT64_MAX / 2, n)) {
            o.stopTicks = static_cast<uint64_t>(n);
        } else if (key == "--capture-dir" && !value.empty()) {
            o.captureDir = value;
        } else if (key == "--capture-at-exit" && !value.empty()) {
            o.captureAtExit = value;
        } else if (key == "--scale" && parseCount(value, 0, 16, n)) {
            o.scale = static_cast<int>(n);
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--fast-cd") {
            o.fastCd = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (key == "--audio" && (value == "none" || value == "sdl")) {
            o.audio = value == "none" ? AudioChoice::None : AudioChoice::Sdl;
        } else if (key == "--audio-capture" && !value.empty()) {
            o.audioCapture = value;
        } else if (a == "--sound-trace") {
            o.soundTrace = true;
        } else {
            error = "unknown or malformed host option '" + a + "'";
            return false;
        }
    }
    // Headless runs default to the virtual clock and window runs to the real one, unless --clock
    // was given.
    if (!o.clockGiven) o.clock = o.window ? ClockKind::Real : ClockKind::Virtual;
    return true;
}

}  // namespace pc
