// The demo pilot's career after a whole headless flight: flyrun flies the
// demo mission with a few shots fired, leaves the battle, and the pilot
// file DEMO.KPL that mkdemo wrote holds the scored record.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/flight/pilot.h"
#include "tests/scenarios/flyrun_program.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tests/support/democache.h"
#include "tools/lib/demo.h"
#include "tools/lib/pilotrec.h"

namespace fs = std::filesystem;

namespace {

class PilotScenario : public ProgramStateTest {};

std::vector<uint8_t> HostBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(PilotScenario, AFlightFlownToItsEndIsScoredIntoTheDemoPilot) {
    ASSERT_TRUE(fs::exists(std::string(ORVIK_BINARY_DIR) + "/tools/flyrun"));
    ScratchDir scratch;
    tools::DemoTree tree = tools::DemoTreeCreate(scratch.path);
    demo_cache::Build(tree);
    const fs::path pilot = tree.install / tools::kDemoPilotFile;
    ASSERT_EQ(HostBytes(pilot), tools::DemoPilotFileBytes());

    // Keys typed while the program loads wait in the keyboard's queue; Esc
    // leaves the pages that follow the flight.
    const fs::path script = scratch.path / "shots.txt";
    std::ofstream(script) << "6.2s mouse down 1\n6.8s mouse up 1\n7.6s type q\n7.8s key press Space\n"
                             "9s key press Esc\n10s key press Esc\n11s key press Esc\n";
    const std::string arguments = "--backend=headless --drive=C:" + tree.c.string() + " --drive=D:" +
                                  tree.d.string() + ":cd --cwd=C:\\\\QENDEMO --stop-ticks=30000 /320 --script=" +
                                  script.string();
    const scenario::ProgramRun run = scenario::RunFlyrun(arguments);
    ASSERT_EQ(run.code, 0) << run.output;
    ASSERT_NE(run.output.find("mission state 3"), std::string::npos) << run.output;

    const std::vector<uint8_t> bytes = HostBytes(pilot);
    ASSERT_EQ(bytes.size(), kPilotFileSize);
    PilotRecord scored;
    ASSERT_TRUE(ReadRecord(bytes.data(), kPilotRecordSize, scored));
    const std::vector<uint8_t> written = tools::DemoPilotFileBytes();
    EXPECT_TRUE(std::equal(bytes.begin() + kPilotRecordSize, bytes.end(), written.begin() + kPilotRecordSize))
        << "the backup copy kept";
    EXPECT_GT(scored.laserShots, 0u) << "the shots of the flight are in the career";
    EXPECT_EQ(scored.currentTour, 1);
    EXPECT_EQ(scored.tourStatus[1], TourOpen);
    EXPECT_EQ(scored.craftLost, 0);
    // Nothing but the pilot file is left of the write.
    EXPECT_FALSE(fs::exists(tree.install / "DEMO.KPN"));
    EXPECT_FALSE(fs::exists(tree.install / "DEMO.KPO"));
}

}  // namespace
