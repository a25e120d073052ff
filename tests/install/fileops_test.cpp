// The installer's file primitives: copies that keep bytes and dates and
// never leave a half-written file, deletes, the abort question between
// files, directory paths that leave the current directory alone, and the
// drive table.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/flight/installnames.h"
#include "game/flight/pilot.h"
#include "pc/dos.h"
#include "tests/install/installer_fixture.h"

namespace {

namespace fs = std::filesystem;
using installtest::HostBytes;
using installtest::ModifiedAt;
using installtest::RunOptions;
using installtest::RunResult;

// A local time as the host's modification time, and back.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

void SetModified(const fs::path& path, std::time_t t) {
    timeval times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0) << path;
}

// `n` bytes that differ from file to file.
std::string Pattern(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed) * 7) & 0xFF);
    return s;
}

class FileOps : public installtest::InstallerFixture {
protected:
    // E: a second hard disk holding the sources: A.DAT (0 bytes), B.DAT
    // (one block) and C.DAT (one block and a byte), with their dates.
    void SetUp() override {
        InstallerFixture::SetUp();
        source = scratch.path / "e";
        const struct {
            const char* name;
            size_t size;
        } files[] = {{"A.DAT", 0}, {"B.DAT", 32768}, {"C.DAT", 32769}};
        int seed = 1;
        for (const auto& f : files) {
            PutHostFile(source / "SRC" / f.name, Pattern(f.size, seed));
            SetModified(source / "SRC" / f.name, LocalTime(1996, 3, seed, 10 + seed, 20, 2 * seed));
            ++seed;
        }
        PutHostFile(source / "SRC" / "INSTREC.CFG", "1\r\n");
        fs::create_directories(hd / "DST");
    }

    RunOptions WithSourceDisk() {
        RunOptions options;
        const std::string e = source.string();
        options.prepare = [e](pc::Machine& m) { m.dos().mount('E', e, pc::DriveKind::HardDisk); };
        return options;
    }

    // The files the copy works with beside its target are gone.
    void ExpectNoWorkFiles(const fs::path& folder) {
        EXPECT_FALSE(fs::exists(folder / kCopyTemporaryName));
        EXPECT_FALSE(fs::exists(folder / kCopyAsideName));
    }

    fs::path source;
};

TEST_F(FileOps, CopiesAreByteExactWithTheSourcesDates) {
    int16_t result = -1;
    RunBoxes(WithSourceDisk(), [&] {
        result = CopyMatchingFiles("E:\\SRC\\*.DAT", "C:\\DST", 1);
        return 0;
    });
    EXPECT_EQ(result, 0);
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(HostBytes(hd / "DST" / name), HostBytes(source / "SRC" / name));
        EXPECT_EQ(ModifiedAt(hd / "DST" / name), ModifiedAt(source / "SRC" / name));
    }
    EXPECT_EQ(fs::file_size(hd / "DST" / "A.DAT"), 0u);
    ExpectNoWorkFiles(hd / "DST");
}

TEST_F(FileOps, ADestinationThatIsNoDirectoryNamesTheFile) {
    int16_t result = -1;
    RunBoxes(WithSourceDisk(), [&] {
        result = CopyMatchingFiles("E:\\SRC\\instrec.cfg", "C:\\DST\\install.cfg", 0);
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(HostBytes(hd / "DST" / "INSTALL.CFG"), "1\r\n");
    EXPECT_FALSE(fs::exists(hd / "DST" / "INSTREC.CFG"));
}

// The fault switch fails the k-th write, close or rename on the target's
// drive. Writes: B.DAT takes one (its empty second read writes nothing),
// C.DAT two. Closes: each file's copy and the setting of its date. Renames:
// A.DAT and B.DAT one each, C.DAT (which has an old target) one to set the
// old file aside and one to put the new in place. A failure gives 9, leaves
// no work file and the old C.DAT as it was; files copied before stay whole.
TEST_F(FileOps, AFailedWriteCloseOrRenameLeavesTheOldTarget) {
    struct Row {
        pc::DosFault fault;
        uint32_t k;
        int16_t result;
        int copied;  // of A, B, C in order, complete afterwards
    };
    const Row rows[] = {
        {pc::DosFault::Write, 1, 9, 1}, {pc::DosFault::Write, 2, 9, 2}, {pc::DosFault::Write, 3, 9, 2},
        {pc::DosFault::Write, 4, 0, 3}, {pc::DosFault::Close, 3, 9, 1}, {pc::DosFault::Close, 5, 9, 2},
        {pc::DosFault::Rename, 3, 9, 2}, {pc::DosFault::Rename, 4, 9, 2},
    };
    const char* const names[] = {"A.DAT", "B.DAT", "C.DAT"};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(static_cast<int>(row.fault)) + " " + std::to_string(row.k));
        installtest::ResetInstallerProgramState();
        fs::remove_all(hd / "DST");
        PutHostFile(hd / "DST" / "C.DAT", "the old C");
        int16_t result = -1;
        RunBoxes(WithSourceDisk(), [&] {
            machine->dos().failNth('C', row.fault, row.k);
            result = CopyMatchingFiles("E:\\SRC\\*.DAT", "C:\\DST", 1);
            return 0;
        });
        EXPECT_EQ(result, row.result);
        for (int n = 0; n < 3; ++n) {
            const fs::path target = hd / "DST" / names[n];
            if (n < row.copied) {
                EXPECT_EQ(HostBytes(target), HostBytes(source / "SRC" / names[n])) << names[n];
            } else {
                EXPECT_EQ(HostBytes(target), n == 2 ? std::string("the old C") : "<none>") << names[n];
            }
        }
        ExpectNoWorkFiles(hd / "DST");
    }
}

TEST_F(FileOps, NoMatchAndTargetsThatCannotBeWrittenGiveNine) {
    PutHostFile(hd / "DST" / "SAME.DAT", "same");
    struct Row {
        const char* what;
        const char* wildcard;
        const char* destination;
    };
    const Row rows[] = {
        {"no match", "E:\\SRC\\*.XYZ", "C:\\DST"},
        {"a missing directory", "E:\\NONE\\*.*", "C:\\DST"},
        {"the source is its target", "C:\\DST\\SAME.DAT", "c:\\dst\\..\\DST"},
        {"the source named as its target", "C:\\DST\\same.dat", "C:\\DST\\SAME.DAT"},
        {"a target on the CD", "E:\\SRC\\A.DAT", "D:\\QENDEMO"},
        {"a target directory that is missing", "E:\\SRC\\A.DAT", "C:\\NONE\\A.DAT"},
    };
    std::vector<int16_t> results;
    RunBoxes(WithSourceDisk(), [&] {
        for (const Row& row : rows) results.push_back(CopyMatchingFiles(row.wildcard, row.destination, 0));
        return 0;
    });
    ASSERT_EQ(results.size(), std::size(rows));
    for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i], 9) << rows[i].what;
    EXPECT_EQ(HostBytes(hd / "DST" / "SAME.DAT"), "same");
    ExpectNoWorkFiles(hd / "DST");
    EXPECT_FALSE(fs::exists(hd / "NONE"));
}

// A key pressed while a file is copied opens the question after that file;
// the key itself (Enter, which would press YES) is no answer. YES stops the
// copy with the files done so far complete, NO goes on.
TEST_F(FileOps, AKeyDuringACopyAsksBetweenFiles) {
    struct Row {
        const char* answer;
        int16_t result;
        int copied;
    };
    const fs::path slow = scratch.path / "f";
    for (int n = 0; n < 3; ++n) PutHostFile(slow / ("F" + std::to_string(n) + ".DAT"), Pattern(8192, n));
    for (const bool lowRes : {false, true}) {
        for (const Row& row : {Row{"type y", 11, 1}, Row{"type n", 0, 3}}) {
            SCOPED_TRACE(std::string(row.answer) + (lowRes ? " at 320 x 200" : ""));
            installtest::ResetInstallerProgramState();
            fs::remove_all(hd / "DST");
            fs::create_directories(hd / "DST");
            RunOptions options;
            options.lowRes = lowRes;
            // A CD of 4 KB a second: each file takes two seconds.
            options.prepare = [&](pc::Machine& m) {
                m.dos().mount('F', slow.string(), pc::DriveKind::Cd);
                m.dos().setCdSpeed('F', pc::CdSpeed{4096, 0, 0});
            };
            std::vector<bool> copiedAtQuestion;
            options.onCapture = [&](const std::string& name) {
                if (name != "question") return;
                for (int n = 0; n < 3; ++n)
                    copiedAtQuestion.push_back(fs::exists(hd / "DST" / ("F" + std::to_string(n) + ".DAT")));
            };
            options.script = "4s capture copying\n4s key press Enter\n7s capture question\n7.2s " +
                             std::string(row.answer) + "\n";
            int16_t result = -1;
            const RunResult run = RunBoxes(options, [&] {
                while (pc::nowNanos() < 3'500'000'000) pc::idle();
                result = CopyMatchingFiles("F:\\*.DAT", "C:\\DST", 1);
                return 0;
            });
            EXPECT_EQ(result, row.result);
            EXPECT_EQ(copiedAtQuestion, (std::vector<bool>{true, false, false}));
            EXPECT_EQ(run.at.at("question").focused, 1) << "the question box is open";
            for (int n = 0; n < 3; ++n) {
                const std::string name = "F" + std::to_string(n) + ".DAT";
                EXPECT_EQ(HostBytes(hd / "DST" / name), n < row.copied ? Pattern(8192, n) : "<none>") << name;
            }
            // The progress box while F0.DAT is copied.
            EXPECT_EQ(run.at.at("copying").hash, lowRes ? "15fc35f4ebbde1c0" : "c0915847693ac605") << "progress box";
        }
    }
}

// The source that went missing after the search began gives 9.
TEST_F(FileOps, ASourceDeletedAfterTheSearchBeganGivesNine) {
    RunOptions options = WithSourceDisk();
    options.script = "3s key press X\n3.5s capture question\n3.7s type n\n";
    options.onCapture = [&](const std::string& name) {
        if (name == "question") fs::remove(source / "SRC" / "A.DAT");
    };
    int16_t result = -1;
    RunBoxes(options, [&] {
        while (XIoKeyWaiting() == 0) pc::idle();
        result = CopyMatchingFiles("E:\\SRC\\*.DAT", "C:\\DST", 1);
        return 0;
    });
    EXPECT_EQ(result, 9);
    EXPECT_FALSE(fs::exists(hd / "DST" / "A.DAT"));
    ExpectNoWorkFiles(hd / "DST");
}

TEST_F(FileOps, DeletingMatches) {
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT", "KEEP.TXT"}) PutHostFile(hd / "DST" / name, name);
    int16_t none = -1, missing = -1, all = -1;
    RunBoxes(RunOptions{}, [&] {
        none = DeleteMatchingFiles("C:\\DST\\*.XYZ", 1);
        missing = DeleteMatchingFiles("C:\\NONE\\*.*", 1);
        all = DeleteMatchingFiles("C:\\DST\\*.DAT", 1);
        return 0;
    });
    EXPECT_EQ(none, 0);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(all, 0);
    for (const char* name : {"A.DAT", "B.DAT", "C.DAT"}) EXPECT_FALSE(fs::exists(hd / "DST" / name)) << name;
    EXPECT_TRUE(fs::exists(hd / "DST" / "KEEP.TXT"));

    // YES at the question stops the deletion before the first file.
    for (const char* name : {"A.DAT", "B.DAT"}) PutHostFile(hd / "DST" / name, name);
    installtest::ResetInstallerProgramState();
    RunOptions options;
    options.script = "3s key press Enter\n3.5s type y\n";
    int16_t aborted = -1;
    RunBoxes(options, [&] {
        while (XIoKeyWaiting() == 0) pc::idle();
        aborted = DeleteMatchingFiles("C:\\DST\\*.DAT", 1);
        return 0;
    });
    EXPECT_EQ(aborted, 15);
    EXPECT_TRUE(fs::exists(hd / "DST" / "A.DAT"));
    EXPECT_TRUE(fs::exists(hd / "DST" / "B.DAT"));
}

// Each row starts from the current directory D:\QENDEMO (and C:\OLD on C:)
// and ends there, whatever became of the path.
TEST_F(FileOps, DirectoryPathsLeaveTheCurrentDirectoryAlone) {
    fs::create_directories(hd / "OLD");
    fs::create_directories(hd / "HAVE" / "SUB");
    struct Row {
        const char* path;
        int16_t result;
        const char* made;     // a directory that exists afterwards (on C:)
        const char* absent;   // one that does not
    };
    const Row rows[] = {
        {"C:\\NEW\\DEEP\\ER", 0, "NEW/DEEP/ER", nullptr},
        {"C:\\HAVE\\SUB", 0, "HAVE/SUB", nullptr},
        {"c:/HAVE/sub/THIRD", 0, "HAVE/SUB/THIRD", nullptr},
        {"C:INNER\\MOST", 0, "OLD/INNER/MOST", nullptr},
        {"C:\\HAVE\\ABCD.EFGHIJKL", 3, "HAVE", "HAVE/ABCD.EFGHIJKL"},
        {"C:\\NINECHARS\\X", 3, nullptr, "NINECHARS"},
        {"D:\\QENDEMO\\NEW", 3, nullptr, nullptr},
        {"Q:\\ELSE", 3, nullptr, "ELSE"},
    };
    std::vector<int16_t> results;
    std::vector<std::string> after;
    RunBoxes(RunOptions{}, [&] {
        pc::chdir("C:\\OLD");
        for (const Row& row : rows) {
            results.push_back(MakeDirectoryPath(row.path));
            char cwd[100] = "", cDirectory[64] = "";
            pc::getcwd(cwd, sizeof cwd);
            pc::dosGetCurDir(3, cDirectory);
            after.push_back(std::string(cwd) + " " + cDirectory);
        }
        return 0;
    });
    ASSERT_EQ(results.size(), std::size(rows));
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(rows[i].path);
        EXPECT_EQ(results[i], rows[i].result);
        EXPECT_EQ(after[i], "D:\\QENDEMO OLD");
        if (rows[i].made != nullptr) {
            EXPECT_TRUE(fs::is_directory(hd / rows[i].made));
        }
        if (rows[i].absent != nullptr) {
            EXPECT_FALSE(fs::exists(hd / rows[i].absent));
        }
    }
}

// What the record noted goes again: the files, then the directories
// deepest first; what was there before stays.
TEST_F(FileOps, TheRecordRemovesWhatWasMade) {
    fs::create_directories(hd / "HAVE");
    PutHostFile(hd / "HAVE" / "OLD.TXT", "old");
    RunBoxes(WithSourceDisk(), [&] {
        RecordMadeStart();
        MakeDirectoryPath("C:\\HAVE\\NEW\\DEEP");
        CopyMatchingFiles("E:\\SRC\\*.DAT", "C:\\HAVE\\NEW\\DEEP", 0);
        CopyMatchingFiles("E:\\SRC\\A.DAT", "C:\\HAVE\\OLD.TXT", 0);  // replaced, not made
        RecordMadeStop();
        MakeDirectoryPath("C:\\AFTER");  // not recorded
        RemoveMade();
        return 0;
    });
    EXPECT_FALSE(fs::exists(hd / "HAVE" / "NEW"));
    EXPECT_TRUE(fs::exists(hd / "HAVE" / "OLD.TXT"));
    EXPECT_TRUE(fs::is_directory(hd / "AFTER"));
}

// A record an install clears is kept whole, whatever its size up to what
// the installer keeps, and written back as it was (beside its name and then
// renamed where it has an aside name); a larger one, and one that cannot be
// read, is not removed at all.
TEST_F(FileOps, RecordsClearedAreKeptWholeOrNotRemoved) {
    const std::string small = "C:\\GAMES\\OLDDEM", block = Pattern(40000, 3),
                      large = Pattern(static_cast<size_t>(kLargestKeptRecord) + 1, 4);
    PutHostFile(hd / "SMALL.$$$", small);
    PutHostFile(hd / "BLOCK.$$$", block);
    PutHostFile(hd / "LARGE.$$$", large);
    bool allBack = false;
    std::vector<bool> gone;
    RunBoxes(WithSourceDisk(), [&] {
        RecordMadeStart();
        for (const char* name : {"C:\\SMALL.$$$", "C:\\BLOCK.$$$", "C:\\LARGE.$$$", "C:\\NONE.$$$"})
            gone.push_back(RemoveStaleRecord(name, std::string(name) == "C:\\BLOCK.$$$" ? "C:\\BLOCK.$$N" : nullptr));
        const std::vector<RemovedRecord> removed = RemovedRecords();
        RecordMadeStop();
        EXPECT_EQ(removed.size(), 2u);
        EXPECT_FALSE(fs::exists(hd / "SMALL.$$$"));
        EXPECT_FALSE(fs::exists(hd / "BLOCK.$$$"));
        allBack = PutBackRecords(removed);
        return 0;
    });
    EXPECT_EQ(gone, (std::vector<bool>{true, true, false, true}));
    EXPECT_TRUE(allBack);
    EXPECT_EQ(HostBytes(hd / "SMALL.$$$"), small);
    EXPECT_EQ(HostBytes(hd / "BLOCK.$$$"), block);
    EXPECT_EQ(HostBytes(hd / "LARGE.$$$"), large) << "too large to keep: not removed";
    EXPECT_FALSE(fs::exists(hd / "BLOCK.$$N")) << "the aside name is free again";
}

TEST_F(FileOps, TheDriveTableCountsTheUsableHardDisks) {
    struct Row {
        const char* what;
        const char* disks;  // hard disks besides C:
        int64_t freeC;      // -1: the host's figure
        int16_t count;
        const char* usable;
    };
    const Row rows[] = {
        {"C: and a CD", "", 4'000'000, 1, "C"},
        {"six hard disks", "EFGHI", 4'000'000, 6, "CEFGHI"},
        {"a full C:", "E", 0, 1, "E"},
        {"a huge disk", "", 8'000'000'000, 1, "C"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        installtest::ResetInstallerProgramState();
        RunOptions options;
        options.prepare = [&](pc::Machine& m) {
            for (const char* d = row.disks; *d != 0; ++d) {
                const fs::path folder = scratch.path / std::string(1, *d);
                fs::create_directories(folder);
                m.dos().mount(*d, folder.string(), pc::DriveKind::HardDisk);
                m.dos().setFreeSpace(*d, 1'000'000);
            }
            m.dos().setFreeSpace('C', row.freeC);
        };
        int16_t count = -1;
        unsigned driveAfter = 0;
        RunOn(options, [&](pc::Machine& m) {
            return m.run([&] {
                count = RefreshDriveTable();
                pc::dosGetDrive(&driveAfter);
                return 0;
            });
        });
        EXPECT_EQ(count, row.count);
        EXPECT_EQ(DriveSpace.count, row.count);
        EXPECT_EQ(driveAfter, 4u) << "D: stays the current drive";
        std::string usable;
        for (int letter = 0; letter < 26; ++letter)
            if (DriveSpace.usable[letter] != 0) usable += static_cast<char>('A' + letter);
        EXPECT_EQ(usable, row.usable);
        EXPECT_EQ(DriveSpace.freeBytes[3], 0) << "the CD";
        EXPECT_GE(DriveSpace.freeBytes[2], 0);
        if (row.freeC > 0x7FFFFFFF) {
            EXPECT_GT(DriveSpace.freeBytes[2], 2'000'000'000);
        } else if (row.freeC >= 0) {
            EXPECT_EQ(DriveSpace.freeBytes[2], row.freeC / 512 * 512);
        }
    }
}

}  // namespace

namespace {

// A copy of pilot files keeps a pilot the game reads under the target's
// name (or the copy of a stopped save it reads in its place) and replaces
// a damaged one, which is kept as <pilot>.BAD once the copy is in place
// (an older one going first), unless it held nothing.
TEST_F(FileOps, ACopyOfPilotsKeepsThePilotTheGameReadsAndKeepsADamagedOneAside) {
    const std::string cd = installtest::PilotFile();
    const std::string players = installtest::PilotFile(true);
    ASSERT_NE(cd, players);
    PutHostFile(source / "PILOTS" / "DEMO.KPL", cd);
    const std::string text(kPilotFileSize, 'x');
    struct Row {
        const char* what;
        std::vector<std::pair<const char*, std::string>> there;  // in C:\DST before the copy
        std::string kpl;                                          // DEMO.KPL after it
        const char* bad;                                          // DEMO.BAD after it (null: none)
    };
    const std::string cut = players.substr(0, kPilotFileSize - 1);
    const std::string one = players.substr(0, kPilotRecordSize);
    const Row rows[] = {
        {"no pilot", {}, cd, nullptr},
        {"the player's pilot", {{"DEMO.KPL", players}}, players, nullptr},
        {"any file of a pilot file's length", {{"DEMO.KPL", text}}, text, nullptr},
        {"a save stopped between its renames", {{"DEMO.KPN", players}, {"DEMO.KPO", cd}}, "", nullptr},
        {"an empty pilot", {{"DEMO.KPL", ""}}, cd, nullptr},
        {"a pilot cut short", {{"DEMO.KPL", cut}}, cd, "cut"},
        {"one record", {{"DEMO.KPL", one}}, cd, "one"},
        {"one record beside an older aside copy", {{"DEMO.KPL", one}, {"DEMO.BAD", "older"}}, cd, "one"},
        {"a damaged old copy read in the pilot's place", {{"DEMO.KPO", one}}, cd, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(hd / "DST");
        fs::create_directories(hd / "DST");
        for (const auto& [name, bytes] : row.there) PutHostFile(hd / "DST" / name, bytes);
        int16_t result = -1;
        RunBoxes(WithSourceDisk(), [&] {
            result = CopyMatchingFiles("E:\\PILOTS\\*.KPL", "C:\\DST", 0, CopyPilots::KeepReadable);
            return 0;
        });
        EXPECT_EQ(result, 0);
        if (row.kpl.empty()) {
            EXPECT_FALSE(fs::exists(hd / "DST" / "DEMO.KPL")) << "the stopped save is left for the game";
            EXPECT_EQ(HostBytes(hd / "DST" / "DEMO.KPN"), players);
        } else {
            EXPECT_EQ(HostBytes(hd / "DST" / "DEMO.KPL"), row.kpl);
        }
        const std::string bad = row.bad == nullptr ? std::string() : std::string(row.bad) == "cut" ? cut : one;
        if (row.bad == nullptr) {
            bool olderKept = false;
            for (const auto& [name, bytes] : row.there) olderKept = olderKept || std::string(name) == "DEMO.BAD";
            EXPECT_EQ(fs::exists(hd / "DST" / "DEMO.BAD"), olderKept);
        } else {
            EXPECT_EQ(HostBytes(hd / "DST" / "DEMO.BAD"), bad);
        }
        ExpectNoWorkFiles(hd / "DST");
    }
}

}  // namespace
