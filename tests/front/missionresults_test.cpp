// The mission map's results forms: the training results (123), the combat
// map before the flight (133) and the combat results (134). The kept level
// and marks, the page list with the statistics first, the page sets by
// side, the buttons that leave, the status overlay, the voice files of
// craft and battle choices, and the driver's flight steps of ids 2 and 3
// up to the high-score files the results write.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/flight/pilotscore.h"
#include "game/front/briefmap.h"
#include "game/front/career.h"
#include "game/front/driver.h"
#include "game/front/flightstats.h"
#include "game/front/gametext.h"
#include "game/front/highscore.h"
#include "game/front/missionmap.h"
#include "game/front/screens.h"
#include "game/sim/goals.h"
#include "game/sim/training.h"
#include "game/sound/cdvoice.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xstream.h"
#include "pc/capture.h"
#include "tests/front/briefing_fixture.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/qen.h"

namespace {

// Colours of the demo's results pictures: the inside of the status strip
// and of the combat title plate drawn over it while a status line shows.
constexpr uint8_t kStripColour = 17;
// The overlay test samples the pixel at x 63, y 160: it holds kTitlePlateColour while a status row
// shows and kStripColour once it clears.
constexpr uint8_t kTitlePlateColour = 226;

// The screen through the driver's switch (the small stream ring).
ScreenId ThroughSwitch(ShellRecord* shell) {
    // Runs the shell's current screen through RunScreen, the same path the driver takes, and
    // returns the screen it picks next; a failed run is flagged, and 0 is returned unless
    // RunScreen set a value.
    ScreenId next = 0;
    EXPECT_TRUE(RunScreen(shell->current, &next));
    return next;
}

// Each test starts from the briefing fixture plus a FIVES mission on the host install tree, with
// the driver's stream layout selected.
class MissionResultsTest : public fronttest::BriefingFixture {
protected:
    void SetUp() override {
        BriefingFixture::SetUp();
        // FIVES: CONVOY with five texts in the results' first set, all
        // shown.
        tools::QenMission m = tools::DemoConvoyMission();
        // Answers 10 to 14 get a title and one line each, e.g. "Result 12", so the first text set
        // of the results has five texts to list.
        for (int i = 10; i < 15; ++i) m.briefing.answers[static_cast<size_t>(i)] =
            "Result " + std::to_string(i) + "\nA line of the result.";
        std::vector<uint8_t> bytes;
        std::string error;
        // A failed encode stops SetUp and prints the encoder's message, so no test runs without
        // FIVES.QEN.
        ASSERT_TRUE(tools::QenEncode(m, tools::QenLayout::Newer, bytes, error)) << error;
        // The encoded bytes go under MISSION in the install tree, where SetMissionName("FIVES")
        // looks for them.
        PutHostFile(tree.install / "MISSION" / "FIVES.QEN", std::string(bytes.begin(), bytes.end()));
        UseDriverStreams();
    }

    // The craft choice's completion marks: the first n missions won.
    static void Marks(int16_t choice, int16_t n) {
        // All eight marks of the choice are rewritten, so a lower count clears earlier marks: n 3
        // gives 1,1,1,0,0,0,0,0, n 0 gives none, and n 8 or more gives all.
        for (int16_t m = 0; m < 8; ++m) CurrentPilotRecord.combatWon[choice][m] = m < n ? 1 : 0;
    }
    void Enter(ScreenId id) {
        // The shell's current screen is set to the form's id before entry. An ASSERT failure
        // inside Runs only returns from this helper, and the test then goes on.
        record.current = id;
        ASSERT_TRUE(Runs([id] { EnterMissionMapForm(id); }));
    }

    // Button centres of the results layout.
    static Script Button(int ms, int id, int mouse = 1) {
        // The six buttons share the row y 183, and the index picks the x: Button(1500, 5) clicks
        // (276, 183) at time 1500 with mouse 1, and mouse 2 is the right button.
        const int x[6] = {45, 80, 115, 160, 241, 276};
        return Click(ms, x[id], 183, mouse);
    }
};

// The rows expect the flag exactly when the level goes from below 4 to 4 or more: 3 to 4 and -1 to
// 4 give 1, while 4 to 5 and 3 to 3 give 0.
TEST_F(MissionResultsTest, TheTrainingResultsTurnTheKeptLevelIntoTheBadgeFlag) {
    struct Row {
        int16_t before, after, reached;
    };
    for (const Row& row : {Row{3, 4, 1}, Row{4, 5, 0}, Row{3, 3, 0}, Row{0, 7, 1}, Row{-1, 4, 1}}) {
        SCOPED_TRACE(std::to_string(row.before) + " to " + std::to_string(row.after));
        EXPECT_EQ(ReachedLevel4(row.before, row.after), row.reached);
        // The level before is set through SetTrainingLevelBefore and the level after through the
        // pilot record, so entering form 123 must reach the same flag as the pure function.
        SetTrainingLevelBefore(row.before);
        CurrentPilotRecord.trainingLevel[0] = static_cast<uint8_t>(row.after);
        Enter(123);
        EXPECT_EQ(MissionMap.reachedLevel4, row.reached);
        EXPECT_EQ(MissionMap.isResultScreen, 1);
        EXPECT_EQ(CdVoice.voiceKindLetter, 'd');
    }
}

// In the rows, a gain to a count of 1 to 4 gives the count less one (0 to 4 gives 3, 1 to 2 gives
// 1). No gain, or a count past 4 (4 to 5, 5 to 8), gives 0.
TEST_F(MissionResultsTest, NewMarksFromTheMarksBeforeAndAfterTheFlight) {
    struct Row {
        int16_t before, after, newMarks;
    };
    const Row rows[] = {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {3, 4, 3}, {4, 5, 0}, {0, 4, 3},
                        {2, 2, 0}, {3, 2, 0}, {5, 8, 0}, {0, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.before) + " to " + std::to_string(row.after));
        EXPECT_EQ(NewMarksAfter(row.before, row.after), row.newMarks);
        // Choice 1 is made current so that Marks(1, …) writes the marks the forms read.
        CurrentPilotRecord.combatGroup = 1;
        Marks(1, row.before);
        // Form 133 counts the marks before the flight. Form 134 then compares them with the marks
        // set after, and stores the new count as marksBefore.
        Enter(133);
        EXPECT_EQ(MissionMap.marksBefore, row.before) << "counted before the flight";
        Marks(1, row.after);
        Enter(134);
        EXPECT_EQ(MissionMap.newMarks, row.newMarks);
        EXPECT_EQ(MissionMap.marksBefore, row.after);
        // The statistics' result page names the new mark.
        const StatsPage& page = GetMissionMapStatistics().pages[0];
        // Searches every line of the statistics' first page for the phrase, so its place on the
        // page doesn't matter.
        bool named = false;
        for (int16_t i = 0; i < page.count; ++i)
            named = named || std::string(page.lines[i].text).find("mark for this craft") != std::string::npos;
        EXPECT_EQ(named, row.newMarks != 0);
    }
    // A battle has no marks: none new, the count kept.
    CurrentPilotRecord.combatGroup = 1;
    Marks(1, 3);
    Enter(133);
    // The choice becomes 13 before the next entries. Choice 1's marks move to 4, yet the forms
    // keep the 3 counted earlier and report none new.
    CurrentPilotRecord.combatGroup = 13;
    Marks(1, 4);
    Enter(133);
    Enter(134);
    EXPECT_EQ(MissionMap.newMarks, 0);
    EXPECT_EQ(MissionMap.marksBefore, 3);
}

TEST_F(MissionResultsTest, TheCombatResultsVoiceAndPointerFollowTheOutcome) {
    Career.missionSide = 0;
    // MissionState 3 and side 0 stay fixed, so only the primary goal changes the outcome between
    // rows.
    MissionState = 3;  // back
    struct Row {
        uint8_t primary;
        uint8_t kind;
        int16_t pointerX;
    };
    // A won primary goal gives voice kind 'd' and pointer x 112. A lost one gives 'h' and x 250.
    // Both leave y at 180.
    for (const Row& row : {Row{1, 'd', 112}, Row{0, 'h', 250}}) {
        GoalLevelStates = {row.primary, 0, 0};
        Enter(134);
        EXPECT_EQ(CdVoice.voiceKindLetter, row.kind);
        int16_t x = 0, y = 0;
        ASSERT_TRUE(Runs([&] {
            // Polling first makes the reads return the pointer position the form set on entry.
            XIoPoll();
            x = XIoPointerX();
            y = XIoPointerY();
        }));
        EXPECT_EQ(x, row.pointerX);
        EXPECT_EQ(y, 180);
    }
    Enter(133);
    // Form 133, before the flight, picks voice kind 'b' whatever the goal states.
    EXPECT_EQ(CdVoice.voiceKindLetter, 'b');
}

TEST_F(MissionResultsTest, TheCombatResultsListTheStatisticsFirstNumberedOne) {
    GoalLevelStates = {1, 1, 0};
    // FIVES's briefing is loaded so that its answer texts feed the results' text sets; they are
    // freed at the end of the test.
    ASSERT_TRUE(Runs([] {
        ASSERT_TRUE(SetMissionName("FIVES"));
        LoadBriefingForTalk();
    }));
    Enter(134);
    const int16_t statsPages = GetMissionMapStatistics().pageCount;
    // At least two statistics pages are needed, so that pageCount can tell the statistics entry
    // from a one-page text.
    ASSERT_GE(statsPages, 2);
    struct Row {
        int16_t set;
        std::vector<int16_t> entries;
    };
    // Set 0 (texts 10..14): five texts, the fifth giving way; set 1
    // (texts 15..19): 15 and 17 shown, the statistics after them.
    for (const Row& row : {Row{0, {0, 1, 2, 3, 5}}, Row{1, {0, 2, 5}}}) {
        SCOPED_TRACE(row.set);
        // The speaker letter is fixed before each build, so both sets are built for the same
        // speaker.
        CdVoice.speakerLetter = 'o';
        ASSERT_TRUE(Runs([&] { BuildPageList(row.set); }));
        // Page-list set n is stored as text set n + 2: set 0 gives 2 and set 1 gives 3.
        EXPECT_EQ(MissionMap.textSet, row.set + 2);
        // Entry 5, last in each list, is the statistics. It is made current, so the form opens on
        // it with number 1, though it sits after the texts.
        EXPECT_EQ(std::vector<int16_t>(MissionMap.entries, MissionMap.entries + MissionMap.entryCount), row.entries);
        EXPECT_EQ(MissionMap.currentEntry, MissionMap.entryCount - 1) << "the statistics shown first";
        EXPECT_EQ(MissionMapEntryNumber(), 1);
        EXPECT_EQ(MissionMap.pageCount, statsPages);
    }
    // The next entry is the first text, numbered 2.
    MissionMap.pageSet = 2;
    // Button 1's action on page set 2 moves from the statistics to entry 0. That entry is numbered
    // 2 and has one page.
    ASSERT_TRUE(Runs([] { MissionMapButtonAction(1, false, 10); }));
    EXPECT_EQ(MissionMap.currentEntry, 0);
    EXPECT_EQ(MissionMapEntryNumber(), 2);
    EXPECT_EQ(MissionMap.pageCount, 1);
    ASSERT_TRUE(Runs([] { FreeBriefingTexts(); }));
}

// The statistics' title line names the pilot's difficulty as the options
// read it: a value out of range is normal, never taken round.
TEST_F(MissionResultsTest, TheStatisticsTitleNamesTheDifficultyAsTheOptionsReadIt) {
    struct Row {
        uint8_t stored;
        int16_t row;  // 145 easy, 146 normal, 147 hard
    };
    // 0, 1 and 2 name easy, normal and hard. Every other stored value, 3, 5 and 255 here, names
    // normal.
    for (const Row& row : {Row{0, 145}, Row{1, 146}, Row{2, 147}, Row{3, 146}, Row{5, 146}, Row{255, 146}}) {
        SCOPED_TRACE(int(row.stored));
        CurrentPilotRecord.difficulty = row.stored;
        std::string title, want;
        ASSERT_TRUE(Runs([&] {
            static FlightStatistics stats;
            BuildFlightStatistics(stats, StatsHeading{"CONVOY", 122, 1, 0, 0});
            // The expected title is the mission name followed directly by the game text of the
            // difficulty row, with nothing between.
            title = stats.pages[0].lines[0].text;
            want = std::string("CONVOY") + GetGameText(row.row);
        }));
        EXPECT_EQ(title, want);
    }
}

TEST_F(MissionResultsTest, ThePageSetsOfTheResultsNeverReturnToTheMap) {
    ASSERT_TRUE(Runs([] { LoadBriefingForTalk(); }));
    struct Row {
        int16_t side;
        std::vector<int16_t> sets;  // shown at the start, then after each press
    };
    // Side 0 alternates between sets 1 and 2 on each press; sides 1 and 2 stay on their one set.
    // None of the sides ever shows set 0, the map.
    const Row rows[] = {{0, {1, 2, 1, 2}}, {1, {1, 1, 1, 1}}, {2, {2, 2, 2, 2}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.side);
        Career.missionSide = row.side;
        Enter(134);
        // Pages are started by hand after the entry, with the side taken from the row, so the side
        // passed in decides the sets.
        StartMissionMapPages(134, row.side);
        std::vector<int16_t> sets{MissionMap.pageSet};
        // Side 2 speaks with 'p' and the other sides with 'o'.
        EXPECT_EQ(CdVoice.speakerLetter, row.side == 2 ? 'p' : 'o');
        ASSERT_TRUE(Runs([&] {
            for (int i = 0; i < 3; ++i) {
                // Button 3 is pressed three times, and the set is recorded after each press,
                // giving four values with the first.
                MissionMapButtonAction(3, false, i);
                sets.push_back(MissionMap.pageSet);
            }
        }));
        EXPECT_EQ(sets, row.sets);
    }
    ASSERT_TRUE(Runs([] { FreeBriefingTexts(); }));
    // Before the flight the map comes first, and comes back.
    Career.missionSide = 0;
    Enter(133);
    StartMissionMapPages(133, 0);
    // Form 133 starts on set 0, the map, with set 1 queued next.
    EXPECT_EQ(MissionMap.pageSet, 0);
    EXPECT_EQ(MissionMap.nextPageSet, 1);
}

TEST_F(MissionResultsTest, TheButtonsThatLeave) {
    // The pilot is saved once with choice 0, and these bytes are the baseline to show whether a
    // later button saves.
    CurrentPilotRecord.combatGroup = 0;
    ASSERT_TRUE(Runs([] { SaveCurrentPilot(); }));
    std::vector<uint8_t> saved = Bytes("ACE.KPL");
    // Back from the training results and the combat map.
    EXPECT_EQ(RunScripted(RunMissionMap, Button(1500, 5), 123, 2), 122);
    EXPECT_EQ(RunScripted(RunMissionMap, Button(1500, 5), 133, 131), 132);
    EXPECT_EQ(Bytes("ACE.KPL"), saved) << "nothing saved";
    // Fly (again): the combat flight, the pilot saved first.
    CurrentPilotRecord.combatMission[0] = 1;
    EXPECT_EQ(RunScripted(RunMissionMap, Button(1500, 4), 133, 131), 3);
    EXPECT_NE(Bytes("ACE.KPL"), saved) << "the pilot saved";
    // The baseline is renewed so that the fly press on form 134 must save again to differ.
    saved = Bytes("ACE.KPL");
    CurrentPilotRecord.combatMission[0] = 0;
    EXPECT_EQ(RunScripted(RunMissionMap, Button(1500, 4), 134, 3), 3);
    EXPECT_NE(Bytes("ACE.KPL"), saved);
    // A right click on the back button leaves form 134 for 132 just as a left click does.
    EXPECT_EQ(RunScripted(RunMissionMap, Button(1500, 5, 2), 134, 3), 132) << "the right button too";
    // The training results have only button 5: the others' places do
    // nothing.
    EXPECT_EQ(RunScripted(RunMissionMap, Then(Button(1500, 4), Button(2500, 5)), 123, 2), 122);
}

// Before the flight the page-set button steps from the map to the
// briefing set and on to the intelligence set, each shown in the window.
TEST_F(MissionResultsTest, ThePageSetsShowInTheWindow) {
    struct Look {
        int16_t pageSet, textSet;
        std::vector<uint8_t> window;
    };
    std::vector<Look> looks;
    OnProbe([&] {
        const std::vector<uint8_t> screen = Screen();
        std::vector<uint8_t> window;
        // The window is rows 6 to 154 and columns 13 to 306 of the 320-wide screen, 149 × 294
        // pixels copied row by row.
        for (int y = 6; y < 155; ++y) window.insert(window.end(), &screen[y * 320 + 13], &screen[y * 320 + 307]);
        looks.push_back({MissionMap.pageSet, MissionMap.textSet, window});
    });
    // Probes at 800, 1800 and 2800 fall after the start, after the press at 1000 and after the
    // press at 2000; the back press at 3000 ends the run with 132.
    const Script script = Then(Then(Probe(800), Then(Button(1000, 3), Probe(1800))), Then(Button(2000, 3), Probe(2800)));
    EXPECT_EQ(RunScripted(RunMissionMap, Then(script, Button(3000, 5)), 133, 131), 132);
    ASSERT_EQ(looks.size(), 3u);
    EXPECT_EQ(looks[0].pageSet, 0);
    EXPECT_EQ(looks[1].pageSet, 1);
    EXPECT_EQ(looks[1].textSet, 0);
    EXPECT_EQ(looks[2].pageSet, 2);
    EXPECT_EQ(looks[2].textSet, 1);
    EXPECT_NE(looks[1].window, looks[0].window) << "the briefing texts over the map";
    EXPECT_NE(looks[2].window, looks[1].window) << "the intelligence texts over the briefing texts";
}

// The results' lines (colour 228, highlights 231) on the black of the text
// window: the training form and the combat statistics both show them, and
// they stand out.
TEST_F(MissionResultsTest, TheResultLinesStandOutFromTheWindow) {
    // Uses the WCAG relative luminance of a 0xRRGGBB palette entry, with each channel linearised
    // before weighting.
    auto luminance = [](uint32_t c) {
        auto channel = [](uint32_t v) {
            const double x = static_cast<double>(v & 0xFF) / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c >> 16) + 0.7152 * channel(c >> 8) + 0.0722 * channel(c);
    };
    // Computes the WCAG contrast ratio. White on black gives (1 + 0.05) / (0 + 0.05) = 21, and
    // equal colours give 1.
    auto contrast = [&](uint32_t a, uint32_t b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    struct Look {
        int32_t lines = 0;
        double text = 0, highlight = 0;
    };
    std::vector<Look> looks;
    OnProbe([&] {
        // The indexed capture keeps palette indices, so the colour 228 can be counted as an index
        // and its RGB value taken from the palette.
        const pc::IndexedFrame f = pc::captureIndexed(*machine);
        Look look;
        for (int y = 6; y < 155; ++y)
            for (int x = 13; x < 307; ++x)
                if (f.pixels[static_cast<size_t>(y) * 320 + x] == 228) ++look.lines;
        // Both colours are measured against palette entry 0, the window's black, and each must
        // reach a ratio of at least 7.
        look.text = contrast(f.palette[228], f.palette[0]);
        look.highlight = contrast(f.palette[231], f.palette[0]);
        looks.push_back(look);
    });
    EXPECT_EQ(RunScripted(RunMissionMap, Then(Probe(1000), Button(1500, 5)), 123, 2), 122);
    EXPECT_EQ(RunScripted(RunMissionMap, Then(Probe(1000), Button(1500, 5)), 134, 3), 132);
    ASSERT_EQ(looks.size(), 2u);
    for (size_t i = 0; i < looks.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "training results" : "combat results");
        EXPECT_GT(looks[i].lines, 100);
        EXPECT_GE(looks[i].text, 7.0);
        EXPECT_GE(looks[i].highlight, 7.0);
    }
}

TEST_F(MissionResultsTest, ThePageSetButtonOfTheResultsIsMadeOnlyOnSideZero) {
    std::vector<bool> made;
    // The probe at 1000 records whether button 3 exists while the form is shown.
    OnProbe([&] { made.push_back(MissionMap.buttons[3] != nullptr); });
    for (int16_t side : {0, 1, 2}) {
        Career.missionSide = side;
        EXPECT_EQ(RunScripted(RunMissionMap, Then(Probe(1000), Button(1500, 5)), 134, 3), 132);
    }
    Career.missionSide = 1;
    EXPECT_EQ(RunScripted(RunMissionMap, Then(Probe(1000), Button(1500, 5)), 133, 131), 132);
    // Results on side 0 get the button, sides 1 and 2 don't, and form 133 gets it on side 1 too.
    EXPECT_EQ(made, (std::vector<bool>{true, false, false, true}));
}

TEST_F(MissionResultsTest, TheStatusOverlayShowsARowUnderTheTitleThenClears) {
    struct Look {
        int16_t row;
        uint8_t strip;
    };
    std::vector<Look> looks;
    OnProbe([&] { looks.push_back({MissionMap.statusRow, Screen()[160 * 320 + 63]}); });
    // Lost: the pointer starts over the fly-again button.
    MissionState = 3;
    GoalLevelStates = {0, 0, 0};
    const Script script = {
        {1000, "capture probe"},
        {1200, "mouse at 276 183"},    // over the back button
        {1500, "capture probe"},
        {1700, "mouse at 241 183"},    // over fly again
        {2000, "capture probe"},
        {2200, "mouse at 160 80"},     // over the text window
        {3500, "capture probe"},
    };
    EXPECT_EQ(RunScripted(RunMissionMap, Then(script, Button(4000, 5)), 134, 3), 132);
    ASSERT_EQ(looks.size(), 4u);
    // Moving over back shows row 136, and moving back over fly again shows 102. Over the text
    // window the row becomes -1, and the strip pixel returns from the title plate colour to the
    // strip colour.
    const int16_t rows[4] = {102, 136, 102, -1};
    const uint8_t strips[4] = {kTitlePlateColour, kTitlePlateColour, kTitlePlateColour, kStripColour};
    for (size_t i = 0; i < looks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(looks[i].row, rows[i]);
        EXPECT_EQ(looks[i].strip, strips[i]);
    }
    // The rows of the results' buttons.
    struct Row {
        ScreenId id;
        int16_t pageSet, nextPageSet;
        std::vector<int16_t> rows;  // buttons 0..5
    };
    // Forms 134 and 123 share button rows, and 133 has its own. Rows 102 and 136 are buttons 4 and
    // 5 of the results.
    const Row table[] = {
        {133, 0, 1, {138, 141, 140, 132, 137, 135}},
        {134, 1, 2, {129, 130, 131, 133, 102, 136}},
        {123, 2, 2, {129, 130, 131, 133, 102, 136}},
    };
    // The map is reset once, then the shell's screen and page sets are set by hand, so
    // MissionMapStatusRow reads them without entering a form.
    ASSERT_TRUE(Runs([] { ResetBriefingMap(); }));
    for (const Row& row : table) {
        SCOPED_TRACE(row.id);
        record.current = row.id;
        MissionMap.pageSet = row.pageSet;
        MissionMap.nextPageSet = row.nextPageSet;
        std::vector<int16_t> got;
        ASSERT_TRUE(Runs([&] {
            for (int16_t b = 0; b < kMapButtons; ++b) got.push_back(MissionMapStatusRow(b));
        }));
        EXPECT_EQ(got, row.rows);
    }
}

TEST_F(MissionResultsTest, ButtonPicturesOfTheResultsLayout) {
    record.current = 134;
    struct Row {
        int16_t pageSet, nextPageSet;
        bool pressed;
        std::vector<int16_t> cels;  // buttons 0..5
    };
    // On the results, pressing moves buttons 1, 3, 4 and 5 up by 6 (1 to 7, 5 to 11) and buttons 0
    // and 2 up by 3 (12 to 15). Button 3 shows 14 or 17 on set 2.
    const Row rows[] = {
        {1, 2, false, {12, 1, 13, 3, 4, 5}},
        {1, 2, true, {15, 7, 16, 9, 10, 11}},
        {2, 0, false, {12, 1, 13, 14, 4, 5}},
        {2, 0, true, {15, 7, 16, 17, 10, 11}},
    };
    ASSERT_TRUE(Runs([] { ResetBriefingMap(); }));
    for (const Row& row : rows) {
        MissionMap.pageSet = row.pageSet;
        MissionMap.nextPageSet = row.nextPageSet;
        std::vector<int16_t> cels;
        ASSERT_TRUE(Runs([&] {
            for (int16_t b = 0; b < kMapButtons; ++b) cels.push_back(MissionMapButtonCel(b, row.pressed));
        }));
        EXPECT_EQ(cels, row.cels);
    }
    // The map before the flight: lit by the player's state.
    record.current = 133;
    MissionMap.pageSet = 0;
    std::vector<int16_t> cels;
    ASSERT_TRUE(Runs([&] {
        for (int16_t b = 0; b < kMapButtons; ++b) cels.push_back(MissionMapButtonCel(b, false));
        // Toggling the briefing's running state turns buttons 0 and 1 from cels 0 and 7 into 6 and
        // 1.
        ToggleBriefingRunning();
        for (int16_t b = 0; b < 2; ++b) cels.push_back(MissionMapButtonCel(b, false));
    }));
    EXPECT_EQ(cels, (std::vector<int16_t>{0, 7, 2, 3, 4, 5, 6, 1}));
}

TEST_F(MissionResultsTest, VoiceFilesOfCraftAndBattleChoices) {
    struct Row {
        uint8_t choice, mission;
        uint8_t speaker, kind;
        int16_t line;
        const char* file;
    };
    const Row rows[] = {
        {0, 0, 'o', 'b', 1, "\\qendemo\\voice\\fm1\\fm1ob1.voc"},
        {0, 0, 'i', 'b', 2, "\\qendemo\\voice\\fm1\\fm1i2.voc"},
        {0, 0, 'o', 'h', 1, "\\qendemo\\voice\\fm1\\fm1oh1.voc"},
        {13, 2, 'p', 'd', 3, "\\qendemo\\voice\\2m3\\2m3pd3.voc"},
        {4, 7, 'o', 'd', 1, "\\qendemo\\voice\\gm8\\gm8od1.voc"},
    };
    ASSERT_TRUE(Runs([] { ASSERT_TRUE(SetMissionName("DEMO")); }));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        CurrentPilotRecord.combatGroup = row.choice;
        CurrentPilotRecord.combatMission[row.choice] = row.mission;
        CdVoice.lineNumber = 9;
        // SetMissionVoice clears the line number (9 to 0). The row then sets speaker, kind and
        // line for the file name.
        SetMissionVoice(134);
        EXPECT_EQ(CdVoice.lineNumber, 0);
        CdVoice.speakerLetter = row.speaker;
        CdVoice.voiceKindLetter = row.kind;
        CdVoice.lineNumber = row.line;
        char name[80] = {};
        ASSERT_TRUE(CdVoiceFileName(name, sizeof name));
        // The folder and file start with the choice's prefix and then the mission plus one (2
        // gives 3, 7 gives 8). Then come the speaker, the kind and the line, but speaker 'i' gives
        // no kind letter: fm1i2.
        EXPECT_STREQ(name, row.file);
    }
}

TEST_F(MissionResultsTest, FlightStepsOfTrainingAndCombatWriteTheHighScores) {
    ASSERT_TRUE(Runs([] {
        ASSERT_EQ(CreatePilot("DEMO"), 1);
        SetPilotName("DEMO");
        ASSERT_TRUE(SetMissionName("DEMO"));
    }));
    struct Row {
        const char* what;
        ScreenId flight;
        int32_t score;
        ScreenId results, back;
        const char* file;  // written; null: nothing
    };
    const Row rows[] = {
        {"training, 1,500", 2, 1500, 123, 122, "TRAIN.HGH"},
        {"combat", 3, 4200, 134, 132, "SHIP02.HGH"},
        {"training, 0", 2, 0, 123, 122, nullptr},
        {"combat, 0", 3, 0, 134, 132, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Both score files are removed before each row, so any bytes found come from this row's
        // flight.
        for (const char* name : {"TRAIN.HGH", "SHIP02.HGH"}) std::filesystem::remove(Host(name));
        ScreenId results = 0;
        ASSERT_TRUE(Runs([&] {
            CurrentPilotRecord.combatGroup = 1;
            ASSERT_EQ(SavePilot("DEMO"), 1);
            // The pilot is saved with choice 1 and the record cleared. Reading back choice 1 after
            // FinishFlight proves the pilot was reloaded.
            ClearPilotRecord();
            MissionState = 3;
            TrainingScore = row.score;
            TrainingLevel = 2;
            results = FinishFlight(row.flight, MissionState);
        }));
        ASSERT_EQ(results, row.results);
        EXPECT_EQ(CurrentPilotRecord.combatGroup, 1) << "the pilot read back";
        // The results screen goes through the driver's switch, and back must lead to 122 or 132.
        EXPECT_EQ(RunScripted(ThroughSwitch, Button(1500, 5), results, row.flight), row.back);
        EXPECT_EQ(XStreamViewForTest().slots, kDriverRing / XSTREAM_BLOCK) << "the driver's ring again";
        for (const char* name : {"TRAIN.HGH", "SHIP02.HGH"}) {
            const std::vector<uint8_t> bytes = Bytes(name);
            // Any file the row doesn't name, and both files when the score is 0, must read as
            // empty.
            if (row.file == nullptr || std::string(name) != row.file) {
                EXPECT_TRUE(bytes.empty()) << name;
                continue;
            }
            ASSERT_FALSE(bytes.empty()) << name;
            if (row.flight == 2) {
                // Row 0: "DEMO", the score, the level.
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "DEMO");
                // The training record holds the name at 0, the score little-endian at 10 and 11
                // (1500 is bytes DC 05), and the level at 14.
                EXPECT_EQ(bytes[10] | bytes[11] << 8, row.score);
                EXPECT_EQ(bytes[14], 2);
            } else {
                // One record, "DEMO", its entry 0 DEMO's.
                EXPECT_EQ(bytes[0], 1);
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 2)), "DEMO");
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 12)), "DEMO");
                EXPECT_EQ(bytes[22] | bytes[23] << 8, row.score);
            }
        }
    }
}

}  // namespace
