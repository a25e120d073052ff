// The machine's clock: virtual (tests, headless runs: bit-exact) or real
// (the window: host monotonic time).
#pragma once

#include <cstdint>

namespace pc {

enum class ClockKind { Virtual, Real };

constexpr int64_t kNanosPerSecond = 1'000'000'000;
constexpr int64_t kNever = INT64_MAX;

class Clock {
public:
    explicit Clock(ClockKind kind);
    ClockKind kind() const { return kind_; }
    // Nanoseconds since power-on.
    int64_t now() const { return kind_ == ClockKind::Virtual ? virtualNow_ : realNow(); }
    // A virtual clock moves on by the given time; a real one ignores it.
    void charge(int64_t nanos) {
        if (kind_ == ClockKind::Virtual && nanos > 0) virtualNow_ += nanos;
    }
    // Until the clock reaches the time: a virtual clock jumps there; a real
    // one sleeps (at most `maxSleep` nanoseconds at a time).
    void waitUntil(int64_t time, int64_t maxSleep = 5'000'000);

private:
    int64_t realNow() const;
    ClockKind kind_;
    int64_t virtualNow_ = 0;
    int64_t realStart_ = 0;
};

}  // namespace pc
