// Scripts of timed input events for the headless back end (and for tests).
//
// One event per line; '#' starts a comment. A line is a time and a command:
//
//   <time> <command> [arguments]
//
// The time is absolute since power-on ("0", "250ms", "1.5s", "300us",
// "2000000ns") or, with a leading '+', relative to the previous event's
// time ("+20ms"). Events must not go back in time. Commands:
//
//   key down <key>          a key pressed (make code); held until "key up"
//   key up <key>            a key released (break code)
//   key press <key>         pressed and released
//   type <text>             the characters of the rest of the line, typed
//   mouse move <dx> <dy>    mouse motion in mickeys
//   mouse at <x> <y>        the pointer to screen position (x, y) (pc/mouse.h)
//   mouse down <button>     button 1 (left), 2 (right) or 3 (middle)
//   mouse up <button>
//   stick <n> pos <x> <y>   stick n (0 or 1): one-shot counts of the axes
//   stick <n> down <button> button 1 or 2 of stick n
//   stick <n> up <button>
//   stick <n> present|absent
//   medium <drive> out|in   the medium of a drive taken out or put back
//   fail <drive> write|close|rename|delete <k> [crash]
//                           the k-th such call on the drive from now fails
//                           (0 turns it off); with crash the drive takes no
//                           further change (pc/dos.h, the fault switch)
//   capture <name>          a capture of the screen, named (PNG file or hash)
//   stop [code]             the program ends with the exit code (default 0)
//
// A key is a set-1 scan code (decimal or 0x hex; 0xE0nn for the extended
// keys) or a name: Esc Enter Space Tab Backspace LShift RShift Ctrl Alt
// CapsLock NumLock ScrollLock A..Z 0..9 F1..F12 Up Down Left Right Insert
// Delete Home End PgUp PgDn Minus Equals Comma Period Slash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

enum class ScriptKind {
    KeyDown, KeyUp, KeyPress, Type,
    MouseMove, MouseDown, MouseUp, MouseAt,
    StickPos, StickDown, StickUp, StickPresent, StickAbsent,
    MediumOut, MediumIn, Fail,
    Capture, Stop
};

struct ScriptEvent {
    int64_t time = 0;  // nanoseconds since power-on
    ScriptKind kind = ScriptKind::Stop;
    int32_t a = 0, b = 0, c = 0;  // key / dx dy / button / x y / stick x y / drive letter / code
                                  // fail: drive letter, kind (0 write, 1 close, 2 rename, 3 delete), k
    bool crash = false;           // fail
    std::string text;             // type, capture
    int line = 0;
};

struct Script {
    std::vector<ScriptEvent> events;
};

// Parses a script. On an error returns false and puts "line N: what" into
// `error`.
bool parseScript(const std::string& text, Script& script, std::string& error);
bool loadScript(const std::string& hostPath, Script& script, std::string& error);
// A key name or number as the script takes it; -1 when unknown.
int32_t scriptKeyCode(const std::string& word);

}  // namespace pc
