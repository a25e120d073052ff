#include "game/flight/options.h"

uint8_t StarPointStep = 1;
