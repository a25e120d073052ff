/*
 * Tells time either as a virtual clock that jumps straight to each deadline or as host time since
 * construction, which is waited out by sleeping.
 */
#include "pc/clock.h"

#include <chrono>
#include <thread>

namespace pc {

namespace {
int64_t hostNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

Clock::Clock(ClockKind kind) : kind_(kind), realStart_(hostNanos()) {}

int64_t Clock::realNow() const { return hostNanos() - realStart_; }

void Clock::waitUntil(int64_t time, int64_t maxSleep) {
    if (kind_ == ClockKind::Virtual) {
        // Virtual time never goes back, and waiting for kNever leaves it unchanged.
        if (time != kNever && time > virtualNow_) virtualNow_ = time;
        return;
    }
    // Real waits sleep at most maxSleep, and a deadline already past does not sleep at all.
    int64_t wait = (time == kNever ? maxSleep : time - now());
    if (wait > maxSleep) wait = maxSleep;
    if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
}

}  // namespace pc
