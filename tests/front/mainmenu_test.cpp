// The main menu: the screen as the game runs it (the result preset, no
// frame, nothing left), then the menu made as the screen makes it and run
// without the preset, the pointer moved by a probe, to see the doors, their
// sounds, the caption and the hot-spots; the captions' texts; the missing
// file and resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/flight/pilot.h"
#include "game/front/career.h"
#include "game/front/choices.h"
#include "game/front/gametext.h"
#include "game/front/mainmenu.h"
#include "game/front/pilotfile.h"
#include "lib/platform/xio.h"
#include "lib/present/xactor.h"
#include "lib/present/xcursor.h"
#include "lib/present/xinput.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"
#include "tests/front/opening_fixture.h"

namespace {

using fronttest::OpeningFixture;
using frontsoundtest::Engine;

constexpr int kW = 320;
constexpr int16_t kTour = 1;

class MainMenuTest : public OpeningFixture {
protected:
    void SetUp() override {
        OpeningFixture::SetUp();
        ASSERT_TRUE(Runs([] { LoadCraftTexts(); }));
        Tour(TourOpen, 2);
    }

    // The current pilot in tour 1 with that status and missions done.
    void Tour(uint8_t status, uint8_t done) {
        ASSERT_TRUE(Runs([&] {
            ClearPilotRecord();
            CurrentPilotRecord.currentTour = kTour;
            CurrentPilotRecord.tourStatus[kTour] = status;
            CurrentPilotRecord.tourMissions[kTour] = done;
        }));
    }

    // The menu made and run as the screen does, but without the preset
    // result: the probe sees every frame and moves the pointer (the input
    // step of the next frame sees it); it ends the loop at frame `last`.
    ScreenId RunMenu(int32_t last, std::function<void(int32_t)> probe) {
        ProbeEachFrame([last, probe](int32_t frame) {
            probe(frame);
            if (frame == last) XLibSetResult(1);
        });
        record.current = 110;
        ScreenId next = 0;
        EXPECT_TRUE(Runs([&] {
            XLibResetResult();
            XIoSetPointer(190, 100);
            XResFile* file = MakeMainMenu(&record);
            XViewAddErase();
            XViewEraseAllOff();
            next = RunScreenLoop();
            XViewEraseAllOn();
            XViewClearFrameHook();
            if (XCursorIsVisible() != 0) XCursorHide();
            if (file != nullptr) XResCloseFile(file);
        }));
        return next;
    }

    static int16_t DoorFrame(int16_t door) {
        int16_t index = 0, fraction = 0;
        XActorGetFrame(GetMainMenuState().doors[door], &index, &fraction);
        return index;
    }

    // The hot-spot of that id under the menu's root, or null.
    static XInputNode* HotSpot(int16_t id) {
        for (XInputNode* root = XInputGetRootList(); root != nullptr; root = root->next)
            for (XInputNode* n = root->child; n != nullptr; n = n->next)
                if (n->id == id) return n;
        return nullptr;
    }

};

// Game text row `row`.
std::string TextRow(int16_t row) {
    char text[kGameTextRowBytes];
    CopyGameText(text, sizeof text, row);
    return text;
}

TEST_F(MainMenuTest, TheScreenPassesStraightOnTo180AndLeavesNothing) {
    for (const uint8_t status : {TourOpen, TourNone}) {
        SCOPED_TRACE("tour status " + std::to_string(status));
        Tour(status, 2);
        int frames = 0;
        ProbeEachFrame([&frames](int32_t) { ++frames; });
        Held before{}, after{};
        ASSERT_TRUE(Runs([&] { before = Counters(); }));
        EXPECT_EQ(Run(110, RunMainMenuScreen), kMainMenuResult);
        EXPECT_EQ(frames, 0);
        ASSERT_TRUE(Runs([&] {
            after = Counters();
            EXPECT_EQ(XActorFirst(), nullptr);
            EXPECT_EQ(XInputGetRootList(), nullptr);
            EXPECT_EQ(XIoPointerX(), 190);
            EXPECT_EQ(XIoPointerY(), 100);
            EXPECT_EQ(XCursorIsVisible(), 0);
        }));
        EXPECT_EQ(after.pointers, before.pointers - 1) << "the probe was freed as well";
        EXPECT_EQ(after.handles, before.handles);
        EXPECT_EQ(after.locks, before.locks);
        // The mission stays as it was: no tour step ran.
        EXPECT_EQ(CurrentPilotRecord.tourStatus[kTour], status);
        EXPECT_TRUE(Engine::Of("StartSound").empty());
    }
}

// The test switch leaves the result unset: the same screen waits for the
// player, and a click on a door leads on; a reset turns the switch off.
TEST_F(MainMenuTest, TheTestSwitchKeepsTheMenuWaitingForItsDoors) {
    Tour(TourOpen, 2);
    SetMainMenuTestSwitch(true);
    ScriptFromNow({{400, "mouse down 1"}, {500, "mouse up 1"}});
    int frames = 0;
    ProbeEachFrame([&frames](int32_t frame) {
        if (frame == 0) XIoSetPointer(100, 75);  // door 2: the tour desk
        ++frames;
    });
    EXPECT_EQ(Run(110, RunMainMenuScreen), 160);
    EXPECT_GT(frames, 5) << "frames until the click";
    ResetMainMenuState();
    EXPECT_FALSE(MainMenuTestSwitch());
}

TEST_F(MainMenuTest, AMissingFileOrResourceStillGoesOnTo180) {
    const tools::PqdContainer full = tools::DemoMainMenuContainer();
    struct Row {
        const char* type;
        const char* name;
        std::string message;
    };
    const Row rows[] = {
        {nullptr, nullptr, "RESOURCE\\MAINMENU.PQD: missing\n"},
        {"FILM", "mainmenu", "RESOURCE\\MAINMENU.PQD: no FILM \"mainmenu\"\n"},
        {"DELT", "title", "RESOURCE\\MAINMENU.PQD: no DELT \"title\"\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        if (row.type == nullptr) {
            std::filesystem::remove(tree.install / "RESOURCE" / "MAINMENU.PQD");
        } else {
            Pqd("MAINMENU.PQD", Without(full, row.type, row.name));
        }
        Held before{}, after{};
        ASSERT_TRUE(Runs([&] { before = Counters(); }));
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(110, RunMainMenuScreen), kMainMenuResult);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), row.message);
        ASSERT_TRUE(Runs([&] { after = Counters(); }));
        EXPECT_EQ(after, before);
    }
}

TEST_F(MainMenuTest, AHoveredDoorOpensFrameByFrameAndClosesAfterWithItsSoundsOnce) {
    // Door 3 (volume 64): hovered from the input step of frame 3 to that of
    // frame 9, then left; the hangar door (volume 0, the effects' own)
    // hovered in frames 20 to 21.
    struct Seen {
        int16_t door3, door0;
        std::vector<std::string> lines;  // the sound engine's, this frame
        bool captionShown;
        int16_t hovered;
        std::vector<uint8_t> plate;  // the screen under the caption plate
    };
    std::vector<Seen> seen;
    size_t lines = 0;
    RunMenu(30, [&](int32_t frame) {
        if (frame == 2) XIoSetPointer(240, 77);
        if (frame == 8) XIoSetPointer(190, 100);
        if (frame == 19) XIoSetPointer(90, 40);
        if (frame == 20) XIoSetPointer(190, 100);
        const std::vector<uint8_t> screen = Screen();
        Seen now{DoorFrame(3), DoorFrame(0),
                 std::vector<std::string>(Engine::lines.begin() + std::ptrdiff_t(lines), Engine::lines.end()),
                 XActorIsVisible(GetMainMenuState().caption) != 0, GetMainMenuState().hovered, {}};
        for (int y = 178; y < 194; ++y)
            now.plate.insert(now.plate.end(), screen.begin() + y * kW + 60, screen.begin() + y * kW + 260);
        lines = Engine::lines.size();
        seen.push_back(std::move(now));
    });
    ASSERT_EQ(seen.size(), 31u);

    // Door 3: frames 1, 2, 3, 4 and then at its last cel while hovered;
    // back one a frame after, to 0.
    const std::vector<int16_t> door3 = {0, 0, 0, 1, 2, 3, 4, 4, 4, 3, 2, 1, 0, 0};
    for (size_t f = 0; f < door3.size(); ++f) EXPECT_EQ(seen[f].door3, door3[f]) << "frame " << f;
    // The door sound as it left frame 0, the closing sound as it came back,
    // each once, with the door's volume.
    for (size_t f = 0; f < 20; ++f) {
        const std::vector<std::string>& l = seen[f].lines;
        const size_t starts = size_t(std::count_if(l.begin(), l.end(), [](const std::string& s) {
            return s.rfind("StartSound", 0) == 0;
        }));
        EXPECT_EQ(starts, f == 3 || f == 12 ? 1u : 0u) << "frame " << f;
        if (starts == 1) {
            EXPECT_NE(l.back().find(",0x600,64)"), std::string::npos) << "frame " << f;
        }
    }
    // The hangar door opens one frame and closes, its volume the effect's.
    EXPECT_EQ(seen[20].door0, 1);
    EXPECT_EQ(seen[21].door0, 0);
    for (size_t f : {size_t(20), size_t(21)}) {
        ASSERT_EQ(seen[f].lines.size(), 2u) << ::testing::PrintToString(seen[f].lines);
        EXPECT_EQ(seen[f].lines[1].find("0x600"), std::string::npos);
    }
    // Door 1 has no hot-spot; none other moved.
    ASSERT_TRUE(Runs([] { EXPECT_EQ(HotSpot(1), nullptr); }));

    // The caption: shown while a hot-spot is hovered, naming it; its text
    // over a shadow on the plate (seen on the screen a frame later), and
    // the plate gone again after.
    EXPECT_FALSE(seen[2].captionShown);
    EXPECT_TRUE(seen[3].captionShown);
    EXPECT_EQ(seen[3].hovered, 3);
    EXPECT_TRUE(seen[8].captionShown);
    EXPECT_FALSE(seen[9].captionShown);
    EXPECT_TRUE(seen[20].captionShown);
    EXPECT_EQ(seen[20].hovered, 0);
    const std::vector<uint8_t>& plate = seen[5].plate;
    EXPECT_GT(std::count(plate.begin(), plate.end(), 15), 20);
    EXPECT_GT(std::count(plate.begin(), plate.end(), 16), 20);
    EXPECT_EQ(seen[12].plate, seen[2].plate);
    EXPECT_NE(seen[5].plate, seen[2].plate);
}

TEST_F(MainMenuTest, AClickOnADoorLeadsToItsScreenAndTheHangarDoorToTheToursNextMission) {
    struct Row {
        const char* what;
        uint8_t status, done;
        int16_t x, y;
        ScreenId next;
    };
    const int16_t missions = [&] {
        int16_t n = 0;
        EXPECT_TRUE(Runs([&] { n = GetTourMissionCount(kTour); }));
        return n;
    }();
    ASSERT_GT(missions, 3);
    const Row rows[] = {
        {"door 2: the tour desk", TourOpen, 2, 100, 75, 160},
        {"door 5: a new demonstration pilot", TourOpen, 2, 10, 120, 101},
        {"door 7: the combat scene", TourOpen, 2, 150, 96, 130},
        {"the hangar: the next mission", TourOpen, 2, 90, 40, 180},
        {"the hangar of a tour with nothing to fly hides itself", TourOpen, uint8_t(missions), 90, 40, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Tour(row.status, row.done);
        ScriptFromNow({{400, "mouse down 1"}, {500, "mouse up 1"}});
        bool hidden = false;
        const ScreenId next = RunMenu(40, [&](int32_t frame) {
            if (frame == 0) XIoSetPointer(row.x, row.y);
            if (frame == 39) hidden = (HotSpot(0)->state & XIN_SHOWN) == 0;
        });
        EXPECT_EQ(next, row.next);
        if (row.next == 180) {
            char name[16];
            ASSERT_TRUE(Runs([&] {
                CurrentPilotRecord.tourMissions[kTour] = row.done;
                GetNextTourMission(name, sizeof name);
            }));
            EXPECT_STREQ(GetMissionName(), name);
            EXPECT_EQ(CurrentPilotRecord.tourStatus[kTour], TourOpen);
        }
        if (row.next == 1) {
            EXPECT_TRUE(hidden);
            EXPECT_EQ(CurrentPilotRecord.tourStatus[kTour], TourComplete);
        }
    }
}

TEST_F(MainMenuTest, TheHangarDoorIsThereOnlyWhileTheTourIsOpenAndKeysAreNotTaken) {
    for (const uint8_t status : {TourNone, TourOpen, TourRepeat, TourComplete}) {
        Tour(status, 2);
        std::vector<int16_t> ids;
        int16_t taken = -1, hoverAfterKey = -1, takenClick = -1;
        RunMenu(0, [&](int32_t) {
            for (XInputNode* root = XInputGetRootList(); root != nullptr; root = root->next)
                for (XInputNode* n = root->child; n != nullptr; n = n->next) ids.push_back(n->id);
            XInputNode* door = HotSpot(4);
            taken = MainMenuHotSpotInput(door, &door->rect, &door->rect, 0x1C0D, 0, 0, 280, 80);
            hoverAfterKey = GetMainMenuState().doorHover[4];
            takenClick = MainMenuHotSpotInput(door, &door->rect, &door->rect, 0, 0, 0, 280, 80);
        });
        std::sort(ids.begin(), ids.end());
        if (status == TourOpen) {
            EXPECT_EQ(ids, (std::vector<int16_t>{0, 2, 3, 4, 5, 6, 7}));
        } else {
            EXPECT_EQ(ids, (std::vector<int16_t>{2, 3, 4, 5, 6, 7})) << "status " << int(status);
        }
        EXPECT_EQ(taken, 0);
        EXPECT_EQ(hoverAfterKey, 0);
        EXPECT_EQ(takenClick, 1);
    }
}

TEST_F(MainMenuTest, TheCaptionsNameEachDoor) {
    struct Row {
        const char* what;
        int16_t id;
        uint8_t tour;
        uint8_t statuses[4];  // of tours 0..3 (the demo's tours with texts)
        std::string (*expected)();
        int16_t tourAfter;
    };
    const Row rows[] = {
        {"hangar", 0, 1, {0, 1, 0, 0}, [] { return TextRow(43) + " " + TextRow(46 + 1); }, 1},
        {"tour desk, the tour open", 2, 1, {0, 1, 0, 0}, [] { return TextRow(44); }, 1},
        {"tour desk, a tour to choose", 2, 1, {0, 0, 0, 0}, [] { return TextRow(42); }, 1},
        {"tour desk, the search wraps round", 2, 4, {0, 3, 0, 0}, [] { return TextRow(42); }, 0},
        {"tour desk, no tour", 2, 1, {3, 3, 3, 3}, [] { return TextRow(45); }, 1},
        {"blueprints", 3, 1, {0, 1, 0, 0}, [] { return TextRow(37); }, 1},
        {"films", 4, 1, {}, [] { return TextRow(38); }, 1},
        {"new pilot", 5, 1, {}, [] { return TextRow(39); }, 1},
        {"training", 6, 1, {}, [] { return TextRow(40); }, 1},
        {"combat", 7, 1, {}, [] { return TextRow(41); }, 1},
        {"door 1", 1, 1, {}, [] { return TextRow(36); }, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string text, expected;
        ASSERT_TRUE(Runs([&] {
            ClearPilotRecord();
            CurrentPilotRecord.currentTour = row.tour;
            for (int t = 0; t < 4; ++t) CurrentPilotRecord.tourStatus[t] = row.statuses[t];
            char buffer[2 * kGameTextRowBytes];
            GetMainMenuCaption(buffer, sizeof buffer, row.id);
            text = buffer;
            expected = row.expected();
        }));
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(text, expected);
        EXPECT_EQ(CurrentPilotRecord.currentTour, row.tourAfter);
    }
}

}  // namespace
