// The mission map (181): the page-set button's sets by side, the page
// list's buttons, the automatic page advance, the panel slide with the
// buttons following, the status rows, the map player's controls, the
// caption voice lines and scripted runs that leave by the back button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/front/briefmap.h"
#include "game/front/missionmap.h"
#include "game/front/talk.h"
#include "game/sim/goals.h"
#include "game/sound/cdvoice.h"
#include "lib/platform/xlib.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "tests/front/briefing_fixture.h"

namespace {

// Every mission map test starts on the map screen, with the pilot in tour 1 and four of its
// missions done, after the briefing fixture's own setup.
class MissionMapTest : public fronttest::BriefingFixture {
protected:
    void SetUp() override {
        BriefingFixture::SetUp();
        record.current = kMissionMapId;
        CurrentPilotRecord.currentTour = 1;
        CurrentPilotRecord.tourMissions[1] = 4;
    }
};

// NextPageSetAfter takes a set, a side and a screen id. Each row lists the sets that repeated
// calls reach from set 0. On 181 side 0 the calls cycle through 1, 2 and 0. On 134 set 0 is never
// offered again, so side 0 alternates 1 and 2 and sides 1 and 2 stay on their own set.
TEST_F(MissionMapTest, ThePageSetButtonOffersTheSetsOfTheSide) {
    struct Row {
        ScreenId id;
        int16_t side;
        std::vector<int16_t> sets;  // from set 0 on
    };
    const Row rows[] = {
        {181, 0, {1, 2, 0, 1}},
        {181, 1, {1, 0, 1, 0}},
        {181, 2, {2, 0, 2, 0}},
        {134, 0, {1, 2, 1, 2}},
        {134, 1, {1, 1, 1, 1}},
        {134, 2, {2, 2, 2, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.id) + " side " + std::to_string(row.side));
        std::vector<int16_t> sets;
        int16_t set = 0;
        // Each call is fed the set the previous call returned, so the vector records the walk from
        // set 0.
        for (size_t i = 0; i < row.sets.size(); ++i) sets.push_back(set = NextPageSetAfter(set, row.side, row.id));
        EXPECT_EQ(sets, row.sets);
    }
}

TEST_F(MissionMapTest, PageListsAndTheirButtons) {
    ASSERT_TRUE(Runs([] { LoadBriefingForTalk(); }));
    GoalLevelStates = {0, 0, 0};
    CdVoice.speakerLetter = 'i';
    // Set 0: the officer's texts 0, 1, 2 and 4 (3 is empty).
    ASSERT_TRUE(Runs([] { BuildPageList(0); }));
    EXPECT_EQ(MissionMap.entryCount, 4);
    EXPECT_EQ(MissionMap.pageCount, 1);
    MissionMap.pageSet = 1;
    CurrentFrontOptions.speechOn = 1;
    ASSERT_TRUE(Runs([] { MissionMapButtonAction(0, false, 50); }));
    EXPECT_EQ(MissionMap.currentEntry, 3) << "wraps to the last";
    // A step schedules the next automatic page turn kMapPageFrames after the frame it was made in.
    EXPECT_EQ(MissionMap.advanceFrame, 50 + kMapPageFrames);
    EXPECT_EQ(CdVoice.lineNumber, 4);
    ASSERT_TRUE(Runs([] { MissionMapButtonAction(1, false, 60); }));
    EXPECT_EQ(MissionMap.currentEntry, 0) << "wraps to the first";
    ASSERT_TRUE(Runs([] { MissionMapButtonAction(1, false, 60); }));
    EXPECT_EQ(MissionMap.pageCount, 2) << "text 1 has 12 lines";
    // Passing true to button 2 turns back a page and cancels the automatic advance.
    ASSERT_TRUE(Runs([] { MissionMapButtonAction(2, true, 61); }));
    EXPECT_EQ(MissionMap.page, 1) << "back from page 0 to the last";
    EXPECT_EQ(MissionMap.advanceFrame, kMapNever);
    ASSERT_TRUE(Runs([] { MissionMapButtonAction(2, false, 62); }));
    EXPECT_EQ(MissionMap.page, 0) << "past the last page";

    // With nothing listed buttons 0 and 1 do nothing.
    GoalLevelStates = {1, 1, 0};
    ASSERT_TRUE(Runs([] { BuildPageList(3); }));
    EXPECT_EQ(MissionMap.entryCount, 2) << "texts 15 and 17; 16 asks for the secondary goals open";
    // The entry count is forced to 0 and the voice line set to 9 beforehand, so that an untouched
    // entry and line show the buttons did nothing.
    MissionMap.textSet = 1;
    MissionMap.entryCount = 0;
    MissionMap.currentEntry = 0;
    CdVoice.lineNumber = 9;
    ASSERT_TRUE(Runs([] {
        MissionMapButtonAction(0, false, 70);
        MissionMapButtonAction(1, false, 70);
    }));
    EXPECT_EQ(MissionMap.currentEntry, 0);
    EXPECT_EQ(CdVoice.lineNumber, 9);
    ASSERT_TRUE(Runs([] { FreeBriefingTexts(); }));
}

TEST_F(MissionMapTest, PagesAdvanceByThemselvesAndStopAfterTheLast) {
    MissionMap.pageSet = 1;
    MissionMap.pageCount = 2;
    MissionMap.page = 0;
    MissionMap.advanceFrame = 100;
    std::vector<int16_t> pages;
    // The page turns one frame after advanceFrame is reached (at 101, not 100). The turn at 365
    // wraps from the last page back to 0. After that the advance is kMapNever, so frame 1000
    // changes nothing.
    for (int32_t f : {100, 101, 102, 364, 365, 366, 1000}) {
        AdvanceMissionMapPage(f);
        pages.push_back(MissionMap.page);
    }
    EXPECT_EQ(pages, (std::vector<int16_t>{0, 1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(MissionMap.advanceFrame, kMapNever);
    // Not while the map is shown.
    MissionMap.pageSet = 0;
    MissionMap.advanceFrame = 10;
    AdvanceMissionMapPage(20);
    EXPECT_EQ(MissionMap.page, 0);
}

// MissionMapPanelAt gives, for each of seven frames, the panel holder's y and cel, and
// MissionMapPanelTick moves the panel actor. The button's top stays 164 pixels below the panel:
// 207 − 43, 193 − 29, 178 − 14.
TEST_F(MissionMapTest, ThePanelSlidesInAndTheButtonsFollow) {
    std::vector<int16_t> panel, holder, cels, buttonTop;
    ASSERT_TRUE(Runs([&] {
        XResFile* file = OpenResourceFile("map.pqd");
        const XRect whole{0, 0, 200, 320};
        XActor* p = XActDeltLoad("brfpnl", &whole, 0, 0, 20);
        ASSERT_NE(p, nullptr);
        p->user = 0;
        XRect r{};
        ASSERT_TRUE(MissionMapButtonRect(true, 0, &r));
        MissionMap.buttons[0] = XInputCreateNode(nullptr, &r, 0, 0);
        for (int32_t f = 0; f < 7; ++f) {
            int16_t py = 0, hy = 0, hc = 0;
            MissionMapPanelAt(f, &py, &hy, &hc);
            holder.push_back(hy);
            cels.push_back(hc);
            MissionMapPanelTick(p, f);
            panel.push_back(p->y);
            XInpAttrGetRect(MissionMap.buttons[0], &r);
            buttonTop.push_back(r.top);
        }
        // Teardown runs in this order: the input nodes, the actors loaded from the file, then the
        // file.
        XInputDestroyAll();
        MissionMap.buttons[0] = nullptr;
        XActorFreeChain(XActorFirst());
        XResCloseFile(file);
    }));
    EXPECT_EQ(panel, (std::vector<int16_t>{43, 29, 14, 10, 11, 11, 11}));
    EXPECT_EQ(holder, (std::vector<int16_t>{92, 80, 89, 84, 85, 85, 85}));
    EXPECT_EQ(cels, (std::vector<int16_t>{0, 0, 2, 2, 2, 2, 2}));
    EXPECT_EQ(buttonTop, (std::vector<int16_t>{207, 193, 178, 174, 175, 175, 175}));
}

// Each row fixes the current and next page set and whether the briefing runs, then reads the
// status row of every button.
TEST_F(MissionMapTest, StatusRowsByButtonAndState) {
    struct Row {
        int16_t pageSet, nextPageSet;
        bool running;
        std::vector<int16_t> rows;  // buttons 0..5
    };
    const Row rows[] = {
        {0, 1, true, {138, 141, 140, 132, 102, 136}},
        {0, 2, false, {141, 139, 140, 133, 102, 136}},
        {1, 0, true, {129, 130, 131, 134, 102, 136}},
    };
    ASSERT_TRUE(Runs([] { ResetBriefingMap(); }));
    for (const Row& row : rows) {
        MissionMap.pageSet = row.pageSet;
        MissionMap.nextPageSet = row.nextPageSet;
        std::vector<int16_t> got;
        ASSERT_TRUE(Runs([&] {
            // Only a toggle is available, so it is called just when the running state differs from
            // the row's.
            if ((IsBriefingRunning() != 0) != row.running) ToggleBriefingRunning();
            for (int16_t b = 0; b < kMapButtons; ++b) got.push_back(MissionMapStatusRow(b));
        }));
        EXPECT_EQ(got, row.rows);
    }
}

// Button 0 pauses, or restarts when already paused. Button 1 resumes, or restarts when already
// running. Button 2 skips to the next stop, which advances the clock.
TEST_F(MissionMapTest, TheMapPlayersControls) {
    std::vector<int> running;
    int16_t clock = 0, skipped = 0;
    ASSERT_TRUE(Runs([&] {
        const XRect window{18, 13, 167, 307};
        MissionMap.mapNode = XInputCreateNode(nullptr, &window, 0, 0);
        RunBriefingMap(MissionMap.mapNode, nullptr);
        MissionMap.pageSet = 0;
        running.push_back(IsBriefingRunning());
        MissionMapButtonAction(0, false, 1);  // pause
        running.push_back(IsBriefingRunning());
        MissionMapButtonAction(1, false, 2);  // resume
        running.push_back(IsBriefingRunning());
        // The clock is set to 100 so that a restart shows as a smaller clock.
        GetBriefingBlock()->clock = 100;
        MissionMapButtonAction(1, false, 3);  // restart while running
        clock = GetBriefingBlock()->clock;
        running.push_back(IsBriefingRunning());
        MissionMapButtonAction(0, false, 4);  // pause
        MissionMapButtonAction(0, false, 5);  // restart while paused
        running.push_back(IsBriefingRunning());
        MissionMapButtonAction(2, false, 6);  // to the next stop
        skipped = GetBriefingBlock()->clock;
        EndBriefingMap();
        XInputDestroyAll();
        MissionMap.mapNode = nullptr;
    }));
    EXPECT_EQ(running, (std::vector<int>{1, 0, 1, 1, 0}));
    EXPECT_LT(clock, 100) << "restarted";
    EXPECT_GT(skipped, 0);
}

TEST_F(MissionMapTest, CaptionLinesStartWhenTheMapsLineChanges) {
    CdVoice.speakerLetter = 'i';
    CdVoice.lineNumber = 0;
    MissionMap.voiceLineShown = 0;
    std::vector<int16_t> shown;
    ASSERT_TRUE(Runs([&] {
        for (int16_t line : {0, 1, 1, 2}) {
            CdVoice.lineNumber = line;
            MissionMapFrameHook(5);
            shown.push_back(MissionMap.voiceLineShown);
        }
        CdVoice.speakerLetter = 'o';
        CdVoice.lineNumber = 3;
        MissionMapFrameHook(6);
        shown.push_back(MissionMap.voiceLineShown);
    }));
    EXPECT_EQ(shown, (std::vector<int16_t>{0, 1, 1, 2, 2}));
}

TEST_F(MissionMapTest, ScriptedRunsLeaveByTheBackButton) {
    record.palette = palette;
    // Pause, step and play again, then back.
    const Script script = Then(Then(Click(1500, 116, 185), Click(2500, 185, 185)),
                               Then(Click(3500, 150, 185), Click(4500, 232, 185)));
    // Four clicks in turn: pause, step, play, then the back button at x 232. The run leaves the
    // map for 180, having set the battle and mission numbers for the voice.
    EXPECT_EQ(RunScripted(RunMissionMap, script, 181, 180), 180);
    EXPECT_EQ(CdVoice.battleCode, 2);
    EXPECT_EQ(CdVoice.missionNumber, 5);
    // The right button leaves too.
    EXPECT_EQ(RunScripted(RunMissionMap, Click(1500, 232, 185, 2), 181, 180), 180);
    // Button 4's action on 181.
    ASSERT_TRUE(Runs([] {
        XLibResetResult();
        MissionMapButtonAction(4, false, 1);
        EXPECT_EQ(XLibGetResult(), 180);
    }));
}

TEST_F(MissionMapTest, AMissingFileEndsTheGameNamingIt) {
    const std::vector<uint8_t> pilot = Bytes("ACE.KPL");
    std::filesystem::remove(tree.install / "RESOURCE" / "MAP.PQD");
    machine->clearStdout();
    EXPECT_EQ(RunScripted(RunMissionMap, Click(1000, 232, 185), 181, 180), 0);
    EXPECT_NE(machine->stdoutText().find("RESOURCE\\MAP.PQD: the file cannot be opened\n"), std::string::npos)
        << machine->stdoutText();
    EXPECT_EQ(Bytes("ACE.KPL"), pilot);
}

}  // namespace
