// Runs of a body as a program that a failed library check may end: which
// check ended it, so that a test names the code it expects, not only that
// some check failed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "lib/platform/xlib.h"
#include "pc/machine.h"

namespace checktest {

constexpr int kRanToEnd = 123;

// Success when a failed check with `code` ended the run of `body` (exit
// code 0 after the report); otherwise says what happened instead.
inline ::testing::AssertionResult EndsWithCheck(pc::Machine& machine, int16_t code,
                                                const std::function<void()>& body) {
    XLibClearFailure();
    const int exit = machine.run([&] {
        body();
        return kRanToEnd;
    });
    if (exit == kRanToEnd) return ::testing::AssertionFailure() << "ran to its end, no check " << code;
    const XLibFailure failure = XLibLastFailure();
    if (failure.code == 0) return ::testing::AssertionFailure() << "ended with exit code " << exit << " without a check";
    if (exit != 0) return ::testing::AssertionFailure() << "check " << failure.code << " ended with exit code " << exit;
    if (failure.code != code)
        return ::testing::AssertionFailure() << "failed check " << failure.code << " ("
                                             << (failure.module != nullptr ? failure.module : "?") << " line "
                                             << failure.line << "), not " << code;
    return ::testing::AssertionSuccess();
}

// True when `body` ran to its end (no check or exit ended it).
inline bool RunsToEnd(pc::Machine& machine, const std::function<void()>& body) {
    return machine.run([&] {
        body();
        return kRanToEnd;
    }) == kRanToEnd;
}

}  // namespace checktest
