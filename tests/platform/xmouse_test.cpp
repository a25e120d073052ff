// XMOUSE: each operation reaches its mouse driver function with its
// arguments in the right registers and gives back the driver's answers.
#include <gtest/gtest.h>

#include <algorithm>

#include "lib/platform/xmouse.h"
#include "pc/machine.h"
#include "tests/platform/xio_fixture.h"
#include "pc/mouse.h"
#include "tests/support/programstate.h"

namespace {

using xiotest::quiet;

// The fixture only supplies the per-test program state. Each test builds its own machine.
class XMouse : public ProgramStateTest {};

TEST_F(XMouse, OperationsGoToTheirDriverFunctions) {
    pc::Machine m(quiet());
    // m.run executes the body as the machine's program, so each XMouse call reaches the machine's
    // mouse driver and the test can read back the driver's state through m.mouse().
    m.run([&] {
        EXPECT_EQ(XMouseReset(), -1);
        EXPECT_EQ(m.mouse().cursorLevel(), -1);
        XMouseShow();
        EXPECT_EQ(m.mouse().cursorLevel(), 0);
        // The cursor level works as a counter: show raises it by one and hide lowers it, so two
        // hides from 0 leave -2.
        XMouseHide();
        XMouseHide();
        EXPECT_EQ(m.mouse().cursorLevel(), -2);
        uint16_t masks[32];
        for (int i = 0; i < 32; ++i) masks[i] = static_cast<uint16_t>(0x0101 * i);
        XMouseSetCursorShape(masks, 3, 4);
        const pc::Mouse::CursorShape& shape = m.mouse().cursorShape();
        EXPECT_EQ(shape.calls, 1);
        EXPECT_EQ(shape.hotX, 3);
        EXPECT_EQ(shape.hotY, 4);
        EXPECT_TRUE(std::equal(masks, masks + 32, shape.masks));
        XMouseSetRangeX(10, 300);
        XMouseSetRangeY(20, 150);
        // The position (5, 400) lies outside the ranges 10..300 and 20..150, so the driver clamps
        // it to (10, 150), as the next state read shows.
        XMouseSetPosition(5, 400);
        uint16_t buttons = 9;
        int16_t x = 0, y = 0;
        XMouseGetState(&buttons, &x, &y);
        EXPECT_EQ(buttons, 0);
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, 150);

        // With 16 and 8 mickeys per 8 pixels, 32 mickeys move x by 16, from 10 to 26, and -8
        // mickeys move y by -8, from 150 to 142. The motion counters still report the raw 32 and
        // -8.
        XMouseSetRatio(16, 8);
        m.mouse().hostMotion(32, -8);
        int16_t dx = 0, dy = 0;
        XMouseGetMotion(&dx, &dy);
        EXPECT_EQ(dx, 32);
        EXPECT_EQ(dy, -8);
        XMouseGetState(&buttons, &x, &y);
        EXPECT_EQ(x, 26);
        EXPECT_EQ(y, 142);

        // Press, release, press: the press query for button 1 sees two presses with status 2
        // because the button is still down, and the release query sees one release. The press
        // position is the cursor's current (26, 142).
        m.mouse().hostButton(2, true);
        m.mouse().hostButton(2, false);
        m.mouse().hostButton(2, true);
        uint16_t status = 0, count = 0;
        XMouseGetPress(1, &status, &count, &x, &y);
        EXPECT_EQ(status, 2);
        EXPECT_EQ(count, 2);
        EXPECT_EQ(x, 26);
        XMouseGetRelease(1, &status, &count, nullptr, nullptr);
        EXPECT_EQ(count, 1);
        XMouseGetState(&buttons, nullptr, nullptr);
        EXPECT_EQ(buttons, 2);
        return 0;
    });
}

TEST_F(XMouse, ResetWithoutADriverIsZero) {
    pc::Machine m(quiet());
    m.mouse().present = false;
    m.run([&] {
        EXPECT_EQ(XMouseReset(), 0);
        return 0;
    });
}

}  // namespace
