// The installer's command line and start-up as one table: the token, the
// options, the memory advice, the display fallbacks and a missing resource
// file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/install/orvinst.cpp"
#include "tests/install/installer_fixture.h"

namespace {

using installtest::RunOptions;
using installtest::RunResult;

class InstallerCommandLine : public installtest::InstallerFixture {};

constexpr const char* kRefusal = "You must run INSTALL.EXE for the installation program.\n";
constexpr const char* kAdvice =
    "You do not have enough memory to run Vornax CD installation program.\n"
    "Vornax CD installation program requires 8 megs of memory to run\n"
    "properly.  If you have 8 megs of memory and still get this message, please\n"
    "check that SMARTDRV.EXE is not loaded, since in its default configuration,\n"
    "SMARTDRV.EXE takes up 2 megs of memory.\n";

TEST_F(InstallerCommandLine, TokenOptionsMemoryAndDisplay) {
    struct Row {
        const char* what;
        std::vector<std::string> args;
        int code;
        const char* output;
        int width;  // of the menu's display; 0: no display mode was set
        bool noRun = false;
        bool vbe = true, refuse101 = false, pools = true, resources = true;
    };
    const Row rows[] = {
        {"no token", {}, 0, kRefusal, 0},
        {"only other arguments", {"/320", "/norun", "SETUP"}, 0, kRefusal, 0},
        {"the token in other letter case", {"/ilaunch"}, 0, kRefusal, 0},
        {"the token", {"/ILAUNCH"}, 0, "", 640},
        {"/320 before the token", {"/320", "/ILAUNCH"}, 0, "", 320},
        {"/320 after the token", {"/ILAUNCH", "/320"}, 0, "", 320},
        {"/NORUN and /320x are not the options", {"/NORUN", "/320x", "/ILAUNCH"}, 0, "", 640},
        {"/norun", {"/ILAUNCH", "/norun"}, 0, "", 640, true},
        {"no VBE", {"/ILAUNCH"}, 0, "", 320, false, false},
        {"101h refused", {"/ILAUNCH"}, 0, "", 320, false, true, true},
        {"no memory pools: the advice, the display untouched", {"/ILAUNCH"}, 2, kAdvice, 0, false, true, false, false},
        {"install.pqd missing: the menu runs without texts", {"/ILAUNCH"}, 0, "", 640, false, true, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        installtest::ResetInstallerProgramState();
        RunOptions options;
        options.args = row.args;
        options.vbe = row.vbe;
        options.refuse101 = row.refuse101;
        options.pools = row.pools;
        options.resources = row.resources;
        // Exit Install by its hot letter.
        options.script = "3s capture menu\n3.2s key press E\n";
        const RunResult run = Run(options);
        EXPECT_EQ(run.code, row.code);
        EXPECT_EQ(run.output, row.output);
        if (row.width == 0) {
            EXPECT_EQ(run.modeSets, 0u);
            EXPECT_EQ(run.at.count("menu"), 0u) << "the program had ended";
            continue;
        }
        ASSERT_EQ(run.at.count("menu"), 1u);
        EXPECT_EQ(run.at.at("menu").width, row.width);
        EXPECT_EQ(run.at.at("menu").focused, row.noRun ? INST_MENU_BOOTDISK : INST_MENU_INSTALL_DEMO);
        EXPECT_EQ(DisplayScale, row.width == 640 ? 1 : 2);
    }
}

}  // namespace
