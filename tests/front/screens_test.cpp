// The screen switch's own steps on the career data: the mission steps on a
// flight outcome the test sets (and the screen shadow the flight left
// stale), the small stream ring around the screens
// that play voice lines, the film viewer's end, the demo pilot and the
// debrief's remap.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/flight/missionflight.h"
#include "game/flight/pilot.h"
#include "game/flight/pilotscore.h"
#include "game/front/career.h"
#include "game/front/driver.h"
#include "game/front/frontopts.h"
#include "game/front/pilotfile.h"
#include "game/front/screens.h"
#include "game/render/vesa.h"
#include "game/sim/goals.h"
#include "lib/platform/xstream.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xpal.h"
#include "tests/front/career_fixture.h"

namespace {

class ScreenSwitchTest : public fronttest::CareerFixture {
protected:
    void SetUp() override {
        CareerFixture::SetUp();
        Shell = &GameDriver.shell;
        UseDriverStreams();
    }

    // The screen shadow known to show the screen, as after a show.
    static void ShadowInSync() {
        XCanvasShadowEnable();
        XCanvasShadowValidate();
        ASSERT_EQ(XCanvasShadowInSync(), 1);
    }

    // The score of the pilot file's current copy.
    uint32_t SavedScore() {
        PilotRecord saved;
        const std::vector<uint8_t> bytes = Bytes("DEMO.KPL");
        EXPECT_TRUE(ReadRecord(bytes.data(), bytes.size(), saved));
        return saved.scoreTotal;
    }
};

TEST_F(ScreenSwitchTest, MissionStepsFollowTheFlightsOutcome) {
    struct Row {
        const char* what;
        uint8_t endCode;
        uint8_t primaryGoals;
        uint32_t score;     // the record afterwards
        bool lossesStored;  // the flight's losses taken into the record
        ScreenId next;
    };
    const Row rows[] = {
        {"won: the results stored", 3, 1, 222, true, 191},
        {"not won, back: the record from before the launch", 3, 0, 111, false, 190},
        {"rescued, not won: the same", 2, 0, 111, false, 280},
        {"killed: the record as the flight left it", 0, 1, 222, false, 240},
        {"captured: the same", 1, 0, 222, false, 210},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PilotAfterTheFlight("DEMO");
        ScreenId next = 0;
        ASSERT_TRUE(Runs([&] {
            // No backup is put back after a loss, so that the record shows
            // what the steps kept.
            CurrentFrontOptions.backupBeforeMission = 0;
            Career.missionSide = 0;
            MissionState = row.endCode;
            GoalLevelStates = {row.primaryGoals, 0, 0};
            PersistentLossCounters.fill(0);
            PersistentLossCounters[3] = 9;
            XStreamShutdown();
            ShadowInSync();
            next = FinishMissionFlight();
        }));
        EXPECT_EQ(XCanvasShadowInSync(), 0) << "the flight drew the screen itself";
        EXPECT_EQ(next, row.next);
        EXPECT_EQ(CurrentPilotRecord.scoreTotal, row.score);
        EXPECT_EQ(SavedScore(), row.score) << "the pilot file holds the record shown";
        EXPECT_EQ(CurrentPilotRecord.lossCounters[3], row.lossesStored ? 9 : 0);
        const XStreamView stream = XStreamViewForTest();
        EXPECT_EQ(stream.slots, kDriverRing / XSTREAM_BLOCK) << "the driver's ring after the flight";
    }
}

TEST_F(ScreenSwitchTest, AMissionNotWonButFlownBackIsNotScoredIntoTheServiceRecord) {
    // The flight's scoring wrote its shots and hits into the pilot file; the
    // record from before the launch holds none. Only a won mission keeps
    // them (and a lost pilot, whose record stays as the flight left it).
    struct Row {
        const char* what;
        uint8_t endCode;
        uint8_t primaryGoals;
        uint32_t shots, hits;  // in the record and the file afterwards
    };
    const Row rows[] = {
        {"left with the goals not met", 3, 0, 0, 0},
        {"rescued, not won", 2, 0, 0, 0},
        {"won", 3, 1, 6, 2},
        {"killed", 0, 0, 6, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(Runs([&] {
            SetPilotName("DEMO");
            ClearPilotRecord();
            ASSERT_EQ(SavePilotWithBackup(), 1);
            ASSERT_EQ(WriteTempPilot(), 1);
            // What the flight's scoring leaves in the file.
            FlightTally tally;
            tally.laserShots = 6;
            tally.laserHits = 2;
            FlightKind = FlightKindCampaign;
            ApplyScore(CurrentPilotRecord, tally, 0, 0, false, row.endCode);
            ASSERT_EQ(SavePilot("DEMO"), 1);
            ClearPilotRecord();
            CurrentFrontOptions.backupBeforeMission = 0;
            Career.missionSide = 0;
            MissionState = row.endCode;
            GoalLevelStates = {row.primaryGoals, 0, 0};
            XStreamShutdown();
            FinishMissionFlight();
        }));
        EXPECT_EQ(CurrentPilotRecord.laserShots, row.shots);
        EXPECT_EQ(CurrentPilotRecord.laserHits, row.hits);
        PilotRecord saved;
        const std::vector<uint8_t> bytes = Bytes("DEMO.KPL");
        ASSERT_TRUE(ReadRecord(bytes.data(), bytes.size(), saved));
        EXPECT_EQ(saved.laserShots, row.shots) << "the pilot file";
        EXPECT_EQ(saved.laserHits, row.hits);
    }
}

// The screen as the small ring runs it: what the stream module held.
XStreamView during{};
uint8_t directDuring = 0;
ScreenId RecordStreams(ShellRecord*) {
    during = XStreamViewForTest();
    directDuring = XStreamGetDirect();
    return 180;
}

TEST_F(ScreenSwitchTest, VoiceScreensRunOnTheSmallRing) {
    for (ScreenId id : {123, 133, 134, 181, 182, 183, 191, 192}) {
        const ScreenEntry* entry = FindScreenEntry(id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->steps, SCREEN_STEPS_SMALL_STREAMS) << id;
    }
    struct Row {
        uint8_t kind;
        uint8_t directAfter;
        char driveAfter;
    };
    for (const Row& row : {Row{1, 0, 'D'}, Row{2, 1, 'C'}}) {
        SCOPED_TRACE(int{row.kind});
        InstallKind = row.kind;
        during = XStreamView{};
        ScreenId next = 0;
        ASSERT_TRUE(Runs([&] {
            XStreamSetSource(row.kind == 2 ? 1 : 0, row.kind == 2 ? 'c' : 'd');
            next = RunWithSmallStreams(RecordStreams);
        }));
        EXPECT_EQ(next, 180);
        EXPECT_EQ(during.slots, kSmallRingBytes / XSTREAM_BLOCK);
        EXPECT_EQ(during.readAheadBlocks, kSmallReadAheadBytes / XSTREAM_BLOCK);
        EXPECT_EQ(directDuring, 0) << "voice lines come from the disc";
        EXPECT_EQ(std::toupper(during.driveLetter), 'D');
        const XStreamView after = XStreamViewForTest();
        EXPECT_EQ(after.slots, kDriverRing / XSTREAM_BLOCK);
        EXPECT_EQ(after.readAheadBlocks, kDriverReadAhead / XSTREAM_BLOCK);
        EXPECT_EQ(XStreamGetDirect(), row.directAfter);
        EXPECT_EQ(std::toupper(after.driveLetter), row.driveAfter);
    }
}

TEST_F(ScreenSwitchTest, TheFilmViewerReturnsToTheFilmScreenOnlyAfterAReplay) {
    struct Row {
        uint8_t endCode;
        ScreenId next;
    };
    const Row rows[] = {{14, 140}, {15, 110}, {16, 110}, {3, 110}, {10, 292}, {13, 295}};
    for (const Row& row : rows) {
        SCOPED_TRACE(int{row.endCode});
        ScreenId next = 0;
        ASSERT_TRUE(Runs([&] {
            SetPilotName("DEMO");
            CurrentFrontOptions.displayChoice = 1;
            FlightDisplay.requestedMode = kFlightMode320;  // the viewer's
            MissionState = row.endCode;
            XStreamShutdown();
            ShadowInSync();
            next = FinishFilmViewer();
        }));
        EXPECT_EQ(XCanvasShadowInSync(), 0);
        EXPECT_EQ(next, row.next);
        EXPECT_EQ(FlightDisplay.requestedMode, kFlightMode640) << "the flights' display again";
        EXPECT_EQ(XStreamViewForTest().slots, kDriverRing / XSTREAM_BLOCK);
    }
}

TEST_F(ScreenSwitchTest, TheDriversOwnStepsAndRemaps) {
    LoadTexts();
    ScreenId next = 0;
    // 100 and 101 make the demo pilot and go on to the main menu.
    ASSERT_TRUE(Runs([&] { EXPECT_TRUE(RunScreen(101, &next)); }));
    EXPECT_EQ(next, 110);
    EXPECT_EQ(XLibGetResult(), 110) << "the result the screen's exit reads";
    EXPECT_STREQ(GetMissionName(), "CONVOY");
    // The debrief's 180 makes the demo pilot again (100).
    ASSERT_TRUE(Runs([&] { EXPECT_TRUE(RunScreen(190, &next)); }));
    EXPECT_EQ(next, 100);
    // The briefing room's replay of the intro (110) plays the opening
    // again (6).
    LoadShellResources();
    ScriptFromNow({{1000, "mouse at 100 150"}, {1200, "mouse down 1"}, {1300, "mouse up 1"}, {20000, "stop 7"}});
    ASSERT_TRUE(Runs([&] {
        XPalette* palette = XPalGetList();
        XPalRemove(palette);
        GameDriver.shell.palette = palette;
        GameDriver.shell.current = 180;
        XLibResetResult();
        EXPECT_TRUE(RunScreen(180, &next));
        GameDriver.shell.palette = nullptr;
        XPalFree(palette);
    }));
    EXPECT_EQ(next, 6);
    // No row: nothing runs.
    for (ScreenId id : {0, -1, 1, 5, 9, 292, 295, 300, 910})
        EXPECT_FALSE(RunScreen(id, &next)) << id;
}

}  // namespace
