// The DOS part of the stand-in PC: drives over host folders, DOS paths and
// their confinement, 8.3 listings, streams, medium out with the
// critical-error handler, the CD speed model, directory services, DOS
// memory blocks and the int 21h services.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "tests/pc/pctest.h"
#include "tests/tools/toolstest.h"

namespace fs = std::filesystem;

namespace {

// A fresh machine with C: (hard disk) and D: (CD) over two host folders in
// a scratch folder of the test.
class DosTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(top_ / "c");
        fs::create_directories(top_ / "d");
        pc::MachineConfig cfg = pctest::quiet();
        cfg.callCostNanos = callCost_;
        machine_ = std::make_unique<pc::Machine>(cfg);
        dos().mount('C', host("c"), pc::DriveKind::HardDisk);
        dos().mount('D', host("d"), pc::DriveKind::Cd);
    }
    void TearDown() override { machine_.reset(); }

    pc::Machine& machine() { return *machine_; }
    pc::Dos& dos() { return machine_->dos(); }
    std::string host(const std::string& relative) const { return (top_ / relative).string(); }
    void write(const std::string& relative, const std::string& content) {
        fs::create_directories((top_ / relative).parent_path());
        std::ofstream(top_ / relative, std::ios::binary) << content;
    }
    std::string read(const std::string& relative) const {
        std::ifstream in(top_ / relative, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The host file's modification time, in local time as DOS keeps it.
    void setTime(const std::string& relative, int year, int month, int day, int hour, int minute, int second) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_sec = second;
        tm.tm_isdst = -1;
        std::time_t t = std::mktime(&tm);
        timeval times[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(::utimes(host(relative).c_str(), times), 0);
    }
    bool exists(const std::string& relative) const { return fs::exists(fs::symlink_status(top_ / relative)); }
    // The whole content of a DOS file, or "<none>" when it does not open.
    static std::string dosRead(const char* path) {
        pc::File* f = pc::fopen(path, "rb");
        if (f == nullptr) return "<none>";
        std::string s;
        for (int c = pc::fgetc(f); c != EOF; c = pc::fgetc(f)) s += static_cast<char>(c);
        pc::fclose(f);
        return s;
    }
    // Every name a search gives, in order.
    static std::vector<std::string> names(const char* pattern, unsigned attributes) {
        std::vector<std::string> out;
        pc::FindData fd;
        for (unsigned r = pc::dosFindFirst(pattern, attributes, &fd); r == 0; r = pc::dosFindNext(&fd))
            out.push_back(fd.name);
        return out;
    }

    int64_t callCost_ = 1000;

private:
    ScratchDir scratch_;
    fs::path top_ = scratch_.path;
    std::unique_ptr<pc::Machine> machine_;
};

using Names = std::vector<std::string>;

// ------------------------------------------------------------------ paths

TEST(DosPath, NormalisationStaysInsideTheDrive) {
    struct Row {
        const char* path;
        const char* expected;  // "C:\..." or "error N"
    };
    // C: with the current directory \GAME\DATA.
    const Row rows[] = {
        {"FILE.TXT", "C:\\GAME\\DATA\\FILE.TXT"},
        {"file.txt", "C:\\GAME\\DATA\\FILE.TXT"},
        {"..\\X", "C:\\GAME\\X"},
        {"..\\..\\..\\..\\X", "C:\\X"},
        {"C:\\..\\..\\X", "C:\\X"},
        {"C:\\\\..\\\\x", "C:\\X"},
        {"C:..\\..\\..", "C:\\"},
        {"/etc/passwd", "C:\\ETC\\PASSWD"},
        {"\\a/b\\.\\c", "C:\\A\\B\\C"},
        {"D:NAME", "D:\\NAME"},
        {"d:\\", "D:\\"},
        {".", "C:\\GAME\\DATA"},
        {"C:\\A:B", "error 3"},
        {"C:\\X\\:", "error 3"},
        {"C:B:C", "error 3"},
        {"1:\\X", "error 15"},
        {"Q:\\X", "error 15"},
        {"LONGFILENAME.TXT", "error 3"},
        {"FILE.TEXT", "error 3"},
        {"A.B.C", "error 3"},
        {"...", "error 3"},
        {"NAME.", "error 3"},
        {"SP ACE", "error 3"},
        {"*.TXT", "error 3"},
        {"", "error 3"},
    };
    pc::Machine m(pctest::quiet());
    m.dos().mount('C', ".", pc::DriveKind::HardDisk);
    m.dos().mount('D', ".", pc::DriveKind::Cd);
    m.dos().drive(2)->cwd = {"GAME", "DATA"};
    for (const Row& row : rows) {
        pc::DosName name;
        unsigned error = m.dos().parse(row.path, name);
        std::string got = error != 0 ? "error " + std::to_string(error) : name.text();
        EXPECT_EQ(got, row.expected) << "path \"" << row.path << "\"";
    }
}

TEST(DosPath, WildcardsMatchAsDosDoes) {
    struct Row {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Row rows[] = {
        {"*.*", "FILM1.CLP", true},   {"*.*", "README", true},      {"*.*", "..", true},
        {"*.CLP", "FILM1.CLP", true}, {"*.CLP", "FILM1.CL", false}, {"*.CLP", "CLP", false},
        {"*.clp", "A.CLP", true},     {"*", "README", true},        {"*", "A.TXT", false},
        {"*.", "README", true},       {"*.", "A.TXT", false},       {"?.TXT", "A.TXT", true},
        {"?.TXT", "AB.TXT", false},   {"A?.*", "A.TXT", true},      {"F*1.CLP", "FILM2.CLP", true},
        {"FILM?.C*", "FILM9.CFG", true}, {"*.?", "A.B", true},      {"*.?", "A.BC", false},
        {"README", "README", true},   {"README", "README.TXT", false}, {"*.*", ".", true},
        {"????????.???", "ABCDEFGH.IJK", true}, {"A*", "B", false},
    };
    for (const Row& row : rows) {
        pc::DosPattern p;
        ASSERT_TRUE(pc::makeDosPattern(row.pattern, p)) << row.pattern;
        EXPECT_EQ(pc::matchDosPattern(p, row.name), row.match) << row.pattern << " against " << row.name;
    }
    const char* invalid[] = {"", ".CLP", "TOOLONGNAME.*", "*.ABCD", "A.B.C", "A:*", "A B"};
    for (const char* text : invalid) {
        pc::DosPattern p;
        EXPECT_FALSE(pc::makeDosPattern(text, p)) << text;
    }
}

// Every escape attempt opens the drive's own file or nothing: never the host
// file outside the drive, never through a symbolic link.
TEST_F(DosTest, NoPathLeavesItsDrive) {
    write("X", "secret");
    write("c/X", "inside");
    write("c/SUB/Y", "y");
    fs::create_symlink(host("X"), host("c/LINK"));
    fs::create_symlink(host(""), host("c/LINKDIR"));
    fs::create_symlink(host("c/X"), host("c/SUB/SAME"));
    struct Row {
        const char* path;
        const char* content;
    };
    const Row rows[] = {
        {"X", "inside"},
        {"..\\X", "inside"},
        {"..\\..\\..\\X", "inside"},
        {"C:\\..\\..\\X", "inside"},
        {"C:\\\\..\\\\X", "inside"},
        {"../../x", "inside"},
        {"SUB\\..\\..\\X", "inside"},
        {"C:\\SUB\\..\\..\\..\\Y", "<none>"},
        {"/etc/passwd", "<none>"},
        {"LINK", "<none>"},
        {"LINKDIR\\X", "<none>"},
        {"LINKDIR\\C\\X", "<none>"},
        {"SUB\\SAME", "<none>"},
        {"C:\\X:Y", "<none>"},
        {"D:\\..\\X", "<none>"},
        {"D:..\\C\\X", "<none>"},
    };
    for (const Row& row : rows) EXPECT_EQ(dosRead(row.path), row.content) << row.path;
    EXPECT_EQ(pc::chdir("LINKDIR"), -1);
    EXPECT_EQ(pc::chdir("..\\.."), 0);
    char cwd[80];
    EXPECT_STREQ(pc::getcwd(cwd, sizeof cwd), "C:\\");
    // Creating never goes through a link of the same spelling either.
    fs::create_symlink(host("X"), host("c/NEW.TXT"));
    EXPECT_EQ(pc::fopen("new.txt", "wb"), nullptr);
    EXPECT_EQ(read("X"), "secret");
}

TEST_F(DosTest, NamesMatchWithoutCaseAndListAsEightDotThree) {
    write("c/readme.txt", "r");
    write("c/Mixed.Dat", "m");
    write("c/longfilename.txt", "l");
    write("c/a.b.c", "a");
    write("c/.hidden", "h");
    write("c/space name", "s");
    write("c/UPPER", "u");
    write("c/SubDir/inner.bin", "i");
    fs::create_symlink(host("c/readme.txt"), host("c/link.txt"));
    EXPECT_EQ(names("*.*", pc::A_SUBDIR), (Names{"MIXED.DAT", "README.TXT", "SUBDIR", "UPPER"}));
    for (const char* path : {"README.TXT", "readme.txt", "ReAdMe.TxT", "C:\\SUBDIR\\INNER.BIN", "subdir/Inner.Bin"})
        EXPECT_NE(dosRead(path), "<none>") << path;
    EXPECT_EQ(dosRead("LONGFILE.TXT"), "<none>");
    EXPECT_EQ(dosRead("longfilename.txt"), "<none>");

    // New names are made in upper case; an existing one keeps its spelling.
    pc::File* f = pc::fopen("new.txt", "w");
    ASSERT_NE(f, nullptr);
    pc::fclose(f);
    EXPECT_TRUE(exists("c/NEW.TXT"));
    EXPECT_EQ(pc::mkdir("subdir\\deeper"), 0);
    EXPECT_TRUE(exists("c/SubDir/DEEPER"));
    f = pc::fopen("MIXED.DAT", "w");
    ASSERT_NE(f, nullptr);
    pc::fputs("new", f);
    pc::fclose(f);
    EXPECT_EQ(read("c/Mixed.Dat"), "new");
    EXPECT_EQ(pc::fopen("longfilename.txt", "w"), nullptr);
    EXPECT_FALSE(exists("c/LONGFILE.TXT"));
}

// ------------------------------------------------------------------ searches

TEST_F(DosTest, FindGivesAttributesSizesAndTimes) {
    write("c/GAME/FILM1.CLP", std::string(1500, 'x'));
    write("c/GAME/FILM2.CLP", "");
    write("c/GAME/SECRET.CLP", "s");
    write("c/GAME/SYS.CLP", "s");
    write("c/GAME/NOTE.TXT", "n");
    write("c/GAME/RO.CLP", "r");
    write("c/GAME/SUB/X", "x");
    ::chmod(host("c/GAME/RO.CLP").c_str(), 0444);
    ASSERT_EQ(dos().setAttributes("C:\\GAME\\SECRET.CLP", pc::A_HIDDEN), 0u);
    ASSERT_EQ(dos().setAttributes("c:\\game\\sys.clp", pc::A_SYSTEM | pc::A_ARCH), 0u);
    setTime("c/GAME/FILM1.CLP", 2001, 2, 3, 4, 5, 7);

    struct Row {
        const char* pattern;
        unsigned attributes;
        Names expected;
    };
    const Row rows[] = {
        {"C:\\GAME\\*.CLP", 0, {"FILM1.CLP", "FILM2.CLP", "RO.CLP"}},
        {"C:\\GAME\\*.CLP", pc::A_HIDDEN, {"FILM1.CLP", "FILM2.CLP", "RO.CLP", "SECRET.CLP"}},
        {"C:\\GAME\\*.CLP", pc::A_HIDDEN | pc::A_SYSTEM, {"FILM1.CLP", "FILM2.CLP", "RO.CLP", "SECRET.CLP", "SYS.CLP"}},
        {"C:\\GAME\\*.*", pc::A_SUBDIR, {".", "..", "FILM1.CLP", "FILM2.CLP", "NOTE.TXT", "RO.CLP", "SUB"}},
        {"C:\\GAME\\*.*", pc::A_RDONLY | pc::A_ARCH, {"FILM1.CLP", "FILM2.CLP", "NOTE.TXT", "RO.CLP"}},
        {"C:\\*.*", pc::A_SUBDIR, {"GAME"}},
        {"C:\\GAME\\F*", pc::A_SUBDIR, {}},
        {"C:\\GAME\\film?.clp", 0, {"FILM1.CLP", "FILM2.CLP"}},
        {"C:\\GAME\\NOTE.TXT", 0, {"NOTE.TXT"}},
    };
    for (const Row& row : rows) EXPECT_EQ(names(row.pattern, row.attributes), row.expected) << row.pattern;

    pc::FindData fd;
    ASSERT_EQ(pc::dosFindFirst("C:\\GAME\\FILM1.CLP", 0, &fd), 0u);
    EXPECT_EQ(fd.size, 1500u);
    EXPECT_EQ(fd.attrib, pc::A_ARCH);
    EXPECT_EQ(fd.wr_date, (21 << 9) | (2 << 5) | 3);
    EXPECT_EQ(fd.wr_time, (4 << 11) | (5 << 5) | 3);
    EXPECT_EQ(pc::dosFindNext(&fd), 18u);
    ASSERT_EQ(pc::dosFindFirst("C:\\GAME\\RO.CLP", 0, &fd), 0u);
    EXPECT_EQ(fd.attrib, pc::A_RDONLY);
    ASSERT_EQ(pc::dosFindFirst("C:\\GAME\\S*.*", pc::A_SYSTEM | pc::A_HIDDEN | pc::A_SUBDIR, &fd), 0u);
    EXPECT_STREQ(fd.name, "SECRET.CLP");
    EXPECT_EQ(fd.attrib, pc::A_HIDDEN);
    ASSERT_EQ(pc::dosFindNext(&fd), 0u);
    EXPECT_STREQ(fd.name, "SUB");
    EXPECT_EQ(fd.attrib, pc::A_SUBDIR);
    ASSERT_EQ(pc::dosFindNext(&fd), 0u);
    EXPECT_EQ(fd.attrib, pc::A_SYSTEM | pc::A_ARCH);
    EXPECT_EQ(pc::dosFindClose(&fd), 0u);
    EXPECT_EQ(pc::dosFindNext(&fd), 18u);

    EXPECT_EQ(pc::dosFindFirst("C:\\GAME\\*.XYZ", 0, &fd), 18u);
    EXPECT_EQ(pc::dosFindFirst("C:\\GAME\\NONE.TXT", 0, &fd), 2u);
    EXPECT_EQ(pc::dosFindFirst("C:\\NOWHERE\\*.*", 0, &fd), 3u);
    EXPECT_EQ(pc::dosFindFirst("C:\\GAME\\", 0, &fd), 3u);
    EXPECT_EQ(pc::dosFindFirst("Q:\\*.*", 0, &fd), 15u);
    // CD files are read-only.
    write("d/DISC.DAT", "d");
    ASSERT_EQ(pc::dosFindFirst("D:\\*.*", 0, &fd), 0u);
    EXPECT_EQ(fd.attrib, pc::A_RDONLY);
}

TEST_F(DosTest, SearchesRunSideBySide) {
    write("c/A/1", "");
    write("c/A/2", "");
    write("c/B/3", "");
    pc::FindData a, b;
    ASSERT_EQ(pc::dosFindFirst("A\\*.*", 0, &a), 0u);
    ASSERT_EQ(pc::dosFindFirst("B\\*.*", 0, &b), 0u);
    pc::FindData copy = a;
    ASSERT_EQ(pc::dosFindNext(&a), 0u);
    EXPECT_STREQ(a.name, "2");
    EXPECT_STREQ(b.name, "3");
    EXPECT_EQ(pc::dosFindNext(&b), 18u);
    EXPECT_EQ(pc::dosFindNext(&copy), 18u);  // the search went on under the copy
    pc::FindData stranger{};
    EXPECT_EQ(pc::dosFindNext(&stranger), 18u);
}

// ------------------------------------------------------------------ drives and directories

TEST(DosDrives, CurrentDriveAndLogicalDriveCount) {
    pc::Machine m(pctest::quiet());
    unsigned drive = 0, drives = 0;
    m.dos().mount('d', ".", pc::DriveKind::Cd);
    pc::dosGetDrive(&drive);
    EXPECT_EQ(drive, 4u);  // only D: is there
    m.dos().mount('C', ".", pc::DriveKind::HardDisk);
    pc::dosGetDrive(&drive);
    EXPECT_EQ(drive, 3u);  // C: when it is there
    pc::dosSetDrive(3, &drives);
    EXPECT_EQ(drives, 5u);
    pc::dosSetDrive(1, &drives);  // A: is not mounted: nothing changes
    pc::dosGetDrive(&drive);
    EXPECT_EQ(drive, 3u);
    m.dos().mount('G', ".", pc::DriveKind::HardDisk);
    pc::dosSetDrive(4, &drives);
    EXPECT_EQ(drives, 7u);
    m.dos().mount('H', ".", pc::DriveKind::HardDisk);  // mounting no longer moves the current drive
    pc::dosGetDrive(&drive);
    EXPECT_EQ(drive, 4u);
    m.dos().setLastDrive(26);
    pc::Regs r;
    r.setAh(0x0E);
    r.setDl(2);
    pc::int86(0x21, r);
    EXPECT_EQ(r.al(), 26);
    r.setAh(0x19);
    pc::int86(0x21, r);
    EXPECT_EQ(r.al(), 2);
}

TEST_F(DosTest, CurrentDirectoryPerDrive) {
    write("c/GAME/DATA/F", "f");
    write("d/QENDEMO/ASTREAM/A.WRK", "wrk!");
    char buffer[64];
    char cwd[80];
    EXPECT_EQ(pc::chdir("game\\data"), 0);
    EXPECT_EQ(pc::chdir("D:\\QENDEMO"), 0);  // D:'s directory; C: stays current
    EXPECT_STREQ(pc::getcwd(cwd, sizeof cwd), "C:\\GAME\\DATA");
    EXPECT_EQ(pc::getcwd(cwd, 12), nullptr);  // too small for "C:\GAME\DATA" and its end
    EXPECT_EQ(pc::dosGetCurDir(0, buffer), 0u);
    EXPECT_STREQ(buffer, "GAME\\DATA");
    EXPECT_EQ(pc::dosGetCurDir(4, buffer), 0u);
    EXPECT_STREQ(buffer, "QENDEMO");
    EXPECT_EQ(pc::dosGetCurDir(5, buffer), 15u);
    EXPECT_EQ(dosRead("F"), "f");
    EXPECT_EQ(dosRead("D:ASTREAM\\A.WRK"), "wrk!");
    EXPECT_EQ(pc::chdir("NOWHERE"), -1);
    EXPECT_EQ(pc::chdir("F"), -1);  // a file
    EXPECT_EQ(pc::chdir("\\"), 0);
    EXPECT_EQ(pc::dosGetCurDir(3, buffer), 0u);
    EXPECT_STREQ(buffer, "");

    // A directory whose path does not fit the 64-byte buffer cannot become current.
    std::string deep;
    for (int i = 0; i < 7; ++i) {
        deep += (i ? "\\" : "") + std::string("ABCDEFGH");
        ASSERT_EQ(pc::mkdir(deep.c_str()), 0) << deep;
    }
    EXPECT_EQ(pc::chdir(deep.c_str()), 0);  // 62 characters
    EXPECT_NE(pc::mkdir("ABCDEFGH"), 0);     // would be 71
    EXPECT_EQ(pc::dosGetCurDir(0, buffer), 0u);
    EXPECT_EQ(std::strlen(buffer), 62u);
}

TEST_F(DosTest, MakeRemoveDeleteRename) {
    write("c/A.TXT", "a");
    write("c/B.TXT", "b");
    write("c/DIR/INNER.TXT", "i");
    write("c/EMPTY/.keep", "");  // invisible, yet the folder is not empty
    struct Row {
        const char* what;
        int result;
    };
    const Row rows[] = {
        {"mkdir NEW", 0},           {"mkdir NEW", -1},          {"mkdir A.TXT", -1},
        {"mkdir NOPE\\SUB", -1},    {"mkdir LONGDIRNAME", -1},  {"rmdir NEW", 0},
        {"rmdir NEW", -1},          {"rmdir DIR", -1},          {"rmdir EMPTY", -1},
        {"rmdir A.TXT", -1},        {"rmdir \\", -1},           {"remove B.TXT", 0},
        {"remove B.TXT", -1},       {"remove DIR", -1},         {"rename A.TXT C.TXT", 0},
        {"rename A.TXT D.TXT", -1}, {"rename C.TXT DIR\\INNER.TXT", -1},
        {"rename C.TXT DIR\\MOVED.TXT", 0}, {"rename DIR FOLDER", 0}, {"rename FOLDER EMPTY\\F", -1},
        {"rename FOLDER\\MOVED.TXT D:\\M.TXT", -1}, {"rename FOLDER\\MOVED.TXT C.TXT", 0},
        {"rename C.TXT c.txt", -1},
    };
    for (const Row& row : rows) {
        std::istringstream words(row.what);
        std::string op, a, b;
        words >> op >> a >> b;
        int result = op == "mkdir" ? pc::mkdir(a.c_str())
                     : op == "rmdir" ? pc::rmdir(a.c_str())
                     : op == "remove" ? pc::remove(a.c_str())
                                      : pc::rename(a.c_str(), b.c_str());
        EXPECT_EQ(result, row.result) << row.what;
    }
    EXPECT_EQ(read("c/C.TXT"), "a");
    EXPECT_TRUE(exists("c/FOLDER/INNER.TXT"));
    EXPECT_FALSE(exists("c/B.TXT"));

    // DOS error codes through int 21h.
    pc::Regs r;
    const char* missing = "MISSING.TXT";
    r.setAh(0x41);
    r.ptr = const_cast<char*>(missing);
    pc::int86(0x21, r);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax(), 2);
    r.setAh(0x3A);
    r.ptr = const_cast<char*>("FOLDER");
    pc::int86(0x21, r);
    EXPECT_EQ(r.ax(), 5);  // not empty
    ASSERT_EQ(pc::chdir("FOLDER"), 0);
    ASSERT_EQ(pc::remove("INNER.TXT"), 0);
    r.setAh(0x3A);
    r.ptr = const_cast<char*>("\\FOLDER");
    pc::int86(0x21, r);
    EXPECT_EQ(r.ax(), 16);  // the current directory
    // Renaming a directory that holds the current one keeps the current one.
    char cwd[80];
    ASSERT_EQ(pc::rename("\\FOLDER", "\\TOP"), 0);
    EXPECT_STREQ(pc::getcwd(cwd, sizeof cwd), "C:\\TOP");
    // int 21h 56h: the new name at ES:DI in low memory.
    std::strcpy(reinterpret_cast<char*>(machine().linear(0x20000, 16)), "\\C2.TXT");
    r = pc::Regs{};
    r.setAh(0x56);
    r.ptr = const_cast<char*>("\\C.TXT");
    r.es = 0x2000;
    pc::int86(0x21, r);
    EXPECT_FALSE(r.carry());
    EXPECT_EQ(read("c/C2.TXT"), "a");
}

TEST_F(DosTest, AttributesFromHostAndOverlay) {
    write("c/MARKER", "D:\\GAMES\\DEMO\n");
    write("c/RO.TXT", "r");
    write("c/DIR/X", "");
    ::chmod(host("c/RO.TXT").c_str(), 0444);
    write("d/DISC.DAT", "d");
    struct Row {
        const char* path;
        unsigned error;
        unsigned attributes;
    };
    const Row rows[] = {
        {"C:\\MARKER", 0, pc::A_ARCH},   {"C:\\RO.TXT", 0, pc::A_RDONLY}, {"C:\\DIR", 0, pc::A_SUBDIR},
        {"C:\\DIR\\", 0, pc::A_SUBDIR},  {"C:\\", 0, pc::A_SUBDIR},       {"D:\\DISC.DAT", 0, pc::A_RDONLY},
        {"C:\\NONE", 2, 0},              {"C:\\NONE\\X", 3, 0},           {"Q:\\X", 15, 0},
    };
    for (const Row& row : rows) {
        unsigned a = 0;
        EXPECT_EQ(pc::dosGetFileAttr(row.path, &a), row.error) << row.path;
        if (row.error == 0) {
            EXPECT_EQ(a, row.attributes) << row.path;
        }
    }
    // int 21h 4301h sets the overlay; a read-only file cannot be written or deleted.
    pc::Regs r;
    r.eax = 0x4301;
    r.setCx(pc::A_RDONLY | pc::A_HIDDEN);
    r.ptr = const_cast<char*>("MARKER");
    pc::int86(0x21, r);
    ASSERT_FALSE(r.carry());
    r.eax = 0x4300;
    pc::int86(0x21, r);
    EXPECT_EQ(r.cx(), pc::A_RDONLY | pc::A_HIDDEN);
    EXPECT_EQ(pc::fopen("MARKER", "r+"), nullptr);
    EXPECT_EQ(pc::remove("MARKER"), -1);
    EXPECT_EQ(dosRead("MARKER"), "D:\\GAMES\\DEMO\n");
    r.eax = 0x4301;
    r.setCx(pc::A_VOLID);
    pc::int86(0x21, r);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax(), 5);
    // The overlay follows a rename and goes with a delete.
    r.eax = 0x4301;
    r.setCx(pc::A_HIDDEN);
    pc::int86(0x21, r);
    ASSERT_EQ(pc::rename("MARKER", "DIR\\MARK2"), 0);
    unsigned a = 0;
    EXPECT_EQ(pc::dosGetFileAttr("DIR\\MARK2", &a), 0u);
    EXPECT_EQ(a, pc::A_HIDDEN);
    ASSERT_EQ(pc::remove("DIR\\MARK2"), 0);
    write("c/DIR/MARK2", "");
    EXPECT_EQ(pc::dosGetFileAttr("DIR\\MARK2", &a), 0u);
    EXPECT_EQ(a, pc::A_ARCH);
}

TEST_F(DosTest, CdRefusesEveryWrite) {
    write("d/DISC.DAT", "disc");
    write("d/DIR/X", "");
    for (const char* mode : {"w", "wb", "w+", "wb+", "r+", "rb+", "a", "ab"}) {
        EXPECT_EQ(pc::fopen("D:\\DISC.DAT", mode), nullptr) << mode;
        EXPECT_EQ(pc::fopen("D:\\NEW.DAT", mode), nullptr) << mode;
    }
    EXPECT_EQ(pc::mkdir("D:\\NEW"), -1);
    EXPECT_EQ(pc::rmdir("D:\\DIR"), -1);
    EXPECT_EQ(pc::remove("D:\\DIR\\X"), -1);
    EXPECT_EQ(pc::rename("D:\\DISC.DAT", "D:\\OTHER.DAT"), -1);
    pc::Regs r;
    r.eax = 0x4301;
    r.ptr = const_cast<char*>("D:\\DISC.DAT");
    pc::int86(0x21, r);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax(), 5);
    r.setAh(0x39);
    r.ptr = const_cast<char*>("D:\\NEW");
    pc::int86(0x21, r);
    EXPECT_EQ(r.ax(), 5);
    EXPECT_EQ(dosRead("D:\\DISC.DAT"), "disc");
    EXPECT_TRUE(exists("d/DIR/X"));
    EXPECT_FALSE(exists("d/NEW.DAT"));
    EXPECT_FALSE(exists("d/NEW"));
}

// ------------------------------------------------------------------ streams

TEST_F(DosTest, StreamModesAndState) {
    write("c/DATA.BIN", "0123456789");
    char buffer[32] = {};
    // "r": reads only; a write fails with the error flag set.
    pc::File* f = pc::fopen("DATA.BIN", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pc::fwrite("x", 1, 1, f), 0u);
    EXPECT_EQ(pc::ferror(f), 1);
    pc::clearerr(f);
    EXPECT_EQ(pc::ferror(f), 0);
    EXPECT_EQ(pc::fseek(f, -3, SEEK_END), 0);
    EXPECT_EQ(pc::ftell(f), 7);
    EXPECT_EQ(pc::fgetc(f), '7');
    EXPECT_EQ(pc::fseek(f, -1, SEEK_SET), -1);
    EXPECT_EQ(pc::fseek(f, LONG_MIN, SEEK_CUR), -1);
    EXPECT_EQ(pc::fseek(f, LONG_MAX, SEEK_CUR), -1);
    EXPECT_EQ(pc::fseek(f, 0, 7), -1);
    EXPECT_EQ(pc::ftell(f), 8);
    EXPECT_EQ(pc::fseek(f, 20, SEEK_SET), 0);  // past the end is allowed; reading there gives nothing
    EXPECT_EQ(pc::fread(buffer, 1, 1, f), 0u);
    EXPECT_EQ(pc::feof(f), 1);
    EXPECT_EQ(pc::fseek(f, 0, SEEK_SET), 0);
    EXPECT_EQ(pc::feof(f), 0);  // a seek clears end of file
    EXPECT_EQ(pc::fputc('x', f), EOF);
    EXPECT_EQ(pc::fclose(f), 0);
    EXPECT_EQ(pc::fclose(f), EOF);  // closed already
    EXPECT_EQ(dos().openFiles(), 0u);

    // "r+": both ways, in place.
    f = pc::fopen("data.bin", "r+b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pc::fread(buffer, 1, 4, f), 4u);
    EXPECT_EQ(pc::fwrite("AB", 1, 2, f), 2u);
    EXPECT_EQ(pc::fread(buffer, 1, 2, f), 2u);
    EXPECT_EQ(std::string(buffer, 2), "67");
    pc::fclose(f);
    EXPECT_EQ(read("c/DATA.BIN"), "0123AB6789");

    // "a": always at the end; "w" truncates; "w+" reads back.
    f = pc::fopen("DATA.BIN", "ab");
    ASSERT_NE(f, nullptr);
    pc::fseek(f, 0, SEEK_SET);
    EXPECT_EQ(pc::fprintf(f, "%d-%s", 42, "end"), 6);
    pc::fclose(f);
    EXPECT_EQ(read("c/DATA.BIN"), "0123AB678942-end");
    f = pc::fopen("DATA.BIN", "w+");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pc::fputs("line one\nline two\nlast", f), 0);
    EXPECT_EQ(pc::fputc('!', f), '!');
    EXPECT_EQ(pc::fflush(f), 0);
    pc::fseek(f, 0, SEEK_SET);
    EXPECT_STREQ(pc::fgets(buffer, sizeof buffer, f), "line one\n");
    EXPECT_STREQ(pc::fgets(buffer, 6, f), "line ");
    EXPECT_STREQ(pc::fgets(buffer, sizeof buffer, f), "two\n");
    EXPECT_STREQ(pc::fgets(buffer, sizeof buffer, f), "last!");
    EXPECT_EQ(pc::fgets(buffer, sizeof buffer, f), nullptr);
    EXPECT_EQ(pc::feof(f), 1);
    pc::fclose(f);

    // Modes that don't exist, a missing file, a folder.
    write("c/DIR/X", "");
    EXPECT_EQ(pc::fopen("DATA.BIN", "x"), nullptr);
    EXPECT_EQ(pc::fopen("DATA.BIN", "r++"), nullptr);
    EXPECT_EQ(pc::fopen("DATA.BIN", ""), nullptr);
    EXPECT_EQ(pc::fopen("MISSING", "r"), nullptr);
    EXPECT_EQ(pc::fopen("MISSING", "r+"), nullptr);
    EXPECT_EQ(pc::fopen("NODIR\\NEW", "w"), nullptr);
    EXPECT_EQ(pc::fopen("DIR", "r"), nullptr);
    EXPECT_EQ(pc::fopen("DIR", "w"), nullptr);
    EXPECT_EQ(pc::fopen("C:\\", "r"), nullptr);
    EXPECT_EQ(pc::fopen(nullptr, "r"), nullptr);
    EXPECT_EQ(dos().openFiles(), 0u);
}

TEST_F(DosTest, ShortReadAtEndOfFileMidBlock) {
    std::string data(10000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    write("c/BLOCK.DAT", data);
    pc::File* f = pc::fopen("BLOCK.DAT", "rb");
    ASSERT_NE(f, nullptr);
    std::vector<char> buffer(8192);
    EXPECT_EQ(pc::fread(buffer.data(), 1, 8192, f), 8192u);
    EXPECT_EQ(pc::feof(f), 0);
    EXPECT_EQ(pc::fread(buffer.data(), 1, 8192, f), 1808u);
    EXPECT_EQ(pc::feof(f), 1);
    EXPECT_EQ(pc::ferror(f), 0);
    EXPECT_EQ(std::string(buffer.data(), 1808), data.substr(8192));
    EXPECT_EQ(pc::fread(buffer.data(), 1, 8192, f), 0u);
    // Whole elements only: 250 bytes left give 2 of 100, the position moves by all 250.
    pc::fseek(f, 9750, SEEK_SET);
    EXPECT_EQ(pc::fread(buffer.data(), 100, 3, f), 2u);
    EXPECT_EQ(pc::ftell(f), 10000);
    // Small reads through the run-time's buffer give the same bytes.
    pc::fseek(f, 4090, SEEK_SET);
    std::string small;
    for (int i = 0; i < 20; ++i) small += static_cast<char>(pc::fgetc(f));
    EXPECT_EQ(small, data.substr(4090, 20));
    pc::fclose(f);
}

// A stream that only reads takes the host file in growing blocks while it
// reads on: long runs of reads give the file's bytes, a seek back gives the
// same bytes again, and what another stream writes or a truncating open
// empties is seen by the next read. The drive counts what the stream read.
TEST_F(DosTest, SequentialReadsSeeTheFileAsItIsNow) {
    std::string data(700000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13 + (i >> 11));
    write("c/BIG.DAT", data);
    pc::File* f = pc::fopen("BIG.DAT", "rb");
    ASSERT_NE(f, nullptr);
    const uint64_t before = dos().bytesRead('C');
    std::string got;
    std::vector<char> chunk(8192);
    size_t n = 0;
    while ((n = pc::fread(chunk.data(), 1, chunk.size(), f)) > 0) got.append(chunk.data(), n);
    EXPECT_TRUE(got == data) << "read in 8 KB pieces";
    EXPECT_EQ(dos().bytesRead('C') - before, data.size());
    pc::fseek(f, 300000, SEEK_SET);
    ASSERT_EQ(pc::fread(chunk.data(), 1, 100, f), 100u);
    EXPECT_EQ(std::string(chunk.data(), 100), data.substr(300000, 100));

    pc::File* w = pc::fopen("BIG.DAT", "r+b");
    ASSERT_NE(w, nullptr);
    pc::fseek(w, 300200, SEEK_SET);
    ASSERT_EQ(pc::fwrite("CHANGED", 1, 7, w), 7u);
    pc::fclose(w);
    pc::fseek(f, 300200, SEEK_SET);
    ASSERT_EQ(pc::fread(chunk.data(), 1, 7, f), 7u);
    EXPECT_EQ(std::string(chunk.data(), 7), "CHANGED");

    w = pc::fopen("BIG.DAT", "wb");
    ASSERT_NE(w, nullptr);
    pc::fclose(w);
    pc::fseek(f, 300300, SEEK_SET);
    EXPECT_EQ(pc::fread(chunk.data(), 1, 7, f), 0u) << "the file is empty now";
    EXPECT_EQ(pc::feof(f), 1);
    pc::fclose(f);
}

// Reads that skip forward, overlap the last block or jump back, as the
// loaders of banks do, each compared with the file.
TEST_F(DosTest, ReadsWithSkipsSeeTheFile) {
    std::string data(400000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + (i >> 9));
    write("c/BANK.DAT", data);
    pc::File* f = pc::fopen("BANK.DAT", "rb");
    ASSERT_NE(f, nullptr);
    struct Step {
        long skip;  // from the position the last read left
        size_t bytes;
    };
    const Step steps[] = {{0, 16},   {0, 2},     {0, 1819},  {16, 2},    {0, 5000},  {16, 70000}, {3, 9},
                          {-60, 100}, {16, 4096}, {0, 4095},  {200000, 300}, {-250000, 20}, {16, 130000},
                          {1000, 50000}};
    long at = 0;
    std::vector<char> chunk(200000);
    for (const Step& step : steps) {
        at += step.skip;
        ASSERT_EQ(pc::fseek(f, at, SEEK_SET), 0);
        const size_t want = std::min(step.bytes, data.size() - static_cast<size_t>(at));
        ASSERT_EQ(pc::fread(chunk.data(), 1, step.bytes, f), want) << "at " << at;
        EXPECT_TRUE(std::string(chunk.data(), want) == data.substr(static_cast<size_t>(at), want)) << "at " << at;
        at += static_cast<long>(want);
    }
    pc::fclose(f);
}

// Small reads through the run-time's buffer in turn with large ones that
// start inside the buffer and run past it, past the read-ahead's block and
// past the end of the file, then single bytes and a formatted read over a
// buffer's end: each compared with the file; the drive counts the same
// bytes as before the buffer was taken from the block in place.
TEST_F(DosTest, SmallAndLargeReadsInTurnSeeTheFile) {
    std::string data(600000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 11 + (i >> 10));
    data.replace(45050, 12, " 12345 67890");
    write("c/TURNS.DAT", data);
    pc::File* f = pc::fopen("TURNS.DAT", "rb");
    ASSERT_NE(f, nullptr);
    const uint64_t before = dos().bytesRead('C');
    const size_t sizes[] = {64, 64, 5000, 1, 64, 4095, 64, 270000, 64, 70000, 3, 64, 8192, 64, 64, 300000};
    std::vector<char> chunk(300000);
    size_t at = 0;
    for (size_t n : sizes) {
        const size_t want = std::min(n, data.size() - at);
        ASSERT_EQ(pc::fread(chunk.data(), 1, n, f), want) << "at " << at;
        EXPECT_TRUE(std::string(chunk.data(), want) == data.substr(at, want)) << "at " << at;
        at += want;
    }
    EXPECT_EQ(at, data.size());
    EXPECT_EQ(pc::feof(f), 1);
    // The buffer filled at 40966 ends with the second number's last digit.
    ASSERT_EQ(pc::fseek(f, 40966, SEEK_SET), 0);
    std::string bytes;
    for (int i = 0; i < 10; ++i) bytes += static_cast<char>(pc::fgetc(f));
    EXPECT_EQ(bytes, data.substr(40966, 10));
    ASSERT_EQ(pc::fread(chunk.data(), 1, 4074, f), 4074u);
    EXPECT_TRUE(std::string(chunk.data(), 4074) == data.substr(40976, 4074));
    int a = 0, b = 0;
    EXPECT_EQ(pc::fscanf(f, "%d %d", &a, &b), 2);
    EXPECT_EQ(a, 12345);
    EXPECT_EQ(b, 67890);
    EXPECT_EQ(pc::ftell(f), 45062);
    EXPECT_EQ(dos().bytesRead('C') - before, 608192u);
    pc::fclose(f);
}

// The names of a folder are kept from its last listing: whatever the host
// or the program changes is seen at the next lookup.
TEST_F(DosTest, LookupsFollowChangesOfTheFolder) {
    write("c/DATA/ONE.TXT", "one");
    write("c/DATA/TWIN.TXT", "upper");
    write("c/DATA/Twin.txt", "mixed");
    EXPECT_EQ(dosRead("DATA\\ONE.TXT"), "one");
    EXPECT_EQ(dosRead("DATA\\TWIN.TXT"), "upper");

    // Beside the program, on the host.
    fs::remove(host("c/DATA/ONE.TXT"));
    EXPECT_EQ(dosRead("DATA\\ONE.TXT"), "<none>");
    write("c/DATA/one.txt", "again");
    EXPECT_EQ(dosRead("DATA\\ONE.TXT"), "again");
    write("c/DATA/TWO.TXT", "two");
    EXPECT_EQ(dosRead("data\\two.txt"), "two");
    fs::remove(host("c/DATA/one.txt"));
    fs::create_symlink(host("c/DATA/TWO.TXT"), host("c/DATA/one.txt"));
    EXPECT_EQ(dosRead("DATA\\ONE.TXT"), "<none>") << "a link is never followed";
    fs::rename(host("c/DATA"), host("c/Moved"));
    EXPECT_EQ(dosRead("DATA\\TWO.TXT"), "<none>");
    EXPECT_EQ(dosRead("MOVED\\TWO.TXT"), "two");

    // Through the program.
    EXPECT_EQ(pc::remove("MOVED\\TWIN.TXT"), 0);
    EXPECT_EQ(dosRead("MOVED\\TWIN.TXT"), "mixed") << "the other spelling shows now";
    EXPECT_EQ(pc::rename("MOVED\\TWO.TXT", "MOVED\\THREE.TXT"), 0);
    EXPECT_EQ(dosRead("MOVED\\TWO.TXT"), "<none>");
    EXPECT_EQ(dosRead("MOVED\\THREE.TXT"), "two");
    EXPECT_EQ(pc::rename("MOVED", "DATA"), 0);
    EXPECT_EQ(dosRead("DATA\\THREE.TXT"), "two");
    EXPECT_EQ(dosRead("MOVED\\THREE.TXT"), "<none>");
    EXPECT_EQ(pc::mkdir("DATA\\SUB"), 0);
    pc::File* f = pc::fopen("DATA\\SUB\\NEW.TXT", "w");
    ASSERT_NE(f, nullptr);
    pc::fputs("new", f);
    pc::fclose(f);
    EXPECT_EQ(dosRead("DATA\\SUB\\NEW.TXT"), "new");
    EXPECT_EQ(pc::remove("DATA\\SUB\\NEW.TXT"), 0);
    EXPECT_EQ(pc::rmdir("DATA\\SUB"), 0);
    EXPECT_EQ(dosRead("DATA\\SUB\\NEW.TXT"), "<none>");
    write("c/DATA/SUB", "a file now");
    EXPECT_EQ(dosRead("DATA\\SUB"), "a file now");
    EXPECT_EQ(names("DATA\\*.*", 0), (Names{"SUB", "THREE.TXT", "TWIN.TXT"}));
}

TEST_F(DosTest, FormattedReadOfTheCalibrationFile) {
    write("c/CDROM.CFG", "3 2048\n");
    pc::File* f = pc::fopen("cdrom.cfg", "r");
    ASSERT_NE(f, nullptr);
    short factor = 0;
    long bytes = 0;
    EXPECT_EQ(pc::fscanf(f, "%hd", &factor), 1);
    EXPECT_EQ(pc::fscanf(f, "%ld", &bytes), 1);
    EXPECT_EQ(factor, 3);
    EXPECT_EQ(bytes, 2048);
    EXPECT_EQ(pc::fscanf(f, "%ld", &bytes), EOF);
    EXPECT_EQ(pc::feof(f), 1);
    pc::fclose(f);
    write("c/INSTALL.CFG", "x2\n");
    f = pc::fopen("install.cfg", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pc::fscanf(f, "%hd\n", &factor), 0);
    EXPECT_EQ(pc::fgetc(f), 'x');  // nothing was taken
    pc::fclose(f);
}

TEST_F(DosTest, FileTimeOfAnOpenStream) {
    write("c/T.DAT", "t");
    setTime("c/T.DAT", 1995, 12, 24, 23, 59, 58);
    pc::File* f = pc::fopen("T.DAT", "rb");
    unsigned date = 0, time = 0;
    ASSERT_EQ(pc::dosGetFileTime(f, &date, &time), 0u);
    EXPECT_EQ(date, (15u << 9) | (12u << 5) | 24u);
    EXPECT_EQ(time, (23u << 11) | (59u << 5) | 29u);
    pc::fclose(f);
    EXPECT_EQ(pc::dosGetFileTime(f, &date, &time), 6u);
}

// The run-time's set-time call is the inverse of the get: the host file's
// modification time in local time, to 2 seconds; a CD's or a closed file's
// time cannot be set.
TEST_F(DosTest, FileTimeSetOnAnOpenStream) {
    struct Row {
        int year, month, day, hour, minute, second;  // the second as packed: even
    };
    const Row rows[] = {{1980, 1, 1, 0, 0, 0}, {1995, 12, 24, 23, 59, 58}, {2000, 2, 29, 12, 34, 56},
                        {2107, 12, 31, 23, 59, 58}};
    write("c/T.DAT", "t");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.year);
        const unsigned date = unsigned((r.year - 1980) << 9 | r.month << 5 | r.day);
        const unsigned time = unsigned(r.hour << 11 | r.minute << 5 | r.second / 2);
        pc::File* f = pc::fopen("T.DAT", "rb+");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(pc::dosSetFileTime(f, date, time), 0u);
        pc::fclose(f);
        struct stat st;
        ASSERT_EQ(::stat(host("c/T.DAT").c_str(), &st), 0);
        std::tm tm{};
        const std::time_t t = st.st_mtime;
        ASSERT_NE(::localtime_r(&t, &tm), nullptr);
        EXPECT_EQ(tm.tm_year + 1900, r.year);
        EXPECT_EQ(tm.tm_mon + 1, r.month);
        EXPECT_EQ(tm.tm_mday, r.day);
        EXPECT_EQ(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec, r.hour * 3600 + r.minute * 60 + r.second);
        f = pc::fopen("T.DAT", "rb");
        unsigned readDate = 0, readTime = 0;
        ASSERT_EQ(pc::dosGetFileTime(f, &readDate, &readTime), 0u);
        EXPECT_EQ(readDate, date);
        EXPECT_EQ(readTime, time);
        pc::fclose(f);
    }
    write("d/CD.DAT", "cd");
    pc::File* cd = pc::fopen("D:\\CD.DAT", "rb");
    ASSERT_NE(cd, nullptr);
    EXPECT_EQ(pc::dosSetFileTime(cd, 0x21, 0), 5u);
    pc::fclose(cd);
    EXPECT_EQ(pc::dosSetFileTime(cd, 0x21, 0), 6u);
}

// spawnlp finds the program in the current directory of the current drive,
// else along the machine's PATH; a name with a folder only where it says.
TEST_F(DosTest, SpawnWithAProgramSearch) {
    write("c/KX/SETUP.EXE", "mz");
    write("c/KX/OTHER.EXE", "mz");
    write("c/TOOLS/SETUP.EXE/X", "a folder of that name");
    write("d/QENDEMO/SETUP.EXE", "mz");
    int runs = 0;
    machine().registerProgram("setup", [&](int argc, const char* const* argv) {
        ++runs;
        EXPECT_EQ(argc, 2);
        EXPECT_STREQ(argv[1], "C:\\GAME\\kalix.ini");
        return 7;
    });
    struct Row {
        const char* what;
        const char* drive;  // made current, with its directory
        const char* directory;
        const char* path;   // the machine's PATH
        const char* name;
        int code;
    };
    const Row rows[] = {
        {"in the current directory", "C:", "\\KX", "", "setup.exe", 7},
        {"not there, no PATH", "C:", "\\", "", "setup.exe", -1},
        {"along PATH", "C:", "\\", "D:\\NONE;;C:\\KX", "SETUP.EXE", 7},
        {"a folder of that name is no program", "C:", "\\TOOLS", "", "setup.exe", -1},
        {"the current drive's directory only", "C:", "\\", "", "setup.exe", -1},
        {"on the CD", "D:", "\\QENDEMO", "", "setup.exe", 7},
        {"a folder given", "D:", "\\", "", "C:\\KX\\SETUP.EXE", 7},
        {"a folder given is not searched", "C:", "\\", "C:\\KX", "C:\\SETUP.EXE", -1},
        {"found, but no such program", "C:", "\\KX", "", "other.exe", -1},
    };
    ASSERT_EQ(pc::chdir("D:\\QENDEMO"), 0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        unsigned drives = 0;
        pc::dosSetDrive(static_cast<unsigned>(r.drive[0] - 'A' + 1), &drives);
        ASSERT_EQ(pc::chdir(r.directory), 0);
        machine().searchPath = r.path;
        const int before = runs;
        const char* argv[] = {r.name, "C:\\GAME\\kalix.ini"};
        EXPECT_EQ(pc::spawnlp(r.name, 2, argv), r.code);
        EXPECT_EQ(runs - before, r.code == 7 ? 1 : 0);
        EXPECT_EQ(machine().spawnLog.back(), std::string(r.name) + " " + r.name + " C:\\GAME\\kalix.ini");
    }
    ASSERT_EQ(pc::chdir("D:\\"), 0);
}

// ------------------------------------------------------------------ medium out

TEST_F(DosTest, MediumOutFailsEveryOperationAndRecovers) {
    std::string data = "0123456789ABCDEF";
    write("d/QENDEMO/A.WRK", data);
    write("d/OTHER.DAT", "o");
    pc::File* f = pc::fopen("D:\\QENDEMO\\A.WRK", "rb");
    pc::File* g = pc::fopen("D:\\OTHER.DAT", "rb");
    ASSERT_NE(f, nullptr);
    char buffer[16] = {};
    ASSERT_EQ(pc::fread(buffer, 1, 4, f), 4u);

    dos().setMedium('D', false);
    uint64_t before = dos().criticalErrors();
    pc::FindData fd;
    pc::DiskFree free;
    unsigned a = 0;
    EXPECT_EQ(pc::fopen("D:\\QENDEMO\\A.WRK", "rb"), nullptr);
    EXPECT_EQ(pc::fread(buffer, 1, 4, f), 0u);
    EXPECT_EQ(pc::ferror(f), 1);
    EXPECT_EQ(pc::fgetc(f), EOF);
    EXPECT_EQ(pc::fseek(f, 0, SEEK_SET), -1);
    EXPECT_EQ(pc::ftell(f), -1L);
    EXPECT_EQ(pc::dosFindFirst("D:\\*.*", pc::A_SUBDIR, &fd), 21u);
    EXPECT_EQ(pc::chdir("D:\\QENDEMO"), -1);
    EXPECT_EQ(pc::dosGetFileAttr("D:\\OTHER.DAT", &a), 21u);
    EXPECT_EQ(pc::dosGetDiskFree(4, &free), 21u);
    EXPECT_EQ(pc::fclose(g), EOF);  // released all the same
    EXPECT_EQ(dos().openFiles(), 1u);
    EXPECT_EQ(dos().criticalErrors() - before, 10u);
    // Selecting the drive and reading its current directory need no medium.
    unsigned drives = 0, drive = 0;
    char dir[64];
    pc::dosSetDrive(4, &drives);
    pc::dosGetDrive(&drive);
    EXPECT_EQ(drive, 4u);
    EXPECT_EQ(pc::dosGetCurDir(0, dir), 0u);
    // The hard disk is not concerned.
    write("c/HD.TXT", "hd");
    EXPECT_EQ(dosRead("C:\\HD.TXT"), "hd");

    dos().setMedium('d', true);
    EXPECT_EQ(pc::ftell(f), 4);  // the stream kept its position
    EXPECT_EQ(pc::ferror(f), 1);  // and its error until cleared
    pc::clearerr(f);
    EXPECT_EQ(pc::fread(buffer, 1, 4, f), 4u);
    EXPECT_EQ(std::string(buffer, 4), "4567");
    EXPECT_EQ(pc::ferror(f), 0);
    EXPECT_EQ(pc::fclose(f), 0);
    EXPECT_EQ(pc::chdir("D:\\QENDEMO"), 0);
    EXPECT_EQ(pc::dosFindFirst("D:*.WRK", 0, &fd), 0u);
}

TEST_F(DosTest, ScriptTakesTheMediumOutAndBack) {
    write("d/A.DAT", "a");
    pc::Script script;
    std::string error;
    ASSERT_TRUE(pc::parseScript("10ms medium D out\n20ms medium D: in\n", script, error)) << error;
    machine().setScript(script);
    std::vector<int> opened;
    for (int64_t t : {0, 10'000'000, 20'000'000}) {
        while (pc::nowNanos() < t) pc::idle();
        pc::File* f = pc::fopen("D:\\A.DAT", "rb");
        opened.push_back(f != nullptr);
        if (f != nullptr) pc::fclose(f);
    }
    EXPECT_EQ(opened, (std::vector<int>{1, 0, 1}));
}

// ------------------------------------------------------------------ the fault switch

TEST_F(DosTest, FaultSwitchFailsTheKthWriteCloseOrRename) {
    struct Row {
        const char* what;
        pc::DosFault kind;
        uint32_t k;
        bool crash;
        const char* data;      // what A.DAT holds afterwards
        bool renamed;          // B.DAT became C.DAT
        bool laterWrites;      // a write after the fault stores
    };
    const Row rows[] = {
        {"off", pc::DosFault::Write, 0, false, "aaaabbbb", true, true},
        {"first write", pc::DosFault::Write, 1, false, "aabbbb", true, true},
        {"second write: half of it", pc::DosFault::Write, 2, false, "aaaabb", true, true},
        {"second write, crash", pc::DosFault::Write, 2, true, "aaaabb", false, false},
        {"close", pc::DosFault::Close, 1, false, "aaaabbbb", true, true},
        {"close, crash", pc::DosFault::Close, 1, true, "aaaabbbb", false, false},
        {"rename", pc::DosFault::Rename, 1, false, "aaaabbbb", false, true},
        {"second rename never comes", pc::DosFault::Rename, 2, false, "aaaabbbb", true, true},
        {"rename on the other drive", pc::DosFault::Rename, 1, false, "aaaabbbb", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        write("c/B.DAT", "b");
        fs::remove(host("c/C.DAT"));
        fs::remove(host("c/LATER.DAT"));
        dos().failNth(row.what == std::string("rename on the other drive") ? 'D' : 'C', row.kind, row.k, row.crash);
        pc::File* f = pc::fopen("C:\\A.DAT", "wb");
        ASSERT_NE(f, nullptr);
        const bool firstFails = row.kind == pc::DosFault::Write && row.k == 1;
        const bool secondFails = row.kind == pc::DosFault::Write && row.k == 2;
        EXPECT_EQ(pc::fwrite("aaaa", 1, 4, f), firstFails ? 2u : 4u);
        EXPECT_EQ(pc::fwrite("bbbb", 1, 4, f), secondFails ? 2u : 4u);
        EXPECT_EQ(pc::ferror(f), firstFails || secondFails ? 1 : 0);
        const bool closeFails = (row.kind == pc::DosFault::Close && row.k == 1) || row.crash;
        EXPECT_EQ(pc::fclose(f), closeFails ? EOF : 0);
        EXPECT_EQ(dos().openFiles(), 0u);  // released in every case
        EXPECT_EQ(read("c/A.DAT"), row.data);
        EXPECT_EQ(pc::rename("C:\\B.DAT", "C:\\C.DAT") == 0, row.renamed);
        EXPECT_EQ(exists("c/C.DAT"), row.renamed);
        pc::File* later = pc::fopen("C:\\LATER.DAT", "wb");
        EXPECT_EQ(later != nullptr, row.laterWrites);
        if (later != nullptr) pc::fclose(later);
        EXPECT_EQ(pc::remove("C:\\B.DAT") == 0, row.laterWrites && !row.renamed);
        dos().failNth('C', pc::DosFault::Write, 0);
        dos().failNth('D', pc::DosFault::Write, 0);
        fs::remove(host("c/A.DAT"));
        fs::remove(host("c/B.DAT"));
    }
}

// The kinds that change what a drive holds besides writes and closes: the
// k-th call of the kind is refused and changes nothing, the calls before it
// are done, every call is counted, and after a stop ("crash") every later
// writing call of any kind fails and changes nothing while reads still work.
TEST_F(DosTest, FaultSwitchRefusesTheKthCallOfEachKind) {
    // The i-th call of a row (1 to kCalls) works on its own entry in the
    // iteration's folder: `prepare` puts the entry there, `call` makes the
    // call and answers whether it said success, `done` whether the disk
    // holds what the call makes.
    using Step = std::function<void(const std::string& folder, int i)>;
    using Check = std::function<bool(const std::string& folder, int i)>;
    struct Row {
        const char* what;
        pc::DosFault kind;
        Step prepare;
        Check call, done;
    };
    const auto dosName = [](const std::string& folder, const char* stem, int i) {
        return "C:\\" + folder + "\\" + stem + std::to_string(i) + ".DAT";
    };
    const auto hostName = [](const std::string& folder, const char* stem, int i) {
        return "c/" + folder + "/" + stem + std::to_string(i) + ".DAT";
    };
    // Writing opens in turn: a create, an append, an update of the start,
    // a truncating update and an appending update that creates.
    static const char* const kModes[] = {"wb", "ab", "r+b", "w+b", "a+"};
    static const char* const kOpened[] = {"x", "oldx", "xld", "x", "x"};
    const int kCalls = 5;
    const Row rows[] = {
        {"writing open", pc::DosFault::OpenWrite,
         [&](const std::string& folder, int i) {
             if (i != 1 && i != 5) write(hostName(folder, "O", i), "old");
         },
         [&](const std::string& folder, int i) {
             pc::File* f = pc::fopen(dosName(folder, "O", i).c_str(), kModes[i - 1]);
             if (f == nullptr) return false;
             pc::fputc('x', f);
             pc::fclose(f);
             return true;
         },
         [&](const std::string& folder, int i) { return read(hostName(folder, "O", i)) == kOpened[i - 1]; }},
        {"mkdir", pc::DosFault::MakeDir, [](const std::string&, int) {},
         [&](const std::string& folder, int i) { return pc::mkdir(dosName(folder, "M", i).c_str()) == 0; },
         [&](const std::string& folder, int i) { return fs::is_directory(host(hostName(folder, "M", i))); }},
        {"rmdir", pc::DosFault::RemoveDir,
         [&](const std::string& folder, int i) { fs::create_directories(host(hostName(folder, "R", i))); },
         [&](const std::string& folder, int i) { return pc::rmdir(dosName(folder, "R", i).c_str()) == 0; },
         [&](const std::string& folder, int i) { return !exists(hostName(folder, "R", i)); }},
        {"set attributes", pc::DosFault::SetAttr,
         [&](const std::string& folder, int i) { write(hostName(folder, "A", i), "a"); },
         [&](const std::string& folder, int i) {
             const std::string path = dosName(folder, "A", i);
             pc::Regs r;
             r.setAx(0x4301);
             r.setCx(pc::A_HIDDEN);
             r.ptr = const_cast<char*>(path.c_str());
             pc::int86(0x21, r);
             return !r.carry();
         },
         [&](const std::string& folder, int i) {
             unsigned a = 0;
             return pc::dosGetFileAttr(dosName(folder, "A", i).c_str(), &a) == 0 && a == pc::A_HIDDEN;
         }},
        {"set the file time", pc::DosFault::SetTime,
         [&](const std::string& folder, int i) { write(hostName(folder, "T", i), "t"); },
         [&](const std::string& folder, int i) {
             pc::File* f = pc::fopen(dosName(folder, "T", i).c_str(), "rb");
             if (f == nullptr) return false;
             const unsigned result = pc::dosSetFileTime(f, (1990 - 1980) << 9 | 1 << 5 | 2, 0);
             pc::fclose(f);
             return result == 0;
         },
         [&](const std::string& folder, int i) {
             struct stat st;
             std::tm tm{};
             const std::time_t t = ::stat(host(hostName(folder, "T", i)).c_str(), &st) == 0 ? st.st_mtime : 0;
             return ::localtime_r(&t, &tm) != nullptr && tm.tm_year + 1900 == 1990;
         }},
        {"delete", pc::DosFault::Delete,
         [&](const std::string& folder, int i) { write(hostName(folder, "X", i), "x"); },
         [&](const std::string& folder, int i) { return pc::remove(dosName(folder, "X", i).c_str()) == 0; },
         [&](const std::string& folder, int i) { return !exists(hostName(folder, "X", i)); }},
    };

    // One call of every writing kind, and a read: whether each said
    // success, and whether the disk agrees with what each said.
    const auto laterCalls = [&](const std::string& folder, pc::File* open, std::string& said, std::string& held) {
        write("c/" + folder + "/L.DAT", "l");
        write("c/" + folder + "/LREN.DAT", "r");
        write("c/" + folder + "/LDEL.DAT", "d");
        fs::create_directories(host("c/" + folder + "/LDIR"));
        const std::string at = "C:\\" + folder + "\\";
        // The call first, then the look at the disk.
        const auto note = [&](bool ok, const std::function<bool()>& changed) {
            said += ok ? '1' : '0';
            held += ok == changed() ? '=' : '!';
        };
        // What is not seen on the disk at once agrees with itself.
        const auto noteSaid = [&](bool ok) { note(ok, [ok] { return ok; }); };
        noteSaid(pc::fwrite("w", 1, 1, open) == 1);
        noteSaid(pc::fputs("p", open) == 0);
        noteSaid(pc::fclose(open) == 0);
        // The stream's bytes are there only when its writes said so.
        held += read("c/" + folder + "/S.DAT") == (said.substr(0, 2) == "11" ? "wp" : "") ? '=' : '!';
        pc::File* made = pc::fopen((at + "LNEW.DAT").c_str(), "wb");
        note(made != nullptr, [&] { return exists("c/" + folder + "/LNEW.DAT"); });
        if (made != nullptr) pc::fclose(made);
        pc::File* update = pc::fopen((at + "L.DAT").c_str(), "r+b");
        noteSaid(update != nullptr);
        if (update != nullptr) pc::fclose(update);
        note(pc::mkdir((at + "LMK").c_str()) == 0, [&] { return exists("c/" + folder + "/LMK"); });
        note(pc::rmdir((at + "LDIR").c_str()) == 0, [&] { return !exists("c/" + folder + "/LDIR"); });
        note(pc::rename((at + "LREN.DAT").c_str(), (at + "LREN2.DAT").c_str()) == 0,
             [&] { return exists("c/" + folder + "/LREN2.DAT") && !exists("c/" + folder + "/LREN.DAT"); });
        note(pc::remove((at + "LDEL.DAT").c_str()) == 0, [&] { return !exists("c/" + folder + "/LDEL.DAT"); });
        unsigned before = 0, after = 0;
        pc::dosGetFileAttr((at + "L.DAT").c_str(), &before);
        pc::Regs r;
        r.setAx(0x4301);
        r.setCx(pc::A_SYSTEM);
        const std::string attributePath = at + "L.DAT";
        r.ptr = const_cast<char*>(attributePath.c_str());
        pc::int86(0x21, r);
        pc::dosGetFileAttr(attributePath.c_str(), &after);
        note(!r.carry(), [&] { return after != before; });
        pc::File* timed = pc::fopen(attributePath.c_str(), "rb");
        struct stat st;
        ::stat(host("c/" + folder + "/L.DAT").c_str(), &st);
        const std::time_t mtime = st.st_mtime;
        note(timed != nullptr && pc::dosSetFileTime(timed, (1990 - 1980) << 9 | 1 << 5 | 2, 0) == 0,
             [&] { return ::stat(host("c/" + folder + "/L.DAT").c_str(), &st) == 0 && st.st_mtime != mtime; });
        if (timed != nullptr) pc::fclose(timed);
        // Reads go on after a stop.
        said += '/';
        said += dosRead((at + "L.DAT").c_str()) == "l" ? '1' : '0';
    };

    int iteration = 0;
    for (const Row& row : rows) {
        for (const uint32_t k : {1u, 3u, 5u}) {
            for (const bool crash : {false, true}) {
                SCOPED_TRACE(std::string(row.what) + ", call " + std::to_string(k) + (crash ? ", crash" : ""));
                const std::string folder = "T" + std::to_string(++iteration);
                fs::create_directories(host("c/" + folder));
                for (int i = 1; i <= kCalls; ++i) row.prepare(folder, i);
                pc::File* open = pc::fopen(("C:\\" + folder + "\\S.DAT").c_str(), "wb");
                ASSERT_NE(open, nullptr);
                const uint32_t countedBefore = dos().faultCalls('C', row.kind);
                dos().failNth('C', row.kind, k, crash);
                for (int i = 1; i <= kCalls; ++i) {
                    SCOPED_TRACE(i);
                    const bool works = i < static_cast<int>(k) || (i > static_cast<int>(k) && !crash);
                    EXPECT_EQ(row.call(folder, i), works);
                    EXPECT_EQ(row.done(folder, i), works);
                }
                EXPECT_EQ(dos().faultCalls('C', row.kind) - countedBefore, static_cast<uint32_t>(kCalls));
                EXPECT_EQ(dos().stopped(2), crash);
                std::string said, held;
                laterCalls(folder, open, said, held);
                EXPECT_EQ(said, crash ? "00000000000/1" : "11111111111/1");
                EXPECT_EQ(held, "============");
                dos().failNth('C', row.kind, 0);
                EXPECT_EQ(dos().openFiles(), 0u);
            }
        }
    }
}

// A CD's reads: an open for reading, each host read of a stream and each
// find first count; the k-th takes the disc out, so that it and every later
// call on the drive fail as with the disc out (the critical-error handler
// asked), until the disc is put back. The stop of the other kinds does not
// apply, and a hard disk's reads are not counted.
TEST_F(DosTest, FaultSwitchTakesTheCdOutAtTheKthRead) {
    write("d/A.DAT", "abc");
    write("d/B.DAT", std::string(3 * pc::kStreamBuffer, 'b'));
    write("c/H.DAT", "h");
    // The calls in turn: whether each said success ("-": no call, its
    // stream did not open).
    const auto run = [&] {
        std::string said;
        pc::File* a = pc::fopen("D:\\A.DAT", "rb");  // 1: an open
        said += a != nullptr ? '1' : '0';
        said += a == nullptr ? '-' : pc::fgetc(a) == 'a' ? '1' : '0';  // 2: a buffer fill
        said += a == nullptr ? '-' : pc::fgetc(a) == 'b' ? '1' : '0';  // the buffer holds it: not counted
        pc::FindData find;
        said += pc::dosFindFirst("D:\\*.DAT", 0, &find) == 0 ? '1' : '0';  // 3: a search
        said += pc::dosFindNext(&find) == 0 ? '1' : '0';                   // not counted
        pc::File* b = pc::fopen("D:\\B.DAT", "rb");                        // 4: an open
        said += b != nullptr ? '1' : '0';
        std::vector<char> block(2 * pc::kStreamBuffer);
        said += b == nullptr ? '-' : pc::fread(block.data(), 1, block.size(), b) == block.size() ? '1' : '0';  // 5
        said += b == nullptr ? '-' : pc::fseek(b, 0, SEEK_SET) == 0 ? '1' : '0';  // not counted
        said += dosRead("C:\\H.DAT") == "h" ? '1' : '0';  // the hard disk is not concerned
        if (a != nullptr) pc::fclose(a);
        if (b != nullptr) pc::fclose(b);
        return said;
    };
    const uint32_t before = dos().faultCalls('D', pc::DosFault::CdRead);
    EXPECT_EQ(run(), "111111111");
    EXPECT_EQ(dos().faultCalls('D', pc::DosFault::CdRead) - before, 5u);
    EXPECT_EQ(dos().faultCalls('C', pc::DosFault::CdRead), 0u);

    // The calls from the k-th on fail: the counted ones by their number,
    // those not counted by the one before them.
    const char* const expected[] = {"0--000--1", "100000--1", "111000--1", "111110--1", "111111001"};
    for (uint32_t k = 1; k <= 5; ++k) {
        SCOPED_TRACE(k);
        const uint64_t asked = dos().criticalErrors();
        dos().failNth('D', pc::DosFault::CdRead, k, true, false);
        EXPECT_EQ(run(), expected[k - 1]);
        EXPECT_GT(dos().criticalErrors(), asked);
        EXPECT_FALSE(dos().drive(3)->mediumIn);
        EXPECT_FALSE(dos().stopped(3));
        EXPECT_EQ(run().substr(0, 8), "0--000--");  // out until put back
        dos().setMedium('D', true);
        EXPECT_EQ(run(), "111111111");  // once, not again: the switch is spent
        EXPECT_EQ(dos().openFiles(), 0u);
    }
}

TEST_F(DosTest, ScriptSetsTheFaultSwitch) {
    pc::Script script;
    std::string error;
    ASSERT_TRUE(pc::parseScript("10ms fail c: rename 1 crash\n", script, error)) << error;
    ASSERT_EQ(script.events.size(), 1u);
    EXPECT_EQ(script.events[0].kind, pc::ScriptKind::Fail);
    EXPECT_TRUE(script.events[0].crash);
    for (const char* bad : {"1s fail C erase 1\n", "1s fail C write\n", "1s fail C write -1\n",
                            "1s fail C write 1 later\n", "1s fail CC write 1\n"}) {
        pc::Script s;
        EXPECT_FALSE(pc::parseScript(bad, s, error)) << bad;
    }
    write("c/A.DAT", "a");
    machine().setScript(script);
    while (pc::nowNanos() < 10'000'000) pc::idle();
    EXPECT_NE(pc::rename("C:\\A.DAT", "C:\\B.DAT"), 0);
    EXPECT_EQ(pc::fopen("C:\\NEW.DAT", "wb"), nullptr);  // stopped there
    EXPECT_TRUE(exists("c/A.DAT"));
}

struct Critical {
    static std::vector<pc::Regs> calls;
    static std::vector<uint8_t> answers;  // the last one repeats
    static int mediumInAfter;             // puts the medium back on this call (0: never)
    static void handler(pc::Regs& r) {
        calls.push_back(r);
        if (mediumInAfter != 0 && static_cast<int>(calls.size()) == mediumInAfter)
            pc::Machine::current().dos().setMedium('D', true);
        r.setAl(answers[std::min(calls.size(), answers.size()) - 1]);
    }
};
std::vector<pc::Regs> Critical::calls;
std::vector<uint8_t> Critical::answers;
int Critical::mediumInAfter = 0;

TEST_F(DosTest, CriticalErrorHandlerAnswers) {
    write("d/A.DAT", "abcd");
    struct Row {
        const char* what;
        std::vector<uint8_t> answers;
        int mediumInAfter;
        bool opens;
        size_t calls;
        int exitCode;  // -1: the program goes on
    };
    const Row rows[] = {
        {"ignore", {0}, 0, false, 1, -1},
        {"fail", {3}, 0, false, 1, -1},
        {"retry twice, then in", {1}, 3, true, 3, -1},
        {"retry, then fail", {1, 1, 3}, 0, false, 3, -1},
        {"always retry", {1}, 0, false, 1 + pc::Dos::kCriticalRetries, -1},
        {"abort", {2}, 0, false, 1, pc::Dos::kCriticalAbortCode},
    };
    for (const Row& row : rows) {
        Critical::calls.clear();
        Critical::answers = row.answers;
        Critical::mediumInAfter = row.mediumInAfter;
        dos().setMedium('D', false);
        bool opened = false;
        int code = machine().run([&] {
            pc::setVector(0x24, Critical::handler);
            pc::File* f = pc::fopen("D:\\A.DAT", "rb");
            opened = f != nullptr;
            if (f != nullptr) pc::fclose(f);
            return -1;
        });
        EXPECT_EQ(opened, row.opens) << row.what;
        EXPECT_EQ(Critical::calls.size(), row.calls) << row.what;
        EXPECT_EQ(code, row.exitCode) << row.what;
        ASSERT_FALSE(Critical::calls.empty());
        const pc::Regs& r = Critical::calls.front();
        EXPECT_EQ(r.ah() & 0x80, 0) << row.what;  // a disk error
        EXPECT_EQ(r.al(), 3) << row.what;         // D:
        EXPECT_EQ(r.di() & 0xFF, 2) << row.what;  // drive not ready
    }
    // The stand-in DOS's own handler answers fail.
    dos().setMedium('D', false);
    pc::setVector(0x24, pc::Machine::biosHandler(0x24));
    uint64_t before = dos().criticalErrors();
    EXPECT_EQ(pc::fopen("D:\\A.DAT", "rb"), nullptr);
    EXPECT_EQ(dos().criticalErrors() - before, 1u);
}

// ------------------------------------------------------------------ CD speed

class DosCdTest : public DosTest {
protected:
    DosCdTest() { callCost_ = 0; }
    // Virtual time a piece of program code takes.
    int64_t timed(const std::function<void()>& code) {
        int64_t start = machine().now();
        code();
        return machine().now() - start;
    }
};

TEST_F(DosCdTest, ReadsChargeSeekTransferAndCallTime) {
    write("d/A.DAT", std::string(614400, 'a'));
    write("d/B.DAT", std::string(10000, 'b'));
    write("c/C.DAT", std::string(10000, 'c'));
    const pc::CdSpeed speed = pc::Dos::kDoubleSpeedCd;
    std::vector<char> buffer(307200);
    pc::File* a = pc::fopen("D:\\A.DAT", "rb");
    pc::File* b = pc::fopen("D:\\B.DAT", "rb");
    pc::File* c = pc::fopen("C:\\C.DAT", "rb");
    // First read: seek, call and one second of transfer.
    EXPECT_EQ(timed([&] { pc::fread(buffer.data(), 1, 307200, a); }),
              speed.seekNanos + speed.perCallNanos + pc::kNanosPerSecond);
    // Going on where it ended: no seek.
    EXPECT_EQ(timed([&] { pc::fread(buffer.data(), 1, 153600, a); }),
              speed.perCallNanos + pc::kNanosPerSecond / 2);
    // Another file: a seek; a small read fills the run-time's buffer.
    EXPECT_EQ(timed([&] { pc::fgetc(b); }),
              speed.seekNanos + speed.perCallNanos + pc::kNanosPerSecond * 4096 / 307200);
    EXPECT_EQ(timed([&] { pc::fgetc(b); }), 0);  // from the buffer
    // A seek away from the head costs its seek at once, the read after it none.
    EXPECT_EQ(timed([&] { pc::fseek(a, 0, SEEK_SET); }), speed.seekNanos);
    EXPECT_EQ(timed([&] { pc::fread(buffer.data(), 1, 307200, a); }), speed.perCallNanos + pc::kNanosPerSecond);
    EXPECT_EQ(timed([&] { pc::fseek(a, 0, SEEK_CUR); }), 0);  // where the head is
    // The hard disk charges nothing.
    EXPECT_EQ(timed([&] { pc::fread(buffer.data(), 1, 10000, c); }), 0);
    EXPECT_EQ(dos().bytesRead('D'), 307200u + 153600u + 4096u + 307200u);
    EXPECT_EQ(dos().bytesRead('C'), 10000u);
    // A fast drive.
    dos().setCdSpeed('D', pc::Dos::kFastCd);
    EXPECT_EQ(timed([&] { pc::fread(buffer.data(), 1, 307200, b); }), 0);
    for (pc::File* f : {a, b, c}) pc::fclose(f);
}

TEST_F(DosCdTest, SameReadsTakeTheSameTimeTwice) {
    write("d/A.DAT", std::string(50000, 'a'));
    write("d/B.DAT", std::string(30000, 'b'));
    std::vector<int64_t> first, second;
    for (std::vector<int64_t>* out : {&first, &second}) {
        std::vector<char> buffer(8192);
        int64_t start = machine().now();
        dos().mount('D', host("d"), pc::DriveKind::Cd);  // a fresh drive: no read head
        pc::File* a = pc::fopen("D:\\A.DAT", "rb");
        pc::File* b = pc::fopen("D:\\B.DAT", "rb");
        for (int i = 0; i < 6; ++i) {
            pc::fread(buffer.data(), 1, 8192, a);
            pc::fread(buffer.data(), 1, 5000, b);
            if (i == 3) pc::fseek(a, 100, SEEK_SET);
            out->push_back(machine().now() - start);
        }
        pc::fclose(a);
        pc::fclose(b);
    }
    EXPECT_EQ(first, second);
    EXPECT_GT(first.back(), 12 * pc::Dos::kDoubleSpeedCd.seekNanos);
}

// ------------------------------------------------------------------ disk space and memory

TEST_F(DosTest, DiskFreeSpace) {
    struct Row {
        int64_t bytes;
        uint32_t sectorsPerCluster;
        uint32_t available;
    };
    const Row rows[] = {
        {10'000'000, 1, 19531},
        {100'000'000, 4, 48828},
        {5'000'000'000, 64, 65535},
        {0, 1, 0},
    };
    for (const Row& row : rows) {
        dos().setFreeSpace('C', row.bytes);
        pc::DiskFree free{};
        ASSERT_EQ(pc::dosGetDiskFree(3, &free), 0u);
        EXPECT_EQ(free.bytes_per_sector, 512u);
        EXPECT_EQ(free.sectors_per_cluster, row.sectorsPerCluster) << row.bytes;
        EXPECT_EQ(free.avail_clusters, row.available) << row.bytes;
        pc::Regs r;
        r.setAh(0x36);
        r.setDl(0);  // the current drive, C:
        pc::int86(0x21, r);
        EXPECT_EQ(r.ax(), row.sectorsPerCluster);
        EXPECT_EQ(r.bx(), row.available);
        EXPECT_EQ(r.cx(), 512);
    }
    // The host's own figure, clamped to what DOS can tell; none free on a CD.
    dos().setFreeSpace('C', -1);
    pc::DiskFree free{};
    ASSERT_EQ(pc::dosGetDiskFree(4, &free), 0u);
    EXPECT_EQ(free.avail_clusters, 0u);
    ASSERT_EQ(pc::dosGetDiskFree(0, &free), 0u);
    EXPECT_LE(free.total_clusters, 65535u);
    EXPECT_LE(uint64_t(free.avail_clusters) * free.sectors_per_cluster * free.bytes_per_sector, 2'147'450'880u);
    EXPECT_EQ(pc::dosGetDiskFree(9, &free), 15u);
    pc::Regs r;
    r.setAh(0x36);
    r.setDl(9);
    pc::int86(0x21, r);
    EXPECT_EQ(r.ax(), 0xFFFF);
}

TEST(DosMemory, AllocateFreeResizeAndFail) {
    pc::Machine m(pctest::quiet());
    auto call = [](uint8_t ah, uint16_t bx, uint16_t es = 0) {
        pc::Regs r;
        r.setAh(ah);
        r.setBx(bx);
        r.es = es;
        pc::int86(0x21, r);
        return r;
    };
    pc::Regs a = call(0x48, 0x100);
    ASSERT_FALSE(a.carry());
    EXPECT_EQ(a.ax(), 0x1000);
    pc::Regs b = call(0x48, 0x200);
    ASSERT_FALSE(b.carry());
    EXPECT_EQ(b.ax(), 0x1100);
    EXPECT_NE(m.linear(uint32_t(b.ax()) * 16, 0x2000), nullptr);
    // Too much: carry, error 8 and the largest block there is.
    pc::Regs big = call(0x48, 0xFFFF);
    EXPECT_TRUE(big.carry());
    EXPECT_EQ(big.ax(), 8);
    EXPECT_EQ(big.bx(), 0xA000 - 0x1300);
    // Freeing the first makes room before the second (first fit).
    EXPECT_FALSE(call(0x49, 0, 0x1000).carry());
    pc::Regs c = call(0x48, 0x80);
    EXPECT_EQ(c.ax(), 0x1000);
    pc::Regs twice = call(0x49, 0, 0x1234);
    EXPECT_TRUE(twice.carry());
    EXPECT_EQ(twice.ax(), 9);
    // Resize: grows into the gap behind it, not over the next block.
    EXPECT_FALSE(call(0x4A, 0x100, 0x1000).carry());
    pc::Regs grow = call(0x4A, 0x101, 0x1000);
    EXPECT_TRUE(grow.carry());
    EXPECT_EQ(grow.ax(), 8);
    EXPECT_EQ(grow.bx(), 0x100);
    // The failure switch: every allocation fails, freeing still works.
    m.dos().failMemory(true);
    pc::Regs failed = call(0x48, 1);
    EXPECT_TRUE(failed.carry());
    EXPECT_EQ(failed.ax(), 8);
    EXPECT_EQ(failed.bx(), 0);
    EXPECT_FALSE(call(0x49, 0, 0x1100).carry());
    m.dos().failMemory(false);
    EXPECT_FALSE(call(0x48, 1).carry());
    // Through DPMI 0100h as a protected-mode program asks.
    pc::Regs d;
    d.eax = 0x0100;
    d.setBx(0x10);
    pc::int86(0x31, d);
    EXPECT_FALSE(d.carry());
    EXPECT_EQ(d.dx(), d.ax());
}

TEST(DosServices, UnknownFunctionAndCurrentDirectoryCall) {
    pc::Machine m(pctest::quiet());
    m.dos().mount('C', ".", pc::DriveKind::HardDisk);
    pc::Regs r;
    r.setAh(0x99);
    pc::int86(0x21, r);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax(), 1);
    char buffer[64] = "junk";
    r = pc::Regs{};
    r.setAh(0x47);
    r.setDl(3);
    r.ptr = buffer;
    pc::int86(0x21, r);
    EXPECT_FALSE(r.carry());
    EXPECT_STREQ(buffer, "");
    r.setDl(4);
    pc::int86(0x21, r);
    EXPECT_TRUE(r.carry());
    EXPECT_EQ(r.ax(), 15);
}

}  // namespace
