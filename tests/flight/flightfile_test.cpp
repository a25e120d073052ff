// The flight's file layer: open and read retries with the disk-error box, the
// box on the screen, the fatal report, install-directory files, writing and
// closing, two files open at once.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/flight/flightfile.h"
#include "game/flight/missionflight.h"
#include "game/flight/strings.h"
#include "game/front/startenv.h"
#include "pc/dos.h"
#include "pc/dosfile.h"
#include "pc/keyboard.h"
#include "pc/script.h"
#include "tests/front/hostdisk.h"
#include "tests/render/flightvid_fixture.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/flightfont.h"
#include "tests/support/programstate.h"

namespace {

namespace fs = std::filesystem;

// The built-in text of fatal report 1, printed before the failing path when no strings table
// supplies text.
constexpr const char* kMissingText = "Error! The following file is missing or inaccessible: ";

// The critical-error handler of the tests: the medium of drive D: comes back
// with the k-th error; every error is answered "ignore", so that the call
// that met it fails.
int failuresLeft = 0;
// Each critical error decrements the counter, and the error that brings it to 0 puts D:'s medium
// back, so the try after it succeeds; with failuresLeft = 2, tries 1 and 2 fail and try 3 opens.
void InsertOnLastFailure(pc::Regs& regs) {
    if (--failuresLeft == 0) pc::Machine::current().dos().setMedium('D', true);
    regs.setAl(0);
}

// C: the hard disk with the install directory C:\QENDEMO, D: the CD; the
// flight display in mode 13h or 101h with the large flight font loaded.
class FlightFileTest : public FlightVideoTest {
public:
    // Each test starts on a fresh 320-wide machine; the table tests call Fresh again for every row
    // so that no row sees another's files, keys or counts.
    void SetUp() override { Fresh(kFlightMode320); }

    void Fresh(uint16_t mode, int64_t callCostNanos = 1000) {
        FlightVideoTest::SetUp();
        // Only a non-default call cost replaces the machine, with one where every call takes that
        // many nanoseconds; the short-read test uses this to let timer ticks fall between reads.
        if (callCostNanos != 1000) {
            pc::MachineConfig config = QuietMachine();
            config.callCostNanos = callCostNanos;
            machine.reset();
            machine = std::make_unique<pc::Machine>(config);
        }
        // A box that waits for a key nobody types ends the run.
        machine->stopAfterTicks(20000, 99);
        fs::create_directories(dir.path / "c" / "QENDEMO");
        fs::create_directories(dir.path / "d");
        machine->dos().mount('C', (dir.path / "c").string(), pc::DriveKind::HardDisk);
        machine->dos().mount('D', (dir.path / "d").string(), pc::DriveKind::Cd);
        Display(mode);
        // The font has to match the mode (Tiny64 for the 640 mode, Tiny otherwise); FlightFonts[0]
        // points into the font member, which keeps the bytes alive.
        font = tools::FlightFontFile(mode == kFlightMode640 ? tools::FlightFont::Tiny64 : tools::FlightFont::Tiny);
        FlightFonts[0] = {font.data(), static_cast<int32_t>(font.size())};
        InstallDrive = 'c';
        std::strcpy(InstallDirectory, "QENDEMO");
        // Globals shared by all flight code go back to a known state: no loading flag, an empty
        // path, no strings table and no view buffer.
        FlightLoading = 0;
        FlightPathBuffer[0] = 0;
        SetStringsFileTexts({});
        SetViewBuffer(nullptr);
    }

    // Runs flight code that may end the program: the exit code, 7 when the
    // code returned.
    int RunToEnd(const std::function<void()>& body) {
        // A fatal exit ends the run with the program's own exit code (0 in the fatal tests), so 7
        // means the body returned.
        return machine->run([&] {
            body();
            return 7;
        });
    }

    // The critical-error handler above, with the medium of D: out until the
    // k-th error (in at once for k = 0).
    void FailTimes(int k) {
        failuresLeft = k;
        // With k = 0 the medium is in and no error happens; otherwise D: starts out and the
        // handler counts the errors down.
        machine->dos().setMedium('D', k == 0);
        Run([] { pc::setVector(0x24, InsertOnLastFailure); });
    }

    // The keys still waiting in the BIOS queue.
    std::string KeysLeft() {
        std::string keys;
        Run([&] {
            for (;;) {
                pc::Regs regs;
                // Function 01h only looks at the queue; the zero flag (0x40 in flags) set means it
                // is empty.
                regs.setAh(0x01);
                pc::int86(0x16, regs);
                if ((regs.flags & 0x40) != 0) break;
                // Zeroed registers make the call function 00h, which takes the key out of the
                // queue and returns its character in AL.
                regs = pc::Regs{};
                pc::int86(0x16, regs);
                keys += static_cast<char>(regs.al());
            }
        });
        return keys;
    }

    ScratchDir dir;
    std::vector<uint8_t> font;
};

// ------------------------------------------------------------------ open

TEST_F(FlightFileTest, OpenRetriesFourTimesThenAsksAtTheBox) {
    struct Row {
        const char* what;
        int failures;  // tries that fail before the file opens
        int16_t prompt;
        const char* keys;  // typed before; "z" is never an answer
        int16_t opened;
        int tries;
    };
    // Four tries run without the box; after that, with the prompt on, 'r' gives four more and any
    // other key shows the box again. For "R twice", 8 failures are tries 1 to 4, box, 5 to 8, box,
    // and the file opens on try 9. Without the prompt, the call gives up after 4 tries and returns
    // 0.
    const Row rows[] = {
        {"opens at once", 0, 1, "z", 1, 1},
        {"opens on the third try without the box", 2, 1, "z", 1, 3},
        {"opens on the fourth try without the box", 3, 1, "z", 1, 4},
        {"R at the box gives four more tries", 4, 1, "rz", 1, 5},
        {"R twice", 8, 1, "Rrz", 1, 9},
        {"any other key shows the box again", 4, 1, "xqrz", 1, 5},
        {"no box without the prompt", 4, 0, "z", 0, 4},
    };
    for (const Row& row : rows) {
        Fresh(kFlightMode320);
        PutHostFile(dir.path / "d" / "SPECIES.PQD", "bank");
        FailTimes(row.failures);
        machine->keyboard().type(row.keys);
        FlightFile file;
        int16_t opened = -1;
        EXPECT_EQ(RunToEnd([&] { opened = OpenFileWithRetry(file, "D:\\SPECIES.PQD", "rb", row.prompt); }), 7)
            << row.what;
        EXPECT_EQ(opened, row.opened) << row.what;
        // Each failed try raises exactly one critical error, so errors plus the successful open
        // count the tries.
        EXPECT_EQ(int(machine->dos().criticalErrors()) + opened, row.tries) << row.what;
        EXPECT_STREQ(FlightPathBuffer, "D:\\SPECIES.PQD") << row.what;
        // The "z" left in the queue shows the box read only the keys up to its answer.
        EXPECT_EQ(KeysLeft(), "z") << row.what;
        if (opened == 1) {
            Run([&] { EXPECT_EQ(CloseFileChecked(file), 0) << row.what; });
        }
    }
}

TEST_F(FlightFileTest, FAtTheBoxEndsWithTheMissingFileText) {
    struct Row {
        const char* what;
        std::vector<std::string> strings;
        std::string printed;
    };
    // A table of 19 texts in which entry 11 replaces the built-in missing-file text.
    std::vector<std::string> table(19, "");
    table[11] = "Missing: ";
    const Row rows[] = {
        {"built-in text", {}, std::string(kMissingText) + "D:\\SPECIES.PQD\n"},
        {"the string table's text", table, "Missing: D:\\SPECIES.PQD\n"},
    };
    for (const Row& row : rows) {
        Fresh(kFlightMode320);
        SetStringsFileTexts(row.strings);
        // The medium never comes back, so all four tries fail before the box shows.
        FailTimes(1000);
        machine->keyboard().type("F");
        FlightFile file;
        EXPECT_EQ(RunToEnd([&] { OpenFileWithRetry(file, "D:\\SPECIES.PQD", "rb", 1); }), 0) << row.what;
        EXPECT_EQ(machine->stdoutText(), row.printed) << row.what;
        // Four errors: no try is made after F.
        EXPECT_EQ(machine->dos().criticalErrors(), 4u) << row.what;
    }
}

// ------------------------------------------------------------------ the box

// The fields of the text state, for comparing two of them.
auto TextStateOf(const FlightTextState& t) {
    // A tuple lets one EXPECT_EQ compare every field and print both sides on a mismatch.
    return std::make_tuple(t.x, t.y, t.left, t.top, t.right, t.bottom, t.foreground, t.background, t.shadowColour,
                           t.shadow, t.wrap, t.clearToEol, t.fontNumber, t.font, t.fontSize, t.recordSize,
                           t.lineHeight, t.lowerCase);
}

// Pixels of the screen as it shows.
struct Shot {
    int32_t width = 0;
    std::vector<uint8_t> px;
    // Pixels are stored row by row, width bytes per row.
    uint8_t At(int32_t x, int32_t y) const { return px[size_t(y) * size_t(width) + size_t(x)]; }
};

TEST_F(FlightFileTest, TheBoxShowsOverTheViewAndLeavesTheScreenAsItWas) {
    struct Row {
        const char* what;
        uint16_t mode;
        bool viewBuffer;  // the rows are kept in the view buffer's last rows
        uint8_t loading;  // FlightLoading before
        const char* key;
        char answer;
    };
    const Row rows[] = {
        {"320x200, rows kept in the view buffer", kFlightMode320, true, 0, "R", 'r'},
        {"320x200, no view buffer", kFlightMode320, false, 1, "F", 'f'},
        {"640x480, rows kept in the view buffer", kFlightMode640, true, 1, "X", 'x'},
    };
    for (const Row& row : rows) {
        Fresh(row.mode);
        const int32_t w = FlightScreen.width, h = FlightScreen.height;
        // The view buffer is filled with 0x5A and is as large as the view.
        std::vector<uint8_t> viewBuffer(size_t(w) * size_t(FlightScreen.viewHeight), 0x5A);
        std::vector<uint8_t> pattern(size_t(w) * size_t(h));
        // Pixel (x, y) holds 3x + 7y mod 256, so neighbouring pixels differ: (1,0) is 3 and (0,1)
        // is 7, and a block restored to the wrong place would show in the hash.
        for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = uint8_t((i % size_t(w)) * 3 + (i / size_t(w)) * 7);
        Run([&] {
            // A DAC of 256 different colours, so that the captures tell every index apart.
            pc::outp(0x3C8, 0);
            for (int i = 0; i < 256; ++i) {
                // The DAC index auto-increments after every three writes; i & 63 and i >> 2
                // together fix i, so every index gets its own colour and the captured RGB screen
                // tells them all apart.
                pc::outp(0x3C9, uint8_t(i & 63));
                pc::outp(0x3C9, uint8_t(i >> 2));
                pc::outp(0x3C9, uint8_t((i * 7) & 63));
            }
            ActiveVideoDriver.putBlock(pattern.data(), 0, 0, w, h);
            if (row.viewBuffer) {
                // With a view buffer set, the rows under the box may be saved in its last rows;
                // the rows without one cover the other path.
                SetViewport(w, FlightScreen.viewHeight, 0);
                SetViewBuffer(viewBuffer.data());
            }
            // A text window, position and colours the box must put back exactly as they were.
            SetTextWindow(3, 4, 50, 60);
            SetTextPos(7, 9);
            SetTextColor(17);
            SetTextBackColor(18);
            SelectFlightFont(0);
        });
        const FlightTextState textBefore = FlightText;
        const pc::Image before = pc::captureScreen(*machine);
        // The box must set FlightLoading to 1 while it shows, and put back whatever value it found
        // here.
        FlightLoading = row.loading;

        Shot during;
        uint8_t loadingDuring = 9;
        // The capture at 100 ms records the indexed screen and the loading flag while the box
        // waits for its key.
        machine->onScriptEvent = [&](const pc::ScriptEvent& e) {
            if (e.kind != pc::ScriptKind::Capture) return;
            const pc::IndexedFrame frame = pc::captureIndexed(*machine);
            during = {frame.width, frame.pixels};
            loadingDuring = FlightLoading;
        };
        pc::Script script;
        std::string error;
        const int64_t t = machine->now();
        ASSERT_TRUE(pc::parseScript(std::to_string(t + 100'000'000) + "ns capture box\n" +
                                        std::to_string(t + 200'000'000) + "ns key press " + row.key + "\n",
                                    script, error))
            << error;
        machine->setScript(script);
        char key = 0;
        // The box returns the pressed key in lower case ('R' gives 'r').
        Run([&] { key = ShowDiskErrorPrompt(); });

        EXPECT_EQ(key, row.answer) << row.what;
        // The same hash as before means everything the box covered has been restored.
        EXPECT_EQ(pc::imageHash(pc::captureScreen(*machine)), pc::imageHash(before)) << row.what;
        EXPECT_EQ(FlightLoading, row.loading) << row.what;
        EXPECT_EQ(loadingDuring, 1) << row.what;
        EXPECT_EQ(TextStateOf(FlightText), TextStateOf(textBefore)) << row.what;

        // The frame of colour 249 around a black box over the middle of the
        // view, with the two lines in colour 249; outside it the screen as it was.
        ASSERT_EQ(during.width, w) << row.what;
        // Text lines are 21 pixels high in the 640 mode and 9 otherwise; the box spans w/16 to w -
        // w/16 - 1 across and two line heights above and below the view's middle. At width 320
        // that is x from 20 to 299, with top = middle - 18 and bottom = middle + 17.
        const int32_t lh = row.mode == kFlightMode640 ? 21 : 9, middle = FlightScreen.viewHeight / 2;
        const int32_t left = w / 16, right = w - w / 16 - 1, top = middle - 2 * lh, bottom = middle + 2 * lh - 1;
        using Point = std::pair<int32_t, int32_t>;
        // The four corners and the middle of the top edge.
        const Point frame[] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}, {w / 2, top}};
        for (const auto& [x, y] : frame) EXPECT_EQ(during.At(x, y), 249) << row.what << " frame at " << x << "," << y;
        EXPECT_EQ(during.At(left + 1, top + 1), 0) << row.what;
        EXPECT_EQ(during.At(right - 1, bottom - 1), 0) << row.what;
        // One pixel beyond each edge must still show the pattern.
        const Point outside[] = {{left - 1, top}, {left, top - 1}, {right + 1, bottom}, {right, bottom + 1}};
        for (const auto& [x, y] : outside)
            EXPECT_EQ(during.At(x, y), pattern[size_t(y) * size_t(w) + size_t(x)]) << row.what << " at " << x << "," << y;
        // The first line starts lh + 2 above the middle and the second 2 below it; more than 20
        // pixels of colour 249 in each shows that text was drawn.
        for (const int32_t lineTop : {middle - lh - 2, middle + 2}) {
            int lit = 0;
            for (int32_t y = lineTop; y < lineTop + lh; ++y)
                for (int32_t x = left + 1; x < right; ++x) lit += during.At(x, y) == 249;
            EXPECT_GT(lit, 20) << row.what << " line at " << lineTop;
        }
    }
}

// ------------------------------------------------------------------ reads

// The timer hook of the short-read test: once the stream has met the end of
// the file, the rest of the file arrives.
pc::Handler biosTimer = nullptr;
pc::File* watched = nullptr;
fs::path growing;
std::string rest;
bool grown = false;
// Once the watched stream has met end of file, the rest of the file is appended a single time; the
// saved timer handler is always chained, so the machine's ticks still run.
void GrowAtEndOfFile(pc::Regs& regs) {
    if (!grown && watched != nullptr && watched->eof) {
        std::ofstream(growing, std::ios::binary | std::ios::app) << rest;
        grown = true;
    }
    biosTimer(regs);
}

TEST_F(FlightFileTest, AShortReadIsCompletedOnARetryWithNoGap) {
    // Every call takes longer than a timer tick, so the hook runs between reads.
    Fresh(kFlightMode320, 60'000'000);
    std::string all;
    // 64 bytes cycling through 50 values, so a dropped or repeated span changes the text.
    for (int i = 0; i < 64; ++i) all += char('A' + i % 50);
    growing = dir.path / "c" / "QENDEMO" / "PART.DAT";
    PutHostFile(growing, all.substr(0, 20));  // one element and a part of the next
    rest = all.substr(20);
    grown = false;
    std::vector<char> buffer(64, 0);
    size_t got = 0;
    Run([&] {
        FlightFile file;
        ASSERT_EQ(OpenFileWithRetry(file, "C:\\QENDEMO\\PART.DAT", "rb", 0), 1);
        watched = file.stream;
        biosTimer = pc::getVector(0x08);
        pc::setVector(0x08, GrowAtEndOfFile);
        // Four 16-byte elements; the first read ends inside the second element, and the retry has
        // to carry on from byte 20.
        got = ReadFileWithRetry(file, buffer.data(), 16, 4);
        pc::setVector(0x08, biosTimer);
        watched = nullptr;
        CloseFileChecked(file);
    });
    EXPECT_TRUE(grown);
    // All four elements are counted, and the buffer equals the file with no gap or repeat at byte
    // 20.
    EXPECT_EQ(got, 4u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), all);
}

TEST_F(FlightFileTest, ReadsRetryFifteenTimesThenAskAtTheBox) {
    struct Row {
        const char* what;
        bool orFail;   // ReadFileOrFail
        int failures;  // reads that fail before the data comes
        const char* keys;
        int exitCode;  // 7: returned
        size_t result;
        uint64_t reads;  // failed reads
    };
    // Fifteen reads run before the box and 'r' gives five more. With 17 failures, reads 1 to 15
    // fail, the box takes 'r', reads 16 and 17 fail and read 18 gets the data. After 'r' then 'f'
    // there are 15 + 5 = 20 failed reads before the fatal exit.
    const Row rows[] = {
        {"data on the fifteenth read, no box", false, 14, "z", 7, 2, 14},
        {"R gives five more reads", false, 17, "rz", 7, 2, 17},
        {"any other key shows the box again", false, 16, "xrz", 7, 2, 16},
        {"R, five reads, then F is fatal", false, 1000, "rf", 0, 0, 20},
        {"F with ReadFileOrFail returns 0", true, 1000, "fz", 7, 0, 15},
    };
    for (const Row& row : rows) {
        Fresh(kFlightMode320);
        PutHostFile(dir.path / "d" / "BANK.PQD", "0123456789abcdef0123456789ABCDEF");
        FlightFile file;
        Run([&] { ASSERT_EQ(OpenFileWithRetry(file, "D:\\BANK.PQD", "rb", 0), 1); });
        // Another file opened since: the report still names the one read.
        FlightFile other;
        Run([&] { OpenFileWithRetry(other, "D:\\OTHER.PQD", "rb", 0); });
        FailTimes(row.failures);
        machine->keyboard().type(row.keys);
        // Two 16-byte elements fill the buffer exactly.
        char buffer[32] = {};
        size_t result = 99;
        const int code = RunToEnd([&] {
            result = row.orFail ? ReadFileOrFail(file, buffer, 16, 2) : ReadFileWithRetry(file, buffer, 16, 2);
        });
        EXPECT_EQ(code, row.exitCode) << row.what;
        EXPECT_EQ(machine->dos().criticalErrors(), row.reads) << row.what;
        if (code == 0) {
            // The fatal report prints the read file's path, not that of the file opened later.
            EXPECT_EQ(machine->stdoutText(), std::string(kMissingText) + "D:\\BANK.PQD\n") << row.what;
            continue;
        }
        EXPECT_EQ(result, row.result) << row.what;
        if (row.result != 0) {
            EXPECT_EQ(std::string(buffer, 32), "0123456789abcdef0123456789ABCDEF") << row.what;
        }
        EXPECT_EQ(KeysLeft(), "z") << row.what;
    }
}

// Interleaved reads from two open files; each keeps its own position, so the pieces join up as
// "1111", "2222", "aaaa", "bbbb".
TEST_F(FlightFileTest, TwoOpenFilesReadTheirOwnBytes) {
    PutHostFile(dir.path / "d" / "ONE.DAT", "1111aaaa");
    PutHostFile(dir.path / "d" / "TWO.DAT", "2222bbbb");
    Run([&] {
        FlightFile one, two;
        ASSERT_EQ(OpenFileWithRetry(one, "D:\\ONE.DAT", "rb", 1), 1);
        ASSERT_EQ(OpenFileWithRetry(two, "D:\\TWO.DAT", "rb", 1), 1);
        char a[4], b[4], c[4], d[4];
        ReadFileWithRetry(one, a, 1, 4);
        ReadFileWithRetry(two, b, 2, 2);
        ReadFileWithRetry(one, c, 4, 1);
        ReadFileWithRetry(two, d, 4, 1);
        EXPECT_EQ(std::string(a, 4) + std::string(b, 4) + std::string(c, 4) + std::string(d, 4),
                  "11112222aaaabbbb");
        EXPECT_EQ(CloseFileChecked(one), 0);
        EXPECT_EQ(CloseFileChecked(two), 0);
    });
}

// ------------------------------------------------------------------ writes and closing

TEST_F(FlightFileTest, WritesAndClosesReportFailures) {
    const fs::path out = dir.path / "c" / "QENDEMO" / "OUT.DAT";
    Run([&] {
        FlightFile file;
        ASSERT_EQ(OpenFlightInstallFile(file, "OUT.DAT", "wb", 1), 1);
        // Little-endian words, so the file receives the bytes "ABCDEF".
        const uint16_t words[3] = {0x4241, 0x4443, 0x4645};
        // The count returned is of elements written, not bytes.
        EXPECT_EQ(WriteFileChecked(file, words, 2, 3), 3u);
        EXPECT_EQ(CloseFileChecked(file), 0);
        // A successful close clears the stream, and a second close on it reports failure.
        EXPECT_EQ(file.stream, nullptr);
        EXPECT_NE(CloseFileChecked(file), 0) << "a closed file";

        ASSERT_EQ(OpenFlightInstallFile(file, "OUT.DAT", "ab", 1), 1);
        pc::Machine::current().dos().setMedium('C', false);
        // With the medium out the append writes nothing, so the file stays "ABCDEF".
        EXPECT_EQ(WriteFileChecked(file, words, 2, 3), 0u) << "the medium out";
        pc::Machine::current().dos().setMedium('C', true);
        EXPECT_NE(CloseFileChecked(file), 0) << "the stream had an error";
    });
    std::ifstream in(out, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "ABCDEF");
}

// ------------------------------------------------------------------ install-directory files

TEST_F(FlightFileTest, InstallFileNamesMustStayInTheInstallDirectory) {
    PutHostFile(dir.path / "c" / "SECRET.KPL", "outside");
    PutHostFile(dir.path / "c" / "QENDEMO" / "PILOT.KPL", "inside");
    struct Row {
        std::string name;
        int16_t opened;
    };
    // Only names that stay inside C:\QENDEMO open; parent steps, a drive prefix, a rooted path, an
    // empty name and a 200-character name are all refused.
    const Row rows[] = {
        {"PILOT.KPL", 1},       {"pilot.kpl", 1},      {"MISSING.KPL", 0},  {"..\\SECRET.KPL", 0},
        {"..", 0},              {"QENDEMO\\..", 0},    {"C:SECRET.KPL", 0}, {"\\SECRET.KPL", 0},
        {"/SECRET.KPL", 0},     {"", 0},               {std::string(200, 'A'), 0},
    };
    for (const Row& row : rows) {
        Run([&] {
            FlightFile file;
            EXPECT_EQ(OpenFlightInstallFile(file, row.name.c_str(), "rb", 0), row.opened) << row.name;
            if (row.opened == 1) {
                // The path buffer holds the install drive as stored ('c'), then the directory,
                // then the name as given.
                EXPECT_STREQ(FlightPathBuffer, ("c:\\QENDEMO\\" + row.name).c_str());
                CloseFileChecked(file);
            }
            // Delete is tried on every refused name too; the file outside the directory must
            // survive it (894).
            if (row.opened == 0) DeleteFlightInstallFile(row.name.c_str());
        });
    }
    EXPECT_TRUE(fs::exists(dir.path / "c" / "SECRET.KPL"));
    Run([] { DeleteFlightInstallFile("PILOT.KPL"); });
    EXPECT_FALSE(fs::exists(dir.path / "c" / "QENDEMO" / "PILOT.KPL"));

    // A path longer than the path buffer is refused, not cut.
    std::strcpy(InstallDirectory, std::string(kInstallDirectorySize - 1, 'D').c_str());
    Run([] {
        FlightFile file;
        EXPECT_EQ(OpenFlightInstallFile(file, "PILOT.KPL", "wb", 0), 0);
    });
    // With no install drive known, even a valid name is refused.
    InstallDrive = 0;
    std::strcpy(InstallDirectory, "QENDEMO");
    Run([] {
        FlightFile file;
        EXPECT_EQ(OpenFlightInstallFile(file, "PILOT.KPL", "wb", 0), 0) << "no install drive known";
    });
}

TEST_F(FlightFileTest, AMissingInstallFileThatMustOpenIsFatal) {
    FlightFile file;
    // Without any key typed, the missing file ends the run with exit code 0 and the full install
    // path in the report.
    EXPECT_EQ(RunToEnd([&] { OpenFlightInstallFile(file, "MISSING.KPL", "rb", 1); }), 0);
    EXPECT_EQ(machine->stdoutText(), std::string(kMissingText) + "c:\\QENDEMO\\MISSING.KPL\n");
}

// ------------------------------------------------------------------ the fatal report

TEST_F(FlightFileTest, TheFatalMessageFitsOneHundredTwentyEightBytes) {
    struct Row {
        const char* what;
        uint8_t k;
        std::string text;  // the table's fatal text k; empty: the built-in texts
        std::string name;
        std::string printed;
    };
    // "C:\" plus 124 letters is 127 characters, all of which fit in the path buffer.
    const std::string longName = "C:\\" + std::string(124, 'N');  // the path buffer keeps all 127
    // No printed report is longer than 127 characters: a long text 0 is cut to 127 with no
    // newline; text 1 plus name plus newline is cut to 126 + 1, so "Missing: " (9) leaves 117
    // characters of name; when text and name are both long, each gets 63. Any k other than 0 and 1
    // prints text 0.
    const Row rows[] = {
        {"not enough memory", 0, "", "X", "Error! Not Enough Memory!\n"},
        {"a missing file", 1, "", "RES320\\SPECIES.PQD", std::string(kMissingText) + "RES320\\SPECIES.PQD\n"},
        {"any other k is text 0", 7, "", "X", "Error! Not Enough Memory!\n"},
        {"a long text 0 is cut to 127 characters", 0, std::string(200, 'a'), "X", std::string(127, 'a')},
        {"a long text 1 leaves room for the name and the newline", 1, std::string(200, 'b'), "RES\\A.PQD",
         std::string(126 - 9, 'b') + "RES\\A.PQD\n"},
        {"a long name is cut before the newline", 1, "Missing: ", longName,
         "Missing: " + longName.substr(0, 126 - 9) + "\n"},
        {"a long text and a long name share the line", 1, std::string(200, 'c'), longName,
         std::string(63, 'c') + longName.substr(0, 63) + "\n"},
    };
    for (const Row& row : rows) {
        Fresh(kFlightMode320);
        if (!row.text.empty()) {
            std::vector<std::string> table(19, "");
            // The table entry for fatal text k lies at kFatalTextSlot + k.
            table[kFatalTextSlot + row.k] = row.text;
            SetStringsFileTexts(table);
        }
        // The name stands in the path buffer as the path of the failed file.
        std::strcpy(FlightPathBuffer, row.name.c_str());
        EXPECT_EQ(RunToEnd([&] { FatalFlightError(row.k); }), 0) << row.what;
        EXPECT_EQ(machine->stdoutText(), row.printed) << row.what;
    }
}

}  // namespace
