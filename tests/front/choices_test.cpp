// The craft and battle choices: the tour selection rules, what may be
// chosen, the steps through craft, levels, choices, missions, catalogue
// entries and tours (each ending after one cycle), and the numbers read
// from texts.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/front/career.h"
#include "game/front/choices.h"
#include "game/front/pilotfile.h"
#include "tests/front/career_fixture.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/text.h"

namespace {

using Statuses = std::array<uint8_t, kTourCount>;

class ChoicesTest : public fronttest::CareerFixture {
protected:
    // Every test starts from a cleared pilot record, so every tour reads as not begun unless a row
    // sets it.
    void SetUp() override {
        CareerFixture::SetUp();
        CurrentPilotRecord = PilotRecord{};
    }
    // RESOURCE\<NAME>.PQD of the install tree holding TEXT `text`.
    void WriteText(const std::string& file, const std::string& text, const std::vector<tools::TextGroup>& groups) {
        tools::PqdContainer c;
        tools::PqdAdd(c, "TEXT", text, tools::TextBytes(groups));
        tools::DemoWritePqd(tree, tree.install / "RESOURCE" / file, c, tools::PqdForm::Directory, "");
    }
    // Battle n holds the text of tour n − 1, so BATTLE3.PQD belongs to tour 2. Writing 4 to 20
    // gives tours 3 to 19 their texts, beside the demo's tours 0 to 2.
    void WriteBattle(int n) {
        WriteText("BATTLE" + std::to_string(n) + ".PQD", "battle" + std::to_string(n), tools::DemoBattleText(2));
    }
    // The texts are read again after each change to the files, since the choices use what was
    // loaded.
    void Reload() { ASSERT_TRUE(Runs([] { LoadCraftTexts(); })); }
    void SetStatuses(const Statuses& s) {
        for (int16_t t = 0; t < kTourCount; ++t) CurrentPilotRecord.tourStatus[t] = s[size_t(t)];
    }
};

// Tours not named stay 0 and read as not begun.
Statuses With(std::initializer_list<std::pair<int, uint8_t>> set) {
    Statuses s{};
    for (const auto& [tour, status] : set) s[size_t(tour)] = status;
    return s;
}

TEST_F(ChoicesTest, TheTourSelectionRules) {
    for (int n = 4; n <= 20; ++n) WriteBattle(n);
    std::filesystem::remove(tree.install / "RESOURCE" / "BATTLE3.PQD");  // tour 2 without its text
    Reload();
    // first is the answer of the first-open search and stepping the answer of the steps. In these
    // rows they differ only for a complete tour, which the steps may reach but the search skips. A
    // tour to be flown again, a tour without its text, and a tour whose earlier tours are not done
    // give false to both.
    constexpr uint8_t kOpen = TourOpen, kDone = TourComplete, kAgain = TourRepeat;
    struct Row {
        const char* what;
        int16_t tour;
        Statuses statuses;
        bool first;     // the first-open search
        bool stepping;  // the steps
    };
    // Tours 4, 5, 6, 9, 12 and 15 need all their earlier tours complete, and one still open is not
    // enough. Tours 10, 13, 14, 16 and 19 need tour 9. Tour 7 opens after 6 or while 8 is open.
    // Tour 8 opens after 7 or while 7 is open, but not while 7 is to be flown again.
    const Row rows[] = {
        {"tour 0 not begun", 0, {}, true, true},
        {"tour 1 open", 1, With({{1, kOpen}}), true, true},
        {"tour 0 complete: only the steps", 0, With({{0, kDone}}), false, true},
        {"tour 0 to be flown again", 0, With({{0, kAgain}}), false, false},
        {"tour 2 without its text", 2, {}, false, false},
        {"tour 3", 3, {}, true, true},
        {"tour 4 after 0 and 1", 4, With({{0, kDone}, {1, kDone}}), true, true},
        {"tour 4 with 1 open", 4, With({{0, kDone}, {1, kOpen}}), false, false},
        {"tour 5 after 2 and 3", 5, With({{2, kDone}, {3, kDone}}), true, true},
        {"tour 5 without 3", 5, With({{2, kDone}}), false, false},
        {"tour 6 after 4 and 5", 6, With({{4, kDone}, {5, kDone}}), true, true},
        {"tour 7 after 6", 7, With({{6, kDone}}), true, true},
        {"tour 7 while 8 is open", 7, With({{8, kOpen}}), true, true},
        {"tour 7 nothing done", 7, With({{6, kOpen}}), false, false},
        {"tour 8 while 7 is open, 6 not complete", 8, With({{6, kOpen}, {7, kOpen}}), true, true},
        {"tour 8 after 7", 8, With({{7, kDone}}), true, true},
        {"tour 8 while 7 is to be flown again", 8, With({{7, kAgain}}), false, false},
        {"tour 9 after 7 and 8", 9, With({{7, kDone}, {8, kDone}}), true, true},
        {"tour 9 with 8 open", 9, With({{7, kDone}, {8, kOpen}}), false, false},
        {"tour 10 after 9", 10, With({{9, kDone}}), true, true},
        {"tour 11 with 9 open", 11, With({{9, kOpen}}), false, false},
        {"tour 12 after 9, 10, 11", 12, With({{9, kDone}, {10, kDone}, {11, kDone}}), true, true},
        {"tour 12 without 11", 12, With({{9, kDone}, {10, kDone}}), false, false},
        {"tour 13 after 9", 13, With({{9, kDone}}), true, true},
        {"tour 14 after 9", 14, With({{9, kDone}}), true, true},
        {"tour 15 after 9, 13, 14", 15, With({{9, kDone}, {13, kDone}, {14, kDone}}), true, true},
        {"tour 15 without 13", 15, With({{9, kDone}, {14, kDone}}), false, false},
        {"tour 16 after 9", 16, With({{9, kDone}}), true, true},
        {"tour 19 without 9", 19, {}, false, false},
        {"tour 19 after 9", 19, With({{9, kDone}}), true, true},
    };
    for (const Row& row : rows) {
        SetStatuses(row.statuses);
        EXPECT_EQ(IsTourSelectable(row.tour, false), row.first) << row.what;
        EXPECT_EQ(IsTourSelectable(row.tour, true), row.stepping) << row.what;
    }
    // -1 and 20 are not selectable either way.
    EXPECT_FALSE(IsTourSelectable(-1, true));
    EXPECT_FALSE(IsTourSelectable(20, true));
}

TEST_F(ChoicesTest, TourStepsAndTheFirstOpenSearch) {
    for (int n = 4; n <= 20; ++n) WriteBattle(n);
    Reload();
    // Tours 0 and 1 are complete and tour 2 is to be flown again; tours 3 and 4 are selectable, 4
    // because 0 and 1 are complete.
    SetStatuses(With({{0, TourComplete}, {1, TourComplete}, {2, TourRepeat}}));
    CurrentPilotRecord.currentTour = 0;
    // The search passes 0 and 1, being complete, and 2, to be flown again, and lands on 3.
    EXPECT_TRUE(FindFirstOpenTour());
    EXPECT_EQ(CurrentPilotRecord.currentTour, 3) << "1 is complete, 2 to be flown again";
    NextTour();
    EXPECT_EQ(CurrentPilotRecord.currentTour, 4);
    NextTour();
    // After 4 the step wraps past the tours not yet open to 0, which the steps may reach as a
    // complete tour.
    EXPECT_EQ(CurrentPilotRecord.currentTour, 0) << "5 to 19 are not open yet";
    PreviousTour();
    EXPECT_EQ(CurrentPilotRecord.currentTour, 4);
    // 25 is read as tour 0, so the step lands on 1, which is complete and open to the steps.
    CurrentPilotRecord.currentTour = 25;  // read as tour 0
    NextTour();
    EXPECT_EQ(CurrentPilotRecord.currentTour, 1);

    // Nothing to choose: the searches end and the tour stays.
    Statuses again;
    again.fill(TourRepeat);
    SetStatuses(again);
    // With every tour to be flown again nothing is selectable, so the search reports false and
    // both steps leave 6 in place.
    CurrentPilotRecord.currentTour = 6;
    EXPECT_FALSE(FindFirstOpenTour());
    NextTour();
    PreviousTour();
    EXPECT_EQ(CurrentPilotRecord.currentTour, 6);
}

TEST_F(ChoicesTest, TourTitlesPicturesAndPanels) {
    Reload();
    CurrentPilotRecord.currentTour = 1;
    CurrentPilotRecord.tourStatus[1] = TourOpen;
    char text[64];
    // Tour 1's text comes from BATTLE2.PQD. The page titles follow the status: page 2 has its
    // title while the tour is open, and page 0 only once the tour is complete.
    GetTourTitle(text, sizeof text);
    EXPECT_STREQ(text, "Convoy Duty");
    GetTourPageTitle(text, sizeof text, 2);
    EXPECT_STREQ(text, "Orders");
    GetTourPageTitle(text, sizeof text, 0);
    EXPECT_STREQ(text, "");
    CurrentPilotRecord.tourStatus[1] = TourComplete;
    GetTourTitle(text, sizeof text);
    EXPECT_STREQ(text, "Convoy Duty - complete");
    GetTourPageTitle(text, sizeof text, 0);
    EXPECT_STREQ(text, "Orders");
    GetTourPicture(text, sizeof text);
    EXPECT_STREQ(text, "tour2");
    GetTourCaption(text, sizeof text);
    EXPECT_STREQ(text, "The long convoy");
    // The rectangle's four numbers read as left, top, right and bottom.
    XRect r{};
    GetTourRectangle(&r);
    EXPECT_EQ(r.left, 16);
    EXPECT_EQ(r.top, 8);
    EXPECT_EQ(r.right, 112);
    EXPECT_EQ(r.bottom, 52);

    std::vector<tools::TextGroup> bad = tools::DemoBattleText(2);
    // The third line of the picture group holds the rectangle. An x among its numbers can't be
    // read, so the rectangle comes back empty.
    bad[kBattlePictureGroup][2] = "20 30 x 130";
    WriteText("BATTLE2.PQD", "battle2", bad);
    Reload();
    GetTourRectangle(&r);
    EXPECT_NE(XRectIsEmpty(&r), 0);
    // Tour 7's BATTLE8.PQD is not written in this test, so its title is empty.
    CurrentPilotRecord.currentTour = 7;  // no text
    GetTourTitle(text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST_F(ChoicesTest, WhatMayBeChosen) {
    std::vector<tools::TextGroup> ship7 = tools::DemoShipText(2);
    // Craft i's text is SHIP(i + 1), so SHIP7.PQD belongs to craft 6.
    WriteText("SHIP7.PQD", "ship7", ship7);
    struct Row {
        const char* what;
        std::vector<int> battles;  // texts written beyond the demo's 1..3
        Statuses statuses;
        std::array<uint8_t, 3> done;  // missions done in tours 0..2
        int16_t index;
        bool available;
    };
    // Craft 5 opens with tour 5 complete, or with all texts of battles 8 to 10 or of 11 to 13.
    // Craft 6 opens with tour 8 complete or with battles 11 to 13; 8 to 10 are not enough. Index
    // 12 + k is battle k + 1 and reads tour k. Battle 1 needs its tour begun and a mission done,
    // and battle 4 needs its text.
    const Row rows[] = {
        {"craft 0", {}, {}, {}, 0, true},
        {"craft 2 has no text", {}, {}, {}, 2, false},
        {"craft 5 before tour 5", {}, {}, {}, 5, false},
        {"craft 5 after tour 5", {}, With({{5, TourComplete}}), {}, 5, true},
        {"craft 5 with battles 8..10", {8, 9, 10}, {}, {}, 5, true},
        {"craft 5 with battles 8 and 9 only", {8, 9}, {}, {}, 5, false},
        {"craft 5 with battles 11..13", {11, 12, 13}, {}, {}, 5, true},
        {"craft 6 before tour 8", {8, 9, 10}, {}, {}, 6, false},
        {"craft 6 after tour 8", {}, With({{8, TourComplete}}), {}, 6, true},
        {"craft 6 with battles 11..13", {11, 12, 13}, {}, {}, 6, true},
        {"battle 1 not begun", {}, {}, {3, 0, 0}, 12, false},
        {"battle 1 begun, nothing done", {}, With({{0, TourOpen}}), {}, 12, false},
        {"battle 1 with a mission done", {}, With({{0, TourOpen}}), {1, 0, 0}, 12, true},
        {"battle 2 complete", {}, With({{1, TourComplete}}), {0, 6, 0}, 13, true},
        {"battle 4 without its text", {}, With({{3, TourOpen}}), {}, 15, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The battle files beyond the demo's are removed on each row, so a row sees only its own.
        for (int n = 4; n <= 20; ++n) std::filesystem::remove(tree.install / "RESOURCE" / ("BATTLE" + std::to_string(n) + ".PQD"));
        for (int n : row.battles) WriteBattle(n);
        // The texts are freed before they are read again, so removed battles no longer count.
        ASSERT_TRUE(Runs([] { FreeCraftTexts(); }));
        Reload();
        SetStatuses(row.statuses);
        for (int t = 0; t < 3; ++t) CurrentPilotRecord.tourMissions[t] = row.done[size_t(t)];
        EXPECT_EQ(IsCraftAvailable(row.index), row.available);
    }
    // -1 and 32 lie outside the choices and give false.
    EXPECT_FALSE(IsCraftAvailable(-1));
    EXPECT_FALSE(IsCraftAvailable(32));
}

TEST_F(ChoicesTest, TrainingCraftAndLevels) {
    // Removing SHIP2 and SHIP6 takes away the texts of craft 1 and craft 5, leaving only craft 0
    // for the steps.
    std::filesystem::remove(tree.install / "RESOURCE" / "SHIP2.PQD");
    std::filesystem::remove(tree.install / "RESOURCE" / "SHIP6.PQD");
    Reload();
    testing::internal::CaptureStderr();  // the preview's stand-in names itself
    ASSERT_TRUE(Runs([] {
        CurrentPilotRecord.trainingCraft = 0;
        NextTrainingCraft();
        EXPECT_EQ(CurrentPilotRecord.trainingCraft, 0) << "only ship 1: back to craft 0";
        PreviousTrainingCraft();
        EXPECT_EQ(CurrentPilotRecord.trainingCraft, 0);
    }));
    Reload();
    std::filesystem::path ship2 = tree.install / "RESOURCE" / "SHIP2.PQD";
    // With craft 1's text back, the steps run 0, 1, 0 and back again.
    tools::DemoWritePqd(tree, ship2, tools::DemoShipContainer(2), tools::PqdForm::Directory, "");
    Reload();
    ASSERT_TRUE(Runs([] {
        NextTrainingCraft();
        EXPECT_EQ(CurrentPilotRecord.trainingCraft, 1);
        NextTrainingCraft();
        EXPECT_EQ(CurrentPilotRecord.trainingCraft, 0);
        PreviousTrainingCraft();
        EXPECT_EQ(CurrentPilotRecord.trainingCraft, 1);
    }));
    testing::internal::GetCapturedStderr();

    // A craft that cannot be chosen gives way to craft 0 at level 0.
    CurrentPilotRecord.trainingCraft = 3;
    CurrentPilotRecord.trainingLevelChosen[3] = 5;
    EXPECT_EQ(GetTrainingCraft(), 0);
    EXPECT_EQ(CurrentPilotRecord.trainingLevelChosen[3], 0);
    CurrentPilotRecord.trainingCraft = 40;  // read as craft 0
    EXPECT_EQ(GetTrainingCraft(), 0);

    struct Row {
        uint8_t highest;
        uint8_t level;
        uint8_t next;
        uint8_t previous;
    };
    // The chosen level runs from 0 to the highest level reached and wraps at both ends: with
    // highest 15, level 15 steps on to 0 and back to 14. A level above the highest, such as 9 with
    // highest 2, steps on to 0 and back to 2. With highest 0, both steps stay at 0.
    const Row rows[] = {{2, 0, 1, 2}, {2, 1, 2, 0}, {2, 2, 0, 1}, {15, 15, 0, 14}, {15, 0, 1, 15}, {0, 0, 0, 0},
                        {2, 9, 0, 2}};
    CurrentPilotRecord.trainingCraft = 1;
    for (const Row& row : rows) {
        CurrentPilotRecord.trainingLevel[1] = row.highest;
        CurrentPilotRecord.trainingLevelChosen[1] = row.level;
        NextTrainingLevel();
        EXPECT_EQ(CurrentPilotRecord.trainingLevelChosen[1], row.next) << int(row.highest) << " " << int(row.level);
        CurrentPilotRecord.trainingLevelChosen[1] = row.level;
        PreviousTrainingLevel();
        EXPECT_EQ(CurrentPilotRecord.trainingLevelChosen[1], row.previous) << int(row.highest) << " " << int(row.level);
    }
}

TEST_F(ChoicesTest, CombatChoicesAndMissions) {
    Reload();
    // Tour 1 open with four missions done makes battle 2 (group 13) a choice, while tour 0 not
    // begun keeps battle 1 (group 12) closed.
    CurrentPilotRecord.tourStatus[1] = TourOpen;
    CurrentPilotRecord.tourMissions[1] = 4;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Runs([] {
        CurrentPilotRecord.combatGroup = 0;
        NextCombatChoice();
        EXPECT_EQ(CurrentPilotRecord.combatGroup, 1);
        EXPECT_STREQ(GetMissionName(), "CONVOY");
        // Group 1 is craft 1, and its mission gives the player craft 1.
        EXPECT_EQ(Career.playerCraft, 1);
        NextCombatChoice();
        EXPECT_EQ(CurrentPilotRecord.combatGroup, 13) << "craft 5 and battle 1 are not open";
        EXPECT_STREQ(GetMissionName(), "DEMO");
        EXPECT_EQ(Career.playerCraft, 0) << "from the mission file";
        EXPECT_EQ(CountCombatTextLines(), 3);

        // A battle's missions stay among those done.
        const uint8_t next[] = {1, 2, 3, 0};
        for (uint8_t want : next) {
            NextCombatMission();
            EXPECT_EQ(CurrentPilotRecord.combatMission[13], want);
        }
        PreviousCombatMission();
        EXPECT_EQ(CurrentPilotRecord.combatMission[13], 3) << "back from 0: the last one done";
        EXPECT_STREQ(GetMissionName(), "HYPER");
        PreviousCombatChoice();
        EXPECT_EQ(CurrentPilotRecord.combatGroup, 1);

        // A craft's missions wrap over all of them.
        CurrentPilotRecord.combatGroup = 0;
        CurrentPilotRecord.combatMission[0] = 0;
        NextCombatMission();
        EXPECT_EQ(CurrentPilotRecord.combatMission[0], 1);
        EXPECT_STREQ(GetMissionName(), "HYPER");
        NextCombatMission();
        EXPECT_EQ(CurrentPilotRecord.combatMission[0], 0);
        PreviousCombatMission();
        EXPECT_EQ(CurrentPilotRecord.combatMission[0], 1);
    }));
    testing::internal::GetCapturedStderr();
    char line[64];
    GetCombatTextLine(line, sizeof line, 0);
    EXPECT_STREQ(line, "Mission HYPER");

    // Nothing else open: the steps keep the choice.
    CurrentPilotRecord.tourStatus[1] = TourNone;
    // With tour 1 closed and craft 0's text removed, craft 1 is the only choice, so the step keeps
    // group 1.
    std::filesystem::remove(tree.install / "RESOURCE" / "SHIP1.PQD");
    ASSERT_TRUE(Runs([] { FreeCraftTexts(); }));
    Reload();
    CurrentPilotRecord.combatGroup = 1;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Runs([] {
        NextCombatChoice();
        EXPECT_EQ(CurrentPilotRecord.combatGroup, 1);
    }));
    testing::internal::GetCapturedStderr();
    CurrentPilotRecord.combatGroup = 12;
    CurrentPilotRecord.combatMission[12] = 3;
    // GetCombatChoice answers 0 for battle 1, which is not open here, and resets that battle's
    // mission to 0.
    EXPECT_EQ(GetCombatChoice(), 0);
    EXPECT_EQ(CurrentPilotRecord.combatMission[12], 0);
}

TEST_F(ChoicesTest, NumbersInTexts) {
    struct Row {
        const char* text;
        int16_t count;
        bool ok;
        std::vector<int16_t> values;
    };
    // A text is accepted only with exactly count whole numbers in the int16_t range, separated by
    // spaces or tabs, each with at most one leading sign. 32768 is one past the range, and "1-2"
    // runs two numbers together. On failure the first output keeps its old value.
    const Row rows[] = {
        {"0 -40 320", 3, true, {0, -40, 320}},
        {" 1  2\t3 ", 3, true, {1, 2, 3}},
        {"+5 -0 7", 3, true, {5, 0, 7}},
        {"-32768 0 32767", 3, true, {-32768, 0, 32767}},
        {"16 24 304 120", 4, true, {16, 24, 304, 120}},
        {"1 2", 3, false, {}},
        {"1 2 3 4", 3, false, {}},
        {"1 2 x", 3, false, {}},
        {"1.5 2 3", 3, false, {}},
        {"1-2 3 4", 3, false, {}},
        {"32768 0 0", 3, false, {}},
        {"-32769 0 0", 3, false, {}},
        {"99999999999999999999 0 0", 3, false, {}},
        {"- 1 2", 3, false, {}},
        {"", 3, false, {}},
    };
    for (const Row& row : rows) {
        int16_t out[4] = {111, 111, 111, 111};
        EXPECT_EQ(ParseTextNumbers(row.text, out, row.count), row.ok) << row.text;
        if (row.ok) {
            EXPECT_EQ(std::vector<int16_t>(out, out + row.count), row.values) << row.text;
        } else {
            EXPECT_EQ(out[0], 111) << row.text << ": untouched";
        }
    }
    Reload();
    int16_t numbers[3];
    CurrentPilotRecord.trainingCraft = 0;
    // Craft 0's text gives its preview numbers, while craft 3 has no text and gets 0, 0, 30.
    GetTrainingPreviewNumbers(numbers);
    EXPECT_EQ(std::vector<int16_t>(numbers, numbers + 3), (std::vector<int16_t>{0, -1250, 0}));
    CurrentPilotRecord.trainingCraft = 3;  // no text
    GetTrainingPreviewNumbers(numbers);
    EXPECT_EQ(std::vector<int16_t>(numbers, numbers + 3), (std::vector<int16_t>{0, 0, 30}));
    Career.playerCraft = 1;
    // The combat preview follows the player craft: craft 1 gives 0, -1250, 20.
    GetCombatPreviewNumbers(numbers);
    EXPECT_EQ(std::vector<int16_t>(numbers, numbers + 3), (std::vector<int16_t>{0, -1250, 20}));
}

TEST_F(ChoicesTest, TheBlueprintCatalogue) {
    // Each shipset entry gives a name, a second field and then its lines; SHIPSET2.PQD is not
    // written.
    WriteText("SHIPSET1.PQD", "shipset1",
              {{"Raider", "raider", "A raider of the rim.", "Fast."}, {"Hulk", "hulk", "A drifting hulk."}});
    WriteText("SHIPSET3.PQD", "shipset3", {{"Beacon", "beacon", "A beacon."}});
    Reload();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Runs([] {
        LoadShipsetTexts();
        // Twelve craft entries come first, and the three shipset entries follow at 12, 13 and 14.
        // Freeing the shipsets drops the count back to 12.
        EXPECT_EQ(GetCatalogueSize(), 15);
        Career.catalogueIndex = 1;
        // From 1 the step passes the craft that cannot be chosen and lands on the first shipset
        // entry.
        NextBlueprintEntry();
        EXPECT_EQ(Career.catalogueIndex, 12) << "craft 2..11 are not open";
        char text[64];
        GetBlueprintName(text, sizeof text);
        EXPECT_STREQ(text, "Raider");
        EXPECT_EQ(CountBlueprintLines(), 2);
        GetBlueprintLine(text, sizeof text, 1);
        EXPECT_STREQ(text, "Fast.");
        NextBlueprintEntry();
        NextBlueprintEntry();
        GetBlueprintName(text, sizeof text);
        // Index 14 is shipset 3's Beacon, since shipset 2 adds no entries.
        EXPECT_STREQ(text, "Beacon") << "shipset 2 is missing";
        // The step wraps from 14 to 0, and back again.
        NextBlueprintEntry();
        EXPECT_EQ(Career.catalogueIndex, 0);
        PreviousBlueprintEntry();
        EXPECT_EQ(Career.catalogueIndex, 14);
        Career.catalogueIndex = 0;
        GetBlueprintName(text, sizeof text);
        EXPECT_STREQ(text, "Lance (light fighter)");
        EXPECT_EQ(CountBlueprintLines(), 6) << "five lines and the blank last one";
        FreeShipsetTexts();
        EXPECT_EQ(GetCatalogueSize(), 12);
    }));
    testing::internal::GetCapturedStderr();
    char name[64];
    Career.playerCraft = 0;
    // The player craft's name comes from the craft texts, so it is still there after the shipsets
    // are freed.
    GetPlayerCraftName(name, sizeof name);
    EXPECT_STREQ(name, "Lance (light fighter)");
}

}  // namespace
