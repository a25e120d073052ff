// The state loop over the opening chain on the demo data: the chain with no
// key pressed, Space and Enter in its scenes, a missing first film, and the
// states that end the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/front/cutscene.h"
#include "game/front/driver.h"
#include "game/front/logoscreen.h"
#include "game/sound/musicstate.h"
#include "tests/front/game_fixture.h"
#include "tools/lib/demo_opening.h"

namespace {

using gametest::Prefix;
using gametest::RunOptions;
using gametest::RunResult;
using gametest::Snapshot;

constexpr int kW = 320, kH = 200;

class OpeningChainTest : public gametest::GameFixture {};

// From the first state with no key pressed: every opening scene, the title
// crawl, the logo, the credits, the demo pilot and the main menu, on to the
// briefing room; launch clicked there and on the launch screen leads on to
// the launch scene; all on the stream ring the driver built. A capture in
// each screen shows its own layout and differs from the one before: the
// crawl's lines in perspective, the logo's picture with the fighters
// stamped, the credits' bars.
TEST_F(OpeningChainTest, WithNoKeyTheChainRunsThroughToTheBriefingRoom) {
    struct Shot {
        const char* name;
        const char* time;
        ScreenId screen;
    };
    const Shot shots[] = {{"scene6", "3s", 6},   {"crawl", "40s", 8},   {"scene10", "70s", 10},
                          {"logo", "161s", 80}, {"credits", "168s", 90}};
    RunOptions options;
    options.tickLimit = 200 * 250;  // into the launch scene
    for (const Shot& shot : shots) options.script += std::string(shot.time) + " capture " + shot.name + "\n";
    options.script +=
        "192s mouse at 210 128\n192500ms mouse down 1\n192600ms mouse up 1\n"
        "194s mouse at 44 166\n194500ms mouse down 1\n194600ms mouse up 1\n";
    const RunResult run = Run(options);
    EXPECT_EQ(run.code, 99) << run.output;
    const std::vector<ScreenId> chain = {6,  8,  10, 20, 30,  40,  50,  60,  61, 70,
                                         71, 72, 80, 90, 100, 110, 180, 275, 270};
    EXPECT_EQ(Prefix(run.entered, chain.size()), chain);
    const std::vector<uint8_t>* before = nullptr;
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        ASSERT_EQ(run.at.count(shot.name), 1u);
        const Snapshot& s = run.at.at(shot.name);
        ASSERT_FALSE(s.entered.empty());
        EXPECT_EQ(s.entered.back(), shot.screen);
        ASSERT_EQ(s.frame.pixels.size(), size_t(kW * kH));
        if (before != nullptr) {
            EXPECT_NE(s.frame.pixels, *before);
        }
        before = &s.frame.pixels;
    }
    // The driver's ring is the stream module's all along.
    EXPECT_EQ(run.at.at("crawl").stream.slots, 6144000 / XSTREAM_BLOCK);

    // The crawl: every pixel of the lines (colours from 96 on) lies in its
    // row's perspective width, in its row's colour (no fade yet).
    const std::vector<uint8_t>& crawl = run.at.at("crawl").frame.pixels;
    int lit = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t v = crawl[size_t(y * kW + x)];
            if (v < 96) continue;
            ++lit;
            EXPECT_LE(std::abs(2 * x + 1 - kW), 2 * (y - 40)) << x << ", " << y;
            EXPECT_EQ(v, std::max(96, (y - 40) / 2 + 96)) << x << ", " << y;
        }
    EXPECT_GT(lit, 500);

    // The logo: every fighter stamped where it stopped (its body's colour
    // 26 at its centre).
    const std::vector<uint8_t>& logo = run.at.at("logo").frame.pixels;
    for (int p = 0; p < kLogoFighterCount; ++p) {
        int x = 0, y = 0;
        tools::DemoLogoFighterHome(p, &x, &y);
        EXPECT_EQ(logo[size_t(y * kW + x)], 26) << "fighter " << p;
    }

    // The credits: a long run of the red bar's top row (colour 4) on row 79
    // and of the blue bar's (colour 1) on row 91.
    const std::vector<uint8_t>& credits = run.at.at("credits").frame.pixels;
    const auto run_of = [&](int y, uint8_t colour) {
        int longest = 0, now = 0;
        for (int x = 0; x < kW; ++x) {
            now = credits[size_t(y * kW + x)] == colour ? now + 1 : 0;
            longest = std::max(longest, now);
        }
        return longest;
    };
    EXPECT_GT(run_of(79, 4), 60);
    EXPECT_GT(run_of(91, 1), 60);
}

// Space in a scene goes on to its next state, Enter to the demo pilot (100),
// the main menu (110) and the briefing room (180); here Space at 1 s, then
// Enter at 2 s in the state Space led to.
TEST_F(OpeningChainTest, SpaceGoesOnAndEnterSkipsToTheMenu) {
    struct Row {
        ScreenId first;
        std::vector<ScreenId> expected;
    };
    const Row rows[] = {
        {6, {6, 8, 100, 110, 180}},  // Enter in the title crawl
        {8, {8, 10, 100, 110, 180}},
        {10, {10, 20, 100, 110, 180}},
        {20, {20, 30, 100, 110, 180}},
        {30, {30, 40, 100, 110, 180}},
        {40, {40, 50, 100, 110, 180}},
        {50, {50, 60, 100, 110, 180}},
        {60, {60, 61, 100, 110, 180}},
        {61, {61, 70, 100, 110, 180}},
        {70, {70, 71, 100, 110, 180}},
        {71, {71, 72, 100, 110, 180}},
        {72, {72, 80, 100, 110, 180}},  // Enter in the logo screen
        {80, {80, 90, 100, 110, 180}},  // Space in the logo, Enter in the credits
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.first);
        TearDown();
        SetUp();
        RunOptions options;
        options.script = "1s key press Space\n2s key press Enter\n";
        options.tickLimit = 750;
        const RunResult run = RunFrom(row.first, options);
        EXPECT_EQ(Prefix(run.entered, row.expected.size()), row.expected);
    }
}

TEST_F(OpeningChainTest, AMissingFirstFilmGivesTheSecondLogo) {
    std::filesystem::remove(tree.install / "RESOURCE" / "LOGO.PQD");
    RunOptions options;
    options.script = "1s key press Space\n3s key press Space\n";
    options.tickLimit = 1000;
    const RunResult run = RunFrom(6, options);
    EXPECT_EQ(Prefix(run.entered, 4), (std::vector<ScreenId>{6, 7, 8, 10}));
}

// 900 has no scene; 0, -1 and 300 have no screen: the game ends with 1,
// after a clean shut-down (no leak report).
TEST_F(OpeningChainTest, StatesWithoutAScreenEndTheGame) {
    struct Row {
        ScreenId first;
        std::vector<ScreenId> entered;
    };
    const Row rows[] = {{900, {900, -1}}, {0, {0}}, {-1, {-1}}, {300, {300}}, {295, {295}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.first);
        TearDown();
        SetUp();
        const RunResult run = RunFrom(row.first, RunOptions{});
        EXPECT_EQ(run.code, GAME_ENDED);
        EXPECT_EQ(run.entered, row.entered);
        EXPECT_EQ(run.output, "");
    }
}

}  // namespace
