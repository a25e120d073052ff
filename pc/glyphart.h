// The glyph art of our own bitmap fonts, shared by the flight fonts and the
// presentation library's FONT resources that the data tools write, and by
// the stand-in PC's text screen. Art is a text of rows separated by
// '|', '#' a set pixel, the leftmost character the leftmost pixel.
//
// The 5x7 font is proportional, with descenders: rows 0 to 6 hold the body,
// rows 7 and 8 the descenders of g, j, p, q, y and the comma. The 3x5 font
// has upper case only (a to z give A to Z). Characters without a glyph of
// their own (outside 32 to 126) show a hollow box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// A glyph as rows of pixels, trimmed on the left: the width of its ink and
// its advance (width + 1; a glyph without ink advances by spaceAdvance).
struct GlyphBitmap {
    std::vector<std::string> rows;
    int32_t width = 0;
    int32_t advance = 0;
};

GlyphBitmap GlyphParse(const char* art, int32_t spaceAdvance);
// The art of character c in the 5x7 font (its upper case only when asked).
const char* GlyphArt5x7(int32_t c, bool upperOnly);
const char* GlyphArt3x5(int32_t c);

}  // namespace pc
