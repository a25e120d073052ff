// The briefing room: its hot-spots and film actors by mission side, the
// pointer by the previous screen, the pilot-restored dialog, the launch
// codes and what they save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/flight/pilot.h"
#include "game/front/briefing.h"
#include "game/front/briefmap.h"
#include "lib/platform/xlib.h"
#include "lib/present/xactor.h"
#include "lib/present/xfilm.h"
#include "tests/front/briefing_fixture.h"
#include "tools/lib/qen.h"

namespace {

class BriefingScreenTest : public fronttest::BriefingFixture {
protected:
    ScreenId Room(const Script& script, ScreenId current = 180, ScreenId previous = 110) {
        return RunScripted(RunBriefingScreen, script, current, previous);
    }
    // The film's actors that the block hook keeps on a side, by name.
    std::vector<std::string> Actors(int16_t side) {
        Career.missionSide = side;
        std::vector<std::string> names;
        EXPECT_TRUE(Runs([&] {
            XResFile* brief = OpenResourceFile("brief.pqd");
            ASSERT_NE(brief, nullptr);
            const XRect whole{0, 0, 200, 320};
            ASSERT_NE(XFilmLoadEx("brief", &whole, 0, 0, 0, BriefingBlockHook), nullptr);
            for (XActor* a = XActorFirst(); a != nullptr; a = a->next) names.emplace_back(a->name, strnlen(a->name, 8));
            XFilmFreeChain(XFilmGetList());
            XActorFreeChain(XActorFirst());
            XResCloseFile(brief);
        }));
        std::sort(names.begin(), names.end());
        return names;
    }
    // A mission like CONVOY whose player's group carries no warhead and no
    // beam, made current.
    void NoLoadout() {
        tools::QenMission m;
        FlightGroup g = tools::DemoFlightGroup("ALPHA", 5, 1, 0);
        g.playerPlace = 1;
        m.groups.push_back(g);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::QenEncode(m, tools::QenLayout::Newer, bytes, error)) << error;
        Put("MISSION/TEST.QEN", bytes);
        ASSERT_TRUE(Runs([] { ASSERT_TRUE(SetMissionName("TEST")); }));
    }
};

TEST_F(BriefingScreenTest, HotSpotsAndActorsBySide) {
    struct Row {
        int16_t side;
        std::vector<std::string> dropped;
        ScreenId first, second;  // clicks on the talking heads (0: nothing, then replay)
    };
    const std::vector<std::string> all = {"bragent", "brcapt",  "brconsol", "brhatch", "brlamp",
                                          "brlampx", "brofficr", "brroom",  "brsealed", "brshuttr"};
    const Row rows[] = {
        {0, {"brlampx", "brsealed"}, 182, 183},
        {1, {"bragent", "brlamp", "brsealed"}, 182, 0},
        {2, {"brlampx", "brofficr"}, 0, 183},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.side);
        std::vector<std::string> kept;
        for (const std::string& name : all)
            if (std::find(row.dropped.begin(), row.dropped.end(), name) == row.dropped.end()) kept.push_back(name);
        EXPECT_EQ(Actors(row.side), kept);
        // A click on a head that is not there does nothing; replay ends it.
        const ScreenId replay = kReplayIntroScreen;
        EXPECT_EQ(Room(Then(Click(1000, 157, 90), Click(2000, 100, 150))), row.first != 0 ? row.first : replay);
        EXPECT_EQ(Room(Then(Click(1000, 278, 84), Click(2000, 100, 150))), row.second != 0 ? row.second : replay);
    }
}

TEST_F(BriefingScreenTest, ThePointerStartsByThePreviousScreen) {
    struct Row {
        ScreenId previous;
        int16_t side;
        ScreenId next;  // what a click where the pointer starts leads to
    };
    const Row rows[] = {
        {181, 0, 182},  // (160, 90): the first head
        {181, 2, 183},  // (282, 90): the second
        {182, 0, 183},  // (282, 90)
        {182, 1, 275},  // (218, 126): launch
        {183, 0, 275},
        {110, 0, 181},  // (78, 80): the map window
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.previous) + " side " + std::to_string(row.side));
        Career.missionSide = row.side;
        EXPECT_EQ(Room(Click(1000, -1, -1), 180, row.previous), row.next);
    }
}

TEST_F(BriefingScreenTest, TheRestoredDialogComesOnceBeforeThePlayerActs) {
    // 179: the first click (the pointer on OK) closes the dialog, which
    // puts the pointer on launch; the second launches.
    EXPECT_EQ(Room(Then(Click(1000, -1, -1), Click(2000, -1, -1)), 179), 275);
    // 180: no dialog; the pointer on the map window.
    EXPECT_EQ(Room(Click(1000, -1, -1), 180), 181);
    // The dialog's text and button.
    EXPECT_STREQ(GetGameText(97), "Pilot restored from backup");
}

TEST_F(BriefingScreenTest, LaunchCodesSaveThePilotAndWriteTheTemporaryCopy) {
    struct Row {
        const char* what;
        bool loadout;      // CONVOY's warhead and beam, or none
        int16_t scene;     // the launch-scene flag
        int16_t backup;    // the front option
        int x, y;          // the click
        int button;
        ScreenId next;
        bool saved;
    };
    const Row rows[] = {
        {"launch screen", true, 1, 0, 210, 128, 1, 275, true},
        {"launch scene", false, 1, 0, 210, 128, 1, 270, true},
        {"flight, with a backup", false, 0, 1, 210, 128, 2, 4, true},
        {"the map", true, 1, 1, 60, 80, 1, 181, false},
        {"replay, right button", true, 1, 1, 100, 150, 2, 110, false},
        {"a head", true, 1, 1, 157, 90, 1, 182, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.loadout) {
            ASSERT_TRUE(Runs([] { ASSERT_TRUE(SetMissionName("CONVOY")); }));
        } else {
            NoLoadout();
        }
        Career.missionSide = 0;
        Career.launchScene = row.scene;
        CurrentFrontOptions.backupBeforeMission = row.backup;
        std::remove((tree.install / "__TEMP__.KPL").string().c_str());
        ASSERT_TRUE(Runs([] { SaveCurrentPilot(); }));
        const std::vector<uint8_t> before = Bytes("ACE.KPL");
        ASSERT_EQ(before.size(), kPilotFileSize);
        CurrentPilotRecord.currentTour = static_cast<uint8_t>(CurrentPilotRecord.currentTour + 1);
        EXPECT_EQ(Room(Click(1000, row.x, row.y, row.button)), row.next);
        const std::vector<uint8_t> after = Bytes("ACE.KPL");
        ASSERT_EQ(after.size(), kPilotFileSize);
        const bool current = !std::equal(before.begin(), before.begin() + kPilotRecordSize, after.begin());
        const bool backup = !std::equal(before.begin() + kPilotRecordSize, before.end(),
                                        after.begin() + kPilotRecordSize);
        EXPECT_EQ(current, row.saved);
        EXPECT_EQ(backup, row.saved && row.backup != 0);
        EXPECT_EQ(std::filesystem::exists(tree.install / "__TEMP__.KPL"), row.saved);
    }
}

// A missing picture file ends the game naming it; the pilot file stays as
// it was.
TEST_F(BriefingScreenTest, AMissingFileEndsTheGameNamingIt) {
    struct Row {
        const char* file;
        const char* message;
    };
    const Row rows[] = {
        {"BRIEF.PQD", "RESOURCE\\BRIEF.PQD: the file cannot be opened\n"},
        {"PLAYER.PQD", "RESOURCE\\PLAYER.PQD: the file cannot be opened\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        TearDown();
        machine.reset();
        SetUp();
        const std::vector<uint8_t> pilot = Bytes("ACE.KPL");
        std::filesystem::remove(tree.install / "RESOURCE" / row.file);
        machine->clearStdout();
        EXPECT_EQ(Room(Click(1000, 210, 128)), 0);
        EXPECT_NE(machine->stdoutText().find(row.message), std::string::npos) << machine->stdoutText();
        EXPECT_EQ(Bytes("ACE.KPL"), pilot);
    }
}

}  // namespace
