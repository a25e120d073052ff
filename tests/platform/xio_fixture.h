// Helpers of the timer and input tests: a quiet machine, input scripted at
// times from now, the library started as the programs start it, and a
// table runner for checks that end the program.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lib/platform/xio.h"
#include "lib/platform/xrect.h"
#include "lib/platform/xtimer.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "pc/script.h"
#include "tests/support/checks.h"
#include "tests/support/programstate.h"

namespace xiotest {

inline pc::MachineConfig quiet() {
    pc::MachineConfig c;
    c.echoStdout = false;
    return c;
}

// Script events at times from now, in milliseconds.
inline void scriptFromNow(pc::Machine& m, const std::vector<std::pair<int, std::string>>& events) {
    std::string text;
    int64_t now = pc::nowNanos();
    for (const auto& [ms, command] : events) text += std::to_string(now + ms * 1'000'000LL) + "ns " + command + "\n";
    pc::Script script;
    std::string error;
    EXPECT_TRUE(pc::parseScript(text, script, error)) << error;
    m.setScript(script);
}

// The library as the programs start it: timer, pointer bounds 320x200, input.
inline void startInput() {
    XTimerInstall(nullptr);
    XRect screen{0, 0, 200, 320};
    XIoSetBounds(&screen);
    XIoInit();
}

inline void frame() {
    XTimerWaitFrame();
    XIoPoll();
}

// Each row runs in a fresh machine (without a mouse); a row with a check
// code must end the program with that check, a row with code 0 must run to
// its end.
struct CheckRow {
    const char* what;
    std::function<void()> body;
    int16_t code;
};

inline void expectChecks(const std::vector<CheckRow>& rows) {
    for (const CheckRow& row : rows) {
        ResetProgramState();
        pc::Machine m(quiet());
        m.mouse().present = false;
        if (row.code != 0) {
            EXPECT_TRUE(checktest::EndsWithCheck(m, row.code, row.body)) << row.what;
        } else {
            EXPECT_TRUE(checktest::RunsToEnd(m, row.body)) << row.what;
        }
        // What a row left installed or created is undone for the next one.
        XTimerRemove();
        XIoShutdown();
    }
}

}  // namespace xiotest
