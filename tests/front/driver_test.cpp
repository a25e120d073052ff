// The game's fatal path: the message as it stands, and exit code 0; the
// development entry of screenrun.
#include <gtest/gtest.h>

#include <vector>

#include "game/front/driver.h"
#include "game/front/mainmenu.h"
#include "game/front/frontopts.h"
#include "game/sound/sndstore.h"
#include "tests/front/game_fixture.h"
#include "tests/front/hostdisk.h"
#include "tests/support/programstate.h"

namespace {

class FatalExitTest : public ProgramStateTest {};

// FatalExit must end the run itself: if it came back, `returned` would be set and the lambda's 5
// would become the exit code, so code 0 and `returned` staying false show the process stopped
// inside the call.
TEST_F(FatalExitTest, PrintsTheMessageWithoutALineBreakAndEndsWithCodeZero) {
    pc::Machine m(QuietMachine());
    bool returned = false;
    const int code = m.run([&] {
        FatalExit("Error! Not Enough Memory!");
        returned = true;
        return 5;
    });
    EXPECT_FALSE(returned);
    EXPECT_EQ(code, 0);
    // The exact comparison checks that the message is written as given, with no line break added
    // after it.
    EXPECT_EQ(m.stdoutText(), "Error! Not Enough Memory!");
}

}  // namespace

namespace {

// The development entry: the state after the demo pilot's step, once.
class DevelopmentEntryTest : public gametest::GameFixture {};

TEST_F(DevelopmentEntryTest, TheDevelopmentScreenFollowsTheDemoPilotOnce) {
    struct Row {
        ScreenId first;
        ScreenId development;
        std::vector<ScreenId> entered;
    };
    // A development value of 0 means none: the demo pilot then moves on from 110, so only the
    // first three screens are compared. With a value set, the run must enter exactly the first
    // screen and then the development screen, which holds until the tick limit.
    const Row rows[] = {
        {100, 0, {100, 110, 180}},
        {100, 121, {100, 121}},  // the training screen waits for the player
        {101, 131, {101, 131}},  // and so does the combat screen
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.development);
        // TearDown before SetUp gives each row a fresh fixture, since the fixture already ran
        // SetUp once before the body.
        TearDown();
        SetUp();
        DevelopmentScreen = row.development;
        gametest::RunOptions options;
        options.tickLimit = 400;
        const gametest::RunResult run = RunFrom(row.first, options);
        if (row.development == 0) {
            EXPECT_EQ(gametest::Prefix(run.entered, row.entered.size()), row.entered);
        } else {
            EXPECT_EQ(run.entered, row.entered);
        }
        EXPECT_EQ(run.output.find("cannot be"), std::string::npos) << run.output;
        // The value is consumed by its one use, so a later pass through the driver would not enter
        // the development screen again.
        EXPECT_EQ(DevelopmentScreen, 0);
    }
}

TEST_F(DevelopmentEntryTest, TheGameLeavesTheDevelopmentValuesOff) {
    DevelopmentScreen = 5;
    SetMainMenuTestSwitch(true);
    // Both reset calls are needed: the development screen and the main menu switch are each
    // cleared by their own module's reset.
    ResetDriverState();
    ResetMainMenuState();
    EXPECT_EQ(DevelopmentScreen, 0);
    EXPECT_FALSE(MainMenuTestSwitch());
    char program[] = "ORVIK.EXE";
    char lowRes[] = "/320";
    char token[] = "/LAUNCHED";
    char* withToken[] = {program, lowRes, token};
    char* without[] = {program, lowRes};
    pc::Machine m(QuietMachine());
    m.run([&] {
        // Only the argument list carrying "/LAUNCHED" is accepted; "/320" alone gives false.
        EXPECT_TRUE(ReadGameArguments(3, withToken));
        EXPECT_FALSE(ReadGameArguments(2, without));
        return 0;
    });
    // After both parses, the music flag, the display choice and the development screen keep these
    // values, so neither argument list switches a development value on.
    EXPECT_EQ(FlightMusicOn, 1);
    EXPECT_EQ(CurrentFrontOptions.displayChoice, 0);
    EXPECT_EQ(DevelopmentScreen, 0);
}

}  // namespace
