// The way back from a mission: on a flight outcome the test sets, the
// driver's mission steps queue the after-mission states, and the real
// scenes and screens play them one after the other as the driver's loop
// enters, runs and leaves them, with the clicks a player would make on the
// screens that wait for one (the pilot-restored dialog, the talking heads,
// the debrief's continue), up to the briefing room or the opening.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/flight/missionflight.h"
#include "game/flight/pilot.h"
#include "game/flight/pilotscore.h"
#include "game/front/career.h"
#include "game/front/driver.h"
#include "game/front/frontend.h"
#include "game/front/frontopts.h"
#include "game/front/pilotfile.h"
#include "game/front/screens.h"
#include "game/sim/goals.h"
#include "lib/platform/xstream.h"
#include "lib/present/xdialog.h"
#include "tests/front/briefing_fixture.h"
#include "tests/support/democache.h"
#include "tools/lib/demo_opening.h"
#include "tools/lib/demo_scenes.h"

namespace {

class AfterMissionTest : public fronttest::BriefingFixture {
protected:
    void SetUp() override {
        BriefingFixture::SetUp();
        demo_cache::Write("aftermission", tree, [](tools::DemoTree& t) {
            tools::DemoWriteScenes(t);
            tools::DemoWriteOpening(t);
        });
        UseDriverStreams();
        machine->onScriptEvent = [this](const pc::ScriptEvent& event) {
            if (event.kind == pc::ScriptKind::Capture) dialogOpen[event.text] = XDialogIsOpen() != 0;
        };
    }

    // Both records of ACE.KPL.
    std::vector<PilotRecord> SavedRecords() {
        const std::vector<uint8_t> bytes = Bytes("ACE.KPL");
        std::vector<PilotRecord> records(2);
        for (size_t k = 0; k < 2; ++k) {
            const size_t at = k * kPilotRecordSize;
            EXPECT_TRUE(bytes.size() >= at + kPilotRecordSize &&
                        ReadRecord(bytes.data() + at, kPilotRecordSize, records[k]));
        }
        return records;
    }

    // The clicks a state waits for, from its entry on.
    static Script InputOf(ScreenId id) {
        switch (id) {
            case 179:  // OK under the pointer the dialog sets, then the intro door
                return Then(Then({{500, "capture dialog"}}, Click(1000, -1, -1)),
                            Then({{2000, "capture room"}}, Click(2500, 100, 150)));
            case 190: return Click(1000, 160, 80);  // continue
            case 191:
            case 192: return Then(Click(1000, 310, 190), Click(3000, 310, 190));  // the exit row
            default: return {};
        }
    }

    // The mission steps after a flight with this outcome, then the states
    // they lead to as the driver's loop runs them, up to `until` (not
    // entered): the states entered; those that showed frames for a second
    // or more go into `lasting`.
    std::vector<ScreenId> FlyBack(uint8_t endCode, ScreenId until) {
        std::vector<ScreenId> entered;
        lasting.clear();
        ScreenId id = 0;
        if (!Runs([&] {
                MissionState = endCode;
                XStreamShutdown();
                id = FinishMissionFlight();
            }))
            return entered;
        while (id != until && entered.size() < 16) {
            entered.push_back(id);
            Script script = InputOf(id);
            script.emplace_back(60000, "stop 7");  // a state that never ends
            ScriptFromNow(script);
            ScreenId next = 0;
            bool ran = false;
            const int64_t start = machine->now();
            if (!Runs([&] {
                    EnterScreen(id);
                    ran = RunScreen(id, &next);
                    LeaveScreen(id);
                    next = SkipCutScene(next, 1);
                })) {
                ended = true;
                ADD_FAILURE() << "state " << id << " did not end";
                break;
            }
            if (!ran) break;
            if (machine->now() - start >= kOneSecond) lasting.push_back(id);
            id = next;
        }
        return entered;
    }

    static constexpr int64_t kOneSecond = 1'000'000'000;  // ns
    std::vector<ScreenId> lasting;
    std::map<std::string, bool> dialogOpen;
};

TEST_F(AfterMissionTest, TheAfterMissionStatesFollowTheOutcome) {
    struct Row {
        const char* what;
        uint8_t endCode;
        bool backups;        // both backup options on
        uint8_t goals;       // the judged level's state (1 met)
        int16_t side;
        uint8_t orderLevel;  // the secret order's new rank
        std::vector<ScreenId> entered;
        ScreenId until;
        uint32_t score;  // ACE's current record afterwards (the flight saved 222)
    };
    const Row rows[] = {
        {"killed, with both backups: the pilot reverted", 0, true, 1, 0, 0, {240, 179}, 6, 111},
        {"captured, without them: the demo pilot again", 1, false, 1, 0, 0, {210, 101, 110}, 180, 222},
        {"rescued, not won; continue", 2, false, 2, 0, 0, {280, 231, 190, 100, 110}, 180, 111},
        {"won on side 2 with rank 3; continue", 3, false, 1, 2, 3, {284, 390, 402, 420, 192, 190, 100, 110}, 180,
         222},
        {"won on side 0; continue", 3, false, 1, 0, 0, {191, 190, 100, 110}, 180, 222},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PilotAfterTheFlight("ACE");
        dialogOpen.clear();
        CurrentFrontOptions.backupBeforeMission = row.backups ? 1 : 0;
        CurrentFrontOptions.revertAfterDeath = row.backups ? 1 : 0;
        CurrentFrontOptions.cutScenes = 1;
        Career.missionSide = row.side;
        GoalLevelStates = {row.goals, row.goals, 0};
        NewOrderLevel = row.orderLevel;
        const std::vector<ScreenId> entered = FlyBack(row.endCode, row.until);
        ASSERT_FALSE(ended);
        EXPECT_EQ(entered, row.entered);
        // Every scene and screen played; only the demo pilot's step and the
        // main menu pass on at once.
        std::vector<ScreenId> shown;
        for (ScreenId id : row.entered)
            if (id != 100 && id != 101 && id != 110) shown.push_back(id);
        EXPECT_EQ(lasting, shown);
        const std::vector<PilotRecord> saved = SavedRecords();
        EXPECT_EQ(saved[0].scoreTotal, row.score);
        if (row.backups) {
            EXPECT_TRUE(dialogOpen["dialog"]) << "the pilot-restored dialog on entry";
            EXPECT_FALSE(dialogOpen["room"]) << "OK closed it";
            EXPECT_EQ(saved[0], saved[1]) << "the backup put back";
        }
    }
}

// Killed with both backup options on, and the disk refuses the restore's
// write: the pilot is his backup all the same, so that the launch's save
// writes the backup as both copies; the dead pilot never replaces it.
TEST_F(AfterMissionTest, ARestoreTheDiskRefusedIsWrittenByTheNextSave) {
    PilotAfterTheFlight("ACE");
    CurrentFrontOptions.backupBeforeMission = 1;
    CurrentFrontOptions.revertAfterDeath = 1;
    CurrentFrontOptions.cutScenes = 1;
    const std::vector<uint8_t> before = Bytes("ACE.KPL");
    machine->dos().failNth('C', pc::DosFault::Write, 1);
    testing::internal::CaptureStderr();
    const std::vector<ScreenId> entered = FlyBack(0, 6);
    const std::string said = testing::internal::GetCapturedStderr();
    machine->dos().failNth('C', pc::DosFault::Write, 0);
    ASSERT_FALSE(ended);
    EXPECT_EQ(entered, (std::vector<ScreenId>{240, 179}));
    EXPECT_NE(said.find("ACE.kpl: the pilot is not restored"), std::string::npos) << said;
    EXPECT_EQ(Bytes("ACE.KPL"), before) << "the restore was not written";
    EXPECT_EQ(CurrentPilotRecord.scoreTotal, 111u) << "the backup";
    ASSERT_TRUE(Runs([] { ASSERT_EQ(SavePilotWithBackup(), 1); }));  // the launch
    const std::vector<PilotRecord> saved = SavedRecords();
    EXPECT_EQ(saved[0].scoreTotal, 111u);
    EXPECT_EQ(saved[1].scoreTotal, 111u);
}

}  // namespace
