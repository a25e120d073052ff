// XJOY: timing the game port's axes, detection, scaling with the dead
// zone, calibration, the suppress flag.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "lib/platform/xjoy.h"
#include "lib/platform/xlib.h"
#include "pc/gameport.h"
#include "pc/machine.h"
#include "tests/platform/xio_fixture.h"
#include "tests/support/checks.h"
#include "tests/support/programstate.h"

namespace {

using xiotest::quiet;

// One emulated stick: whether a host device is connected, and the count each axis reports when it
// is timed.
struct StickSetup {
    bool present;
    int32_t x, y;
};

// Connects the stick and sets both of its axis counts on the machine's game port before the
// program runs.
void plug(pc::Machine& m, int stick, const StickSetup& s) {
    m.gamePort().hostConnected(stick, s.present);
    m.gamePort().setCounts(stick, s.x, s.y);
}

// Detection changes stick 0's record for good when stick 0 is missing, so
// every row runs as a test case of its own.
struct DetectRow {
    const char* name;
    StickSetup stick0, stick1;
    int16_t sticks;
};

// Lets gtest print a row by its name in failure messages.
void PrintTo(const DetectRow& row, std::ostream* os) { *os << row.name; }

class XJoyDetectTest : public ::testing::TestWithParam<DetectRow> {
protected:
    // Resets program state before each row, so the change that detection makes to stick 0's record
    // cannot carry into the next row.
    void SetUp() override { ResetProgramState(); }
};

TEST_P(XJoyDetectTest, CountsSticksReadingEightToAThousand) {
    const DetectRow& row = GetParam();
    pc::Machine m(quiet());
    plug(m, 0, row.stick0);
    plug(m, 1, row.stick1);
    m.run([&] {
        EXPECT_EQ(XJoyDetect(), row.sticks);
        return 0;
    });
}

// A stick counts only when both of its axes read from 8 to 1000 inclusive, so counts7, counts1001
// and a single bad axis all drop out. A missing first stick still lets the second one count as
// one. Each case is named after its row.
INSTANTIATE_TEST_SUITE_P(
    Rows, XJoyDetectTest,
    ::testing::Values(DetectRow{"none", {false, 256, 256}, {false, 256, 256}, 0},
                      DetectRow{"stick0", {true, 256, 256}, {false, 256, 256}, 1},
                      DetectRow{"both", {true, 256, 256}, {true, 300, 200}, 2},
                      DetectRow{"counts8", {true, 8, 8}, {false, 0, 0}, 1},
                      DetectRow{"counts1000", {true, 1000, 1000}, {false, 0, 0}, 1},
                      DetectRow{"counts7", {true, 7, 7}, {false, 0, 0}, 0},
                      DetectRow{"counts1001", {true, 1001, 1001}, {false, 0, 0}, 0},
                      DetectRow{"xReads5", {true, 5, 256}, {false, 0, 0}, 0},
                      DetectRow{"yReads1200", {true, 256, 1200}, {false, 0, 0}, 0},
                      DetectRow{"stick1Reads5", {true, 256, 256}, {true, 256, 5}, 1},
                      DetectRow{"onlyTheSecondStick", {false, 0, 0}, {true, 256, 256}, 1}),
    [](const ::testing::TestParamInfo<DetectRow>& info) { return std::string(info.param.name); });

class XJoy : public ProgramStateTest {};

// With only stick 1 connected, stick 0 reads stick 1. With the default record, x 512 is 256 over
// centre, and 256 x 128 / 256 = 128, limited to 127, less 12, gives 115. For y, 8 is 248 under,
// which scales to -124, plus 12 gives -112.
TEST_F(XJoy, OnlyTheSecondStickServesAsStickZero) {
    pc::Machine m(quiet());
    plug(m, 1, {true, 512, 8});
    m.run([&] {
        EXPECT_EQ(XJoyDetect(), 1);
        m.gamePort().hostButton(1, 1, true);
        int16_t x, y;
        EXPECT_EQ(XJoyRead(&x, &y, 0), 0x02) << "stick 1's second button as bit 1";
        EXPECT_EQ(x, 115);
        EXPECT_EQ(y, -112);
        m.gamePort().hostButton(1, 1, false);
        m.gamePort().hostButton(1, 0, true);
        // Stick number 1 reports stick 1's first button as bit 0.
        EXPECT_EQ(XJoyRead(&x, &y, 1), 0x01);
        return 0;
    });
}

TEST_F(XJoy, RawCountsOfBothAxes) {
    struct Row {
        int32_t x, y;
        int32_t rawX, rawY;  // the axis that drops second loses the two reads between the timings
    };
    // Equal counts drop together and lose nothing. The rows 100/300 and 300/100 show that the
    // later axis, whichever it is, loses 2.
    const Row rows[] = {{256, 256, 256, 256}, {100, 300, 100, 298}, {300, 100, 298, 100}, {0, 0, 0, 0}};
    for (const Row& row : rows) {
        pc::Machine m(quiet());
        plug(m, 0, {true, row.x, row.y});
        m.run([&] {
            int32_t x = -1, y = -1;
            XJoyReadRaw(0, &x, &y);
            EXPECT_EQ(x, row.rawX) << row.x << "," << row.y;
            EXPECT_EQ(y, row.rawY) << row.x << "," << row.y;
            // Reading the stick must leave interrupts enabled afterwards.
            EXPECT_TRUE(pc::interruptsEnabled());
            return 0;
        });
    }
    pc::Machine m(quiet());
    m.run([&] {
        // Writing port 0x201 starts the axis timing. With no stick connected, the timing of mask
        // 0x01 runs out at 65536.
        pc::outp(0x201, 0);
        EXPECT_EQ(XJoyTimeAxis(0x01), 65536) << "an absent stick costs the full count";
        return 0;
    });
}

TEST_F(XJoy, DeflectionScaledWithTheDeadZone) {
    struct Row {
        int32_t count;
        int16_t value;
    };
    // Default record: centre 256, 256 to either side.
    const Row rows[] = {
        {512, 115},  // 128, limited to 127, less 12
        {1000, 115}, {270, 0},  // 7 - 12 stays 0
        {256, 0},    {300, 10}, {200, -16}, {0, -115}, {232, 0}, {230, -1},
    };
    // A fresh machine for each row keeps the default record. Traces: 300 is 44 over, 44 x 128 /
    // 256 = 22, less 12 gives 10. 200 scales to -28, plus 12 gives -16. 230 scales to -13, giving
    // -1, while 232 scales to -12 and falls inside the dead zone.
    for (const Row& row : rows) {
        pc::Machine m(quiet());
        plug(m, 0, {true, row.count, row.count});
        m.run([&] {
            int16_t x = 99, y = 99;
            EXPECT_EQ(XJoyRead(&x, &y, 0), 0);
            EXPECT_EQ(x, row.value) << "count " << row.count;
            EXPECT_EQ(y, row.value) << "count " << row.count;
            return 0;
        });
    }
}

TEST_F(XJoy, CalibrationSetsCentreAndReach) {
    pc::Machine m(quiet());
    plug(m, 0, {true, 300, 300});
    m.run([&] {
        // The centre is taken at 300. Top-left at 100 gives a reach of 200 below it, and
        // bottom-right at 700 gives a reach of 400 above it.
        XJoyCalibCentre(0);
        m.gamePort().setCounts(0, 100, 100);
        XJoyCalibTopLeft(0);
        m.gamePort().setCounts(0, 700, 700);
        XJoyCalibBottomRight(0);
        struct Row {
            int32_t count;
            int16_t value;
        };
        // Each side scales by its own reach. 500 is 200 over, 200 x 128 / 400 = 64, less 12 gives
        // 52. 200 is 100 under, 100 x 128 / 200 = 64, so -52. Both ends reach 128, limited to 127,
        // giving ±115.
        const Row rows[] = {{700, 115}, {500, 52}, {300, 0}, {200, -52}, {100, -115}};
        for (const Row& row : rows) {
            m.gamePort().setCounts(0, row.count, row.count);
            int16_t x, y;
            XJoyRead(&x, &y, 0);
            EXPECT_EQ(x, row.value) << "count " << row.count;
            EXPECT_EQ(y, row.value) << "count " << row.count;
        }
        // A reach below 2 counts as 2.
        m.gamePort().setCounts(0, 300, 300);
        // Taking top-left at the centre makes the lower reach 0.
        XJoyCalibTopLeft(0);
        m.gamePort().setCounts(0, 299, 299);
        int16_t x, y;
        XJoyRead(&x, &y, 0);
        EXPECT_EQ(x, -52) << "1 x 128 / 2 = 64, less 12";
        return 0;
    });
}

TEST_F(XJoy, SuppressedStickIsNotRead) {
    pc::Machine m(quiet());
    plug(m, 0, {true, 512, 512});
    m.gamePort().hostButton(0, 0, true);
    m.run([&] {
        // The button held since before the run shows that suppression hides buttons too. The
        // unchanged port read counter shows the game port is not touched at all.
        XJoySetSuppress(1);
        uint64_t reads = m.counters.portReads;
        int16_t x = 9, y = 9;
        EXPECT_EQ(XJoyRead(&x, &y, 0), 0);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(m.counters.portReads, reads);
        // Once suppression is cleared, the same stick reports button 0 as 1 and full deflection as
        // 115.
        XJoySetSuppress(0);
        EXPECT_EQ(XJoyRead(&x, &y, 0), 1);
        EXPECT_EQ(x, 115);
        return 0;
    });
}

TEST_F(XJoy, AStickNumberOtherThanZeroOrOneIsCheck7) {
    pc::Machine m(quiet());
    // At the fixture's default check level, stick number 2 ends the run with a bounds failure.
    EXPECT_TRUE(checktest::EndsWithCheck(m, XERR_BOUNDS, [&] {
        int16_t x, y;
        XJoyRead(&x, &y, 2);
    }));
    const int rc = m.run([&] {
        // At check level 0, the out-of-range calls let the run go on. They zero their outputs,
        // XJoyRead returns 0, and calibrating stick 3 returns, so the body reaches 99.
        XLibSetCheckLevel(0);
        int32_t cx = 5, cy = 5;
        XJoyReadRaw(-1, &cx, &cy);
        EXPECT_EQ(cx, 0);
        int16_t x = 5, y = 5;
        EXPECT_EQ(XJoyRead(&x, &y, 7), 0);
        EXPECT_EQ(x, 0);
        XJoyCalibCentre(3);
        XLibSetCheckLevel(1);
        return 99;
    });
    EXPECT_EQ(rc, 99);
}

}  // namespace
