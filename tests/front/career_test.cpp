// The career state: the screens queued after a flight, the flight's
// preparation and end, the tour's progress, the player craft read from the
// mission file and the mission-name rule.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/flight/missionflight.h"
#include "game/flight/pilotscore.h"
#include "game/front/career.h"
#include "game/front/frontopts.h"
#include "game/front/pilotfile.h"
#include "game/sim/goals.h"
#include "game/sim/mission.h"
#include "tests/front/career_fixture.h"
#include "tools/lib/demo_missions.h"
#include "tools/lib/pilotrec.h"
#include "tools/lib/qen.h"

namespace {

using Ids = std::vector<ScreenId>;

// Everything the queue gives until it runs dry (the 0 is left out).
Ids Drain() {
    Ids ids;
    // PopScreen gives 0 once the queue is empty, so the loop stops there. A queued id of 0 would
    // end the drain early in the same way.
    for (ScreenId id = PopScreen(); id != 0; id = PopScreen()) ids.push_back(id);
    return ids;
}

// Rank and score both carry the mark, so records built from different marks compare unequal, and a
// check can tell which one ended up current. For example, Marked(2) has rank 2 and score 2000.
PilotRecord Marked(uint8_t mark) {
    PilotRecord r;
    r.rank = mark;
    r.scoreTotal = mark * 1000u;
    r.difficulty = 1;
    return r;
}

class CareerTest : public fronttest::CareerFixture {
protected:
    // The texts are loaded before every test and the pilot is named DEMO. That is why the flights
    // below expect the pilot file DEMO.kpl and why the tests put their pilot data in DEMO.KPL in
    // the install directory.
    void SetUp() override {
        CareerFixture::SetUp();
        LoadTexts();
        SetPilotName("DEMO");
    }
};

// ------------------------------------------------------------------ the queue after a mission

TEST_F(CareerTest, TheScreensAfterAMissionFollowItsEnd) {
    // The two records differ, so the last check of each row shows whether queueing the screens
    // replaced the pilot record with the backup from the pilot file.
    const PilotRecord current = Marked(1), backup = Marked(2);
    struct Row {
        const char* what;
        uint8_t end;
        int16_t revertAfterDeath;
        int16_t side;
        std::array<uint8_t, 3> goals;
        uint8_t orderLevel;
        Ids queue;
        bool reverted;
    };
    // Only the first row reverts: end 0 with revertAfterDeath on brings the backup back, while end
    // 0 or 1 with it off keeps the current record. The last screen of each queue follows the
    // result: 190 for a mission not won, 191 for a win on side 0, and 192 for the side 2 win,
    // where order level 3 puts 284, 390 and 402 ahead of it.
    const Row rows[] = {
        {"killed, both backup options on", 0, 1, 0, {1, 1, 1}, 0, {240, 179}, true},
        {"captured without the second option", 1, 0, 0, {0, 0, 0}, 0, {210, 101}, false},
        {"killed without the second option", 0, 0, 0, {0, 0, 0}, 0, {240, 101}, false},
        {"rescued, not won", 2, 1, 0, {0, 0, 0}, 0, {280, 190}, false},
        {"rescued and won", 2, 1, 0, {1, 0, 0}, 0, {280, 191}, false},
        {"won, side 2, secret-order rank 3", 3, 1, 2, {0, 1, 0}, 3, {284, 390, 402, 192}, false},
        {"side 2 judged by the secondary goals", 3, 1, 2, {1, 0, 0}, 0, {190}, false},
        {"won, side 0", 3, 1, 0, {1, 0, 0}, 0, {191}, false},
        {"end code 12 queues nothing", 12, 1, 0, {1, 1, 1}, 0, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The file is rewritten on each row, so every row starts from the same current record and
        // backup, whatever an earlier row did.
        Put("DEMO.KPL", tools::PilotFileBytes(current, backup));
        CurrentPilotRecord = current;
        CurrentFrontOptions.backupBeforeMission = 1;
        CurrentFrontOptions.revertAfterDeath = row.revertAfterDeath;
        MissionState = row.end;
        Career.missionSide = row.side;
        GoalLevelStates = row.goals;
        NewOrderLevel = row.orderLevel;
        // The 999 never comes out of the drain, so QueueAfterMissionScreens drops whatever was
        // queued before it.
        PushScreen(999);  // an earlier queue goes
        ASSERT_TRUE(Runs([] { QueueAfterMissionScreens(); }));
        EXPECT_EQ(Drain(), row.queue);
        EXPECT_EQ(PopScreen(), 0) << "an empty queue gives no screen";
        EXPECT_EQ(CurrentPilotRecord, row.reverted ? backup : current);
    }
}

TEST_F(CareerTest, TourScenesAndAwardsJoinTheQueue) {
    struct Row {
        int16_t end;
        int16_t scene;
        int16_t award;
        int16_t rank;
        Ids queue;
    };
    // The scene screens in these rows fit 500 + 10 × (scene − 1): scene 1 gives 500, scene 5 gives
    // 540 and scene 20 gives 690. Scenes 7, 13 and 21 bring extra screens around theirs. A pending
    // order rank r adds 390 and then 399 + r, so rank 4 gives 403. The first screen changes with
    // what is pending: 283 for an award alone, 284 for a rank alone, 285 for both.
    const Row rows[] = {
        {3, 1, 0, 0, {500, 191}},
        {3, 20, 0, 0, {690, 191}},
        {2, 5, 0, 0, {540, 191}},  // a tour scene takes the rescue scene's place
        {3, 7, 0, 0, {281, 560, 257, 191}},
        {3, 7, 3, 2, {281, 560, 257, 390, 401, 191}},  // the award is not shown after scene 7
        {3, 13, 0, 0, {620, 91, 191}},
        {3, 21, 0, 0, {25, 700, 191}},
        {3, 25, 0, 0, {740, 191}},
        {3, 0, 2, 0, {283, 250, 252, 191}},
        {3, 0, 2, 4, {285, 250, 252, 390, 403, 191}},
        {3, 0, 0, 9, {284, 390, 408, 191}},
    };
    // These goals count as a win, so every expected queue ends with 191, the screen the first test
    // gives a won mission on side 0.
    GoalLevelStates = {1, 0, 0};
    MissionState = 3;
    for (const Row& row : rows) {
        SCOPED_TRACE("scene " + std::to_string(row.scene) + " award " + std::to_string(row.award) + " rank " +
                     std::to_string(row.rank));
        // Each row starts from an empty queue, so the drain shows only what this call queued.
        ClearScreenQueue();
        Career.pendingAward = row.award;
        Career.pendingOrderRank = row.rank;
        ASSERT_TRUE(Runs([&] { BuildAfterMissionQueue(row.end, row.scene); }));
        EXPECT_EQ(Drain(), row.queue);
    }
    // The rows hand their scene to BuildAfterMissionQueue directly, and afterwards the tour scene
    // number still reads 0.
    EXPECT_EQ(GetTourSceneNumber(), 0);
}

TEST_F(CareerTest, TheQueueKeepsSixteen) {
    ClearScreenQueue();
    // The seventeenth push finds sixteen screens queued and is dropped. The first sixteen come out
    // in the order they went in.
    for (ScreenId id = 1; id <= 17; ++id) PushScreen(id);
    Ids want;
    for (ScreenId id = 1; id <= 16; ++id) want.push_back(id);
    EXPECT_EQ(Drain(), want);
    // Clearing empties the queue, so the next pop gives 0.
    ClearScreenQueue();
    EXPECT_EQ(PopScreen(), 0);
}

// ------------------------------------------------------------------ a flight's preparation and end

TEST_F(CareerTest, PrepareFlightHandsTheFlightItsValues) {
    // The pilot record's training craft index picks the code handed to the flight: index 4 gives
    // 16 and index 6 gives 12. Indexes 2 and 7 both give 7, and 3 and 8 both give 8.
    static constexpr uint8_t kCodes[12] = {5, 6, 7, 8, 16, 9, 12, 7, 8, 9, 10, 11};
    for (uint8_t craft = 0; craft < 12; ++craft) {
        CurrentPilotRecord.trainingCraft = craft;
        // Chosen levels are kept from 0 but reach the flight counted from 1, so a chosen level of
        // 3 becomes TrainingLevel 4.
        CurrentPilotRecord.trainingLevelChosen[craft] = static_cast<uint8_t>(craft % 4);
        // The loadout is not empty, so the check below shows that preparing a training flight
        // clears it.
        Loadout = {3, 1};
        // Screen 2 prepares a training flight: kind 0, the mission train.qen, and the pilot file
        // named after the pilot.
        ASSERT_TRUE(Runs([] { PrepareFlight(2); }));
        EXPECT_EQ(TrainingCraft, kCodes[craft]) << int(craft);
        EXPECT_EQ(TrainingLevel, craft % 4 + 1) << int(craft);
        EXPECT_EQ(Loadout, LoadoutRecord{}) << int(craft);
        EXPECT_EQ(FlightKind, 0);
        EXPECT_STREQ(MissionFileName, "mission\\train.qen");
        EXPECT_STREQ(PilotFileName, "DEMO.kpl");
    }
    // An index past the table is read as craft 0, so the flight gets craft 0's code, 5.
    CurrentPilotRecord.trainingCraft = 200;  // read as craft 0
    ASSERT_TRUE(Runs([] { PrepareFlight(2); }));
    EXPECT_EQ(TrainingCraft, 5);

    struct Row {
        ScreenId id;
        uint8_t choice;
        uint8_t kind;
    };
    // Under screen 3 the combat group decides the kind: groups 4, 11 and 40 give 1, and groups 12
    // and 31 give 5. Screen 4 gives 4.
    const Row rows[] = {{3, 4, 1}, {3, 11, 1}, {3, 12, 5}, {3, 31, 5}, {3, 40, 1}, {4, 0, 4}};
    for (const Row& row : rows) {
        CurrentPilotRecord.combatGroup = row.choice;
        // These values are left over as from a training flight; a combat flight sets both back to
        // 0.
        TrainingLevel = 7;
        TrainingCraft = 7;
        // The mission path checked below is built from this name.
        ASSERT_TRUE(SetMissionName("CONVOY"));
        ASSERT_TRUE(Runs([&] { PrepareFlight(row.id); }));
        EXPECT_EQ(FlightKind, row.kind) << row.id << " " << int(row.choice);
        EXPECT_EQ(TrainingLevel, 0);
        EXPECT_EQ(TrainingCraft, 0);
        EXPECT_STREQ(MissionFileName, "mission\\CONVOY.qen");
    }
}

TEST_F(CareerTest, FinishFlightReloadsThePilotAndNamesTheNextState) {
    const PilotRecord scored = Marked(4);
    struct Row {
        ScreenId id;
        int16_t end;
        ScreenId next;
    };
    // Each row pairs a screen and an end code with the state that follows. The last four pair end
    // codes 10, 11, 12 and 13 with 292, 294, 293 and 295.
    const Row rows[] = {
        {2, 3, 123}, {3, 0, 134}, {4, 3, 300}, {290, 14, 140}, {290, 15, 110}, {291, 14, 110}, {7, 3, 131},
        {2, 10, 292}, {3, 11, 294}, {4, 12, 293}, {290, 13, 295},
    };
    for (const Row& row : rows) {
        // The file's current record is Marked(4) and its backup is Marked(5), while memory holds
        // Marked(1). So the last check shows that FinishFlight reread the current record from the
        // file, and not the backup.
        Put("DEMO.KPL", tools::PilotFileBytes(scored, Marked(5)));
        CurrentPilotRecord = Marked(1);
        // This starts at -1, which no row expects, so only a value returned by FinishFlight can
        // pass.
        ScreenId next = -1;
        ASSERT_TRUE(Runs([&] { next = FinishFlight(row.id, row.end); }));
        EXPECT_EQ(next, row.next) << row.id << " " << row.end;
        EXPECT_EQ(CurrentPilotRecord, scored) << "the flight's record";
    }
}

TEST_F(CareerTest, AMissionIsWonByItsSidesGoals) {
    struct Row {
        uint8_t end;
        int16_t side;
        std::array<uint8_t, 3> goals;
        bool won;
        bool returned;
    };
    // With end 3, sides 0 and 1 are won by the first goal and side 2 by the second. End 2 also
    // wins, and among these rows only ends 0 and 1 mean the pilot did not return. A first goal of
    // 2 does not win, so here only a goal state of 1 counts as met. End 14 counts as both won and
    // returned.
    const Row rows[] = {
        {3, 0, {1, 0, 0}, true, true},   {3, 1, {1, 0, 0}, true, true},   {3, 2, {1, 0, 0}, false, true},
        {3, 2, {0, 1, 0}, true, true},   {2, 0, {1, 0, 0}, true, true},   {0, 0, {1, 1, 1}, false, false},
        {1, 2, {1, 1, 1}, false, false}, {3, 0, {2, 1, 1}, false, true},  {14, 0, {1, 0, 0}, true, true},
    };
    for (const Row& row : rows) {
        MissionState = row.end;
        Career.missionSide = row.side;
        GoalLevelStates = row.goals;
        EXPECT_EQ(IsMissionWon(), row.won) << int(row.end) << " side " << row.side;
        EXPECT_EQ(DidPilotReturn(), row.returned) << int(row.end);
    }
}

TEST_F(CareerTest, StoreFlightResultsKeepsTheLossesOfAWonMission) {
    // Every counter kept across missions is set to 7. A counter copied into the record then shows
    // as 7, and one not copied stays at the cleared record's 0.
    PersistentLossCounters.fill(7);
    Career.missionSide = 0;
    for (const uint8_t end : {uint8_t{3}, uint8_t{0}}) {
        CurrentPilotRecord = PilotRecord{};
        MissionState = end;
        GoalLevelStates = {1, 0, 0};
        ASSERT_TRUE(Runs([] { StoreFlightResults(); }));
        // One counter, index 255, is checked. The won mission (end 3, first goal met on side 0)
        // copies the counters into the record; the killed one (end 0) does not.
        EXPECT_EQ(CurrentPilotRecord.lossCounters[255], end == 3 ? 7 : 0) << int(end);
    }
}

// ------------------------------------------------------------------ tours

TEST_F(CareerTest, UpdateTourProgressSelectsTheNextMissionOrClosesTheTour) {
    struct Row {
        const char* what;
        uint8_t tour;
        uint8_t status;
        uint8_t done;
        int16_t result;
        uint8_t statusAfter;
        uint8_t doneAfter;
        const char* mission;
    };
    // The closing row relies on tour 1 holding six missions, as GetTourMissionCount(1) gives
    // below. With six done, the update returns 0, marks the tour 3 and leaves the mission name as
    // it was. A tour not begun opens at its first mission and resets its count to 0, even though 5
    // were recorded.
    const Row rows[] = {
        {"a tour not begun opens at its first mission", 2, 0, 5, 1, 1, 0, "CONVOY"},
        {"the demo pilot's place", 1, 1, 4, 1, 1, 4, "CONVOY"},
        {"the next of an open tour", 1, 1, 1, 1, 1, 1, "HYPER"},
        {"a finished tour is complete", 1, 1, 6, 0, 3, 6, "train"},
        {"a tour of 20 reads as tour 0", 20, 1, 0, 1, 1, 0, "DEMO"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CurrentPilotRecord = PilotRecord{};
        CurrentPilotRecord.currentTour = row.tour;
        // A tour number of 20 or more is read as tour 0, so the row's status and count go where
        // the update looks.
        const uint8_t t = row.tour < 20 ? row.tour : 0;
        CurrentPilotRecord.tourStatus[t] = row.status;
        CurrentPilotRecord.tourMissions[t] = row.done;
        // The name is set first so that a row which selects no mission keeps "train", as the
        // closing row expects.
        ASSERT_TRUE(SetMissionName("train"));
        int16_t result = -1;
        ASSERT_TRUE(Runs([&] { result = UpdateTourProgress(); }));
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(CurrentPilotRecord.tourStatus[t], row.statusAfter);
        EXPECT_EQ(CurrentPilotRecord.tourMissions[t], row.doneAfter);
        // Even 20 stays in the record; only the reading maps it to tour 0.
        EXPECT_EQ(CurrentPilotRecord.currentTour, row.tour) << "the record keeps its value";
        EXPECT_STREQ(GetMissionName(), row.mission);
    }
    // Closing the tour saved the pilot.
    PilotRecord saved;
    // The file still holds the closing row's save, with tour 1 complete.
    const std::vector<uint8_t> bytes = Bytes("DEMO.KPL");
    ASSERT_TRUE(ReadRecord(bytes.data(), bytes.size(), saved));
    EXPECT_EQ(saved.tourStatus[1], TourComplete);
}

TEST_F(CareerTest, TourStepsOfTheDebriefAndTheTourDesk) {
    CurrentPilotRecord.currentTour = 1;
    CurrentPilotRecord.tourMissions[1] = 0;
    // Undoing at 0 keeps 0; at 3 it steps back to 2.
    ASSERT_TRUE(Runs([] { UndoTourMission(); }));
    EXPECT_EQ(CurrentPilotRecord.tourMissions[1], 0) << "not below 0";
    CurrentPilotRecord.tourMissions[1] = 3;
    ASSERT_TRUE(Runs([] { UndoTourMission(); }));
    EXPECT_EQ(CurrentPilotRecord.tourMissions[1], 2);

    struct Row {
        uint8_t tour;
        uint8_t status;
        ScreenId answer;
        Ids queue;
    };
    // An open tour answers 180 and queues nothing, and tour 6 with status 2 answers the same. A
    // complete tour answers as the queue test's scene t + 1 does and adds 160. Tour 2 gives 520,
    // like scene 3; tour 6 gives 281 and then 560, 257, like scene 7.
    const Row rows[] = {{1, 1, 180, {}}, {2, 3, 520, {160}}, {6, 3, 281, {560, 257, 160}}, {6, 2, 180, {}}};
    for (const Row& row : rows) {
        CurrentPilotRecord.currentTour = row.tour;
        CurrentPilotRecord.tourStatus[row.tour] = row.status;
        ClearScreenQueue();
        EXPECT_EQ(StartTourMission(), row.answer) << int(row.tour);
        EXPECT_EQ(Drain(), row.queue) << int(row.tour);
    }

    // The end of the game closes an open tour whose missions are all done.
    CurrentPilotRecord.currentTour = 2;
    CurrentPilotRecord.tourStatus[2] = TourOpen;
    CurrentPilotRecord.tourMissions[2] = 3;
    // Three missions done close tour 2; with two done it stays open.
    ASSERT_TRUE(Runs([] { CloseFinishedTour(); }));
    EXPECT_EQ(CurrentPilotRecord.tourStatus[2], TourComplete);
    CurrentPilotRecord.tourStatus[2] = TourOpen;
    CurrentPilotRecord.tourMissions[2] = 2;
    ASSERT_TRUE(Runs([] { CloseFinishedTour(); }));
    EXPECT_EQ(CurrentPilotRecord.tourStatus[2], TourOpen);
}

// ------------------------------------------------------------------ the mission file

// A mission of one player group and one more group.
tools::QenMission TwoGroups(int8_t playerCode, int8_t otherCode, uint8_t flags) {
    // The player group is the second group, so the reader has to find it by its place rather than
    // take the first. The HOME group at index 0 is the group a mothership reference of 0 points
    // to.
    tools::QenMission m;
    // The rows read the header flags as the side: flags 1 gives side 0, 2 gives 1 and 3 gives 2.
    m.header.flags = flags;
    FlightGroup player = tools::DemoFlightGroup("PLAYER", playerCode, 1, 1);
    player.playerPlace = 1;
    m.groups = {tools::DemoFlightGroup("HOME", otherCode, 1, 1), player};
    return m;
}

TEST_F(CareerTest, ReadPlayerCraftTakesCraftLaunchAndSide) {
    struct Row {
        const char* what;
        std::function<tools::QenMission()> mission;
        int16_t craft;
        int16_t launch;
        int16_t side;
    };
    // This builds a player group of code 7 on side 2 whose arrival and departure both name the
    // same reference, with only the chosen flags set.
    const auto from = [](int8_t home, uint8_t byArrival, uint8_t byDeparture, uint8_t reference) {
        return [=] {
            tools::QenMission m = TwoGroups(7, home, 3);
            m.groups[1].arrivalMothership = reference;
            m.groups[1].arrivesByMothership = byArrival;
            m.groups[1].departureMothership = reference;
            m.groups[1].departsToMothership = byDeparture;
            return m;
        };
    };
    // Codes 5, 16, 9 and 12 come back as craft 0, 4, 5 and 6, the indexes that PrepareFlight's
    // table turns into those codes; code 4 leaves craft 0. Arriving from or departing to a group
    // of code 60, 65 or 69 by a flagged reference gives launch 0, while code 70 keeps 1. A
    // reference without its flag, or one past the two groups, also keeps 1.
    const Row rows[] = {
        {"code 5", [] { return TwoGroups(5, 45, 1); }, 0, 1, 0},
        {"code 9", [] { return TwoGroups(9, 45, 2); }, 5, 1, 1},
        {"code 12", [] { return TwoGroups(12, 45, 3); }, 6, 1, 2},
        {"code 13", [] { return TwoGroups(13, 45, 1); }, 10, 1, 0},
        {"code 16", [] { return TwoGroups(16, 45, 1); }, 4, 1, 0},
        {"code 4 is no craft of the texts", [] { return TwoGroups(4, 45, 1); }, 0, 1, 0},
        {"launched by a craft of code 60", from(60, 1, 0, 0), 2, 0, 2},
        {"launched by a craft of code 69", from(69, 1, 0, 0), 2, 0, 2},
        {"launched by a craft of code 70", from(70, 1, 0, 0), 2, 1, 2},
        {"home by departure", from(65, 0, 1, 0), 2, 0, 2},
        {"a reference without its flag", from(65, 0, 0, 0), 2, 1, 2},
        {"a reference past the groups", from(65, 1, 0, 2), 2, 1, 2},
        {"a reference far past the groups", from(65, 1, 0, 200), 2, 1, 2},
    };
    // Each row's file gets its own number, so no row reads a mission written by an earlier one.
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::QenEncode(row.mission(), tools::QenLayout::Newer, bytes, error)) << error;
        const std::string name = "TEST" + std::to_string(n++);
        PutHostFile(tree.install / "MISSION" / (name + ".QEN"), std::string(bytes.begin(), bytes.end()));
        ASSERT_TRUE(SetMissionName(name.c_str()));
        // No row expects these values, so each field the reader writes shows in the checks.
        Career.playerCraft = 9;
        Career.launchScene = 7;
        Career.missionSide = 7;
        ASSERT_TRUE(Runs([] { ReadPlayerCraft(); }));
        EXPECT_EQ(Career.playerCraft, row.craft);
        EXPECT_EQ(Career.launchScene, row.launch);
        EXPECT_EQ(Career.missionSide, row.side);
    }
}

TEST_F(CareerTest, AMissionTheReaderRefusesChangesNothing) {
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(tools::QenEncode(TwoGroups(9, 45, 3), tools::QenLayout::Newer, good, error)) << error;
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        bool named;
    };
    // The first 300 bytes end inside the header. The zero row clears the first two bytes, and the
    // many row sets the byte read as the group count to 60.
    std::vector<uint8_t> cut(good.begin(), good.begin() + 300);
    std::vector<uint8_t> zero = good;
    zero[0] = zero[1] = 0;
    std::vector<uint8_t> many = good;
    many[2] = 60;  // 60 groups
    const Row rows[] = {
        {"cut inside the header", cut, true},
        {"a first word of 0", zero, true},
        {"more groups than the tables hold", many, true},
        {"an empty file", {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PutHostFile(tree.install / "MISSION" / "BROKEN.QEN", std::string(row.bytes.begin(), row.bytes.end()));
        ASSERT_TRUE(SetMissionName("BROKEN"));
        Career.playerCraft = 9;
        Career.launchScene = 7;
        Career.missionSide = 7;
        // Each refusal names the mission path on stderr; capturing it lets the check look for that
        // path.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Runs([] { ReadPlayerCraft(); }));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("mission\\BROKEN.qen") != std::string::npos, row.named) << said;
        // A refused file leaves all three values as they were.
        EXPECT_EQ(Career.playerCraft, 9);
        EXPECT_EQ(Career.launchScene, 7);
        EXPECT_EQ(Career.missionSide, 7);
    }
    // A mission that is not there leaves the values too, quietly.
    ASSERT_TRUE(SetMissionName("NOWHERE"));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Runs([] { ReadPlayerCraft(); }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Career.playerCraft, 9);
}

TEST_F(CareerTest, MissionNamesFollowTheFlightsRule) {
    ASSERT_TRUE(SetMissionName("CONVOY"));
    // Refused names are the empty name, names of nine or more characters, and any name with a dot,
    // backslash, colon or space. Each refusal prints a message and keeps the name already set.
    for (const char* refused : {"", "NINECHARS", "a.b", "a\\b", "..", "c:x", "a b", "TOOLONGNAME"}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(SetMissionName(refused)) << refused;
        EXPECT_NE(testing::internal::GetCapturedStderr(), "") << refused;
        EXPECT_STREQ(GetMissionName(), "CONVOY") << refused;
    }
    testing::internal::CaptureStderr();
    // A null name is refused too; what it prints is captured and discarded unchecked.
    EXPECT_FALSE(SetMissionName(nullptr));
    testing::internal::GetCapturedStderr();
    // Letters, digits, underscores and hyphens pass, up to eight characters.
    for (const char* accepted : {"x", "A_b-9", "EIGHTCH8"}) {
        EXPECT_TRUE(SetMissionName(accepted)) << accepted;
        EXPECT_STREQ(GetMissionName(), accepted);
    }
    char path[32];
    // "mission\EIGHTCH8.qen" is 20 characters and needs 21 bytes with its terminator, so 32 bytes
    // are enough and 10 are not. A buffer that is too small gets an empty string and false.
    ASSERT_TRUE(BuildMissionPath(path, sizeof path));
    EXPECT_STREQ(path, "mission\\EIGHTCH8.qen");
    char small[10];
    EXPECT_FALSE(BuildMissionPath(small, sizeof small));
    EXPECT_STREQ(small, "");
}

TEST_F(CareerTest, TheDemoTextsNameTheirFilesAndFilms) {
    for (int16_t index = 0; index < kChoiceCount; ++index) {
        // The demo has choice texts only at these six indexes; -1 and 32 fall outside and give 0.
        const bool there = index == 0 || index == 1 || index == 5 || index == 12 || index == 13 || index == 14;
        EXPECT_EQ(GetChoiceText(index) != 0, there) << index;
    }
    EXPECT_EQ(GetChoiceText(-1), 0);
    EXPECT_EQ(GetChoiceText(32), 0);
    // The demo writes no texts for battles 8 to 13.
    EXPECT_FALSE(HasBattles8To10());
    EXPECT_FALSE(HasBattles11To13());
    Career.playerCraft = 0;
    char film[16];
    GetLaunchFilmName(film, sizeof film);
    EXPECT_STREQ(film, "launch1");
    ASSERT_TRUE(Runs([] {
        // The player craft's file opens and is closed inside Runs, while craft 32 has no resource
        // file.
        XResFile* file = OpenPlayerCraftFile();
        ASSERT_NE(file, nullptr);
        XResCloseFile(file);
        EXPECT_EQ(OpenCraftResourceFile(32), nullptr);
    }));
    // The demo's tour 1 has six missions, which the closing row of the tour progress test depends
    // on.
    EXPECT_EQ(GetTourMissionCount(1), 6);
    EXPECT_EQ(GetTourMissionCount(3), 0) << "no text";
}

}  // namespace
