#include "game/sim/goals.h"

std::array<uint8_t, 3> GoalLevelStates{};
std::array<uint8_t, MaxMissionMessages> MessageFired{};
std::array<uint8_t, MaxMissionMessages> MessageCountdown{};

void ResetGoalState() {
    GoalLevelStates.fill(0);
    MessageFired.fill(0);
    MessageCountdown.fill(0);
}
