// The front end's career data on a started library: the demo's craft,
// battle and game text files and missions in the trees, C:\QENDEMO the
// install directory (install kind 1), host-side helpers for the files
// of the install directory, and on demand the driver's stream ring and a
// pilot file as a mission flight leaves it. TearDown frees the texts before the library
// stops, so that the leak report stays empty.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/flight/pilot.h"
#include "game/front/career.h"
#include "game/front/choices.h"
#include "game/front/driver.h"
#include "game/front/gametext.h"
#include "game/front/pilotfile.h"
#include "game/front/startenv.h"
#include "lib/platform/xstream.h"
#include "tests/front/library_fixture.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/demo_missions.h"

namespace fronttest {

class CareerFixture : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        tools::DemoWriteMissions(tree);
        tools::DemoWriteFront(tree);
        InstallDrive = 'C';
        std::strcpy(InstallDirectory, "QENDEMO");
        InstallKind = 1;
        Start();
    }

    void TearDown() override {
        if (started && !ended) {
            EXPECT_TRUE(Runs([&] {
                if (driverStreams) XStreamShutdown();
                FreeCraftTexts();
                FreeGameText();
                FreeShipsetTexts();
            }));
        }
        LibraryFixture::TearDown();
    }

    // The craft and battle texts, as the front end loads them.
    void LoadTexts() { ASSERT_TRUE(Runs([] { LoadCraftTexts(); })); }

    // The driver's stream ring (smaller than the game's) and drives, as the
    // screen switch rebuilds them after flights and voice screens; shut
    // down in TearDown.
    static constexpr int32_t kDriverRing = 16 * XSTREAM_BLOCK;
    static constexpr int32_t kDriverReadAhead = 6 * XSTREAM_BLOCK;
    void UseDriverStreams() {
        GameDriver.streams = {kDriverRing, kDriverReadAhead};
        GameDriver.streamDrive = 'd';
        GameDriver.currentDrive = 'c';
        ASSERT_TRUE(Runs([] { XStreamInit(kDriverRing, kDriverReadAhead); }));
        driverStreams = true;
    }

    // The pilot `name` with the record the launch left in the temporary
    // copy and the backup (score 111) and the one the flight then saved in
    // the pilot file (score 222); no pilot record in memory.
    void PilotAfterTheFlight(const char* name) {
        ASSERT_TRUE(Runs([name] {
            SetPilotName(name);
            ClearPilotRecord();
            CurrentPilotRecord.scoreTotal = 111;
            ASSERT_EQ(SavePilotWithBackup(), 1);
            ASSERT_EQ(WriteTempPilot(), 1);
            CurrentPilotRecord.scoreTotal = 222;
            ASSERT_EQ(SavePilot(name), 1);
            ClearPilotRecord();
        }));
    }

    std::filesystem::path Host(const std::string& name) const { return tree.install / name; }
    void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
        PutHostFile(Host(name), std::string(bytes.begin(), bytes.end()));
    }
    std::vector<uint8_t> Bytes(const std::string& name) const {
        std::ifstream in(Host(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // The names of the install directory's files (not its folders), sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(tree.install))
            if (entry.is_regular_file()) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    bool driverStreams = false;
};

}  // namespace fronttest
