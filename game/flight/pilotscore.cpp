/*
 * Keeps the pilot values a flight shares and turns a finished flight into changes to the pilot
 * record. LoadOrCreatePilot runs as the flight starts: it reads the pilot file, or builds a fresh
 * record, and sets Difficulty, CampaignPlace and PersistentLossCounters from it. ScoreMission runs
 * at the end and reads the file again. A training flight goes straight to ApplyTrainingScore; any
 * other flight is tallied by TallyFlight, scored by MissionScore and applied by ApplyScore, which
 * picks its branches by FlightKind. The record is then written back, and a failed write is fatal.
 */
#include "game/flight/pilotscore.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "game/flight/cockpitkeys.h"
#include "game/flight/filmplay.h"
#include "game/flight/flightfile.h"
#include "game/flight/flightglobals.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/sim/arrival.h"
#include "game/sim/damage.h"
#include "game/sim/goals.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/training.h"
#include "game/sim/types.h"

uint8_t Difficulty = 0;
std::array<uint8_t, 256> PersistentLossCounters{};
uint8_t FlightKind = FlightKindTraining;
CampaignPlaceRecord CampaignPlace;
uint8_t NewRank = 0;
int32_t FlightScore = 0;
uint8_t NewOrderLevel = 0;

namespace {

constexpr uint8_t kFlightKindCombat = 1;
// An unlisted craft type gets the index one past this list, which is kPilotTrainingCraft - 1.
constexpr uint8_t kTrainingCraftTypes[kPilotTrainingCraft - 1] = {5, 6, 7, 8, 16, 9};
constexpr uint8_t kRankByTraining = 9;   // training level that earns the first rank
constexpr int kRankByCombatWins = 8;     // combat-screen missions won for it
constexpr uint8_t kFlagsSecondaryAdvances = 3;
constexpr uint8_t kFlagsNoOrder = 2;

// Totals that stop at their largest value.
template <class T>
void AddSaturating(T& total, uint64_t amount) {
    // The sum is widened to 64 bits so it cannot wrap before the cap. For example, a uint8_t total
    // of 250 plus 10 gives 260, which is stored as 255.
    const uint64_t sum = uint64_t{total} + amount;
    total = static_cast<T>(std::min<uint64_t>(sum, std::numeric_limits<T>::max()));
}

// A score as the record keeps it (the score is never below 0).
uint32_t Unsigned(int32_t score) { return score > 0 ? static_cast<uint32_t>(score) : 0; }

// Sets NewRank as well as the record, so the front end can see the raise after the flight.
void RaiseRankTo(PilotRecord& record, uint8_t rank) {
    record.rank = rank;
    NewRank = rank;
}

void ApplyCampaignTotals(PilotRecord& record, const FlightTally& tally, int32_t score, int16_t outcome,
                         bool atLoss) {
    record.lastOutcome = static_cast<uint8_t>(outcome);
    AddSaturating(record.laserShots, tally.laserShots);
    AddSaturating(record.laserHits, tally.laserHits);
    AddSaturating(record.warheadsFired, tally.warheadsFired);
    AddSaturating(record.warheadHits, tally.warheadHits);
    // Kills of unnamed craft go into the total only, with no per-type count.
    AddSaturating(record.totalKills, tally.unnamedKills);
    for (size_t c = 0; c < kPilotCraftTypes; ++c) {
        AddSaturating(record.kills[c], tally.kills[c]);
        AddSaturating(record.totalKills, tally.kills[c]);
        AddSaturating(record.captures[c], tally.captures[c]);
        AddSaturating(record.totalCaptures, tally.captures[c]);
    }
    if (atLoss) AddSaturating(record.craftLost, 1);

    AddSaturating(record.scoreTotal, Unsigned(score));
    // The rating is a quarter of the score total, capped at 0xFFFF. A total of 300000 gives 75000,
    // which is stored as 65535. bestRating only ever rises.
    const uint16_t rating = static_cast<uint16_t>(std::min<uint32_t>(record.scoreTotal >> 2, 0xFFFF));
    record.bestRating = std::max(record.bestRating, rating);
    // A flight raises the rank by at most one step, and only when the primary goal was met. The
    // total must be strictly above the threshold: at rank 0, a total of 20001 raises the rank and
    // 20000 does not.
    if (record.rank < kPilotTopRank && tally.goals[0] && record.scoreTotal > kRankThresholds[record.rank]) {
        RaiseRankTo(record, static_cast<uint8_t>(record.rank + 1));
    }
}

void ApplyCombatMission(PilotRecord& record, const FlightTally& tally, int32_t score) {
    const uint8_t t = record.combatGroup;
    // An out-of-range group or mission index leaves the record unchanged.
    if (t >= kPilotGroups) return;
    const uint8_t m = record.combatMission[t];
    if (m >= kPilotMissions) return;
    // The best score is kept even when the mission was lost.
    record.combatBest[t][m] = std::max(record.combatBest[t][m], Unsigned(score));
    // Only the first primary win of a mission is counted, so flying it again adds nothing.
    if (!tally.goals[0] || record.combatWon[t][m] != 0) return;
    record.combatWon[t][m] = 1;
    int won = 0;
    // Counts the won missions across every group. The first rank comes at eight wins, and only
    // from rank 0.
    for (const auto& group : record.combatWon) won += static_cast<int>(std::count_if(std::begin(group), std::end(group), [](uint8_t w) { return w != 0; }));
    if (won >= kRankByCombatWins && record.rank == 0) RaiseRankTo(record, 1);
}

void ApplyCampaignMission(PilotRecord& record, const FlightTally& tally, int32_t score, uint8_t missionState) {
    const uint8_t T = record.currentTour;
    const bool tourKnown = T < kPilotTours;
    // An unknown tour gives the mission index kPilotMissions, so missionKnown is false and no
    // per-mission entry is touched.
    const uint8_t m = tourKnown ? record.tourMissions[T] : kPilotMissions;
    const bool missionKnown = m < kPilotMissions;
    const uint8_t bit = missionKnown ? static_cast<uint8_t>(1u << m) : 0;
    if (missionKnown) record.tourBest[T][m] = std::max(record.tourBest[T][m], Unsigned(score));

    // States 0 and 1 turn every open tour into a repeat. Only the best score above is still kept.
    if (missionState == 0 || missionState == 1) {
        for (uint8_t& status : record.tourStatus) {
            if (status == TourOpen) status = TourRepeat;
        }
        return;
    }
    const bool advances =
        tally.goals[0] || (tally.goals[1] && tally.missionFlags == kFlagsSecondaryAdvances);
    if (!advances) return;
    if (tourKnown) AddSaturating(record.tourMissions[T], 1);
    // The loss counters are saved only on an advance, so LoadOrCreatePilot restores the destroyed
    // groups only after a mission that moved on.
    std::copy(PersistentLossCounters.begin(), PersistentLossCounters.end(), record.lossCounters);
    if (tally.goals[1]) {
        if (missionKnown) record.secondaryMask[T] |= bit;
        if (tally.missionFlags != kFlagsNoOrder) {
            AddSaturating(record.orderMissions, 1);
            AddSaturating(record.orderScore, Unsigned(score));
            const uint8_t L = record.orderLevel;
            // The order level needs both thresholds and uses >=: at level 0, an order score of
            // 20000 with 2 missions reaches level 1. It rises by at most one level per flight.
            if (L < kPilotTopOrderLevel && record.orderScore >= kOrderScores[L] &&
                record.orderMissions >= kOrderMissions[L]) {
                record.orderLevel = static_cast<uint8_t>(L + 1);
                NewOrderLevel = record.orderLevel;
            }
        }
    }
    if (tally.goals[2] && missionKnown) record.bonusMask[T] |= bit;
}

}  // namespace

uint8_t TrainingCraftIndex(uint8_t craftType) {
    const auto* found = std::find(std::begin(kTrainingCraftTypes), std::end(kTrainingCraftTypes), craftType);
    // std::find returns the end when the type is missing, so the difference is the list's length.
    return static_cast<uint8_t>(found - std::begin(kTrainingCraftTypes));
}

FlightTally TallyFlight() {
    FlightTally tally;
    // Without a player craft state, the shot and kill figures stay zero, but captures and the
    // globals are still taken.
    if (const CraftState* craft = PlayerCraftState()) {
        tally.laserShots = craft->laserShots;
        tally.laserHits = craft->laserHits;
        tally.warheadsFired = craft->warheadsFired;
        tally.warheadHits = craft->warheadHits;
        std::copy(std::begin(craft->kills), std::end(craft->kills), tally.kills.begin());
        tally.unnamedKills = craft->otherKills;
    }
    std::copy(CapturesByCraftType.begin(), CapturesByCraftType.end(), tally.captures.begin());
    for (uint16_t c = 0; c < kPilotCraftTypes; ++c) {
        // A craft type without a row keeps 0 kill points, so its kills and captures score nothing.
        if (const CraftTypeRow* row = GetCraftType(c)) tally.killPoints[c] = row->killPoints;
    }
    tally.friendlyKills = PlayerFriendlyKills;
    tally.reinforcements = ReinforcementsRequested;
    tally.optionsUsed = OptionsUsedFlag;
    tally.collisionDamage = CollisionDamageOption;
    // A goal level counts as achieved only when its state is exactly 1.
    for (size_t level = 0; level < 3; ++level) tally.goals[level] = GoalLevelStates[level] == 1;
    for (uint16_t g = 0; g < FlightGroupCount(); ++g) {
        const FlightGroup* group = GetFlightGroup(g);
        // Adds the bonus value of each group whose bonus goal state is 1.
        if (group != nullptr && FlightGroupStatus[g].goalStates[2] == 1) tally.groupBonus += group->bonusValue;
    }
    tally.missionFlags = Mission.header.flags;
    return tally;
}

// Example: 3 kills of a type worth 2 points gives 240. On hard, the quarter adds 60 for 300. With
// collisions, an eighth adds 37 for 337. Then 100 shots and 20 hits give -40 for 297, and the
// primary goal adds 7750 for a score of 8047.
int32_t MissionScore(const FlightTally& tally, uint8_t difficulty, bool atLoss) {
    // Wide enough that no flight's figures can overflow it.
    int64_t s = 50 * int64_t{tally.unnamedKills};
    for (size_t c = 0; c < kPilotCraftTypes; ++c) {
        s += int64_t{tally.killPoints[c]} * (40 * int64_t{tally.kills[c]} + 200 * int64_t{tally.captures[c]});
    }
    // A difficulty outside 0..2 is scored as medium.
    const uint8_t level = difficulty <= 2 ? difficulty : 1;
    // The quarter is taken from the kill and capture points only, before any other additions or
    // penalties.
    const int64_t quarter = s >> 2;
    if (level == 0) s -= quarter;
    if (level == 2) s += quarter;
    const bool collisions = tally.collisionDamage == 1;
    if (collisions) s += s >> 3;
    s += -int64_t{tally.laserShots} + 3 * int64_t{tally.laserHits} - 50 * int64_t{tally.warheadsFired} +
         100 * int64_t{tally.warheadHits};
    if (atLoss) s -= 5000;
    if (tally.friendlyKills != 0) s -= 10000;
    if (tally.reinforcements != 0) s -= 5000;
    const int64_t goalPoints = 2500 * (int64_t{level} + 1) + (collisions ? 250 : 0);
    if (tally.goals[0]) s += goalPoints;
    if (tally.goals[1]) s += goalPoints;
    s += 50 * int64_t{tally.groupBonus};
    if (tally.goals[2]) s += 1000 * (int64_t{level} + 1) + (collisions ? 100 : 0);
    // The score is clamped before the division, so a flight that used options keeps a tenth of its
    // non-negative score, rounded down.
    s = std::clamp<int64_t>(s, 0, std::numeric_limits<int32_t>::max());
    if (tally.optionsUsed != 0) s /= 10;
    return static_cast<int32_t>(s);
}

void ApplyTrainingScore(PilotRecord& record, uint8_t craftType, uint8_t level, int32_t score) {
    const uint8_t k = TrainingCraftIndex(craftType);
    record.trainingBest[k] = std::max(record.trainingBest[k], Unsigned(score));
    // The course's passed level is one below the level reached; level 0 counts as 0.
    const uint8_t passed = level > 0 ? static_cast<uint8_t>(level - 1) : 0;
    record.trainingLevel[k] = std::max(record.trainingLevel[k], passed);
    // Reaching course level 9 gives the first rank, but only to a pilot still at rank 0.
    if (level >= kRankByTraining && record.rank == 0) RaiseRankTo(record, 1);
}

void ApplyScore(PilotRecord& record, const FlightTally& tally, int32_t score, int16_t outcome, bool atLoss,
                uint8_t missionState) {
    // The campaign totals are applied first. Any rank raise there happens before the tour entries
    // are updated.
    if (FlightKind == FlightKindCampaign) ApplyCampaignTotals(record, tally, score, outcome, atLoss);
    // TrainingScore is overwritten for every kind of flight.
    TrainingScore = score;
    if (FlightKind == kFlightKindCombat) ApplyCombatMission(record, tally, score);
    if (FlightKind == FlightKindCampaign) ApplyCampaignMission(record, tally, score, missionState);
}

void LoadOrCreatePilot() {
    NewRank = 0;
    NewOrderLevel = 0;
    PilotRecord record = NewPilotRecord();
    const PilotFileState state = ReadPilotFileState(PilotFileName);
    // A file that is missing, unreadable or malformed leaves a default record for the flight.
    if (state != PilotFileState::Read || !ReadRecord(PilotFileBuffer, kPilotRecordSize, record)) {
        record = NewPilotRecord();
        // Only a missing file that has a name is created on disk. A file that exists but cannot be
        // read is left untouched.
        if (state == PilotFileState::Missing && PilotFileName[0] != 0) {
            std::memset(PilotFileBuffer, 0, sizeof(PilotFileBuffer));
            WriteRecord(record, PilotFileBuffer, kPilotRecordSize);
            WritePilotFile(PilotFileName);
        }
    }
    // A stored difficulty outside 0..2 is taken as medium.
    Difficulty = record.difficulty <= 2 ? record.difficulty : 1;
    if (FlightKind == FlightKindCampaign) {
        // Only a campaign flight restores the loss counters; every other flight starts with all of
        // them at zero.
        std::copy(std::begin(record.lossCounters), std::end(record.lossCounters), PersistentLossCounters.begin());
        const uint8_t T = record.currentTour;
        CampaignPlace = {T, T < kPilotTours ? record.tourMissions[T] : uint8_t{0}};
    } else {
        const uint8_t t = record.combatGroup;
        // An index out of range gives mission 0.
        CampaignPlace = {t, t < kPilotChoices ? record.combatMission[t] : uint8_t{0}};
        PersistentLossCounters.fill(0);
    }
}

void ScoreMission(int16_t outcome, int16_t atLoss) {
    // Film playback, a mission that was not flown and a flight without a pilot file name are
    // skipped without writing.
    if (FilmPlayback != 0 || MissionFlown == 0 || PilotFileName[0] == 0) return;
    if (ReadPilotFile(PilotFileName) == 0) return;
    PilotRecord record;
    if (!ReadRecord(PilotFileBuffer, kPilotRecordSize, record)) return;
    if (TrainingFlight != 0) {
        // The training course's own running TrainingScore is used; no tally is taken.
        const ObjectTypeRow* type = GetObjectType(CraftCodeObjectType(TrainingFlight));
        ApplyTrainingScore(record, type != nullptr ? type->craftType : NotCraft, TrainingLevel, TrainingScore);
    } else {
        const FlightTally tally = TallyFlight();
        const int32_t score = MissionScore(tally, Difficulty, atLoss != 0);
        FlightScore = score;
        ApplyScore(record, tally, score, outcome, atLoss != 0, MissionState);
    }
    WriteRecord(record, PilotFileBuffer, kPilotRecordSize);
    // A nonzero result from WritePilotFile means success. Otherwise the path of the failed file is
    // reported through fatal text 1.
    if (WritePilotFile(PilotFileName) != 0) return;
    if (!BuildFlightInstallPath(PilotFileName, FlightPathBuffer)) {
        // When no install path can be built, the bare file name is reported instead.
        std::strncpy(FlightPathBuffer, PilotFileName, kFlightPathSize - 1);
    }
    FatalFlightError(1);
}

void ResetPilotScoreState() {
    Difficulty = 0;
    PersistentLossCounters.fill(0);
    FlightKind = FlightKindTraining;
    CampaignPlace = CampaignPlaceRecord{};
    NewRank = 0;
    FlightScore = 0;
    NewOrderLevel = 0;
    ResetPilotFileState();
}
