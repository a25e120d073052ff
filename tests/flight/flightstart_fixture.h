// A machine on which a flight can start: the flight display, a memory
// manager set up as the game sets it up, and a data directory C:\QENDEMO
// (the CD D:\QENDEMO beside it) holding the demo data set's flight files:
// STRINGS.DAT from the strings manifest, the flight fonts, vga.pac and both
// model bank sets, and the flight sound banks. The demo writers write them
// once per process (tests/support/democache.h).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/flight/flightfile.h"
#include "game/flight/flightglobals.h"
#include "game/flight/strings.h"
#include "game/sim/mission.h"
#include "game/sim/types.h"
#include "game/sound/sndstore.h"
#include "lib/platform/xmem.h"
#include "pc/dos.h"
#include "tests/front/hostdisk.h"
#include "tests/render/flightvid_fixture.h"
#include "tests/support/democache.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_flight.h"
#include "tools/lib/demo_flightsound.h"
#include "tools/lib/modelbank.h"
#include "tools/lib/strings.h"

class FlightStartTest : public FlightVideoTest {
public:
    void SetUp() override {
        FlightVideoTest::SetUp();  // the program's state as at start
        ASSERT_EQ(XMemStartup(&pools, 20480, 20480, 0x400000, 2), 1);
        ASSERT_EQ(XMemInit(&pools), 1);
        tree = tools::DemoTreeCreate(dir.path);
        WriteDemoData();
        machine->stopAfterTicks(20000, 99);  // a disk-error box nobody answers
        machine->dos().mount('C', tree.c.string(), pc::DriveKind::HardDisk);
        machine->dos().mount('D', tree.d.string(), pc::DriveKind::Cd);
    }

    // The demo files the cases read, written once per process. A fixture
    // whose cases read fewer of them names a smaller set, which a process
    // then writes only for them.
    virtual void WriteDemoData() {
        demo_cache::Write("flight", tree, [](tools::DemoTree& t) {
            tools::DemoWriteFlightData(t);
            tools::DemoWriteModelBanks(t);
            tools::DemoWriteStrings(t);
            tools::DemoWriteFlightSound(t);
        });
    }

    void TearDown() override {
        XMemShutdown();
        XMemRelease(&pools);
    }

    void WriteStrings(const std::vector<std::string>& texts) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::StringsFileEncode(texts, bytes, error)) << error;
        WriteDataFile("STRINGS.DAT", bytes);
    }

    // Replaces a file of the data directory C:\QENDEMO.
    void WriteDataFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
        PutHostFile(tree.install / relative, std::string(bytes.begin(), bytes.end()));
    }

    // The flight display in a mode, with the data directory current.
    void Start(uint16_t mode) {
        Display(mode);
        Run([] {
            pc::Machine::current().dos().selectDrive(2);
            pc::chdir("\\QENDEMO");
        });
    }

    // Runs flight code that may end the program: its exit code, 7 when the
    // code returned.
    int RunToEnd(const std::function<void()>& body) {
        machine->clearStdout();
        return machine->run([&] {
            body();
            return 7;
        });
    }

    ScratchDir dir;
    tools::DemoTree tree;
    XMemPools pools{};
};
