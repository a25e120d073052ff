// Pilot file in flight and mission scoring: the pilot's values the mission
// set-up reads.
#pragma once

#include <array>
#include <cstdint>

// 0 easy, 1 medium, 2 hard: from the pilot record at flight start.
extern uint8_t Difficulty;
// Losses of flight groups that stay destroyed from one flight to the next,
// indexed by a group's loss counter index.
extern std::array<uint8_t, 256> PersistentLossCounters;

// What the front end prepared the flight as (PrepareFlight): 0 the training
// course, 1 or 5 a mission of the combat screen, 4 a campaign (tour) mission.
constexpr uint8_t FlightKindTraining = 0;
constexpr uint8_t FlightKindCampaign = 4;
extern uint8_t FlightKind;
// The pilot's place that the flight start takes from the pilot record: for a
// campaign flight the current tour and the mission within it, for the other
// flights the battle (combat-screen group) and its mission.
struct CampaignPlaceRecord {
    uint8_t group = 0;
    uint8_t mission = 0;
    bool operator==(const CampaignPlaceRecord&) const = default;
};
extern CampaignPlaceRecord CampaignPlace;

// Reads the pilot file of the flight (or creates the pilot record).
void LoadOrCreatePilot();
// Scores the flown mission into the pilot record.
void ScoreMission(int16_t outcome, int16_t lost);

// Puts the pilot values back as the program starts (tests call it first).
void ResetPilotScoreState();
