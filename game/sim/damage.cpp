#include "game/sim/damage.h"

std::array<std::array<uint8_t, 8>, CraftTypeCount> CraftKillCounters{};
