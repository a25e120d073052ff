// The game run in-process on a stand-in PC over the demo data set: C: the
// installed tree, D: the CD, the current directory C:\QENDEMO. A run is the
// program's entry with its DOS arguments, or RunGame from a state of the
// test's choice; script events drive it, and every "capture NAME" event
// notes what the driver, the stream module and the flight's display hold at
// that moment. A run that does not end by itself ends at the tick limit
// with 99.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/front/driver.h"
#include "game/front/frontopts.h"
#include "game/render/vesa.h"
#include "game/sound/musicstate.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xstream.h"
#include "pc/capture.h"
#include "pc/cdex.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/script.h"
#include "pc/vga.h"
#include "tests/front/hostdisk.h"
#include "tests/support/democache.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"

int dosMain(int argc, char* argv[]);

namespace gametest {

namespace fs = std::filesystem;

// What the game holds at a capture event.
struct Snapshot {
    char cdDrive = 0, streamDrive = 0, currentDrive = 0;
    StreamSizes streams;
    int16_t result = 0;
    XStreamView stream{};
    uint8_t direct = 0;
    uint16_t flightMode = 0;
    int32_t displayChoice = 0;
    uint8_t arrivalCutScenes = 0;
    char flightCdDrive = 0;
    std::vector<ScreenId> entered;
    int16_t override = 0, cue = 0, state = 0;  // the music controller's
    pc::IndexedFrame frame;
};

struct RunResult {
    int code = -1;
    std::string output;
    uint64_t modeSets = 0;  // display modes set during the run
    int cls = 0;            // "cls" commands run
    std::vector<ScreenId> entered;
    std::map<std::string, Snapshot> at;
};

struct RunOptions {
    std::vector<std::string> args = {kLauncherToken};
    std::string script;          // timed events from power-on
    uint64_t tickLimit = 1500;   // timer interrupts until the run ends with 99
    bool cdExtension = true;     // the CD extension answers
    bool probeFile = true;       // the CD holds \QENDEMO\ASTREAM\A.WRK
    bool marker = true;          // C:\QENDEMO.CD names the install directory
    int64_t heapLimit = -1;      // bytes the memory pools may take (-1: no limit)
    std::string cwd = "C:\\QENDEMO";
};

class GameFixture : public ProgramStateTest {
protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        tree = tools::DemoTreeCreate(scratch.path);
        demo_cache::Build(tree);
    }
    void TearDown() override {
        // A run that was stopped keeps its pools.
        XMemRelease(&GameDriver.pools);
        XMemSetHeapLimit(-1);
    }

    // The program's entry with the options' arguments.
    RunResult Run(const RunOptions& options) {
        return RunOn(options, [&](pc::Machine& m) {
            return m.runDosMain(dosMain, options.cwd + "\\ORVIK.EXE", options.args);
        });
    }
    // RunGame from `first` (music flag 1), as the entry would run it.
    RunResult RunFrom(ScreenId first, const RunOptions& options) {
        return RunOn(options, [&](pc::Machine& m) { return m.run([&] { return int{RunGame(first, 1)}; }); });
    }

    RunResult RunOn(const RunOptions& options, const std::function<int(pc::Machine&)>& program) {
        RunResult result;
        if (!options.probeFile) fs::remove(tree.cd / "ASTREAM" / "A.WRK");
        if (!options.marker) fs::remove(tree.c / "QENDEMO.CD");
        pc::Machine m(QuietMachine());
        m.cdExtension().present = options.cdExtension;
        m.dos().mount('C', tree.c.string(), pc::DriveKind::HardDisk);
        m.dos().mount('D', tree.d.string(), pc::DriveKind::Cd);
        m.dos().setCdSpeed('D', pc::Dos::kFastCd);
        m.run([&] {
            unsigned drives = 0;
            pc::dosSetDrive(static_cast<unsigned>(options.cwd[0] - 'A' + 1), &drives);
            return pc::chdir(options.cwd.c_str());
        });
        pc::Script script;
        std::string error;
        if (!pc::parseScript(options.script, script, error)) {
            ADD_FAILURE() << "script: " << error;
            return result;
        }
        m.setScript(script);
        m.stopAfterTicks(options.tickLimit, 99);
        m.onScriptEvent = [&](const pc::ScriptEvent& event) {
            if (event.kind != pc::ScriptKind::Capture) return;
            Snapshot& s = result.at[event.text];
            s.cdDrive = GameDriver.cdDrive;
            s.streamDrive = GameDriver.streamDrive;
            s.currentDrive = GameDriver.currentDrive;
            s.streams = GameDriver.streams;
            s.result = GameDriver.result;
            s.stream = XStreamViewForTest();
            s.direct = XStreamGetDirect();
            s.flightMode = FlightDisplay.requestedMode;
            s.displayChoice = CurrentFrontOptions.displayChoice;
            s.arrivalCutScenes = ArrivalCutScenes;
            s.flightCdDrive = FlightCdDrive;
            s.entered = EnteredStates();
            s.override = SetMusicOverride(-1);
            s.cue = GotoMusicCue(-1);
            s.state = SetMusicState(-1);
            s.frame = pc::captureIndexed(m);
        };
        XMemSetHeapLimit(options.heapLimit);
        const uint64_t modeSets = m.vga().counters.modeSets;
        result.code = program(m);
        result.modeSets = m.vga().counters.modeSets - modeSets;
        result.output = m.stdoutText();
        result.cls = m.clsCount;
        result.entered = EnteredStates();
        XMemSetHeapLimit(-1);
        return result;
    }

    // An install directory file of the test's own.
    void PutInstallFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        PutHostFile(tree.install / name, std::string(bytes.begin(), bytes.end()));
    }

    ScratchDir scratch;
    tools::DemoTree tree;
};

// The states entered from the first one of `states` on, as far as `states`
// reaches: the expected list of a chain.
inline std::vector<ScreenId> Prefix(const std::vector<ScreenId>& entered, size_t n) {
    return std::vector<ScreenId>(entered.begin(), entered.begin() + static_cast<std::ptrdiff_t>(std::min(n, entered.size())));
}

}  // namespace gametest
