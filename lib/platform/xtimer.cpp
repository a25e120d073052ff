/*
 * Runs the timer interrupt and the frame pacer from one shared state record. While installed, the
 * handler on vector 8 counts ticks, grows the byte clock while a callback is set, and forwards
 * every 14th tick to the vector it replaced. The foreground moves the pending count into frame and
 * total ticks. Each pacing step also runs the read-ahead step and shortens the frame by one tick
 * per bytes-per-tick bytes read, so XTimerWaitFrame ends a frame sooner when streaming has used
 * its time.
 */
#include "lib/platform/xtimer.h"

#include <algorithm>

#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xstream.h"

namespace {

// Forwarding one tick in 14 keeps the saved clock handler near its usual rate: 14 × 4773 = 66822
// input cycles per forwarded tick, against 65536 for the standard divisor.
constexpr int32_t kChainEvery = 14;
constexpr uint16_t kDivisor = 4773;

struct XTimerState {
    int32_t tickCount = 0;
    int32_t chainCountdown = kChainEvery;
    XTimerCallback callback = nullptr;
    pc::Handler savedVector = nullptr;
    int32_t byteClock = 0;
    int16_t installed = 0;
    int16_t pacing = 1;
    int16_t framePeriod = 20;
    int32_t totalTicks = 0;
    uint16_t frameTicks = 0;
    int16_t frameTarget = 20;
};

XTimerState xtimer;
XTimerStreamStep xtimerStreamStep = nullptr;

// Adding through unsigned makes overflow wrap instead of being undefined: INT32_MAX + 1 gives
// INT32_MIN.
int32_t wrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

void XTimerIsr(pc::Regs& regs) {
    // The count saturates rather than wrapping, so a long gap between takes never reads as
    // negative.
    if (xtimer.tickCount < INT32_MAX) ++xtimer.tickCount;
    --xtimer.chainCountdown;
    if (xtimer.callback != nullptr) {
        // The byte clock grows before the callback runs, so the callback already sees this tick's
        // bytes.
        xtimer.byteClock = wrappingAdd(xtimer.byteClock, XStreamBytesPerTick());
        xtimer.callback(regs);
    }
    if (xtimer.chainCountdown <= 0 && xtimer.savedVector != nullptr) {
        // The previous handler acknowledges the controller itself.
        xtimer.chainCountdown = kChainEvery;
        xtimer.savedVector(regs);
        return;
    }
    // The countdown restarts even when there is no saved vector, so it never runs below zero
    // indefinitely.
    if (xtimer.chainCountdown <= 0) xtimer.chainCountdown = kChainEvery;
    pc::outp(0x20, 0x20);
}

void programCounter0(uint16_t divisor) {
    pc::outp(0x43, 0x36);  // counter 0, low then high byte, square wave, binary
    pc::outp(0x40, static_cast<uint8_t>(divisor));
    pc::outp(0x40, static_cast<uint8_t>(divisor >> 8));
}

void hookVector() {
    xtimer.savedVector = pc::getVector(0x08);
    pc::setVector(0x08, XTimerIsr);
    programCounter0(kDivisor);
    xtimer.installed = 1;
}

void addFrameTicks(int32_t ticks) {
    // Frame ticks saturate at 65535: 65530 plus 10 stays 65535.
    xtimer.frameTicks = static_cast<uint16_t>(std::clamp<int32_t>(xtimer.frameTicks + ticks, 0, UINT16_MAX));
    xtimer.totalTicks = wrappingAdd(xtimer.totalTicks, ticks);
}

}  // namespace

void XTimerInstall(XTimerCallback callback) {
    XLIB_CHECK("XTIMER", XERR_CREATE_MODULE, xtimer.installed == 0, 1);
    // A second install is reported and ignored; overwriting savedVector with this module's own
    // handler would make it chain to itself.
    if (xtimer.installed != 0) return;
    xtimer.tickCount = 0;
    xtimer.chainCountdown = kChainEvery;
    xtimer.callback = callback;
    hookVector();
}

void XTimerRemove() {
    if (xtimer.installed == 0) return;
    programCounter0(0);  // 65536: the standard 18.2 Hz
    pc::setVector(0x08, xtimer.savedVector);
    xtimer.installed = 0;
}

int16_t XTimerInstalled() { return xtimer.installed != 0 ? 1 : 0; }

// Unlike XTimerInstall, leaves the callback, tick count and countdown untouched.
void XTimerReinstall() {
    XLIB_CHECK("XTIMER", XERR_CREATE_MODULE, xtimer.installed == 0, 1);
    if (xtimer.installed != 0) return;
    hookVector();
}

// Reading the count and clearing it cannot be split by the handler: it runs
// only at the machine's safe points, and there is none in between.
int16_t XTimerTakeTicks() {
    int32_t n = xtimer.tickCount;
    xtimer.tickCount = 0;
    // Ticks above 32767 are returned as 32767, and the excess is lost because the count is
    // cleared.
    return static_cast<int16_t>(std::min<int32_t>(n, INT16_MAX));
}

int32_t XTimerAccountTicks() {
    int32_t n = xtimer.tickCount;
    xtimer.tickCount = 0;
    addFrameTicks(n);
    return n;
}

int16_t XTimerFrameStep() {
    // With pacing off the target becomes 0, so the frame ends on this step.
    int16_t next = xtimer.pacing != 0 ? xtimer.framePeriod : 0;
    if (xtimer.pacing == 0) xtimer.frameTarget = 0;
    addFrameTicks(XTimerTakeTicks());
    XTimerStreamStep step = xtimerStreamStep != nullptr ? xtimerStreamStep : XStreamStep;
    int32_t bytes = step(&xtimer.totalTicks, &xtimer.frameTicks);
    // A drive speed of 0 or less (a bad cdrom.cfg) makes no correction.
    int32_t bytesPerTick = XStreamBytesPerTick();
    if (bytes > 0 && bytesPerTick > 0) {
        // Example: 16384 bytes read at 8192 bytes per tick lowers a 20-tick target to 18, floored
        // at INT16_MIN.
        xtimer.frameTarget =
            static_cast<int16_t>(std::max<int32_t>(xtimer.frameTarget - bytes / bytesPerTick, INT16_MIN));
    }
    xtimer.byteClock = wrappingAdd(xtimer.byteClock, bytes);
    if (xtimer.frameTicks < xtimer.frameTarget) return 1;
    // Once the frame is over, the next frame's target is set from the period captured before the
    // step.
    xtimer.frameTarget = next;
    return 0;
}

int16_t XTimerUpdate() {
    int16_t busy = XTimerFrameStep();
    XIoUpdatePointer();
    return busy;
}

void XTimerWaitFrame() {
    // Between the steps the machine moves on to its next event (a tick, an
    // input): the busy wait of the real machine, without its cost.
    while (XTimerUpdate() != 0) pc::idle();
    // Only frame ticks restart at 0; total ticks keep running across frames.
    xtimer.frameTicks = 0;
}

int32_t XTimerTotalTicks() { return xtimer.totalTicks; }
uint16_t XTimerFrameTicks() { return xtimer.frameTicks; }

void XTimerSetFramePeriod(int16_t ticks) {
    // Outside 1 to 240 the check fails and the period stays as it was.
    bool valid = ticks >= 1 && ticks <= 240;
    XLIB_CHECK("XTIMER", XERR_BOUNDS, valid, 1);
    if (valid) xtimer.framePeriod = ticks;
}

int16_t XTimerGetFramePeriod() { return xtimer.framePeriod; }

void XTimerPacingOn() { xtimer.pacing = 1; }
void XTimerPacingOff() { xtimer.pacing = 0; }
void XTimerPacingToggle() { xtimer.pacing = xtimer.pacing != 0 ? 0 : 1; }

int32_t& XTimerByteClock() { return xtimer.byteClock; }

void XTimerSetStreamStepForTest(XTimerStreamStep step) { xtimerStreamStep = step; }

void XTimerResetState() {
    xtimer = XTimerState{};
    xtimerStreamStep = nullptr;
}
