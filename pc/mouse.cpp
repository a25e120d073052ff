/*
 * Acts as the INT 33h mouse driver: int33 answers the program's calls by the function number in
 * AX, while the host back end and script events feed motion, buttons and placements through the
 * host* methods. Everything shares one pointer state: a position kept inside the program's limits,
 * motion counters read by function 0Bh, and press and release records per button. hostPoint
 * switches to absolute pointing, mapping window pixels into the limits. When the program moves the
 * pointer itself (function 04h) while pointing, placedByProgram asks the back end to move the host
 * cursor to match.
 */
#include "pc/mouse.h"

#include <algorithm>
#include <cstring>

#include "pc/backend.h"
#include "pc/machine.h"

namespace pc {

namespace {
// Limits a 32-bit count to what a 16-bit register can report, e.g. 40000 becomes 32767.
int16_t saturate16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }
}  // namespace

Mouse::Mouse(Machine& machine) : machine_(machine) { reset(); }

// Power-on state and function 00h: limits 0..639 by 0..199, pointer at their centre ((0+639+1)/2 =
// 320, 100), cursor hidden.
void Mouse::reset() {
    minX_ = 0;
    maxX_ = 639;
    minY_ = 0;
    maxY_ = 199;
    x_ = (minX_ + maxX_ + 1) / 2;
    y_ = (minY_ + maxY_ + 1) / 2;
    ratioX_ = 8;
    ratioY_ = 16;
    carryX_ = carryY_ = 0;
    motionX_ = motionY_ = 0;
    placing_ = false;
    placeX_ = placeY_ = 0;
    pointing_ = false;
    buttons_ = 0;
    pressedUnread_ = 0;
    for (int b = 0; b < 3; ++b) presses_[b] = releases_[b] = Event{};
    // The cursor counts as shown only at 0; functions 01h and 02h step this toward or away from
    // it.
    cursor_ = -1;
}

void Mouse::clampPosition() {
    x_ = std::clamp(x_, minX_, maxX_);
    y_ = std::clamp(y_, minY_, maxY_);
}

// AX gets the held buttons; BX picks button 0..2, and any other value reads as zeros. The count is
// cleared once read.
void Mouse::pressInfo(Regs& regs, Event* events) {
    uint16_t b = regs.bx();
    regs.setAx(buttons_);
    if (b > 2) {
        regs.setBx(0);
        regs.setCx(0);
        regs.setDx(0);
        return;
    }
    regs.setBx(events[b].count);
    regs.setCx(static_cast<uint16_t>(events[b].x));
    regs.setDx(static_cast<uint16_t>(events[b].y));
    events[b].count = 0;
}

void Mouse::int33(Regs& regs) {
    // Without a driver, function 00h leaves AX at 0 and BX at 0, which programs take as no mouse.
    if (!present) {
        if (regs.ax() == 0x0000) regs.setBx(0);  // AX stays 0: no driver
        return;
    }
    switch (regs.ax()) {
    case 0x00:
        reset();
        regs.setAx(0xFFFF);
        regs.setBx(3);
        return;
    case 0x01:
        if (cursor_ < 0) ++cursor_;
        return;
    case 0x02:
        if (cursor_ > INT16_MIN) --cursor_;
        return;
    case 0x03:
        // A press that was released again before this poll still shows once, through
        // pressedUnread_.
        regs.setBx(buttons_ | pressedUnread_);
        pressedUnread_ = 0;
        regs.setCx(static_cast<uint16_t>(x_));
        regs.setDx(static_cast<uint16_t>(y_));
        return;
    case 0x04:
        x_ = static_cast<int16_t>(regs.cx());
        y_ = static_cast<int16_t>(regs.dx());
        clampPosition();
        placedByProgram();
        return;
    case 0x05: pressInfo(regs, presses_); return;
    case 0x06: pressInfo(regs, releases_); return;
    case 0x07:
    case 0x08: {
        // Limits are signed and may be given in either order: CX=100, DX=10 sets 10..100.
        int32_t lo = static_cast<int16_t>(regs.cx()), hi = static_cast<int16_t>(regs.dx());
        if (lo > hi) std::swap(lo, hi);
        if (regs.ax() == 0x07) {
            minX_ = lo;
            maxX_ = hi;
        } else {
            minY_ = lo;
            maxY_ = hi;
        }
        clampPosition();
        return;
    }
    case 0x09: {  // cursor shape: the programs draw their own cursor; kept for tests
        shape_.hotX = static_cast<int16_t>(regs.bx());
        shape_.hotY = static_cast<int16_t>(regs.cx());
        shape_.set = regs.ptr != nullptr;
        if (shape_.set) std::memcpy(shape_.masks, regs.ptr, sizeof shape_.masks);
        ++shape_.calls;
        return;
    }
    // After hostPlace the first read returns -32768 on both axes, driving a program's own pointer
    // into the corner, and the next read returns the placed point, moving it from there to the
    // absolute position.
    case 0x0B:
        regs.setCx(static_cast<uint16_t>(saturate16(motionX_)));
        regs.setDx(static_cast<uint16_t>(saturate16(motionY_)));
        motionX_ = motionY_ = 0;
        if (placing_) {
            motionX_ = placeX_;
            motionY_ = placeY_;
            placing_ = false;
        }
        return;
    case 0x0F: {
        int16_t h = static_cast<int16_t>(regs.cx()), v = static_cast<int16_t>(regs.dx());
        // Values below 1 are ignored, so hostMotion never divides by zero.
        if (h >= 1) ratioX_ = h;
        if (v >= 1) ratioY_ = v;
        return;
    }
    default: return;
    }
}

// The position moves by dx*8/ratio, keeping the remainder for later. With ratio 16, dy=1 twice:
// carry 8, no move; then carry 16, one pixel, carry 0.
void Mouse::hostMotion(int32_t dx, int32_t dy) {
    if (!present) return;
    pointing_ = false;
    // Keep the counters far from overflow; what is reported saturates at 16 bits.
    motionX_ = std::clamp<int64_t>(int64_t(motionX_) + dx, INT32_MIN / 2, INT32_MAX / 2);
    motionY_ = std::clamp<int64_t>(int64_t(motionY_) + dy, INT32_MIN / 2, INT32_MAX / 2);
    // Bounds dx so that dx*8 cannot overflow 32 bits.
    dx = std::clamp<int32_t>(dx, -1'000'000, 1'000'000);
    dy = std::clamp<int32_t>(dy, -1'000'000, 1'000'000);
    carryX_ += dx * 8;
    carryY_ += dy * 8;
    int32_t px = carryX_ / ratioX_, py = carryY_ / ratioY_;
    carryX_ -= px * ratioX_;
    carryY_ -= py * ratioY_;
    x_ += px;
    y_ += py;
    clampPosition();
}

void Mouse::hostButton(int button, bool down) {
    if (!present || button < 1 || button > 3) return;
    // Bit 0 left, bit 1 right, bit 2 middle.
    int index = button - 1;
    uint16_t bit = static_cast<uint16_t>(1u << index);
    // Repeated downs or ups change nothing, so counts record only changes of state.
    if (((buttons_ & bit) != 0) == down) return;
    buttons_ = static_cast<uint16_t>(down ? (buttons_ | bit) : (buttons_ & ~bit));
    if (down) pressedUnread_ |= bit;
    Event& e = down ? presses_[index] : releases_[index];
    if (e.count < 0xFFFF) ++e.count;
    e.x = static_cast<int16_t>(x_);
    e.y = static_cast<int16_t>(y_);
}

// Host placement at an absolute point, handed to programs through function 0Bh as a corner move
// followed by the point.
void Mouse::hostPlace(int32_t x, int32_t y) {
    if (!present) return;
    pointing_ = false;
    x_ = x;
    y_ = y;
    clampPosition();
    motionX_ = INT16_MIN;
    motionY_ = INT16_MIN;
    placeX_ = x;
    placeY_ = y;
    placing_ = true;
}

// A host pixel in a width by height window is scaled into the limits: width 1280, limits 0..639,
// x=640 gives 320. The first point, or a new window size, is sent as a placement; later points add
// their difference to the motion counters.
void Mouse::hostPoint(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!present || width <= 0 || height <= 0) return;
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    if (!pointing_ || width != pointW_ || height != pointH_) {
        hostPlace(x, y);
    } else if (placing_) {
        placeX_ = x;  // the corner move is not read yet: the move after it goes to the new point
        placeY_ = y;
    } else {
        motionX_ = std::clamp<int64_t>(int64_t(motionX_) + x - pointX_, INT32_MIN / 2, INT32_MAX / 2);
        motionY_ = std::clamp<int64_t>(int64_t(motionY_) + y - pointY_, INT32_MIN / 2, INT32_MAX / 2);
    }
    pointing_ = true;
    pointX_ = x;
    pointY_ = y;
    pointW_ = width;
    pointH_ = height;
    x_ = minX_ + static_cast<int32_t>(int64_t(x) * (maxX_ - minX_ + 1) / width);
    y_ = minY_ + static_cast<int32_t>(int64_t(y) * (maxY_ - minY_ + 1) / height);
    carryX_ = carryY_ = 0;
    clampPosition();
}

// With limits 0..639 and a 1280-wide window, x_=320 maps back to pixel 640.
void Mouse::placedByProgram() {
    if (!pointing_) return;
    // The position as a screen pixel, the inverse of hostPoint's mapping.
    const int32_t x = static_cast<int32_t>(int64_t(x_ - minX_) * pointW_ / (maxX_ - minX_ + 1));
    const int32_t y = static_cast<int32_t>(int64_t(y_ - minY_) * pointH_ / (maxY_ - minY_ + 1));
    Backend* backend = machine_.backend();
    if (backend == nullptr || !backend->pointerPlaced(machine_, x, y)) {
        pointing_ = false;  // the host cursor stayed: the pointer is placed under it again when it moves
        return;
    }
    // The host cursor stands on the program's point now: motion from
    // before is spent, and the next host points move the pointer from here.
    pointX_ = x;
    pointY_ = y;
    placing_ = false;
    motionX_ = motionY_ = 0;
    carryX_ = carryY_ = 0;
}

// Script mouse events go through the same paths as host input.
void Mouse::scriptEvent(const ScriptEvent& event) {
    switch (event.kind) {
    case ScriptKind::MouseMove: hostMotion(event.a, event.b); break;
    case ScriptKind::MouseDown: hostButton(event.a, true); break;
    case ScriptKind::MouseUp: hostButton(event.a, false); break;
    case ScriptKind::MouseAt: hostPlace(event.a, event.b); break;
    default: break;
    }
}

}  // namespace pc
