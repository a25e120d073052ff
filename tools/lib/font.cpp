/*
 * Writes FONT resources and builds the two demo fonts from shared glyph art. FontEncode checks a
 * Font against every limit before it touches the output, then writes the header, the width table
 * and the bitmaps. FontBytes throws instead of returning false, and DemoFont8 and DemoFont6 feed
 * FromArt, which folds art taller than the font into its last row.
 */
#include "tools/lib/font.h"

#include <stdexcept>

#include "pc/glyphart.h"
#include "tools/lib/lebytes.h"

namespace tools {

using pc::GlyphArt3x5;
using pc::GlyphArt5x7;
using pc::GlyphBitmap;
using pc::GlyphParse;

namespace {

// Sets the message and returns false, so each check ends in a single return.
bool Fail(std::string& error, const std::string& message) {
    error = message;
    return false;
}

// A row or column outside the glyph's strings counts as no ink, so short and missing rows encode
// as zero bits.
bool Ink(const FontGlyph& glyph, size_t row, size_t column) {
    return row < glyph.rows.size() && column < glyph.rows[row].size() && glyph.rows[row][column] == '#';
}

// A font of codes 32 to 126 from glyph art, the rows beyond the height
// folded into the last one.
Font FromArt(int height, int spaceWidth, const char* (*art)(int32_t)) {
    Font font;
    font.first = 32;
    font.cellWidth = 8;
    font.height = height;
    for (int32_t c = 32; c <= 126; ++c) {
        const GlyphBitmap bitmap = GlyphParse(art(c), spaceWidth + 1);
        FontGlyph glyph;
        // Art that parses to no rows, the space, takes spaceWidth; every other glyph takes the
        // parsed width.
        glyph.width = bitmap.rows.empty() ? spaceWidth : bitmap.width;
        for (size_t y = 0; y < bitmap.rows.size(); ++y) {
            // Rows at or past the height are ORed into the last row: at height 6, art row 7 lands
            // in row 5.
            const size_t at = y < size_t(height) ? y : size_t(height) - 1;
            if (glyph.rows.size() <= at) glyph.rows.resize(at + 1);
            std::string& row = glyph.rows[at];
            // New positions are padded with '.', so ink ORed in from earlier rows stays.
            if (row.size() < bitmap.rows[y].size()) row.resize(bitmap.rows[y].size(), '.');
            for (size_t x = 0; x < bitmap.rows[y].size(); ++x)
                if (bitmap.rows[y][x] == '#') row[x] = '#';
        }
        font.glyphs.push_back(glyph);
    }
    return font;
}

const char* Art5x7(int32_t c) { return GlyphArt5x7(c, false); }

}  // namespace

bool FontEncode(const Font& font, std::vector<uint8_t>& out, std::string& error) {
    const size_t count = font.glyphs.size();
    if (count == 0) return Fail(error, "a font needs at least one character");
    // With first 32, at most 224 glyphs fit: the 225th would be code 256.
    if (font.first < 0 || font.first + int(count) > 256) return Fail(error, "characters past code 255");
    if (font.cellWidth <= 0 || font.cellWidth % 8 != 0 || font.cellWidth > 2040)
        return Fail(error, "the cell width must be a multiple of 8 from 8 to 2040");
    if (font.height < 1 || font.height > FONT_MAX_HEIGHT) return Fail(error, "the height must be 1 to 22 rows");
    const size_t rowBytes = size_t(font.cellWidth) / 8;
    for (size_t i = 0; i < count; ++i) {
        const FontGlyph& glyph = font.glyphs[i];
        const std::string which = "character " + std::to_string(font.first + int(i));
        if (glyph.width < 0 || glyph.width > font.cellWidth) return Fail(error, which + ": width above the cell width");
        if (glyph.rows.size() > size_t(font.height)) return Fail(error, which + ": more rows than the height");
        for (size_t y = 0; y < glyph.rows.size(); ++y) {
            if (glyph.rows[y].size() > size_t(font.cellWidth)) return Fail(error, which + ": a row wider than the cell");
            // Only the ink-beyond-width test is skipped; the row and cell limits above still
            // apply.
            if (font.inkBeyondWidth) continue;
            for (size_t x = size_t(glyph.width); x < glyph.rows[y].size(); ++x)
                if (Ink(glyph, y, x)) return Fail(error, which + ": ink beyond its width");
        }
    }
    // The output is cleared only after every check passes, so a refused font leaves out as it was.
    out.clear();
    PutU16(out, uint16_t(font.first));
    PutU16(out, uint16_t(count));
    PutU16(out, uint16_t(font.cellWidth));
    PutU16(out, uint16_t(font.height));
    PutU16(out, 0);
    PutU16(out, 0);
    for (const FontGlyph& glyph : font.glyphs) PutU8(out, uint8_t(glyph.width));
    // Every glyph writes exactly height rows of rowBytes bytes, missing rows as zeros: 95 glyphs
    // at cell 8 and height 8 make 12 + 95 + 760 = 867 bytes.
    for (const FontGlyph& glyph : font.glyphs)
        for (size_t y = 0; y < size_t(font.height); ++y)
            for (size_t b = 0; b < rowBytes; ++b) {
                uint8_t bits = 0;
                for (size_t x = 0; x < 8; ++x)
                    if (Ink(glyph, y, b * 8 + x)) bits = uint8_t(bits | (0x80 >> x));
                PutU8(out, bits);
            }
    return true;
}

std::vector<uint8_t> FontBytes(const Font& font) {
    std::vector<uint8_t> out;
    std::string error;
    if (!FontEncode(font, out, error)) throw std::runtime_error("FONT: " + error);
    return out;
}

Font DemoFont8() { return FromArt(8, 3, Art5x7); }
Font DemoFont6() { return FromArt(6, 2, GlyphArt3x5); }

}  // namespace tools
