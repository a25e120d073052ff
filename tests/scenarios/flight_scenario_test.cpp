// The demo mission flown headless: the same flight twice gives the same
// state after every frame and the same picture; the development program
// flyrun does the same as a whole program.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/flight/missionflight.h"
#include "pc/capture.h"
#include "tests/flight/missionflight_fixture.h"
#include "tests/scenarios/flyrun_program.h"
#include "tests/support/democache.h"
#include "tools/lib/demo.h"
#include "tools/lib/flighthash.h"

namespace fs = std::filesystem;

namespace {

struct FlightRecord {
    std::vector<uint64_t> stateHashes;  // after every frame
    uint32_t flownTicks = 0;
    MissionClockRecord clock;
    std::string screenHash;
    int exitCode = 0;
};

class FlightScenario : public MissionFlightTest {
protected:
    // Flies `frames` frames of the mission from a fresh program.
    FlightRecord Fly(uint16_t mode, const char* mission, int frames) {
        TearDown();
        SetUp();
        FlightRecord record;
        record.exitCode = MissionFlightTest::Fly(mode, mission, [&] {
            StartMissionFlight();
            for (int frame = 0; frame < frames; ++frame) {
                RunFlightFrame();
                record.flownTicks += FrameTicks;
                record.stateHashes.push_back(tools::FlightStateHash());
            }
            record.clock = MissionClock;
            record.screenHash = pc::imageHash(pc::captureScreen(pc::Machine::current()));
            EndMissionFlight();
        });
        return record;
    }
};

TEST_F(FlightScenario, TheDemoMissionFliesAlikeEveryTime) {
    for (uint16_t mode : {kFlightMode320, kFlightMode640}) {
        const FlightRecord first = Fly(mode, "mission\\DEMO.QEN", 400);
        const FlightRecord second = Fly(mode, "mission\\DEMO.QEN", 400);
        ASSERT_EQ(first.exitCode, 7) << machine->stdoutText();
        ASSERT_EQ(second.exitCode, 7);
        ASSERT_EQ(first.stateHashes.size(), 400u);
        for (size_t frame = 0; frame < first.stateHashes.size(); ++frame)
            ASSERT_EQ(first.stateHashes[frame], second.stateHashes[frame]) << "first difference at frame " << frame;
        EXPECT_EQ(first.screenHash, second.screenHash);
        // Flight time is the frames' steps: the clock's seconds follow them.
        const uint32_t seconds = first.clock.minutes * 60u + first.clock.seconds;
        EXPECT_NEAR(double(seconds), first.flownTicks / 236.0, 1.0);
        EXPECT_GE(first.flownTicks, 400u * 4u);
        // The state moves on from frame to frame (at least the clocks do).
        EXPECT_NE(first.stateHashes.front(), first.stateHashes.back());
    }
}

// ------------------------------------------------------------------ the program

class FlyrunScenario : public ProgramStateTest {};

TEST_F(FlyrunScenario, FliesTheDemoMissionAsAWholeProgram) {
    ASSERT_TRUE(fs::exists(std::string(ORVIK_BINARY_DIR) + "/tools/flyrun"));
    ScratchDir scratch;
    tools::DemoTree tree = tools::DemoTreeCreate(scratch.path);
    demo_cache::Build(tree);
    const std::string base = "--backend=headless --drive=C:" + tree.c.string() + " --drive=D:" + tree.d.string() +
                             ":cd --cwd=C:\\\\QENDEMO --stop-ticks=1200 --capture-at-exit=" +
                             (scratch.path / "exit.png").string();
    for (const char* mode : {"", " /320"}) {
        const scenario::ProgramRun first = scenario::RunFlyrun(base + mode);
        const scenario::ProgramRun second = scenario::RunFlyrun(base + mode);
        EXPECT_EQ(first.code, 0) << first.output;
        const std::string capture = scenario::OutputValue(first.output, "capture exit ");
        EXPECT_FALSE(capture.empty()) << first.output;
        EXPECT_EQ(capture, scenario::OutputValue(second.output, "capture exit ")) << mode;
        EXPECT_EQ(first.output.find("missing"), std::string::npos) << first.output;
    }
    // A mission that is not there: the disk-error box, then the fatal text.
    const scenario::ProgramRun missing = scenario::RunFlyrun(base + " NOSUCH");
    EXPECT_EQ(missing.output.find("mission state"), std::string::npos) << missing.output;
    // Arguments it does not know.
    EXPECT_EQ(scenario::RunFlyrun("--backend=headless /fast").code, 1);
}

}  // namespace
