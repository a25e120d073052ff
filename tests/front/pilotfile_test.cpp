// The front end's pilot file: saves that keep the backup copy, the backup
// and its restore, the temporary copy, damaged files kept aside, failures at
// every step of a save, and the demo pilot.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/flight/pilot.h"
#include "game/front/career.h"
#include "game/front/frontopts.h"
#include "game/front/pilotfile.h"
#include "lib/platform/xio.h"
#include "lib/platform/xjoy.h"
#include "pc/dos.h"
#include "tests/front/career_fixture.h"
#include "tools/lib/pilotrec.h"

namespace {

using NameList = std::vector<std::string>;

// A record with a different value in every byte-sized stretch (difficulty
// `difficulty`), so that a copy taken from the wrong place shows.
PilotRecord Pattern(uint8_t seed, uint8_t difficulty = 1) {
    std::vector<uint8_t> bytes(kPilotRecordSize);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 5 + seed);
    bytes[3] = difficulty;
    PilotRecord record;
    EXPECT_TRUE(ReadRecord(bytes.data(), bytes.size(), record));
    return record;
}

class PilotFileFrontTest : public fronttest::CareerFixture {
protected:
    void SetUp() override {
        CareerFixture::SetUp();
        SetPilotName("DEMO");
    }
    std::vector<uint8_t> File(const PilotRecord& current, const PilotRecord& backup) {
        return tools::PilotFileBytes(current, backup);
    }
    int16_t Call(const std::function<int16_t()>& body) {
        int16_t result = -1;
        EXPECT_TRUE(Runs([&] { result = body(); }));
        return result;
    }
    // RevertPilot as a save: 1 restored, 0 not.
    static int16_t Revert() { return RevertPilot() == PilotRestore::Restored ? 1 : 0; }
};

TEST_F(PilotFileFrontTest, SavesKeepTheBackupCopyUntilABackupIsMade) {
    const PilotRecord a = Pattern(1), b = Pattern(2), c = Pattern(3);
    CurrentFrontOptions.difficulty = 1;

    // No file: the record is both copies.
    CurrentPilotRecord = a;
    EXPECT_EQ(Call([] { return SavePilot("DEMO"); }), 1);
    EXPECT_EQ(Bytes("DEMO.KPL"), File(a, a));
    EXPECT_EQ(Names(), (NameList{"DEMO.KPL"}));

    // Two more saves keep the first backup; the option's difficulty goes
    // into both copies.
    CurrentFrontOptions.difficulty = 2;
    CurrentPilotRecord = b;
    EXPECT_EQ(Call([] { return SavePilot("DEMO"); }), 1);
    CurrentPilotRecord = c;
    EXPECT_EQ(Call([] { return SavePilot("DEMO"); }), 1);
    PilotRecord c2 = c, a2 = a;
    c2.difficulty = 2;
    a2.difficulty = 2;
    EXPECT_EQ(Bytes("DEMO.KPL"), File(c2, a2));

    // A backup now, then a save, then the restore: the record of the backup.
    EXPECT_EQ(Call([] { return SavePilotWithBackup(); }), 1);
    EXPECT_EQ(Bytes("DEMO.KPL"), File(c2, c2));
    CurrentPilotRecord = b;
    EXPECT_EQ(Call([] { return SaveCurrentPilot(), 1; }), 1);
    EXPECT_EQ(Call(Revert), 1);
    EXPECT_EQ(CurrentPilotRecord, c2);
    EXPECT_EQ(Bytes("DEMO.KPL"), File(c2, c2));
    EXPECT_EQ(Names(), (NameList{"DEMO.KPL"}));
}

TEST_F(PilotFileFrontTest, RevertTakesTheCurrentCopysDifficulty) {
    Put("DEMO.KPL", File(Pattern(1, 2), Pattern(2, 0)));
    EXPECT_EQ(Call(Revert), 1);
    EXPECT_EQ(CurrentPilotRecord, Pattern(2, 2));
    EXPECT_EQ(Bytes("DEMO.KPL"), File(Pattern(2, 2), Pattern(2, 2)));
}

// A restore whose write fails leaves the pilot as he was, in memory and on
// the disk, so that the next save keeps him so; one that cannot read the
// file says which.
TEST_F(PilotFileFrontTest, ARestoreThatCannotBeWrittenChangesNothing) {
    PilotRecord current = Pattern(1), backup = Pattern(2);
    current.rank = 3;
    current.scoreTotal = 90000;
    backup.rank = 1;
    backup.scoreTotal = 30000;
    const std::vector<uint8_t> file = File(current, backup);
    Put("DEMO.KPL", file);
    ASSERT_EQ(Call([] { return LoadPilot("DEMO"); }), 1);

    machine->dos().failNth('C', pc::DosFault::Write, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Call([] { return int16_t(RevertPilot()); }), int16_t(PilotRestore::NotWritten));
    const std::string said = testing::internal::GetCapturedStderr();
    machine->dos().failNth('C', pc::DosFault::Write, 0);
    EXPECT_NE(said.find("DEMO.kpl: cannot be written"), std::string::npos) << said;
    EXPECT_EQ(CurrentPilotRecord, current);
    EXPECT_EQ(Bytes("DEMO.KPL"), file);

    // The next save writes the pilot as he is.
    ASSERT_TRUE(Runs([] { SaveCurrentPilot(); }));
    EXPECT_EQ(CurrentPilotRecord.rank, 3);
    EXPECT_EQ(CurrentPilotRecord.scoreTotal, 90000u);
    EXPECT_EQ(Bytes("DEMO.KPL"), file) << "rank 3, score 90000, the backup kept";

    // Unreadable: the other answer, nothing changed either.
    Put("DEMO.KPL", std::vector<uint8_t>(file.begin(), file.begin() + kPilotRecordSize));
    testing::internal::CaptureStderr();
    EXPECT_EQ(Call([] { return int16_t(RevertPilot()); }), int16_t(PilotRestore::NotRead));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(CurrentPilotRecord, current);
}

// The machine stops a backup or a restore at its first rename (the file to
// its old copy) or its second (the new copy to the file's name). At the
// first the disk holds the file as it was: not written, the pilot as he
// was. At the second the whole new file waits as the new copy and the next
// read takes it: the save is done, and says so.
TEST_F(PilotFileFrontTest, ASaveStoppedBetweenItsRenamesSaysWhatTheDiskHolds) {
    PilotRecord current = Pattern(1), backup = Pattern(2);
    const std::vector<uint8_t> before = File(current, backup);
    struct Save {
        const char* what;
        std::function<int16_t()> save;
        PilotRecord after;  // both copies of the file it writes, and the record
    };
    const Save saves[] = {
        {"SavePilotWithBackup", [] { return SavePilotWithBackup(); }, current},
        {"RevertPilot", Revert, backup},
    };
    for (const Save& s : saves) {
        for (uint32_t k : {1u, 2u}) {
            SCOPED_TRACE(std::string(s.what) + ", stopped at rename " + std::to_string(k));
            for (const std::string& n : Names()) std::filesystem::remove(Host(n));
            Put("DEMO.KPL", before);
            ASSERT_EQ(Call([] { return LoadPilot("DEMO"); }), 1);
            machine->dos().failNth('C', pc::DosFault::Rename, k, true);
            testing::internal::CaptureStderr();
            const int16_t saved = Call(s.save);
            testing::internal::GetCapturedStderr();
            machine->dos().failNth('C', pc::DosFault::Rename, 0);  // the machine starts again
            EXPECT_EQ(saved, k == 2 ? 1 : 0);
            EXPECT_EQ(CurrentPilotRecord, k == 2 ? s.after : current);
            PilotRecord read;
            ASSERT_EQ(Call([&] {
                          const int16_t loaded = LoadPilot("DEMO");
                          read = CurrentPilotRecord;
                          return loaded;
                      }),
                      1);
            EXPECT_EQ(read, k == 2 ? s.after : current) << "the next read";
            EXPECT_EQ(Bytes("DEMO.KPL"), k == 2 ? File(s.after, s.after) : before);
        }
    }
}

TEST_F(PilotFileFrontTest, ANewRecordOpensTwoLevelsInEveryCraft) {
    CurrentPilotRecord = Pattern(4);
    CurrentFrontOptions.difficulty = 2;
    ClearPilotRecord();
    PilotRecord want;
    want.difficulty = 2;
    std::memset(want.trainingLevel, 2, sizeof want.trainingLevel);
    EXPECT_EQ(CurrentPilotRecord, want);
    EXPECT_EQ(CurrentPilotRecord.created, 0) << "the front end's records keep byte 0 at 0";
}

TEST_F(PilotFileFrontTest, LoadPilotReadsTheCurrentCopyOrNothing) {
    CurrentFrontOptions.difficulty = 2;
    CurrentPilotRecord = Pattern(9);
    EXPECT_EQ(Call([] { return LoadPilot("NOBODY"); }), 0);
    EXPECT_EQ(CurrentFrontOptions.difficulty, 1) << "a missing pilot leaves difficulty 1";
    EXPECT_EQ(CurrentPilotRecord, Pattern(9));
    char name[kPilotNameSize];
    GetPilotName(name, sizeof name);
    EXPECT_STREQ(name, "DEMO");

    Put("ACE.KPL", File(Pattern(1, 0), Pattern(2, 2)));
    EXPECT_EQ(Call([] { return LoadPilot("ACE"); }), 1);
    EXPECT_EQ(CurrentPilotRecord, Pattern(1, 0));
    EXPECT_EQ(CurrentFrontOptions.difficulty, 0);
    GetPilotName(name, sizeof name);
    EXPECT_STREQ(name, "ACE");
}

TEST_F(PilotFileFrontTest, ADamagedFileIsNeverWrittenOverAndKeptAsideByCreatePilot) {
    for (size_t length : {size_t{0}, size_t{100}, kPilotRecordSize, kPilotFileSize - 1}) {
        SCOPED_TRACE(length);
        std::vector<uint8_t> damaged = File(Pattern(1), Pattern(2));
        damaged.resize(length);
        for (const std::string& n : Names()) std::filesystem::remove(Host(n));
        Put("DEMO.KPL", damaged);
        Put("DEMO.BAD", {1, 2, 3});  // an older one goes
        CurrentPilotRecord = Pattern(7);

        testing::internal::CaptureStderr();
        EXPECT_EQ(Call([] { return LoadPilot("DEMO"); }), 0);
        EXPECT_EQ(Call([] { return SavePilot("DEMO"); }), 0);
        EXPECT_EQ(Call([] { return SavePilotWithBackup(); }), 0);
        EXPECT_EQ(Call([] { return int16_t(RevertPilot()); }), int16_t(PilotRestore::NotRead));
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("DEMO.kpl: damaged"), std::string::npos) << said;
        EXPECT_EQ(CurrentPilotRecord, Pattern(7)) << "a failed revert changes nothing";
        EXPECT_EQ(Bytes("DEMO.KPL"), damaged);

        testing::internal::CaptureStderr();
        EXPECT_EQ(Call([] { return CreatePilot("DEMO"); }), 1);
        said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("kept as DEMO.BAD"), std::string::npos) << said;
        EXPECT_EQ(Bytes("DEMO.BAD"), damaged);
        PilotRecord fresh;
        std::memset(fresh.trainingLevel, 2, sizeof fresh.trainingLevel);
        fresh.difficulty = 1;
        EXPECT_EQ(Bytes("DEMO.KPL"), File(fresh, fresh));
        EXPECT_EQ(Names(), (NameList{"DEMO.BAD", "DEMO.KPL"}));
    }
}

// Every write, close and rename of a save made to fail: the save answers
// 0, names the file on standard error, and the disk keeps the old file.
TEST_F(PilotFileFrontTest, ASaveFailedAtAnyStepKeepsTheOldFile) {
    const std::vector<uint8_t> old = File(Pattern(1), Pattern(2));
    struct Save {
        const char* what;
        std::function<int16_t()> save;
    };
    const Save saves[] = {
        {"SavePilot", [] { return SavePilot("DEMO"); }},
        {"SavePilotWithBackup", [] { return SavePilotWithBackup(); }},
        {"RevertPilot", Revert},
    };
    for (const Save& s : saves) {
        for (pc::DosFault kind : {pc::DosFault::Write, pc::DosFault::Close, pc::DosFault::Rename}) {
            int failures = 0;
            for (uint32_t k = 1; k <= 4; ++k) {
                const std::string what = std::string(s.what) + ", fault " + std::to_string(int(kind)) + " call " +
                                         std::to_string(k);
                for (const std::string& n : Names()) std::filesystem::remove(Host(n));
                Put("DEMO.KPL", old);
                CurrentPilotRecord = Pattern(3);
                machine->dos().failNth('C', kind, k);
                testing::internal::CaptureStderr();
                const int16_t saved = Call(s.save);
                const std::string said = testing::internal::GetCapturedStderr();
                machine->dos().failNth('C', kind, 0);
                // Which call of a kind the save reaches depends on the reads
                // before it; whatever failed, the file is the old one or the new.
                if (saved == 0) {
                    ++failures;
                    EXPECT_EQ(Bytes("DEMO.KPL"), old) << what;
                    EXPECT_NE(said.find("DEMO.kpl"), std::string::npos) << what << ": " << said;
                } else {
                    EXPECT_EQ(saved, 1) << what;
                    EXPECT_NE(Bytes("DEMO.KPL"), old) << what;
                }
                EXPECT_EQ(Names(), (NameList{"DEMO.KPL"})) << what;
            }
            EXPECT_GT(failures, 0) << s.what << ": no fault reached the save";
        }
    }
}

TEST_F(PilotFileFrontTest, TheTemporaryCopy) {
    CurrentFrontOptions.difficulty = 0;
    CurrentPilotRecord = Pattern(6);
    EXPECT_EQ(Call([] { return WriteTempPilot(); }), 1);
    PilotRecord want = Pattern(6, 0);
    EXPECT_EQ(Bytes("__TEMP__.KPL"), tools::PilotRecordBytes(want));
    CurrentPilotRecord = Pattern(8);
    EXPECT_EQ(Call([] { return ReadTempPilot(); }), 1);
    EXPECT_EQ(CurrentPilotRecord, want);

    // A short copy: the pilot file is read again.
    Put("DEMO.KPL", File(Pattern(1, 0), Pattern(2)));
    std::vector<uint8_t> cut = tools::PilotRecordBytes(want);
    cut.resize(kPilotRecordSize - 1);
    Put("__TEMP__.KPL", cut);
    CurrentPilotRecord = Pattern(8);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Call([] { return ReadTempPilot(); }), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(CurrentPilotRecord, Pattern(1, 0));

    ASSERT_TRUE(Runs([] { DeleteTempPilot(); }));
    EXPECT_EQ(Names(), (NameList{"DEMO.KPL"}));
    CurrentPilotRecord = Pattern(8);
    CurrentFrontOptions.difficulty = 2;
    EXPECT_EQ(Call([] { return ReadTempPilot(); }), 0) << "no copy";
    EXPECT_EQ(CurrentPilotRecord, Pattern(8, 2)) << "only the difficulty, from the option";
    ASSERT_TRUE(Runs([] { DeleteTempPilot(); }));
}

TEST_F(PilotFileFrontTest, ReopenedToursGoOnWhereTheyStopped) {
    CurrentPilotRecord = Pattern(5);
    CurrentPilotRecord.lastOutcome = 2;
    CurrentPilotRecord.tourStatus[0] = TourComplete;
    CurrentPilotRecord.tourStatus[1] = TourRepeat;
    CurrentPilotRecord.tourStatus[4] = TourRepeat;
    ASSERT_TRUE(Runs([] { ReopenPilotTours("DEMO"); }));
    EXPECT_EQ(CurrentPilotRecord.lastOutcome, 0);
    EXPECT_EQ(CurrentPilotRecord.tourStatus[0], TourComplete);
    EXPECT_EQ(CurrentPilotRecord.tourStatus[1], TourOpen);
    EXPECT_EQ(CurrentPilotRecord.tourStatus[4], TourOpen);
    PilotRecord saved;
    const std::vector<uint8_t> bytes = Bytes("DEMO.KPL");
    ASSERT_TRUE(ReadRecord(bytes.data(), bytes.size(), saved));
    EXPECT_EQ(saved, CurrentPilotRecord);
}

TEST_F(PilotFileFrontTest, TheDemoPilotStartsTourOneWithFourMissionsDone) {
    LoadTexts();
    SetPilotName("");
    for (const auto& earlier : {std::vector<uint8_t>{}, File(Pattern(1), Pattern(2)), std::vector<uint8_t>(77, 5)}) {
        for (const std::string& n : Names()) std::filesystem::remove(Host(n));
        if (!earlier.empty()) Put("DEMO.KPL", earlier);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Runs([] { CreateDemoPilot(); }));
        testing::internal::GetCapturedStderr();
        char name[kPilotNameSize];
        GetPilotName(name, sizeof name);
        EXPECT_STREQ(name, "DEMO");
        EXPECT_EQ(CurrentPilotRecord.currentTour, 1);
        EXPECT_EQ(CurrentPilotRecord.tourMissions[1], 4);
        EXPECT_EQ(CurrentPilotRecord.tourStatus[1], TourOpen);
        EXPECT_EQ(CurrentPilotRecord.scoreTotal, 0u) << "a fresh record";
        EXPECT_STREQ(GetMissionName(), "CONVOY");
        PilotRecord saved;
        const std::vector<uint8_t> bytes = Bytes("DEMO.KPL");
        ASSERT_TRUE(ReadRecord(bytes.data(), bytes.size(), saved));
        EXPECT_EQ(saved, CurrentPilotRecord) << "the file holds the pilot as shown";
    }
}

// The game makes the demo pilot afresh over the demo data set's file: a
// restore after a loss brings back the new pilot, not a career.
TEST_F(PilotFileFrontTest, TheDemoPilotRestoredIsTheNewPilot) {
    LoadTexts();
    SetPilotName("");
    Put("DEMO.KPL", tools::DemoPilotFileBytes());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Runs([] { CreateDemoPilot(); }));
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(Call(Revert), 1);
    EXPECT_EQ(CurrentPilotRecord.rank, 0);
    EXPECT_EQ(CurrentPilotRecord.scoreTotal, 0u);
    EXPECT_EQ(CurrentPilotRecord.tourStatus[0], 0) << "no tour done";
    for (uint8_t level : CurrentPilotRecord.trainingLevel) EXPECT_EQ(level, 2);
}

TEST_F(PilotFileFrontTest, TheDemoPilotCalibratesAStickFirst) {
    LoadTexts();
    LoadShellResources();  // the prompt's font
    ConnectStick();
    ScriptFromNow({{100, "stick 0 down 1"},
                   {200, "stick 0 up 1"},
                   {250, "stick 0 pos 100 120"},
                   {400, "stick 0 down 1"},
                   {500, "stick 0 up 1"},
                   {550, "stick 0 pos 900 800"},
                   {700, "stick 0 down 1"},
                   {800, "stick 0 up 1"},
                   {850, "stick 0 pos 300 300"},
                   {1000, "stick 0 down 1"},
                   {1100, "stick 0 up 1"}});
    ASSERT_TRUE(Runs([] { CreateDemoPilot(); }));
    EXPECT_EQ(XIoJoystickMode(), 1);
    XJoyCalib c{};
    XJoyGetCalib(0, &c);
    EXPECT_NEAR(c.centreX - c.deltaMinX, 100, 8) << "the prompt took the corners";
    EXPECT_NEAR(c.centreX + c.deltaMaxX, 900, 8);
    EXPECT_EQ(CurrentPilotRecord.tourMissions[1], 4);
}

}  // namespace
