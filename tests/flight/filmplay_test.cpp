// Films: the clip's checks before anything is written, the working files,
// the snapshot's blocks and the input spool's chunks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/flight/filmplay.h"
#include "game/flight/filmsnap.h"
#include "game/flight/flightglobals.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/front/startenv.h"
#include "game/render/random.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "tests/flight/missionflight_fixture.h"
#include "tools/lib/filmgen.h"
#include "tools/lib/hostfile.h"

namespace {

namespace fs = std::filesystem;

// Fixture for loading films. MadeClip makes a real clip by flying the demo mission. LoadAsBad puts
// that clip in the install tree as film "BAD", with older working files beside it, and loads it.
// The other helpers write and read files in the same install tree.
class FilmPlayTest : public MissionFlightTest {
protected:
    // A short film of the demo mission: the clip's bytes.
    std::vector<uint8_t> MadeClip(uint32_t frames = 40) {
        tools::FilmScript script;
        script.name = "SHORT";
        script.mission = "mission\\DEMO.QEN";
        // One frame of the first record, then frames - 1 frames of a turning record. The clip
        // therefore holds exactly `frames` input records, which is the 40 the size check below
        // expects by default.
        script.steps = {{tools::FilmScriptStep{InputRecord{8, 0, 0, 0, 4}, 1}},
                        {tools::FilmScriptStep{InputRecord{0, 3000, 0, 0, 4}, frames - 1}}};
        std::vector<uint8_t> clip;
        tools::FilmRun run;
        std::string error;
        // MakeFilm runs inside the flight, after InstallHere, so the film's files go to the
        // install location set there. EXPECT rather than ASSERT lets the clip still be returned
        // when the flight's result is not 7.
        EXPECT_EQ(Fly(kFlightMode320, "mission\\DEMO.QEN",
                      [&] {
                          InstallHere();
                          EXPECT_TRUE(tools::MakeFilm(script, clip, run, false, error)) << error;
                      }),
                  7);
        return clip;
    }

    // Both LoadFilmClip and MakeFilm take their paths from these globals, so each run sets them
    // before it calls either one.
    static void InstallHere() {
        InstallDrive = 'c';
        std::strcpy(InstallDirectory, "QENDEMO");
    }

    void PutInstall(const std::string& name, const std::vector<uint8_t>& bytes) {
        PutHostFile(tree.install / name, std::string(bytes.begin(), bytes.end()));
    }

    bool InstallHas(const std::string& name) { return fs::exists(tree.install / name); }

    // The read error is ignored, so a file that is missing reads back as an empty vector.
    std::vector<uint8_t> InstallBytes(const std::string& name) {
        std::vector<uint8_t> bytes;
        std::string error;
        tools::ReadHostFile((tree.install / name).string(), bytes, error);
        return bytes;
    }

    // LoadFilmClip on `clip` as film "BAD", with older working files in place.
    uint8_t LoadAsBad(const std::vector<uint8_t>& clip) {
        // The older START.RPY (100 bytes of 1) and INPUT.SPL (80 bytes of 2) are written first.
        // Afterwards the tests can tell whether each file was replaced by the clip's parts or
        // removed.
        PutInstall("BAD.CLP", clip);
        PutInstall("START.RPY", std::vector<uint8_t>(100, 1));
        PutInstall("INPUT.SPL", std::vector<uint8_t>(80, 2));
        // 9 is neither answer LoadFilmClip gives here, so a run that never reached the call cannot
        // pass as 0 or 1.
        uint8_t answer = 9;
        Start(0x13);
        RunToEnd([&] {
            InstallHere();
            std::strcpy(FilmName, "BAD");
            answer = LoadFilmClip();
        });
        return answer;
    }
};

// Header offsets used below: bytes 0..3 hold the record count and bytes 4..5 the seed, both low
// byte first.
constexpr size_t kSnap = kFilmHeaderBytes;  // where the snapshot starts in a clip

// The first state that comes back to itself within 2,047 draws.
uint16_t ShortCycleSeed() {
    // The generator state is saved and restored, so calling this twice (as the seed row does, once
    // per byte) gives the same seed and leaves other draws unchanged.
    const uint16_t saved = RandomState;
    uint16_t found = 0;
    // Seeds are tried from 1 upward, each drawn up to 2,047 times. The first seed whose state
    // comes back to it is returned; the result stays 0 if none does.
    for (uint32_t s = 1; s < 0x10000 && found == 0; ++s) {
        RandomState = static_cast<uint16_t>(s);
        for (int i = 0; i < 2047; ++i) {
            GetRandom();
            if (RandomState == s) {
                found = static_cast<uint16_t>(s);
                break;
            }
        }
    }
    RandomState = saved;
    return found;
}

TEST_F(FilmPlayTest, AGoodClipFillsTheWorkingFilesAndSetsCountAndSeed) {
    const std::vector<uint8_t> clip = MadeClip();
    // The clip is the header, then the whole snapshot, then one record per frame, with nothing
    // after them.
    ASSERT_EQ(clip.size(), kFilmHeaderBytes + kFlightSnapshotBytes + 40 * kInputRecordBytes);
    EXPECT_EQ(LoadAsBad(clip), 1);
    EXPECT_EQ(FilmRecordCount, 40u);
    // The seed is read low byte first from clip bytes 4 and 5.
    EXPECT_EQ(FilmSeed, static_cast<uint16_t>(clip[4] | clip[5] << 8));
    EXPECT_EQ(InstallBytes("START.RPY"), std::vector<uint8_t>(clip.begin() + kSnap, clip.begin() + kSnap + kFlightSnapshotBytes));
    EXPECT_EQ(InstallBytes("INPUT.SPL"), std::vector<uint8_t>(clip.begin() + kSnap + kFlightSnapshotBytes, clip.end()));
}

// Each damaged clip is refused whole: nothing of it is written, the older
// working files are gone, and the count and seed stay as they were.
TEST_F(FilmPlayTest, DamagedClipsAreRefusedAndTheWorkingFilesRemoved) {
    const std::vector<uint8_t> good = MadeClip();
    struct Row {
        const char* what;
        // For cut rows, bytes[0] is the length to keep. The value 0xFF asks for 6 + 255 = 261
        // bytes, a length one byte cannot hold.
        size_t offset;  // into the clip; SIZE_MAX: cut the clip to `value` bytes
        std::vector<uint8_t> bytes;
    };
    // Gives the position in the clip of byte `within` of snapshot block n: the header size plus
    // the block's offset within the snapshot.
    const auto block = [](uint16_t n, size_t within = 0) { return kSnap + FlightSnapshotBlockOffset(n) + within; };
    const std::vector<Row> rows = {
        {"empty file", SIZE_MAX, {0}},
        {"header only", SIZE_MAX, {6}},
        {"snapshot cut short", SIZE_MAX, {0xFF}},  // 6 + 255 bytes
        {"one record more than the file holds", 0, {41, 0, 0, 0}},
        {"record count far past the end", 0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"seed 0", 4, {0, 0}},
        {"seed on a short cycle", 4, {static_cast<uint8_t>(ShortCycleSeed()), static_cast<uint8_t>(ShortCycleSeed() >> 8)}},
        {"slot of an unknown object type", block(1, 4), {200}},
        {"slot class out of range", block(1, 3), {99}},
        {"group count above 48", block(7, 0), {49, 0}},
        {"message count above 16", block(7, 2), {17, 0}},
        {"goal count above 4", block(7, 4), {5, 0}},
        {"player slot past the craft slots", block(9, 0), {32}},
        {"player group past the groups", block(9, 1), {47}},
        {"log index 300", block(58), {0x2C, 0x01}},
        {"speech queue of 33", block(55), {33}},
        {"viewed object not an object", block(73, 0), {0x00, 0x20}},
        {"chase ring index 60", block(73, 382), {60, 0}},
        {"cockpit view 28", block(9, 56), {28}},
        {"frame skip factor 3", block(49), {3}},
        {"frame skip countdown at the factor", block(48), {1}},
        {"detail preset 4", block(38), {4}},
        {"option byte 2", block(46), {2}},
        {"dust slot below the dust slots", block(20), {5, 0}},
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> clip = good;
        if (row.offset == SIZE_MAX) {
            // "empty file" keeps 0 bytes, "header only" keeps 6, and "snapshot cut short" keeps
            // 261.
            const size_t keep = row.bytes[0] == 0xFF ? 6 + 255 : row.bytes[0];
            clip.resize(keep);
        } else {
            // Each other row overwrites bytes in place at its offset. The first record-count row
            // claims 41 records where the file holds 40.
            std::copy(row.bytes.begin(), row.bytes.end(), clip.begin() + static_cast<long>(row.offset));
        }
        // Marker values that the load must leave as they are when it refuses the clip.
        FilmRecordCount = 1234;
        FilmSeed = 77;
        EXPECT_EQ(LoadAsBad(clip), 0) << row.what;
        EXPECT_FALSE(InstallHas("START.RPY")) << row.what;
        EXPECT_FALSE(InstallHas("INPUT.SPL")) << row.what;
        EXPECT_EQ(FilmRecordCount, 1234u) << row.what;
        EXPECT_EQ(FilmSeed, 77) << row.what;
    }
}

TEST_F(FilmPlayTest, MissingFilmsAndNamesThatAreNotPlainAreRefused) {
    // The names are: empty, no such film, a path with a separator, one with a dot, and nine
    // characters.
    for (const char* name : {"", "NOFILM", "..\\X", "A.B", "NINECHARS"}) {
        PutInstall("START.RPY", std::vector<uint8_t>(10, 1));
        PutInstall("INPUT.SPL", std::vector<uint8_t>(8, 2));
        uint8_t answer = 9;
        Start(0x13);
        RunToEnd([&] {
            InstallHere();
            std::memset(FilmName, 0, kFilmNameSize);
            // The buffer is zeroed and at most kFilmNameSize - 1 characters are copied, so the
            // name always ends in a zero.
            std::strncpy(FilmName, name, kFilmNameSize - 1);
            answer = LoadFilmClip();
        });
        EXPECT_EQ(answer, 0) << name;
        EXPECT_FALSE(InstallHas("START.RPY")) << name;
        EXPECT_FALSE(InstallHas("INPUT.SPL")) << name;
    }
}

TEST_F(FilmPlayTest, TheRandomRegistersShortCyclesAndZeroAreNotSeeds) {
    EXPECT_FALSE(SeedOnLongCycle(0));
    ASSERT_NE(ShortCycleSeed(), 0);
    EXPECT_FALSE(SeedOnLongCycle(ShortCycleSeed()));
    // Others: the length of each one's cycle, walked here, decides.
    for (uint16_t s : {uint16_t{0x2357}, uint16_t{1}, uint16_t{0x8000}, uint16_t{0xFFFF}, uint16_t{0x1234}}) {
        RandomState = s;
        uint32_t steps = 0;
        do {
            GetRandom();
            ++steps;
        } while (RandomState != s && steps < 70000);
        EXPECT_EQ(SeedOnLongCycle(s), steps > 2047) << s;
    }
}

TEST_F(FilmPlayTest, TheSnapshotTableCoversEveryByteInOrder) {
    EXPECT_TRUE(FlightSnapshotWritesWhole());
    // Blocks are numbered from 1. FlightSnapshotBlockAt maps a byte offset to its block: 1 for the
    // first byte, 73 for the last, and 0 for an offset past the end.
    EXPECT_EQ(FlightSnapshotBlockOffset(8), 29534u);
    EXPECT_EQ(FlightSnapshotBlockOffset(68), 31208u);
    EXPECT_EQ(FlightSnapshotBlockAt(0), 1);
    EXPECT_EQ(FlightSnapshotBlockAt(kFlightSnapshotBytes - 1), 73);
    EXPECT_EQ(FlightSnapshotBlockAt(kFlightSnapshotBytes), 0);
}

// A snapshot read back into a flight that has moved on gives the state it
// was taken from, whatever the header's later bytes held.
TEST_F(FilmPlayTest, ASnapshotReadBackGivesTheSameStateAndClearsTheHeadersLaterBytes) {
    ASSERT_TRUE(FlyDemo(kFlightMode320, [&] {
        // 30 frames are run before the snapshot and 60 after it, so the state being read over
        // differs from the one the snapshot was taken from.
        for (int i = 0; i < 30; ++i) RunFlightFrame();
        std::vector<uint8_t> taken(kFlightSnapshotBytes);
        WriteFlightSnapshot(taken.data());
        const std::vector<uint8_t> stateThen = tools::FilmStateBytes();
        for (int i = 0; i < 60; ++i) RunFlightFrame();
        // A side name that is set before the read makes its clearing by the read visible.
        ASSERT_NE(Mission.header.sideNames[2][0], 0);
        { const char* why = CheckFlightSnapshot(taken.data(), taken.size()); EXPECT_EQ(why, nullptr) << why << " block " << FlightSnapshotRefusedBlock(); }
        ASSERT_TRUE(ReadFlightSnapshot(taken.data(), taken.size()));
        std::vector<uint8_t> stateNow = tools::FilmStateBytes();
        // The two bytes just after the snapshot bytes are copied from the earlier state, so only
        // the remaining bytes are compared.
        stateNow[kFlightSnapshotBytes] = stateThen[kFlightSnapshotBytes];  // the register is the film's seed
        stateNow[kFlightSnapshotBytes + 1] = stateThen[kFlightSnapshotBytes + 1];
        EXPECT_EQ(stateNow, stateThen);
        for (char c : Mission.header.sideNames[2]) EXPECT_EQ(c, 0);

        // A refused snapshot changes nothing.
        std::vector<uint8_t> bad = taken;
        // A speech queue length of 40 sits above the 33 that the clip rows already refuse.
        bad[FlightSnapshotBlockOffset(55)] = 40;
        const std::vector<uint8_t> before = tools::FilmStateBytes();
        EXPECT_NE(CheckFlightSnapshot(bad.data(), bad.size()), nullptr);
        EXPECT_FALSE(ReadFlightSnapshot(bad.data(), bad.size()));
        EXPECT_EQ(tools::FilmStateBytes(), before);
        MissionOver = 1;
        MissionState = 16;
    }));
}

// The spool is read in chunks of 3,071 records from record 8 x
// RecordsPlayed; a spool that ends early fills what it has.
TEST_F(FilmPlayTest, TheSpoolIsReadInChunksFromThePlayedRecord) {
    constexpr uint32_t kRecords = 7000;
    std::vector<uint8_t> spool(kRecords * kInputRecordBytes);
    // Each record's first two bytes hold its own index, low byte first. The buffer's first and
    // last records then show which span of the spool arrived.
    for (uint32_t k = 0; k < kRecords; ++k) {
        spool[k * 8] = static_cast<uint8_t>(k);
        spool[k * 8 + 1] = static_cast<uint8_t>(k >> 8);
    }
    PutInstall("INPUT.SPL", spool);
    // 0xEE marks buffer bytes that the read did not write.
    std::vector<uint8_t> buffer(3072 * kInputRecordBytes, 0xEE);
    const auto first = [&] { return buffer[0] | buffer[1] << 8; };
    // The chunk's last record is number kInputChunkRecords - 1, so with a start of 0 it holds
    // index 3070.
    const auto last = [&] { return buffer[(kInputChunkRecords - 1) * 8] | buffer[(kInputChunkRecords - 1) * 8 + 1] << 8; };
    Start(0x13);
    RunToEnd([&] {
        InstallHere();
        FlightGlobals.buffers.inputBuffer = buffer.data();
        struct Row {
            uint32_t played;
            uint8_t answer;
            int first;
            int last;
        };
        // From 6,142 only 858 records remain, and the answer is 0. Playing 3,071 and then 0 again
        // shows each read starts at the played record, not where the previous read stopped.
        for (const Row& row : {Row{0, 1, 0, 3070}, Row{3071, 1, 3071, 6141}, Row{6142, 0, 6142, 7000 - 1 - 0},
                               Row{3071, 1, 3071, 6141}, Row{0, 1, 0, 3070}}) {
            std::fill(buffer.begin(), buffer.end(), uint8_t{0xEE});
            RecordsPlayed = row.played;
            EXPECT_EQ(ReadInputSpool(), row.answer) << row.played;
            EXPECT_EQ(first(), row.first) << row.played;
            if (row.answer == 1) {
                EXPECT_EQ(last(), row.last) << row.played;
            }
        }
        // The early end: records 6142..6999 arrived, the rest stayed.
        RecordsPlayed = 6142;
        std::fill(buffer.begin(), buffer.end(), uint8_t{0xEE});
        ReadInputSpool();
        // Buffer record 857 holds spool record 6,999. Record 858 keeps the 0xEE fill.
        EXPECT_EQ(buffer[(kRecords - 6142 - 1) * 8], static_cast<uint8_t>(kRecords - 1));
        EXPECT_EQ(buffer[(kRecords - 6142) * 8], 0xEE);
        // The global pointer is cleared so it does not keep pointing into this test's local
        // buffer.
        FlightGlobals.buffers.inputBuffer = nullptr;
    });
}

}  // namespace
