// The front end's career data on a started library: the demo's craft,
// battle and game text files and missions in the trees, C:\QENDEMO the
// install directory (install kind 1), and host-side helpers for the files
// of the install directory. TearDown frees the texts before the library
// stops, so that the leak report stays empty.
#pragma once

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/front/career.h"
#include "game/front/choices.h"
#include "game/front/driver.h"
#include "game/front/gametext.h"
#include "game/front/startenv.h"
#include "lib/platform/xstream.h"
#include "tests/front/library_fixture.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/demo_missions.h"

namespace fronttest {

// The stream ring the driver keeps between screens, smaller than the game's.
constexpr int32_t kDriverRing = 16 * XSTREAM_BLOCK;
constexpr int32_t kDriverReadAhead = 6 * XSTREAM_BLOCK;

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
        if (started && !ended && driverStreams) {
            EXPECT_TRUE(Runs([] { XStreamShutdown(); }));
        }
        if (started && !ended) {
            EXPECT_TRUE(Runs([] {
                FreeCraftTexts();
                FreeGameText();
                FreeShipsetTexts();
            }));
        }
        LibraryFixture::TearDown();
    }

    // The driver's shell and stream ring as the screen switch uses them
    // (its voice screens run on the small ring and put this one back).
    void StartDriverStreams() {
        GameDriver.streams = {kDriverRing, kDriverReadAhead};
        GameDriver.streamDrive = 'd';
        GameDriver.currentDrive = 'c';
        ASSERT_TRUE(Runs([] { XStreamInit(kDriverRing, kDriverReadAhead); }));
        driverStreams = true;
    }
    bool driverStreams = false;

    // The craft and battle texts, as the front end loads them.
    void LoadTexts() { ASSERT_TRUE(Runs([] { LoadCraftTexts(); })); }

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
};

}  // namespace fronttest
