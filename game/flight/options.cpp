#include "game/flight/options.h"

uint8_t StarPointStep = 1;
uint8_t InvulnerabilityOption = 0;
uint8_t UnlimitedWarheadsOption = 0;
