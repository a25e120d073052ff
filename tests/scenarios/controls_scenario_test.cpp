// The demo mission flown by hand, headless: a script of keys, mouse motion
// and buttons steers the player's craft, targets, changes weapons, views and
// frame skipping, and ends the flight through the leave-the-battle prompt.
// The same script flies the same flight frame by frame, in the program's
// frame loop and in flyrun as a whole program.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "game/flight/cockpitkeys.h"
#include "game/flight/controls.h"
#include "game/flight/missionflight.h"
#include "game/sim/objtable.h"
#include "pc/mouse.h"
#include "pc/script.h"
#include "tests/flight/missionflight_fixture.h"
#include "tests/scenarios/flyrun_program.h"
#include "tests/support/democache.h"
#include "tools/lib/demo.h"
#include "tools/lib/flighthash.h"

namespace fs = std::filesystem;

namespace {

// Milliseconds from the first frame, and the script's command.
const std::vector<std::pair<int, std::string>> kHandFlight = {
    {100, "type ]"},          {300, "mouse move 80 0"},  {350, "mouse move 80 0"},   {500, "mouse move 0 -40"},
    {700, "type t"},          {900, "type t"},           {1100, "type w"},           {1300, "type s"},
    {1500, "mouse down 2"},   {1800, "mouse up 2"},      {2000, "mouse down 2"},     {2100, "mouse up 2"},
    {2200, "mouse down 1"},   {2250, "mouse up 1"},      {2300, "key press Right"},  {2500, "type /"},
    {2600, "type *"},         {2700, "mouse move 40 10"}, {2900, "type /"},          {3100, "type i"},
    {3300, "key down Alt"},   {3310, "key press T"},     {3320, "key up Alt"},       {3600, "type q"},
    {3800, "key press Space"}, {4200, "key press Enter"},  // Enter leaves the closing goals page
};

std::string ScriptText(int64_t startNs, const std::vector<std::pair<int, std::string>>& events) {
    std::string text;
    for (const auto& [ms, command] : events) text += std::to_string(startNs + int64_t{ms} * 1000000) + "ns " + command + "\n";
    return text;
}

struct HandFlight {
    std::vector<uint64_t> hashes;  // after every frame
    int exitCode = 0;
    uint8_t missionOver = 0, missionState = 0, frameSkip = 0, marker = 0;
    uint16_t target = NoObject;
    Frac16 throttle = 0;
};

class HandFlightScenario : public MissionFlightTest {
protected:
    // DEMO.QEN from a fresh program, the script's events timed from the
    // first frame (none without a script), until the flight ends or for
    // 1,500 frames.
    HandFlight Fly(bool script) {
        TearDown();
        SetUp();
        machine->mouse().present = true;
        HandFlight flight;
        flight.exitCode = MissionFlightTest::Fly(kFlightMode320, "mission\\DEMO.QEN", [&] {
            StartMissionFlight();
            if (script) {
                pc::Script s;
                std::string error;
                EXPECT_TRUE(pc::parseScript(ScriptText(pc::Machine::current().now(), kHandFlight), s, error)) << error;
                pc::Machine::current().setScript(s);
            }
            for (int frame = 0; frame < 1500 && MissionOver == 0; ++frame) {
                RunFlightFrame();
                flight.hashes.push_back(tools::FlightStateHash());
            }
            flight.missionOver = MissionOver;
            flight.missionState = MissionState;
            flight.frameSkip = FrameSkipFactor;
            flight.marker = TargetIndicatorOn;
            flight.target = CurrentTarget;
            if (const CraftState* player = PlayerCraftState(); player != nullptr) flight.throttle = player->throttle;
            EndMissionFlight();
        });
        return flight;
    }
};

TEST_F(HandFlightScenario, TheScriptFliesTheSameFlightEveryTime) {
    const HandFlight first = Fly(true);
    const HandFlight second = Fly(true);
    ASSERT_EQ(first.exitCode, 7) << machine->stdoutText();
    ASSERT_EQ(first.hashes.size(), second.hashes.size());
    for (size_t frame = 0; frame < first.hashes.size(); ++frame)
        ASSERT_EQ(first.hashes[frame], second.hashes[frame]) << "first difference at frame " << frame;
    // The keys reached the flight and ended it.
    EXPECT_EQ(first.missionOver, 1);
    EXPECT_EQ(first.missionState, 3);
    EXPECT_EQ(first.frameSkip, 2);
    EXPECT_EQ(first.marker, 0);
    EXPECT_NE(first.target, NoObject);
    EXPECT_EQ(first.throttle, 0xAAAA);
    // Without the script the flight goes another way from the first key on.
    const HandFlight alone = Fly(false);
    EXPECT_EQ(alone.missionOver, 0);
    ASSERT_GT(alone.hashes.size(), first.hashes.size());
    size_t same = 0;
    while (same < first.hashes.size() && first.hashes[same] == alone.hashes[same]) ++same;
    EXPECT_LT(same, first.hashes.size());
    EXPECT_GT(same, 0u);
}

// ------------------------------------------------------------------ the program

class FlyrunHandScenario : public ProgramStateTest {};

TEST_F(FlyrunHandScenario, FlyrunFliesTheScriptToTheSameEnd) {
    ASSERT_TRUE(fs::exists(std::string(ORVIK_BINARY_DIR) + "/tools/flyrun"));
    ScratchDir scratch;
    tools::DemoTree tree = tools::DemoTreeCreate(scratch.path);
    demo_cache::Build(tree);
    // The flight starts after the program has loaded; keys typed meanwhile
    // wait in the keyboard's queue.
    const fs::path script = scratch.path / "hand.txt";
    std::ofstream(script) << ScriptText(6000000000, kHandFlight);
    const std::string base = "--backend=headless --drive=C:" + tree.c.string() + " --drive=D:" + tree.d.string() +
                             ":cd --cwd=C:\\\\QENDEMO --stop-ticks=20000 /320 --script=" + script.string();
    const scenario::ProgramRun first = scenario::RunFlyrun(base);
    const scenario::ProgramRun second = scenario::RunFlyrun(base);
    EXPECT_EQ(first.code, 0) << first.output;
    EXPECT_NE(first.output.find("mission state 3"), std::string::npos) << first.output;
    const std::string hash = scenario::OutputValue(first.output, "state hash ");
    EXPECT_FALSE(hash.empty()) << first.output;
    EXPECT_EQ(hash, scenario::OutputValue(second.output, "state hash "));
}

}  // namespace
