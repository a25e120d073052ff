#include "game/flight/pilotscore.h"

#include "lib/platform/notyet.h"

uint8_t Difficulty = 0;
std::array<uint8_t, 256> PersistentLossCounters{};
uint8_t FlightKind = FlightKindTraining;
CampaignPlaceRecord CampaignPlace;

void LoadOrCreatePilot() { NOT_YET_BUILT(); }

void ScoreMission(int16_t outcome, int16_t lost) {
    NOT_YET_BUILT();
    (void)outcome;
    (void)lost;
}

void ResetPilotScoreState() {
    Difficulty = 0;
    PersistentLossCounters.fill(0);
    FlightKind = FlightKindTraining;
    CampaignPlace = CampaignPlaceRecord{};
}
