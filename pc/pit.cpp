/*
 * Models the 8254 from the machine's nanosecond clock instead of stepping counters: a count is the
 * time since the last load turned into input clocks, and counter 0's ticks are scheduled as whole
 * multiples of its reload after that load. Control-port writes pick a counter's access mode or
 * latch its count, data-port writes load it, and reads give the latched or live count a byte at a
 * time. Gate changes start and stop counter 2's banked time, which only its count uses.
 */
#include "pc/pit.h"

#include "pc/clock.h"

namespace pc {

namespace {
// The 128-bit product keeps spans above about 7.7e12 ns (roughly two hours) from overflowing
// int64; the result rounds down.
int64_t countsIn(int64_t nanos) {
    return static_cast<int64_t>((static_cast<__int128>(nanos) * Pit::kInputHz) / kNanosPerSecond);
}
}  // namespace

int64_t Pit::tickTime(uint64_t k) const {
    const Counter& c = counters[0];
    // Each tick is placed from the load time rather than from the tick before, so rounding never
    // adds up; rounding up keeps a tick from coming early. Example: reload 65536, k 1 gives
    // 65,536e12 / 1,193,182 ≈ 54,925,401.2, so epoch + 54,925,402 ns.
    __int128 t = static_cast<__int128>(k) * c.reload * kNanosPerSecond;
    return c.epoch + static_cast<int64_t>((t + kInputHz - 1) / kInputHz);
}

uint32_t Pit::takeTicksUntil(int64_t now) {
    uint32_t n = 0;
    // After a long gap this takes every overdue tick at once, so none are lost.
    while (nextTick_ <= now) {
        ++ticksRaised_;
        ++n;
        nextTick_ = tickTime(ticksRaised_ + 1);
    }
    return n;
}

int64_t Pit::milliHz() const { return kInputHz * 1000 / counters[0].reload; }

void Pit::load(int index, uint32_t value, int64_t now) {
    Counter& c = counters[index];
    // Besides matching the chip, this keeps the modulo in currentCount and the division in milliHz
    // from ever using 0.
    c.reload = value == 0 ? 65536 : value;
    c.loaded = true;
    c.epoch = now;
    c.gatedNanos = 0;
    // A gate already on counts counter 2 from this load.
    c.gateSince = now;
    if (index == 0) {
        // The tick schedule restarts, so the first tick comes one full period after the load.
        ticksRaised_ = 0;
        nextTick_ = tickTime(1);
    }
}

uint16_t Pit::currentCount(int index, int64_t now) const {
    const Counter& c = counters[index];
    if (index == 2) {
        int64_t nanos = c.gatedNanos + (gate2_ ? now - c.gateSince : 0);
        // Mode 0 goes on counting down through 0.
        return static_cast<uint16_t>(static_cast<int64_t>(c.reload) - countsIn(nanos));
    }
    // Counts run from reload down to 1 and repeat. Example: reload 100 and 230 clocks elapsed
    // gives 230 % 100 = 30, answer 70; a reload of 65536 reads as 0 in 16 bits.
    int64_t elapsed = countsIn(now - c.epoch) % c.reload;
    return static_cast<uint16_t>(c.reload - elapsed);
}

void Pit::write(uint16_t port, uint8_t value, int64_t now) {
    if (port == 0x43) {
        // Bits 6..7 select the counter.
        int index = value >> 6;
        if (index == 3) return;  // read-back command: not used
        Counter& c = counters[index];
        // Bits 4..5 are the access mode; 0 freezes the count until it has been read.
        uint8_t access = (value >> 4) & 3;
        if (access == 0) {  // latch
            c.latch = currentCount(index, now);
            c.latched = true;
            c.readHigh = false;
            return;
        }
        // A new mode restarts the byte order, so the next read or write is the low byte.
        c.access = access;
        c.mode = (value >> 1) & 7;
        c.writeHigh = false;
        c.readHigh = false;
        c.latched = false;
        return;
    }
    int index = port - 0x40;
    if (index < 0 || index > 2) return;
    Counter& c = counters[index];
    // Access 1 and 2 load at once; access 3 loads only when the high byte follows the low one.
    switch (c.access) {
    case 1: load(index, value, now); break;
    case 2: load(index, static_cast<uint32_t>(value) << 8, now); break;
    default:
        if (!c.writeHigh) {
            c.lowByte = value;
            c.writeHigh = true;
        } else {
            c.writeHigh = false;
            load(index, c.lowByte | (static_cast<uint32_t>(value) << 8), now);
        }
    }
}

uint8_t Pit::read(uint16_t port, int64_t now) {
    int index = port - 0x40;
    if (index < 0 || index > 2) return 0xFF;
    Counter& c = counters[index];
    // A latched value stays until its last byte has been read, which with access 3 is the high
    // byte.
    uint16_t value = c.latched ? c.latch : currentCount(index, now);
    uint8_t result;
    if (c.access == 1) {
        result = static_cast<uint8_t>(value);
        c.latched = false;
    } else if (c.access == 2) {
        result = static_cast<uint8_t>(value >> 8);
        c.latched = false;
    } else if (!c.readHigh) {
        result = static_cast<uint8_t>(value);
        c.readHigh = true;
    } else {
        result = static_cast<uint8_t>(value >> 8);
        c.readHigh = false;
        c.latched = false;
    }
    return result;
}

void Pit::setGate2(bool on, int64_t now) {
    Counter& c = counters[2];
    // Without this, a repeated "on" would move gateSince and lose the time already running.
    if (on == gate2_) return;
    if (on) {
        c.gateSince = now;
    } else {
        // Going off banks the time the gate was on; currentCount adds the running part while it is
        // on.
        c.gatedNanos += now - c.gateSince;
    }
    gate2_ = on;
}

}  // namespace pc
