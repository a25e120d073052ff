// The probe build of the input poll (Insert pauses, Delete single-steps the
// view loop, no Alt+O) and the checks of the timer and the input modules as
// the probe reports them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "lib/platform/xio.h"
#include "lib/platform/xjoy.h"
#include "lib/platform/xtimer.h"
#include "lib/platform/xupcall.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "tests/platform/xio_fixture.h"
#include "tests/support/programstate.h"

namespace {

using xiotest::quiet;

// A key pressed now, then one poll.
void pollWithKey(int32_t code) {
    // The key is pressed and released before the poll, which then sees one keystroke.
    pc::Machine& m = pc::Machine::current();
    m.keyboard().press(code);
    m.keyboard().release(code);
    XIoPoll();
}

// Counts screenshot upcalls; it stays 0 because Alt+O is not handled in this build.
int g_screenshots = 0;
void countScreenshot() { ++g_screenshots; }

class XIoProbe : public LibraryStateTest {};

TEST_F(XIoProbe, InsertPausesAndDeleteRunsOneFrame) {
    pc::Machine m(quiet());
    m.run([&] {
        int16_t pause = 0, step = 0;
        // The poll changes pause and step only through these pointers.
        XUpcalls.viewPause = &pause;
        XUpcalls.viewStep = &step;
        XUpcalls.screenshot = countScreenshot;
        XTimerInstall(nullptr);
        XIoInit();
        struct Row {
            const char* what;
            int32_t key;  // 0: a poll without a key
            int16_t pause, step;
        };
        // Insert toggles pause, and Delete only acts while paused: it clears pause and sets step
        // to 1. The next poll pauses again and clears step, and Delete while running changes
        // nothing.
        const Row rows[] = {
            {"Delete while running does nothing", 0xE053, 0, 0},
            {"Insert pauses", 0xE052, 1, 0},
            {"polls while paused", 0, 1, 0},
            {"Delete lets one frame run", 0xE053, 0, 1},
            {"the next poll pauses again", 0, 1, 0},
            {"Delete again", 0xE053, 0, 1},
            {"Insert in the stepped frame: paused by the count, then toggled", 0xE052, 0, 0},
            {"so it runs on", 0, 0, 0},
            {"Insert pauses again", 0xE052, 1, 0},
            {"Insert resumes", 0xE052, 0, 0},
            {"and stays running", 0, 0, 0},
        };
        for (const Row& row : rows) {
            // A key of 0 means a bare poll.
            if (row.key != 0) pollWithKey(row.key);
            else XIoPoll();
            EXPECT_EQ(pause, row.pause) << row.what;
            EXPECT_EQ(step, row.step) << row.what;
        }
        // Alt+O is an ordinary key here.
        m.keyboard().press(0x38);
        pollWithKey(0x18);
        m.keyboard().release(0x38);
        EXPECT_EQ(XIoPeekKey(), 0x1800);
        EXPECT_EQ(g_screenshots, 0);
        // With the upcalls cleared there are no pause or step fields, so Insert and Delete leave
        // the local pause at 0.
        XUpcalls = {};
        // Without the view loop's fields the keys do nothing.
        pollWithKey(0xE052);
        pollWithKey(0xE053);
        EXPECT_EQ(pause, 0);
        return 0;
    });
}

TEST_F(XIoProbe, ChecksNameTheirModuleAndMessage) {
    struct Row {
        const char* what;
        std::function<void()> body;
        const char* module;
        const char* message;
    };
    // Periods 0 and 241 sit on each side of the accepted range; stick 2 and class 4 are outside
    // theirs.
    const Row rows[] = {
        {"timer installed twice", [] { XTimerInstall(nullptr); XTimerInstall(nullptr); }, "XTIMER(",
         "Unable to create module\n"},
        {"frame period 0", [] { XTimerSetFramePeriod(0); }, "XTIMER(", "Value out of bounds\n"},
        {"frame period 241", [] { XTimerSetFramePeriod(241); }, "XTIMER(", "Value out of bounds\n"},
        {"poll before init", [] { XIoPoll(); }, "XIO(", "Module not created\n"},
        {"input started twice", [] { XIoInit(); XIoInit(); }, "XIO(", "Unable to create module\n"},
        {"machine class 4", [] { XIoSetMachineClass(4); }, "XIO(", "Value out of bounds\n"},
        {"stick 2", [] { XJoyCalibCentre(2); }, "XJOY(", "Value out of bounds\n"},
    };
    for (const Row& row : rows) {
        // Each row gets reset state and a new machine with no mouse present.
        ResetLibraryState();
        pc::Machine m(quiet());
        m.mouse().present = false;
        // The body's 99 is never returned: the failed check ends the run, and the run's code is
        // expected to be 0.
        int rc = m.run([&] {
            row.body();
            return 99;
        });
        EXPECT_EQ(rc, 0) << row.what;
        const std::string& out = m.stdoutText();
        // An rfind at position 0 returning 0 means the output begins with the module prefix.
        EXPECT_EQ(out.rfind(row.module, 0), 0u) << row.what << ": " << out;
        EXPECT_NE(out.find(std::string("): ") + row.message), std::string::npos) << row.what << ": " << out;
        // The timer and input modules are taken down after each row, whether or not the row
        // installed them.
        XTimerRemove();
        XIoShutdown();
    }
}

}  // namespace
