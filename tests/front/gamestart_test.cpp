// The game's command line, start-up and shut-down as tables, in-process on
// a fresh machine over the demo data: the launcher's token, the start-up
// failures and their messages, the handle memory and the stream ring it
// gives, the stream drive by install kind, and the flight's display from
// "/320" and foption.cfg.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "game/front/driver.h"
#include "game/front/frontopts.h"
#include "game/main.cpp"
#include "tests/front/game_fixture.h"

namespace {

using gametest::RunOptions;
using gametest::RunResult;

// The refusal rows expect this text with exit code 0 and exactly one "cls"; no other row clears
// the screen.
constexpr const char* kRefusal = "You must run QEN.EXE for the game.\n";
// Code 2. The "neither" row shows that a missing install marker is reported even when the CD
// extension is missing too.
constexpr const char* kNoInstall =
    "ERROR #2:  Some files may be missing or damaged.  Please reinstall the program\n"
    "by running the install program on the cd-rom.\n";
// Code 3, for both a silent CD extension and a CD without \QENDEMO\ASTREAM\A.WRK.
constexpr const char* kNoCd =
    "ERROR #3:  You must insert Vornax CD into your cd-rom drive.\n"
    "If the CD is already in the drive and you still get this\n"
    "error, then check to make sure that your cd-rom drivers are\n"
    "loaded.  You can do this by trying to change to drive letter\n"
    "of your cd-rom drive (D: for most people.)  If you get an\n"
    "error message when trying to change drives, then your drivers\n"
    "are not loaded.  You must consult your computer's manuals for\n"
    "details on how to load your cd-rom drivers.\n";
// Code 4. The memory rows expect it only after the front end has set a display mode, so it comes
// after a whole start and shut-down rather than at start-up.
constexpr const char* kNoMemory =
    "ERROR #4:  You do not have enough memory to run Vornax CD.  Vornax CD\n"
    "requires 8 megs of memory to run properly.\n"
    "If you have 8 megs of memory and still get this message, please\n"
    "check that SMARTDRV.EXE is not loaded, since in its default configuration,\n"
    "SMARTDRV.EXE takes up 2 megs of memory.\n";

// The pools' budget that leaves `handleBytes` of handle memory: the pointer
// pool and the link table, then blocks that the memory manager asks for a
// sixteenth of 4 MB smaller each time (so handleBytes is a multiple of
// 262,144).
int64_t BudgetFor(int64_t handleBytes) { return kGamePointerPoolBytes + kGameLinkTableBytes + handleBytes + 1000; }

// Each table row calls TearDown and SetUp itself, because a row may delete files from the demo
// tree or leave pools behind.
class GameStartTest : public gametest::GameFixture {};

// The rows expect a ring of the memory less 2,211,840 bytes, capped at 6,144,000, and a read-ahead
// of three quarters of the ring, capped at 2,048,000. For example, 4,096,000 gives 1,884,160 and
// then 1,413,120. At 2,000,000 both come out negative, with no floor.
TEST(GameStreamSizes, TheHandleMemoryGivesTheStreamRing) {
    struct Row {
        int32_t memory;
        int32_t ring, readAhead;
    };
    // 8,355,840 is the lowest memory that reaches the cap, since 8,355,840 − 2,211,840 =
    // 6,144,000. One byte less gives 6,143,999.
    const Row rows[] = {
        {8388608, 6144000, 2048000}, {8355840, 6144000, 2048000}, {8355839, 6143999, 2048000},
        {5000000, 2788160, 2048000}, {4096000, 1884160, 1413120}, {4095999, 1884159, 1413119},
        {2220032, 8192, 6144},       {2220031, 8191, 6143},       {2000000, -211840, -158880},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.memory);
        const StreamSizes sizes = StreamSizesFor(row.memory);
        EXPECT_EQ(sizes.ringBytes, row.ring);
        EXPECT_EQ(sizes.readAheadBytes, row.readAhead);
    }
}

TEST_F(GameStartTest, TokenStartUpFailuresAndMemory) {
    // Every row that starts runs until a capture at 1.5 s and ends at the
    // tick limit (99).
    struct Row {
        const char* what;
        std::vector<std::string> args;
        RunOptions options;
        int code;
        const char* output;
        bool started;  // the front end was started (a display mode set)
        // Zero marks rows that never reach the 1.5 s capture, and the loop then checks that no
        // state was entered.
        int32_t ring = 0, readAhead = 0;  // while it ran (0: it did not reach the capture)
    };
    // Starts from default options, including the launcher token and no heap limit, and applies one
    // change. Each row's failure then differs from a plain run in only that option.
    auto with = [](auto change) {
        RunOptions options;
        change(options);
        return options;
    };
    const RunOptions plain;
    const std::vector<Row> rows = {
        {"no token", {}, plain, 0, kRefusal, false},
        {"the token in other letter case", {"/launched"}, plain, 0, kRefusal, false},
        {"only other arguments", {"/320", "/g", "/p", "PILOT", "LAUNCHED"}, plain, 0, kRefusal, false},
        {"no CD extension", {kLauncherToken}, with([](RunOptions& o) { o.cdExtension = false; }), 3, kNoCd, false},
        {"no probe file on the CD", {kLauncherToken}, with([](RunOptions& o) { o.probeFile = false; }), 3, kNoCd,
         false},
        {"no install marker", {kLauncherToken}, with([](RunOptions& o) { o.marker = false; }), 2, kNoInstall, false},
        {"neither", {kLauncherToken}, with([](RunOptions& o) {
             // With both the marker and the CD extension gone, code 2 is expected, not 3.
             o.marker = false;
             o.cdExtension = false;
         }),
         2, kNoInstall, false},
        {"handle memory 3,932,160: code 4 after a whole start and shut-down", {kLauncherToken},
         with([](RunOptions& o) { o.heapLimit = BudgetFor(3932160); }), 4, kNoMemory, true},
        {"handle memory 2,097,152: no ring at all, code 4 still printed", {kLauncherToken},
         with([](RunOptions& o) { o.heapLimit = BudgetFor(2097152); }), 4, kNoMemory, true},
        {"handle memory 4,194,304 runs", {kLauncherToken},
         with([](RunOptions& o) { o.heapLimit = BudgetFor(4194304); }), 99, "", true, 1982464, 1486848},
        {"all the memory runs", {kLauncherToken}, plain, 99, "", true, 6144000, 2048000},
        {"/g, /p NAME and a bare word change nothing", {"/g", "/p", "ACE", "WORD", kLauncherToken}, plain, 99, "",
         true, 6144000, 2048000},
    };
    // Every row gets the same capture at 1.5 s. A row that is still running there ends at the tick
    // limit with 99.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        // The row's arguments replace the default ones, so rows without kLauncherToken run with no
        // token at all.
        RunOptions options = row.options;
        options.args = row.args;
        options.script = "1.5s capture run\n";
        const RunResult run = Run(options);
        EXPECT_EQ(run.code, row.code);
        EXPECT_EQ(run.output, row.output);
        EXPECT_EQ(run.cls, row.output == kRefusal ? 1 : 0);
        // A display mode set during the run is the sign that the front end started. In the two
        // code-4 rows it started even though the program still ended with a failure code.
        EXPECT_EQ(run.modeSets > 0, row.started);
        if (row.ring == 0) {
            // The game may have started, but the state loop must not have entered any state.
            EXPECT_TRUE(run.entered.empty()) << "the state loop did not run";
            EXPECT_EQ(run.at.count("run"), 0u) << "the program had ended";
            continue;
        }
        // The two running rows check the ring the driver chose. For 4,194,304 bytes of handle
        // memory, 4,194,304 − 2,211,840 = 1,982,464 of ring, which is below the cap.
        ASSERT_EQ(run.at.count("run"), 1u);
        const gametest::Snapshot& s = run.at.at("run");
        EXPECT_EQ(s.result, GAME_RUNNING);
        EXPECT_EQ(s.streams, (StreamSizes{row.ring, row.readAhead}));
        // The stream module's slot and read-ahead counts are the driver's byte sizes divided by
        // XSTREAM_BLOCK.
        EXPECT_EQ(s.stream.slots, row.ring / XSTREAM_BLOCK);
        EXPECT_EQ(s.stream.readAheadBlocks, row.readAhead / XSTREAM_BLOCK);
        ASSERT_FALSE(s.entered.empty());
        EXPECT_EQ(s.entered.front(), kFirstState);
    }
}

// The test covers INSTALL.CFG's kind and the current drive. The game's CD drive and the flight's
// CD drive stay 'd' in every row, while the stream drive and the stream module's own drive vary.
TEST_F(GameStartTest, TheStreamDriveFollowsTheInstallKind) {
    struct Row {
        const char* kind;  // INSTALL.CFG's text; null: no file (kind 0)
        std::string cwd;
        char streamDrive;
        uint8_t direct;
        char streamModuleDrive;
    };
    // Kind 2 is the only row where the driver's stream drive, 'd', and the stream module's drive,
    // 'c', differ; its direct flag is 1.
    const Row rows[] = {
        {nullptr, "C:\\QENDEMO", 'c', 0, 'c'},
        {"1\r\n", "C:\\QENDEMO", 'd', 0, 'd'},
        {"2\r\n", "C:\\QENDEMO", 'd', 1, 'c'},
        // Run from the CD, as the launcher starts it after an install.
        {nullptr, "D:\\QENDEMO", 'd', 0, 'd'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.kind != nullptr ? row.kind : "none") + " " + row.cwd);
        TearDown();
        SetUp();
        // Removed first so that the rows without a kind really have no file; the demo tree may
        // ship one.
        std::filesystem::remove(tree.install / "INSTALL.CFG");
        // Writes three bytes: the digit, CR and LF.
        if (row.kind != nullptr) PutInstallFile("INSTALL.CFG", std::vector<uint8_t>(row.kind, row.kind + 3));
        RunOptions options;
        options.cwd = row.cwd;
        options.script = "1s capture run\n";
        const RunResult run = Run(options);
        EXPECT_EQ(run.code, 99) << run.output;
        ASSERT_EQ(run.at.count("run"), 1u);
        const gametest::Snapshot& s = run.at.at("run");
        EXPECT_EQ(s.cdDrive, 'd');
        EXPECT_EQ(s.flightCdDrive, 'd') << "the flight's voice banks come from the CD";
        // The current drive follows the drive letter of the working directory.
        EXPECT_EQ(s.currentDrive, row.cwd[0] == 'C' ? 'c' : 'd');
        EXPECT_EQ(s.streamDrive, row.streamDrive);
        EXPECT_EQ(s.direct, row.direct);
        // Compared in lower case, because only the letter is checked and not its case.
        EXPECT_EQ(std::tolower(s.stream.driveLetter), row.streamModuleDrive);
    }
}

// In the third row the file's choice wins over "/320", so foption.cfg is applied after the command
// line.
TEST_F(GameStartTest, TheFlightsDisplayComesFromTheCommandLineThenFoptionCfg) {
    struct Row {
        const char* what;
        bool lowRes;       // "/320"
        // Rows with -1 write no FOPTION.CFG, which leaves the display to the command line alone.
        int32_t fileChoice;  // foption.cfg's display choice; -1 no file
        uint16_t mode;
    };
    const Row rows[] = {
        {"neither", false, -1, kFlightMode640},
        {"/320", true, -1, kFlightMode320},
        {"/320, the file says 640 x 480", true, 1, kFlightMode640},
        {"the file says 320 x 200", false, 0, kFlightMode320},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        if (row.fileChoice >= 0) {
            FrontOptions options;
            options.displayChoice = row.fileChoice;
            const auto bytes = EncodeFrontOptions(options);
            PutInstallFile("FOPTION.CFG", std::vector<uint8_t>(bytes.begin(), bytes.end()));
        }
        RunOptions options;
        // Replaces the default arguments, so the token has to be listed again next to "/320".
        if (row.lowRes) options.args = {"/320", kLauncherToken};
        options.script = "1s capture run\n";
        const RunResult run = Run(options);
        ASSERT_EQ(run.at.count("run"), 1u);
        EXPECT_EQ(run.at.at("run").flightMode, row.mode);
    }
}

}  // namespace
