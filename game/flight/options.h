// In-flight options, options.cfg and the detail presets: the option values
// that the renderer reads.
#pragma once

#include <cstdint>

// 1: the star field visits every grid point; 2: every second one.
extern uint8_t StarPointStep;
