#include "game/flight/pilotscore.h"

uint8_t Difficulty = 0;
std::array<uint8_t, 256> PersistentLossCounters{};
uint8_t FlightKind = FlightKindTraining;
CampaignPlaceRecord CampaignPlace;

void ResetPilotScoreState() {
    Difficulty = 0;
    PersistentLossCounters.fill(0);
    FlightKind = FlightKindTraining;
    CampaignPlace = CampaignPlaceRecord{};
}
