/*
 * Draws flight text into the draw target. The setters fill the shared FlightText state, and
 * SelectFlightFont points that state at one loaded font with the record size and line height of
 * the current display mode. The string functions walk a byte string, act on colour codes
 * themselves and hand every other byte to the active video driver's glyph slot. DrvGlyph8 and
 * DrvGlyph32 both end in DrawGlyph, which reads the glyph record with its mode's row width, clips
 * the cell to the text window and the draw target, and moves the cursor, wrapping and erasing to
 * line end as the flags ask. FlightText keeps its own copy of the font pointer and size, so a font
 * must be selected again after FlightFonts change.
 */
#include "game/render/ftext.h"

#include <algorithm>
#include <cstring>

#include "game/render/fixmath.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "lib/platform/xfile.h"

namespace {

constexpr uint8_t kColourCode = 254;
constexpr uint8_t kNewline = 10;
constexpr int32_t kRowBytes320 = 2;
constexpr int32_t kRowBytes640 = 8;

// Starts from the identity so that every entry outside 64..95 maps to itself, then overwrites
// 64..83 with the run 44..63 and 84..95 with the tail.
constexpr std::array<uint8_t, 256> BuildColourRemap() {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    constexpr uint8_t tail[12] = {213, 213, 212, 211, 44, 45, 46, 47, 44, 45, 46, 47};
    for (int i = 0; i < 20; ++i) table[static_cast<size_t>(64 + i)] = static_cast<uint8_t>(44 + i);
    for (int i = 0; i < 12; ++i) table[static_cast<size_t>(84 + i)] = tail[i];
    return table;
}

// Colours below 64 skip the lookup; the table maps them to themselves anyway, so the result is the
// same either way.
uint8_t Remapped(uint8_t colour) { return colour >= 64 ? FlightTextColourRemap[colour] : colour; }

// a..z are shown as A..Z while a font without lower case is selected.
uint8_t ShownCharacter(uint8_t c) {
    // With font number 0 characters pass unchanged. Only SelectFlightFont sets lowerCase, and only
    // for fonts 1 and 2, so any other font number keeps the previous font's setting. Example: 'q'
    // (113) becomes 'Q' (81) under font 2.
    if (FlightText.fontNumber != 0 && FlightText.lowerCase == 0 && c >= 'a' && c <= 'z')
        return static_cast<uint8_t>(c - ('a' - 'A'));
    return c;
}

struct Glyph {
    const uint8_t* rows = nullptr;
    int32_t advance = 0;
    int32_t rowCount = 0;
};

// The record of character c; advance 0 and no rows past the loaded font.
Glyph GlyphOf(uint8_t c, int32_t rowBytes) {
    Glyph g;
    const int32_t size = FlightText.recordSize;
    if (FlightText.font == nullptr || size < 2 || c < 32) return g;
    const int64_t at = int64_t{c - 32} * size;
    if (at + size > FlightText.fontSize) return g;
    const uint8_t* record = FlightText.font + at;
    g.advance = record[0];
    g.rowCount = std::min<int32_t>(record[1], (size - 2) / rowBytes);
    g.rows = record + 2;
    return g;
}

// Rows or columns outside the glyph read as clear, which lets the shadow test look one pixel up
// and left of the cell's first row and column without leaving the record. 320 mode reads 8 columns
// from the row's first byte; 640 mode reads 32 columns from its first four bytes.
bool GlyphBit(const Glyph& g, int32_t row, int32_t column, int32_t rowBytes) {
    if (row < 0 || column < 0 || row >= g.rowCount) return false;
    const uint8_t* r = g.rows + row * rowBytes;
    if (rowBytes == kRowBytes320) return column < 8 && ((r[0] >> (7 - column)) & 1) != 0;
    int32_t at = 0;
    const uint32_t bits = XFileBufGetLong(r, &at);
    return column < 32 && ((bits >> (31 - column)) & 1) != 0;
}

// The line is erased first, while the cursor still marks where the text ended. Then x returns to
// the window's left edge and y moves down by the given amount.
void EndLine(int32_t down) {
    if (FlightText.clearToEol != 0) EraseToLineEnd();
    FlightText.x = FlightText.left;
    FlightText.y = AsInt16(FlightText.y + down);
}

// A newline moves down by the font's line height. A wrap inside a line moves down by the glyph's
// own row count instead. Example: right 320, x 316 and advance 6 give 322 >= 320, so a new line
// starts before the glyph is drawn.
void DrawGlyph(uint8_t c, int32_t rowBytes) {
    FlightTextState& t = FlightText;
    if (c == kNewline) {
        EndLine(t.lineHeight);
        return;
    }
    if (c < 32) return;
    const Glyph g = GlyphOf(ShownCharacter(c), rowBytes);
    if (t.wrap != 0 && t.x + g.advance >= t.right) EndLine(g.rowCount);

    // The cell is one column wider with a shadow, so the shadow pixel right of the last glyph
    // column is written.
    const int32_t cellWidth = g.advance + (t.shadow != 0 ? 1 : 0);
    const int32_t fromColumn = std::max<int32_t>({t.x, t.left, 0});
    const int32_t toColumn = std::min<int32_t>({t.x + cellWidth, t.right, DrawTargetWidth()});
    const int32_t fromRow = std::max<int32_t>(t.y, t.top);
    const int32_t toRow = std::min<int32_t>(t.y + g.rowCount, t.bottom);
    // When the horizontal clip leaves no column, no row is touched at all; rows the draw target
    // does not give are skipped.
    for (int32_t y = fromRow; y < toRow && fromColumn < toColumn; ++y) {
        uint8_t* line = DrawTargetRow(y, false);
        if (line == nullptr) continue;
        const int32_t j = y - t.y;
        for (int32_t x = fromColumn; x < toColumn; ++x) {
            const int32_t i = x - t.x;
            // Each pixel takes the first that applies: a glyph bit gives the foreground, a glyph
            // bit up and left gives the shadow, an opaque cell gives the background; otherwise the
            // pixel stays as it is.
            if (GlyphBit(g, j, i, rowBytes)) {
                line[x] = t.foreground;
            } else if (t.shadow != 0 && GlyphBit(g, j - 1, i - 1, rowBytes)) {
                line[x] = t.shadowColour;
            } else if (t.opaque != 0) {
                line[x] = t.background;
            }
        }
    }

    // The cursor moves by the advance, not the cell width, so the next glyph's cell covers the
    // shadow column.
    t.x = AsInt16(t.x + g.advance);
    if (t.wrap != 0 && t.x >= t.right) EndLine(g.rowCount);
}

// The row width of the current display mode, so that width measuring reads records the same way
// the active driver draws them.
int32_t RowBytes() { return FlightDisplay.currentMode == kFlightMode640 ? kRowBytes640 : kRowBytes320; }

}  // namespace

FlightTextState FlightText;
FlightFontData FlightFonts[2];
const std::array<uint8_t, 256> FlightTextColourRemap = BuildColourRemap();
char StrBuf[kStrBufSize] = {};

void SetTextPos(int16_t x, int16_t y) {
    FlightText.x = x;
    FlightText.y = y;
}

void SetTextWindow(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    FlightText.left = left;
    FlightText.top = top;
    FlightText.right = right;
    FlightText.bottom = bottom;
}

void SetTextColor(uint8_t colour) { FlightText.foreground = Remapped(colour); }
void SetTextBackColor(uint8_t colour) { FlightText.background = Remapped(colour); }
void SetTextShadowColor(uint8_t colour) { FlightText.shadowColour = Remapped(colour); }
void SetTextWrap(uint16_t flag) { FlightText.wrap = flag; }
void SetTextClearToEol(uint16_t flag) { FlightText.clearToEol = flag; }
void SetTextOpaque(uint8_t flag) { FlightText.opaque = flag; }

// The display mode is read only here, so after the mode changes the font must be selected again to
// match the driver's row width. Example: font 2 in 640x480 gives 74-byte records and line height
// 9.
void SelectFlightFont(uint8_t n) {
    if (n == 1 || n == 2) {
        const bool large = FlightDisplay.currentMode == kFlightMode640;
        const FlightFontData& data = FlightFonts[n - 1];
        FlightText.font = data.data;
        FlightText.fontSize = data.size;
        if (n == 1) {
            FlightText.recordSize = large ? 170 : 20;
            FlightText.lineHeight = large ? 21 : 9;
        } else {
            FlightText.recordSize = large ? 74 : 12;
            FlightText.lineHeight = large ? 9 : 5;
        }
        FlightText.lowerCase = n == 1 ? 1 : 0;
    }
    FlightText.fontNumber = n;
}

// ------------------------------------------------------------------ string buffer

void StrBufSet(const char* s) {
    // Clearing first and then appending cuts a string longer than 39 characters to its first 39.
    StrBuf[0] = 0;
    StrBufAppend(s);
}

void StrBufAppend(const char* s) {
    if (s == nullptr) return;
    // The existing length is counted at most to 39, and copying stops at 39 characters, so the
    // terminator always lands inside the buffer. Example: with 35 characters held, appending
    // "ABCDEFG" keeps "ABCD".
    size_t length = strnlen(StrBuf, kStrBufSize - 1);
    while (*s != 0 && length < kStrBufSize - 1) StrBuf[length++] = *s++;
    StrBuf[length] = 0;
}

void StrBufAppendChar(char c) {
    // A zero character makes an empty string, so nothing is appended.
    const char s[2] = {c, 0};
    StrBufAppend(s);
}

// ------------------------------------------------------------------ strings

void DrawFlightText(const char* s) {
    // A 254 directly before the terminator ends the string without reading past it. Bytes 16 and
    // up go to the driver's glyph slot.
    if (s == nullptr) return;
    const auto* p = reinterpret_cast<const uint8_t*>(s);
    while (*p != 0) {
        const uint8_t b = *p++;
        if (b == kColourCode) {
            if (*p == 0) return;
            FlightText.foreground = Remapped(*p++);
        } else if (b >= 1 && b <= 15) {
            FlightText.foreground = b;
        } else {
            ActiveVideoDriver.glyph(b);
        }
    }
}

int32_t FlightTextWidth(const char* s) {
    if (s == nullptr) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(s);
    int32_t width = 0;
    while (*p != 0 && *p != kNewline) {
        const uint8_t b = *p++;
        if (b == kColourCode) {
            if (*p == 0) break;
            ++p;
        } else if (b >= 32) {
            // Only byte 0 of each record (the advance) is used, so the row width passed here does
            // not change the result.
            width += GlyphOf(ShownCharacter(b), RowBytes()).advance;
        }
    }
    return width;
}

void DrawFlightTextCentred(const char* s) {
    // Example: window 0..320 and width 100 give middle 160 and x = 110; the integer halving drops
    // odd remainders.
    const int32_t middle = (FlightText.left + FlightText.right) / 2;
    FlightText.x = AsInt16(std::max<int32_t>(middle - FlightTextWidth(s) / 2, FlightText.left));
    DrawFlightText(s);
}

void DrawFlightTextRight(const char* s) {
    // Example: right 320 and width 100 give x = 218.
    const int32_t x = std::max<int32_t>(FlightText.right - FlightTextWidth(s) - 2, 0);
    FlightText.x = AsInt16(std::max<int32_t>(x, FlightText.left));
    DrawFlightText(s);
}

// ------------------------------------------------------------------ glyph slots

void DrvGlyph8(uint8_t c) { DrawGlyph(c, kRowBytes320); }
void DrvGlyph32(uint8_t c) { DrawGlyph(c, kRowBytes640); }

// The window returns to 0, 0, 320, 200 with opaque cells and no font selected; the font pointers
// are forgotten, so fonts must be loaded and selected again before text draws anything.
void ResetFlightTextState() {
    FlightText = FlightTextState{};
    FlightFonts[0] = FlightFontData{};
    FlightFonts[1] = FlightFontData{};
    std::memset(StrBuf, 0, sizeof(StrBuf));
}
