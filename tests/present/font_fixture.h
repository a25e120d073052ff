// The test ground of the fonts: the present test ground with fonts made by
// the data tools' writer (tools/lib/font.h), registered and loaded into
// slots, and a reference drawing of a string worked out pixel by pixel from
// the writer's glyph rows, to hold the library's drawing against.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lib/present/xfont.h"
#include "tests/present/present_fixture.h"
#include "tests/support/checks.h"
#include "tools/lib/font.h"

namespace fonttest {

// A picture of pixels as the canvas holds them, row after row.
struct Canvas {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    Canvas(int w, int h, uint8_t fill) : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    void Put(int x, int y, uint8_t v) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * size_t(width) + size_t(x)] = v;
    }
};

struct Ink {
    uint8_t colour = 15;
    uint8_t alt = 2;
    uint8_t shade = 16;
    bool shadow = false;
    int spacing = 1;
};

inline bool Bit(const tools::FontGlyph& g, int x, int y) {
    return y < int(g.rows.size()) && x < int(g.rows[size_t(y)].size()) && g.rows[size_t(y)][size_t(x)] == '#';
}

// The string as the library is to draw it: each character's first
// ceil(width / 8) bytes of every row in groups of four, the shadow right
// (unless that pixel of the group is ink) and below, ink last in each
// group; groups, rows and characters in order. Answers x + the advance.
inline int Render(Canvas& c, const tools::Font& font, const std::string& text, int x, int y, const Ink& ink) {
    uint8_t colour = ink.colour;
    for (unsigned char k : text) {
        if (k == 0) break;
        if (k == 1 || k == 2) {
            colour = k == 1 ? ink.colour : ink.alt;
            continue;
        }
        const int index = int(k) - font.first;
        if (index < 0 || index >= int(font.glyphs.size())) continue;
        const tools::FontGlyph& g = font.glyphs[size_t(index)];
        const int columns = (g.width + 7) / 8 * 8;
        for (int row = 0; row < font.height; ++row)
            for (int group = 0; group < columns; group += 4) {
                for (int i = 0; i < 4 && ink.shadow; ++i) {
                    if (!Bit(g, group + i, row)) continue;
                    if (i == 3 || !Bit(g, group + i + 1, row)) c.Put(x + group + i + 1, y + row, ink.shade);
                    c.Put(x + group + i, y + row + 1, ink.shade);
                }
                for (int i = 0; i < 4; ++i)
                    if (Bit(g, group + i, row)) c.Put(x + group + i, y + row, colour);
            }
        x += g.width + ink.spacing;
    }
    return x;
}

class FontFixture : public presenttest::PresentFixture {
protected:
    // The font as a FONT resource of that name in a container of its own.
    XResFile* RegisterFont(const std::string& name, const std::vector<uint8_t>& bytes) {
        return RegisterOne("FONT", name, bytes);
    }
    // Written, registered, loaded into the slot and selected.
    void Load(const tools::Font& font, int16_t slot, const std::string& name = "font") {
        RegisterFont(name, tools::FontBytes(font));
        ASSERT_EQ(XFontLoad(name.c_str(), slot), 1) << name;
        XFontSelect(slot);
    }
    // The front canvas filled with one value, clip lifted.
    static void Clear(uint8_t v) {
        XCanvasResetClip();
        XRect whole{};
        XCanvasGetRect(&whole);
        XPaintFillRect(&whole, v);
    }
    static std::vector<uint8_t> Front() { return Pixels(XCanvasGetFront()); }
    // A body ends the program through a check of XFONT.C with that code.
    void ExpectFontCheck(const char* what, int16_t code, const std::function<void()>& body) {
        EXPECT_TRUE(checktest::EndsWithCheck(*machine, code, body)) << what;
        const XLibFailure failure = XLibLastFailure();
        EXPECT_STREQ(failure.module != nullptr ? failure.module : "", "XFONT.C") << what;
        checkEnded = true;
    }
};

// A glyph of text rows, as wide as said.
inline tools::FontGlyph Glyph(int width, std::vector<std::string> rows) { return tools::FontGlyph{width, rows}; }

}  // namespace fonttest
