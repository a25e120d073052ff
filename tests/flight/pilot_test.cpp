// The pilot file in flight: the record's layout, reading (with the copies a
// broken write leaves), writing so that a whole copy survives a failure at
// any step, the flight start's values, and the scoring of a flight into the
// record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/flight/filmplay.h"
#include "game/flight/flightfile.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/flight/pilot.h"
#include "game/flight/pilotscore.h"
#include "game/flight/strings.h"
#include "game/front/startenv.h"
#include "game/sim/goals.h"
#include "game/sim/training.h"
#include "pc/dos.h"
#include "pc/script.h"
#include "tests/front/hostdisk.h"
#include "tests/render/flightvid_fixture.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/pilotrec.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kMissingText = "Error! The following file is missing or inaccessible: ";

// A record with a different value in every byte-sized stretch, so that a
// field read from the wrong place shows.
PilotRecord PatternRecord(uint8_t seed) {
    std::vector<uint8_t> bytes(kPilotRecordSize);
    // Byte i holds i*7+seed modulo 256. Because 7 is odd, neighbouring bytes always differ by 7
    // and a value repeats only after 256 bytes. With seed 3 the bytes run 3, 10, 17, and so on.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed);
    PilotRecord record;
    // The read fills every field from the pattern bytes. A failed read is reported here, but the
    // default record is still returned, so the caller's own checks then fail.
    EXPECT_TRUE(ReadRecord(bytes.data(), bytes.size(), record));
    return record;
}

// A pattern record whose outcome, rank, difficulty, secret-order rank,
// tour and tour states are in their ranges, as in every record the game
// writes.
PilotRecord PilotLikeRecord(uint8_t seed) {
    PilotRecord record = PatternRecord(seed);
    // Each in-range field is taken modulo one more than its top value, so it lands in 0..top
    // whatever the seed.
    record.lastOutcome = seed % (kPilotTopOutcome + 1);
    record.rank = seed % (kPilotTopRank + 1);
    record.difficulty = seed % (kPilotTopDifficulty + 1);
    record.orderLevel = seed % (kPilotTopOrderLevel + 1);
    // kPilotTours itself is one past the last tour, since tours are counted from 0.
    record.currentTour = seed % kPilotTours;
    // Each tour's state is offset by the tour index, so neighbouring tours hold different states.
    for (size_t i = 0; i < kPilotTours; ++i) record.tourStatus[i] = static_cast<uint8_t>((i + seed) % (TourComplete + 1));
    return record;
}

// ------------------------------------------------------------------ the record

TEST(PilotRecordLayout, TheGameAndTheToolsAgreeOnEveryOffset) {
    const PilotRecord pattern = PatternRecord(3);
    // One spare byte past the record is set to 0xEE. It shows whether WriteRecord writes beyond
    // the size it is given.
    std::vector<uint8_t> written(kPilotRecordSize + 1, 0xEE);
    ASSERT_TRUE(WriteRecord(pattern, written.data(), written.size()));
    EXPECT_EQ(written.back(), 0xEE) << "wrote past the record";
    written.pop_back();
    // The tools' encoder must give the same bytes as the game's writer, field for field.
    EXPECT_EQ(written, tools::PilotRecordBytes(pattern));
    // Every byte must come back as the pattern wrote it. So reading a record and writing it again
    // loses or moves no byte.
    for (size_t i = 0; i < written.size(); ++i) ASSERT_EQ(written[i], static_cast<uint8_t>(i * 7 + 3)) << "byte " << i;

    // Named fields where the record keeps them.
    PilotRecord r;
    r.difficulty = 2;
    r.scoreTotal = 0x01020304;
    r.combatGroup = 9;
    r.combatBest[11][7] = 0xA1B2C3D4;
    r.combatWon[11][7] = 1;
    r.currentTour = 19;
    r.tourBest[19][7] = 0x11223344;
    r.craftLost = 0xBEEF;
    const std::vector<uint8_t> b = tools::PilotRecordBytes(r);
    EXPECT_EQ(b[3], 2);
    // scoreTotal 0x01020304 sits at bytes 4..7, low byte first, so byte 4 holds 0x04 and byte 7
    // holds 0x01.
    EXPECT_EQ(b[4], 0x04);
    EXPECT_EQ(b[7], 0x01);
    // combatGroup is the single byte at offset 102.
    EXPECT_EQ(b[102], 9);
    // combatBest starts at 136 with 32 bytes per group, eight 4-byte values each. So [11][7]
    // starts at 136+352+28 = 516, and its low byte is 0xD4.
    EXPECT_EQ(b[136 + 32 * 11 + 4 * 7], 0xD4);
    // combatWon starts at 520 with one byte per mission, eight missions per group.
    EXPECT_EQ(b[520 + 8 * 11 + 7], 1);
    // currentTour is the single byte at offset 616; a later test changes this byte to put the tour
    // out of range.
    EXPECT_EQ(b[616], 19);
    // tourBest starts at 986 with 32 bytes per tour. The +3 picks the high byte of the 4-byte
    // value, which is 0x11.
    EXPECT_EQ(b[986 + 32 * 19 + 4 * 7 + 3], 0x11);
    // craftLost is 16 bits, low byte first: 0xBEEF is stored as 0xEF then 0xBE.
    EXPECT_EQ(b[1926], 0xEF);
    EXPECT_EQ(b[1927], 0xBE);

    PilotRecord shortRead = r;
    // A buffer one byte short of a record is refused, and the record passed in keeps every value
    // it had.
    EXPECT_FALSE(ReadRecord(b.data(), kPilotRecordSize - 1, shortRead));
    EXPECT_EQ(shortRead, r);
}

// ------------------------------------------------------------------ the score

FlightTally KillsOf(uint8_t kills) {
    // A tally whose only content is the given number of kills of craft type 3, each worth 10
    // points.
    FlightTally t;
    t.killPoints[3] = 10;
    t.kills[3] = kills;
    return t;
}

// Each row fills a tally, then gives a difficulty, the loss flag and the score MissionScore must
// return. Difficulty runs from 0 (easy) to 2 (hard).
TEST(MissionScore, EdgeCases) {
    struct Row {
        const char* what;
        std::function<void(FlightTally&)> flight;
        uint8_t difficulty;
        bool atLoss;
        int32_t score;
    };
    const auto kills = [](FlightTally& t) { t = KillsOf(1); };  // 400 points
    // One kill scores 400 at medium, 300 at easy and 500 at hard, a quarter either way. Collision
    // damage adds an eighth: 400 + 50 = 450. Difficulty 3 scores like medium: 5400, a kill of 400
    // plus a primary goal. A lost craft scores 0 even with the primary goal. The last row's
    // 1350113437 must fit under the int32 top of 2147483647.
    const Row rows[] = {
        {"nothing happened", [](FlightTally&) {}, 1, false, 0},
        {"one kill at medium", kills, 1, false, 400},
        {"easy takes a quarter of the kills", kills, 0, false, 300},
        {"hard adds a quarter", kills, 2, false, 500},
        {"shots are not scaled", [&](FlightTally& t) { kills(t); t.laserShots = 100; t.laserHits = 10; }, 2, false, 430},
        {"warheads", [](FlightTally& t) { t.warheadsFired = 3; t.warheadHits = 2; }, 1, false, 50},
        {"a capture is worth 200 x points", [](FlightTally& t) { t.killPoints[3] = 10; t.captures[3] = 1; }, 1, false, 2000},
        {"kills without a type are worth 50", [](FlightTally& t) { t.unnamedKills = 3; }, 1, false, 150},
        {"collision damage adds an eighth", [&](FlightTally& t) { kills(t); t.collisionDamage = 1; }, 1, false, 450},
        {"goals by difficulty, not by the quarter", [](FlightTally& t) { t.goals = {true, true, false}; }, 2, false, 15000},
        {"goals with collision damage", [](FlightTally& t) { t.goals = {true, false, false}; t.collisionDamage = 1; }, 0, false, 2750},
        {"bonus goal", [](FlightTally& t) { t.goals = {false, false, true}; }, 0, false, 1000},
        {"bonus goal with collision damage", [](FlightTally& t) { t.goals = {false, false, true}; t.collisionDamage = 1; }, 1, false, 2100},
        {"group bonus values are signed", [](FlightTally& t) { t.goals = {true, false, false}; t.groupBonus = -3; }, 1, false, 4850},
        {"difficulty 3 counts as medium", [&](FlightTally& t) { kills(t); t.goals = {true, false, false}; }, 3, false, 5400},
        {"lost craft", [](FlightTally& t) { t.goals = {true, false, false}; }, 1, true, 0},
        {"friendly kills and reinforcements", [&](FlightTally& t) { kills(t); t.goals = {true, true, false}; t.friendlyKills = 1; t.reinforcements = 1; }, 2, false, 500},
        {"never below 0", [](FlightTally& t) { t.laserShots = 500; }, 1, true, 0},
        {"invulnerability: a tenth, toward zero", [&](FlightTally& t) { kills(t); t.laserShots = 5; t.optionsUsed = 1; }, 1, false, 39},
        {"invulnerability: the floor comes first", [](FlightTally& t) { t.laserShots = 500; t.optionsUsed = 1; }, 1, false, 0},
        {"every craft type at its most", [](FlightTally& t) { t.killPoints.fill(255); t.kills.fill(255); t.captures.fill(255); t.unnamedKills = 65535; }, 2, false, 1350113437},
    };
    // Each row starts from a fresh, empty tally, so no row's fields carry into the next.
    for (const Row& row : rows) {
        FlightTally tally;
        row.flight(tally);
        EXPECT_EQ(MissionScore(tally, row.difficulty, row.atLoss), row.score) << row.what;
    }
}

// ------------------------------------------------------------------ the career

class CareerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ApplyScore and these tests share globals such as TrainingScore, NewRank and the loss
        // counters. Resetting them here gives each test, and each table row that calls SetUp
        // again, a clean start.
        ResetPilotScoreState();
        TrainingScore = 0;
        record = NewPilotRecord();
    }
    void Apply(uint8_t kind, const FlightTally& tally, int32_t score, uint8_t missionState = 3, bool atLoss = false,
               int16_t outcome = 0) {
        // ApplyScore takes the flight's kind from the global FlightKind rather than from a
        // parameter, so it must be set before the call.
        FlightKind = kind;
        ApplyScore(record, tally, score, outcome, atLoss, missionState);
    }
    static FlightTally Goals(bool primary, bool secondary = false, bool bonus = false, uint8_t flags = 0) {
        // A tally holding only goal states and mission flags, for rows where kills and shots play
        // no part.
        FlightTally t;
        t.goals = {primary, secondary, bonus};
        t.missionFlags = flags;
        return t;
    }
    PilotRecord record;
};

TEST_F(CareerTest, ACampaignFlightAddsToTheTotals) {
    FlightTally t = KillsOf(4);
    t.unnamedKills = 2;
    t.captures[5] = 1;
    t.laserShots = 100;
    t.laserHits = 30;
    t.warheadsFired = 4;
    t.warheadHits = 3;
    record.totalKills = 65530;  // 16-bit totals stop at their top
    record.kills[3] = 65534;
    record.laserShots = 0xFFFFFFF0;
    // missionState 2, a loss and outcome 1. The outcome is stored, one craft is counted lost, and
    // each total takes the flight's numbers.
    Apply(FlightKindCampaign, t, 1234, 2, true, 1);
    EXPECT_EQ(record.lastOutcome, 1);
    // The flight's kills would carry the 16-bit totals past 65535, so they stop at 65535 instead
    // of wrapping.
    EXPECT_EQ(record.totalKills, 65535);
    EXPECT_EQ(record.kills[3], 65535);
    EXPECT_EQ(record.captures[5], 1);
    EXPECT_EQ(record.totalCaptures, 1);
    // 0xFFFFFFF0 plus 100 shots passes the 32-bit top, so the count stops at 0xFFFFFFFF.
    EXPECT_EQ(record.laserShots, 0xFFFFFFFFu);
    EXPECT_EQ(record.laserHits, 30u);
    EXPECT_EQ(record.warheadsFired, 4);
    EXPECT_EQ(record.warheadHits, 3);
    EXPECT_EQ(record.craftLost, 1);
    EXPECT_EQ(record.scoreTotal, 1234u);
    // The rating is the score total shifted right by two: 1234 >> 2 = 308.
    EXPECT_EQ(record.bestRating, 308);
    // TrainingScore receives the flight's score whatever the flight's kind, as the combat-screen
    // case below shows too.
    EXPECT_EQ(TrainingScore, 1234);

    // A combat-screen flight keeps no totals.
    record = NewPilotRecord();
    Apply(1, t, 99, 3, true, 1);
    EXPECT_EQ(record.totalKills, 0);
    EXPECT_EQ(record.craftLost, 0);
    EXPECT_EQ(record.scoreTotal, 0u);
    EXPECT_EQ(TrainingScore, 99);

    // The best rating is never lowered and stops at 0xFFFF.
    record = NewPilotRecord();
    record.scoreTotal = 400000;
    record.bestRating = 1000;
    // 400000 >> 2 = 100000 is above 65535, so the rating stops at 65535 rather than staying at
    // 1000.
    Apply(FlightKindCampaign, {}, 0);
    EXPECT_EQ(record.bestRating, 65535);
    record.bestRating = 65535;
    record.scoreTotal = 8;
    // 8 >> 2 = 2 is below the stored 65535, so the stored rating is kept.
    Apply(FlightKindCampaign, {}, 0);
    EXPECT_EQ(record.bestRating, 65535);
}

TEST_F(CareerTest, TheRankRisesOneStepAtMostAndOnlyWithThePrimaryGoal) {
    struct Row {
        uint32_t total;
        int32_t score;
        bool primary;
        uint8_t rank, newRankAfter, newRankByte;
    };
    // Each row gives the total before, the flight's score, the primary goal, the rank before, the
    // rank after, and the NewRank byte. NewRank is the new rank when it rose and 0 otherwise. A
    // total of 19000+2000 = 21000 lifts rank 0 to 1, but 20000 does not. 600000 from rank 0 still
    // gives only rank 1. 499999+2 lifts rank 4 to 5. Rank 5 stays at 605000.
    const Row rows[] = {
        {19000, 2000, true, 0, 1, 1},      {19000, 2000, false, 0, 0, 0},  {0, 600000, true, 0, 1, 1},
        {19000, 1000, true, 0, 0, 0},      {260000, 0, true, 3, 4, 4},     {600000, 5000, true, 5, 5, 0},
        {499999, 2, true, 4, 5, 5},
    };
    for (const Row& row : rows) {
        // SetUp is called again for each row to clear the shared state and the record.
        SetUp();
        record.scoreTotal = row.total;
        record.rank = row.rank;
        Apply(FlightKindCampaign, Goals(row.primary), row.score);
        EXPECT_EQ(record.rank, row.newRankAfter) << row.total << " + " << row.score;
        EXPECT_EQ(NewRank, row.newRankByte) << row.total << " + " << row.score;
    }
}

TEST_F(CareerTest, TheFirstRankByTrainingLevel9OrEightCombatWins) {
    struct TrainingRow {
        uint8_t craftType, level, rankBefore, rankAfter;
        size_t k;
    };
    // Each row gives the craft type, the level reached, the rank before and after, and k, the
    // record's slot for that craft's course. Level 9 gives the first rank from rank 0. Level 8
    // does not, and level 12 leaves rank 2 as it was.
    const TrainingRow training[] = {{5, 9, 0, 1, 0}, {16, 8, 0, 0, 4}, {9, 12, 2, 2, 5}, {12, 9, 0, 1, 6}, {6, 0, 0, 0, 1}};
    for (const TrainingRow& row : training) {
        SetUp();
        record.rank = row.rankBefore;
        record.trainingLevel[row.k] = 5;
        record.trainingBest[row.k] = 700;
        // The score 650 is below the stored best of 700 in every row.
        ApplyTrainingScore(record, row.craftType, row.level, 650);
        EXPECT_EQ(record.rank, row.rankAfter) << int(row.craftType);
        EXPECT_EQ(NewRank, row.rankAfter != row.rankBefore ? row.rankAfter : 0) << int(row.craftType);
        // The stored level is one below the level reached but never lower than the 5 already kept.
        // Level 9 stores 8, level 12 stores 11, and level 0 keeps 5.
        EXPECT_EQ(record.trainingLevel[row.k], std::max(5, row.level > 0 ? row.level - 1 : 0));
        EXPECT_EQ(record.trainingBest[row.k], 700u);  // a lower score keeps the best
    }
    // After the last row (craft 6, slot 1), a score of 900 beats the best of 700 and replaces it.
    ApplyTrainingScore(record, 6, 3, 900);
    EXPECT_EQ(record.trainingBest[1], 900u);

    struct CombatRow {
        const char* what;
        bool primary;
        uint8_t wonBefore;  // of this mission
        uint8_t rankAfter;
    };
    const CombatRow combat[] = {
        {"the eighth win", true, 0, 1}, {"a mission won before", true, 1, 0}, {"no primary goal", false, 0, 0}};
    for (const CombatRow& row : combat) {
        SetUp();
        // Seven missions already won in group 10 plus this mission in group 3 make the eighth
        // combat win.
        for (int m = 0; m < 7; ++m) record.combatWon[10][m] = 1;  // seven won already
        record.combatGroup = 3;
        // combatMission at the current group names the mission being flown, here mission 6 of
        // group 3.
        record.combatMission[3] = 6;
        record.combatWon[3][6] = row.wonBefore;
        record.combatBest[3][6] = 500;
        Apply(1, Goals(row.primary), 400);
        EXPECT_EQ(record.rank, row.rankAfter) << row.what;
        // A mission won earlier stays won after a flight that misses the primary goal.
        EXPECT_EQ(record.combatWon[3][6], row.primary || row.wonBefore ? 1 : 0) << row.what;
        // 400 is below the stored 500, so the best stays.
        EXPECT_EQ(record.combatBest[3][6], 500u) << row.what;
    }
    // The same mission flown again with 800 raises its best.
    Apply(1, Goals(true), 800);
    EXPECT_EQ(record.combatBest[3][6], 800u);
    // Kind 5 records nothing but the score.
    SetUp();
    record.combatGroup = 3;
    const PilotRecord before = record;
    // Kind 5 leaves the whole record equal to its copy taken before the flight.
    Apply(5, Goals(true), 800);
    EXPECT_EQ(record, before);
    EXPECT_EQ(TrainingScore, 800);
}

TEST_F(CareerTest, AKilledOrCapturedCampaignPilotReopensTheTourAndDoesNotAdvance) {
    // Mission states 0 and 1, each with a loss, with outcome 2 for state 0 and outcome 1 for state
    // 1.
    for (uint8_t state : {0, 1}) {
        SetUp();
        record = tools::DemoPilotRecord();
        record.tourStatus[4] = TourOpen;
        // The running loss counters are set to 3. A lost flight stores 0 for counter 9 instead.
        PersistentLossCounters[9] = 3;
        Apply(FlightKindCampaign, Goals(true, true, true), 800, state, true, state == 0 ? 2 : 1);
        // Tour 0 stays complete. The current tour 1 and tour 4, which was open, both become
        // TourRepeat. The tour's mission index stays at 4, though the mission's best still takes
        // the 800.
        EXPECT_EQ(record.tourStatus[0], TourComplete);
        EXPECT_EQ(record.tourStatus[1], TourRepeat);
        EXPECT_EQ(record.tourStatus[4], TourRepeat);
        EXPECT_EQ(record.tourMissions[1], 4);
        EXPECT_EQ(record.tourBest[1][4], 800u);
        EXPECT_EQ(record.lossCounters[9], 0);
        // Although the tally holds all three goals, the lost flight adds no secondary or bonus
        // bit.
        EXPECT_EQ(record.secondaryMask[1], 0x05);
        EXPECT_EQ(record.bonusMask[1], 0);
        EXPECT_EQ(record.orderMissions, 2);
    }
}

TEST_F(CareerTest, AWonCampaignMissionAdvancesTheTourAndTheOrder) {
    struct Row {
        const char* what;
        FlightTally flight;
        uint16_t orderMissions;  // before
        uint32_t orderScore;
        uint8_t orderLevel;
        int32_t score;
        bool advances;
        uint8_t secondaryMask, bonusMask;
        uint16_t orderMissionsAfter;
        uint8_t orderLevelAfter, newOrderLevel;
    };
    // Mission 4 of tour 1 is bit 1<<4 = 0x10, so a counted secondary goal turns 0x05 into 0x15 and
    // a bonus goal sets 0x10 in bonusMask. Only a counted secondary goal adds an order mission.
    // With missions 1 to 2 and 19000+1000 = 20000, order level 0 rises to 1, while 19999 does not.
    // At 3 missions and 61000, level 1 stays. Flags 2 add no order mission. Level 9 never rises.
    const Row rows[] = {
        {"primary only", Goals(true), 0, 0, 0, 700, true, 0x05, 0, 0, 0, 0},
        {"secondary without flags 3", Goals(false, true), 0, 0, 0, 700, false, 0x05, 0, 0, 0, 0},
        {"secondary with flags 3", Goals(false, true, false, 3), 0, 0, 0, 700, true, 0x15, 0, 1, 0, 0},
        {"bonus", Goals(true, false, true), 0, 0, 0, 700, true, 0x05, 0x10, 0, 0, 0},
        {"order level reached", Goals(true, true), 1, 19000, 0, 1000, true, 0x15, 0, 2, 1, 1},
        {"order score short by 1", Goals(true, true), 1, 19000, 0, 999, true, 0x15, 0, 2, 0, 0},
        {"order missions short", Goals(true, true), 2, 60000, 1, 1000, true, 0x15, 0, 3, 1, 0},
        {"flags 2 count nothing for the order", Goals(true, true, false, 2), 1, 19000, 0, 1000, true, 0x15, 0, 1, 0, 0},
        {"order level 9 is the last", Goals(true, true), 40, 9000000, 9, 1000, true, 0x15, 0, 41, 9, 0},
    };
    for (const Row& row : rows) {
        SetUp();
        record = tools::DemoPilotRecord();
        record.secondaryMask[1] = 0x05;
        record.orderMissions = row.orderMissions;
        record.orderScore = row.orderScore;
        record.orderLevel = row.orderLevel;
        PersistentLossCounters[9] = 3;
        // missionState 2 is a flight the pilot came back from.
        Apply(FlightKindCampaign, row.flight, row.score, 2);
        EXPECT_EQ(record.tourMissions[1], row.advances ? 5 : 4) << row.what;
        // A mission that advances the tour stores the running loss counters (3). One that does not
        // stores 0.
        EXPECT_EQ(record.lossCounters[9], row.advances ? 3 : 0) << row.what;
        EXPECT_EQ(record.tourStatus[1], TourOpen) << row.what;
        // The mission's best takes the score in every row, advancing or not.
        EXPECT_EQ(record.tourBest[1][4], uint32_t(row.score)) << row.what;
        EXPECT_EQ(record.secondaryMask[1], row.secondaryMask) << row.what;
        EXPECT_EQ(record.bonusMask[1], row.bonusMask) << row.what;
        EXPECT_EQ(record.orderMissions, row.orderMissionsAfter) << row.what;
        EXPECT_EQ(record.orderLevel, row.orderLevelAfter) << row.what;
        EXPECT_EQ(NewOrderLevel, row.newOrderLevel) << row.what;
    }
}

TEST_F(CareerTest, IndicesOutsideTheTablesLeaveThePerMissionFieldsAlone) {
    struct Row {
        const char* what;
        uint8_t kind;
        std::function<void(PilotRecord&)> place;
    };
    // Each row points the current tour, the tour's mission, the combat group or the combat mission
    // past the end of its table.
    const Row rows[] = {
        {"tour 20", FlightKindCampaign, [](PilotRecord& r) { r.currentTour = 20; }},
        {"tour 255", FlightKindCampaign, [](PilotRecord& r) { r.currentTour = 255; }},
        {"mission 8 of a tour", FlightKindCampaign, [](PilotRecord& r) { r.currentTour = 2; r.tourMissions[2] = 8; }},
        {"mission 255 of a tour", FlightKindCampaign, [](PilotRecord& r) { r.currentTour = 2; r.tourMissions[2] = 255; }},
        {"combat group 12", 1, [](PilotRecord& r) { r.combatGroup = 12; r.combatMission[12] = 0; }},
        {"combat group 200", 1, [](PilotRecord& r) { r.combatGroup = 200; }},
        {"combat mission 8", 1, [](PilotRecord& r) { r.combatGroup = 4; r.combatMission[4] = 8; }},
    };
    for (const Row& row : rows) {
        SetUp();
        // The pattern puts distinct non-zero bytes in every slot, so a stray write into any table
        // shows in the byte comparisons below.
        record = PatternRecord(11);
        // Rank 5 and order level 9 are the tops the earlier tests leave unchanged, so neither rank
        // nor order steps add changes here.
        record.rank = 5;
        record.orderLevel = 9;
        record.tourStatus[2] = TourOpen;
        row.place(record);
        const PilotRecord before = record;
        Apply(row.kind, Goals(true, true, true), 5000, 2);
        // Each memcmp covers a whole table, not only the slot the row names.
        EXPECT_EQ(std::memcmp(record.tourBest, before.tourBest, sizeof(record.tourBest)), 0) << row.what;
        EXPECT_EQ(std::memcmp(record.combatBest, before.combatBest, sizeof(record.combatBest)), 0) << row.what;
        EXPECT_EQ(std::memcmp(record.combatWon, before.combatWon, sizeof(record.combatWon)), 0) << row.what;
        EXPECT_EQ(std::memcmp(record.secondaryMask, before.secondaryMask, sizeof(record.secondaryMask)), 0) << row.what;
        EXPECT_EQ(std::memcmp(record.bonusMask, before.bonusMask, sizeof(record.bonusMask)), 0) << row.what;
        if (row.kind == FlightKindCampaign) {
            // A campaign flight still adds its score and an order mission even when its
            // per-mission slots are out of range.
            EXPECT_EQ(record.scoreTotal, before.scoreTotal + 5000) << row.what << ": the totals still count";
            EXPECT_EQ(record.orderMissions, before.orderMissions + 1) << row.what;
        }
    }
}

// ------------------------------------------------------------------ the file

// C: with the install directory C:\QENDEMO; the pilot DEMO.
class PilotFileTest : public FlightVideoTest {
public:
    void SetUp() override {
        FlightVideoTest::SetUp();
        machine->stopAfterTicks(20000, 99);  // a disk-error box nobody answers
        fs::create_directories(dir.path / "c" / "QENDEMO");
        // The host folder dir/c becomes drive C: as a hard disk, so the game's DOS calls reach
        // files the test reads and writes directly.
        machine->dos().mount('C', (dir.path / "c").string(), pc::DriveKind::HardDisk);
        InstallDrive = 'c';
        std::strcpy(InstallDirectory, "QENDEMO");
        SetStringsFileTexts({});
        // The name is given in mixed case, while the host file the tests check is DEMO.KPL.
        std::strcpy(PilotFileName, "DEMO.kpl");
        // current and backup are the two records PutPilot writes. The backup is a pattern, so any
        // write into the file's second half shows.
        current = tools::DemoPilotRecord();
        backup = PatternRecord(5);
    }

    fs::path Host(const std::string& name) const { return dir.path / "c" / "QENDEMO" / name; }
    void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        PutHostFile(Host(name), std::string(bytes.begin(), bytes.end()));
    }
    // A whole pilot file: the current record first, then the backup.
    void PutPilot(const std::string& name = "DEMO.KPL") { Put(name, tools::PilotFileBytes(current, backup)); }
    std::vector<uint8_t> Bytes(const std::string& name) const {
        std::ifstream in(Host(name), std::ios::binary);
        // Reads the host file to its end as raw bytes; a missing file gives an empty vector.
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // The install directory's names, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        // directory_iterator's order is unspecified, hence the sort below.
        for (const auto& entry : fs::directory_iterator(dir.path / "c" / "QENDEMO")) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A flight of the campaign that won its primary goal, as it ends.
    void WonFlight() {
        // These are the globals ScoreMission reads for a won campaign flight: a mission flown,
        // state 3, the primary goal's level state set, medium difficulty and no collision-damage
        // option.
        FlightKind = FlightKindCampaign;
        MissionFlown = 1;
        MissionState = 3;
        GoalLevelStates = {1, 0, 0};
        Difficulty = 1;
        CollisionDamageOption = 0;
    }
    void ClearInstall() {
        for (const auto& entry : fs::directory_iterator(dir.path / "c" / "QENDEMO")) fs::remove(entry.path());
    }
    // `record` written as both records of the pilot file: WritePilotFile's answer.
    int16_t Save(const PilotRecord& record) {
        // WritePilotFile writes PilotFileBuffer, so both halves are filled first. written starts
        // at -1, so a run that never reaches the call shows.
        EXPECT_TRUE(WriteRecord(record, PilotFileBuffer, kPilotRecordSize));
        std::memcpy(PilotFileBuffer + kPilotRecordSize, PilotFileBuffer, kPilotRecordSize);
        int16_t written = -1;
        EXPECT_EQ(Run([&] { written = WritePilotFile(PilotFileName); }), 0);
        return written;
    }
    // The current record as a reader finds it on the disk now.
    PilotRecord ReadBack(const std::string& what) {
        // Zeroing the buffer first means a read that fills nothing cannot pass with the previous
        // record's bytes.
        std::memset(PilotFileBuffer, 0, sizeof(PilotFileBuffer));
        PilotFileState state = PilotFileState::Missing;
        EXPECT_EQ(Run([&] { state = ReadPilotFileState(PilotFileName); }), 0) << what;
        EXPECT_EQ(state, PilotFileState::Read) << what;
        PilotRecord read;
        EXPECT_TRUE(ReadRecord(PilotFileBuffer, kPilotRecordSize, read)) << what;
        return read;
    }
    int RunToEnd(const std::function<void()>& body) {
        // The body's 7 comes back only if the body returned. A program exit inside it, as in the
        // last test, gives another value.
        return machine->run([&] {
            body();
            return 7;
        });
    }

    ScratchDir dir;
    PilotRecord current, backup;
};

using NameList = std::vector<std::string>;

TEST_F(PilotFileTest, AFlightStartCreatesTheRecordOnlyWhenNoFileExists) {
    // Stale values that a flight start must clear.
    NewRank = 3;
    NewOrderLevel = 4;
    Difficulty = 2;
    ASSERT_EQ(Run([] { LoadOrCreatePilot(); }), 0);
    EXPECT_EQ(NewRank, 0);
    EXPECT_EQ(NewOrderLevel, 0);
    EXPECT_EQ(Difficulty, 1);
    EXPECT_EQ(Names(), NameList{"DEMO.KPL"});
    // A new file holds the new record followed by a zeroed second record.
    EXPECT_EQ(Bytes("DEMO.KPL"), tools::PilotFileBytes(NewPilotRecord(), PilotRecord{}));

    // Without a name nothing is read or written.
    fs::remove(Host("DEMO.KPL"));
    // With an empty name the start neither reads nor creates a file, and the difficulty still
    // falls back to 1.
    PilotFileName[0] = 0;
    ASSERT_EQ(Run([] { LoadOrCreatePilot(); }), 0);
    EXPECT_EQ(Names(), NameList{});
    EXPECT_EQ(Difficulty, 1);
}

TEST_F(PilotFileTest, AFlightStartTakesTheDifficultyAndThePlace) {
    struct Row {
        const char* what;
        uint8_t kind;
        std::function<void(PilotRecord&)> change;
        uint8_t difficulty;
        CampaignPlaceRecord place;
        uint8_t lossCounter9;
    };
    // The difficulty comes from the record, and 7 falls back to medium. CampaignPlace is {tour,
    // tour mission} for a campaign flight and {group, that group's combatMission} otherwise. The
    // mission is 0 when the index is past the table, as with tour 30 or choice 32. Loss counter 9
    // is taken from the record only for a campaign flight and is 0 otherwise.
    const Row rows[] = {
        {"the demo pilot's tour", FlightKindCampaign, [](PilotRecord&) {}, 1, {1, 4}, 3},
        {"hard", FlightKindCampaign, [](PilotRecord& r) { r.difficulty = 2; }, 2, {1, 4}, 3},
        {"difficulty 7 counts as medium", FlightKindCampaign, [](PilotRecord& r) { r.difficulty = 7; }, 1, {1, 4}, 3},
        {"a tour past the table", FlightKindCampaign, [](PilotRecord& r) { r.currentTour = 30; }, 1, {30, 0}, 3},
        {"a combat-screen craft", 1, [](PilotRecord& r) { r.combatGroup = 2; r.combatMission[2] = 5; }, 1, {2, 5}, 0},
        {"a combat-screen battle", 5, [](PilotRecord& r) { r.combatGroup = 31; r.combatMission[31] = 6; }, 1, {31, 6}, 0},
        {"a choice past the table", 5, [](PilotRecord& r) { r.combatGroup = 32; }, 1, {32, 0}, 0},
    };
    for (const Row& row : rows) {
        current = tools::DemoPilotRecord();
        current.lossCounters[9] = 3;
        row.change(current);
        PutPilot();
        FlightKind = row.kind;
        // 77 shows whether the start replaced the running counter.
        PersistentLossCounters[9] = 77;
        ASSERT_EQ(Run([] { LoadOrCreatePilot(); }), 0);
        EXPECT_EQ(Difficulty, row.difficulty) << row.what;
        EXPECT_EQ(CampaignPlace, row.place) << row.what;
        EXPECT_EQ(PersistentLossCounters[9], row.lossCounter9) << row.what;
        // Starting a flight with an existing file only reads it: its bytes stay as written.
        EXPECT_EQ(Bytes("DEMO.KPL"), tools::PilotFileBytes(current, backup)) << row.what << ": only read";
    }
}

TEST_F(PilotFileTest, ADamagedFileIsNeverWrittenOverAndNotScored) {
    // The lengths are empty, 100 bytes, one record, and one byte short of a whole file.
    for (size_t length : {size_t{0}, size_t{100}, kPilotRecordSize, kPilotFileSize - 1}) {
        std::vector<uint8_t> bytes = tools::PilotFileBytes(current, backup);
        bytes.resize(length);
        Put("DEMO.KPL", bytes);
        Difficulty = 2;
        FlightKind = FlightKindCampaign;
        // A box would wait for a key that never comes and end the run with 99.
        ASSERT_EQ(Run([] { LoadOrCreatePilot(); }), 0) << length;
        // A damaged file gives no difficulty, so the start falls back to medium.
        EXPECT_EQ(Difficulty, 1) << length;
        WonFlight();
        // Scoring a won flight after a damaged read must leave the bytes as they were and create
        // no copy beside them.
        ASSERT_EQ(Run([] { ScoreMission(0, 0); }), 0) << length;
        EXPECT_EQ(Bytes("DEMO.KPL"), bytes) << length;
        EXPECT_EQ(Names(), NameList{"DEMO.KPL"}) << length;
    }
}

TEST_F(PilotFileTest, ScoringWritesTheCurrentRecordAndKeepsTheBackup) {
    PutPilot();
    WonFlight();
    ASSERT_EQ(RunToEnd([] {
                  LoadOrCreatePilot();
                  ScoreMission(0, 0);
              }),
              7);
    // The demo pilot's tour 1 moves from mission 4 to 5. The mission's best and the total each
    // gain the 5000 scored, and the rating is the new total >> 2.
    PilotRecord want = current;
    want.tourMissions[1] = 5;
    want.tourBest[1][4] = 5000;
    want.scoreTotal += 5000;
    want.bestRating = static_cast<uint16_t>(want.scoreTotal >> 2);
    // The file's second half is still the backup it held before.
    EXPECT_EQ(Bytes("DEMO.KPL"), tools::PilotFileBytes(want, backup));
    EXPECT_EQ(Names(), NameList{"DEMO.KPL"});
    EXPECT_EQ(TrainingScore, 5000);

    // Playback, the film viewer and a flight without a pilot file score nothing.
    const std::vector<uint8_t> scored = Bytes("DEMO.KPL");
    // Each lambda turns off one condition that ScoreMission needs before it scores.
    const std::function<void()> skips[] = {
        [] { FilmPlayback = 1; },
        [] { MissionFlown = 0; },
        [] { PilotFileName[0] = 0; },
    };
    for (const auto& skip : skips) {
        WonFlight();
        // The name is restored before every skip because the third skip clears it.
        std::strcpy(PilotFileName, "DEMO.kpl");
        skip();
        ASSERT_EQ(RunToEnd([] { ScoreMission(0, 0); }), 7);
        EXPECT_EQ(Bytes("DEMO.KPL"), scored);
        // FilmPlayback is a global, so it is cleared before the next skip.
        FilmPlayback = 0;
    }
}

TEST_F(PilotFileTest, TheTrainingCourseScoresItsCraft) {
    PutPilot();
    FlightKind = FlightKindTraining;
    MissionFlown = 1;
    TrainingFlight = 1;  // the first craft code
    TrainingLevel = 9;
    TrainingScore = 4321;
    ASSERT_EQ(RunToEnd([] { ScoreMission(0, 0); }), 7);
    PilotRecord read;
    const std::vector<uint8_t> bytes = Bytes("DEMO.KPL");
    ASSERT_TRUE(ReadRecord(bytes.data(), bytes.size(), read));
    // The craft code maps to an object type, and that type's craft type selects the training slot
    // k.
    const ObjectTypeRow* type = GetObjectType(CraftCodeObjectType(1));
    ASSERT_NE(type, nullptr);
    const uint8_t k = TrainingCraftIndex(type->craftType);
    EXPECT_EQ(read.trainingBest[k], 4321u);
    // Level 9 is stored as 8, as in the career test.
    EXPECT_EQ(read.trainingLevel[k], 8);
    EXPECT_EQ(read.scoreTotal, current.scoreTotal) << "no campaign totals";
    EXPECT_EQ(TrainingScore, 4321);
    // TrainingFlight is global and is cleared for the tests that follow.
    TrainingFlight = 0;
}

// The copies are "DEMO.KPN" and "DEMO.KPO"; those an earlier naming left,
// "DEMO.NEW" and "DEMO.OLD", are taken the same way, except an .OLD too
// short for a pilot file, which may be another kind's and is left.
TEST_F(PilotFileTest, AReaderWithoutTheFileTakesTheCopyABrokenWriteLeft) {
    const PilotRecord older = PilotLikeRecord(1);
    const PilotRecord newer = PilotLikeRecord(2);
    struct Row {
        const char* what;
        int kpl, fresh, old;  // 0 none, 1 complete, 2 short
        int expect;           // 0 missing, 1 the .KPL, 2 the new copy, 3 the old copy, 4 damaged
        NameList after;       // the read first finishes a save stopped between its renames ("N", "O": the copies)
    };
    const Row rows[] = {
        {"the file", 1, 1, 1, 1, {"DEMO.KPL", "N", "O"}},
        {"no copy", 0, 0, 0, 0, {}},
        {"a complete new copy", 0, 1, 1, 2, {"DEMO.KPL"}},
        {"a short new copy", 0, 2, 1, 3, {"DEMO.KPL", "N"}},
        {"only a short new copy", 0, 2, 0, 0, {"N"}},
        {"a short file is damaged", 2, 1, 1, 4, {"DEMO.KPL", "N", "O"}},
        {"a short old copy", 0, 0, 2, 4, {"DEMO.KPL"}},
    };
    struct Naming {
        const char* fresh;
        const char* old;
    };
    // Both namings run the same rows, with one exception handled below.
    for (const Naming naming : {Naming{"DEMO.KPN", "DEMO.KPO"}, Naming{"DEMO.NEW", "DEMO.OLD"}}) {
        const bool earlier = std::string(naming.fresh) == "DEMO.NEW";
        for (const Row& row : rows) {
            const std::string what = std::string(naming.fresh) + ": " + row.what;
            ClearInstall();
            // For a how of 2, the copy is cut to ten bytes short of a whole pilot file.
            const auto put = [&](const char* name, int how, const PilotRecord& r) {
                if (how == 0) return;
                std::vector<uint8_t> bytes = tools::PilotFileBytes(r, r);
                if (how == 2) bytes.resize(kPilotFileSize - 10);
                Put(name, bytes);
            };
            put("DEMO.KPL", row.kpl, current);
            put(naming.fresh, row.fresh, newer);
            put(naming.old, row.old, older);
            int expect = row.expect;
            NameList after;
            for (const std::string& n : row.after) after.push_back(n == "N" ? naming.fresh : n == "O" ? naming.old : n);
            // Under the earlier naming a short .OLD is not taken. The read finds nothing and
            // leaves the file under its own name.
            if (earlier && std::string(row.what) == "a short old copy") {
                expect = 0;
                after = {naming.old};
            }
            std::sort(after.begin(), after.end());
            // Filled with 0xAA, the buffer can pass a record check only if the read put the record
            // there.
            std::memset(PilotFileBuffer, 0xAA, sizeof(PilotFileBuffer));
            PilotFileState state = PilotFileState::Missing;
            ASSERT_EQ(Run([&] { state = ReadPilotFileState(PilotFileName); }), 0) << what;
            // Both tables are indexed by a row's expect value.
            const PilotRecord* want[] = {nullptr, &current, &newer, &older, nullptr};
            const PilotFileState states[] = {PilotFileState::Missing, PilotFileState::Read, PilotFileState::Read,
                                             PilotFileState::Read, PilotFileState::Damaged};
            EXPECT_EQ(state, states[expect]) << what;
            EXPECT_EQ(Names(), after) << what;
            if (want[expect] == nullptr) continue;
            PilotRecord read;
            ASSERT_TRUE(ReadRecord(PilotFileBuffer, kPilotRecordSize, read));
            EXPECT_EQ(read, *want[expect]) << what;
        }
    }
}

// One judge of a pilot file for the game and the installer: each damaged
// form the player or a stopped save can leave, as the file and as the
// copies a reader takes in its place. The judge changes nothing on the
// disk, and the game's reader reads exactly the copy it names, or finds it
// damaged or missing as it says.
TEST_F(PilotFileTest, TheJudgeAndTheGamesReaderTakeTheSameCopyAndAgreeOnIt) {
    const PilotRecord his = PilotLikeRecord(6), older = PilotLikeRecord(7);
    const std::vector<uint8_t> whole = tools::PilotFileBytes(his, his);
    const std::vector<uint8_t> oldCopy = tools::PilotFileBytes(older, older);
    // Bytes of a whole file's length with no meaning. A file under the pilot's own name is read
    // whatever it holds.
    std::vector<uint8_t> garbage(kPilotFileSize);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 13 + 200);
    const auto cut = [&](size_t length) { return std::vector<uint8_t>(whole.begin(), whole.begin() + length); };
    std::vector<uint8_t> longer = whole;
    // 40 extra bytes of 0x5A; only the first kPilotFileSize bytes are read.
    longer.resize(kPilotFileSize + 40, 0x5A);
    const std::vector<uint8_t> none;
    using S = PilotFileState;
    struct Row {
        const char* what;
        std::vector<uint8_t> kpl, kpn, kpo;  // kpl only where kplThere; empty kpn, kpo: not there
        bool kplThere;
        S state;
        const char* copy;  // the name read ("" none)
        std::vector<uint8_t> read;  // the bytes read, where Read
    };
    // When DEMO.KPL exists it alone is judged, at any length: a short one is Damaged even beside a
    // whole new copy. Without it, a new copy counts only at exactly the whole length. Otherwise a
    // whole old copy is taken. An old copy that is there but short is Damaged. Without an old copy
    // the state is Missing.
    const Row rows[] = {
        {"a whole file", whole, none, none, true, S::Read, "DEMO.KPL", whole},
        {"a longer file", longer, none, none, true, S::Read, "DEMO.KPL", whole},
        {"garbage of a whole length", garbage, none, none, true, S::Read, "DEMO.KPL", garbage},
        {"an empty file", none, none, none, true, S::Damaged, "DEMO.KPL", {}},
        {"a file cut short", cut(kPilotFileSize - 10), none, none, true, S::Damaged, "DEMO.KPL", {}},
        {"one record", cut(kPilotRecordSize), none, none, true, S::Damaged, "DEMO.KPL", {}},
        {"a damaged file beside a whole new copy", cut(kPilotRecordSize), whole, oldCopy, true, S::Damaged,
         "DEMO.KPL", {}},
        {"no copy", none, none, none, false, S::Missing, "", {}},
        {"a whole new copy beside an old one", none, whole, oldCopy, false, S::Read, "DEMO.KPN", whole},
        {"a whole new copy beside an old one cut short", none, whole, cut(100), false, S::Read, "DEMO.KPN", whole},
        {"a new copy cut short beside the old one", none, cut(kPilotFileSize - 1), oldCopy, false, S::Read,
         "DEMO.KPO", oldCopy},
        {"a new copy of one record beside the old one", none, cut(kPilotRecordSize), oldCopy, false, S::Read,
         "DEMO.KPO", oldCopy},
        {"a new copy longer than whole beside the old one", none, longer, oldCopy, false, S::Read, "DEMO.KPO",
         oldCopy},
        {"both copies cut short", none, cut(100), cut(kPilotRecordSize), false, S::Damaged, "DEMO.KPO", {}},
        {"only a new copy cut short", none, cut(100), none, false, S::Missing, "", {}},
    };
    for (const Row& row : rows) {
        ClearInstall();
        if (row.kplThere) Put("DEMO.KPL", row.kpl);
        if (!row.kpn.empty()) Put("DEMO.KPN", row.kpn);
        if (!row.kpo.empty()) Put("DEMO.KPO", row.kpo);
        // The names before the judge runs, to show that the judge changes nothing on the disk.
        const NameList before = Names();
        PilotFileJudgement judged;
        bool inPlace = false;
        ASSERT_EQ(Run([&] {
                      // The judge and PilotInPlace are given the full DOS path, not the bare name.
                      judged = JudgePilotFile("C:\\QENDEMO\\DEMO.KPL");
                      inPlace = PilotInPlace("C:\\QENDEMO\\DEMO.KPL");
                  }),
                  0)
            << row.what;
        EXPECT_EQ(judged.state, row.state) << row.what;
        EXPECT_EQ(judged.copy, row.copy[0] == 0 ? std::string() : std::string("C:\\QENDEMO\\") + row.copy) << row.what;
        // PilotInPlace is true exactly when the judge finds a readable copy.
        EXPECT_EQ(inPlace, row.state == S::Read) << row.what;
        EXPECT_EQ(Names(), before) << row.what << ": the judge changed the disk";

        std::memset(PilotFileBuffer, 0xAA, sizeof(PilotFileBuffer));
        PilotFileState state = S::Missing;
        ASSERT_EQ(Run([&] { state = ReadPilotFileState(PilotFileName); }), 0) << row.what;
        EXPECT_EQ(state, row.state) << row.what << ": the game's reader";
        if (state == S::Read) {
            // The whole buffer is compared, so a longer file's extra bytes must not appear in it.
            EXPECT_EQ(std::vector<uint8_t>(PilotFileBuffer, PilotFileBuffer + kPilotFileSize), row.read) << row.what;
        }
    }
}

// Other programs' files may carry the earlier copy names and a pilot
// file's size: without the pilot's file they are not read as his records,
// and neither the read nor the save that follows it renames or writes
// over them. A copy that holds a pilot's records beside them is taken.
TEST_F(PilotFileTest, AnotherProgramsFileUnderAnEarlierCopyNameIsNeverTaken) {
    const auto text = [](size_t size) {
        const std::string line = "Wing meeting moved to Tuesday.\r\n";
        std::vector<uint8_t> bytes(size);
        // A text line repeated to the given size, cut off wherever the size ends.
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(line[i % line.size()]);
        return bytes;
    };
    std::vector<uint8_t> table(kPilotFileSize);
    // A file-sized table following PatternRecord's rule, which is not a valid pilot record.
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>(i * 7 + 3);
    const PilotRecord his = PilotLikeRecord(4);
    std::vector<uint8_t> nearly = tools::PilotFileBytes(his, his);
    // Byte 616 is currentTour, as the layout test shows. Setting it to kPilotTours, one past the
    // last tour, leaves everything else in range.
    nearly[616] = kPilotTours;  // a current tour past the last
    struct Row {
        const char* what;
        std::vector<uint8_t> fresh, old;  // empty: none
        int expect;                       // 0 missing, 2 the new copy, 3 the old copy
    };
    const std::vector<uint8_t> pilot = tools::PilotFileBytes(his, his);
    const Row rows[] = {
        {"text as the old copy", {}, text(5000), 0},
        {"a table as the new copy", table, {}, 0},
        {"both another program's", text(kPilotFileSize), text(2 * kPilotFileSize), 0},
        {"a record one byte out of range", nearly, nearly, 0},
        {"his new copy beside another old", pilot, text(5000), 2},
        {"his old copy beside another new", text(kPilotFileSize), pilot, 3},
    };
    for (const Row& row : rows) {
        ClearInstall();
        if (!row.fresh.empty()) Put("DEMO.NEW", row.fresh);
        if (!row.old.empty()) Put("DEMO.OLD", row.old);
        // The state starts as Read, so a reader that sets nothing fails the missing rows.
        PilotFileState state = PilotFileState::Read;
        ASSERT_EQ(Run([&] { state = ReadPilotFileState(PilotFileName); }), 0) << row.what;
        EXPECT_EQ(state, row.expect == 0 ? PilotFileState::Missing : PilotFileState::Read) << row.what;
        const bool freshHis = row.expect == 2, oldHis = row.expect == 3;
        // A file that is not taken must keep its exact bytes.
        if (!row.fresh.empty() && !freshHis) {
            EXPECT_EQ(Bytes("DEMO.NEW"), row.fresh) << row.what;
        }
        if (!row.old.empty() && !oldHis) {
            EXPECT_EQ(Bytes("DEMO.OLD"), row.old) << row.what;
        }
        if (row.expect == 0) {
            const NameList names = Names();
            EXPECT_EQ(std::count(names.begin(), names.end(), "DEMO.KPL"), 0) << row.what << ": nothing renamed into his file";
            // A new pilot's save beside them leaves them as they are too.
            EXPECT_EQ(Save(his), 1) << row.what;
            if (!row.fresh.empty()) {
                EXPECT_EQ(Bytes("DEMO.NEW"), row.fresh) << row.what;
            }
            if (!row.old.empty()) {
                EXPECT_EQ(Bytes("DEMO.OLD"), row.old) << row.what;
            }
        } else {
            // A copy that holds his records is renamed into DEMO.KPL with its bytes unchanged.
            EXPECT_EQ(Bytes("DEMO.KPL"), pilot) << row.what << ": his copy finished as the file";
        }
    }
}

// Every write, close and rename of a pilot-file write made to fail, once
// (a full disk) or for good (the machine stopped there): the write answers
// 0, and the disk holds a whole copy, the old one unless the new one was
// already complete when the machine stopped.
TEST_F(PilotFileTest, AWriteFailedAtAnyPointLeavesACompleteFile) {
    const PilotRecord newer = PatternRecord(9);
    for (bool crash : {false, true}) {
        for (pc::DosFault kind : {pc::DosFault::Write, pc::DosFault::Close, pc::DosFault::Rename}) {
            for (uint32_t k = 1; k <= 3; ++k) {
                const std::string what = std::string(crash ? "crash at " : "failure of ") + "call " +
                                         std::to_string(k) + " of kind " + std::to_string(int(kind));
                ClearInstall();
                PutPilot();
                // failNth makes the k-th call of that kind on C: fail, once, or with crash also
                // stopping the machine at that point.
                machine->dos().failNth('C', kind, k, crash);
                const int16_t written = Save(newer);
                // One save makes a single write, a single close and two renames. So a fault fires
                // only on write 1, close 1, or rename 1 or 2; any later call number never happens
                // and the save answers 1.
                const bool happened = kind == pc::DosFault::Write ? k == 1 : kind == pc::DosFault::Close ? k == 1 : k <= 2;
                EXPECT_EQ(written, happened ? 0 : 1) << what;
                // A count of 0 clears the fault before the file is read back.
                machine->dos().failNth('C', kind, 0);

                const PilotRecord read = ReadBack(what);
                if (!happened) {
                    EXPECT_EQ(read, newer) << what;
                    EXPECT_EQ(Names(), NameList{"DEMO.KPL"}) << what;
                } else if (!crash) {
                    EXPECT_EQ(Bytes("DEMO.KPL"), tools::PilotFileBytes(current, backup)) << what << ": untouched";
                    EXPECT_EQ(Names(), NameList{"DEMO.KPL"}) << what;
                } else {
                    // Stopped after the new copy was complete: the new or the old.
                    EXPECT_TRUE(read == newer || read == current) << what;
                    // A crash at the write or the close comes before the new copy is whole, so the
                    // old record must be read.
                    if (kind != pc::DosFault::Rename) {
                        EXPECT_EQ(read, current) << what;
                    }
                }
            }
        }
    }
}

// The states a stop leaves behind, each followed by a second save that
// fails at any point, the faults coming from the input script: the newest
// whole record is never lost, and the .KPL is there again for whoever lists
// the pilots.
TEST_F(PilotFileTest, ASaveAfterAStopNeverLosesTheNewestRecord) {
    const PilotRecord first = PatternRecord(21);
    const PilotRecord second = PatternRecord(22);
    const PilotRecord third = PatternRecord(23);
    // The fault goes through the input script at time 0, parsed as a script line would be. A parse
    // error stops the test with the parser's message.
    const auto fault = [&](const std::string& command) {
        pc::Script script;
        std::string error;
        ASSERT_TRUE(pc::parseScript("0 fail C " + command + "\n", script, error)) << error;
        machine->setScript(script);
    };
    struct Stopped {
        const char* what;
        std::function<void()> make;
    };
    const Stopped states[] = {
        {"stopped between the renames",
         [&] {
             current = first;
             backup = first;
             PutPilot();
             // A crash at the second rename leaves DEMO.KPN and DEMO.KPO and no DEMO.KPL. The next
             // read finishes that save from DEMO.KPN, so second is the newest whole record.
             fault("rename 2 crash");
             EXPECT_EQ(Save(second), 0);
             EXPECT_EQ(Names(), (NameList{"DEMO.KPN", "DEMO.KPO"}));
         }},
        {"a new copy cut short beside the old one",
         [&] {
             // second as a whole old copy beside first cut to one record as the new copy, so
             // second is the newest whole record here too.
             Put("DEMO.KPO", tools::PilotFileBytes(second, second));
             std::vector<uint8_t> cut = tools::PilotFileBytes(first, first);
             cut.resize(kPilotRecordSize);
             Put("DEMO.KPN", cut);
         }},
    };
    for (const Stopped& stopped : states) {
        for (bool crash : {false, true}) {
            for (const char* kind : {"write", "close", "rename"}) {
                for (int k = 1; k <= 3; ++k) {
                    const std::string command =
                        std::string(kind) + " " + std::to_string(k) + (crash ? " crash" : "");
                    const std::string what = std::string(stopped.what) + ", then " + command;
                    ClearInstall();
                    stopped.make();
                    // Any Write fault set through failNth is cleared before the script's fault is
                    // set, and again once the save is done.
                    machine->dos().failNth('C', pc::DosFault::Write, 0);
                    fault(command);
                    const int16_t written = Save(third);
                    machine->dos().failNth('C', pc::DosFault::Write, 0);

                    const PilotRecord read = ReadBack(what);
                    // A save that answers 1 leaves only DEMO.KPL, holding third.
                    if (written == 1) {
                        EXPECT_EQ(read, third) << what;
                        EXPECT_EQ(Names(), NameList{"DEMO.KPL"}) << what;
                    } else if (!crash) {
                        // A failure that does not stop the machine leaves second, the newest whole
                        // record before this save.
                        EXPECT_EQ(read, second) << what;
                    } else {
                        EXPECT_TRUE(read == second || read == third) << what;
                    }
                    // After the read back, DEMO.KPL is on the disk in every case, for any listing
                    // of pilots.
                    EXPECT_TRUE(fs::exists(Host("DEMO.KPL"))) << what;
                }
            }
        }
    }
}

TEST_F(PilotFileTest, AScoreThatCannotBeWrittenEndsTheProgramWithTheName) {
    PutPilot();
    WonFlight();
    // The first write on C: fails.
    machine->dos().failNth('C', pc::DosFault::Write, 1);
    // The program ends inside ScoreMission with 0, so the body never returns its 7.
    EXPECT_EQ(RunToEnd([] { ScoreMission(0, 0); }), 0);
    // The message names the file as the program built it from InstallDrive, InstallDirectory and
    // PilotFileName, in their given case.
    EXPECT_EQ(machine->stdoutText(), std::string(kMissingText) + "c:\\QENDEMO\\DEMO.kpl\n");
    // The failed save leaves the old file as it was and no copies beside it.
    EXPECT_EQ(Bytes("DEMO.KPL"), tools::PilotFileBytes(current, backup));
    EXPECT_EQ(Names(), NameList{"DEMO.KPL"});
}

}  // namespace
