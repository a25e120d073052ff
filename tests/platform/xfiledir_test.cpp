// XFILEDIR: the lists (patterns, order, sizes, directories, the limit), the
// busy cursor and pacing steps of a scan, drives and directories, the full
// path, and the start drive and directory restored at shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "lib/platform/xfiledir.h"
#include "lib/platform/xtimer.h"
#include "lib/platform/xupcall.h"
#include "tests/platform/xfile_fixture.h"
#include "tests/platform/xmem_fixture.h"
#include "tools/lib/demo.h"
#include "tests/support/programstate.h"

namespace {

namespace fs = xfiletest::fs;

// Busy-cursor shapes passed to the cursor upcall, in call order. SetUp clears them for each test,
// and the scan test expects 1 at the start of a scan and 0 at its end.
std::vector<int16_t> shapes;
void RecordShape(int16_t shape) { shapes.push_back(shape); }

// Pacing steps taken during scans. CountStep returns 0 each time, and the scan test compares the
// total against the number of directory results.
int steps = 0;
int32_t CountStep(int32_t*, uint16_t*) {
    ++steps;
    return 0;
}

// SetUp clears both recorders before installing the hooks, so counts never carry over from an
// earlier test. TearDown removes the hooks before the memory fixture is torn down.
class XFileDirTest : public XMemFixture {
protected:
    void SetUp() override {
        XMemFixture::SetUp();
        shapes.clear();
        steps = 0;
        XUpcalls.cursorSetShape = RecordShape;
        XTimerSetStreamStepForTest(CountStep);
    }
    void TearDown() override {
        XUpcalls.cursorSetShape = nullptr;
        XTimerSetStreamStepForTest(nullptr);
        XMemFixture::TearDown();
    }

    // Mounts C: (the hard disk) and D: (the CD) on the fixture's folders.
    void Mount(const fs::path& c = {}) { drives.Mount(*machine, c); }
    // The path's first folder picks the drive: "c/..." lands under C: once Mount has run. The file
    // holds `size` bytes of 'x', so only its length matters to the list.
    void File(const std::string& path, size_t size) { drives.Write(path, std::vector<uint8_t>(size, 'x')); }
    void Folder(const std::string& path) { fs::create_directories(drives.root / path); }

    // The film screen's folder: films of several sizes, other files and
    // two subdirectories.
    void FilmFolder() {
        // The sizes test how bytes turn into whole KB in the list, rounded up: 1024 gives 1, 1
        // gives 1, 1025 gives 2 and 0 gives 0. The rows below show exactly these values.
        File("c/GAME/FILM2.CLP", 1024);
        File("c/GAME/FILM1.CLP", 1);
        File("c/GAME/FILM3.CLP", 1025);
        File("c/GAME/Z.CLP", 0);
        // 3000 bytes rounds up to 3 KB. README has no extension, so even the ".*" pattern leaves
        // it out.
        File("c/GAME/B.SPL", 3000);
        File("c/GAME/README", 10);
        File("c/GAME/A.TXT", 5);
        Folder("c/GAME/SUB");
        Folder("c/GAME/DATA");
    }

    // True only if the body returns normally on the fixture's machine, rather than being ended by
    // a failed check.
    bool Runs(const std::function<void()>& body) { return xfiletest::RunsToEnd(*machine, body); }

    // The list as "D NAME" (directory) and "F NAME KB" rows, in order.
    static std::vector<std::string> Rows(const XFileList& list) {
        // Locks the entries handle only while copying the rows, and unlocks it before returning.
        // Kind 1 marks a directory, which is why directory rows carry no size.
        std::vector<std::string> rows;
        const auto* entries = static_cast<const XFileListEntry*>(XMemHdlLock(list.entries));
        for (int i = 0; i < list.entryCount; ++i) {
            const XFileListEntry& e = entries[i];
            rows.push_back(e.kind == 1 ? std::string("D ") + e.name
                                       : std::string("F ") + e.name + " " + std::to_string(e.size));
        }
        XMemHdlUnlock(list.entries);
        return rows;
    }

    // The list of the pattern in `dir` (a DOS path).
    std::vector<std::string> List(const char* dir, const char* pattern, int16_t dirs) {
        std::vector<std::string> rows;
        EXPECT_TRUE(Runs([&] {
            pc::chdir(dir);
            XFileDirInit();
            XFileList list;
            EXPECT_EQ(XFileListCreate(&list, pattern, dirs), 0);
            rows = Rows(list);
            XFileListFree(&list);
            XFileDirShutdown();
        }));
        return rows;
    }

    xfiletest::Drives drives;
};

TEST_F(XFileDirTest, ListsHoldThePatternsFilesSortedWithDirectoriesFirst) {
    FilmFolder();
    Mount();
    struct Row {
        const char* pattern;
        int16_t dirs;
        std::vector<std::string> rows;
    };
    // The rows show several rules. A lower-case pattern is upper-cased. With one extension the
    // names lose it, but with several, or with ".*", they keep it. ".CL" does not match ".CLP". A
    // pattern with no leading dot matches no file, though directories are still listed.
    // Directories come first in name order, then files in name order.
    const Row rows[] = {
        {".clp", 1, {"D DATA", "D SUB", "F FILM1 1", "F FILM2 1", "F FILM3 2", "F Z 0"}},
        {".CLP", 0, {"F FILM1 1", "F FILM2 1", "F FILM3 2", "F Z 0"}},
        {".CLP.SPL", 0, {"F B.SPL 3", "F FILM1.CLP 1", "F FILM2.CLP 1", "F FILM3.CLP 2", "F Z.CLP 0"}},
        {".*", 0, {"F A.TXT 1", "F B.SPL 3", "F FILM1.CLP 1", "F FILM2.CLP 1", "F FILM3.CLP 2", "F Z.CLP 0"}},
        {".TXT", 1, {"D DATA", "D SUB", "F A 1"}},
        {".CL", 0, {}},
        {"CLP", 1, {"D DATA", "D SUB"}},
    };
    for (const Row& row : rows) EXPECT_EQ(List("C:\\GAME", row.pattern, row.dirs), row.rows) << row.pattern;
}

TEST_F(XFileDirTest, PatternsAreKeptTo33CharactersAndTheirDotsCounted) {
    Mount();
    // The first 4 + 29 = 33 characters are kept and ".SPL" falls past them. The list therefore
    // holds one extension, and the 'x's are upper-cased to 'X'.
    const std::string pattern = ".clp" + std::string(29, 'x') + ".SPL";  // the second dot is cut off
    // Zero-initialised, because its pattern and extensionCount are read after XFileListFree.
    XFileList list{};
    ASSERT_TRUE(Runs([&] {
        XFileDirInit();
        XFileListCreate(&list, pattern.c_str(), 0);
        XFileListFree(&list);
        XFileDirShutdown();
    }));
    EXPECT_EQ(std::string(list.pattern), ".CLP" + std::string(29, 'X'));
    EXPECT_EQ(list.extensionCount, 1);
}

TEST_F(XFileDirTest, AScanShowsTheBusyCursorAndPacesForEveryResult) {
    FilmFolder();
    Mount();
    // A single scan of C:\GAME with directories included.
    List("C:\\GAME", ".CLP", 1);
    EXPECT_EQ(shapes, (std::vector<int16_t>{1, 0}));
    // Nine entries, "." and "..".
    EXPECT_EQ(steps, 11);
}

TEST_F(XFileDirTest, FilmsAreListedAsTheHostHoldsThem) {
    // The tree's `c` folder is mounted as C:. The expected rows are built from the host's own
    // listing of tree.install, not written out by hand.
    tools::DemoTree tree = tools::DemoTreeCreate(drives.root / "demo");
    // 1024 bytes list as 1 KB, 1025 as 2 KB.
    for (const auto& [name, size] : {std::pair{"FILM1.CLP", 1024}, std::pair{"FILM2.CLP", 1025}, std::pair{"FILM3.CLP", 5000}})
        tools::DemoWrite(tree, tree.install / name, std::vector<uint8_t>(size_t(size), 'x'), "a film's name and size");
    Mount(tree.c);
    // What the list must show, from the host's own view of the folder.
    std::vector<std::string> dirs, films;
    for (const auto& e : fs::directory_iterator(tree.install)) {
        const std::string name = e.path().filename().string();
        if (e.is_directory()) dirs.push_back("D " + name);
        if (e.is_regular_file() && e.path().extension() == ".CLP")
            films.push_back("F " + e.path().stem().string() + " " + std::to_string((e.file_size() + 1023) / 1024));
    }
    // Guards against an empty expectation that would make the final comparison pass trivially.
    ASSERT_FALSE(films.empty());
    std::sort(dirs.begin(), dirs.end());
    std::sort(films.begin(), films.end());
    // Directories first, then films, each group sorted, matching the list's order.
    dirs.insert(dirs.end(), films.begin(), films.end());
    EXPECT_EQ(List("C:\\QENDEMO", ".CLP", 1), dirs);
}

TEST_F(XFileDirTest, AFullListKeepsItsFirst384Entries) {
    // The directory is found after every film (the scan goes in name
    // order) but would sort first: a full list leaves it out.
    for (int i = 0; i < 400; ++i) File("c/MANY/F" + std::to_string(1000 + i) + ".CLP", 1);
    Folder("c/MANY/ZZ");
    Mount();
    std::vector<std::string> first;
    for (int i = 0; i < XFILELIST_MAX_ENTRIES; ++i) first.push_back("F F" + std::to_string(1000 + i) + " 1");
    EXPECT_EQ(List("C:\\MANY", ".CLP", 1), first);
}

TEST_F(XFileDirTest, FullPathJoinsDirectoryAndName) {
    // Seven 8-letter folders plus six backslashes: 56 + 6 = 62 characters.
    const std::string deep = "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EEEEEEEE\\FFFFFFFF\\GGGGGGGG";
    ASSERT_EQ(deep.size(), 62u);
    Folder("d/GAME");
    Folder("c/AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EEEEEEEE/FFFFFFFF/GGGGGGGG");
    Mount();
    std::vector<std::string> paths;
    std::string deepDir;
    ASSERT_TRUE(Runs([&] {
        XFileDirInit();
        XFileList list;
        XFileListCreate(&list, ".CLP", 1);
        // The name is set before any drive or directory, and each later full path picks it up.
        XFileDirSetName("X.CLP");
        // Drive numbers count from A: as 1, so 4 is D: and 3 is C:. With no directory set, the
        // name follows the drive root: "D:\X.CLP".
        EXPECT_EQ(XFileDirSetDrive(&list, 4), 0);
        paths.push_back(XFileDirFullPath());
        EXPECT_EQ(XFileDirSetDir(&list, "D:\\GAME"), 0);
        paths.push_back(XFileDirFullPath());
        EXPECT_EQ(XFileDirSetDrive(&list, 3), 0);
        EXPECT_EQ(XFileDirSetDir(&list, ("C:\\" + deep).c_str()), 0);
        deepDir = XFileDirGetDir();
        // The name is kept to 13 characters, so "ABCDEFGH.CLPXYZ" becomes "ABCDEFGH.CLPX". The
        // full path is then 3 + 62 + 1 + 13 = 79 characters.
        XFileDirSetName("ABCDEFGH.CLPXYZ");
        paths.push_back(XFileDirFullPath());
        XFileListFree(&list);
        XFileDirShutdown();
    }));
    EXPECT_EQ(paths, (std::vector<std::string>{"D:\\X.CLP", "D:\\GAME\\X.CLP", "C:\\" + deep + "\\ABCDEFGH.CLPX"}));
    EXPECT_EQ(deepDir, "C:\\" + deep);
}

TEST_F(XFileDirTest, FailedDriveOrDirectoryChangesKeepTheListAsItWas) {
    FilmFolder();
    Mount();
    // driveResult starts at -1, so the expectation of 1 cannot pass unless the call ran.
    int16_t driveResult = -1, dirResult = 0, tryResult = 0;
    uint16_t driveAfter = 0;
    std::string dirAfter;
    // Each scan adds two cursor shapes, so an unchanged shapes.size() shows that no rescan took
    // place.
    size_t scansBefore = 0, scansAfter = 0;
    ASSERT_TRUE(Runs([&] {
        pc::chdir("C:\\GAME");
        XFileDirInit();
        XFileList list;
        XFileListCreate(&list, ".CLP", 1);
        scansBefore = shapes.size();
        // Drive 6 is F:, which Mount never maps. XFileDirTryDrive reports 1 for it without
        // touching the list.
        tryResult = XFileDirTryDrive(6);  // F: is not mounted
        driveResult = XFileDirSetDrive(&list, 6);
        dirResult = XFileDirSetDir(&list, "C:\\NOSUCH");
        scansAfter = shapes.size();
        driveAfter = XFileDirGetDrive();
        dirAfter = XFileDirGetDir();
        XFileListFree(&list);
        XFileDirShutdown();
    }));
    EXPECT_EQ(tryResult, 1);
    EXPECT_EQ(driveResult, 1);  // not selected; the current drive stays
    EXPECT_NE(dirResult, 0);
    EXPECT_EQ(scansAfter, scansBefore);
    EXPECT_EQ(driveAfter, 3);
    EXPECT_EQ(dirAfter, "C:\\GAME");
}

TEST_F(XFileDirTest, ShutdownAndRestoreReturnToTheStartDriveAndDirectory) {
    FilmFolder();
    Folder("d/GAME");
    Mount();
    // Runs the same moves twice: once with XFileDirShutdown alone, and once with XFileDirRestore
    // before it. Both must end on C:\GAME.
    for (bool restore : {false, true}) {
        unsigned drive = 0;
        char dir[80] = {};
        ASSERT_TRUE(Runs([&] {
            unsigned drives = 0;
            // Selects C: before XFileDirInit, so C: and its directory GAME become the place to
            // return to.
            pc::dosSetDrive(3, &drives);
            pc::chdir("C:\\GAME");
            XFileDirInit();
            XFileList list;
            XFileListCreate(&list, ".CLP", 0);
            XFileDirSetDrive(&list, 4);
            XFileDirSetDir(&list, "D:\\GAME");
            // Moves C:'s own current directory away from GAME while D: is selected. Returning
            // therefore has to reset the directory on C:, not only reselect the drive.
            pc::chdir("C:\\");
            XFileListFree(&list);
            // With restore, the drive and directory are read after XFileDirRestore but before
            // XFileDirShutdown. Without it, they are read after XFileDirShutdown.
            if (restore) XFileDirRestore();
            pc::dosGetDrive(&drive);
            pc::getcwd(dir, sizeof dir);
            XFileDirShutdown();
            if (!restore) {
                pc::dosGetDrive(&drive);
                pc::getcwd(dir, sizeof dir);
            }
        }));
        EXPECT_EQ(drive, 3u) << restore;
        EXPECT_STREQ(dir, "C:\\GAME") << restore;
    }
}

// A failed check leaves the module started, so XFileDirResetState clears it between cases that
// begin with XFileDirInit.
TEST_F(XFileDirTest, MisuseFailsItsCheck) {
    Mount();
    EXPECT_TRUE(FailsCheck(XERR_NOT_CREATED, [] {
        XFileList list;
        XFileListCreate(&list, ".CLP", 0);
    }));
    EXPECT_TRUE(FailsCheck(XERR_CREATE_MODULE, [] {
        XFileDirInit();
        XFileDirInit();
    }));
    XFileDirResetState();
    EXPECT_TRUE(FailsCheck(XERR_POINTER, [] {
        XFileDirInit();
        XFileListCreate(nullptr, ".CLP", 0);
    }));
    XFileDirResetState();
    EXPECT_TRUE(FailsCheck(XERR_POINTER, [] {
        XFileDirInit();
        XFileList list;
        XFileListCreate(&list, nullptr, 0);
    }));
}

// With checks off, a failed check still ends the operation: no list is made
// before the start, and a second start keeps the place to return to.
TEST_F(XFileDirTest, FailedChecksAtLevelZeroChangeNothing) {
    FilmFolder();
    Folder("c/OTHER");
    Mount();
    XLibSetCheckLevel(0);
    // Handle count before the body, so the test can show that a refused create takes no handle.
    const int16_t handles = XMemHandleCount;
    char dir[80] = {};
    ASSERT_TRUE(Runs([&] {
        XFileList list{};
        // Called before XFileDirInit. At check level 0 it returns nonzero and leaves entries at 0.
        EXPECT_NE(XFileListCreate(&list, ".CLP", 0), 0);
        EXPECT_EQ(list.entries, 0);
        EXPECT_EQ(XMemHandleCount, handles);

        pc::chdir("C:\\GAME");
        XFileDirInit();
        pc::chdir("C:\\OTHER");
        // The second XFileDirInit, made from C:\OTHER, must not replace C:\GAME as the directory
        // that XFileDirShutdown returns to.
        XFileDirInit();
        XFileDirShutdown();
        pc::getcwd(dir, sizeof dir);
    }));
    EXPECT_STREQ(dir, "C:\\GAME");
}

}  // namespace
