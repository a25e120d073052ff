// XIO: the poll that merges mouse, joystick and keyboard; clicks between
// polls, keys held back by buttons, repeated keys, Enter as a button, Esc
// and the Alt keys, the shift state, the joystick pointer and the checks.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xtimer.h"
#include "lib/platform/xupcall.h"
#include "pc/gameport.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "tests/platform/xio_fixture.h"
#include "tests/support/programstate.h"

namespace {

using xiotest::frame;
using xiotest::quiet;
using xiotest::scriptFromNow;
using xiotest::startInput;

// The keys waiting in the BIOS keyboard buffer. The bytes at 0x41A and 0x41C hold the head and
// tail offsets into a 32-byte ring of two-byte keys. For example, head 0x3A and tail 0x22 give
// (0x22 - 0x3A + 32) % 32 / 2 = 4 keys.
int waitingKeys() {
    const uint8_t* bda = pc::linear(0x400, 0x100);
    return ((bda[0x1C] - bda[0x1A] + 32) % 32) / 2;
}

class XIo : public ProgramStateTest {};

// XIoMousePresent reports -1 here when the machine has a mouse.
TEST_F(XIo, ClickBetweenPollsIsReportedAtItsPressPositionThenReleased) {
    pc::Machine m(quiet());
    m.run([&] {
        startInput();
        EXPECT_EQ(XIoMousePresent(), -1);
        frame();
        // Mouse moves are relative. The move, press and release all fall between two polls.
        scriptFromNow(m, {{10, "mouse move 50 40"}, {20, "mouse down 1"}, {40, "mouse up 1"}, {50, "mouse move 30 30"}});
        frame();
        // The poll reports the press at the press position (50, 40), and holds the release back
        // for the next poll.
        EXPECT_EQ(XIoButtons(), 1);
        EXPECT_EQ(XIoButton1(), 1);
        EXPECT_EQ(XIoPointerX(), 50);
        EXPECT_EQ(XIoPointerY(), 40);
        EXPECT_EQ(XIoReleased(), 0);
        EXPECT_EQ(XIoButtonsChanged(), 1);
        frame();
        EXPECT_EQ(XIoButtons(), 0);
        EXPECT_EQ(XIoReleased1(), 1);
        // The later relative move 30, 30 takes the pointer from (50, 40) to (80, 70).
        EXPECT_EQ(XIoPointerX(), 80);
        EXPECT_EQ(XIoPointerY(), 70);
        EXPECT_EQ(XIoPointerMoved(), 1);
        frame();
        EXPECT_EQ(XIoReleased(), 0);
        EXPECT_EQ(XIoAnyInput(), 0);

        // A button held across polls, released and pressed again between two.
        scriptFromNow(m, {{10, "mouse down 2"}});
        frame();
        EXPECT_EQ(XIoButton2(), 1);
        scriptFromNow(m, {{10, "mouse up 2"}, {30, "mouse down 2"}});
        frame();
        // A release followed by a new press between two polls is split: the release shows on this
        // poll and the press on the next.
        EXPECT_EQ(XIoButtons(), 0) << "the release between the polls";
        EXPECT_EQ(XIoReleased2(), 1);
        frame();
        EXPECT_EQ(XIoButton2(), 1) << "the new press";
        return 0;
    });
}

TEST_F(XIo, PointerFollowsTheMouseWithinTheBounds) {
    pc::Machine m(quiet());
    m.run([&] {
        startInput();
        // Asks for a move far beyond the 320x200 bounds.
        scriptFromNow(m, {{5, "mouse move 1000 -50"}});
        frame();
        frame();
        // The bounds' right and bottom edges are exclusive, so x stops at 319 and y at 0.
        EXPECT_EQ(XIoPointerX(), 319);
        EXPECT_EQ(XIoPointerY(), 0);
        XIoSetPointer(500, 500);  // not clamped
        int16_t x, y;
        uint16_t buttons;
        XIoReadPointer(&x, &y, &buttons);
        EXPECT_EQ(x, 500);
        EXPECT_EQ(y, 500);
        frame();
        EXPECT_EQ(XIoPointerX(), 319) << "the next mouse read clamps it";
        EXPECT_EQ(XIoPointerY(), 199);
        XRect bounds;
        XIoGetBounds(&bounds);
        // GetBounds gives back the bottom and right that startInput set, as the third and fourth
        // fields of the rectangle.
        EXPECT_EQ(bounds.right, 320);
        EXPECT_EQ(bounds.bottom, 200);
        // Flush forgets a button seen down.
        scriptFromNow(m, {{5, "mouse down 1"}});
        // Only waits for the frame, with no poll. The press therefore reaches the library first
        // through XIoFlush, which drops it.
        XTimerWaitFrame();
        XIoFlush();
        EXPECT_EQ(XIoButtons(), 0);
        EXPECT_EQ(XIoReleased(), 0);
        return 0;
    });
}

TEST_F(XIo, KeysWaitWhileAButtonIsDownAndAFrameAfter) {
    pc::Machine m(quiet());
    m.run([&] {
        startInput();
        frame();
        scriptFromNow(m, {{5, "mouse down 1"}, {10, "type x"}});
        frame();
        EXPECT_EQ(XIoButton1(), 1);
        EXPECT_EQ(XIoPeekKey(), 0);
        frame();
        EXPECT_EQ(XIoPeekKey(), 0);
        // The key is held back from PeekKey, but KeyWaiting still reports it.
        EXPECT_EQ(XIoKeyWaiting(), 1);
        scriptFromNow(m, {{5, "mouse up 1"}});
        frame();
        EXPECT_EQ(XIoReleased1(), 1);
        EXPECT_EQ(XIoPeekKey(), 0) << "the previous frame had the button down";
        frame();
        EXPECT_EQ(XIoPeekKey(), 'x');
        return 0;
    });
}

// The keys the poll gives while keys are pressed, held and released at
// times (ms) and polls come at others: the keyboard's repeats of a key read
// at an earlier poll and held since are dropped, and a second press of a
// key stays a key of its own even while it is held when the poll reads the
// first. The keys read are written as they come: a character, or <scan>.
TEST_F(XIo, AHeldKeyRepeatsAndADoubledKeyStaysTwoKeys) {
    // Polls from `from` ms to `to` ms every `every` ms.
    struct Polls {
        int from, to, every;
    };
    struct Row {
        const char* what;
        std::vector<std::pair<int, std::string>> events;
        std::vector<Polls> polls;
        std::string keys;
    };
    // Polls every 10 ms from 100 ms to 2 s after the events start.
    const Polls often{100, 2000, 10};
    const Row rows[] = {
        {"a doubled letter, the second press held when the first is read",
         {{0, "type wi"}, {20, "key down l"}, {50, "key up l"}, {70, "key down l"}, {470, "key up l"}},
         {often},
         "will"},
        {"a doubled capital with Shift held",
         {{0, "key down lshift"}, {10, "key down l"}, {40, "key up l"}, {60, "key down l"}, {460, "key up l"},
          {470, "key up lshift"}},
         {often},
         "LL"},
        {"a doubled arrow with Ctrl held",
         {{0, "key down ctrl"}, {10, "key down right"}, {40, "key up right"}, {60, "key down right"},
          {460, "key up right"}, {470, "key up ctrl"}},
         {often},
         "<74><74>"},
        {"a key held 1.3 s repeats after the delay, ten a second",
         {{0, "key down l"}, {1290, "key up l"}},
         {{5, 2000, 10}},
         "lllllllll"},
        {"a key held 1.3 s while the program is busy: the repeats waiting are dropped",
         {{0, "key down l"}, {1290, "key up l"}},
         {{20, 20, 10}, {1250, 2000, 10}},
         "ll"},
        {"Ctrl+Right held 1.3 s while the program is busy",
         {{0, "key down ctrl"}, {10, "key down right"}, {1295, "key up right"}, {1320, "key up ctrl"}},
         {{30, 30, 10}, {1250, 2000, 10}},
         "<74><74>"},
        {"Shift+F1 held 1.3 s while the program is busy",
         {{0, "key down rshift"}, {10, "key down f1"}, {1295, "key up f1"}, {1320, "key up rshift"}},
         {{30, 30, 10}, {1250, 2000, 10}},
         "<54><54>"},
        // Read for the first time with its repeats waiting behind it, a key
        // keeps them until the next poll sees it still held.
        {"another key, then a key held while the program is busy",
         {{0, "type b"}, {10, "key down a"}, {900, "key up a"}},
         {{700, 700, 10}, {700, 700, 10}, {700, 700, 10}, {700, 700, 10}},
         "baa"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ResetProgramState();
        pc::Machine m(quiet());
        m.run([&] {
            startInput();
            frame();
            const int64_t start = pc::nowNanos();
            scriptFromNow(m, row.events);
            std::string keys;
            for (const Polls& polls : row.polls) {
                // Waits until each poll's time, measured from `start`, which is taken before the
                // events are scripted.
                for (int at = polls.from; at <= polls.to; at += polls.every) {
                    while (pc::nowNanos() < start + at * 1'000'000LL) pc::idle();
                    XIoPoll();
                    if (XIoPeekKey() == 0) continue;
                    const uint16_t key = XIoTakeKey();
                    char scan[8];
                    // The high byte is the scan code, written in hex: Ctrl+Right, key 0x7400, is
                    // written "<74>". Keys below 0x100 are written as their character.
                    std::snprintf(scan, sizeof scan, "<%02X>", key >> 8);
                    keys += key < 0x100 ? std::string(1, char(key)) : std::string(scan);
                }
            }
            EXPECT_EQ(keys, row.keys);
            return 0;
        });
    }
}

// Keys typed faster than the polls take them, doubled letters among them:
// each press is a key of its own.
TEST_F(XIo, ABurstOfTypedKeysArrivesWhole) {
    // Each text is typed in one burst. "anna" and "aa" hold doubled letters next to each other.
    for (const std::string text : {"anna", "merrick", "aa"}) {
        SCOPED_TRACE(text);
        ResetProgramState();
        pc::Machine m(quiet());
        const int code = m.run([&] {
            startInput();
            frame();
            scriptFromNow(m, {{0, "type " + text}});
            int64_t end = pc::nowNanos() + 50'000'000;
            while (pc::nowNanos() < end) pc::idle();
            // After 50 ms, every typed key sits in the BIOS buffer before the first poll. This
            // shows the burst is taken from there.
            EXPECT_EQ(waitingKeys(), int(text.size()));
            std::string read;
            for (size_t i = 0; i < text.size(); ++i) {
                XIoPoll();
                read += char(XIoTakeKey());
            }
            EXPECT_EQ(read, text);
            EXPECT_EQ(XIoKeyWaiting(), 0);
            // A return code the checks cannot give, so a code of 7 shows the body finished.
            return 7;
        });
        EXPECT_EQ(code, 7) << "the program ran to its end";
    }
}

TEST_F(XIo, EnterCanStandForTheSecondButton) {
    for (bool asButton : {true, false}) {
        pc::Machine m(quiet());
        m.run([&] {
            startInput();
            if (asButton) XIoEnterAsButtonOn();
            EXPECT_EQ(XIoEnterAsButton(), asButton ? 1 : 0);
            frame();
            scriptFromNow(m, {{5, "key press Enter"}});
            frame();
            // With Enter as a button, Enter gives no key 13 and shows as button 2 instead. The
            // release follows on the next frame.
            EXPECT_EQ(XIoPeekKey(), asButton ? 0 : 13);
            EXPECT_EQ(XIoButton2(), asButton ? 1 : 0);
            frame();
            EXPECT_EQ(XIoReleased2(), asButton ? 1 : 0);
            XIoEnterAsButtonOff();
            EXPECT_EQ(XIoEnterAsButton(), 0);
            return 0;
        });
    }
}

int32_t g_hookKey = 0;
// Records the key it was asked about, and returns 5 as the result.
int16_t quitHookFive(int32_t key) {
    g_hookKey = key;
    return 5;
}
// Returning -1 leaves the program running, as the row with this hook shows.
int16_t quitHookKeepRunning(int32_t) { return -1; }

TEST_F(XIo, EscAsksTheQuitHookForTheResult) {
    struct Row {
        const char* what;
        XLibQuitHook hook;
        int16_t quitValue;
        int16_t result;
    };
    // The rows show the rules. With no hook, the result is the quit value. With a hook, it is the
    // hook's return, and -1 keeps XLibRunning at 1.
    const Row rows[] = {
        {"no hook, quit value 0", nullptr, 0, 0},
        {"no hook, quit value 3", nullptr, 3, 3},
        {"a hook", quitHookFive, 0, 5},
        {"a hook that keeps the loop running", quitHookKeepRunning, 7, -1},
    };
    for (const Row& row : rows) {
        pc::Machine m(quiet());
        m.run([&] {
            startInput();
            // The hook and result are library state that this test's rows share, so each row
            // clears them before setting its own.
            XLibClearQuitHook();
            XLibResetResult();
            XLibSetQuitHook(row.hook);
            XLibSetQuitValue(row.quitValue);
            g_hookKey = 0;
            frame();
            EXPECT_EQ(XLibRunning(), 1);
            scriptFromNow(m, {{5, "key press Esc"}});
            frame();
            EXPECT_EQ(XLibGetResult(), row.result) << row.what;
            EXPECT_EQ(XLibRunning(), row.result == -1 ? 1 : 0) << row.what;
            // Esc stays pending as key 27 in every row, whatever the quit outcome.
            EXPECT_EQ(XIoPeekKey(), 27) << row.what << ": the key stays pending";
            if (row.hook == quitHookFive) {
                EXPECT_EQ(g_hookKey, 27);
            }
            XLibClearQuitHook();
            XLibResetResult();
            return 0;
        });
    }
}

int g_calibrations = 0;
int g_screenshots = 0;
int16_t g_dialogOpen = 0;
int16_t countCalibration(int16_t) { return static_cast<int16_t>(++g_calibrations); }
void countScreenshot() { ++g_screenshots; }
int16_t dialogOpen() { return g_dialogOpen; }

TEST_F(XIo, AltKeysOpenTheLibraryServices) {
    struct Row {
        const char* what;
        bool stick, mode, dialog;
        const char* key;
        int calibrations, screenshots;
    };
    // Alt+C calls calibration only with a stick, joystick mode on and no dialog open. Alt+O calls
    // the screenshot with or without a stick.
    const Row rows[] = {
        {"Alt+C with a stick in joystick mode", true, true, false, "C", 1, 0},
        {"Alt+C while a dialog is open", true, true, true, "C", 0, 0},
        {"Alt+C with joystick mode off", true, false, false, "C", 0, 0},
        {"Alt+C without a stick", false, true, false, "C", 0, 0},
        {"Alt+O", false, false, false, "O", 0, 1},
    };
    for (const Row& row : rows) {
        pc::Machine m(quiet());
        if (row.stick) {
            m.gamePort().hostConnected(0, true);
            // 256 is the stick's centre count, as the stick test's "back at the centre" step
            // shows.
            m.gamePort().setCounts(0, 256, 256);
        }
        m.run([&] {
            // Cleared, so the first Alt press finds no upcalls at all.
            XUpcalls = {};
            startInput();
            if (row.mode) XIoEnableJoystick();
            g_calibrations = g_screenshots = 0;
            g_dialogOpen = row.dialog ? 1 : 0;
            frame();
            scriptFromNow(m, {{5, "key down Alt"}, {10, std::string("key press ") + row.key}, {15, "key up Alt"}});
            frame();
            // The Alt key arrives as the letter's scan code in the high byte: C is 0x2E and O is
            // 0x18.
            EXPECT_EQ(XIoPeekKey(), row.key[0] == 'C' ? 0x2E00 : 0x1800) << row.what;
            EXPECT_EQ(g_calibrations + g_screenshots, 0) << row.what << ": nothing set up, nothing called";
            XUpcalls.joyCalRun = countCalibration;
            XUpcalls.screenshot = countScreenshot;
            XUpcalls.dialogIsOpen = dialogOpen;
            scriptFromNow(m, {{5, "key down Alt"}, {10, std::string("key press ") + row.key}, {15, "key up Alt"}});
            frame();
            EXPECT_EQ(g_calibrations, row.calibrations) << row.what;
            EXPECT_EQ(g_screenshots, row.screenshots) << row.what;
            XUpcalls = {};
            return 0;
        });
    }
}

TEST_F(XIo, GameBuildLeavesTheViewLoopToItsStepCounter) {
    pc::Machine m(quiet());
    m.run([&] {
        int16_t pause = 0, step = 0;
        XUpcalls.viewPause = &pause;
        XUpcalls.viewStep = &step;
        startInput();
        frame();
        // Insert and Delete arrive as the keys 0x5200 and 0x5300, and leave pause and step
        // untouched.
        scriptFromNow(m, {{5, "key press Insert"}, {40, "key press Delete"}});
        frame();
        EXPECT_EQ(XIoPeekKey(), 0x5200);
        frame();
        EXPECT_EQ(XIoPeekKey(), 0x5300);
        EXPECT_EQ(pause, 0);
        EXPECT_EQ(step, 0);
        // A step counter set by someone is still counted down by the poll.
        step = 2;
        frame();
        EXPECT_EQ(step, 1);
        EXPECT_EQ(pause, 0);
        frame();
        EXPECT_EQ(step, 0);
        EXPECT_EQ(pause, 1);
        XUpcalls = {};
        return 0;
    });
}

TEST_F(XIo, ShiftStateOfTheFrame) {
    pc::Machine m(quiet());
    m.run([&] {
        startInput();
        frame();
        EXPECT_EQ(XIoShiftDown(), 0);
        scriptFromNow(m, {{5, "key press ScrollLock"}, {6, "key down RShift"}, {7, "key down Ctrl"},
                          {8, "key press CapsLock"}, {9, "key press NumLock"}, {10, "key press Insert"}});
        frame();
        struct Row {
            const char* what;
            int16_t (*fn)();
            int16_t value;
        };
        const Row rows[] = {
            {"Insert", XIoInsertOn, 1},       {"Caps Lock", XIoCapsLockOn, 1},   {"Num Lock", XIoNumLockOn, 1},
            {"Scroll Lock", XIoScrollLockOn, 1}, {"Alt", XIoAltDown, 0},       {"Ctrl", XIoCtrlDown, 1},
            {"Shift", XIoShiftDown, 1},       {"left Shift", XIoLeftShiftDown, 0}, {"right Shift", XIoRightShiftDown, 1},
        };
        for (const Row& row : rows) EXPECT_EQ(row.fn(), row.value) << row.what;
        // The BIOS shift byte: Insert 0x80, Caps 0x40, Num 0x20, Scroll 0x10, Ctrl 0x04 and right
        // Shift 0x01 add up to 0xF5. Alt (0x08) and left Shift (0x02) are clear.
        EXPECT_EQ(XIoBiosShiftState(), 0xF5);
        return 0;
    });
}

TEST_F(XIo, KeyReadingAndTakingTheKey) {
    pc::Machine m(quiet());
    m.run([&] {
        startInput();
        scriptFromNow(m, {{100, "key press Up"}, {200, "type q"}});
        EXPECT_EQ(XIoGetKey(), 0x4800) << "waits for the key";
        // GetKey waited for the Up press, so the clock has passed the 100 ms mark.
        EXPECT_GE(pc::nowNanos(), 100'000'000);
        EXPECT_EQ(XIoGetKey(), 'q') << "the key was consumed: a new one";
        XIoClearKey();
        EXPECT_EQ(XIoPeekKey(), 0);
        frame();
        scriptFromNow(m, {{5, "key press F1"}});
        frame();
        EXPECT_EQ(XIoPeekKey(), 0x3B00);
        EXPECT_EQ(XIoAnyInput(), 1);
        frame();
        // PeekKey does not consume a key, so it stays pending across polls. Only TakeKey consumes
        // it, and the next poll then clears it.
        EXPECT_EQ(XIoPeekKey(), 0x3B00) << "not consumed: stays pending";
        EXPECT_EQ(XIoGetKey(), 0x3B00) << "pending: no wait";
        EXPECT_EQ(XIoTakeKey(), 0x3B00);
        frame();
        EXPECT_EQ(XIoPeekKey(), 0) << "a consumed key is cleared by the next poll";
        return 0;
    });
}

TEST_F(XIo, WithoutMouseOrStickThePointerIsAtTheOriginAndKeysWork) {
    pc::Machine m(quiet());
    m.mouse().present = false;
    m.run([&] {
        startInput();
        EXPECT_EQ(XIoMousePresent(), 0);
        EXPECT_EQ(XIoJoystickPresent(), 0);
        // EnableJoystick returns 0 when there is no stick to use.
        EXPECT_EQ(XIoEnableJoystick(), 0);
        frame();
        scriptFromNow(m, {{5, "type k"}});
        frame();
        EXPECT_EQ(XIoPointerX(), 0);
        EXPECT_EQ(XIoPointerY(), 0);
        EXPECT_EQ(XIoButtons(), 0);
        EXPECT_EQ(XIoPeekKey(), 'k');
        return 0;
    });
}

// The pointer driven by a stick held at full deflection, one update every
// 8 ticks: positions after each update.
std::vector<std::pair<int16_t, int16_t>> stickPath(pc::Machine& m, int updates, int ticksBetween) {
    // Waits the given number of timer interrupts, then accounts the ticks and updates the pointer
    // once.
    std::vector<std::pair<int16_t, int16_t>> path;
    for (int i = 0; i < updates; ++i) {
        uint64_t end = m.counters.timerInterrupts + static_cast<uint64_t>(ticksBetween);
        while (m.counters.timerInterrupts < end) pc::idle();
        XTimerAccountTicks();
        XIoUpdatePointer();
        int16_t x, y;
        uint16_t buttons;
        XIoReadPointer(&x, &y, &buttons);
        path.emplace_back(x, y);
    }
    return path;
}

TEST_F(XIo, StickMovesThePointerFasterWhileHeld) {
    pc::Machine m(quiet());
    m.gamePort().hostConnected(0, true);
    m.gamePort().setCounts(0, 256, 256);
    m.run([&] {
        // Bounds of 2000x2000, so the ramp of motion below is never clamped.
        XRect big{0, 0, 2000, 2000};
        XTimerInstall(nullptr);
        XIoSetBounds(&big);
        XIoInit();
        EXPECT_EQ(XIoJoystickPresent(), 1);
        EXPECT_EQ(XIoEnableJoystick(), 1);
        // A second enable returns 0, while joystick mode stays on.
        EXPECT_EQ(XIoEnableJoystick(), 0);
        EXPECT_EQ(XIoJoystickMode(), 1);
        // Two updates at the centre, so the ramp starts from rest.
        stickPath(m, 2, 8);
        m.gamePort().setCounts(0, 512, 512);  // deflection 115, 112 after the low bits
        std::vector<std::pair<int16_t, int16_t>> path = stickPath(m, 40, 8);
        EXPECT_EQ(path[0].first, 0) << "the first update does not move";
        // Update k adds 112 x (k - 1) / 256 pixels across (half of that
        // speed down), the fractions carried: it speeds up for 32 updates.
        int32_t across = 0, down = 0;
        // The position at update k is the carried sum of the earlier steps. For example, update 3
        // has 112 x (1 + 2) = 336, giving 1 pixel across, and 112 x (0 + 1) = 112, giving 0 pixels
        // down.
        for (size_t k = 1; k <= 33; ++k) {
            EXPECT_EQ(path[k - 1].first, across / 256) << "update " << k;
            EXPECT_EQ(path[k - 1].second, down / 256) << "update " << k;
            across += 112 * static_cast<int32_t>(k);
            down += 112 * (static_cast<int32_t>(k) / 2);
        }
        // From the 33rd update on: 112 x 32 / 256 = 14 pixels across, 7 down.
        for (size_t i = 33; i < path.size(); ++i) {
            EXPECT_EQ(path[i].first - path[i - 1].first, 14) << "update " << i;
            EXPECT_EQ(path[i].second - path[i - 1].second, 7) << "update " << i;
        }
        // A long gap between updates counts as 32 steps at most.
        int16_t x = path.back().first;
        std::vector<std::pair<int16_t, int16_t>> late = stickPath(m, 1, 1000);
        // 1000 ticks count as 32 steps, so the pointer moves 14 x 32 = 448 pixels.
        EXPECT_EQ(late[0].first - x, 448);
        // Clamped into the canvas, not into the pointer bounds.
        XUpcalls.canvasGetRect = [](XRect* r) { *r = XRect{0, 0, 100, 200}; };
        late = stickPath(m, 1, 8);
        EXPECT_EQ(late[0].first, 199);
        EXPECT_EQ(late[0].second, 99);
        // Back at the centre: no motion, the speed starts again.
        m.gamePort().setCounts(0, 256, 256);
        stickPath(m, 1, 8);
        // Count 0 is full deflection to the left, so from the second update on, x falls below 199.
        m.gamePort().setCounts(0, 0, 256);
        late = stickPath(m, 3, 8);
        EXPECT_EQ(late[0].first, 199) << "the first update after the centre does not move";
        EXPECT_LT(late[2].first, 199);
        XUpcalls = {};
        return 0;
    });
}

TEST_F(XIo, StickButtonsAreMergedIntoThePointerButtons) {
    pc::Machine m(quiet());
    m.gamePort().hostConnected(0, true);
    m.mouse().present = false;
    m.run([&] {
        startInput();
        frame();
        // Stick button index 1 is the second button, which shows as value 2 in XIoButtons.
        m.gamePort().hostButton(0, 1, true);
        frame();
        EXPECT_EQ(XIoButtons(), 2);
        m.gamePort().hostButton(0, 1, false);
        frame();
        EXPECT_EQ(XIoReleased2(), 1);
        return 0;
    });
}

TEST_F(XIo, BlinkAndMachineClass) {
    pc::Machine m(quiet());
    m.run([&] {
        XTimerInstall(nullptr);
        int16_t slow[2] = {}, fast[2] = {};
        for (int i = 0; i < 128; ++i) {
            ++slow[XIoBlinkSlow()];
            ++fast[XIoBlinkFast()];
            // Advances the timer, then idles until at least one tick has been accounted. Each of
            // the 128 samples therefore falls on a later tick.
            XTimerUpdate();
            while (XTimerAccountTicks() == 0) pc::idle();
        }
        // Over 128 ticks, each blink is off for half and on for half: 64 and 64.
        EXPECT_EQ(slow[0], 64);
        EXPECT_EQ(slow[1], 64);
        EXPECT_EQ(fast[0], 64);
        EXPECT_EQ(fast[1], 64);
        // The machine class starts at 2 or above, and each class query takes values 0 to 3.
        EXPECT_EQ(XIoMachineClassAtLeast(2), 1);
        EXPECT_EQ(XIoMachineClassBelow(2), 0);
        XIoSetMachineClass(0);
        EXPECT_EQ(XIoMachineClassBelow(1), 1);
        XIoSetMachineClass(3);
        EXPECT_EQ(XIoMachineClassAtLeast(3), 1);
        return 0;
    });
}

TEST_F(XIo, MisuseEndsTheProgramWithItsCheck) {
    // Classes outside 0 to 3 fail with XERR_BOUNDS. A second shutdown, or starting again after a
    // shutdown, runs to its end.
    xiotest::expectChecks({
        {"poll before init", [] { XIoPoll(); }, XERR_NOT_CREATED},
        {"init twice", [] { XIoInit(); XIoInit(); }, XERR_CREATE_MODULE},
        {"machine class 4", [] { XIoSetMachineClass(4); }, XERR_BOUNDS},
        {"machine class -1", [] { XIoSetMachineClass(-1); }, XERR_BOUNDS},
        {"at least 4", [] { XIoMachineClassAtLeast(4); }, XERR_BOUNDS},
        {"below 4", [] { XIoMachineClassBelow(4); }, XERR_BOUNDS},
        {"shut down twice", [] { XIoShutdown(); XIoShutdown(); }, 0},
        {"init, shut down, init", [] { XIoInit(); XIoShutdown(); XIoInit(); }, 0},
    });
}

}  // namespace
