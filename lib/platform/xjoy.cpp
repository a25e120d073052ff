/*
 * Reads the game port's two sticks by starting its one-shots and counting port reads until each
 * axis bit drops, then turns those counts into deflections and button bits through a calibration
 * record per stick. readRaw and XJoyTimeAxis share lastInverted, which tells which axis finished
 * first. The extreme calibrations measure from whatever centre is stored at the time, so the
 * centre is taken first.
 */
#include "lib/platform/xjoy.h"

#include <algorithm>

#include "lib/platform/xlib.h"
#include "pc/pc.h"

namespace {

constexpr uint16_t kPort = 0x201;
constexpr int32_t kMaxCount = 65536;
constexpr int32_t kMinConnected = 8;
constexpr int32_t kMaxConnected = 1000;
constexpr int32_t kDeadZone = 12;

struct XJoyState {
    XJoyCalib calib[2] = {
        {256, 256, 256, 256, 256, 256, 4, 0x01, 0x02},
        {256, 256, 256, 256, 256, 256, 6, 0x04, 0x08},
    };
    // The complement of the port byte at which XJoyTimeAxis last stopped, so a set axis bit here
    // means that axis had already dropped.
    uint8_t lastInverted = 0;
    int16_t suppress = 0;
};

XJoyState xjoy;

// The record of a stick, or null (after check 7) for any other number.
XJoyCalib* calibOf(int16_t stick) {
    bool valid = stick == 0 || stick == 1;
    XLIB_CHECK("XJOY", XERR_BOUNDS, valid, 1);
    return valid ? &xjoy.calib[stick] : nullptr;
}

bool connected(int32_t count) { return count >= kMinConnected && count <= kMaxConnected; }

// Maps a count to -127..127 against the nearer extreme, then pulls it toward 0 by the dead zone.
// For example, count 384, centre 256 and deltaMax 256 give 128*128/256 = 64, then 52; count 200
// and deltaMin 256 give -28, then -16.
int16_t scale(int32_t count, int32_t centre, int32_t deltaMin, int32_t deltaMax) {
    int32_t v;
    if (count < centre) {
        v = -std::min<int32_t>((centre - count) * 128 / deltaMin, 127);
    } else {
        v = std::min<int32_t>((count - centre) * 128 / deltaMax, 127);
    }
    if (v < 0) v = std::min(v + kDeadZone, 0);
    else if (v > 0) v = std::max(v - kDeadZone, 0);
    return static_cast<int16_t>(v);
}

// Both axes are timed together until either drops; the other axis then keeps counting from there,
// so its count is the sum. Interrupts stay off so that nothing stretches the timing.
bool readRaw(const XJoyCalib& c, int32_t& x, int32_t& y) {
    if (xjoy.suppress != 0) return false;
    pc::disable();
    pc::outp(kPort, 0);  // starts the four one-shots
    int32_t first = XJoyTimeAxis(static_cast<uint8_t>(c.xBit | c.yBit));
    if (xjoy.lastInverted & c.xBit) {
        x = first;
        y = first + XJoyTimeAxis(c.yBit);
    } else {
        y = first;
        x = first + XJoyTimeAxis(c.xBit);
    }
    pc::enable();
    return true;
}

}  // namespace

int32_t XJoyTimeAxis(uint8_t mask) {
    uint8_t value = pc::inp(kPort);
    int32_t count = 0;
    while ((value & mask) == mask && count < kMaxCount) {
        uint8_t next;
        while ((next = pc::inp(kPort)) == value && count < kMaxCount) ++count;
        value = next;
    }
    xjoy.lastInverted = static_cast<uint8_t>(~value);
    return count;
}

void XJoyReadRaw(int16_t stick, int32_t* x, int32_t* y) {
    int32_t cx = 0, cy = 0;
    if (const XJoyCalib* c = calibOf(stick)) readRaw(*c, cx, cy);
    if (x != nullptr) *x = cx;
    if (y != nullptr) *y = cy;
}

int16_t XJoyDetect() {
    int16_t sticks = 0;
    int32_t x = 0, y = 0;
    XJoyReadRaw(0, &x, &y);
    if (!connected(x) || !connected(y)) {
        // Stick 1's port bits and button shift take the place of stick 0's.
        xjoy.calib[0].buttonShift = xjoy.calib[1].buttonShift;
        xjoy.calib[0].xBit = xjoy.calib[1].xBit;
        xjoy.calib[0].yBit = xjoy.calib[1].yBit;
    } else {
        ++sticks;
    }
    XJoyReadRaw(1, &x, &y);
    if (connected(x) && connected(y)) ++sticks;
    return sticks;
}

uint16_t XJoyRead(int16_t* x, int16_t* y, int16_t stick) {
    int16_t dx = 0, dy = 0;
    uint16_t buttons = 0;
    const XJoyCalib* c = calibOf(stick);
    int32_t cx = 0, cy = 0;
    if (c != nullptr && readRaw(*c, cx, cy)) {
        dx = scale(cx, c->centreX, c->deltaMinX, c->deltaMaxX);
        dy = scale(cy, c->centreY, c->deltaMinY, c->deltaMaxY);
        // Buttons read as 0 when pressed, in the high nibble, so the byte is inverted and masked
        // first.
        uint8_t port = static_cast<uint8_t>(~pc::inp(kPort) & 0xF0);
        buttons = static_cast<uint16_t>((port >> c->buttonShift) & 0x0F);
    }
    if (x != nullptr) *x = dx;
    if (y != nullptr) *y = dy;
    return buttons;
}

void XJoyCalibCentre(int16_t stick) {
    XJoyCalib* c = calibOf(stick);
    int32_t x, y;
    if (c == nullptr || !readRaw(*c, x, y)) return;
    c->centreX = x;
    c->centreY = y;
}

void XJoyCalibTopLeft(int16_t stick) {
    XJoyCalib* c = calibOf(stick);
    int32_t x, y;
    if (c == nullptr || !readRaw(*c, x, y)) return;
    // The floor of 2 keeps scale's divisor above zero after a careless calibration.
    c->deltaMinX = std::max<int32_t>(c->centreX - x, 2);
    c->deltaMinY = std::max<int32_t>(c->centreY - y, 2);
}

void XJoyCalibBottomRight(int16_t stick) {
    XJoyCalib* c = calibOf(stick);
    int32_t x, y;
    if (c == nullptr || !readRaw(*c, x, y)) return;
    c->deltaMaxX = std::max<int32_t>(x - c->centreX, 2);
    c->deltaMaxY = std::max<int32_t>(y - c->centreY, 2);
}

void XJoyGetCalib(int16_t stick, XJoyCalib* out) {
    const XJoyCalib* c = calibOf(stick);
    if (c != nullptr && out != nullptr) *out = *c;
}

void XJoySetCalib(int16_t stick, const XJoyCalib* in) {
    XJoyCalib* c = calibOf(stick);
    if (c != nullptr && in != nullptr) *c = *in;
}

void XJoySetSuppress(int16_t on) { xjoy.suppress = on; }

void XJoyResetState() { xjoy = XJoyState{}; }
