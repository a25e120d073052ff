// In-flight options, options.cfg and the detail presets: the option values
// that the renderer reads.
#pragma once

#include <cstdint>

// 1: the star field visits every grid point; 2: every second one.
extern uint8_t StarPointStep;

// Nonzero while the player's craft takes no damage, and while its warheads
// do not run out.
extern uint8_t InvulnerabilityOption;
extern uint8_t UnlimitedWarheadsOption;
