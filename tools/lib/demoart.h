// Pictures drawn in code for the demo's screens: an indexed picture with
// plates, discs, frames and words of our 5x7 font, the cels and film actors
// made from it, and the colours of the standard palette they use.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/glyphart.h"
#include "tools/lib/cel.h"
#include "tools/lib/film.h"

namespace tools::demoart {

// Colours of the standard palette: the text-mode colours, the grey ramp
// 16..31 and the hue ramps 69 + 11 h + s (hues 0..13 stay clear of the
// map's ramps at 224..255).
inline constexpr int kBlack = 0, kDarkBlue = 1, kGreen = 2, kDarkRed = 4, kDarkPurple = 5;
inline constexpr int kLightBlue = 9, kLightGreen = 10, kLightRed = 12, kLightPurple = 13, kYellow = 14, kWhite = 15;
inline int Grey(int k) { return 16 + std::clamp(k, 0, 15); }
inline int Hue(int hue, int shade) { return 69 + hue * 11 + std::clamp(shade, 0, 10); }

// A rectangle of the screen, right and bottom exclusive.
struct Box {
    int left, top, right, bottom;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// An indexed picture drawn in code; coordinates are the picture's own.
class Art {
public:
    Art(int width, int height, int fill = 0) {
        p_.width = width;
        p_.height = height;
        p_.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), static_cast<uint8_t>(fill));
    }
    // The picture's (0, 0) at (left, top) of the cel's origin.
    Art& Origin(int left, int top) {
        p_.left = left;
        p_.top = top;
        return *this;
    }
    void Dot(int x, int y, int colour) {
        if (x < 0 || y < 0 || x >= p_.width || y >= p_.height) return;
        p_.pixels[static_cast<size_t>(y) * static_cast<size_t>(p_.width) + static_cast<size_t>(x)] =
            static_cast<uint8_t>(colour);
    }
    int Pixel(int x, int y) const {
        return p_.pixels[static_cast<size_t>(y) * static_cast<size_t>(p_.width) + static_cast<size_t>(x)];
    }
    // Right and bottom exclusive.
    void Fill(int left, int top, int right, int bottom, int colour) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) Dot(x, y, colour);
    }
    void Frame(int left, int top, int right, int bottom, int colour) {
        for (int x = left; x < right; ++x) Dot(x, top, colour), Dot(x, bottom - 1, colour);
        for (int y = top; y < bottom; ++y) Dot(left, y, colour), Dot(right - 1, y, colour);
    }
    // A raised plate: light top and left, dark bottom and right.
    void Plate(int left, int top, int right, int bottom, int face) {
        Fill(left, top, right, bottom, face);
        for (int x = left; x < right; ++x) Dot(x, top, Grey(13)), Dot(x, bottom - 1, Grey(3));
        for (int y = top; y < bottom; ++y) Dot(left, y, Grey(13)), Dot(right - 1, y, Grey(3));
    }
    void Disc(int cx, int cy, int r, int colour) {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Dot(x, y, colour);
    }
    // Words of our 5x7 font (upper case) with their top-left at (x, y).
    void Text(const std::string& words, int x, int y, int colour) {
        for (char c : words) {
            const pc::GlyphBitmap g = pc::GlyphParse(pc::GlyphArt5x7(static_cast<unsigned char>(c), true), 3);
            for (size_t row = 0; row < g.rows.size(); ++row)
                for (size_t col = 0; col < g.rows[row].size(); ++col)
                    if (g.rows[row][col] == '#') Dot(x + static_cast<int>(col), y + static_cast<int>(row), colour);
            x += g.advance;
        }
    }
    static int TextWidth(const std::string& words) {
        int width = 0;
        for (char c : words) width += pc::GlyphParse(pc::GlyphArt5x7(static_cast<unsigned char>(c), true), 3).advance;
        return width;
    }
    // The words centred in the rectangle.
    void TextIn(const std::string& words, int left, int top, int right, int bottom, int colour) {
        Text(words, left + (right - left - TextWidth(words)) / 2, top + (bottom - top - 7) / 2, colour);
    }
    const CelPicture& Picture() const { return p_; }

private:
    CelPicture p_;
};

inline std::vector<uint8_t> Opaque(const Art& art) { return DeltBytes(art.Picture(), CelOptions{-1, CelPacking::Smaller}); }
inline std::vector<uint8_t> Keyed(const Art& art) { return DeltBytes(art.Picture()); }
inline std::vector<uint8_t> OpaqueCel(const Art& art) { return CelBytes(art.Picture(), CelOptions{-1, CelPacking::Smaller}); }
inline std::vector<uint8_t> KeyedCel(const Art& art) { return CelBytes(art.Picture()); }

inline FilmBlock Actor(const char* type, const std::string& name, const FilmStream& stream) {
    return FilmBlock{type, name, kFilmKindActor, stream.Bytes()};
}

// An actor at (x, y) on `layer` with user words A and B, shown or not.
inline FilmStream Placed(int16_t x, int16_t y, int16_t layer, int16_t a = 0, int16_t b = 0, int16_t show = 1) {
    FilmStream s;
    s.Frame(0).Position(x, y).Layer(layer);
    if (a != 0) s.UserA(a);
    if (b != 0) s.UserB(b);
    return s.Show(show).End();
}

}  // namespace tools::demoart
