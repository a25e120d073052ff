// The state loop over the opening chain on the demo data: the chain with no
// key pressed, Space and Enter in its scenes, a missing first film, and the
// states that end the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/front/cutscene.h"
#include "game/front/driver.h"
#include "game/sound/musicstate.h"
#include "tests/front/game_fixture.h"

namespace {

using gametest::Prefix;
using gametest::RunOptions;
using gametest::RunResult;

class OpeningChainTest : public gametest::GameFixture {};

// From the first state with no key pressed: every opening scene, the logo,
// the credits, the demo pilot and the main menu, on to the briefing room and
// its launch scene, on the stream ring the driver built.
TEST_F(OpeningChainTest, WithNoKeyTheChainRunsThroughToTheBriefingRoom) {
    RunOptions options;
    options.tickLimit = 104 * 250;  // into the launch scene
    options.script = "60s capture mid\n";
    const RunResult run = Run(options);
    EXPECT_EQ(run.code, 99) << run.output;
    const std::vector<ScreenId> chain = {6, 8, 10, 20, 30, 40, 50, 60, 61, 70, 71, 72, 80, 90, 100, 110, 180, 270};
    EXPECT_EQ(Prefix(run.entered, chain.size()), chain);
    // The driver's ring is the stream module's all along.
    ASSERT_EQ(run.at.count("mid"), 1u);
    EXPECT_EQ(run.at.at("mid").stream.slots, 6144000 / XSTREAM_BLOCK);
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
        {6, {6, 8, 10, 100, 110, 180}},  // the title crawl passes at once
        {10, {10, 20, 100, 110, 180}},
        {20, {20, 30, 100, 110, 180}},
        {30, {30, 40, 100, 110, 180}},
        {40, {40, 50, 100, 110, 180}},
        {50, {50, 60, 100, 110, 180}},
        {60, {60, 61, 100, 110, 180}},
        {61, {61, 70, 100, 110, 180}},
        {70, {70, 71, 100, 110, 180}},
        {71, {71, 72, 100, 110, 180}},
        // The logo screen and the credits pass at once; Enter in the launch
        // scene skips to the flight.
        {72, {72, 80, 90, 100, 110, 180, 270, 4}},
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
    options.script = "1s key press Space\n";
    options.tickLimit = 500;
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
