#include "lib/platform/xio.h"

#include <algorithm>

#include "lib/platform/xjoy.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmouse.h"
#include "lib/platform/xtimer.h"
#include "lib/platform/xupcall.h"
#include "pc/pc.h"

namespace {

constexpr int16_t kRepeatMax = 32;
constexpr int32_t kStepsMax = 32;  // pacing steps one joystick update counts at most

enum : uint16_t {
    kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08,
    kScrollLock = 0x10, kNumLock = 0x20, kCapsLock = 0x40, kInsert = 0x80,
};

struct XIoState {
    int16_t reportedX = 0, reportedY = 0;
    int16_t previousX = 0, previousY = 0;
    int16_t internalX = 0, internalY = 0;
    int16_t pressX = 0, pressY = 0;
    int16_t carryX = 0, carryY = 0;  // 1/256 pixel
    int16_t repeat = 0;
    uint16_t buttons = 0;            // reported for this frame
    uint16_t seen = 0;               // every button seen down since the last report
    int16_t mouseReleased = 0, joystickReleased = 0;
    uint16_t previousButtons = 0;
    uint16_t released = 0;
    uint16_t key = 0;
    int16_t keyConsumed = 0;
    uint8_t heldMake = 0;  // make code of a key read at an earlier poll and seen held at every poll since
    uint16_t shift = 0;
    int16_t enterAsButton = 0;
    int32_t updateTick = -999;
    int16_t interval = 8;
    uint8_t machineClass = 2;
    int16_t created = 0;
    XRect bounds = {};  // right and bottom inclusive
    int16_t mousePresent = 0;
    int16_t joystickMode = 0;
    int16_t joystickPresent = 0;
    int16_t activeStick = 0;
};

XIoState xio;

int16_t clampTo(int32_t v, int32_t lo, int32_t hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return static_cast<int16_t>(v);
}

// Interrupt `vector` with `function` in AH; the registers it answers.
pc::Regs functionCall(uint8_t vector, uint8_t function) {
    pc::Regs r;
    r.setAh(function);
    pc::int86(vector, r);
    return r;
}

uint8_t dosCall(uint8_t function) { return functionCall(0x21, function).al(); }

// The key the next XIoReadKey would give, without reading it, and its
// scan code; 0 and 0 when the BIOS has none waiting.
uint16_t peekWaitingKey(uint8_t* scan = nullptr) {
    const pc::Regs r = functionCall(0x16, 0x01);
    const bool none = (r.flags & 0x40) != 0;  // zero flag: nothing waiting
    if (scan != nullptr) *scan = none ? 0 : r.ah();
    if (none) return 0;
    return r.al() != 0 ? r.al() : static_cast<uint16_t>(r.ah() << 8);
}

// The make code of the key whose BIOS scan code (int 16h function 01h) is
// `scan`: the same but for the keys that the BIOS gives codes of their own
// with Shift, Ctrl or Alt. 0 for none.
uint8_t makeCodeOf(uint8_t scan) {
    struct Span {
        uint8_t first, last, make;  // BIOS codes first..last are the keys from `make` on
    };
    static constexpr Span kSpans[] = {
        {0x54, 0x5D, 0x3B}, {0x5E, 0x67, 0x3B}, {0x68, 0x71, 0x3B},  // Shift, Ctrl, Alt + F1..F10
        {0x78, 0x83, 0x02},                                          // Alt + 1..=
    };
    // Single codes: F11/F12 with the shift keys, Ctrl and Alt with the
    // cursor block and the keypad, Ctrl/Alt+Tab, Alt + grey Enter.
    static constexpr uint8_t kSingles[][2] = {
        {0x85, 0x57}, {0x86, 0x58}, {0x87, 0x57}, {0x88, 0x58}, {0x89, 0x57}, {0x8A, 0x58}, {0x8B, 0x57},
        {0x8C, 0x58}, {0x73, 0x4B}, {0x74, 0x4D}, {0x75, 0x4F}, {0x76, 0x51}, {0x77, 0x47}, {0x84, 0x49},
        {0x8D, 0x48}, {0x8E, 0x4A}, {0x8F, 0x4C}, {0x90, 0x4E}, {0x91, 0x50}, {0x92, 0x52}, {0x93, 0x53},
        {0x94, 0x0F}, {0x95, 0x35}, {0x96, 0x37}, {0x97, 0x47}, {0x98, 0x48}, {0x99, 0x49}, {0x9B, 0x4B},
        {0x9D, 0x4D}, {0x9F, 0x4F}, {0xA0, 0x50}, {0xA1, 0x51}, {0xA2, 0x52}, {0xA3, 0x53}, {0xA4, 0x35},
        {0xA5, 0x0F}, {0xA6, 0x1C},
    };
    for (const Span& span : kSpans)
        if (scan >= span.first && scan <= span.last) return static_cast<uint8_t>(span.make + (scan - span.first));
    for (const auto& single : kSingles)
        if (single[0] == scan) return single[1];
    return scan < 0x80 ? scan : 0;
}

// Whether the key of make code `make` is held down now: the keyboard
// controller's last code is its make code (a release sends the code with
// bit 7 set, and a held key repeats its make code).
bool keyStillDown(uint8_t make) { return make != 0 && pc::inp(0x60) == make; }

// Ticks from one total tick count to a later one; the count wraps, and so
// does the difference.
int32_t ticksBetween(int32_t from, int32_t to) {
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from));
}

void actOnKey() {
    switch (xio.key) {
    case XIO_KEY_ENTER:
        if (xio.enterAsButton != 0) {
            xio.buttons |= 0x02;
            xio.key = 0;
        }
        break;
    case XIO_KEY_ESC: XLibQuitRequest(XIO_KEY_ESC); break;
    case XIO_KEY_ALT_C:
        if (xio.joystickPresent != 0 && xio.joystickMode != 0 && XUpcallDialogIsOpen() == 0) XUpcallJoyCalRun(0);
        break;
    default: break;
    }
    if (xio.key != 0) XIoBuildKey(xio.key);
}

// The mouse driver's ranges are the pointer bounds, so that its position
// is a screen pixel as the pointer's is (empty bounds leave them).
void tellDriverBounds() {
    if (xio.bounds.right < xio.bounds.left || xio.bounds.bottom < xio.bounds.top) return;
    XMouseSetRangeX(xio.bounds.left, xio.bounds.right);
    XMouseSetRangeY(xio.bounds.top, xio.bounds.bottom);
}

}  // namespace

// ------------------------------------------------------------------ module

void XIoInit() {
    XLIB_CHECK("XIO", XERR_CREATE_MODULE, xio.created == 0, 1);
    if (xio.created != 0) return;
    xio.mousePresent = XMouseReset();
    if (xio.mousePresent != 0) {
        tellDriverBounds();
        int16_t x, y;
        uint16_t buttons;
        XIoReadPointer(&x, &y, &buttons);  // clears the device flags
    } else {
        xio.internalX = 128;
        xio.internalY = 128;
    }
    xio.joystickPresent = XJoyDetect();
    xio.joystickMode = 0;
    xio.activeStick = 0;
    xio.buttons = xio.seen = xio.previousButtons = xio.released = 0;
    xio.key = 0;
    xio.keyConsumed = 0;
    xio.heldMake = 0;
    xio.shift = 0;
    xio.enterAsButton = 0;
    xio.created = 1;
}

void XIoShutdown() {
    if (xio.created == 0) return;
    xio.mousePresent = 0;
    xio.joystickPresent = 0;
    xio.created = 0;
}

int16_t XIoMousePresent() { return xio.mousePresent; }
int16_t XIoJoystickPresent() { return xio.joystickPresent; }
int16_t XIoJoystickMode() { return xio.joystickMode; }

int16_t XIoEnableJoystick() {
    if (xio.joystickPresent == 0 || xio.joystickMode != 0) return 0;
    xio.joystickMode = 1;
    return 1;
}

// ------------------------------------------------------------------ per frame

void XIoPoll() {
    XLIB_CHECK("XIO", XERR_NOT_CREATED, xio.created != 0, 1);
    if (xio.created == 0) return;
    xio.previousButtons = xio.buttons;
    xio.released = xio.previousButtons;
    xio.previousX = xio.reportedX;
    xio.previousY = xio.reportedY;
    XIoReadPointer(&xio.reportedX, &xio.reportedY, &xio.buttons);

    int16_t* step = XUpcalls.viewStep;
    if (step != nullptr && *step != 0) {
        --*step;
        if (*step == 0 && XUpcalls.viewPause != nullptr) *XUpcalls.viewPause = 1;
    }

    xio.shift = XIoBiosShiftState();

    // A key read at an earlier poll is held since only while every poll sees it down.
    if (xio.heldMake != 0 && !keyStillDown(xio.heldMake)) xio.heldMake = 0;

    // Keys wait in the keyboard's buffer while a button is down, and for
    // one frame after.
    if (xio.buttons == 0 && xio.previousButtons == 0) {
        if (XIoKeyWaiting() != 0) {
            uint8_t scan = 0;
            peekWaitingKey(&scan);
            const uint8_t make = makeCodeOf(scan);
            uint16_t key = XIoReadKey();
            if (key != 0 && make == xio.heldMake && keyStillDown(make)) {
                // The key was read at an earlier poll and is held since:
                // its copies waiting are the keyboard's repeats that piled
                // up, and are dropped. A key read for the first time keeps
                // them: a repeat comes only after the typematic delay, long
                // after the poll that read the press, so a copy waiting then
                // is a press of its own (a doubled letter typed fast, its
                // second press still held). Any other key stays for the
                // next poll.
                while (XIoKeyWaiting() != 0 && peekWaitingKey() == key) XIoReadKey();
            }
            xio.heldMake = key != 0 && keyStillDown(make) ? make : 0;
            xio.key = key;
            xio.keyConsumed = 0;
            actOnKey();
        } else if (xio.keyConsumed != 0) {
            xio.key = 0;
            xio.keyConsumed = 0;
        }
    }
    xio.released = static_cast<uint16_t>(xio.previousButtons & ~xio.buttons);
}

void XIoFlush() {
    XIoUpdatePointer();
    XIoReadPointer(&xio.reportedX, &xio.reportedY, &xio.buttons);
    xio.buttons = 0;
    xio.released = 0;
}

void XIoUpdatePointer() {
    if (xio.mousePresent != 0) XIoReadMouse();
    const int32_t total = XTimerTotalTicks();
    if (ticksBetween(xio.updateTick, total) < xio.interval) return;
    if (xio.joystickPresent != 0) XIoReadJoystick();
    if (XUpcallCursorIsEnabled() != 0) XUpcallCursorMoveTo(xio.internalX, xio.internalY);
    xio.updateTick = total;
}

void XIoReadMouse() {
    uint16_t buttons = 0;
    int16_t x, y, dx = 0, dy = 0;
    XMouseGetState(&buttons, &x, &y);
    XMouseGetMotion(&dx, &dy);
    // One mickey per pixel.
    xio.internalX = clampTo(xio.internalX + dx, xio.bounds.left, xio.bounds.right);
    xio.internalY = clampTo(xio.internalY + dy, xio.bounds.top, xio.bounds.bottom);
    if (buttons != 0) {
        xio.pressX = xio.internalX;
        xio.pressY = xio.internalY;
    }
    xio.seen |= buttons;
    if (buttons == 0) xio.mouseReleased = 1;
}

void XIoReadJoystick() {
    int16_t dx = 0, dy = 0;
    uint16_t buttons = XJoyRead(&dx, &dy, xio.activeStick);
    int32_t x = xio.internalX, y = xio.internalY;
    if (xio.joystickMode != 0) {
        dx = static_cast<int16_t>(dx & ~7);
        dy = static_cast<int16_t>(dy & ~7);
        if (dx != 0 || dy != 0) {
            int32_t elapsed = ticksBetween(xio.updateTick, XTimerTotalTicks());
            int32_t steps = std::min<int32_t>(elapsed / xio.interval, kStepsMax);
            int32_t speed = xio.repeat * std::max<int32_t>(steps, 0);
            int32_t carryX = xio.carryX + dx * speed;
            int32_t carryY = xio.carryY + dy * (speed / 2);  // vertical motion at half speed
            x += carryX / 256;
            y += carryY / 256;
            xio.carryX = static_cast<int16_t>(carryX % 256);
            xio.carryY = static_cast<int16_t>(carryY % 256);
            if (xio.repeat < kRepeatMax) ++xio.repeat;
        } else {
            xio.repeat = 0;
            xio.carryX = xio.carryY = 0;
        }
    }
    // Into the canvas (right and bottom exclusive); the pointer bounds
    // stand in for it while there is no canvas.
    XRect canvas;
    if (XUpcallCanvasGetRect(&canvas) == 0) {
        canvas = xio.bounds;
        canvas.right = static_cast<int16_t>(canvas.right + 1);
        canvas.bottom = static_cast<int16_t>(canvas.bottom + 1);
    }
    int16_t nx = clampTo(x, canvas.left, canvas.right - 1);
    int16_t ny = clampTo(y, canvas.top, canvas.bottom - 1);
    if (buttons != 0) {
        xio.pressX = nx;
        xio.pressY = ny;
    }
    if (nx != xio.internalX || ny != xio.internalY) {
        xio.internalX = nx;
        xio.internalY = ny;
    }
    xio.seen |= buttons;
    if (buttons == 0) xio.joystickReleased = 1;
}

void XIoReadPointer(int16_t* x, int16_t* y, uint16_t* buttons) {
    int16_t rx = 0, ry = 0;
    uint16_t rb = 0;
    if (xio.mousePresent != 0 || xio.joystickPresent != 0) {
        bool allUp = xio.mouseReleased != 0 && xio.joystickReleased != 0;
        if ((xio.seen & xio.previousButtons) != 0 && allUp) {
            // The button went up between two polls.
            rx = xio.internalX;
            ry = xio.internalY;
        } else if (xio.seen != 0) {
            rx = xio.pressX;
            ry = xio.pressY;
            rb = xio.seen;
        } else {
            rx = xio.internalX;
            ry = xio.internalY;
        }
    }
    xio.seen = 0;
    xio.mouseReleased = xio.mousePresent != 0 ? 0 : 1;
    xio.joystickReleased = xio.joystickPresent != 0 ? 0 : 1;
    if (x != nullptr) *x = rx;
    if (y != nullptr) *y = ry;
    if (buttons != nullptr) *buttons = rb;
}

// ------------------------------------------------------------------ buttons and pointer

uint16_t XIoButtons() { return xio.buttons; }
int16_t XIoButton1() { return (xio.buttons & 0x01) != 0 ? 1 : 0; }
int16_t XIoButton2() { return (xio.buttons & 0x02) != 0 ? 1 : 0; }
uint16_t XIoReleased() { return xio.released; }
int16_t XIoReleased1() { return (xio.released & 0x01) != 0 ? 1 : 0; }
int16_t XIoReleased2() { return (xio.released & 0x02) != 0 ? 1 : 0; }
int16_t XIoButtonsChanged() { return xio.buttons != xio.previousButtons ? 1 : 0; }

int16_t XIoPointerX() { return xio.reportedX; }
int16_t XIoPointerY() { return xio.reportedY; }
int16_t XIoPointerMoved() { return (xio.reportedX != xio.previousX || xio.reportedY != xio.previousY) ? 1 : 0; }
int16_t XIoAnyInput() { return (XIoButtonsChanged() != 0 || XIoPointerMoved() != 0 || xio.key != 0) ? 1 : 0; }

void XIoSetPointer(int16_t x, int16_t y) {
    xio.internalX = x;
    xio.internalY = y;
    if (xio.mousePresent != 0) XMouseSetPosition(x, y);
}

void XIoSetBounds(const XRect* bounds) {
    if (bounds == nullptr) return;
    xio.bounds = *bounds;
    xio.bounds.right = static_cast<int16_t>(bounds->right - 1);
    xio.bounds.bottom = static_cast<int16_t>(bounds->bottom - 1);
    if (xio.mousePresent != 0) tellDriverBounds();
}

void XIoGetBounds(XRect* bounds) {
    if (bounds == nullptr) return;
    *bounds = xio.bounds;
    bounds->right = static_cast<int16_t>(xio.bounds.right + 1);
    bounds->bottom = static_cast<int16_t>(xio.bounds.bottom + 1);
}

// ------------------------------------------------------------------ keys

uint16_t XIoTakeKey() {
    xio.keyConsumed = 1;
    return xio.key;
}

uint16_t XIoPeekKey() { return xio.key; }

uint16_t XIoGetKey() {
    if (xio.key == 0 || xio.keyConsumed != 0) xio.key = XIoReadKey();
    xio.keyConsumed = 1;
    return xio.key;
}

void XIoClearKey() {
    xio.key = 0;
    xio.keyConsumed = 0;
}

void XIoEnterAsButtonOn() { xio.enterAsButton = 1; }
void XIoEnterAsButtonOff() { xio.enterAsButton = 0; }
int16_t XIoEnterAsButton() { return xio.enterAsButton; }

uint16_t XIoReadKey() {
    uint8_t c = dosCall(0x08);
    if (c != 0) return c;
    return static_cast<uint16_t>(dosCall(0x08) << 8);
}

int16_t XIoKeyWaiting() { return dosCall(0x0B) != 0 ? 1 : 0; }

uint16_t XIoBiosShiftState() { return functionCall(0x16, 0x02).al(); }

// ------------------------------------------------------------------ shift state

namespace {
int16_t shiftBit(uint16_t bits) { return (xio.shift & bits) != 0 ? 1 : 0; }
}  // namespace

int16_t XIoInsertOn() { return shiftBit(kInsert); }
int16_t XIoCapsLockOn() { return shiftBit(kCapsLock); }
int16_t XIoNumLockOn() { return shiftBit(kNumLock); }
int16_t XIoScrollLockOn() { return shiftBit(kScrollLock); }
int16_t XIoAltDown() { return shiftBit(kAlt); }
int16_t XIoCtrlDown() { return shiftBit(kCtrl); }
int16_t XIoShiftDown() { return shiftBit(kLeftShift | kRightShift); }
int16_t XIoLeftShiftDown() { return shiftBit(kLeftShift); }
int16_t XIoRightShiftDown() { return shiftBit(kRightShift); }

// ------------------------------------------------------------------ timing and machine class

int16_t XIoBlinkSlow() { return (XTimerTotalTicks() & 0x40) != 0 ? 1 : 0; }
int16_t XIoBlinkFast() { return (XTimerTotalTicks() & 0x10) != 0 ? 1 : 0; }

namespace {
bool validClass(int16_t n) {
    bool valid = n >= 0 && n < 4;
    XLIB_CHECK("XIO", XERR_BOUNDS, valid, 1);
    return valid;
}
}  // namespace

void XIoSetMachineClass(int16_t machineClass) {
    if (validClass(machineClass)) xio.machineClass = static_cast<uint8_t>(machineClass);
}

int16_t XIoMachineClassAtLeast(int16_t n) { return validClass(n) && xio.machineClass >= n ? 1 : 0; }
int16_t XIoMachineClassBelow(int16_t n) { return validClass(n) && xio.machineClass < n ? 1 : 0; }

// ------------------------------------------------------------------ calibration

void XIoCalibCentre() { XJoyCalibCentre(xio.activeStick); }
void XIoCalibTopLeft() { XJoyCalibTopLeft(xio.activeStick); }
void XIoCalibBottomRight() { XJoyCalibBottomRight(xio.activeStick); }

void XIoResetState() { xio = XIoState{}; }
