// The mouse driver (int 33h): reset, buttons, position and ranges, press
// and release counts, motion counters and the mickey ratio.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pc/machine.h"
#include "pc/mouse.h"
#include "pc/pc.h"
#include "pc/script.h"
#include "tests/pc/pctest.h"

namespace {

using pctest::quiet;

pc::Regs mouse(uint16_t function, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    return pctest::interrupt(0x33, function, bx, cx, dx);
}

struct State {
    uint16_t buttons;
    int16_t x, y;
};
State state() {
    pc::Regs r = mouse(3);
    return {r.bx(), static_cast<int16_t>(r.cx()), static_cast<int16_t>(r.dx())};
}

TEST(Mouse, ResetAnswersByPresence) {
    {
        pc::Machine m(quiet());
        m.run([&] {
            pc::Regs r = mouse(0);
            EXPECT_EQ(r.ax(), 0xFFFF);
            EXPECT_EQ(r.bx(), 3);
            State s = state();
            EXPECT_EQ(s.x, 320);
            EXPECT_EQ(s.y, 100);
            return 0;
        });
    }
    {
        pc::Machine m(quiet());
        m.mouse().present = false;
        m.run([&] {
            pc::Regs r = mouse(0, 0x1234);
            EXPECT_EQ(r.ax(), 0);
            EXPECT_EQ(r.bx(), 0);
            r = mouse(3, 0x1111, 0x2222, 0x3333);
            EXPECT_EQ(r.ax(), 3) << "no driver: the registers stay";
            EXPECT_EQ(r.bx(), 0x1111);
            EXPECT_EQ(r.cx(), 0x2222);
            m.mouse().hostButton(1, true);
            m.mouse().present = true;
            EXPECT_EQ(state().buttons, 0) << "an absent mouse's buttons are not seen";
            return 0;
        });
    }
}

TEST(Mouse, MotionMovesByTheRatioWithinTheRanges) {
    pc::Machine m(quiet());
    m.run([&] {
        pc::Mouse& ms = m.mouse();
        mouse(0);
        mouse(4, 0, 100, 100);
        struct Row {
            const char* what;
            int32_t dx, dy;
            int16_t x, y;       // position after the motion
            int16_t mx, my;     // motion counters since the previous row
        };
        const Row rows[] = {
            {"8 per 8 across, 16 per 8 down", 10, 10, 110, 105, 10, 10},
            {"the odd mickey down is carried", 0, 1, 110, 105, 0, 1},
            {"and completes a pixel", 0, 1, 110, 106, 0, 1},
            {"left and up", -30, -12, 80, 100, -30, -12},
            {"clamped at the right", 5000, 0, 639, 100, 5000, 0},
            {"clamped at the top", 0, -5000, 639, 0, 0, -5000},
            {"counters saturate at 16 bits", 40000, 0, 639, 0, 32767, 0},
        };
        for (const Row& row : rows) {
            ms.hostMotion(row.dx, row.dy);
            State s = state();
            EXPECT_EQ(s.x, row.x) << row.what;
            EXPECT_EQ(s.y, row.y) << row.what;
            pc::Regs r = mouse(0x0B);
            EXPECT_EQ(static_cast<int16_t>(r.cx()), row.mx) << row.what;
            EXPECT_EQ(static_cast<int16_t>(r.dx()), row.my) << row.what;
        }

        // Ranges (min and max swapped when given the wrong way round).
        mouse(7, 0, 300, 10);
        mouse(8, 0, 20, 50);
        State s = state();
        EXPECT_EQ(s.x, 300);
        EXPECT_EQ(s.y, 20);
        mouse(4, 0, static_cast<uint16_t>(-5), 999);
        s = state();
        EXPECT_EQ(s.x, 10);
        EXPECT_EQ(s.y, 50);

        // Ratio 16/16: two mickeys per pixel both ways; values below 1 ignored.
        mouse(0x0F, 0, 16, 16);
        mouse(0x0F, 0, 0, static_cast<uint16_t>(-3));
        ms.hostMotion(20, -20);
        s = state();
        EXPECT_EQ(s.x, 20);
        EXPECT_EQ(s.y, 40);

        // Reset gives the defaults back.
        mouse(0);
        ms.hostMotion(700, 0);
        s = state();
        EXPECT_EQ(s.x, 639);
        EXPECT_EQ(static_cast<int16_t>(mouse(0x0B).cx()), 700);
        return 0;
    });
}

TEST(Mouse, ButtonsWithPressAndReleaseCounts) {
    pc::Machine m(quiet());
    pc::Script script;
    std::string error;
    ASSERT_TRUE(pc::parseScript("10ms mouse down 1\n"
                                "20ms mouse move 40 0\n"
                                "30ms mouse up 1\n"
                                "40ms mouse down 1\n"
                                "50ms mouse down 2\n"
                                "60ms mouse down 3\n",
                                script, error))
        << error;
    m.setScript(script);
    m.run([&] {
        mouse(0);
        mouse(4, 0, 100, 50);
        while (pc::nowNanos() < 70'000'000) pc::idle();
        EXPECT_EQ(state().buttons, 0x07);
        pc::Regs r = mouse(5, 0);
        EXPECT_EQ(r.ax(), 0x07);
        EXPECT_EQ(r.bx(), 2);
        EXPECT_EQ(r.cx(), 140) << "where the last press was";
        EXPECT_EQ(mouse(5, 0).bx(), 0) << "the count starts again";
        r = mouse(6, 0);
        EXPECT_EQ(r.bx(), 1);
        EXPECT_EQ(r.cx(), 140);
        EXPECT_EQ(mouse(5, 1).bx(), 1);
        EXPECT_EQ(mouse(5, 2).bx(), 1);
        EXPECT_EQ(mouse(5, 7).bx(), 0) << "no such button";
        m.mouse().hostButton(2, false);
        m.mouse().hostButton(2, false);
        EXPECT_EQ(mouse(6, 1).bx(), 1) << "a release of a button that is up is no release";
        // Show, hide and the cursor shape are accepted.
        mouse(1);
        mouse(2);
        pc::Regs shape;
        shape.setAx(9);
        uint16_t masks[32] = {};
        shape.ptr = masks;
        pc::int86(0x33, shape);
        EXPECT_EQ(state().buttons, 0x05);
        return 0;
    });
}

// A button pressed since the program's last read of the state is down in
// that read even when it is up again (a click quicker than the reads); the
// read after it shows the button as it is. The press and release counts
// are as they were.
TEST(Mouse, AClickBetweenTwoReadsIsSeenOnce) {
    struct Row {
        const char* what;
        std::vector<std::pair<int, bool>> changes;  // button, down
        uint16_t first, second;                      // what the next two reads show
        uint16_t presses, releases;                  // counts of the left button
    };
    const Row rows[] = {
        {"a click", {{1, true}, {1, false}}, 0x01, 0x00, 1, 1},
        {"a right click", {{2, true}, {2, false}}, 0x02, 0x00, 0, 0},
        {"held", {{1, true}}, 0x01, 0x01, 1, 0},
        {"a double click", {{1, true}, {1, false}, {1, true}, {1, false}}, 0x01, 0x00, 2, 2},
        {"clicked, then pressed again", {{1, true}, {1, false}, {1, true}}, 0x01, 0x01, 2, 1},
        {"a release alone", {{1, false}}, 0x00, 0x00, 0, 0},
    };
    for (const Row& row : rows) {
        pc::Machine m(quiet());
        m.run([&] {
            mouse(0);
            EXPECT_EQ(state().buttons, 0) << row.what;
            for (const auto& [button, down] : row.changes) m.mouse().hostButton(button, down);
            EXPECT_EQ(state().buttons, row.first) << row.what;
            EXPECT_EQ(state().buttons, row.second) << row.what;
            EXPECT_EQ(mouse(5, 0).bx(), row.presses) << row.what;
            EXPECT_EQ(mouse(6, 0).bx(), row.releases) << row.what;
            return 0;
        });
    }
    pc::Machine m(quiet());
    m.run([&] {
        m.mouse().hostButton(1, true);
        m.mouse().hostButton(1, false);
        mouse(0);
        EXPECT_EQ(state().buttons, 0) << "a reset forgets the click";
        return 0;
    });
}

// "mouse at": a program that adds the motion counters to its own pointer
// and clamps it to its screen comes to rest at the point, wherever its
// pointer was; the driver's position is set as function 04h sets it.
TEST(Mouse, PlacingBringsAMotionFollowerToThePoint) {
    pc::Machine m(quiet());
    pc::Script script;
    std::string error;
    ASSERT_TRUE(pc::parseScript("10ms mouse at 190 128\n", script, error)) << error;
    m.setScript(script);
    m.run([&] {
        mouse(0);
        int32_t px = 300, py = 7;  // the program's pointer, clamped to 320 x 200
        auto follow = [&] {
            const pc::Regs r = mouse(0x0B);
            px = std::clamp<int32_t>(px + static_cast<int16_t>(r.cx()), 0, 319);
            py = std::clamp<int32_t>(py + static_cast<int16_t>(r.dx()), 0, 199);
        };
        m.mouse().hostMotion(5, 5);
        while (pc::nowNanos() < 15'000'000) pc::idle();
        EXPECT_EQ(state().x, 190);
        EXPECT_EQ(state().y, 128);
        follow();
        follow();
        EXPECT_EQ(px, 190);
        EXPECT_EQ(py, 128);
        follow();
        EXPECT_EQ(px, 190) << "nothing more after the placing";
        m.mouse().hostMotion(-4, 2);
        follow();
        EXPECT_EQ(px, 186) << "motion goes on from the point";
        EXPECT_EQ(py, 130);
        m.mouse().hostPlace(700, 5);
        EXPECT_EQ(state().x, 639) << "the driver's position is clamped to its range";
        follow();
        follow();
        EXPECT_EQ(px, 319);
        EXPECT_EQ(py, 5);
        return 0;
    });
    pc::Script bad;
    for (const char* line : {"1s mouse at 5\n", "1s mouse at -1 3\n", "1s mouse at 3 40000\n"})
        EXPECT_FALSE(pc::parseScript(line, bad, error)) << line;
}

}  // namespace

namespace {

// The window's host cursor: the first point places a motion follower's
// pointer under it whatever it was; later points move it by the
// difference; it is placed anew after a reset, a move by mickeys, a lost
// cursor or another screen size, and a point that comes before the
// placing's first read replaces the placing's target.
TEST(Mouse, HostPointsKeepAMotionFollowerUnderTheCursor) {
    pc::Machine m(quiet());
    m.run([&] {
        mouse(0);
        int32_t px = 300, py = 7, w = 320, h = 200;
        auto follow = [&] {
            const pc::Regs r = mouse(0x0B);
            px = std::clamp<int32_t>(px + static_cast<int16_t>(r.cx()), 0, w - 1);
            py = std::clamp<int32_t>(py + static_cast<int16_t>(r.dx()), 0, h - 1);
        };
        pc::Mouse& ms = m.mouse();
        ms.hostPoint(100, 50, 320, 200);
        ms.hostPoint(110, 60, 320, 200);  // before the first read
        follow();
        follow();
        EXPECT_EQ(px, 110);
        EXPECT_EQ(py, 60);
        EXPECT_EQ(state().x, 220) << "the driver's position spans its range 0..639";
        EXPECT_EQ(state().y, 60);
        ms.hostPoint(115, 58, 320, 200);
        ms.hostPoint(117, 57, 320, 200);
        follow();
        EXPECT_EQ(px, 117);
        EXPECT_EQ(py, 57);
        ms.hostPoint(400, -9, 320, 200);  // clamped into the screen
        follow();
        EXPECT_EQ(px, 319);
        EXPECT_EQ(py, 0);

        struct Row {
            const char* what;
            std::function<void()> loseTrack;
            int32_t w, h;
        };
        const Row rows[] = {
            {"reset", [&] { mouse(0); }, 320, 200},
            {"mickeys", [&] { ms.hostMotion(3, 3); }, 320, 200},
            {"cursor lost", [&] { ms.hostPointLost(); }, 320, 200},
            {"other screen", [] {}, 640, 480},
        };
        for (const Row& row : rows) {
            row.loseTrack();
            follow();
            px = 5;  // the program moved its pointer meanwhile
            py = 5;
            w = row.w;
            h = row.h;
            ms.hostPoint(200, 150, row.w, row.h);
            follow();
            follow();
            EXPECT_EQ(px, 200) << row.what;
            EXPECT_EQ(py, 150) << row.what;
        }
        return 0;
    });
}

}  // namespace
