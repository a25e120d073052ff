// The screenshot writer: row coding, the file's header, size and palette,
// the names it chooses, and its failures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/front/pcx.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tests/front/hostdisk.h"
#include "tests/front/pcx_testkit.h"
#include "tests/tools/toolstest.h"
#include "tests/support/programstate.h"

namespace {

// The body runs inside the machine's program and passes its results out through captured
// references; the 0 it returns is all the machine sees.
int RunProgram(pc::Machine& m, const std::function<void()>& body) {
    return m.run([&] {
        body();
        return 0;
    });
}

class PcxRows : public ProgramStateTest {};

// Every expected coding below is traced from the case: a count byte is 192 plus the length, up to
// 63 (255). Bare 63 goes out as itself, while 64 and 200 each get a count of one (193) in front.
// An odd row gets one 0 byte appended, so each coded row covers an even number of bytes.
TEST_F(PcxRows, RunsAndLiteralsAreCodedAsTheFormatGives) {
    struct Case {
        const char* name;
        std::vector<uint8_t> row;
        std::vector<uint8_t> coded;
    };
    // 320 = 5 × 63 + 5, hence five 255 counts and one 197 (192 + 5), each followed by 17.
    const std::vector<uint8_t> equal320(320, 17);
    std::vector<uint8_t> fiveRuns;
    for (int i = 0; i < 5; ++i) fiveRuns.insert(fiveRuns.end(), {255, 17});
    fiveRuns.insert(fiveRuns.end(), {197, 17});
    const Case cases[] = {
        {"320 equal bytes: five runs of 63 and one of 5", equal320, fiveRuns},
        {"literals 63, 64 and 200", {63, 64, 200, 5}, {63, 193, 64, 193, 200, 5}},
        {"a run of two between literals", {1, 2, 2, 3}, {1, 194, 2, 3}},
        {"63 equal bytes and one more", std::vector<uint8_t>(64, 9), {255, 9, 9}},
        {"64 equal bytes of 200", std::vector<uint8_t>(64, 200), {255, 200, 193, 200}},
        {"odd width: a run and the pad byte", {7, 7, 7}, {195, 7, 0}},
        {"odd width: literals that look like codes", {192, 193, 192}, {193, 192, 193, 193, 193, 192, 0}},
        {"one byte", {0}, {0, 0}},
    };
    pc::Machine m(QuietMachine());
    RunProgram(m, [&] {
        for (const Case& c : cases) {
            std::vector<uint8_t> out;
            EncodePcxRow(c.row.data(), int32_t(c.row.size()), out);
            EXPECT_EQ(out, c.coded) << c.name;
        }
    });
    // The note about the pad byte goes to standard error, not to the screen.
    EXPECT_EQ(m.stdoutText().find("Wrote extra byte"), std::string::npos);
}

// The scratch folder is drive C as a hard disk. Write sets the directory and then writes, inside
// one program run, and returns -1 only if the writer was never reached.
struct ShotFixture {
    pc::Machine machine{QuietMachine()};
    ScratchDir folder;
    ShotFixture() { machine.dos().mount('C', folder.path.string(), pc::DriveKind::HardDisk); }

    int16_t Write(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, const uint8_t* palette,
                  const char* directory = "C:\\") {
        int16_t result = -1;
        RunProgram(machine, [&] {
            SetScreenshotDirectory(directory);
            result = WritePcxScreenshot(pixels.data(), width, height, palette);
        });
        return result;
    }
};

// The generator is a fixed linear congruential one, so pictures repeat between runs. When the top
// four bits are below 9 (9 times in 16), the pixel copies the one before, which makes runs of
// every length, some over 63. Otherwise it takes bits 16 to 23 as a new value.
std::vector<uint8_t> Picture(int32_t width, int32_t height) {
    std::vector<uint8_t> p(size_t(width) * height);
    uint32_t r = 12345;
    for (size_t i = 0; i < p.size(); ++i) {
        r = r * 1103515245u + 12345u;
        // Runs of all lengths and every value, literals between them.
        p[i] = (r >> 28) < 9 && i > 0 ? p[i - 1] : uint8_t(r >> 16);
    }
    return p;
}

class PcxFile : public ProgramStateTest {};

TEST_F(PcxFile, TheHeaderSizeAndPaletteAreByteExact) {
    ShotFixture shot;
    std::vector<uint8_t> palette(768);
    // These are six-bit palette values 0 to 63; the file should hold them times four.
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i % 64);
    ASSERT_EQ(shot.Write(std::vector<uint8_t>(size_t(320) * 200, 33), 320, 200, palette.data()), 1);
    const std::vector<uint8_t> file = ReadFileAnyCase(shot.folder.path, "screen0.pcx");
    // 128 header bytes, 200 rows of 12 bytes, 769 palette bytes.
    ASSERT_EQ(file.size(), 128u + 200u * 12u + 769u);
    // Following the PCX layout: maker 10, version 5, run coding 1 and 8 bits per pixel, then
    // little-endian 16-bit fields. xmin and ymin are 0, xmax is 63 + 256 = 319, ymax is 199, and
    // the two resolution fields hold 320 and 200. The 48-byte colour field holds the first 48
    // palette bytes unscaled.
    std::vector<uint8_t> header = {10, 5, 1, 8, 0, 0, 0, 0, 63, 1, 199, 0, 64, 1, 200, 0};
    for (int i = 0; i < 48; ++i) header.push_back(uint8_t(i));
    // These are the reserved byte, one plane, 320 bytes per line (64 + 256), and zeros for the
    // palette kind and screen size fields.
    header.insert(header.end(), {0, 1, 64, 1, 0, 0, 0, 0, 0, 0});
    header.resize(128, 0);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 128), header);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 128, file.begin() + 140),
              (std::vector<uint8_t>{255, 33, 255, 33, 255, 33, 255, 33, 255, 33, 197, 33}));
    // Byte 12 marks the 768-byte palette at the end of the file; 63 × 4 = 252 is the largest entry
    // it can hold.
    EXPECT_EQ(file[file.size() - 769], 12);
    for (size_t i = 0; i < 768; ++i) ASSERT_EQ(file[file.size() - 768 + i], uint8_t((i % 64) * 4)) << i;
}

TEST_F(PcxFile, ImagesDecodeBackToTheSamePixels) {
    struct Case {
        int32_t width, height;
        bool palette;
    };
    ShotFixture shot;
    std::vector<uint8_t> palette(768);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(63 - i % 64);
    // All four writes go to one folder, so each takes the next name, screen0 to screen3.
    int number = 0;
    for (const Case c : {Case{320, 200, true}, Case{321, 7, false}, Case{1, 3, true}, Case{640, 480, true}}) {
        const std::vector<uint8_t> pixels = Picture(c.width, c.height);
        ASSERT_EQ(shot.Write(pixels, c.width, c.height, c.palette ? palette.data() : nullptr), 1);
        const DecodedPcx pcx =
            DecodePcx(ReadFileAnyCase(shot.folder.path, "screen" + std::to_string(number++) + ".pcx"));
        ASSERT_EQ(pcx.error, "") << c.width << "x" << c.height;
        EXPECT_EQ(pcx.width, c.width);
        EXPECT_EQ(pcx.height, c.height);
        // Bytes per line is the width rounded up to even: 321 gives 322, and 1 gives 2.
        EXPECT_EQ(pcx.bytesPerLine, (c.width + 1) / 2 * 2);
        EXPECT_EQ(pcx.pixels, pixels) << c.width << "x" << c.height;
        for (size_t i = 0; i < 768; ++i)
            ASSERT_EQ(pcx.palette[i], c.palette ? uint8_t(palette[i] * 4) : uint8_t(i / 3)) << i;
    }
}

TEST_F(PcxFile, NamesSkipExistingFilesAndTheCounterOnlyGrows) {
    ShotFixture shot;
    std::filesystem::create_directories(shot.folder.path / "SHOTS");
    // The names on disk are upper case; the writer must still see them as taken.
    for (const char* name : {"SHOTS/SCREEN0.PCX", "SHOTS/SCREEN1.PCX"}) std::ofstream(shot.folder.path / name) << "x";
    const std::vector<uint8_t> pixels(16, 1);
    ASSERT_EQ(shot.Write(pixels, 4, 4, nullptr, "C:\\SHOTS"), 1);
    EXPECT_TRUE(std::filesystem::exists(shot.folder.path / "SHOTS" / "SCREEN2.PCX"));
    std::filesystem::remove(shot.folder.path / "SHOTS" / "SCREEN2.PCX");
    // A trailing backslash should give the same folder. The freed name 2 is not reused: the next
    // shot is 3.
    ASSERT_EQ(shot.Write(pixels, 4, 4, nullptr, "C:\\SHOTS\\"), 1);
    EXPECT_FALSE(std::filesystem::exists(shot.folder.path / "SHOTS" / "SCREEN2.PCX"));
    EXPECT_TRUE(std::filesystem::exists(shot.folder.path / "SHOTS" / "SCREEN3.PCX"));
}

// The names are DOS names: screen0.pcx to screen99.pcx. With all of them
// taken no shot is written, and every try says so on standard error.
TEST_F(PcxFile, WithAHundredShotsPresentEachTrySaysNoNameIsLeft) {
    ShotFixture shot;
    std::filesystem::create_directories(shot.folder.path / "SHOTS");
    for (int n = 0; n < 100; ++n)
        std::ofstream(shot.folder.path / "SHOTS" / ("SCREEN" + std::to_string(n) + ".PCX")) << "x";
    const std::vector<uint8_t> pixels(16, 1);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        testing::internal::CaptureStderr();
        EXPECT_EQ(shot.Write(pixels, 4, 4, nullptr, "C:\\SHOTS"), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        // The message names the directory as given and the whole range of names; it comes out the
        // same on each try.
        EXPECT_EQ(said, "C:\\SHOTS: screen0.pcx to screen99.pcx are taken; no screenshot written\n");
    }
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(shot.folder.path / "SHOTS")) {
        // Every file still holds its single byte, so none of the hundred was overwritten.
        EXPECT_EQ(std::filesystem::file_size(entry.path()), 1u) << entry.path();
        ++files;
    }
    EXPECT_EQ(files, 100u);
}

TEST_F(PcxFile, AFileThatCannotBeCreatedGivesZeroAndTakesNoNumber) {
    ShotFixture shot;
    std::filesystem::create_directories(shot.folder.path / "CDROOT");
    // Drive D is a CD, where the file cannot be created.
    shot.machine.dos().mount('D', (shot.folder.path / "CDROOT").string(), pc::DriveKind::Cd);
    const std::vector<uint8_t> pixels(16, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(shot.Write(pixels, 4, 4, nullptr, "D:\\"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "D:\\screen0.pcx: cannot be created; no screenshot written\n");
    // Zero width and null pixels each give 0. The next good write on C still gets screen0, so none
    // of the failed calls used up a number.
    EXPECT_EQ(shot.Write(pixels, 0, 4, nullptr), 0);
    int16_t nothing = -1;
    RunProgram(shot.machine, [&] { nothing = WritePcxScreenshot(nullptr, 4, 4, nullptr); });
    EXPECT_EQ(nothing, 0);
    EXPECT_EQ(shot.Write(pixels, 4, 4, nullptr), 1);
    EXPECT_FALSE(ReadFileAnyCase(shot.folder.path, "screen0.pcx").empty());
}

// Bytes per line is a 16-bit field: 65534 is the widest image it describes
// (65535 would be rounded up to 65536 and stored as 0).
TEST_F(PcxFile, WidthsUpTo65534AreWritten) {
    // 65535 bytes of one row would round up to 65536, which does not fit in 16 bits; the writer
    // refuses, returns 0 and creates no file.
    ShotFixture shot;
    const std::vector<uint8_t> pixels(65535, 7);
    EXPECT_EQ(shot.Write(pixels, 65535, 1, nullptr), 0);
    EXPECT_TRUE(std::filesystem::is_empty(shot.folder.path));
    ASSERT_EQ(shot.Write(pixels, 65534, 1, nullptr), 1);
    const DecodedPcx pcx = DecodePcx(ReadFileAnyCase(shot.folder.path, "screen0.pcx"));
    ASSERT_EQ(pcx.error, "");
    EXPECT_EQ(pcx.width, 65534);
    EXPECT_EQ(pcx.bytesPerLine, 65534);
    EXPECT_EQ(pcx.pixels, std::vector<uint8_t>(65534, 7));
}

// The largest block the sanitizer's allocator hands out while `body` runs.
// The hook is the sanitizer run-time's: absent in a build without it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                          void (*)(const volatile void*)) __attribute__((weak));
bool g_measuring = false;
size_t g_largest = 0;
// The hook sees every allocation in the process, but it only records sizes while g_measuring is
// set, that is, around the one write.
void NoteAllocation(const volatile void*, size_t size) {
    if (g_measuring && size > g_largest) g_largest = size;
}
void NoteFree(const volatile void*) {}

// The writer holds one coded row at a time, not the coded image.
TEST_F(PcxFile, MemoryDoesNotGrowWithTheImage) {
    if (__sanitizer_install_malloc_and_free_hooks == nullptr) GTEST_SKIP() << "no allocator hooks in this build";
    // Being static, the hooks are installed once per process even if the test runs again; the test
    // takes a non-zero return as installed.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree) != 0;
    ASSERT_TRUE(installed);
    ShotFixture shot;
    constexpr int32_t kWidth = 4000, kHeight = 1000;
    const std::vector<uint8_t> pixels = Picture(kWidth, kHeight);
    int16_t result = -1;
    RunProgram(shot.machine, [&] {
        SetScreenshotDirectory("C:\\");
        g_largest = 0;
        g_measuring = true;
        result = WritePcxScreenshot(pixels.data(), kWidth, kHeight, nullptr);
        g_measuring = false;
    });
    EXPECT_EQ(result, 1);
    // A coded row takes at most twice the width; the coded image would take
    // about twice the pixels.
    EXPECT_LT(g_largest, pixels.size() / 16);
    EXPECT_EQ(DecodePcx(ReadFileAnyCase(shot.folder.path, "screen0.pcx")).pixels, pixels);
}

// The file size limit and the signal it raises belong to the whole process,
// so the case that lowers them runs in a process of its own.
class PcxFileOwnProcess : public PcxFile {};

TEST_F(PcxFileOwnProcess, AFailedWriteGivesZeroAndRemovesThePartialFile) {
    ShotFixture shot;
    const std::vector<uint8_t> pixels = Picture(320, 200);
    // The host refuses files longer than 1000 bytes while the shot is written.
    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    // One coded row of this picture fills much of the 1000 bytes, so the file passes the limit
    // partway through.
    small.rlim_cur = 1000;
    // SIGXFSZ is ignored so the write that passes the limit fails with an error instead of ending
    // the process.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    testing::internal::CaptureStderr();
    const int16_t result = shot.Write(pixels, 320, 200, nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    // The limit and the handler are put back before any check, so a failing expectation cannot
    // leave the process limited.
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(said, "C:\\screen0.pcx: cannot be written; no screenshot written\n");
    // An empty folder shows the partial screen0.pcx was removed after the failed write.
    EXPECT_TRUE(std::filesystem::is_empty(shot.folder.path));
}

}  // namespace
