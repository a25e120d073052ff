#include "tools/lib/flightfont.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "pc/glyphart.h"

namespace tools {

using pc::GlyphArt3x5;
using pc::GlyphArt5x7;
using pc::GlyphBitmap;
using pc::GlyphParse;

namespace {

// Sets pixel (x, y) of a record's rows.
void SetPixel(uint8_t* rows, const FlightFontLayout& layout, int32_t x, int32_t y) {
    const int32_t bitsPerRow = layout.rowBytes == 2 ? 8 : 32;
    if (x < 0 || x >= bitsPerRow || y < 0 || y >= layout.lineHeight) return;
    uint8_t* row = rows + y * layout.rowBytes;
    if (layout.rowBytes == 2) {
        row[0] = static_cast<uint8_t>(row[0] | (0x80 >> x));
    } else {
        const int32_t bit = 31 - x;  // little-endian value, bit 31 leftmost
        row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | (1 << (bit % 8)));
    }
}

void PutGlyph(std::vector<uint8_t>& out, const FlightFontLayout& layout, const GlyphBitmap& glyph, int32_t scale) {
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(layout.recordSize), 0);
    uint8_t* record = out.data() + at;
    record[0] = static_cast<uint8_t>(glyph.advance * scale);
    record[1] = static_cast<uint8_t>(layout.lineHeight);
    for (size_t y = 0; y < glyph.rows.size(); ++y) {
        for (size_t x = 0; x < glyph.rows[y].size(); ++x) {
            if (glyph.rows[y][x] != '#') continue;
            for (int32_t dy = 0; dy < scale; ++dy)
                for (int32_t dx = 0; dx < scale; ++dx)
                    SetPixel(record + 2, layout, static_cast<int32_t>(x) * scale + dx,
                             static_cast<int32_t>(y) * scale + dy);
        }
    }
}

// The small fonts are the fonts of the number printer (game/flight/cockpit.h),
// which draws a value in cells of one width, a digit or a blank in each, so
// that a value covers whatever the value before it drew: their digits keep
// the art's whole cell (the "1" is not trimmed to its ink) and their space
// has the digits' advance.
GlyphBitmap SmallFontGlyph(int32_t c, const char* art, const char* zeroArt) {
    if (c < '0' || c > '9') {
        const GlyphBitmap zero = SmallFontGlyph('0', zeroArt, zeroArt);
        return GlyphParse(art, zero.advance);
    }
    GlyphBitmap b;
    const std::string text = art;
    for (size_t start = 0;;) {
        const size_t bar = text.find('|', start);
        b.rows.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    for (const std::string& row : b.rows) b.width = std::max(b.width, static_cast<int32_t>(row.size()));
    b.advance = b.width + 1;
    return b;
}

}  // namespace

FlightFontLayout FlightFontLayoutOf(FlightFont font) {
    switch (font) {
    case FlightFont::Tiny: return {"TINY.FNT", 20, 2, 9, 255};
    case FlightFont::Micro: return {"MICRO.FNT", 12, 2, 5, 255};
    case FlightFont::Tiny64: return {"TINY64.FNT", 170, 8, 21, 234};
    case FlightFont::Micro64: return {"MICRO64.FNT", 74, 8, 9, 255};
    }
    throw std::invalid_argument("unknown flight font");
}

std::vector<uint8_t> FlightFontFile(FlightFont font) {
    const FlightFontLayout layout = FlightFontLayoutOf(font);
    std::vector<uint8_t> out;
    for (int32_t c = 32; c <= layout.lastCharacter; ++c) {
        switch (font) {
        case FlightFont::Tiny: PutGlyph(out, layout, GlyphParse(GlyphArt5x7(c, false), 4), 1); break;
        case FlightFont::Micro: PutGlyph(out, layout, SmallFontGlyph(c, GlyphArt3x5(c), GlyphArt3x5('0')), 1); break;
        case FlightFont::Tiny64: PutGlyph(out, layout, GlyphParse(GlyphArt5x7(c, false), 4), 2); break;
        case FlightFont::Micro64:
            PutGlyph(out, layout, SmallFontGlyph(c, GlyphArt5x7(c, true), GlyphArt5x7('0', true)), 1);
            break;
        }
    }
    return out;
}

}  // namespace tools
