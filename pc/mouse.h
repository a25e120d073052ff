// The mouse and its driver (int 33h).
//
// Functions: 00h reset (AX FFFFh and BX 3 buttons when a mouse is present;
// AX 0 and BX 0 when not), 01h show and 02h hide the cursor (a counter
// only: the programs draw their own cursor), 03h buttons (BX: bit 0 left,
// bit 1 right, bit 2 middle) and position (CX, DX); a button pressed since
// the last 03h counts as down once even when it is up again, so that a
// click quicker than the program's reads is not lost; 04h set the position,
// 05h/06h press/release information of button BX (0 left, 1 right, 2
// middle): AX buttons now, BX count since the last call, CX/DX position of
// the last one), 07h/08h horizontal/vertical range (CX min, DX max; swapped
// when min > max), 09h cursor shape (BX, CX hot spot, ES:DX masks; kept,
// not drawn), 0Bh motion
// counters since the last call in mickeys (CX, DX), 0Fh mickeys per 8
// pixels (CX horizontal, DX vertical; values below 1 are ignored).
//
// Motion moves the position by mickeys x 8 / ratio pixels (the remainder is
// carried), clamped to the ranges. Defaults: 8 mickeys per 8 pixels
// horizontally, 16 vertically; range 0..639 x 0..199; the cursor hidden;
// the position at the middle of the range. With the mouse absent the
// driver is not installed: function 00h answers 0 and every other function
// leaves the registers alone, and motion and buttons are not seen.
//
// Placing (the script's "mouse at x y", for programs that follow the
// motion counters one mickey a pixel and clamp the pointer to their
// screen): the position is set as function 04h sets it, and the next
// motion read (function 0Bh) answers a move far past the top-left corner,
// the one after it a move of (x, y) mickeys, so that the program's pointer
// comes to rest at (x, y) whatever it was.
//
// Pointing (the window's host cursor, while it is not locked): the host
// cursor stands at (x, y) on a screen of width x height pixels. The first
// point after the driver lost track of it (start, reset, a move by mickeys,
// the cursor left the window, another screen size) places the pointer there
// as above; each further point moves it by the difference, one mickey a
// screen pixel, so that a program following the counters keeps its pointer
// under the host cursor. The driver's own position is the point in its
// ranges (a 320-wide screen over 0..639 gives twice x). When the program
// sets the position (function 04h) while the host cursor points, the back
// end is asked to bring the host cursor to that point (Backend::
// pointerPlaced): when it does, the motion not yet read is dropped and the
// pointer goes on from the program's point with the cursor; when not, the
// pointer is placed under the cursor again at its next point.
#pragma once

#include <cstdint>

#include "pc/pc.h"
#include "pc/script.h"

namespace pc {

class Machine;

class Mouse {
public:
    explicit Mouse(Machine& machine);
    void int33(Regs& regs);
    void scriptEvent(const ScriptEvent& event);
    // Motion in mickeys and button changes from the host (the window back
    // end); buttons are numbered as in the script: 1 left, 2 right, 3 middle.
    void hostMotion(int32_t dx, int32_t dy);
    void hostButton(int button, bool down);
    void hostPlace(int32_t x, int32_t y);
    void hostPoint(int32_t x, int32_t y, int32_t width, int32_t height);
    void hostPointLost() { pointing_ = false; }
    bool present = true;

    // What the program asked of the cursor: the show level (0 shown, below
    // 0 hidden; functions 01h/02h) and the last shape given to 09h.
    struct CursorShape {
        int calls = 0;
        bool set = false;
        int16_t hotX = 0, hotY = 0;
        uint16_t masks[32] = {};  // screen mask, then cursor mask
    };
    int16_t cursorLevel() const { return cursor_; }
    const CursorShape& cursorShape() const { return shape_; }

private:
    struct Event {
        uint16_t count = 0;
        int16_t x = 0, y = 0;
    };
    void reset();
    void clampPosition();
    void pressInfo(Regs& regs, Event* events);
    void placedByProgram();

    Machine& machine_;
    int32_t x_ = 0, y_ = 0;
    int32_t minX_ = 0, maxX_ = 639, minY_ = 0, maxY_ = 199;
    int32_t ratioX_ = 8, ratioY_ = 16;  // mickeys per 8 pixels
    int32_t carryX_ = 0, carryY_ = 0;   // mickeys x 8 not yet a whole pixel
    int32_t motionX_ = 0, motionY_ = 0; // mickeys since the last function 0Bh
    bool placing_ = false;              // the next 0Bh read is the move to the corner
    int32_t placeX_ = 0, placeY_ = 0;   // the move that follows it
    bool pointing_ = false;             // the last host point is where the program's pointer is
    int32_t pointX_ = 0, pointY_ = 0, pointW_ = 0, pointH_ = 0;
    uint16_t buttons_ = 0;
    uint16_t pressedUnread_ = 0;  // pressed since the last function 03h, released or not
    Event presses_[3], releases_[3];
    int16_t cursor_ = -1;  // shown when 0
    CursorShape shape_;
};

}  // namespace pc
