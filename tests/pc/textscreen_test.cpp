// The text screen of the stand-in PC: the program's standard output in
// the 80 x 25 cells while a text mode is set, the console's control
// characters, scrolling, mode sets, and the cells drawn in a capture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/capture.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "pc/textscreen.h"
#include "pc/vga.h"
#include "tests/pc/pctest.h"

namespace {

using pctest::quiet;
using pctest::video;

TEST(TextScreen, OutputLandsInTheCellsAsTheConsoleWritesIt) {
    struct Row {
        const char* what;
        std::string output;
        std::vector<std::string> rows;  // the first rows afterwards
        int32_t cursorRow, cursorColumn;
    };
    const Row rows[] = {
        {"plain text", "KALIX sound set-up", {"KALIX sound set-up"}, 0, 18},
        {"a line feed starts the next line at its first column", "ab\ncd\n", {"ab", "cd", ""}, 2, 0},
        {"a carriage return goes back over the line", "hello\rJ", {"Jello"}, 0, 1},
        {"a backspace moves back without erasing", "abc\b\bX", {"aXc"}, 0, 2},
        {"a backspace stops at the first column", "\b\bZ", {"Z"}, 0, 1},
        {"a tab writes blanks to the next multiple of 8", "ab\tc\t\td", {"ab      c               d"}, 0, 25},
        {"a bell shows nothing", "a\ab", {"ab"}, 0, 2},
        {"the 81st character starts the next line", std::string(80, 'x') + "y",
         {std::string(80, 'x'), "y"}, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        pc::Machine m(quiet());
        m.run([&] {
            pc::printf("%s", row.output.c_str());
            return 0;
        });
        const pc::TextScreen& text = m.vga().text();
        for (size_t r = 0; r < row.rows.size(); ++r) EXPECT_EQ(text.rowText(int32_t(r)), row.rows[r]) << "row " << r;
        EXPECT_EQ(text.cursorRow(), row.cursorRow);
        EXPECT_EQ(text.cursorColumn(), row.cursorColumn);
        EXPECT_EQ(text.cell(0, 0) >> 8, pc::TextScreen::kLightGrey);
        EXPECT_EQ(m.stdoutText(), row.output) << "standard output keeps everything";
    }
}

TEST(TextScreen, TheTwentySixthLineScrolls) {
    pc::Machine m(quiet());
    m.run([&] {
        for (int n = 1; n <= 25; ++n) pc::printf("line %d\n", n);
        pc::puts("last");
        pc::putchar('!');
        return 0;
    });
    const pc::TextScreen& text = m.vga().text();
    // 27 lines were started: the first two went off the top.
    EXPECT_EQ(text.rowText(0), "line 3");
    EXPECT_EQ(text.rowText(22), "line 25");
    EXPECT_EQ(text.rowText(23), "last");
    EXPECT_EQ(text.rowText(24), "!");
    EXPECT_EQ(text.cursorRow(), 24);
    EXPECT_EQ(text.cell(24, 79), uint16_t{' '} | uint16_t{pc::TextScreen::kLightGrey} << 8)
        << "the new bottom line is blank";
}

TEST(TextScreen, AModeSetClearsItAndGraphicsModesLeaveVideoMemoryAlone) {
    pc::Machine m(quiet());
    m.run([&] {
        pc::Vga& vga = m.vga();
        pc::printf("before");
        video(0x0083);  // bit 7 keeps video memory, and the cells with it
        EXPECT_EQ(vga.text().rowText(0), "before");
        video(0x0013);
        EXPECT_EQ(vga.text().rowText(0), "");
        uint8_t* window = pc::linear(0xA0000, 0x10000);
        for (uint32_t i = 0; i < 0x10000; ++i) window[i] = static_cast<uint8_t>(i * 7);
        vga.syncWindows();
        const std::vector<uint8_t> memory(vga.memory(), vga.memory() + pc::Vga::kMemorySize);
        pc::printf("in graphics\n");
        pc::puts("more");
        vga.syncWindows();
        EXPECT_EQ(std::vector<uint8_t>(vga.memory(), vga.memory() + pc::Vga::kMemorySize), memory);
        EXPECT_EQ(vga.text().rowText(0), "") << "not written while graphics are shown";
        video(0x0003);
        EXPECT_EQ(vga.text().rowText(0), "");
        EXPECT_EQ(vga.text().cursorRow(), 0);
        pc::printf("after");
        EXPECT_EQ(vga.text().rowText(0), "after");
        return 0;
    });
    EXPECT_EQ(m.stdoutText(), "beforein graphics\nmore\nafter");
}

// Whether the program wrote to the text screen since the last mode set,
// step by step: what is printed while a text mode is set counts, an empty
// write and output while graphics are shown do not, and every mode set
// (a VBE one, and one that keeps video memory and the cells) starts again.
TEST(TextScreen, ItKnowsWhetherTextWasWrittenSinceTheLastModeSet) {
    struct Step {
        const char* what;
        uint16_t ax, bx;     // a video BIOS call, or 0
        const char* output;  // else this printed
        bool written;
    };
    const Step steps[] = {
        {"power-on", 0, 0, "", false},
        {"a message at power-on", 0, 0, "Kalix error code: 1\n", true},
        {"the text mode set again", 0x0003, 0, "", false},
        {"an empty write", 0, 0, "", false},
        {"a line feed alone", 0, 0, "\n", true},
        {"mode 13h", 0x0013, 0, "", false},
        {"printed while graphics are shown", 0, 0, "in graphics\n", false},
        {"the text mode, keeping video memory", 0x0083, 0, "", false},
        {"a message", 0, 0, "ERROR #2", true},
        {"a VBE mode", 0x4F02, 0x0101, "", false},
        {"printed in the VBE mode", 0, 0, "x", false},
    };
    pc::Machine m(quiet());
    m.run([&] {
        for (const Step& step : steps) {
            if (step.ax != 0) {
                video(step.ax, step.bx);
            } else {
                pc::printf("%s", step.output);
            }
            EXPECT_EQ(m.vga().textWritten(), step.written) << step.what;
        }
        return 0;
    });
}

// Each art row of a glyph is two pixel rows of its cell, two columns in;
// the descender rows are one pixel row each.
TEST(TextScreen, ACaptureDrawsTheCellsInTheTextColours) {
    pc::Machine m(quiet());
    m.run([&] {
        pc::printf("Hg\n\n T");
        return 0;
    });
    const pc::IndexedFrame frame = pc::captureIndexed(m);
    ASSERT_EQ(frame.width, 720);
    ASSERT_EQ(frame.height, 400);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(frame.palette[i], pc::kTextColours[i]) << i;
    EXPECT_EQ(frame.palette[7], 0xFFAAAAAAu);
    // The cell at row r, column c as rows of '#' (ink) and '.' (paper).
    auto cellArt = [&](int r, int c) {
        std::vector<std::string> art;
        for (int y = 0; y < 16; ++y) {
            std::string line;
            for (int x = 0; x < 9; ++x) {
                const uint8_t pixel = frame.pixels[size_t(r * 16 + y) * 720 + size_t(c * 9 + x)];
                line += pixel == 7 ? '#' : pixel == 0 ? '.' : '?';
            }
            art.push_back(line);
        }
        return art;
    };
    const std::vector<std::string> h = {
        "..#...#..", "..#...#..", "..#...#..", "..#...#..", "..#...#..", "..#...#..", "..#####..", "..#####..",
        "..#...#..", "..#...#..", "..#...#..", "..#...#..", "..#...#..", "..#...#..", ".........", ".........",
    };
    EXPECT_EQ(cellArt(0, 0), h);
    const std::vector<std::string> g = cellArt(0, 1);
    EXPECT_EQ(g[14], "......#..") << "first descender row";
    EXPECT_EQ(g[15], "...###...") << "second descender row";
    EXPECT_EQ(cellArt(2, 1)[0], "..#####..") << "T at row 2, column 1";
    EXPECT_EQ(cellArt(1, 0), std::vector<std::string>(16, ".........")) << "an empty row is black";
}

}  // namespace
