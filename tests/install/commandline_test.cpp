// The installer's command line and start-up as one table: the token, the
// options, the memory advice, the display fallbacks and a missing resource
// file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/front/hooks.h"
#include "lib/platform/xtimer.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xfont.h"
#include "lib/present/xstyle.h"
#include "setup/install/orvinst.cpp"
#include "tests/install/installer_fixture.h"

namespace {

using installtest::RunOptions;
using installtest::RunResult;

// Adds nothing to InstallerFixture; it only gives these tests their own suite name.
class InstallerCommandLine : public installtest::InstallerFixture {};

// Expected output whenever the exact upper-case token is absent; those runs still exit with code 0
// and set no display mode.
constexpr const char* kRefusal = "You must run INSTALL.EXE for the installation program.\n";
// Expected output when the memory pools are unavailable; that row exits with code 2 before any
// display mode is set.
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
        // Set by a run given /norun in lower case, which opens the menu framed on the bootdisk
        // item instead of Install Demo.
        bool noRun = false;
        // The defaults describe a normal machine: VBE present, mode 101h accepted, memory pools
        // and the resource file available.
        bool vbe = true, refuse101 = false, pools = true, resources = true;
    };
    // Rows fill fields by position, so trailing values map in order to noRun, vbe, refuse101,
    // pools, resources; "101h refused" passes false, true, true to set only refuse101.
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
        {"install.pqd missing: the menu runs with the installer's own fonts", {"/ILAUNCH"}, 0, "", 640, false, true, false, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The installer's source is compiled into this test, so its globals such as DisplayScale
        // must be reset before each row.
        installtest::ResetInstallerProgramState();
        RunOptions options;
        options.args = row.args;
        options.vbe = row.vbe;
        options.refuse101 = row.refuse101;
        options.pools = row.pools;
        options.resources = row.resources;
        // Exit Install by its hot letter.
        options.script = "3s capture menu\n3.2s key press E\n";
        // The script captures the menu at 3 s and presses E at 3.2 s, so each row that reaches the
        // menu closes itself.
        const RunResult run = Run(options);
        EXPECT_EQ(run.code, row.code);
        EXPECT_EQ(run.output, row.output);
        // A width of 0 marks rows where the program ended before setting a mode, so no menu
        // snapshot can exist.
        if (row.width == 0) {
            EXPECT_EQ(run.modeSets, 0u);
            EXPECT_EQ(run.at.count("menu"), 0u) << "the program had ended";
            continue;
        }
        ASSERT_EQ(run.at.count("menu"), 1u);
        EXPECT_EQ(run.at.at("menu").width, row.width);
        EXPECT_EQ(run.at.at("menu").focused, row.noRun ? INST_MENU_BOOTDISK : INST_MENU_INSTALL_DEMO);
        // Scale 1 at 640 wide and 2 at 320; for example, the "no VBE" row falls back to 320 and
        // expects scale 2.
        EXPECT_EQ(DisplayScale, row.width == 640 ? 1 : 2);
    }
}

// The start-up with the installer's own arguments, and the shut-down that
// leaves the machine as it was.
TEST_F(InstallerCommandLine, StartsTheLibraryItsOwnWayAndStopsItAgain) {
    // The first pass keeps the default size; the second presets the display to 320 x 200 before
    // start-up.
    for (const bool low : {false, true}) {
        SCOPED_TRACE(low ? "320 x 200" : "640 x 480");
        installtest::ResetInstallerProgramState();
        if (low) {
            DisplayWidth = 320;
            DisplayHeight = 200;
        }
        // RunOn hands the body the machine, so the checks can read the VGA mode and interrupt
        // vectors directly.
        const RunResult run = RunOn(RunOptions{}, [&](pc::Machine& m) {
            return m.run([&] {
                // A zero from StartInstaller means start-up failed; the body then returns 1 and
                // skips every check below.
                if (StartInstaller() == 0) return 1;
                // Mode 13h is the 320 x 200 mode and 101h the 640 x 480 VBE mode.
                EXPECT_EQ(m.vga().mode(), low ? 0x13 : 0x101);
                EXPECT_EQ(m.vector(0x09), KeyboardInterrupt);
                EXPECT_EQ(XTimerInstalled(), 1);
                XRect canvas{};
                XCanvasGetRect(&canvas);
                EXPECT_EQ(canvas.right, low ? 320 : 640);
                EXPECT_EQ(canvas.bottom, low ? 200 : 480);
                // The installer draws to a single canvas with a 4096-sized scratch area, and it
                // loads two font slots before the menu.
                EXPECT_EQ(XCanvasIsDoubleBuffered(), 0);
                uint16_t scratch = 0;
                EXPECT_NE(XCanvasGetScratch(&scratch), 0u);
                EXPECT_EQ(scratch, 4096);
                EXPECT_NE(XFontGetSlot(0), nullptr);
                EXPECT_NE(XFontGetSlot(1), nullptr);
                EXPECT_EQ(XFontGetAltColour(0), 51);
                EXPECT_NE(InstallerBackground, nullptr);
                EXPECT_NE(InstallerBackPalette, nullptr);
                EXPECT_EQ(XStyleGetPieceActor(), InstallerIcons);
                EXPECT_NE(InstallerIcons, nullptr);
                // After StopInstaller, text mode must be back, vectors 08h and 09h must point at
                // the BIOS handlers again, and no memory header may stay active.
                StopInstaller();
                EXPECT_TRUE(m.vga().textMode());
                EXPECT_EQ(m.vector(0x09), pc::Machine::biosHandler(0x09));
                EXPECT_EQ(m.vector(0x08), pc::Machine::biosHandler(0x08));
                EXPECT_EQ(XMemActiveHeader, nullptr);
                return 0;
            });
        });
        EXPECT_EQ(run.code, 0);
        // Empty output means shut-down printed no leak lines.
        EXPECT_EQ(run.output, "") << "no leak lines";
    }
}

}  // namespace
