// The programmable interval timer (8253/8254). Counter 0 is the tick source
// of interrupt 08h; counter 2, gated through port 0x61 bit 0, serves as a
// stopwatch. Both count at 1,193,182 Hz on the machine's clock.
#pragma once

#include <cstdint>

namespace pc {

class Pit {
public:
    static constexpr int64_t kInputHz = 1'193'182;

    struct Counter {
        uint32_t reload = 65536;  // 0 written means 65536
        uint8_t mode = 3;
        uint8_t access = 3;       // 1 low byte, 2 high byte, 3 low then high
        bool writeHigh = false;   // next write is the high byte
        bool readHigh = false;    // next read is the high byte
        bool latched = false;
        uint16_t latch = 0;
        uint8_t lowByte = 0;
        bool loaded = true;
        int64_t epoch = 0;        // time of the last load (counting starts)
        int64_t gatedNanos = 0;   // counter 2: time counted while the gate was on
        int64_t gateSince = 0;
    };

    // Port 0x40..0x43.
    void write(uint16_t port, uint8_t value, int64_t now);
    uint8_t read(uint16_t port, int64_t now);
    // Port 0x61 bit 0.
    void setGate2(bool on, int64_t now);
    bool gate2() const { return gate2_; }

    Pit() { nextTick_ = tickTime(1); }

    // Counter 0's ticks: the time of the next one, and taking the ticks due
    // (nothing to do before the next one's time, the common case).
    int64_t nextTickTime() const { return nextTick_; }
    uint32_t takeDueTicks(int64_t now) { return now < nextTick_ ? 0 : takeTicksUntil(now); }
    uint32_t divisor() const { return counters[0].reload; }
    // Ticks per second of counter 0 times 1000 (249'985 for divisor 4773).
    int64_t milliHz() const;

    Counter counters[3];

private:
    uint16_t currentCount(int index, int64_t now) const;
    int64_t tickTime(uint64_t k) const;
    void load(int index, uint32_t value, int64_t now);
    uint32_t takeTicksUntil(int64_t now);
    uint64_t ticksRaised_ = 0;
    int64_t nextTick_ = 0;  // tickTime(ticksRaised_ + 1)
    bool gate2_ = false;
};

}  // namespace pc
