// Marks a function whose own module is not built yet: its body does the
// least that keeps its callers correct, and the first call of each such
// function in a run names it on standard error. `grep -r NOT_YET_BUILT`
// lists what is still missing.
#pragma once

void XNotYetBuiltReport(const char* function);

#define NOT_YET_BUILT()                      \
    do {                                     \
        static bool xNotYetBuiltSeen_ = false; \
        if (!xNotYetBuiltSeen_) {            \
            xNotYetBuiltSeen_ = true;        \
            XNotYetBuiltReport(__func__);    \
        }                                    \
    } while (0)
