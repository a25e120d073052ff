// The game program orvik from the briefing room to the flight, headless on
// the demo data, clicking by the screens' own coordinates: Enter skips the
// opening to the briefing room, launch opens its door and leads to the
// launch screen, a click steps the warhead, launch goes on through the
// launch scene into the flight, whose cockpit names the warhead the
// player chose.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pc/capture.h"
#include "tests/scenarios/flyrun_program.h"
#include "tests/support/democache.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"

namespace fs = std::filesystem;

namespace {

class BriefingScenario : public ProgramStateTest {
protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        ASSERT_TRUE(fs::exists(std::string(ORVIK_BINARY_DIR) + "/orvik"));
        tree = tools::DemoTreeCreate(scratch.path);
        demo_cache::Build(tree);
    }

    // orvik from the start with the script; its captures in `folder`.
    scenario::ProgramRun Orvik(const std::string& name, const std::string& script) {
        const fs::path folder = scratch.path / name;
        fs::create_directories(folder);
        std::ofstream(folder / "script.txt") << script;
        return scenario::RunCommand(std::string(ORVIK_BINARY_DIR) + "/orvik --backend=headless --drive=C:" +
                                    tree.c.string() + " --drive=D:" + tree.d.string() +
                                    ":cd --cwd=C:\\\\QENDEMO --sound-trace --stop-ticks=8200 --script=" +
                                    (folder / "script.txt").string() + " --capture-dir=" + folder.string() +
                                    " /LAUNCHED");
    }

    // The script: the click on the launch screen at (x, y) before launch.
    static std::string Script(const std::string& x, const std::string& y) {
        return "2s key press Enter\n"
               "6s capture room\n"
               "6100ms mouse at 210 128\n"
               "6500ms capture hover\n"
               "6600ms mouse down 1\n6700ms mouse up 1\n"
               "8s capture launch\n"
               "8100ms mouse at " + x + " " + y + "\n"
               "8200ms mouse down 1\n8300ms mouse up 1\n"
               "8500ms capture chosen\n"
               "8600ms mouse at 44 166\n"
               "8700ms mouse down 1\n8800ms mouse up 1\n"
               "9500ms capture scene\n"
               "30s capture flight\n"
               "30100ms key press W\n"
               "30500ms capture warhead\n";
    }

    pc::Image Capture(const std::string& run, const std::string& name) {
        pc::Image image;
        std::string error;
        EXPECT_TRUE(pc::readPng((scratch.path / run / (name + ".png")).string(), image, &error)) << error;
        return image;
    }

    ScratchDir scratch;
    tools::DemoTree tree;
};

TEST_F(BriefingScenario, LaunchGoesThroughTheLaunchScreenWithTheChosenWarhead) {
    // The next warhead arrow (46..79, 82..94), or a click beside the buttons.
    const scenario::ProgramRun stepped = Orvik("stepped", Script("60", "88"));
    const scenario::ProgramRun kept = Orvik("kept", Script("150", "40"));
    for (const scenario::ProgramRun* run : {&stepped, &kept}) {
        ASSERT_EQ(run->code, 0) << run->output.substr(0, 2000);
        const std::string room = scenario::OutputValue(run->output, "capture room ");
        ASSERT_FALSE(room.empty()) << run->output.substr(0, 2000);
        EXPECT_NE(scenario::OutputValue(run->output, "capture hover "), room) << "the door and the caption";
        EXPECT_NE(scenario::OutputValue(run->output, "capture launch "), room);
        // The launch scene's music, then the flight.
        EXPECT_NE(run->output.find("kalix: debug: loading launch...\n"), std::string::npos);
    }
    EXPECT_EQ(scenario::OutputValue(stepped.output, "capture launch "),
              scenario::OutputValue(kept.output, "capture launch "));
    EXPECT_NE(scenario::OutputValue(stepped.output, "capture chosen "),
              scenario::OutputValue(kept.output, "capture chosen "));
    // The cockpit's message line after W, at the bottom of the 640 x 480
    // flight screen: "Selected: missiles." against "Selected: torpedos.".
    const pc::Image a = Capture("stepped", "warhead");
    const pc::Image b = Capture("kept", "warhead");
    ASSERT_EQ(a.width, 640);
    ASSERT_EQ(b.width, 640);
    int differing = 0;
    for (int y = 456; y < 474; ++y)
        for (int x = 0; x < 300; ++x)
            for (int c = 0; c < 3; ++c)
                differing += a.rgb[size_t((y * a.width + x) * 3 + c)] != b.rgb[size_t((y * b.width + x) * 3 + c)];
    EXPECT_GT(differing, 50) << "the warhead's name";
}

}  // namespace
