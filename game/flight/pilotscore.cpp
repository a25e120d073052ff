#include "game/flight/pilotscore.h"

uint8_t Difficulty = 0;
std::array<uint8_t, 256> PersistentLossCounters{};

void ResetPilotScoreState() {
    Difficulty = 0;
    PersistentLossCounters.fill(0);
}
