// The front options and foption.cfg: the file's layout both ways, short
// and out-of-range files, the display mode the choice gives, the pilot's
// difficulty, and the volumes handed to the music engine.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/front/frontopts.h"
#include "game/front/pilotfile.h"
#include "game/render/vesa.h"
#include "game/sound/kalix.h"
#include "pc/kalix/kalix.h"
#include "tests/front/career_fixture.h"
#include "tools/lib/pilotrec.h"

namespace {

// The volume each group was last given.
std::map<intptr_t, intptr_t> g_volumes;
intptr_t RecordVolumes(int32_t op, const intptr_t* args, int32_t count) {
    if (op == pc::KX_OP_GROUP_VOLUME && count >= 2) g_volumes[args[0]] = args[1];
    return 0;
}

std::vector<uint8_t> Le16s(std::initializer_list<int> values, uint32_t display) {
    std::vector<uint8_t> bytes;
    for (int v : values) {
        bytes.push_back(uint8_t(v & 0xFF));
        bytes.push_back(uint8_t((v >> 8) & 0xFF));
    }
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(display >> shift));
    return bytes;
}

class FrontOptionsTest : public fronttest::CareerFixture {
protected:
    void SetUp() override {
        CareerFixture::SetUp();
        g_volumes.clear();
        KxSetEntry(RecordVolumes);
    }
    void TearDown() override {
        KxSetEntry(nullptr);
        CareerFixture::TearDown();
    }
    void Load() { ASSERT_TRUE(Runs([] { LoadFrontOptions(); })); }
};

TEST_F(FrontOptionsTest, TheFileRoundTrips) {
    const FrontOptions defaults;
    FrontOptions o;
    o.musicOn = 0;
    o.effectsOn = 1;
    o.speechOn = 0;
    o.musicVolume = 3;
    o.effectsVolume = 16;
    o.speechVolume = 0;
    o.captions = 1;
    o.cutScenes = 0;
    o.difficulty = 2;
    o.backupBeforeMission = 0;
    o.revertAfterDeath = 0;
    o.displayChoice = 0;
    EXPECT_EQ(EncodeFrontOptions(o).size(), kFrontOptionsFileSize);
    const std::vector<uint8_t> want = Le16s({0, 1, 0, 3, 16, 0, 1, 0, 2, 0, 0}, 0);
    const auto encoded = EncodeFrontOptions(o);
    EXPECT_EQ(std::vector<uint8_t>(encoded.begin(), encoded.end()), want);

    CurrentFrontOptions = o;
    ASSERT_TRUE(Runs([] { SaveFrontOptions(); }));
    EXPECT_EQ(Bytes("FOPTION.CFG"), want);
    EXPECT_EQ(Names(), (std::vector<std::string>{"FOPTION.CFG"})) << "no pilot, no pilot file";
    CurrentFrontOptions = defaults;
    Load();
    EXPECT_EQ(CurrentFrontOptions, o);
    EXPECT_EQ(FlightDisplay.requestedMode, kFlightMode320);
}

TEST_F(FrontOptionsTest, AShortOrMissingFileLeavesTheDefaults) {
    FrontOptions defaults;
    defaults.displayChoice = 0;
    for (size_t length : {size_t{0}, size_t{22}, size_t{25}}) {
        std::vector<uint8_t> bytes = Le16s({0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0}, 1);
        bytes.resize(length);
        Put("FOPTION.CFG", bytes);
        CurrentFrontOptions.musicOn = 0;
        CurrentFrontOptions.displayChoice = 0;
        testing::internal::CaptureStderr();
        Load();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(CurrentFrontOptions, defaults) << length;
        EXPECT_NE(said.find("foption.cfg: " + std::to_string(length) + " bytes"), std::string::npos) << said;
    }
    std::filesystem::remove(Host("FOPTION.CFG"));
    CurrentFrontOptions.speechVolume = 2;
    Load();
    EXPECT_EQ(CurrentFrontOptions, defaults);
}

TEST_F(FrontOptionsTest, ASaveStoppedBetweenItsRenamesIsFinished) {
    Put("FOPTION.CFN", Le16s({1, 1, 1, 9, 15, 16, 0, 1, 1, 1, 1}, 0));
    Put("FOPTION.CFO", Le16s({1, 1, 1, 2, 15, 16, 0, 1, 1, 1, 1}, 1));
    Load();
    EXPECT_EQ(CurrentFrontOptions.musicVolume, 9);
    EXPECT_EQ(Names(), (std::vector<std::string>{"FOPTION.CFG"}));
}

// A pilot named FOPTION shares the stem of foption.cfg: saves of the two
// stopped between their renames, apart or at once, are each finished from
// their own copies, and the copies an earlier naming left (FOPTION.NEW and
// FOPTION.OLD) are the pilot's only when they have a pilot file's size.
TEST_F(FrontOptionsTest, APilotOfTheSameStemKeepsItsOwnInterruptedSave) {
    PilotRecord older = PilotRecord{}, newer = PilotRecord{};
    older.scoreTotal = 111;
    newer.scoreTotal = 222;
    newer.difficulty = older.difficulty = 1;
    const std::vector<uint8_t> oldOptions = Le16s({1, 1, 1, 2, 15, 16, 0, 1, 1, 1, 1}, 1);
    FrontOptions changed;
    changed.musicVolume = 9;
    const auto encoded = EncodeFrontOptions(changed);
    const std::vector<uint8_t> newOptions(encoded.begin(), encoded.end());
    // A save stopped for good between its renames.
    const auto stopped = [&](const std::function<void()>& save) {
        machine->dos().failNth('C', pc::DosFault::Rename, 2, true);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Runs(save));
        testing::internal::GetCapturedStderr();
        machine->dos().failNth('C', pc::DosFault::Rename, 0);
    };
    struct Row {
        const char* what;
        bool options;      // foption.cfg on the disk
        bool optionsStop;  // its save stopped between the renames
        bool pilotStop;    // the pilot's save stopped between the renames
        bool earlier;      // the pilot's copies under the earlier names
        std::vector<std::string> left;
    };
    const Row rows[] = {
        {"the pilot's save stopped, no options file", false, false, true, false, {"FOPTION.KPL"}},
        {"the pilot's save stopped beside the options", true, false, true, false, {"FOPTION.CFG", "FOPTION.KPL"}},
        {"both stopped at once", true, true, true, false, {"FOPTION.CFG", "FOPTION.KPL"}},
        {"the pilot's under the earlier names", false, false, false, true, {"FOPTION.KPL"}},
        {"the earlier names beside a stopped options save", true, true, false, true, {"FOPTION.CFG", "FOPTION.KPL"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const std::string& n : Names()) std::filesystem::remove(Host(n));
        SetPilotName("");
        if (row.options) Put("FOPTION.CFG", oldOptions);
        if (row.optionsStop) {
            CurrentFrontOptions = changed;
            stopped([] { SaveFrontOptions(); });
        }
        if (row.earlier) {
            Put("FOPTION.NEW", tools::PilotFileBytes(newer, older));
            Put("FOPTION.OLD", tools::PilotFileBytes(older, older));
        } else {
            Put("FOPTION.KPL", tools::PilotFileBytes(older, older));
        }
        if (row.pilotStop) {
            CurrentPilotRecord = newer;
            CurrentFrontOptions.difficulty = 1;
            stopped([] { SavePilot("FOPTION"); });
            EXPECT_FALSE(std::filesystem::exists(Host("FOPTION.KPL"))) << "stopped between the renames";
        }

        // The next start: the options first, then the pilot.
        CurrentFrontOptions = FrontOptions{};
        Load();
        if (row.optionsStop) {
            EXPECT_EQ(Bytes("FOPTION.CFG"), newOptions);
            EXPECT_EQ(CurrentFrontOptions.musicVolume, 9);
        } else if (row.options) {
            EXPECT_EQ(Bytes("FOPTION.CFG"), oldOptions);
        } else {
            EXPECT_FALSE(std::filesystem::exists(Host("FOPTION.CFG"))) << "no pilot record taken as the options";
            EXPECT_EQ(CurrentFrontOptions, FrontOptions{});
        }
        CurrentPilotRecord = PilotRecord{};
        int16_t loaded = 0;
        ASSERT_TRUE(Runs([&] { loaded = LoadPilot("FOPTION"); }));
        EXPECT_EQ(loaded, 1);
        EXPECT_EQ(CurrentPilotRecord.scoreTotal, 222u) << "the newer record";
        EXPECT_EQ(Bytes("FOPTION.KPL"), tools::PilotFileBytes(newer, older));
        EXPECT_EQ(Names(), row.left);
    }

    // Copies of the earlier names that are not a pilot file's are left to
    // their own kind.
    for (const std::string& n : Names()) std::filesystem::remove(Host(n));
    Put("FOPTION.NEW", newOptions);
    Put("FOPTION.OLD", oldOptions);
    int16_t loaded = 1;
    ASSERT_TRUE(Runs([&] { loaded = LoadPilot("FOPTION"); }));
    EXPECT_EQ(loaded, 0);
    Load();
    EXPECT_EQ(Names(), (std::vector<std::string>{"FOPTION.NEW", "FOPTION.OLD"}));
}

// A pilot's difficulty byte out of range reads as 1, as the file's does:
// the options page shows a choice and Done writes 1.
TEST_F(FrontOptionsTest, APilotsDifficultyOutOfRangeReadsAsOne) {
    for (uint8_t byte : {uint8_t{3}, uint8_t{255}}) {
        SCOPED_TRACE(int(byte));
        PilotRecord odd = PilotRecord{};
        odd.difficulty = byte;
        Put("ODD.KPL", tools::PilotFileBytes(odd, odd));
        CurrentFrontOptions.difficulty = 0;
        int16_t loaded = 0;
        ASSERT_TRUE(Runs([&] { loaded = LoadPilot("ODD"); }));
        ASSERT_EQ(loaded, 1);
        EXPECT_EQ(CurrentFrontOptions.difficulty, 1);
        CurrentFrontOptions.difficulty = 0;
        Load();
        EXPECT_EQ(CurrentFrontOptions.difficulty, 1) << "taken from the current pilot";
        ASSERT_TRUE(Runs([] { SaveFrontOptions(); }));
        EXPECT_EQ(Bytes("FOPTION.CFG")[16], 1);
        EXPECT_EQ(CurrentPilotRecord.difficulty, 1);
        EXPECT_EQ(Bytes("ODD.KPL")[3], 1);
    }
    for (int32_t value : {-1, 0, 1, 2, 3, 255, 0x7FFF}) {
        EXPECT_EQ(ValidFrontDifficulty(value), value >= 0 && value <= 2 ? value : 1) << value;
    }
}

TEST_F(FrontOptionsTest, ValuesOutOfRangeAreBroughtIn) {
    Put("FOPTION.CFG", Le16s({5, -1, 0x7FFF, 40, -3, 17, 2, -100, 7, 3, -1}, 9));
    Load();
    FrontOptions want;
    want.musicOn = 1;
    want.effectsOn = 0;
    want.speechOn = 1;
    want.musicVolume = 16;
    want.effectsVolume = 0;
    want.speechVolume = 16;
    want.captions = 1;
    want.cutScenes = 0;
    want.difficulty = 1;  // 7: out of range reads as 1, as a pilot's difficulty does
    want.backupBeforeMission = 1;
    want.revertAfterDeath = 0;
    want.displayChoice = 1;
    EXPECT_EQ(CurrentFrontOptions, want);
    Put("FOPTION.CFG", Le16s({1, 1, 1, 1, 1, 1, 0, 1, -2, 1, 1}, 0xFFFFFFFF));
    Load();
    EXPECT_EQ(CurrentFrontOptions.difficulty, 1);
    EXPECT_EQ(CurrentFrontOptions.displayChoice, 1);
}

TEST_F(FrontOptionsTest, TheFileReadAfterTheCommandLineDecidesTheDisplay) {
    struct Row {
        const char* what;
        int32_t commandLine;  // 0 with "/320"
        int file;             // -1 none, else its display choice
        uint16_t mode;
    };
    const Row rows[] = {
        {"/320 without a file", 0, -1, kFlightMode320},
        {"/320, then a file with 1", 0, 1, kFlightMode640},
        {"no /320, a file with 0", 1, 0, kFlightMode320},
        {"no /320, no file", 1, -1, kFlightMode640},
    };
    for (const Row& row : rows) {
        std::filesystem::remove(Host("FOPTION.CFG"));
        if (row.file >= 0) Put("FOPTION.CFG", Le16s({1, 1, 1, 14, 15, 16, 0, 1, 1, 1, 1}, uint32_t(row.file)));
        CurrentFrontOptions.displayChoice = row.commandLine;
        FlightDisplay.requestedMode = 0x55;
        Load();
        EXPECT_EQ(FlightDisplay.requestedMode, row.mode) << row.what;
    }
}

TEST_F(FrontOptionsTest, TheDifficultyFollowsTheCurrentPilot) {
    // Loading takes the pilot's difficulty.
    SetPilotName("DEMO");
    CurrentPilotRecord = PilotRecord{};
    CurrentPilotRecord.difficulty = 0;
    Put("FOPTION.CFG", Le16s({1, 1, 1, 14, 15, 16, 0, 1, 2, 1, 1}, 1));
    Load();
    EXPECT_EQ(CurrentFrontOptions.difficulty, 0);

    // A changed difficulty is saved into the pilot file too.
    Put("DEMO.KPL", tools::PilotFileBytes(PilotRecord{}, PilotRecord{}));
    CurrentFrontOptions.difficulty = 2;
    ASSERT_TRUE(Runs([] { SaveFrontOptions(); }));
    EXPECT_EQ(CurrentPilotRecord.difficulty, 2);
    const std::vector<uint8_t> pilot = Bytes("DEMO.KPL");
    ASSERT_EQ(pilot.size(), kPilotFileSize);
    EXPECT_EQ(pilot[3], 2);
    EXPECT_EQ(pilot[kPilotRecordSize + 3], 2);
    EXPECT_EQ(Bytes("FOPTION.CFG")[16], 2);

    // The same difficulty writes the options only.
    std::filesystem::remove(Host("DEMO.KPL"));
    ASSERT_TRUE(Runs([] { SaveFrontOptions(); }));
    EXPECT_EQ(Names(), (std::vector<std::string>{"FOPTION.CFG"}));
}

TEST_F(FrontOptionsTest, AFileThatCannotBeWrittenKeepsTheOptions) {
    Put("FOPTION.CFG", Le16s({1, 1, 1, 14, 15, 16, 0, 1, 1, 1, 1}, 1));
    const std::vector<uint8_t> old = Bytes("FOPTION.CFG");
    CurrentFrontOptions.musicVolume = 4;
    CurrentFrontOptions.displayChoice = 0;
    FlightDisplay.requestedMode = kFlightMode640;
    machine->dos().failNth('C', pc::DosFault::Write, 1);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Runs([] { SaveFrontOptions(); }));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("foption.cfg: cannot be written"), std::string::npos);
    machine->dos().failNth('C', pc::DosFault::Write, 0);
    EXPECT_EQ(Bytes("FOPTION.CFG"), old);
    EXPECT_EQ(CurrentFrontOptions.musicVolume, 4);
    EXPECT_EQ(FlightDisplay.requestedMode, kFlightMode320) << "the mode follows the choice all the same";
}

TEST_F(FrontOptionsTest, VolumesReachTheEngine) {
    struct Row {
        int16_t on;
        int16_t volume;
        intptr_t level;
    };
    const Row rows[] = {{1, 16, 127}, {1, 1, 7}, {1, 14, 111}, {1, 0, 0}, {0, 16, 0}, {0, 0, 0}};
    for (const Row& row : rows) {
        CurrentFrontOptions.musicOn = row.on;
        CurrentFrontOptions.musicVolume = row.volume;
        CurrentFrontOptions.effectsOn = row.on;
        CurrentFrontOptions.effectsVolume = row.volume;
        CurrentFrontOptions.speechOn = 1;
        CurrentFrontOptions.speechVolume = 16;
        g_volumes.clear();
        ASSERT_TRUE(Runs([] { ApplySoundVolumes(); }));
        EXPECT_EQ(g_volumes[pc::KX_VOLUME_MUSIC], row.level) << row.on << " " << row.volume;
        EXPECT_EQ(g_volumes[pc::KX_VOLUME_EFFECTS], row.level) << row.on << " " << row.volume;
        EXPECT_EQ(g_volumes[pc::KX_VOLUME_SPEECH], 127);
        EXPECT_EQ(g_volumes.count(pc::KX_VOLUME_MASTER), 0u);
    }
    // Loading applies the defaults: 14, 15, 16.
    g_volumes.clear();
    Load();
    EXPECT_EQ(g_volumes[pc::KX_VOLUME_MUSIC], 111);
    EXPECT_EQ(g_volumes[pc::KX_VOLUME_EFFECTS], 119);
    EXPECT_EQ(g_volumes[pc::KX_VOLUME_SPEECH], 127);
}

}  // namespace
