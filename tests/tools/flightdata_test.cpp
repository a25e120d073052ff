// The writers of the flight fonts and vga.pac, and their place in the demo
// data set.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_flight.h"
#include "tools/lib/flightfont.h"
#include "tools/lib/flightpal.h"
#include "tests/support/programstate.h"

namespace {

bool PixelSet(const uint8_t* rows, const tools::FlightFontLayout& layout, int32_t x, int32_t y) {
    // Each glyph row starts rowBytes bytes after the last. With 2-byte rows only the first byte is
    // tested, so x runs over 8 pixels and x = 0 is its top bit 0x80. Other rows join four bytes
    // little-endian, so x = 0 is bit 31, the top bit of row[3].
    const uint8_t* row = rows + y * layout.rowBytes;
    if (layout.rowBytes == 2) return ((row[0] << x) & 0x80) != 0;
    const uint32_t v = uint32_t(row[0]) | uint32_t(row[1]) << 8 | uint32_t(row[2]) << 16 | uint32_t(row[3]) << 24;
    return ((v << x) & 0x80000000u) != 0;
}

class FlightFontsTest : public ProgramStateTest {};

TEST_F(FlightFontsTest, RecordsFitTheFlightsBuffersAndTheirAdvances) {
    struct Case {
        tools::FlightFont font;
        int32_t bound;  // bytes the flight reads the font into
        bool lowerCase;
    };
    for (const Case c : {Case{tools::FlightFont::Tiny, 34600, true}, Case{tools::FlightFont::Micro, 20600, false},
                         Case{tools::FlightFont::Tiny64, 34600, true}, Case{tools::FlightFont::Micro64, 20600, false}}) {
        const tools::FlightFontLayout layout = tools::FlightFontLayoutOf(c.font);
        const std::vector<uint8_t> file = tools::FlightFontFile(c.font);
        SCOPED_TRACE(layout.fileName);
        // There is one record per code from 32 to lastCharacter, so a lastCharacter of 126 gives
        // 95 records.
        ASSERT_EQ(file.size(), size_t(layout.lastCharacter - 31) * size_t(layout.recordSize));
        // The bound is the buffer the flight reads the font into, so a larger file would overrun
        // it.
        EXPECT_LE(int32_t(file.size()), c.bound);
        // A record is two leading bytes (advance, then height) followed by lineHeight rows of
        // rowBytes each.
        EXPECT_EQ(layout.recordSize, 2 + layout.lineHeight * layout.rowBytes);
        // This matches PixelSet: 2-byte rows are scanned over 8 pixels, and any other width over
        // 32.
        const int32_t bitsPerRow = layout.rowBytes == 2 ? 8 : 32;
        for (int32_t ch = 32; ch <= layout.lastCharacter; ++ch) {
            const uint8_t* record = &file[size_t(ch - 32) * size_t(layout.recordSize)];
            ASSERT_EQ(record[1], layout.lineHeight) << ch;
            ASSERT_GT(record[0], 0) << ch;
            int32_t pixels = 0;
            for (int32_t y = 0; y < layout.lineHeight; ++y) {
                for (int32_t x = 0; x < bitsPerRow; ++x) {
                    if (!PixelSet(record + 2, layout, x, y)) continue;
                    ++pixels;
                    // A lit pixel at column x needs an advance above x, so ink never spills into
                    // the next character.
                    ASSERT_LT(x, record[0]) << "character " << ch << " reaches past its advance";
                }
            }
            // Only the space may be blank, and the space must be blank.
            EXPECT_EQ(pixels == 0, ch == ' ') << ch;
        }
        // This copies one character's whole record, so two characters can be compared byte for
        // byte.
        const auto record = [&](char ch) {
            const size_t at = size_t(uint8_t(ch) - 32) * size_t(layout.recordSize);
            return std::vector<uint8_t>(file.begin() + long(at), file.begin() + long(at) + layout.recordSize);
        };
        // Fonts without lower case must store 'g' exactly as 'G'. Fonts with lower case must store
        // it differently.
        EXPECT_EQ(record('g') != record('G'), c.lowerCase);
    }
}

class FlightPaletteTest : public ProgramStateTest {};

TEST_F(FlightPaletteTest, HoldsTheFlightEntriesWithBackgroundAndStars) {
    const std::vector<uint8_t> pac = tools::FlightPaletteFile();
    ASSERT_EQ(pac.size(), size_t(tools::kFlightPaletteCount) * 3);
    // Each colour component must lie in the six-bit range 0 to 63.
    for (uint8_t v : pac) ASSERT_LE(v, 63);
    // Entries are indexed by palette number, counted from kFlightPaletteFirst.
    auto entry = [&](int i) { return &pac[size_t(i - tools::kFlightPaletteFirst) * 3]; };
    EXPECT_EQ(entry(251)[0] + entry(251)[1] + entry(251)[2], 0);
    // Entry 251 is black. The first component then rises strictly from 252 to 255 and reaches 63
    // at 255.
    for (int i = 252; i < 255; ++i) EXPECT_LT(entry(i)[0], entry(i + 1)[0]) << i;
    EXPECT_EQ(entry(255)[0], 63);
}

class FlightDemoData : public ProgramStateTest {};

TEST_F(FlightDemoData, FontsAndPaletteLieInBothDataDirectories) {
    ScratchDir dir;
    tools::DemoTree tree = tools::DemoTreeCreate(dir.path);
    tools::DemoWriteFlightData(tree);
    for (const auto& root : {tree.install, tree.cd}) {
        for (const char* name : {"TINY.FNT", "MICRO.FNT", "TINY64.FNT", "MICRO64.FNT", "VGA.PAC"})
            EXPECT_TRUE(std::filesystem::is_regular_file(root / name)) << (root / name);
    }
    // 576 bytes is 192 three-byte entries.
    EXPECT_EQ(std::filesystem::file_size(tree.install / "VGA.PAC"), 576u);
    // Five files in each of the two directories give ten written files.
    EXPECT_EQ(tree.written.size(), 10u);
}

}  // namespace
