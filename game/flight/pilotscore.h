// Pilot file in flight and mission scoring: the pilot's values the flight
// takes from the pilot record at its start, and the score of a flown
// mission with the career changes it brings (game/flight/pilot.h holds the
// record and the file).
//
// A flight is scored once: when the player's craft is lost or abandoned
// (atLoss 1) or after a mission flown to its end (atLoss 0). Film playback,
// the film viewer, a flight without a pilot file and a pilot file that
// cannot be read whole are never scored.
#pragma once

#include <array>
#include <cstdint>

#include "game/flight/pilot.h"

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

// Set when the flight raised the rank or the order level (the front end
// shows the award screens after the flight); cleared as a flight starts.
extern uint8_t NewRank;
// The score of the last mission flight scored (the debriefing shows it).
extern int32_t FlightScore;
extern uint8_t NewOrderLevel;

// Rank thresholds of the campaign score total (ranks 0..4), and the order
// level's score and mission thresholds (levels 0..8).
constexpr uint32_t kRankThresholds[kPilotTopRank] = {20000, 50000, 100000, 250000, 500000};
constexpr uint32_t kOrderScores[kPilotTopOrderLevel] = {20000,  50000,   100000,  250000, 400000,
                                                        800000, 1000000, 1200000, 1400000};
constexpr uint16_t kOrderMissions[kPilotTopOrderLevel] = {2, 4, 6, 9, 12, 15, 18, 20, 22};

// What a flight leaves for its score.
struct FlightTally {
    uint32_t laserShots = 0;
    uint32_t laserHits = 0;
    uint32_t warheadsFired = 0;
    uint32_t warheadHits = 0;
    std::array<uint8_t, kPilotCraftTypes> kills{};     // by victim craft type
    uint32_t unnamedKills = 0;
    std::array<uint8_t, kPilotCraftTypes> captures{};  // by craft type
    std::array<uint8_t, kPilotCraftTypes> killPoints{};
    uint32_t friendlyKills = 0;
    uint8_t reinforcements = 0;
    uint8_t optionsUsed = 0;
    uint8_t collisionDamage = 0;
    std::array<bool, 3> goals{};  // primary, secondary, bonus achieved
    int32_t groupBonus = 0;       // the bonus values of the groups whose bonus goal was met
    uint8_t missionFlags = 0;
};

// The tally of the flight that just ended, from the player's craft and the
// flight's globals.
FlightTally TallyFlight();
// The mission's score: never below 0.
int32_t MissionScore(const FlightTally& tally, uint8_t difficulty, bool atLoss);
// The career changes of a scored flight in `record`: the training course's
// (training nonzero) or those of FlightKind's mission. `missionState` is
// the flight's outcome (0 killed, 1 captured, 2 rescued, 3 flown).
void ApplyScore(PilotRecord& record, const FlightTally& tally, int32_t score, int16_t outcome, bool atLoss,
                uint8_t missionState);
// The training course's record of craft index k (0..6) for the course flown
// in the craft type `craftType` up to `level`.
void ApplyTrainingScore(PilotRecord& record, uint8_t craftType, uint8_t level, int32_t score);
// The index of a training craft type in the record: 5 6 7 8 16 9 -> 0..5,
// any other 6.
uint8_t TrainingCraftIndex(uint8_t craftType);

// Reads the pilot file of the flight, or creates the pilot record when
// there is none; takes the difficulty, the campaign place and the loss
// counters from it.
void LoadOrCreatePilot();
// Scores the flown mission into the pilot file: outcome 0 rescued or flown
// to the end, 1 captured, 2 killed; atLoss 1 at the loss of the craft. A
// pilot file that cannot be written ends the program (fatal text 1).
void ScoreMission(int16_t outcome, int16_t atLoss);

// Puts the pilot values back as the program starts (tests call it first).
void ResetPilotScoreState();
