// The headless back end: no display and no host input; the machine runs on
// its virtual clock, input comes from the script, the screen from captures.
#pragma once

#include <cstdint>

#include "pc/backend.h"

namespace pc {

class HeadlessBackend : public Backend {
public:
    void retrace(Machine&) override { ++retraces; }
    uint64_t retraces = 0;
};

}  // namespace pc
