// The development program screenrun run headless through the main menu's
// doors on the demo data with its films: the film door, FILM1 chosen and
// played in the film viewer, L back to the film screen and Cancel to the
// menu; the blueprint door, two steps, a tilt and the exit. Every capture
// shows a picture and differs from the one before; the film and blueprint
// screens show their pinned pictures and the menu is the same each time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pc/capture.h"
#include "tests/scenarios/flyrun_program.h"
#include "tests/scenarios/program_fixture.h"
#include "tests/support/democache.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"

namespace fs = std::filesystem;

namespace {

// Times on the virtual clock, with room for each screen to settle. The
// main menu's film door is at (288, 81), its blueprint door at (240, 77);
// the film dialog's OK at (134, 137), Cancel at (46, 137); the blueprint
// screen's next arrow at (279, 157), tilt down at (279, 171), its exit
// hatch at (40, 73).
constexpr const char* kScript = R"(
2s capture menu
2.2s mouse at 288 81
2.6s mouse down 1
2.7s mouse up 1
5s capture films
5.2s mouse at 134 137
5.4s mouse down 1
5.5s mouse up 1
10s capture viewer
10.2s key press L
13s capture films-again
13.2s mouse at 46 137
13.4s mouse down 1
13.5s mouse up 1
16s capture menu-again
16.2s mouse at 240 77
16.6s mouse down 1
16.7s mouse up 1
19s capture blueprint
19.2s mouse at 279 157
19.4s mouse down 1
19.5s mouse up 1
20.2s mouse down 1
20.3s mouse up 1
21s capture stepped
21.2s mouse at 279 171
21.4s mouse down 1
21.5s mouse up 1
22s capture tilted
22.2s mouse at 40 73
22.4s mouse at 41 73
23s mouse down 1
23.1s mouse up 1
25s capture menu-last
26s stop 0
)";

const char* const kCaptures[] = {"menu",    "films",     "viewer", "films-again", "menu-again",
                                 "blueprint", "stepped", "tilted", "menu-last"};

// What the film and blueprint screens show, by the hashes of their
// captures ("capture NAME HASH" lines). They change with the demo's art:
// re-pin from a run's output.
const std::map<std::string, std::string> kMenuDoorsScreenHashes = {
    {"films", "452c3f9facfddd53"},        // the load dialog with the two films
    {"films-again", "f4405b625806c9f0"},  // again after FILM1, Replay offered
    {"blueprint", "a23bb14a16021210"},    // the first craft and its data sheet
    {"stepped", "82e0d9b3c891b32f"},      // two steps on
    {"tilted", "fbbfe4513e598fac"},       // tilted down
};

class MenuDoorsScenario : public ScreenrunTreeTest {
protected:
    MenuDoorsScenario() : ScreenrunTreeTest(true) {}
};

TEST_F(MenuDoorsScenario, TheFilmAndBlueprintDoorsLeadThereAndBack) {
    const fs::path script = scratch.path / "doors.txt";
    std::ofstream(script) << kScript;
    const fs::path captures = scratch.path / "captures";
    fs::create_directories(captures);
    const scenario::ProgramRun run = scenario::RunTool(
        "screenrun", "--backend=headless --cwd=C:\\\\QENDEMO --drive=C:" + tree.c.string() + " --drive=D:" +
                         tree.d.string() + ":cd --script=" + script.string() + " --capture-dir=" + captures.string());
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.output.find("ERROR #"), std::string::npos) << run.output;
    std::vector<uint8_t> before;
    for (const char* name : kCaptures) {
        SCOPED_TRACE(name);
        pc::Image image;
        ASSERT_TRUE(pc::readPng((captures / (std::string(name) + ".png")).string(), image)) << run.output;
        EXPECT_EQ(image.width, 320);
        EXPECT_EQ(image.height, 200);
        std::set<uint32_t> colours;
        for (size_t at = 0; at + 2 < image.rgb.size(); at += 3)
            colours.insert((uint32_t{image.rgb[at]} << 16) | (uint32_t{image.rgb[at + 1]} << 8) | image.rgb[at + 2]);
        EXPECT_GT(colours.size(), 1u) << "not blank";
        EXPECT_NE(image.rgb, before) << "differs from the capture before";
        before = image.rgb;
    }
    for (const auto& [name, hash] : kMenuDoorsScreenHashes)
        EXPECT_EQ(scenario::OutputValue(run.output, "capture " + name + " "), hash) << name;
    // Back from each door, the main menu as first shown.
    for (const char* name : {"menu-again", "menu-last"})
        EXPECT_EQ(scenario::OutputValue(run.output, std::string("capture ") + name + " "),
                  scenario::OutputValue(run.output, "capture menu "))
            << name;
}

}  // namespace
