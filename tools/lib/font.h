// FONT resources of the presentation library, written by the data tools.
//
// Layout (little-endian):
//   0       2      first character code f
//   2       2      character count n
//   4       2      cell width in bits c (a multiple of 8)
//   6       2      height h in rows (1 to 22)
//   8       2      reserved, 0
//   10      2      reserved, 0
//   12      n      width of each character in pixels, character f first
//   12+n    n*h*c/8  glyphs in the same order: h rows of c / 8 bytes, one
//                  bit a pixel, the most significant bit leftmost
// A set bit is ink. The library draws the first ceil(width / 8) bytes of
// every row, so ink beyond a character's width inside those bytes shows;
// the writer refuses it unless asked to keep it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

struct FontGlyph {
    int width = 0;                  // 0 to the cell width
    std::vector<std::string> rows;  // at most h rows of at most c characters: '#' ink, anything else none
};

struct Font {
    int first = 32;
    int cellWidth = 8;
    int height = 8;
    std::vector<FontGlyph> glyphs;  // characters first, first + 1, ...
    bool inkBeyondWidth = false;    // keep ink right of a glyph's width
};

constexpr int FONT_MAX_HEIGHT = 22;
constexpr int FONT_HEADER_BYTES = 12;

// The resource's bytes; false with a message for no glyphs, characters past
// 255, a cell width of 0 or not a multiple of 8, a height outside 1 to 22, a
// width above the cell width, a glyph larger than its cell, or (unless
// allowed) ink beyond a width.
bool FontEncode(const Font& font, std::vector<uint8_t>& out, std::string& error);
// The same, throwing std::runtime_error on a bad font (for fonts made in code).
std::vector<uint8_t> FontBytes(const Font& font);

// The demo fonts, codes 32 to 126 in cells 8 wide, each character as wide
// as its ink (the space 3 and 2): "font8" of 8 rows from the 5x7 glyph art
// (descenders folded into row 7), "font6" of 6 rows from the 3x5 art
// (upper case only, row 5 empty).
Font DemoFont8();
Font DemoFont6();

}  // namespace tools
