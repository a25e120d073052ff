// The development program screenrun run whole, headless, on the demo data:
// from the main menu through the tour desk's door, the rocker to another
// tour and the right door, the new tour's scene and the briefing room, then
// Esc and Quit; and with /RESOURCES, Esc showing the resource memory dialog
// before the pilot's computer. Each screen is captured: not blank, and not
// the picture before it; the settled ones show their pinned pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// What the settled screens show, by the hashes of their captures ("capture
// NAME HASH" lines), per test. They change with the demo's art: re-pin
// from a run's output.
struct PinnedScreen {
    const char* test;  // the test's name
    const char* capture;
    const char* hash;
};
const PinnedScreen kTourDeskScreenHashes[] = {
    {"TheTourDeskLeadsThroughANewToursSceneToTheBriefing", "door", "eac7dbdfa6d7828a"},  // open, with its caption
    {"TheTourDeskLeadsThroughANewToursSceneToTheBriefing", "desk", "692bea5a7dd8bd04"},  // the tour under way
    {"TheTourDeskLeadsThroughANewToursSceneToTheBriefing", "tour", "7220d96790c8f96e"},  // the next tour
    {"TheTourDeskLeadsThroughANewToursSceneToTheBriefing", "computer", "a09bf8f747c7e5db"},
    {"WithResourcesEscShowsTheResourceDialogBeforeTheComputer", "resources", "0e3d87c930ff2454"},
    {"WithResourcesEscShowsTheResourceDialogBeforeTheComputer", "computer", "054a519fd35bbb8b"},
};

class TourDeskScenario : public ScreenrunTreeTest {
protected:
    // The script, built step by step on the virtual clock.
    void Step(const std::string& command, int wait = 100) {
        script += std::to_string(at) + "ms " + command + "\n";
        at += wait;
    }
    // The pointer from the top-left corner to (x, y), one mickey a pixel,
    // and a click there.
    void ClickAt(int x, int y, int wait = 400) {
        Step("mouse move -1000 -1000", 50);
        Step("mouse move " + std::to_string(x) + " " + std::to_string(y), 150);
        Step("mouse down 1", 100);
        Step("mouse up 1", wait);
    }
    void Capture(const std::string& name, int wait = 100) {
        Step("capture " + name, wait);
        shots.push_back(name);
    }
    // Esc opens the pilot's computer; Quit, confirmed, ends the game.
    void Quit() {
        ClickAt(124, 181, 600);
        ClickAt(178, 100, 1000);
    }

    scenario::ProgramRun Run(const std::string& arguments) {
        const fs::path file = scratch.path / "script.txt";
        std::ofstream(file) << script;
        const fs::path dir = scratch.path / "shots";
        fs::create_directories(dir);
        return scenario::RunTool("screenrun", "--backend=headless --cwd=C:\\\\QENDEMO --drive=C:" + tree.c.string() +
                                                  " --drive=D:" + tree.d.string() + ":cd --stop-ticks=10000 --script=" +
                                                  file.string() + " --capture-dir=" + dir.string() + " " + arguments);
    }

    // Every capture has more than one colour and differs from the one
    // before it; the test's pinned screens show their pictures.
    void ExpectShotsShowEachScreen(const scenario::ProgramRun& run) {
        const std::string test = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (const PinnedScreen& pinned : kTourDeskScreenHashes) {
            if (test != pinned.test) continue;
            EXPECT_EQ(scenario::OutputValue(run.output, std::string("capture ") + pinned.capture + " "), pinned.hash)
                << pinned.capture;
        }
        std::vector<uint8_t> before;
        for (const std::string& name : shots) {
            SCOPED_TRACE(name);
            pc::Image image;
            ASSERT_TRUE(pc::readPng((scratch.path / "shots" / (name + ".png")).string(), image));
            EXPECT_EQ(image.width, 320);
            EXPECT_EQ(image.height, 200);
            std::set<uint32_t> colours;
            for (size_t at = 0; at + 2 < image.rgb.size(); at += 3)
                colours.insert(uint32_t{image.rgb[at]} << 16 | uint32_t{image.rgb[at + 1]} << 8 | image.rgb[at + 2]);
            EXPECT_GT(colours.size(), 1u) << "blank";
            EXPECT_NE(image.rgb, before) << "the same as the capture before";
            before = image.rgb;
        }
    }

    std::string script;
    int at = 2000;
    std::vector<std::string> shots;
};

// The demo pilot flies tour 2; the rocker's upper half steps to tour 3,
// whose first mission the right door starts: the new tour's scene, then
// its briefing room.
TEST_F(TourDeskScenario, TheTourDeskLeadsThroughANewToursSceneToTheBriefing) {
    Capture("menu", 200);
    Step("mouse move -1000 -1000", 50);
    Step("mouse move 105 77", 400);  // the tour desk's door opens
    Capture("door", 200);
    Step("mouse down 1", 100);
    Step("mouse up 1", 2800);
    Capture("desk");
    ClickAt(155, 148, 2500);  // the rocker: the next tour
    Capture("tour");
    ClickAt(303, 92, 500);  // the right door
    Capture("scene", 6000);
    Capture("briefing", 900);
    Step("key press Esc", 1000);
    Capture("computer");
    Quit();
    const scenario::ProgramRun run = Run("");
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find("result 1\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("not yet built"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("ERROR #"), std::string::npos) << run.output;
    ExpectShotsShowEachScreen(run);
}

TEST_F(TourDeskScenario, WithResourcesEscShowsTheResourceDialogBeforeTheComputer) {
    Capture("menu", 1000);
    Step("key press Esc", 1000);
    Capture("resources");
    ClickAt(160, 178, 1000);  // OK
    Capture("computer");
    Quit();
    const scenario::ProgramRun run = Run("/RESOURCES");
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_EQ(run.output.find("not yet built"), std::string::npos) << run.output;
    ExpectShotsShowEachScreen(run);
}

}  // namespace
