// The combat screen: the steps over the 32 choices and over a battle's
// opened missions, the mission's high scores or the note that it has none,
// the fight preview's paths cycling from a random start, the text nodes
// fading as the launch starts, the launch to the mission map with the
// mission's briefing read and the pilot saved, its backward run on the way
// back, and the files the screen cannot do without.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/front/career.h"
#include "game/front/choicescreen.h"
#include "game/front/choices.h"
#include "game/front/combatscreen.h"
#include "game/front/frontrand.h"
#include "game/front/highscore.h"
#include "game/front/preview.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "tests/front/briefing_fixture.h"
#include "tests/front/choicescreen_checks.h"
#include "tools/lib/demo_combat.h"
#include "tools/lib/demo_preview.h"
#include "tools/lib/demo_training.h"
#include "tools/lib/hgh.h"

namespace {

constexpr int16_t kBattle2 = 13;  // choice of battle 2 (tour 1), which has six missions

class CombatScreenTest : public fronttest::BriefingFixture {
protected:
    void SetUp() override {
        BriefingFixture::SetUp();
        tools::DemoWriteTraining(tree);
        tools::DemoWriteCombat(tree);
        tools::DemoWritePreview(tree);
        CurrentPilotRecord.combatGroup = 0;
        // Battle 2 open with three of its missions flown; battle 3 begun
        // without one.
        CurrentPilotRecord.tourStatus[1] = TourOpen;
        CurrentPilotRecord.tourMissions[1] = 3;
        CurrentPilotRecord.tourStatus[2] = TourOpen;
        CurrentPilotRecord.tourMissions[2] = 0;
    }
    ScreenId Combat(const Script& script, ScreenId id = kCombatScreen) {
        testing::internal::CaptureStderr();
        const ScreenId next = RunScripted(RunCombatScreen, script, id, 130);
        testing::internal::GetCapturedStderr();
        return next;
    }
    static std::pair<int, int> At(int16_t id) {
        const XRect r = id == 0 ? CombatDisplayRect() : CombatNodeRect(id);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static Script ClickOn(int ms, int16_t id) { return Click(ms, At(id).first, At(id).second); }
    static Script Back(int ms) { return ClickOn(ms, kCombatBack); }
    void OnProbe(std::function<void()> look) {
        machine->onScriptEvent = [look](const pc::ScriptEvent& e) {
            if (e.text == "probe") look();
        };
    }
    static Script Probe(int ms) { return {{ms, "capture probe"}}; }
    // Clicks on `id` every 400 ms from `ms`, a probe after each.
    static Script ClicksWithProbes(int ms, int16_t id, int clicks) {
        Script s;
        for (int k = 0; k < clicks; ++k) s = Then(Then(s, ClickOn(ms + 400 * k, id)), Probe(ms + 400 * k + 380));
        return s;
    }
    static int Count(const std::vector<std::string>& names, int16_t effect) {
        int n = 0;
        for (const std::string& name : names) n += name == FrontEffectNames[effect];
        return n;
    }
    static Script MouseOn(int ms, int16_t id) {
        return {{ms, "mouse at " + std::to_string(At(id).first) + " " + std::to_string(At(id).second)}};
    }
    // Pixels of `colour` in the canvas rectangle.
    static int Pixels(int left, int top, int right, int bottom, uint8_t colour) {
        const uint8_t* px = XCanvasActivePixels();
        const int32_t pitch = XCanvasActivePitch();
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += px[y * pitch + x] == colour;
        return n;
    }
};

TEST(CombatScreenTables, PagesStepsAndFades) {
    for (const auto& [from, to] : {std::pair{0, 256}, {255, 256}, {256, 384}, {383, 384}, {384, 639}, {638, 639}})
        EXPECT_EQ(NextCombatPageStart(static_cast<int16_t>(from)), to) << from;
    EXPECT_EQ(CombatPageOf(255), 0);
    EXPECT_EQ(CombatPageOf(383), 1);
    EXPECT_EQ(CombatPageOf(384), 2);
    // A choice step goes back to 128 from the first two pages, a mission
    // step only from the first.
    struct Step {
        int16_t id, from, to;
    };
    for (const Step s : {Step{1, 300, 128}, Step{1, 400, 0}, Step{2, 200, 128}, Step{2, 300, 0}, Step{3, 255, 128},
                         Step{4, 256, 0}})
        EXPECT_EQ(CombatCounterAfterStep(s.id, s.from), s.to) << s.id << " " << s.from;
    const int16_t text[] = {CombatTextColour(-1), CombatTextColour(0), CombatTextColour(4), CombatTextColour(5)};
    EXPECT_EQ(text[0], 31);
    EXPECT_EQ(text[1], 31);
    EXPECT_EQ(text[2], 19);
    EXPECT_EQ(text[3], 0) << "not drawn from the sixth cel";
    // The craft name from t 32 to 207, rising and falling; the captions in
    // 32-frame slots from t 64 to 191.
    EXPECT_EQ(CombatCraftNameColour(31), 0);
    EXPECT_EQ(CombatCraftNameColour(32), 16);
    EXPECT_EQ(CombatCraftNameColour(100), 31);
    EXPECT_EQ(CombatCraftNameColour(207), 16);
    EXPECT_EQ(CombatCraftNameColour(208), 0);
    EXPECT_EQ(CombatCaptionSlot(63), -1);
    EXPECT_EQ(CombatCaptionSlot(64), 0);
    EXPECT_EQ(CombatCaptionSlot(191), 3);
    EXPECT_EQ(CombatCaptionSlot(192), -1);
    EXPECT_EQ(CombatCaptionColour(96), 16) << "a slot's start";
    EXPECT_EQ(CombatCaptionColour(111), 31);
    EXPECT_EQ(CombatCaptionColour(127), 16) << "a slot's end";
}

TEST_F(CombatScreenTest, ChoicesStepOverAllThirtyTwoSkippingThoseNotAllowed) {
    std::vector<int16_t> allowed;
    ASSERT_TRUE(Runs([&] {
        for (int16_t c = 0; c < kChoiceCount; ++c)
            if (IsCraftAvailable(c)) allowed.push_back(c);
    }));
    ASSERT_EQ(allowed, (std::vector<int16_t>{0, 1, kBattle2})) << "craft 5 and battles 1 and 3 are not open";
    struct Seen {
        int choice;
        std::string mission;
        bool shipPicture;  // the player craft's "ship%d" shown
        int16_t counter;
    };
    std::vector<Seen> seen;
    OnProbe([&] {
        char name[16];
        std::snprintf(name, sizeof name, "ship%d", Career.playerCraft + 1);
        XActor* picture = XActorFind(XACTOR_TAG_DELT, name);
        seen.push_back({CurrentPilotRecord.combatGroup, GetMissionName(),
                        picture != nullptr && XActorIsVisible(picture) != 0, GetCombatScreenView().counter});
    });
    Script s = ClicksWithProbes(400, kCombatNextChoice, 3);
    s = Then(s, ClicksWithProbes(1600, kCombatPrevChoice, 2));
    EXPECT_EQ(Combat(Then(s, Back(2500))), 110);
    const std::vector<int> choices = {1, kBattle2, 0, kBattle2, 1};
    ASSERT_EQ(seen.size(), choices.size());
    for (size_t k = 0; k < seen.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(seen[k].choice, choices[k]);
        EXPECT_TRUE(seen[k].shipPicture);
        EXPECT_GE(seen[k].counter, 128) << "back to 128 on the description page";
        EXPECT_LT(seen[k].counter, 160);
    }
    EXPECT_EQ(seen[0].mission, "CONVOY");
    EXPECT_EQ(seen[1].mission, "DEMO") << "battle 2's first mission";
    EXPECT_EQ(Count(Played(), 11), 6) << "one press sound a click, the back button's too";
}

// A held arrow shows its pressed frame; once released, its area shows
// again what it showed before the press, on all four arrows.
TEST_F(CombatScreenTest, AReleasedArrowLooksAsBeforeThePress) {
    std::vector<fronttest::CapturedScreen> shots;
    OnProbe([&] { shots.push_back(Screen()); });
    const Script s = fronttest::ArrowPressesWithProbes(1500, MouseOn);
    EXPECT_EQ(Combat(Then(s, Back(7200))), 110);
    fronttest::ExpectArrowsReleasedAsBefore(shots, CombatNodeRect);
}

// The caption plate names the hovered button; once the pointer leaves the
// buttons it shows the room's plain place again.
TEST_F(CombatScreenTest, TheCaptionGoesWhenThePointerLeavesTheButtons) {
    std::vector<fronttest::CapturedScreen> plates;
    OnProbe([&] {
        const XRect box = fronttest::ChoiceCaptionBox("cscapt");
        plates.push_back(XRectIsEmpty(&box) != 0 ? fronttest::CapturedScreen{} : fronttest::ScreenRegion(Screen(), box));
    });
    // The pointer starts on the launch button.
    EXPECT_EQ(Combat(Then(fronttest::CaptionProbes(1500, MouseOn(2100, kCombatBack)), Back(3100))), 110);
    fronttest::ExpectCaptionsComeAndGo(plates);
}

TEST_F(CombatScreenTest, ABattlesMissionsStayWithinThoseOpened) {
    CurrentPilotRecord.combatGroup = kBattle2;
    CurrentPilotRecord.combatMission[kBattle2] = 0;
    std::vector<int> missions;
    OnProbe([&] { missions.push_back(CurrentPilotRecord.combatMission[kBattle2]); });
    Script s = ClicksWithProbes(400, kCombatNextMission, 4);
    s = Then(s, ClicksWithProbes(2000, kCombatPrevMission, 2));
    EXPECT_EQ(Combat(Then(s, Back(2900))), 110);
    EXPECT_EQ(missions, (std::vector<int>{1, 2, 0, 1, 0, 2})) << "three of six opened: 2 wraps to 0, 0 back to 2";
    EXPECT_STREQ(GetMissionName(), "DEMO") << "battle 2's third mission";
}

TEST_F(CombatScreenTest, TheHighScorePageShowsTheMissionsEntriesOrRow84) {
    Put("ship01.hgh", tools::MissionScoreFileBytes({{"HYPER", {{"ACE", 4200, 7}, {"BEE", 900, 2}}}}));
    const XRect d = CombatDisplayRect();
    struct Look {
        bool noScores;
        int rowSpot;    // colour 31 where row 84 stands
        int entrySpot;  // colour 31 where the first entry's pilot stands
    };
    std::vector<Look> looks;
    OnProbe([&] {
        looks.push_back({GetCombatScreenView().noScores, Pixels(d.left + 64, d.top + 10, d.right, d.top + 20, 31),
                         Pixels(d.left + 4, d.top + 10, d.left + 60, d.top + 20, 31)});
    });
    // The mission DEMO has no record; HYPER has two entries.
    for (uint8_t mission : {0, 1}) {
        CurrentPilotRecord.combatMission[0] = mission;
        EXPECT_EQ(Combat(Then(Then(ClickOn(300, 0), Probe(2400)), Back(2500))), 110);
    }
    ASSERT_EQ(looks.size(), 2u);
    EXPECT_TRUE(looks[0].noScores);
    EXPECT_GT(looks[0].rowSpot, 20) << "\"No scores yet\" in colour 31";
    EXPECT_EQ(looks[0].entrySpot, 0);
    EXPECT_FALSE(looks[1].noScores);
    EXPECT_GT(looks[1].entrySpot, 5) << "ACE, faded in";
    EXPECT_EQ(GetMissionScores().count, 0) << "the scores freed after the loop";
}

TEST_F(CombatScreenTest, ThePreviewPathsCycleThroughFourNumbersFromARandomStart) {
    // Three clicks on the display make a cycle: to the high scores, to the
    // preview (a path loaded), to the end (the next number).
    std::set<int> starts;
    for (uint32_t seed : {7u, 8u, 9u, 10u}) {
        SCOPED_TRACE(seed);
        SetFrontRandomSeed(seed);
        const int start = FrontRandom() & 3;
        starts.insert(start);
        SetFrontRandomSeed(seed);
        std::vector<int16_t> loaded;
        std::vector<bool> path;
        OnProbe([&] {
            loaded.push_back(GetCombatScreenView().pathLoaded);
            path.push_back(HasPreviewPath() && GetPreviewView(kPreviewPathView).enabled != 0);
        });
        Script s;
        for (int cycle = 0; cycle < 5; ++cycle) {
            const int at = 300 + 1200 * cycle;
            s = Then(s, ClickOn(at, 0));
            s = Then(s, ClickOn(at + 400, 0));
            s = Then(s, Probe(at + 750));
            s = Then(s, ClickOn(at + 800, 0));
        }
        EXPECT_EQ(Combat(Then(s, Back(6500))), 110);
        ASSERT_EQ(loaded.size(), 5u);
        for (int cycle = 0; cycle < 5; ++cycle) {
            EXPECT_EQ(loaded[size_t(cycle)], (start + cycle) % 4 + 1) << cycle;
            EXPECT_TRUE(path[size_t(cycle)]) << "\"cmbtfly" << (start + cycle) % 4 + 1 << "\" flies";
        }
    }
    EXPECT_GE(starts.size(), 2u) << "the seeds start at different paths";
}

TEST_F(CombatScreenTest, TheTextNodesFadeAsTheLaunchStarts) {
    std::vector<std::pair<int16_t, int16_t>> seen;  // (cel shown, text colour)
    OnProbe([&] { seen.emplace_back(ChoiceLaunchCelShown(), GetCombatScreenView().textColour); });
    Script s = ClickOn(300, kCombatLaunch);
    for (int ms = 620; ms < 1400; ms += 40) s = Then(s, Probe(ms));
    EXPECT_EQ(Combat(s), kCombatFlightMap);
    bool fading = false, gone = false;
    for (const auto& [cel, colour] : seen) {
        SCOPED_TRACE(cel);
        if (cel < 0) {
            EXPECT_EQ(colour, 31);
        } else if (cel < 5) {
            EXPECT_EQ(colour, 31 - 3 * cel);
            fading = fading || cel > 0;
        } else {
            EXPECT_EQ(colour, 0);
            gone = true;
        }
    }
    EXPECT_TRUE(fading);
    EXPECT_TRUE(gone);
}

TEST_F(CombatScreenTest, TheLaunchLeadsToTheMissionMapWithTheBriefingRead) {
    // Craft 0's mission DEMO: the mission file gives its side and launch
    // scene, which the screen's steps leave as they were.
    CurrentPilotRecord.combatMission[0] = 0;
    int16_t side = 0, scene = 0;
    ASSERT_TRUE(Runs([&] {
        ASSERT_TRUE(SetMissionName("DEMO"));
        ReadPlayerCraft();
        side = Career.missionSide;
        scene = Career.launchScene;
    }));
    Career.missionSide = 9;
    Career.launchScene = 7;
    const std::vector<uint8_t> before = Bytes("ACE.KPL");
    CurrentPilotRecord.currentTour = static_cast<uint8_t>(CurrentPilotRecord.currentTour + 1);
    const Script s = Then(Then(ClickOn(300, kCombatLaunch), ClickOn(700, kCombatNextChoice)), Back(1100));
    frontsoundtest::Engine::lines.clear();
    EXPECT_EQ(Combat(s), kCombatFlightMap);
    EXPECT_EQ(CurrentPilotRecord.combatGroup, 0) << "nothing acts while the launch runs";
    EXPECT_EQ(Career.missionSide, side);
    EXPECT_EQ(Career.launchScene, scene);
    EXPECT_STREQ(GetMissionName(), "DEMO");
    EXPECT_NE(Bytes("ACE.KPL"), before) << "the pilot saved";
    const std::vector<std::string> played = Played();
    EXPECT_EQ(Count(played, 10), 1);
    EXPECT_EQ(Count(played, 16), 1);
    EXPECT_EQ(Count(played, 15), 1) << "the entry sound of 131";
}

TEST_F(CombatScreenTest, TheWayBackPlaysTheLaunchBackwardsWithoutTheEntrySound) {
    std::vector<int16_t> cels;
    OnProbe([&] { cels.push_back(ChoiceLaunchCelShown()); });
    frontsoundtest::Engine::lines.clear();
    EXPECT_EQ(Combat(Then(Then(Then(Probe(200), Probe(400)), Probe(2500)), Back(2600)), kCombatScreenBack), 110);
    ASSERT_EQ(cels.size(), 3u);
    EXPECT_GT(cels[0], cels[1]) << "backwards";
    EXPECT_GE(cels[1], 0);
    EXPECT_EQ(cels[2], -1) << "hidden once played";
    const std::vector<std::string> played = Played();
    EXPECT_EQ(Count(played, 10), 1);
    EXPECT_EQ(Count(played, 16), 1);
    EXPECT_EQ(Count(played, 15), 0);
}

// Once the backward run is over, 132 shows what 131 entered directly
// shows: the room, the arrows, the plates and the buttons come back from
// under the launch animation. The display and the preview below it are
// left out; they run on their own counters.
TEST_F(CombatScreenTest, TheWayBackEndsOnTheScreenAsEnteredDirectly) {
    const XRect display = CombatDisplayRect();
    std::vector<std::vector<uint8_t>> shots;
    OnProbe([&] {
        std::vector<uint8_t> pixels = Screen();
        for (int y = display.top; y < display.bottom; ++y)
            for (int x = display.left; x < display.right; ++x) pixels[size_t(y) * 320 + size_t(x)] = 0;
        shots.push_back(pixels);
    });
    for (ScreenId id : {kCombatScreen, kCombatScreenBack}) {
        SetFrontRandomSeed(5);
        EXPECT_EQ(Combat(Then(Probe(2500), Back(2600)), id), 110) << id;
    }
    ASSERT_EQ(shots.size(), 2u);
    ASSERT_EQ(shots[0].size(), 320u * 200u);
    EXPECT_EQ(shots[1], shots[0]) << "the launch animation's last cel stays over the screen";
}

// A missing file or film ends the game naming it; the pilot file stays.
TEST_F(CombatScreenTest, AMissingFileOrFilmEndsTheGameNamingIt) {
    struct Row {
        const char* file;
        bool filmOnly;  // the file there, without the film
        const char* message;
    };
    const Row rows[] = {
        {"COMBAT.PQD", false, "RESOURCE\\COMBAT.PQD: the file cannot be opened\n"},
        {"TRAIN.PQD", false, "RESOURCE\\TRAIN.PQD: the file cannot be opened\n"},
        {"COMBAT.PQD", true, "RESOURCE\\COMBAT.PQD: FILM \"combat\" cannot be loaded\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        TearDown();
        machine.reset();
        SetUp();
        const std::vector<uint8_t> pilot = Bytes("ACE.KPL");
        const std::filesystem::path path = tree.install / "RESOURCE" / row.file;
        std::filesystem::remove(path);
        if (row.filmOnly) {
            tools::PqdContainer without;
            tools::PqdAdd(without, "PLTT", "cspal", tools::PlttBytes(tools::DemoCombatPalette()));
            tools::DemoWritePqd(tree, path, without, tools::PqdForm::Directory, "");
        }
        machine->clearStdout();
        EXPECT_EQ(Combat(Back(500)), 0);
        EXPECT_NE(machine->stdoutText().find(row.message), std::string::npos) << machine->stdoutText();
        EXPECT_EQ(Bytes("ACE.KPL"), pilot);
    }
}

}  // namespace
