// The goals, damage-control and list pages on a hand-built flight: the goal
// sentences and their groups (states, condition 9, the campaign's hidden
// bonus goals, "---" outside the tables, wrapping), the goals page's
// scrolling, the repair order and priorities, and the list page's moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/flight/flightinput.h"
#include "game/flight/goalpages.h"
#include "game/flight/infopages.h"
#include "game/flight/missionflight.h"
#include "game/flight/pilotscore.h"
#include "game/flight/strings.h"
#include "game/render/ftext.h"
#include "game/sim/arrival.h"
#include "game/sim/component.h"
#include "game/sim/goals.h"
#include "game/sim/mission.h"
#include "game/sim/types.h"
#include "tests/flight/cockpit_fixture.h"

namespace {

// Fixture for the goal, damage-control and list pages. Its SetUp names the enemy group "Red"
// (three Needles, special craft 1) and the player group "Gold" (Darts), and puts every system's
// repair entry at priority equal to its index, intact. The helpers build goals, draw pages inside
// Run and read the composed lines back from GoalPage.
class GoalPagesTest : public CockpitTest {
protected:
    void SetUp() override {
        CockpitTest::SetUp();
        StartDevices(true);
        // Each entry is {priority, status, repair time}: priority i, status 100 (shown as "100%"),
        // no countdown. The tests mark a system down by setting its status to 0.
        for (uint16_t i = 0; i < CraftSystemCount; ++i) SystemRepairTable[i] = {static_cast<uint8_t>(i), 100, 0};
        // The enemy group: three Needles called "Red".
        FlightGroup& red = Mission.groups[kEnemyGroup];
        std::strcpy(red.name, "Red");
        // Three craft make the sentences plural ("the Needles of Red").
        red.craftCount = 3;
        // Special craft 1 is the one conditions 6 and 7 name; it is shown as number 2, as in
        // "Needle Red 2".
        red.specialCraft = 1;
        // The names are set on the craft type, not on the group.
        Name(kEnemyGroup, "Needle");
        std::strcpy(Mission.groups[kPlayerGroup].name, "Gold");
        Name(kPlayerGroup, "Dart");
    }

    // Key events 100 ms apart, so that a capture comes after the drawing
    // before it.
    void SlowKeys(const std::vector<std::string>& keys) {
        // Each key time is scaled by ten to get the 100 ms spacing. ScriptFromNow then plays the
        // events from the current moment.
        auto events = Keys(keys);
        for (auto& e : events) e.first *= 10;
        ScriptFromNow(events);
    }

    // This writes the display name of the group's craft type in the shared CraftType table. Every
    // group of that type shows the new name, which the wrap test relies on when all its groups
    // read "Needle".
    static void Name(uint16_t group, const char* name) {
        CraftType[GetCraftTypeIndex(FlightGroupObjectType(group))].displayName = name;
    }

    // The composed page's lines that are not empty.
    static std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        // Empty lines, such as the blank line that closes each sentence, are dropped. The expected
        // vectors therefore hold only headings and sentences.
        for (size_t i = 0; i < GoalPage.lines.size(); ++i)
            if (!GoalLineText(i).empty()) lines.push_back(GoalLineText(i));
        return lines;
    }

    std::vector<std::string> Compose() {
        // Composition runs on the emulated machine; the page is read back afterwards from
        // GoalPage.
        Run([] { ComposeGoalsPage(); });
        return Lines();
    }

    // One sentence on a fresh page.
    std::string Sentence(uint8_t value, uint8_t condition, uint8_t kind, uint8_t state, uint8_t amount) {
        Run([&] {
            // Font 1 is selected and a fresh page started first, so no line from an earlier
            // sentence is left on the page.
            SelectFlightFont(1);
            StartGoalPage();
            DrawGoalSentence(value, condition, kind, state, amount);
        });
        std::string text;
        // Wrapped lines are joined with no separator. Pieces of text therefore meet as drawn; a
        // state with no table gives "Red---destroyed".
        for (size_t i = 0; i < GoalPage.lines.size(); ++i) text += GoalLineText(i);
        return text;
    }

    static void Goal(uint16_t group, uint8_t level, uint8_t condition, uint8_t amount, uint8_t state) {
        // Level 0 is the primary goal, 1 the secondary and 2 the bonus.
        FlightGroup& g = Mission.groups[group];
        FlightGroupGoal* goals[3] = {&g.primaryGoal, &g.secondaryGoal, &g.bonusGoal};
        *goals[level] = {condition, amount};
        // The goal's record and the group's state for that level are both set; the page reads
        // both.
        FlightGroupStatus[group].goalStates[level] = state;
    }
};

// ------------------------------------------------------------------ goal sentences

TEST_F(GoalPagesTest, SentencesNameTheirObjects) {
    struct Row {
        const char* name;
        uint8_t value, condition, kind, state, amount;
        std::string text;
    };
    // Value 2 with SelectIff reads this name. Its leading mark is dropped, so the row expects
    // "Rebels".
    std::strcpy(Mission.header.sideNames[0], "1Rebels");
    const Row rows[] = {
        {"a group of three", 1, 2, SelectGroup, kGoalPending, 0, "All the Needles of Red must be destroyed"},
        {"a group of one, complete", 0, 4, SelectGroup, kGoalComplete, 2, "Half of the Dart of Gold was captured"},
        {"failed, more than one", 1, 2, SelectGroup, kGoalFailed, 4, "At least one of the Needles of Red could not be destroyed"},
        {"condition 6 names the special craft", 1, 6, SelectGroup, kGoalPending, 0, "All the Needle Red 2 must be resupplied"},
        {"condition 7 starts with its own text", 1, 7, SelectGroup, kGoalPending, 0,
         "All the the craft met by Needle Red 2 must be serviced"},
        {"a side of the mission's own, without its mark", 2, 2, SelectIff, kGoalPending, 0,
         "All the Rebels must be destroyed"},
        {"side 1", 1, 2, SelectIff, kGoalPending, 0, "All the Concord must be destroyed"},
        {"skill level", 4, 2, SelectSkill, kGoalPending, 0, "All the ace pilots must be destroyed"},
        {"every craft", 0, 1, SelectAlways, kGoalComplete, 0, "All the all craft were in the battle area"},
        {"an amount past the table", 1, 2, SelectGroup, kGoalPending, 16, "--- the Needles of Red must be destroyed"},
        {"a kind past the table", 0, 2, 12, kGoalPending, 0, "All the --- must be destroyed"},
        {"a side past 5", 6, 2, SelectIff, kGoalPending, 0, "All the --- must be destroyed"},
        {"a condition past the table", 1, 26, SelectGroup, kGoalPending, 0, "All the Needles of Red must be ---"},
        {"a state of no table", 1, 2, SelectGroup, 3, 0, "All the Needles of Red---destroyed"},
        {"a group that does not exist", 40, 2, SelectGroup, kGoalPending, 0, "All the --- must be destroyed"},
    };
    // Each row draws on a fresh page; the row's name labels any failure.
    for (const Row& r : rows) EXPECT_EQ(Sentence(r.value, r.condition, r.kind, r.state, r.amount), r.text) << r.name;
}

TEST_F(GoalPagesTest, ALongSentenceWrapsAtXSix) {
    // Every group of goal byte 3 named one after the other.
    for (uint16_t g = 2; g < 8; ++g) {
        flightscene::Group(g, 2, 0);
        std::strcpy(Mission.groups[g].name, "Squadron");
        Mission.groups[g].goalGroupByte = 3;
    }
    Run([] {
        SelectFlightFont(1);
        StartGoalPage();
        DrawGoalSentence(3, 2, SelectGoalGroupByte, kGoalPending, 0);
    });
    // The last line is the empty closing line, so at least two text lines above it mean the
    // sentence wrapped.
    ASSERT_GE(GoalPage.lines.size(), 3u);  // wrapped, then the closing new line
    // No text line may reach past the screen width less kWrapMargin.
    const int32_t width = FlightScreen.width - kWrapMargin;
    std::string text;
    // The loop stops before the empty closing line.
    for (size_t i = 0; i + 1 < GoalPage.lines.size(); ++i) {
        const GoalLine& line = GoalPage.lines[i];
        ASSERT_FALSE(line.empty()) << i;
        EXPECT_EQ(line.front().x, kGoalLineX) << i;
        int32_t right = 0;
        // A line's right edge is its last piece's x plus that piece's text width, measured inside
        // Run as the drawing was.
        Run([&] { right = line.back().x + FlightTextWidth(line.back().text.c_str()); });
        EXPECT_LE(right, width) << i;
        text += GoalLineText(i);
    }
    EXPECT_TRUE(GoalPage.lines.back().empty());
    std::string groups = "Needle Squadron";
    for (int n = 0; n < 4; ++n) groups += ", Needle Squadron";
    EXPECT_EQ(text, "All the " + groups + " and Needle Squadron must be destroyed");
}

// ------------------------------------------------------------------ the page's groups

TEST_F(GoalPagesTest, GoalsAreListedByLevelAndStateUnderTheirHeadings) {
    flightscene::Group(2, 2, 0);
    std::strcpy(Mission.groups[2].name, "Blue");
    Goal(kEnemyGroup, 0, 2, 0, kGoalPending);   // primary, pending
    Goal(2, 0, 2, 0, kGoalFailed);              // primary, failed
    // Condition 9 reads "was kept safe". GoalLevelStates[1] = 1 files this goal under SECONDARY
    // GOALS COMPLETE although its own state is pending.
    Goal(kPlayerGroup, 1, 9, 0, kGoalPending);  // secondary, condition 9, its level complete
    GoalLevelStates[1] = 1;
    Goal(2, 2, 4, 0, kGoalComplete);  // bonus, complete
    Goal(kEnemyGroup, 2, 4, 0, kGoalPending);
    Goal(kPlayerGroup, 2, 10, 0, kGoalPending);  // condition 10 is no goal
    // Within a level, failed goals come before pending ones and pending before complete. A heading
    // appears only over a group that has goals, so there is no PRIMARY GOALS COMPLETE and no plain
    // SECONDARY GOALS here.
    const std::vector<std::string> expected = {
        "PRIMARY GOALS FAILED",
        "All the Needle of Blue could not be destroyed",
        "PRIMARY GOALS",
        "All the Needles of Red must be destroyed",
        "SECONDARY GOALS COMPLETE",
        "All the Dart of Gold was kept safe",
        "BONUS GOALS",
        "All the Needles of Red must be captured",
        "BONUS GOALS COMPLETE",
        "All the Needle of Blue was captured",
    };
    EXPECT_EQ(Compose(), expected);
    // Headings are centred, goals drawn from x 6 in their group's colour.
    const GoalLine* heading = nullptr;
    const GoalLine* failed = nullptr;
    for (const GoalLine& line : GoalPage.lines) {
        if (line.empty()) continue;
        // The first non-empty line is the first heading; the second is the failed primary goal
        // beneath it.
        if (heading == nullptr) heading = &line;
        else if (failed == nullptr) failed = &line;
    }
    ASSERT_NE(failed, nullptr);
    EXPECT_TRUE(heading->front().centred);
    EXPECT_EQ(heading->front().colour, 70);
    EXPECT_EQ(failed->front().x, kGoalLineX);
    EXPECT_EQ(failed->front().colour, 75);

    // A campaign flight shows only the complete bonus goals; a level not yet
    // complete shows its condition-9 goal as pending.
    FlightKind = FlightKindCampaign;
    GoalLevelStates[1] = 0;
    const std::vector<std::string> campaign = Compose();
    EXPECT_EQ(std::count(campaign.begin(), campaign.end(), "BONUS GOALS"), 0);
    EXPECT_EQ(std::count(campaign.begin(), campaign.end(), "BONUS GOALS COMPLETE"), 1);
    EXPECT_EQ(std::count(campaign.begin(), campaign.end(), "SECONDARY GOALS"), 1);
}

TEST_F(GoalPagesTest, TheMissionsGoalRecordsGiveOneSentencePerTrigger) {
    // With one loaded goal record, composition reads Mission.goals. Trigger 0 (condition 2, side
    // 0) reads "the Dominion"; trigger 1 has condition 10, which gives no sentence.
    Mission.loadedGoals = 1;
    Mission.header.goalCount = 1;
    Mission.goals[0].triggers[0] = {2, SelectIff, 0, 0};
    Mission.goals[0].triggers[1] = {10, 0, 0, 0};
    const std::vector<std::string> lines = Compose();
    // One heading plus the one sentence.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "All the Dominion must be destroyed");
    // Groups absent at the difficulty are left out.
    Goal(kEnemyGroup, 0, 2, 0, kGoalPending);
    // With a filter of easy only, the group is absent at the fixture's difficulty, so its primary
    // goal adds no lines and the count stays at 2.
    Mission.groups[kEnemyGroup].difficultyFilter = 1;  // easy only
    EXPECT_EQ(Compose().size(), 2u);
}

// ------------------------------------------------------------------ the goals page

TEST(GoalsPageKeys, MovesAndResults) {
    struct Row {
        const char* name;
        int32_t view;
        uint16_t key;
        bool over;
        GoalsPageStep step;
    };
    // With 40 lines and 16 shown, the last view is 40 - 16 = 24. So '3' from 20 gives min(36, 24)
    // = 24, and '9' from 5 gives max(-11, 0) = 0.
    const int32_t total = 40;
    const int32_t shown = 16;
    // Each step is {new view, result}. kPageStay keeps the page, -1 and 1 go to the neighbouring
    // page, and 0 leaves. Enter and Space leave only when the mission is over.
    const Row rows[] = {
        {"Up at the top stays", 0, kFlightKeyUp, false, {0, kPageStay}},
        {"Down one line", 0, kFlightKeyDown, false, {1, kPageStay}},
        {"'8' one line back", 5, '8', false, {4, kPageStay}},
        {"'3' a page on", 5, '3', false, {21, kPageStay}},
        {"'3' stops at the last page", 20, '3', false, {24, kPageStay}},
        {"'9' a page back, not past the top", 5, '9', false, {0, kPageStay}},
        {"Left", 3, kFlightKeyLeft, false, {3, -1}},
        {"Right", 3, kFlightKeyRight, false, {3, 1}},
        {"'g' leaves", 3, 'g', false, {3, 0}},
        {"Enter does nothing while the mission runs", 3, kFlightKeyEnter, false, {3, kPageStay}},
        {"Enter leaves at its end", 3, kFlightKeyEnter, true, {3, 0}},
        {"Space leaves at its end", 3, ' ', true, {3, 0}},
    };
    for (const Row& r : rows) EXPECT_EQ(GoalsPageInput(r.view, r.key, total, shown, r.over), r.step) << r.name;
    // Five lines fit within 16, so the only view is 0.
    EXPECT_EQ(GoalsPageInput(0, kFlightKeyDown, 5, shown, false).view, 0) << "a short page does not move";
}

TEST_F(GoalPagesTest, AOneLineScrollShowsWhatARedrawShows) {
    // 28 groups, each with a pending primary goal, make a page longer than the screen shows, so
    // Down can scroll.
    for (uint16_t g = 2; g < 30; ++g) {
        flightscene::Group(g, 2, 0);
        std::strcpy(Mission.groups[g].name, "Wing");
        Goal(g, 0, 2, 0, kGoalPending);
    }
    GoalsPageLayout layout;
    Run([&] { layout = GoalsPageLayoutOfMode(); });
    SlowKeys({"capture top", "Down", "capture down", "Up", "capture back", "Esc"});
    int16_t result = 99;
    Run([&] { result = DrawGoalsPage(); });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(captures.size(), 3u);
    const size_t width = static_cast<size_t>(FlightScreen.width);
    auto rows = [&](const std::vector<uint8_t>& s, int32_t from, int32_t count) {
        return std::vector<uint8_t>(s.begin() + static_cast<std::ptrdiff_t>(from * width),
                                    s.begin() + static_cast<std::ptrdiff_t>((from + count) * width));
    };
    // Pixel rows in the page area: the number of lines times each line's pixel step.
    const int32_t pageRows = layout.lines * layout.step;
    // Up after Down must restore the page exactly.
    EXPECT_EQ(rows(captures["back"], layout.top, pageRows), rows(captures["top"], layout.top, pageRows));
    // After Down, row r of the page shows what row r + step showed before. The comparison covers
    // all but the last line.
    EXPECT_EQ(rows(captures["down"], layout.top, pageRows - layout.step),
              rows(captures["top"], layout.top + layout.step, pageRows - layout.step));
    // This fails if Down drew nothing new.
    EXPECT_NE(rows(captures["down"], layout.top, pageRows), rows(captures["top"], layout.top, pageRows));
}

TEST_F(GoalPagesTest, TheEndNoticeShowsOnlyWhenTheMissionIsOver) {
    // The notice is drawn in remapped colour 64; the check looks for any pixel of it on the
    // captured page.
    const uint8_t notice = FlightTextColourRemap[64];
    auto hasNotice = [&] {
        SlowKeys({"capture page", "Esc"});
        Run([] { DrawGoalsPage(); });
        const std::vector<uint8_t>& s = captures["page"];
        return std::find(s.begin(), s.end(), notice) != s.end();
    };
    // A cleared screen leaves no pixel of the notice colour from earlier drawing.
    FillScreen(0);
    EXPECT_FALSE(hasNotice());
    MissionOver = 1;
    EXPECT_TRUE(hasNotice());
}

// ------------------------------------------------------------------ damage control

TEST_F(GoalPagesTest, ASystemMadeFirstIsRepairedNext) {
    // Two systems are down. Down systems are listed first by priority, then the intact ones by
    // priority.
    SystemRepairTable[4].status = 0;
    SystemRepairTable[7].status = 0;
    EXPECT_EQ(RepairPageOrder(), (std::array<uint8_t, CraftSystemCount>{4, 7, 0, 1, 2, 3, 5, 6, 8, 9}));
    // System 7 takes priority 0.
    MakeSystemFirst(7);
    EXPECT_EQ(RepairPageOrder(), (std::array<uint8_t, CraftSystemCount>{7, 4, 0, 1, 2, 3, 5, 6, 8, 9}));
    // Those that were ahead of it moved one place back; the rest stay.
    const uint8_t priorities[] = {1, 2, 3, 4, 5, 6, 7, 0, 8, 9};
    for (uint16_t i = 0; i < CraftSystemCount; ++i) EXPECT_EQ(SystemRepairTable[i].priority, priorities[i]) << i;
}

TEST_F(GoalPagesTest, AMissingSystemIsListedLastAndSkipped) {
    // Every capability bit of the ten systems is set except system 2's, so system 2 is missing.
    PlayerCraft().primaryPresent = static_cast<uint16_t>(0x3FF & ~SystemCapabilityBits[2]);
    const auto order = RepairPageOrder();
    EXPECT_EQ(order.back(), 2);
    // A missing system shows "N/A" in colour 65.
    EXPECT_EQ(RepairStateOf(2), (RepairState{"N/A", 65}));
    // Moves step over system 2 in both directions and wrap around the ends.
    EXPECT_EQ(MoveRepairSelection(1, 1), 3);
    EXPECT_EQ(MoveRepairSelection(3, -1), 1);
    EXPECT_EQ(MoveRepairSelection(9, 1), 0);  // past the end wraps, skipping the last line
    EXPECT_EQ(MoveRepairSelection(0, -1), 9);
}

TEST_F(GoalPagesTest, TheStateColumn) {
    struct Row {
        const char* name;
        uint16_t status;
        uint16_t seconds;
        RepairState state;
    };
    const Row rows[] = {
        {"down: the countdown", 0, 125, {"02:05", 74}},
        {"down, long", 0, 6000, {"99:00", 74}},
        {"intact", 100, 0, {"100%", 82}},
        {"damaged", 57, 0, {"57%", 78}},
        {"badly damaged", 5, 0, {"05%", 78}},
    };
    for (const Row& r : rows) {
        SystemRepairTable[6].status = r.status;
        SystemRepairTable[6].repairTime = r.seconds;
        EXPECT_EQ(RepairStateOf(6), r.state) << r.name;
    }
}

TEST_F(GoalPagesTest, ThePageMovesTheSelectionAndReordersTheQueue) {
    SystemRepairTable[4].status = 0;
    SystemRepairTable[7].status = 0;
    // The selection starts on 4 (the first line); Down to 7, Enter.
    ScriptFromNow(Keys({"Down", "Enter", "D"}));
    int16_t result = 99;
    Run([&] { result = RunDamageControl(); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(SystemRepairTable[7].priority, 0);
    EXPECT_EQ(SystemRepairTable[4].priority, 5);
    // Button 2 makes the selected line first; button 1 moves down.
    ScriptFromNow(Keys({"stick 0 down 1", "stick 0 up 1", "stick 0 down 2", "stick 0 up 2", "Right"}));
    Run([&] { result = RunDamageControl(); });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(SystemRepairTable[4].priority, 0);
}

// ------------------------------------------------------------------ the list page

TEST(ListPageKeys, MovesAndResults) {
    struct Row {
        const char* name;
        int16_t selection;
        uint16_t key;
        uint16_t released;
        ListPageStep step;
    };
    // The 48 rows stand in two columns of 24: rows 0 to 23 on the left, 24 to 47 on the right.
    // Right therefore adds 24 (5 to 29), and Down from 23 continues at 24. A key of 0 with a
    // released button stands for the stick.
    const Row rows[] = {
        {"Right on row 5 to row 29", 5, kFlightKeyRight, 0, {29, kPageStay}},
        {"Right in the right column leaves", 29, kFlightKeyRight, 0, {29, 1}},
        {"'6' as Right", 5, '6', 0, {29, kPageStay}},
        {"Left in the right column", 29, kFlightKeyLeft, 0, {5, kPageStay}},
        {"Left in the left column leaves", 5, '4', 0, {5, -1}},
        {"Up from the first row wraps", 0, kFlightKeyUp, 0, {47, kPageStay}},
        {"Down from the last row wraps", 47, '2', 0, {0, kPageStay}},
        {"Down within the left column crosses to the right", 23, kFlightKeyDown, 0, {24, kPageStay}},
        {"'k' leaves", 12, 'k', 0, {12, 0}},
        {"Esc leaves", 12, kFlightKeyEsc, 0, {12, 0}},
        {"button 1 moves down", 3, 0, 1, {4, kPageStay}},
        {"button 2 moves up", 3, 0, 2, {2, kPageStay}},
    };
    for (const Row& r : rows) EXPECT_EQ(ListPageInput(r.selection, r.key, r.released), r.step) << r.name;
}

TEST(ListPageBands, RowsTakeTheirBandsColour) {
    // Each band is checked at its first and last row: 0 to 8 and 17 to 23 in 80, 9 to 10 in 68, 11
    // to 16 in 72, 24 to 32 in 72, 33 to 35 in 68, 36 to 40 in 80 and 41 to 47 in 72. A moved
    // boundary fails.
    const std::vector<std::pair<int16_t, uint8_t>> rows = {{0, 80},  {8, 80},  {9, 68},  {10, 68}, {11, 72}, {16, 72},
                                                           {17, 80}, {23, 80}, {24, 72}, {32, 72}, {33, 68}, {35, 68},
                                                           {36, 80}, {40, 80}, {41, 72}, {47, 72}};
    for (const auto& [row, colour] : rows) EXPECT_EQ(ListRowBackground(row), colour) << row;
}

TEST_F(GoalPagesTest, TheListPageSelectsAcrossColumnsAndLeaves) {
    // The selected row is drawn in remapped colour 70.
    const uint8_t selected = FlightTextColourRemap[70];
    // Five Downs from row 0 reach row 5, and Right crosses to row 29. The second Right, from the
    // right column, leaves the page.
    SlowKeys({"Down", "Down", "Down", "Down", "Down", "Right", "capture right", "Right"});
    int16_t result = 99;
    Run([&] { result = RunListPage(0); });
    EXPECT_EQ(result, 1);
    // The selected row is in the right column.
    const std::vector<uint8_t>& s = captures["right"];
    const int32_t width = FlightScreen.width;
    bool left = false;
    bool right = false;
    // Each pixel of the selection colour is counted by which half of the screen its column is in.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != selected) continue;
        (static_cast<int32_t>(i % static_cast<size_t>(width)) < width / 2 ? left : right) = true;
    }
    EXPECT_FALSE(left);
    EXPECT_TRUE(right);
    // Started in the right column, Right leaves at once.
    ScriptFromNow(Keys({"Right"}));
    Run([&] { result = RunListPage(1); });
    EXPECT_EQ(result, 1);
}

}  // namespace
