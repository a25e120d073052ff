#include "game/sim/damage.h"

std::array<std::array<uint8_t, 8>, CraftTypeCount> CraftKillCounters{};

void ResetDamageState() {
    for (auto& counters : CraftKillCounters) counters.fill(0);
}
