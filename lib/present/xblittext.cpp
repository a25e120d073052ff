// XBlitText: glyphs four pixels a step through a table of writers, and the
// pixel-by-pixel form for characters at the edge of the bitmap.
#include "lib/present/xblittext.h"

#include <algorithm>
#include <array>
#include <utility>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xfont.h"

namespace {

// Writes one group of four pixels at p: ink where the nibble's bits are set
// (bit 3 leftmost), with the shadow to the right and below.
using Writer = void (*)(uint8_t* p, int32_t pitch, uint8_t ink, uint8_t shade);

template <unsigned N>
constexpr bool Set(int i) {
    return ((N >> (3 - i)) & 1u) != 0;
}

template <unsigned N, bool Shadow>
void WriteGroup(uint8_t* p, [[maybe_unused]] int32_t pitch, uint8_t ink, [[maybe_unused]] uint8_t shade) {
    if constexpr (Shadow) {
        for (int i = 0; i < 4; ++i) {
            if (!Set<N>(i)) continue;
            if (i == 3 || !Set<N>(i + 1)) p[i + 1] = shade;
            p[pitch + i] = shade;
        }
    }
    for (int i = 0; i < 4; ++i)
        if (Set<N>(i)) p[i] = ink;
}

template <size_t... I>
constexpr std::array<Writer, 32> MakeWriters(std::index_sequence<I...>) {
    return {{WriteGroup<I % 16, (I >= 16)>...}};
}

constexpr std::array<Writer, 32> kWriters = MakeWriters(std::make_index_sequence<32>{});

// A box of pixels, right and bottom exclusive (a long string's positions
// pass the 16-bit range).
struct Box {
    int64_t left, top, right, bottom;
    bool Inside(const Box& o) const { return left >= o.left && top >= o.top && right <= o.right && bottom <= o.bottom; }
    bool Meets(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
};

// Where a glyph goes and with what.
struct Target {
    uint8_t* pixels;  // the bitmap's pixel (0, 0)
    int32_t pitch;
    Box bounds;  // the bitmap
    uint8_t ink, shade;
    bool shadow;
};

// One glyph's rows: `bytes` bytes of each of `rows` rows, `stride` apart.
struct Glyph {
    const uint8_t* bits;
    int32_t stride, bytes, rows;
};

void DrawFast(const Target& t, const Glyph& g, int64_t x, int64_t y) {
    const unsigned shadow = t.shadow ? 16 : 0;
    uint8_t* row = t.pixels + y * t.pitch + x;
    const uint8_t* bits = g.bits;
    for (int32_t r = 0; r < g.rows; ++r, row += t.pitch, bits += g.stride)
        for (int32_t b = 0; b < g.bytes; ++b) {
            const unsigned byte = bits[b];
            if (byte == 0) continue;
            kWriters[(byte >> 4) + shadow](row + 8 * b, t.pitch, t.ink, t.shade);
            kWriters[(byte & 15) + shadow](row + 8 * b + 4, t.pitch, t.ink, t.shade);
        }
}

void Put(const Target& t, int64_t x, int64_t y, uint8_t value) {
    if (x >= t.bounds.left && x < t.bounds.right && y >= t.bounds.top && y < t.bounds.bottom)
        t.pixels[y * t.pitch + x] = value;
}

// The same writes in the same order as DrawFast, each tested.
void DrawChecked(const Target& t, const Glyph& g, int64_t x, int64_t y) {
    const uint8_t* bits = g.bits;
    for (int32_t r = 0; r < g.rows; ++r, bits += g.stride)
        for (int32_t group = 0; group < 2 * g.bytes; ++group) {
            const unsigned nibble = (group % 2 == 0 ? bits[group / 2] >> 4 : bits[group / 2]) & 15u;
            if (nibble == 0) continue;
            const int64_t gx = x + 4 * group, gy = y + r;
            const auto set = [nibble](int i) { return i < 4 && ((nibble >> (3 - i)) & 1u) != 0; };
            if (t.shadow)
                for (int i = 0; i < 4; ++i) {
                    if (!set(i)) continue;
                    if (!set(i + 1)) Put(t, gx + i + 1, gy, t.shade);
                    Put(t, gx + i, gy + 1, t.shade);
                }
            for (int i = 0; i < 4; ++i)
                if (set(i)) Put(t, gx + i, gy, t.ink);
        }
}

}  // namespace

int16_t XBlitText(const XFont* font, const char* text, int16_t x, int16_t y, int16_t colour) {
    if (font == nullptr || text == nullptr || font->widths == 0 || font->glyphs == 0 || font->count == 0) return x;
    const int32_t widthBytes = XMemHdlSize(font->widths);
    const int32_t glyphBytes = XMemHdlSize(font->glyphs);
    const int32_t stride = font->cellWidth / 8;
    const int32_t perGlyph = font->bytesPerGlyph;
    // Rows that lie inside a glyph's bytes (a font made in code may hold
    // fewer than its height).
    const int32_t rows = stride > 0 ? std::min<int32_t>(font->height, perGlyph / stride) : 0;
    XRect whole{};
    XCanvasGetRect(&whole);
    Target t{XCanvasActivePixels(), XCanvasActivePitch(), Box{0, 0, whole.right, whole.bottom},
             static_cast<uint8_t>(colour), static_cast<uint8_t>(font->shadowColour), font->shadow != 0};
    const int32_t extra = t.shadow ? 1 : 0;
    const auto* widths = static_cast<const uint8_t*>(XMemHdlLock(font->widths));
    const auto* glyphs = static_cast<const uint8_t*>(XMemHdlLock(font->glyphs));
    int64_t at = x;
    for (const auto* k = reinterpret_cast<const uint8_t*>(text); *k != XFONT_END; ++k) {
        if (*k == XFONT_TEXT_COLOUR || *k == XFONT_ALT_COLOUR) {
            t.ink = static_cast<uint8_t>(*k == XFONT_TEXT_COLOUR ? colour : font->altColour);
            continue;
        }
        const int32_t index = int32_t{*k} - font->first;
        if (index < 0 || index >= font->count || index >= widthBytes) continue;
        const int32_t width = widths[index];
        const Glyph g{glyphs + index * perGlyph, stride, std::min((width + 7) / 8, stride), rows};
        if (g.bytes > 0 && g.rows > 0 && t.pixels != nullptr && (index + 1) * perGlyph <= glyphBytes) {
            const Box cells{at, y, at + 8 * g.bytes + extra, y + g.rows + extra};
            if (cells.Inside(t.bounds))
                DrawFast(t, g, at, y);
            else if (cells.Meets(t.bounds))
                DrawChecked(t, g, at, y);
        }
        at += width + font->charSpacing;
    }
    XMemHdlUnlock(font->glyphs);
    XMemHdlUnlock(font->widths);
    return static_cast<int16_t>(at);
}
