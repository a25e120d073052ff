// The training screen: the level and craft steps, the display's pages and
// the captions of the preview page, the launch animation (nothing acts
// while it runs; it ends in a training flight with the pilot saved and the
// best level kept) and its backward run on the way back, and the high
// scores the screen shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/front/choices.h"
#include "game/front/frontrand.h"
#include "game/front/highscore.h"
#include "game/front/missionmap.h"
#include "game/front/preview.h"
#include "game/front/shell.h"
#include "game/front/trainscreen.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "tests/front/briefing_fixture.h"
#include "tests/front/choicescreen_checks.h"
#include "tools/lib/demo_preview.h"
#include "tools/lib/demo_training.h"
#include "tools/lib/hgh.h"

namespace {

class TrainingScreenTest : public fronttest::BriefingFixture {
protected:
    void SetUp() override {
        BriefingFixture::SetUp();
        tools::DemoWriteTraining(tree);
        tools::DemoWritePreview(tree);
        CurrentPilotRecord.trainingCraft = 0;
    }
    ScreenId Train(const Script& script, ScreenId id = kTrainingScreen) {
        return RunScripted(RunTrainingScreen, script, id, 120);
    }
    static std::pair<int, int> At(int16_t id) {
        const XRect r = id == 0 ? TrainingDisplayRect() : TrainingButtonRect(id);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static Script ClickOn(int ms, int16_t id) { return Click(ms, At(id).first, At(id).second); }
    static Script Back(int ms) { return ClickOn(ms, kTrainingBack); }
    static Script MouseOn(int ms, int16_t id) {
        return {{ms, "mouse at " + std::to_string(At(id).first) + " " + std::to_string(At(id).second)}};
    }
    static int Count(const std::vector<std::string>& names, int16_t effect) {
        int n = 0;
        for (const std::string& name : names) n += name == FrontEffectNames[effect];
        return n;
    }
};

TEST(TrainingScreenTables, PageStartsAndCaptionWindows) {
    struct Jump {
        int16_t from, to;
    };
    for (const Jump j : {Jump{0, 256}, Jump{255, 256}, Jump{256, 384}, Jump{383, 384}, Jump{384, 767}, Jump{766, 767}})
        EXPECT_EQ(NextTrainingPageStart(j.from), j.to) << j.from;
    EXPECT_EQ(TrainingPageOf(255), 0);
    EXPECT_EQ(TrainingPageOf(256), 1);
    EXPECT_EQ(TrainingPageOf(384), 2);
    // Each caption: nothing before its start and from its end, 16 at its
    // start, brightening by one a frame up to 31.
    for (const TrainingCaption& c : TrainingCaptions) {
        SCOPED_TRACE(c.row);
        const auto at = [&c](int t) { return TrainingCaptionColour(c, static_cast<int16_t>(kTrainingPreviewPage + t)); };
        EXPECT_EQ(at(c.start - 1), 0);
        EXPECT_EQ(at(c.start), 16);
        EXPECT_EQ(at(c.start + 7), 23);
        EXPECT_EQ(at(c.start + 15), 31);
        EXPECT_EQ(at(c.end - 1), std::min(c.end - 1 - c.start + 16, 31));
        EXPECT_EQ(at(c.end), 0);
    }
    EXPECT_EQ(TrainingCaptionColour(TrainingCaptions[0], 200), 0) << "not on the description page";
}

TEST_F(TrainingScreenTest, LevelStepsWrapBetweenZeroAndTheBestLevel) {
    struct Row {
        uint8_t best, chosen;
        int16_t button;
        int clicks;
        uint8_t expected;
    };
    const Row rows[] = {
        {3, 0, kTrainingLevelDown, 1, 3},  // below 0: the best level
        {3, 2, kTrainingLevelDown, 1, 1},
        {3, 3, kTrainingLevelUp, 1, 0},    // past the best: 0
        {3, 1, kTrainingLevelUp, 2, 3},
        {0, 0, kTrainingLevelUp, 1, 0},    // only level 0 open
        {15, 15, kTrainingLevelUp, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.best) + " " + std::to_string(row.chosen) + " " + std::to_string(row.button));
        CurrentPilotRecord.trainingLevel[0] = row.best;
        CurrentPilotRecord.trainingLevelChosen[0] = row.chosen;
        Script s;
        for (int k = 0; k < row.clicks; ++k) s = Then(s, ClickOn(500 + 400 * k, row.button));
        EXPECT_EQ(Train(Then(s, Back(500 + 400 * row.clicks))), 110);
        EXPECT_EQ(CurrentPilotRecord.trainingLevelChosen[0], row.expected);
    }
}

TEST_F(TrainingScreenTest, CraftStepsSkipWhatTheCareerDoesNotAllowAndShowThePressedArrow) {
    std::vector<int16_t> allowed;
    ASSERT_TRUE(Runs([&] {
        for (int16_t c = 0; c < 12; ++c)
            if (IsCraftAvailable(c)) allowed.push_back(c);
    }));
    ASSERT_GE(allowed.size(), 2u);
    ASSERT_LT(allowed.size(), 12u) << "some craft are skipped";
    std::vector<int> craft, arrow;
    OnProbe([&] {
        craft.push_back(CurrentPilotRecord.trainingCraft);
        XActor* a = XActorFind(XACTOR_TAG_ANIM, "tsarrow");
        int16_t cel = -1, fraction = 0;
        if (a != nullptr && XActorIsVisible(a) != 0) XActorGetFrame(a, &cel, &fraction);
        arrow.push_back(cel);
    });
    const auto [x, y] = At(kTrainingNextCraft);
    Script s = {{400, "mouse at " + std::to_string(x) + " " + std::to_string(y)},
                {500, "mouse down 1"},
                {650, "capture probe"},  // held: cel 2
                {700, "mouse up 1"},
                {900, "capture probe"}};
    s = Then(s, ClickOn(1000, kTrainingPrevCraft));
    s = Then(s, Probe(1500));
    s = Then(s, ClickOn(1600, kTrainingPrevCraft));
    s = Then(s, Probe(2100));
    EXPECT_EQ(Train(Then(s, Back(2200))), 110);
    const int n = static_cast<int>(allowed.size());
    EXPECT_EQ(craft, (std::vector<int>{0, allowed[1], 0, allowed[static_cast<size_t>(n - 1)]}));
    EXPECT_EQ(arrow, (std::vector<int>{2, -1, -1, -1})) << "next craft held: cel 2 x 2 - 2; released: hidden";
    EXPECT_EQ(Count(Played(), 11), 4) << "one press sound a click, the back button's too";
}

// A held arrow shows its pressed frame; once released, its area shows
// again what it showed before the press, on all four arrows and on both
// films (121 and the way back, 122).
TEST_F(TrainingScreenTest, AReleasedArrowLooksAsBeforeThePress) {
    CurrentPilotRecord.trainingLevel[0] = 3;
    for (ScreenId id : {kTrainingScreen, kTrainingScreenBack}) {
        SCOPED_TRACE(id);
        std::vector<fronttest::CapturedScreen> shots;
        OnProbe([&] { shots.push_back(Screen()); });
        const Script s = fronttest::ArrowPressesWithProbes(2500, MouseOn);
        EXPECT_EQ(Train(Then(s, Back(8200)), id), 110);
        fronttest::ExpectArrowsReleasedAsBefore(shots, TrainingButtonRect);
    }
}

// The caption plate names the hovered button; once the pointer leaves the
// buttons it shows the room's plain place again.
TEST_F(TrainingScreenTest, TheCaptionGoesWhenThePointerLeavesTheButtons) {
    std::vector<fronttest::CapturedScreen> plates;
    OnProbe([&] {
        const XRect box = fronttest::ChoiceCaptionBox("tscapt");
        plates.push_back(XRectIsEmpty(&box) != 0 ? fronttest::CapturedScreen{} : fronttest::ScreenRegion(Screen(), box));
    });
    // The pointer starts on the launch button.
    EXPECT_EQ(Train(Then(fronttest::CaptionProbes(1800, MouseOn(2400, kTrainingNextCraft)), Back(3400))), 110);
    fronttest::ExpectCaptionsComeAndGo(plates);
}

TEST_F(TrainingScreenTest, AClickOnTheDisplayJumpsToTheNextPageStart) {
    struct Seen {
        int16_t counter;
        bool path, enabled;
    };
    std::vector<Seen> seen;
    OnProbe([&] {
        seen.push_back({GetTrainingScreenView().counter, HasPreviewPath(),
                        GetPreviewView(kPreviewPathView).enabled != 0});
    });
    Script s = Probe(300);
    s = Then(s, ClickOn(400, 0));
    s = Then(s, Probe(800));
    s = Then(s, ClickOn(900, 0));
    s = Then(s, Probe(1300));
    s = Then(s, ClickOn(1400, 0));
    s = Then(s, Probe(1800));
    EXPECT_EQ(Train(Then(s, Back(1900))), 110);
    ASSERT_EQ(seen.size(), 4u);
    const int16_t starts[4] = {0, 256, 384, 0};
    const int16_t pages[4] = {0, 1, 2, 0};
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(TrainingPageOf(seen[k].counter), pages[k]);
        EXPECT_GE(seen[k].counter, starts[k]);
        EXPECT_LT(seen[k].counter, starts[k] + 60) << "a few frames after the jump";
        EXPECT_EQ(seen[k].enabled, k == 2) << "the path view flies only on the preview page";
    }
    EXPECT_TRUE(seen[2].path) << "\"trnfly1\" loaded";
}

TEST_F(TrainingScreenTest, TheDescriptionLinesStayInsideTheDisplay) {
    // Page 0 with every line in colour 31 (white): on the first craft and
    // the next one the lines (below the title, 10 pixels apart from the top + 18) are
    // whole, none of them reaching the display's outer columns.
    struct Look {
        int16_t craft;
        int text, atTheEdges;
    };
    std::vector<Look> looks;
    const XRect d = TrainingDisplayRect();
    OnProbe([&] {
        const uint8_t* px = XCanvasActivePixels();
        const int32_t pitch = XCanvasActivePitch();
        Look look{GetTrainingCraft(), 0, 0};
        for (int y = d.top + 18; y < d.bottom - 5; ++y)
            for (int x = d.left; x < d.right; ++x) {
                if (px[y * pitch + x] != 31) continue;
                ++look.text;
                if (x < d.left + 2 || x >= d.right - 2) ++look.atTheEdges;
            }
        looks.push_back(look);
    });
    // The lines are all white some 50 frames in; a craft step shows the
    // next craft's page from counter 80.
    Script s = Probe(5000);
    s = Then(s, ClickOn(5100, kTrainingNextCraft));
    s = Then(s, Probe(5700));
    EXPECT_EQ(Train(Then(s, Back(5800))), 110);
    ASSERT_EQ(looks.size(), 2u);
    for (const Look& look : looks) {
        SCOPED_TRACE("craft " + std::to_string(look.craft));
        EXPECT_GT(look.text, 200);
        EXPECT_EQ(look.atTheEdges, 0);
    }
    EXPECT_NE(looks[1].craft, looks[0].craft);
}

TEST_F(TrainingScreenTest, TheSignSettlesWhereTheWayBackShowsIt) {
    // Coming from the scene the sign slides in from the left; once the film
    // is over it stands where the screen of the way back (122) shows it from
    // the start.
    std::vector<std::vector<uint8_t>> signs;
    OnProbe([&] {
        const uint8_t* px = XCanvasActivePixels();
        const int32_t pitch = XCanvasActivePitch();
        std::vector<uint8_t> sign;
        for (int y = 20; y < 108; ++y) sign.insert(sign.end(), px + y * pitch, px + y * pitch + 60);
        signs.push_back(sign);
    });
    EXPECT_EQ(Train(Then(Probe(3000), Back(3100))), 110);
    EXPECT_EQ(Train(Then(Probe(3000), Back(3100)), kTrainingScreenBack), 110);
    ASSERT_EQ(signs.size(), 2u);
    ASSERT_EQ(signs[0].size(), signs[1].size());
    int differ = 0;
    for (size_t i = 0; i < signs[0].size(); ++i) differ += signs[0][i] != signs[1][i];
    EXPECT_EQ(differ, 0) << "pixels of the sign's corner differ";
}

TEST_F(TrainingScreenTest, ThePreviewPageDrawsItsCaptionsInTheirWindows) {
    // The first two captions (t 20..84) stand at the display's left + 60,
    // top + 90 and + 100, in colour 31 from t 36 on; nothing is drawn in
    // the later captions' places.
    struct Look {
        int16_t t;
        int bright, elsewhere;
    };
    std::vector<Look> looks;
    const XRect d = TrainingDisplayRect();
    OnProbe([&] {
        const uint8_t* px = XCanvasActivePixels();
        const int32_t pitch = XCanvasActivePitch();
        auto count = [&](int left, int top, int right, int bottom) {
            int n = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x) n += px[y * pitch + x] == 31;
            return n;
        };
        looks.push_back({static_cast<int16_t>(GetTrainingScreenView().counter - kTrainingPreviewPage),
                         count(d.left + 60, d.top + 90, d.right, d.top + 108),
                         count(d.left + 5, d.top + 40, d.right, d.top + 58)});
    });
    // The screen runs 12.5 frames a second: t 37..84 is 3 to 6.7 s after
    // the second jump.
    Script s = ClickOn(300, 0);
    s = Then(s, ClickOn(700, 0));
    s = Then(s, Probe(5400));
    EXPECT_EQ(Train(Then(s, Back(5500))), 110);
    ASSERT_EQ(looks.size(), 1u);
    ASSERT_GT(looks[0].t, 37);
    ASSERT_LT(looks[0].t, 84);
    EXPECT_GT(looks[0].bright, 20) << "rows 65 and 66 in colour 31";
    EXPECT_EQ(looks[0].elsewhere, 0);
}

TEST_F(TrainingScreenTest, TheLaunchRunsUndisturbedAndEndsInATrainingFlight) {
    CurrentPilotRecord.trainingLevel[0] = 3;
    CurrentPilotRecord.trainingLevelChosen[0] = 1;
    ASSERT_TRUE(Runs([] { SaveCurrentPilot(); }));
    const std::vector<uint8_t> before = Bytes("ACE.KPL");
    CurrentPilotRecord.currentTour = static_cast<uint8_t>(CurrentPilotRecord.currentTour + 1);
    SetTrainingLevelBefore(-1);
    std::vector<TrainingScreenView> views;
    OnProbe([&] { views.push_back(GetTrainingScreenView()); });
    const auto [lx, ly] = At(kTrainingLaunch);
    const auto [ux, uy] = At(kTrainingLevelUp);
    const auto [bx, by] = At(kTrainingBack);
    const Script s = {
        {400, "mouse at " + std::to_string(lx) + " " + std::to_string(ly)},
        {500, "mouse down 1"},
        {550, "mouse up 1"},  // the launch starts (16 frames of 80 ms)
        {700, "mouse at " + std::to_string(ux) + " " + std::to_string(uy)},
        {800, "mouse down 1"},
        {900, "capture probe"},
        {950, "mouse up 1"},  // level up: nothing
        {1000, "mouse at " + std::to_string(bx) + " " + std::to_string(by)},
        {1100, "mouse down 1"},
        {1200, "mouse up 1"},  // back: nothing
    };
    frontsoundtest::Engine::lines.clear();
    EXPECT_EQ(Train(s), kTrainingFlight);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_TRUE(views[0].launching);
    EXPECT_EQ(views[0].hovered, 0) << "no caption during the launch";
    EXPECT_EQ(CurrentPilotRecord.trainingLevelChosen[0], 1);
    EXPECT_EQ(GetTrainingLevelBefore(), 3);
    EXPECT_NE(Bytes("ACE.KPL"), before) << "the pilot saved";
    const std::vector<std::string> played = Played();
    EXPECT_EQ(Count(played, 10), 1);
    EXPECT_EQ(Count(played, 16), 1);
}

TEST_F(TrainingScreenTest, TheWayBackPlaysTheLaunchBackwardsFirst) {
    std::vector<int> cels;
    std::vector<int16_t> left;
    OnProbe([&] {
        XActor* a = XActorFind(XACTOR_TAG_ANIM, "tslaunch");
        int16_t cel = -1, fraction = 0;
        if (a != nullptr && XActorIsVisible(a) != 0) XActorGetFrame(a, &cel, &fraction);
        cels.push_back(cel);
        left.push_back(GetTrainingScreenView().reverseLeft);
    });
    Script s = Probe(200);
    s = Then(s, Probe(400));
    s = Then(s, Probe(2500));
    frontsoundtest::Engine::lines.clear();
    EXPECT_EQ(Train(Then(s, Back(2600)), kTrainingScreenBack), 110);
    ASSERT_EQ(cels.size(), 3u);
    EXPECT_GT(cels[0], cels[1]) << "backwards";
    EXPECT_GE(cels[1], 0);
    EXPECT_EQ(cels[2], -1) << "hidden once played";
    EXPECT_EQ(left[2], 0);
    const std::vector<std::string> lines = SoundLines();
    EXPECT_EQ(Count(Played(), 10), 1);
    EXPECT_EQ(Count(Played(), 16), 1);
    bool stopped = false;
    for (const std::string& line : lines)
        stopped = stopped || (line.rfind("StopSound(", 0) == 0 && line.find(FrontEffectNames[10]) != std::string::npos);
    EXPECT_TRUE(stopped);
}

// Once the backward run is over, 122 shows what 121 entered directly
// shows: the room and its buttons come back from under the launch
// animation, and the sign that slides in on 121 stands where 122 puts it.
// The display runs on its own counter, the idle animation on the random
// numbers: both are left out.
TEST_F(TrainingScreenTest, TheWayBackEndsOnTheScreenAsEnteredDirectly) {
    std::vector<std::vector<uint8_t>> shots;
    OnProbe([&] {
        XRect idle{};
        if (XActor* a = XActorFind(XACTOR_TAG_ANIM, "tsidle"); a != nullptr) {
            int16_t x = 0, y = 0, fx = 0, fy = 0;
            XActorGetPosition(a, &x, &y, &fx, &fy);
            idle = DrawnCelBox(a, x, y);
        }
        std::vector<uint8_t> pixels = Screen();
        for (const XRect& r : {TrainingDisplayRect(), idle})
            for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, 200); ++y)
                for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, 320); ++x)
                    pixels[size_t(y) * 320 + size_t(x)] = 0;
        shots.push_back(pixels);
    });
    for (ScreenId id : {kTrainingScreen, kTrainingScreenBack}) {
        SetFrontRandomSeed(5);
        EXPECT_EQ(Train(Then(Probe(2500), Back(2600)), id), 110) << id;
    }
    ASSERT_EQ(shots.size(), 2u);
    ASSERT_EQ(shots[0].size(), 320u * 200u);
    EXPECT_EQ(shots[1], shots[0]) << "the launch animation's last cel stays over the screen";
}

TEST_F(TrainingScreenTest, TheHighScoresAreTheFilesOrTheBuiltInRows) {
    std::vector<TrainingScoreTable> tables;
    OnProbe([&] { tables.push_back(GetTrainingScreenScores()); });
    EXPECT_EQ(Train(Then(Probe(300), Back(400))), 110);
    Put("train.hgh", tools::TrainingScoreFileBytes({{"ACE", 2500, 4}, {"BEE", 900, 2}}));
    EXPECT_EQ(Train(Then(Probe(300), Back(400))), 110);
    ASSERT_EQ(tables.size(), 2u);
    const TrainingScoreTable builtIn = BuiltInTrainingScores();
    for (int16_t r = 0; r < kTrainingScoreRows; ++r) {
        EXPECT_STREQ(tables[0].rows[r].name, builtIn.rows[r].name);
        EXPECT_EQ(tables[0].rows[r].score, 100);
    }
    EXPECT_STREQ(tables[1].rows[0].name, "ACE");
    EXPECT_EQ(tables[1].rows[0].score, 2500);
    EXPECT_EQ(tables[1].rows[1].level, 2);
    EXPECT_EQ(tables[1].rows[2].name[0], '\0');
}

}  // namespace
