// The test ground of the input trees: the present test ground with a
// scripted view loop and recording callbacks.
//
// A script says what the user does at the end of a frame (in the frame
// hook): the poll of the next frame reports it, and the input step of that
// frame dispatches it. Recording nodes are named by one letter (kept in the
// node's id); their calls are noted in one log as "<frame> <name> ..." with
// the frame in which the call came:
//   "2 A p- 10,10"   an input call with the first and second button's
//                    events (- none, p press, h held, r release) and the
//                    pointer relative to the node's rect
//   "2 A key 97"     an input call with a key
//   "3 A tick"       a tick call
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lib/platform/xio.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinpcall.h"
#include "lib/present/xinput.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/script.h"
#include "tests/present/present_fixture.h"
#include "tools/lib/demo_present.h"

namespace inputtest {

// What the user does at the end of a frame.
struct Act {
    enum Kind { Move, Down, Up, Click, Key, Do };
    int32_t frame;
    Kind kind;
    int16_t a = 0, b = 0;             // x and y; the button 1 or 2
    std::string key;                  // a key name of the scripts
    std::function<void()> action;     // Do: anything else
};

inline Act MoveTo(int32_t frame, int16_t x, int16_t y) { return Act{frame, Act::Move, x, y, "", nullptr}; }
inline Act Down(int32_t frame, int16_t button) { return Act{frame, Act::Down, button, 0, "", nullptr}; }
inline Act Up(int32_t frame, int16_t button) { return Act{frame, Act::Up, button, 0, "", nullptr}; }
// Down and up before the next poll.
inline Act Click(int32_t frame, int16_t button) { return Act{frame, Act::Click, button, 0, "", nullptr}; }
inline Act Key(int32_t frame, const std::string& key) { return Act{frame, Act::Key, 0, 0, key, nullptr}; }
inline Act Do(int32_t frame, std::function<void()> action) { return Act{frame, Act::Do, 0, 0, "", std::move(action)}; }

// The log of the running test and what the recording callbacks answer.
struct Record {
    std::vector<std::string> log;
    std::map<char, int16_t> answers;  // input answers by name (1 when not given)
    std::vector<Act> script;
    int32_t lastFrame = 0;
    pc::Machine* machine = nullptr;
};

inline Record& Recorded() {
    static Record record;
    return record;
}

inline void Note(const std::string& line) {
    Recorded().log.push_back(std::to_string(XViewGetFrame()) + " " + line);
}

inline char Event(int16_t e) { return e == XIN_EVENT_PRESS ? 'p' : e == XIN_EVENT_HELD ? 'h' : e == XIN_EVENT_RELEASE ? 'r' : '-'; }

inline int16_t RecordInput(XInputNode* node, const XRect*, const XRect*, uint16_t key, int16_t first, int16_t second,
                           int16_t x, int16_t y) {
    const char name = static_cast<char>(node->id);
    if (key != 0) {
        Note(std::string(1, name) + " key " + std::to_string(key));
    } else {
        Note(std::string(1, name) + " " + Event(first) + Event(second) + " " + std::to_string(x) + "," +
             std::to_string(y));
    }
    const auto answer = Recorded().answers.find(name);
    return answer != Recorded().answers.end() ? answer->second : 1;
}

inline int16_t RecordTick(XInputNode* node, int32_t) {
    Note(std::string(1, static_cast<char>(node->id)) + " tick");
    return 1;
}

inline void ApplyScript(int32_t frame) {
    Record& r = Recorded();
    for (const Act& act : r.script) {
        if (act.frame != frame) continue;
        pc::Mouse& mouse = r.machine->mouse();
        switch (act.kind) {
        case Act::Move: XIoSetPointer(act.a, act.b); break;
        case Act::Down: mouse.hostButton(act.a, true); break;
        case Act::Up: mouse.hostButton(act.a, false); break;
        case Act::Click:
            mouse.hostButton(act.a, true);
            XIoUpdatePointer();
            mouse.hostButton(act.a, false);
            break;
        case Act::Key: {
            const int32_t code = pc::scriptKeyCode(act.key);
            r.machine->keyboard().press(code);
            r.machine->keyboard().release(code);
            break;
        }
        case Act::Do: act.action(); break;
        }
        XIoUpdatePointer();
    }
    if (frame >= r.lastFrame) XLibSetResult(1);
}

class InputFixture : public presenttest::PresentFixture {
protected:
    void SetUp() override {
        PresentFixture::SetUp();
        Recorded() = Record{};
        Recorded().machine = machine.get();
    }

    // The demo's standard palette as the current one, and the logical
    // colours built from it: the widget styles paint distinct colours.
    static void StandardColours() {
        const tools::Pltt palette = tools::DemoStandardPalette();
        for (size_t i = 0; i < palette.colours.size(); ++i) {
            const tools::PlttColour& c = palette.colours[i];
            XPalSetEntry(XPalGetCurrent(), c.red, c.green, c.blue, static_cast<int16_t>(palette.first + i));
        }
        XRemapBuild();
    }

    // A recording node: named by a letter, under the parent (a root of the
    // root list without one), with the rect, priority and mode.
    static XInputNode* Node(char name, XInputNode* parent, XRect rect, int16_t priority, uint8_t mode = XIN_MODE_RELEASE,
                            bool records = true) {
        XInputNode* n = XInputCreateNode(parent, &rect, priority, 0);
        n->id = name;
        n->mode = mode;
        if (records) n->input = RecordInput;
        return n;
    }

    // Runs the view loop with the script until the frame after the last
    // act (or `frames`); the log.
    static std::vector<std::string> Run(std::vector<Act> script, int32_t frames = -1) {
        Record& r = Recorded();
        r.script = std::move(script);
        r.lastFrame = frames;
        for (const Act& act : r.script) r.lastFrame = std::max(r.lastFrame, act.frame + 2);
        XViewSetFrameHook(ApplyScript);
        XIoSetPointer(0, 0);
        XViewAddRun();
        return r.log;
    }
    static std::vector<std::string> Logged() { return Recorded().log; }
    // Between two scripted runs of one test: both buttons up, nothing
    // captured, the library result cleared so that the loop runs again.
    void ReleaseAll() {
        machine->mouse().hostButton(1, false);
        machine->mouse().hostButton(2, false);
        XIoFlush();
        XInpCallResetCapture();
        XLibResetResult();
    }
};

}  // namespace inputtest
