/*
 * Keeps the 80 x 25 grid of character and attribute cells, fills it through write() byte by byte
 * with a cursor that wraps at the last column and scrolls at the last row, and renders it into
 * colour-number pixels. Glyph masks for all 256 bytes are built from the art the first time draw()
 * runs and reused afterwards. draw() reads only the cells, so it may run between writes at any
 * point.
 */
#include "pc/textscreen.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "pc/glyphart.h"

namespace pc {

const uint32_t kTextColours[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF, 0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

namespace {

constexpr uint16_t kBlank = uint16_t{' '} | uint16_t{TextScreen::kLightGrey} << 8;
constexpr int32_t kGlyphLeft = 2;
constexpr int32_t kBodyRows = 7;

// A character's ink as one bit mask per pixel row of its cell (bit x for
// column x).
using CellGlyph = std::array<uint16_t, TextScreen::kCellHeight>;

// Art rows are split by '|', and each '#' at art column x sets bit x + 2, dropped past column 8.
// Art rows 0 to 6 fill two pixel rows each (art row 3 gives rows 6 and 7), later rows one each
// (art row 7 gives row 14), and rows past 15 are dropped.
CellGlyph MakeGlyph(int32_t c) {
    CellGlyph glyph{};
    const char* art = GlyphArt5x7(c, false);
    int32_t row = 0, x = 0;
    for (const char* p = art; *p != 0; ++p) {
        if (*p == '|') {
            ++row;
            x = 0;
            continue;
        }
        if (*p == '#' && x + kGlyphLeft < TextScreen::kCellWidth) {
            const uint16_t bit = static_cast<uint16_t>(1u << (x + kGlyphLeft));
            if (row < kBodyRows) {
                glyph[size_t(row) * 2] |= bit;
                glyph[size_t(row) * 2 + 1] |= bit;
            } else if (kBodyRows * 2 + (row - kBodyRows) < TextScreen::kCellHeight) {
                glyph[size_t(kBodyRows * 2 + (row - kBodyRows))] |= bit;
            }
        }
        ++x;
    }
    return glyph;
}

// Every byte's glyph, made once from the art.
const std::array<CellGlyph, 256>& Glyphs() {
    // A function-local static, so the table is built on the first call only; bytes 0 and space get
    // no ink without consulting the art.
    static const std::array<CellGlyph, 256> glyphs = [] {
        std::array<CellGlyph, 256> all{};
        for (int32_t c = 0; c < 256; ++c) all[size_t(c)] = (c == 0 || c == ' ') ? CellGlyph{} : MakeGlyph(c);
        return all;
    }();
    return glyphs;
}

}  // namespace

void TextScreen::clear() {
    std::fill(std::begin(cells_), std::end(cells_), kBlank);
    row_ = column_ = 0;
}

uint16_t TextScreen::cell(int32_t row, int32_t column) const {
    // Cells outside the grid read as a blank rather than failing.
    if (row < 0 || row >= kRows || column < 0 || column >= kColumns) return kBlank;
    return cells_[row * kColumns + column];
}

std::string TextScreen::rowText(int32_t row) const {
    std::string text;
    for (int32_t column = 0; column < kColumns; ++column) text += static_cast<char>(cell(row, column) & 0xFF);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

void TextScreen::write(const char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) put(data[i]);
}

void TextScreen::newLine() {
    column_ = 0;
    if (++row_ < kRows) return;
    row_ = kRows - 1;
    // Rows 1 to 24 move up one row and the bottom row is blanked, while the cursor stays on the
    // last row.
    std::memmove(cells_, cells_ + kColumns, sizeof(uint16_t) * size_t(kColumns) * size_t(kRows - 1));
    std::fill(cells_ + kColumns * (kRows - 1), cells_ + kColumns * kRows, kBlank);
}

void TextScreen::put(char c) {
    switch (c) {
    case '\n': newLine(); return;
    case '\r': column_ = 0; return;
    case '\b':
        if (column_ > 0) --column_;
        return;
    case '\t':
        // The do-while writes at least one blank: from column 3 five blanks reach column 8, and
        // from column 8 eight blanks reach 16.
        do {
            put(' ');
        } while (column_ % 8 != 0);
        return;
    case '\a': return;
    default: break;
    }
    cells_[row_ * kColumns + column_] = static_cast<uint16_t>(uint8_t(c) | uint16_t{kLightGrey} << 8);
    if (++column_ == kColumns) newLine();
}

void TextScreen::draw(uint8_t* pixels, int32_t pitch) const {
    const std::array<CellGlyph, 256>& glyphs = Glyphs();
    for (int32_t row = 0; row < kRows; ++row) {
        for (int32_t column = 0; column < kColumns; ++column) {
            const uint16_t value = cells_[row * kColumns + column];
            const CellGlyph& glyph = glyphs[value & 0xFF];
            const auto ink = static_cast<uint8_t>((value >> 8) & 0x0F);
            // Bit 7 of the attribute is left out, so the paper is one of colours 0 to 7.
            const auto paper = static_cast<uint8_t>((value >> 12) & 0x07);
            uint8_t* cell = pixels + ptrdiff_t(row) * kCellHeight * pitch + ptrdiff_t(column) * kCellWidth;
            for (int32_t y = 0; y < kCellHeight; ++y) {
                uint8_t* line = cell + ptrdiff_t(y) * pitch;
                const uint16_t bits = glyph[size_t(y)];
                for (int32_t x = 0; x < kCellWidth; ++x) line[x] = (bits >> x) & 1u ? ink : paper;
            }
        }
    }
}

}  // namespace pc
