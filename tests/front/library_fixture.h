// The game's library on a fresh stand-in PC: C: the hard disk with the
// demo's installed shell resources (C:\QENDEMO\RESOURCE\DRAVON.PQD) and D:
// the CD, the current directory C:\QENDEMO, memory pools as the game sets
// them up but smaller, and the library started and stopped through
// StartLibrary and StopLibrary. TearDown expects no failed check and an
// empty leak report, unless the test's program ended through a check.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/front/libstart.h"
#include "game/front/shell.h"
#include "lib/platform/xio.h"
#include "lib/platform/xjoy.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xres.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xfont.h"
#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "pc/capture.h"
#include "pc/dos.h"
#include "pc/gameport.h"
#include "pc/machine.h"
#include "pc/script.h"
#include "tests/front/hostdisk.h"
#include "tests/support/checks.h"
#include "tests/support/machinescript.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_present.h"

namespace fronttest {

class LibraryFixture : public ProgramStateTest {
protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        tree = tools::DemoTreeCreate(scratch.path);
        tools::DemoWritePresent(tree);
        machine = std::make_unique<pc::Machine>(QuietMachine());
        machine->dos().mount('C', tree.c.string(), pc::DriveKind::HardDisk);
        machine->dos().mount('D', tree.d.string(), pc::DriveKind::Cd);
    }

    void TearDown() override {
        if (started && !ended) {
            machine->clearStdout();
            const bool stopped = checktest::RunsToEnd(*machine, [&] {
                if (shellFile != nullptr) {
                    XPalFreeChain(XPalGetList());
                    XResCloseFile(shellFile);
                }
                StopLibrary();
            });
            EXPECT_TRUE(stopped);
            const XLibFailure failure = XLibLastFailure();
            EXPECT_EQ(failure.code, 0) << "a check failed: " << (failure.module != nullptr ? failure.module : "")
                                       << " line " << failure.line;
            EXPECT_EQ(machine->stdoutText(), "") << "the leak report";
        }
        XMemRelease(&pools);
    }

    // The game's pools, smaller: one block of 2 MB (a test that flies sets
    // the game's own sizes before Start).
    void MakePools() { ASSERT_EQ(XMemStartup(&pools, 20480, 20480, poolBlockBytes, poolBlocks), 1); }

    // The run state, the pools and the library, from the install directory.
    void Start() {
        MakePools();
        ASSERT_TRUE(Runs([&] {
            XLibStart();
            unsigned drives = 0;
            pc::dosSetDrive(3, &drives);
            ASSERT_EQ(pc::chdir("C:\\QENDEMO"), 0);
            ASSERT_TRUE(StartLibrary(&pools));
        }));
        started = true;
    }

    // The shell's resources as the front end loads them: dravon.pqd
    // registered, its palette shown with the logical colours built from it,
    // font8 in slot 0 and font6 in slot 1.
    void LoadShellResources() {
        ASSERT_TRUE(Runs([&] {
            shellFile = OpenResourceFile("dravon.pqd");
            ASSERT_NE(shellFile, nullptr);
            XPalette* palette = XPalLoad("standard");
            ASSERT_NE(palette, nullptr);
            XPalShow(palette);
            XRemapBuild();
            ASSERT_EQ(XFontLoad("font8", 0), 1);
            ASSERT_EQ(XFontLoad("font6", 1), 1);
            XFontSelect(0);
        }));
    }

    // A stick at the game port, resting at the centre, found by the input
    // module started again: present, its joystick mode still off.
    void ConnectStick() {
        machine->gamePort().hostConnected(0, true);
        machine->gamePort().setCounts(0, 300, 300);
        ASSERT_TRUE(Runs([] {
            XIoShutdown();
            XJoyResetState();
            XIoInit();
            ASSERT_NE(XIoJoystickPresent(), 0);
            ASSERT_EQ(XIoJoystickMode(), 0);
        }));
    }

    // Runs body as the program: true when it ran to its end.
    bool Runs(const std::function<void()>& body) { return checktest::RunsToEnd(*machine, body); }

    // Body ends the program through the check `code`; the library is gone.
    ::testing::AssertionResult EndsWithCheck(int16_t code, const std::function<void()>& body) {
        ended = true;
        return checktest::EndsWithCheck(*machine, code, body);
    }

    // Script events at times from now, in milliseconds.
    void ScriptFromNow(const std::vector<std::pair<int, std::string>>& events) {
        machinescript::ScriptFromNow(*machine, events);
    }

    // What the screen shows.
    std::vector<uint8_t> Screen() { return pc::captureIndexed(*machine).pixels; }

    // Calls `probe` with the view frame in every frame of the next screen:
    // an actor of the test's, made before the screen starts, whose tick
    // runs last in each frame (after the screen's own actors' ticks, before
    // the drawing); the screen's loop frees it with the screen's actors.
    // What the screen shows at the probe of view frame f is what frame
    // f - 1 showed.
    void ProbeEachFrame(std::function<void(int32_t)> probe) {
        FrameProbe() = std::move(probe);
        ASSERT_TRUE(Runs([] {
            XRect whole{};
            XCanvasGetRect(&whole);
            XActor* actor = XActCustCreate(0, &whole, 0, 0, -32000);
            ASSERT_NE(actor, nullptr);
            actor->draw = nullptr;
            XActorSetTickFunc(actor, [](XActor*, int32_t frame) { FrameProbe()(frame); });
        }));
    }
    static std::function<void(int32_t)>& FrameProbe() {
        static std::function<void(int32_t)> probe;
        return probe;
    }

    ScratchDir scratch;
    tools::DemoTree tree;
    std::unique_ptr<pc::Machine> machine;
    XMemPools pools{};
    int32_t poolBlockBytes = 0x200000;
    int16_t poolBlocks = 1;
    XResFile* shellFile = nullptr;
    bool started = false;
    bool ended = false;
};

}  // namespace fronttest
