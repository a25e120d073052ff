// The text screen of mode 03h: 80 x 25 character cells, each a character
// byte and an attribute byte (foreground colour in bits 0-3, background in
// bits 4-6), kept by the VGA. While a text mode is set the program's
// standard output is written here as the DOS console writes it: a line
// feed starts the next line at its first column (the run-time's text-mode
// output turns it into CR LF), a carriage return goes back to the first
// column, a backspace moves one column left without erasing (not past the
// first), a tab writes blanks up to the next column that is a multiple of
// 8, a bell is not shown; every other byte is put in the cell at the cursor
// in light grey on black. Writing past the last column continues on the
// next line; a line below the last scrolls the screen up by one line.
//
// Drawn, it is 720 x 400 pixels of 9 x 16 pixel cells: the 5 x 7 glyph art
// of our fonts (pc/glyphart.h) two columns in from the cell's left, each art
// row two pixels high, the two descender rows one pixel each; the pixels
// are the colour numbers 0 to 15 of kTextColours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// The sixteen colours of the text attributes, 0xFFRRGGBB.
extern const uint32_t kTextColours[16];

class TextScreen {
public:
    static constexpr int32_t kColumns = 80;
    static constexpr int32_t kRows = 25;
    static constexpr int32_t kCellWidth = 9;
    static constexpr int32_t kCellHeight = 16;
    static constexpr int32_t kWidth = kColumns * kCellWidth;
    static constexpr int32_t kHeight = kRows * kCellHeight;
    static constexpr uint8_t kLightGrey = 0x07;  // the attribute of written text

    TextScreen() { clear(); }
    // Blanks on light grey, the cursor in the top left corner.
    void clear();
    void write(const char* data, size_t n);

    // Character in the low byte, attribute in the high byte.
    uint16_t cell(int32_t row, int32_t column) const;
    // The characters of a row, without the blanks at its end.
    std::string rowText(int32_t row) const;
    int32_t cursorRow() const { return row_; }
    int32_t cursorColumn() const { return column_; }

    // The cells as colour numbers into kWidth x kHeight pixels, `pitch`
    // bytes a row.
    void draw(uint8_t* pixels, int32_t pitch) const;

private:
    void put(char c);
    void newLine();

    uint16_t cells_[kRows * kColumns] = {};
    int32_t row_ = 0;
    int32_t column_ = 0;
};

}  // namespace pc
