// The information pages on a hand-built flight: paging, the training
// course's gate, the single page at a mission's end, the wingman command
// menu with its command carried out in the same frame, the page events of a
// film (applied, refused, cut off by the film's end), and the cockpit view
// brought back afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/flight/cockpit.h"
#include "game/flight/controls.h"
#include "game/flight/filmplay.h"
#include "game/flight/flightinput.h"
#include "game/flight/infopages.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/flight/strings.h"
#include "game/render/frame.h"
#include "game/render/model.h"
#include "game/render/shape.h"
#include "game/sim/mission.h"
#include "tests/flight/cockpit_fixture.h"

namespace {

// ------------------------------------------------------------------ paging

TEST(InfoPageTurn, ResultsTakeThePagesOnOrOut) {
    struct Row {
        const char* name;
        int16_t page;
        int16_t result;
        bool training;
        PageTurn turn;
    };
    const Row rows[] = {
        {"next from the options wraps to the goals", 6, 1, false, {false, 0, 0, 0}},
        {"previous from the goals wraps to the options", 0, -1, false, {false, 6, 1, 0}},
        {"next in the middle", 2, 1, false, {false, 3, 0, 0}},
        {"previous in the middle, backward", 3, -1, false, {false, 2, 1, 0}},
        {"training: next from the options to the list", 6, 1, true, {false, 5, 0, 0}},
        {"training: next from the list to the options", 5, 1, true, {false, 6, 0, 0}},
        {"training: previous from the list to the options", 5, -1, true, {false, 6, 1, 0}},
        {"training: previous from the options to the list", 6, -1, true, {false, 5, 1, 0}},
        {"leave on the command menu: its command", 4, 0, false, {true, 0, 0, 4}},
        {"leave on the map", 1, 0, false, {true, 0, 0, 1}},
        {"cancel: no command", 4, 2, false, {true, 0, 0, kPagesLeftWithoutCommand}},
        {"any other result: no command", 0, 7, false, {true, 0, 0, kPagesLeftWithoutCommand}},
    };
    for (const Row& r : rows) EXPECT_EQ(TurnInfoPage(r.page, r.result, r.training), r.turn) << r.name;
}

// ------------------------------------------------------------------ the command menu

TEST(CommandMenu, KeysAndReleasedButtons) {
    struct Row {
        const char* name;
        int16_t selection;
        uint16_t key;
        uint16_t released;
        CommandMenuStep step;
    };
    const Row rows[] = {
        {"Left: previous page", 3, kFlightKeyLeft, 0, {3, -1, 0}},
        {"Right: next page", 3, kFlightKeyRight, 0, {3, 1, 0}},
        {"Up wraps from the first to the last", 0, kFlightKeyUp, 0, {9, kPageStay, 0}},
        {"'8' as Up", 4, '8', 0, {3, kPageStay, 0}},
        {"Down wraps from the last to the first", 9, kFlightKeyDown, 0, {0, kPageStay, 0}},
        {"'2' as Down", 4, '2', 0, {5, kPageStay, 0}},
        {"Enter takes the 8th character", 5, kFlightKeyEnter, 0, {5, 0, 8}},
        {"Space as Enter", 5, ' ', 0, {5, 0, 8}},
        {"a command key is carried out as it is", 5, 'W', 0, {5, 0, 0}},
        {"Esc cancels", 5, kFlightKeyEsc, 0, {5, 2, 0}},
        {"'Z' cancels", 5, 'Z', 0, {5, 2, 0}},
        {"'w' cancels", 5, 'w', 0, {5, 2, 0}},
        {"F1 cancels", 5, kFlightKeyF1, 0, {5, 2, 0}},
        {"button 1 moves down", 9, 0, 1, {0, kPageStay, 0}},
        {"button 2 takes the 7th character", 2, 0, 2, {2, 0, 7}},
        {"any other key waits", 2, 'x', 0, {2, kPageStay, 0}},
    };
    for (const Row& r : rows) EXPECT_EQ(CommandMenuInput(r.selection, r.key, r.released), r.step) << r.name;
}

TEST(CommandMenu, AShortTextGivesNoCommand) {
    EXPECT_EQ(CommandMenuKey("Order XY: go", 7), 'X');
    EXPECT_EQ(CommandMenuKey("Order XY: go", 8), 'Y');
    EXPECT_EQ(CommandMenuKey("Order X", 7), 'X');
    EXPECT_EQ(CommandMenuKey("Order X", 8), 0);
    EXPECT_EQ(CommandMenuKey("", 7), 0);
    EXPECT_EQ(CommandMenuKey(nullptr, 8), 0);
}

// ------------------------------------------------------------------ page events

PageEvent SampleEvent() {
    PageEvent e;
    e.previousTarget = 7;
    e.currentTarget = 5;
    e.flightKey = 'A';
    e.result = 4;
    e.priorities = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    e.sparkThreshold = 0x3FFF;
    e.spaceDust = 1;
    e.backdrop = 1;
    e.starPointStep = 2;
    e.optionTwo = 3;
    e.vertexLighting = 64;
    e.markings = 1;
    e.detailMode = 0xFFFF;
    e.starCount = 44;
    e.detailBias = 12;
    e.optionsUsed = 1;
    e.unlimitedWarheads = 1;
    e.invulnerability = 0;
    e.collisionDamage = 1;
    e.effectsUnmuted = 20;
    e.effectsVolume = 12;
    e.musicUnmuted = 0;
    e.musicVolume = 16;
    e.voiceVolume = 9;
    return e;
}

TEST(PageEvents, RecordsHoldTheFieldsWhereTheFilmKeepsThem) {
    const PageEventRecords r = EncodePageEvent(SampleEvent());
    // Record 1: four words.
    EXPECT_EQ(r[0], (std::array<uint8_t, 8>{7, 0, 5, 0, 'A', 0, 4, 0}));
    // Records 2 and 3: system 2k in the high byte of word k.
    EXPECT_EQ(r[1], (std::array<uint8_t, 8>{8, 9, 6, 7, 4, 5, 2, 3}));
    EXPECT_EQ(r[2][0], 0);
    EXPECT_EQ(r[2][1], 1);
    // Record 4: the detail nibble 15 for the fine mode.
    EXPECT_EQ(r[3], (std::array<uint8_t, 8>{0xFF, 0x3F, 0x11, 0x32, 64, 0xF1, 44, 12}));
    EXPECT_EQ(r[4], (std::array<uint8_t, 8>{0x11, 0x10, 20, 12, 0, 16, 9, 0}));
    EXPECT_EQ(DecodePageEvent(r, kPageEventRecords), SampleEvent());
}

TEST(PageEvents, TheDetailNibbleIsSigned) {
    PageEventRecords r = EncodePageEvent(SampleEvent());
    const struct {
        uint8_t nibble;
        uint16_t mode;
        bool valid;
    } rows[] = {{0, 0, true}, {1, 1, true}, {15, 0xFFFF, true}, {2, 2, false}, {8, 0xFFF8, false}};
    for (const auto& row : rows) {
        r[3][5] = static_cast<uint8_t>(row.nibble << 4 | 1);
        const PageEvent e = DecodePageEvent(r, kPageEventRecords);
        EXPECT_EQ(e.detailMode, row.mode) << int{row.nibble};
        EXPECT_EQ(PageEventValid(e, kPageEventRecords), row.valid) << int{row.nibble};
    }
}

TEST(PageEvents, ValuesOutsideTheirRangesAreRefused) {
    struct Row {
        const char* name;
        void (*spoil)(PageEvent&);
    };
    const Row rows[] = {
        {"a priority twice", [](PageEvent& e) { e.priorities[3] = e.priorities[4]; }},
        {"a priority of 10", [](PageEvent& e) { e.priorities[0] = 10; }},
        {"space dust 2", [](PageEvent& e) { e.spaceDust = 2; }},
        {"star grid step 0", [](PageEvent& e) { e.starPointStep = 0; }},
        {"option-2 word 5", [](PageEvent& e) { e.optionTwo = 5; }},
        {"vertex lighting 1", [](PageEvent& e) { e.vertexLighting = 1; }},
        {"invulnerability 3", [](PageEvent& e) { e.invulnerability = 3; }},
        {"effects volume 17", [](PageEvent& e) { e.effectsVolume = 17; }},
        {"voice volume 200", [](PageEvent& e) { e.voiceVolume = 200; }},
        {"music switch 17", [](PageEvent& e) { e.musicUnmuted = 17; }},
    };
    EXPECT_TRUE(PageEventValid(SampleEvent(), kPageEventRecords));
    for (const Row& r : rows) {
        PageEvent e = SampleEvent();
        r.spoil(e);
        EXPECT_FALSE(PageEventValid(e, kPageEventRecords)) << r.name;
    }
    // Records not read are not judged.
    PageEvent e = SampleEvent();
    e.voiceVolume = 200;
    EXPECT_TRUE(PageEventValid(e, 4));
}

// ------------------------------------------------------------------ the pages on a flight

class InfoPagesTest : public CockpitTest {
protected:
    void SetUp() override {
        CockpitTest::SetUp();
        StartDevices(true);
    }

    int16_t Pages(int16_t page, const std::vector<std::string>& keys) {
        ScriptFromNow(Keys(keys));
        int16_t result = 99;
        Run([&] { result = RunInfoPages(page); });
        return result;
    }

    // A film of the page event's records, `more` further records after them.
    void Film(const PageEvent& e, uint32_t count) {
        const PageEventRecords r = EncodePageEvent(e);
        film.clear();
        for (const auto& record : r) film.insert(film.end(), record.begin(), record.end());
        FilmPlayback = 1;
        FilmRecord = film.data();
        FilmInputBuffer = film.data();
        FilmRecordCount = count;
        RecordsPlayed = 0;
        RecordsInBuffer = 0;
    }

    std::vector<uint8_t> film;
};

TEST_F(InfoPagesTest, TheTrainingCourseOpensOnlyTheListAndOptions) {
    TrainingFlight = 1;
    FillScreen(0);
    const std::vector<uint8_t> before = Screen();
    for (int16_t page = 0; page <= 4; ++page) {
        EXPECT_EQ(Pages(page, {}), kPagesLeftWithoutCommand) << page;
        EXPECT_EQ(Screen(), before) << page;
    }
    // The list page opens, and leaving it comes back on the cockpit.
    EXPECT_EQ(Pages(kListPage, {"K"}), kListPage);
}

TEST_F(InfoPagesTest, AtTheMissionsEndOnePageIsShown) {
    MissionOver = 1;
    // Right would page on; at the end the first result ends the pages.
    EXPECT_EQ(Pages(kGoalsPage, {"Right"}), kGoalsPage);
    // Enter leaves the goals page at the end of a mission.
    EXPECT_EQ(Pages(kGoalsPage, {"Enter"}), kGoalsPage);
}

TEST_F(InfoPagesTest, PagingFromTheLogThroughDamageControlToTheMenu) {
    // Log -> damage control -> the menu; Enter on the first entry.
    EXPECT_EQ(Pages(kLogPage, {"Right", "Right", "Enter"}), kCommandPage);
    EXPECT_EQ(FlightKey, CommandMenuKey(StringsFileText(kCommandMenuSlot), 8));
    // Back from the menu to damage control, then leave there.
    EXPECT_EQ(Pages(kCommandPage, {"Left", "D"}), kDamagePage);
    EXPECT_EQ(Pages(kCommandPage, {"Esc"}), kPagesLeftWithoutCommand);
}

TEST_F(InfoPagesTest, TheMenusCommandRunsInTheSameFrame) {
    std::vector<std::string> texts = ManifestTexts();
    texts[kCommandMenuSlot + 9] = "Order S";  // button 2 takes 'S'; Enter nothing
    SetStringsFileTexts(texts);
    // Up to the last entry, Enter: a short text gives no command.
    ScriptFromNow(Keys({"Up", "Enter"}));
    Key('Z');
    EXPECT_EQ(FlightKey, 0);
    EXPECT_EQ(Shown(), kNoMessage);
    // Button 2 takes the 7th character, 'S': the reinforcement call is
    // answered in the same frame.
    ScriptFromNow(Keys({"Up", "stick 0 down 2", "stick 0 up 2"}));
    Key('Z');
    EXPECT_EQ(FlightKey, 'S');
    EXPECT_NE(Shown(), kNoMessage);
}

TEST_F(InfoPagesTest, LeavingBringsTheCockpitViewBack) {
    CockpitView.current = 3;
    PlayerCockpit.views[3].kind = 1;
    Pages(kDamagePage, {"Esc"});
    EXPECT_EQ(CockpitView.current, 3);
    EXPECT_EQ(ViewRedrawFlag, 1);
    // An external view comes back as view 18, with the target camera as 20.
    FlightView.externalView = 1;
    Pages(kDamagePage, {"Esc"});
    EXPECT_EQ(CockpitView.current, 18);
    FlightView.targetView = 1;
    Pages(kDamagePage, {"Esc"});
    EXPECT_EQ(CockpitView.current, 20);
}

TEST_F(InfoPagesTest, APlayedEventSetsTargetsPrioritiesAndOptions) {
    Film(SampleEvent(), 100);
    int16_t result = 0;
    Run([&] { result = RunInfoPages(kDamagePage); });
    EXPECT_EQ(result, 4);
    EXPECT_EQ(RecordsPlayed, 5u);
    EXPECT_EQ(FilmRecord, film.data() + 5 * kInputRecordBytes);
    EXPECT_EQ(PreviousTarget, 7);
    EXPECT_EQ(CurrentTarget, 5);
    EXPECT_EQ(FlightKey, 'A');
    for (uint16_t i = 0; i < CraftSystemCount; ++i) EXPECT_EQ(SystemRepairTable[i].priority, 9 - i) << i;
    EXPECT_EQ(ComponentSparkThreshold, 0x3FFF);
    EXPECT_EQ(DetailMode, 0xFFFF);
    EXPECT_EQ(StarPointStep, 2);
    EXPECT_EQ(OptionTwoWord, 3);
    EXPECT_EQ(VertexLightingSwitch, 64);
    EXPECT_EQ(StarCount, 44);
    EXPECT_EQ(DetailBias, 12);
    EXPECT_EQ(OptionsUsedFlag, 1);
    EXPECT_EQ(UnlimitedWarheadsOption, 1);
    EXPECT_EQ(CollisionDamageOption, 1);
    EXPECT_EQ(EffectsUnmuted, 20);
    EXPECT_EQ(MusicUnmuted, 0);
    EXPECT_EQ(MusicVolume, 16);
    EXPECT_EQ(VoiceVolume, 9);
    EXPECT_EQ(FilmPlayback, 1);  // nothing shown, the film goes on
}

TEST_F(InfoPagesTest, ABadPermutationIsRefusedWhole) {
    PageEvent e = SampleEvent();
    e.priorities[9] = 1;  // 1 twice, 0 missing
    Film(e, 100);
    const auto priorities = SystemRepairTable;
    const uint16_t target = CurrentTarget;
    const uint16_t detail = DetailMode;
    int16_t result = 0;
    Run([&] { result = RunInfoPages(kDamagePage); });
    EXPECT_EQ(result, kPagesLeftWithoutCommand);
    EXPECT_EQ(RecordsPlayed, 5u);
    EXPECT_EQ(SystemRepairTable, priorities);
    EXPECT_EQ(CurrentTarget, target);  // record 1 not applied either
    EXPECT_EQ(DetailMode, detail);
}

TEST_F(InfoPagesTest, AnEventPastTheFilmsEndKeepsWhatWasRead) {
    Film(SampleEvent(), 2);  // records 1 and 2 only
    const auto priorities = SystemRepairTable;
    const uint16_t detail = DetailMode;
    int16_t result = 0;
    Run([&] { result = RunInfoPages(kDamagePage); });
    EXPECT_EQ(result, 4);
    EXPECT_EQ(RecordsPlayed, 2u);
    EXPECT_EQ(FilmRecord, film.data() + 2 * kInputRecordBytes);
    EXPECT_EQ(CurrentTarget, 5);
    EXPECT_EQ(SystemRepairTable, priorities);  // half of the priorities are no priorities
    EXPECT_EQ(DetailMode, detail);
    // With nothing left to play, nothing is read.
    RecordsPlayed = 2;
    Run([&] { result = RunInfoPages(kDamagePage); });
    EXPECT_EQ(result, kPagesLeftWithoutCommand);
    EXPECT_EQ(RecordsPlayed, 2u);
}

}  // namespace
