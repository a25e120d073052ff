// The start-up environment: install.cfg, the install marker on the hard
// disks, the CD drive search with its quiet critical-error handler, and all
// three on the demo data set.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/front/pcx.h"
#include "game/front/startenv.h"
#include "pc/cdex.h"
#include "pc/dos.h"
#include "tests/front/hostdisk.h"
#include "tests/support/democache.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"
#include "tests/support/programstate.h"

namespace {

namespace fs = std::filesystem;

// The probe path carries no drive: FindCdDrive tries it on each candidate drive. The tests put it
// under QENDEMO\ASTREAM\A.WRK on the drives that should match.
constexpr const char* kProbe = "\\qendemo\\astream\\a.wrk";

class InstallConfig : public ProgramStateTest {};

// Only the values 1 and 2 give a kind. Anything else gives 0, and so does a missing file. "65538"
// wraps to 2 as a 16-bit number (65538 − 65536) and "-18446744073709551615" wraps to 1 modulo
// 2^64, yet both must give 0, so the reader has to range-check the value as written.
TEST_F(InstallConfig, OnlyOneAndTwoAreKinds) {
    struct Row {
        const char* what;
        const char* contents;  // null: no file
        uint8_t kind;
    };
    const Row rows[] = {
        {"0", "0", 0},
        {"1", "1", 1},
        {"2 with a DOS line end", "2\r\n", 2},
        {"leading blanks", "  2\n", 2},
        {"3", "3", 0},
        {"-1", "-1", 0},
        {"empty", "", 0},
        {"no number", "two", 0},
        {"a value that wraps into 2 as a 16-bit number", "65538", 0},
        {"a value that wraps into 1 as a 64-bit number", "-18446744073709551615", 0},
        {"missing", nullptr, 0},
    };
    ScratchDir dir;
    int n = 0;
    for (const Row& row : rows) {
        // Each row gets its own root, so an INSTALL.CFG from an earlier row cannot be read by a
        // later one.
        const fs::path root = dir.path / std::to_string(n++);
        fs::create_directories(root);
        if (row.contents != nullptr) PutHostFile(root / "INSTALL.CFG", row.contents);
        pc::Machine m(QuietMachine());
        m.dos().mount('C', root.string(), pc::DriveKind::HardDisk);
        // Presetting InstallKind to 9 shows that the reader always writes it, 0 included, when the
        // file is missing or bad.
        InstallKind = 9;
        uint8_t kind = 9;
        m.run([&] {
            kind = ReadInstallConfig();
            return 0;
        });
        EXPECT_EQ(kind, row.kind) << row.what;
        EXPECT_EQ(InstallKind, row.kind) << row.what;
        // No file is left open, whether or not the config existed or parsed.
        EXPECT_EQ(m.dos().openFiles(), 0u) << row.what;
    }
}

class InstallMarker : public ProgramStateTest {};

// A QENDEMO.CD marker on C is tried before one on D. Markers with the read-only, hidden or system
// attribute are passed over; normal or archive ones are read. The first line must be a drive
// letter, a colon, a backslash and a directory that exists. If the first marker read names a
// missing directory, the result is 0 without D being tried.
TEST_F(InstallMarker, TheFirstMarkerFoundDecides) {
    struct Marker {
        const char* line;  // null: none on this drive
        uint8_t attributes;
    };
    struct Row {
        const char* what;
        Marker c, d;
        char drive;
        const char* directory;
    };
    constexpr uint8_t kPlain = pc::A_NORMAL;
    const Row rows[] = {
        {"C: marker naming D:\\GAMES\\DEMO with a line end", {"D:\\GAMES\\DEMO\n", kPlain}, {}, 'd', "GAMES\\DEMO"},
        {"without a line end, as the installer writes it", {"C:\\QENDEMO", kPlain}, {}, 'c', "QENDEMO"},
        {"with a DOS line end", {"C:\\QENDEMO\r\n", kPlain}, {}, 'c', "QENDEMO"},
        {"a lower-case drive letter", {"d:\\GAMES\\DEMO", kPlain}, {}, 'd', "GAMES\\DEMO"},
        {"the archive bit counts", {"C:\\QENDEMO", pc::A_ARCH}, {}, 'c', "QENDEMO"},
        {"only the first line counts", {"C:\\QENDEMO\nD:\\GAMES\\DEMO\n", kPlain}, {}, 'c', "QENDEMO"},
        {"read-only marker skipped", {"C:\\MISSING", pc::A_RDONLY}, {"D:\\GAMES\\DEMO", kPlain}, 'd', "GAMES\\DEMO"},
        {"hidden marker skipped", {"C:\\MISSING", pc::A_HIDDEN}, {"D:\\GAMES\\DEMO", kPlain}, 'd', "GAMES\\DEMO"},
        {"system marker skipped", {"C:\\MISSING", pc::A_SYSTEM}, {"D:\\GAMES\\DEMO", kPlain}, 'd', "GAMES\\DEMO"},
        {"a missing directory gives 0 even with a later good marker", {"C:\\MISSING", kPlain},
         {"D:\\GAMES\\DEMO", kPlain}, 0, nullptr},
        {"a line naming a file", {"C:\\QENDEMO.CD", kPlain}, {}, 0, nullptr},
        {"no drive", {"QENDEMO", kPlain}, {}, 0, nullptr},
        {"no backslash", {"C:QENDEMO", kPlain}, {}, 0, nullptr},
        {"nothing after the root", {"C:\\", kPlain}, {}, 0, nullptr},
        {"not a drive letter", {"1:\\QENDEMO", kPlain}, {}, 0, nullptr},
        {"an empty marker", {"", kPlain}, {}, 0, nullptr},
        {"no marker on any drive", {}, {}, 0, nullptr},
    };
    ScratchDir dir;
    int n = 0;
    for (const Row& row : rows) {
        // Both drives get QENDEMO and GAMES\DEMO, so only the marker's line and attributes decide
        // a row; C:\MISSING is the one line naming no directory.
        const fs::path c = dir.path / std::to_string(n) / "c", d = dir.path / std::to_string(n) / "d";
        ++n;
        fs::create_directories(c / "QENDEMO");
        fs::create_directories(d / "GAMES" / "DEMO");
        if (row.c.line != nullptr) PutHostFile(c / "QENDEMO.CD", row.c.line);
        if (row.d.line != nullptr) PutHostFile(d / "QENDEMO.CD", row.d.line);
        pc::Machine m(QuietMachine());
        m.dos().mount('C', c.string(), pc::DriveKind::HardDisk);
        m.dos().mount('D', d.string(), pc::DriveKind::HardDisk);
        if (row.c.line != nullptr) {
            // Attributes are set through the emulated DOS after the host file is written, since
            // that is where the search reads them.
            ASSERT_EQ(m.dos().setAttributes("C:\\QENDEMO.CD", row.c.attributes), 0u);
        }
        if (row.d.line != nullptr) {
            ASSERT_EQ(m.dos().setAttributes("D:\\QENDEMO.CD", row.d.attributes), 0u);
        }
        // InstallDirectory is seeded and the screenshot directory emptied before each row, so a
        // row that finds nothing can be checked for an empty screenshot directory.
        std::strcpy(InstallDirectory, kInstallMarkerName);
        SetScreenshotDirectory("");
        // The sentinel 'x' shows that the search always returns a value, 0 included.
        char drive = 'x';
        m.run([&] {
            drive = FindInstallDirectory();
            return 0;
        });
        EXPECT_EQ(drive, row.drive) << row.what;
        EXPECT_EQ(InstallDrive, row.drive) << row.what;
        EXPECT_EQ(m.dos().openFiles(), 0u) << row.what;
        if (row.directory != nullptr) {
            EXPECT_STREQ(InstallDirectory, row.directory) << row.what;
            // The screenshots go to the install directory.
            EXPECT_EQ(std::string(ScreenshotDirectory()).substr(3), row.directory) << row.what;
            EXPECT_EQ(ScreenshotDirectory()[0] | 0x20, row.drive) << row.what;
        } else {
            EXPECT_STREQ(ScreenshotDirectory(), "") << row.what;
        }
    }
}

// Answers "abort", which would end the program with DOS's abort code.
void AbortOnCriticalError(pc::Regs& regs) { regs.setAl(2); }

class CdDrive : public ProgramStateTest {};

// The search starts at the first CD drive and tries every later drive, CD or not; drives before it
// are skipped. A drive without a disc raises one counted critical error, which the installed
// handler answers so the search goes on. Without the CD extension the result is 0 and the
// extension is never called.
TEST_F(CdDrive, TheFirstDriveWithTheProbeFileFromTheFirstCdDriveOn) {
    struct Drive {
        char letter;
        pc::DriveKind kind;
        bool disc;   // medium in
        bool probe;  // the probe file on it
    };
    struct Row {
        const char* what;
        bool extension;
        std::vector<Drive> drives;
        char found;
        uint64_t criticalErrors;
    };
    using K = pc::DriveKind;
    const Row rows[] = {
        {"the disc in the only CD drive", true, {{'D', K::Cd, true, true}}, 'd', 0},
        {"no CD extension: 0 without touching any drive", false, {{'D', K::Cd, false, true}}, 0, 0},
        {"two CD drives with the disc in the second", true, {{'D', K::Cd, false, true}, {'E', K::Cd, true, true}},
         'e', 1},
        {"a disc without the probe file", true, {{'D', K::Cd, true, false}}, 0, 0},
        {"no CD drive", true, {}, 0, 0},
        {"drives after the first CD drive are tried, CD or not", true,
         {{'D', K::Cd, false, false}, {'E', K::HardDisk, true, true}}, 'e', 1},
        {"a hard disk before the first CD drive is not", true, {{'C', K::HardDisk, true, true}, {'D', K::Cd, true, false}},
         0, 0},
    };
    ScratchDir dir;
    int n = 0;
    for (const Row& row : rows) {
        const fs::path base = dir.path / std::to_string(n++);
        pc::Machine m(QuietMachine());
        m.cdExtension().present = row.extension;
        fs::create_directories(base / "c");
        // Drive C is mounted in every row. The check below expects the current drive to read 2
        // after the search, whichever drives it tried.
        m.dos().mount('C', (base / "c").string(), pc::DriveKind::HardDisk);
        for (const Drive& drive : row.drives) {
            const fs::path root = base / std::string(1, drive.letter);
            fs::create_directories(root);
            if (drive.probe) PutHostFile(root / "QENDEMO" / "ASTREAM" / "A.WRK", "stream");
            m.dos().mount(drive.letter, root.string(), drive.kind);
            // A drive whose medium is out raises a critical error on access; that is what the
            // criticalErrors counts in the rows measure.
            m.dos().setMedium(drive.letter, drive.disc);
        }
        char found = 'x';
        bool returned = false;
        pc::Handler after = nullptr;
        // The lambda returns 7 only if it runs to its end. If the abort handler installed first
        // were still in place when a critical error came, the run would end another way.
        const int code = m.run([&] {
            pc::setVector(0x24, AbortOnCriticalError);
            found = FindCdDrive(kProbe);
            after = pc::getVector(0x24);
            returned = true;
            return 7;
        });
        EXPECT_EQ(found, row.found) << row.what;
        // A drive without its disc fails quietly: the search goes on.
        EXPECT_TRUE(returned) << row.what;
        EXPECT_EQ(code, 7) << row.what;
        EXPECT_EQ(m.dos().criticalErrors(), row.criticalErrors) << row.what;
        // After the search the critical-error vector must hold IgnoreCriticalError in every row,
        // including those that found nothing.
        EXPECT_EQ(after, &IgnoreCriticalError) << row.what;
        EXPECT_EQ(m.dos().currentDrive(), 2) << row.what;
        EXPECT_EQ(m.dos().openFiles(), 0u) << row.what;
        if (!row.extension) {
            EXPECT_EQ(m.cdExtension().calls, 0) << row.what;
        }
    }
}

// The disc is in D during the search, so no critical error comes then. Removing it afterwards
// makes the later fopen raise the single counted error. That open returns null and the run still
// ends with 7, because the quiet handler is still installed.
TEST_F(CdDrive, TheHandlerStaysForLaterCallsOnAMissingDisc) {
    ScratchDir dir;
    fs::create_directories(dir.path / "c");
    PutHostFile(dir.path / "d" / "QENDEMO" / "ASTREAM" / "A.WRK", "stream");
    pc::Machine m(QuietMachine());
    m.dos().mount('C', (dir.path / "c").string(), pc::DriveKind::HardDisk);
    m.dos().mount('D', (dir.path / "d").string(), pc::DriveKind::Cd);
    bool opened = true;
    const int code = m.run([&] {
        EXPECT_EQ(FindCdDrive(kProbe), 'd');
        pc::Machine::current().dos().setMedium('D', false);
        opened = pc::fopen("D:\\QENDEMO\\ASTREAM\\A.WRK", "rb") != nullptr;
        return 7;
    });
    EXPECT_FALSE(opened);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(m.dos().criticalErrors(), 1u);
}

class StartupEnvironment : public ProgramStateTest {};

// All three readers run in one machine after a change into C:\QENDEMO. The expected kind 1, CD
// drive d and install directory QENDEMO come from the tree built by DemoTreeCreate and
// demo_cache::Build.
TEST_F(StartupEnvironment, TheDemoDataSetIsInstalledOnCWithTheCdInD) {
    ScratchDir dir;
    tools::DemoTree tree = tools::DemoTreeCreate(dir.path);
    demo_cache::Build(tree);
    pc::Machine m(QuietMachine());
    m.dos().mount('C', tree.c.string(), pc::DriveKind::HardDisk);
    m.dos().mount('D', tree.d.string(), pc::DriveKind::Cd);
    std::strcpy(InstallDirectory, kInstallMarkerName);
    uint8_t kind = 9;
    char cd = 0, install = 0;
    m.run([&] {
        EXPECT_EQ(pc::chdir("C:\\QENDEMO"), 0);
        kind = ReadInstallConfig();
        cd = FindCdDrive(kProbe);
        install = FindInstallDirectory();
        return 0;
    });
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(cd, 'd');
    EXPECT_EQ(install, 'c');
    EXPECT_STREQ(InstallDirectory, "QENDEMO");
}

}  // namespace
