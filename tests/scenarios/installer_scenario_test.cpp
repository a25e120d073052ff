// The launcher's stand-in (scripts/run-installer) run whole without a
// display: the installer headless on a hard-disk folder and a script, and
// what the launcher does with each exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tests/front/hostdisk.h"
#include "tests/scenarios/flyrun_program.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_install.h"
#include "tools/lib/demo_present.h"
#include "tools/lib/pilotrec.h"

namespace fs = std::filesystem;

namespace {

class InstallerLauncher : public ProgramStateTest {
protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        ASSERT_TRUE(fs::exists(std::string(ORVIK_BINARY_DIR) + "/orvinst"));
        demo = scratch.path / "demo";
        tools::DemoTree tree = tools::DemoTreeCreate(demo);
        tools::DemoWritePresent(tree);
        PutHostFile(tree.cd / "ASTREAM" / "A.WRK", "probe");
        hd = scratch.path / "hd";
        fs::create_directories(hd);
    }

    // The launcher with the arguments, without a display; `keys` is the
    // installer's script (none: the launcher's own tour).
    scenario::ProgramRun Launch(const std::string& keys, const std::string& arguments = "") {
        std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(ORVIK_SOURCE_DIR) +
                              "/scripts/run-installer " + ORVIK_BINARY_DIR + " " + demo.string();
        if (!keys.empty()) {
            const fs::path script = scratch.path / "keys.txt";
            std::ofstream(script) << keys;
            command += " --hd=" + hd.string() + " --script=" + script.string();
        }
        return scenario::RunCommand(command + " " + arguments);
    }

    ScratchDir scratch;
    fs::path demo, hd;
};

TEST_F(InstallerLauncher, ExitCodesOfTheMenu) {
    const scenario::ProgramRun bootdisk = Launch("3s type c\n");
    EXPECT_EQ(bootdisk.code, 0) << bootdisk.output;
    EXPECT_NE(bootdisk.output.find("run-installer: exit code 97: creating a boot disk is not supported here\n"),
              std::string::npos)
        << bootdisk.output;

    const scenario::ProgramRun exit = Launch("3s type e\n", "/320");
    EXPECT_EQ(exit.code, 0) << exit.output;
    EXPECT_EQ(exit.output.find("run-installer:"), std::string::npos) << exit.output;
}

// PLAY at the prompt of an installed demo hands over to the game: the
// game's token, the same drives (a "--drive=" given among the installer's
// arguments too), the CD's folder as the current directory.
TEST_F(InstallerLauncher, PlayStartsTheGame) {
    const std::vector<uint8_t> marker = tools::InstallMarkerBytes("C:\\GAMES\\DEMO");
    PutHostFile(hd / "QENDEMO.CD", std::string(marker.begin(), marker.end()));
    fs::create_directories(hd / "GAMES" / "DEMO");
    // A finished install holds the CD's pilot file, the CD's read-me and its
    // sound configuration.
    const std::vector<uint8_t> pilot = tools::DemoPilotFileBytes();
    PutHostFile(demo / "d" / "QENDEMO" / "DEMO.KPL", std::string(pilot.begin(), pilot.end()));
    PutHostFile(hd / "GAMES" / "DEMO" / "DEMO.KPL", std::string(pilot.begin(), pilot.end()));
    PutHostFile(hd / "GAMES" / "DEMO" / "KALIX.INI", "KALIX.INI");
    const std::vector<uint8_t> readMe = tools::DemoReadmeBytes();
    PutHostFile(demo / "d" / "QENDEMO" / "READ.ME", std::string(readMe.begin(), readMe.end()));
    PutHostFile(hd / "GAMES" / "DEMO" / "READ.ME", std::string(readMe.begin(), readMe.end()));
    const fs::path second = scratch.path / "f";
    fs::create_directories(second);
    const scenario::ProgramRun run = Launch("3s type p\n", "--drive=F:" + second.string() + ":cd --scale=1");
    ASSERT_NE(run.output.find("run-installer: exit code 98: starting the game\n"), std::string::npos) << run.output;
    const std::string line = run.output.substr(run.output.find("starting the game\n") + 18);
    const std::string command = line.substr(0, line.find('\n'));
    for (const std::string& part : {std::string("/orvik "), "--drive=C:" + hd.string(),
                                    "--drive=D:" + (demo / "d").string() + ":cd",
                                    "--drive=F:" + second.string() + ":cd", std::string("--cwd=D:\\QENDEMO"),
                                    std::string(" /LAUNCHED")})
        EXPECT_NE(command.find(part), std::string::npos) << part << " in " << command;
    if (fs::exists(std::string(ORVIK_BINARY_DIR) + "/orvik")) {
        EXPECT_EQ(run.output.find("has not been built"), std::string::npos) << run.output;
    } else {
        std::cerr << "note: orvik is not built, so the launcher only printed the game's command line\n";
        EXPECT_NE(run.output.find("run-installer: the game has not been built yet"), std::string::npos) << run.output;
        EXPECT_EQ(run.code, 0);
    }
}

// Without a script the launcher runs its tour on an emptied hard disk of
// its own and leaves the captures in the demo folder.
TEST_F(InstallerLauncher, TheTourShowsTheMenuAndEnds) {
    fs::create_directories(demo / "hd-tour");
    PutHostFile(demo / "hd-tour" / "QENDEMO.CD", "C:\\");
    const scenario::ProgramRun run = Launch("");
    EXPECT_EQ(run.code, 0) << run.output;
    for (const char* capture : {"menu.png", "described.png"})
        EXPECT_TRUE(fs::exists(demo / "installer" / capture)) << capture;
    EXPECT_FALSE(fs::exists(demo / "hd-tour" / "QENDEMO.CD")) << "the tour's hard disk starts empty";
}

}  // namespace
