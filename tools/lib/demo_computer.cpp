// The pilot's computer's art: COMPUTER.PQD and AWARDS.PQD, and the award
// sets of the tests.
#include "tools/lib/demo_computer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "pc/glyphart.h"

namespace tools {

namespace {

// A picture painted in screen coordinates; pixels left 0 are transparent.
class Painter {
public:
    // The picture keeps its screen position in left and top, so every drawing call below takes
    // screen coordinates. The pixel buffer's size is computed in size_t, so a wide picture's width
    // times height cannot overflow int.
    Painter(int left, int top, int width, int height) {
        picture_.left = left;
        picture_.top = top;
        picture_.width = width;
        picture_.height = height;
        picture_.pixels.assign(size_t(width) * size_t(height), 0);
    }

    void Put(int x, int y, int colour) {
        // Shifts screen coordinates into the picture and silently drops anything outside it, so
        // shapes may overhang the bounds. For example, in Arm's Painter(0, 84, 80, 116), Put(10,
        // 90) lands on row 6, column 10. The colour is truncated to a byte.
        const int cx = x - picture_.left, cy = y - picture_.top;
        if (cx < 0 || cy < 0 || cx >= picture_.width || cy >= picture_.height) return;
        picture_.pixels[size_t(cy) * size_t(picture_.width) + size_t(cx)] = static_cast<uint8_t>(colour);
    }
    // Right and bottom exclusive.
    void Fill(int left, int top, int right, int bottom, int colour) {
        // Draws nothing when right <= left or bottom <= top.
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) Put(x, y, colour);
    }
    void Frame(int left, int top, int right, int bottom, int colour) {
        // Draws four one-pixel strips along the inner edges; the corner pixels are painted twice.
        Fill(left, top, right, top + 1, colour);
        Fill(left, bottom - 1, right, bottom, colour);
        Fill(left, top, left + 1, bottom, colour);
        Fill(right - 1, top, right, bottom, colour);
    }
    // A disc shaded from `colour` at its rim to colour + shades - 1 inside.
    void Disc(int cx, int cy, int radius, int colour, int shades) {
        // The shade grows toward the centre. With radius 10 and 4 shades, the centre gives int(10
        // * 4 / 11) = 3, so colour + 3, and the rim (d = 10) gives colour + 0. The min keeps the
        // result inside the ramp.
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x) {
                const double d = std::hypot(x - cx, y - cy);
                if (d <= radius) Put(x, y, colour + std::min(shades - 1, int((radius - d) * shades / (radius + 1))));
            }
    }
    // A five-pointed star of outer radius r.
    void Star(int cx, int cy, int radius, int colour) {
        const double pi = 3.14159265358979;
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x) {
                const double dx = x - cx, dy = y - cy, d = std::hypot(dx, dy);
                // The quarter turn puts angle 0 straight up on screen (dx 0, dy negative), so one
                // point faces the top.
                const double angle = std::atan2(dy, dx) + pi / 2;
                // The fraction of a fifth of a turn, folded so it runs from 0 at a point to 1
                // midway between points. The + 100.5 keeps fmod's argument positive.
                const double phase = std::fabs(std::fmod(angle * 5 / (2 * pi) + 100.5, 1.0) - 0.5) * 2;  // 0 at a point
                // The edge lies at the full radius on a point and shrinks to 0.45 of it midway
                // between points.
                if (d <= radius * (0.45 + 0.55 * (1 - phase))) Put(x, y, colour);
            }
    }
    // Text in the 5x7 glyphs, upper case.
    void Text(int x, int y, const std::string& text, int colour) {
        for (char c : text) {
            // Each character is parsed on its own. Its '#' cells are painted, and the pen then
            // moves on by that glyph's advance.
            const pc::GlyphBitmap g = pc::GlyphParse(pc::GlyphArt5x7(static_cast<unsigned char>(c), true), 3);
            for (size_t row = 0; row < g.rows.size(); ++row)
                for (size_t col = 0; col < g.rows[row].size(); ++col)
                    if (g.rows[row][col] == '#') Put(x + int(col), y + int(row), colour);
            x += g.advance;
        }
    }
    int TextWidth(const std::string& text) const {
        int w = 0;
        for (char c : text) w += pc::GlyphParse(pc::GlyphArt5x7(static_cast<unsigned char>(c), true), 3).advance;
        // The sum of the advances less one. Empty text gives 0 rather than -1.
        return w > 0 ? w - 1 : 0;
    }
    void CentredText(int left, int right, int y, const std::string& text, int colour) {
        // Integer halving puts an odd spare pixel on the right. For example, "DONE" on a 56-wide
        // button starts at (56 - width) / 2.
        Text(left + (right - left - TextWidth(text)) / 2, y, text, colour);
    }

    const CelPicture& picture() const { return picture_; }
    // The same picture, encoded as an ANIM cel (Cel) or as a DELT (Delt). Each caller picks the
    // form the container entry holds.
    std::vector<uint8_t> Cel() const { return CelBytes(picture_); }
    std::vector<uint8_t> Delt() const { return DeltBytes(picture_); }

private:
    CelPicture picture_;
};

PlttColour C(int red, int green, int blue) {
    // Each channel is pinned to 0..63, the six-bit range of a palette entry, so a ramp that
    // overshoots saturates instead of wrapping.
    return PlttColour{static_cast<uint8_t>(std::clamp(red, 0, 63)), static_cast<uint8_t>(std::clamp(green, 0, 63)),
                      static_cast<uint8_t>(std::clamp(blue, 0, 63))};
}

// n colours from one colour to another.
void Ramp(Pltt& p, int n, PlttColour from, PlttColour to) {
    for (int k = 0; k < n; ++k) {
        // Integer interpolation: k = 0 gives `from` and k = n - 1 gives `to`. For Ramp(6, red 10
        // to 24), k = 1 gives 10 + 14 / 5 = 12. The max(1, ...) makes n = 1 yield just `from`
        // instead of dividing by zero.
        const auto mix = [&](int a, int b) { return a + (b - a) * k / std::max(1, n - 1); };
        p.colours.push_back(C(mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue)));
    }
}

// ---------------------------------------------------------------- COMPUTER.PQD
// The screen's area and the arm's.
constexpr int kScreenLeft = 86, kScreenTop = 7, kScreenRight = 273, kScreenBottom = 137;

std::vector<uint8_t> Arm() {
    Painter p(0, 84, 80, 116);
    for (int y = 96; y < 200; ++y) {
        // The forearm widens downward. At y = 96 it spans 19..61, and at y = 199 it spans 6..71.
        // Across each row the colour runs 48 to 62 of the skin ramp.
        const int a = 6 + (200 - y) / 8, b = 72 - (200 - y) / 10;
        for (int x = a; x < b; ++x) p.Put(x, y, 48 + (x - a) * 15 / std::max(1, b - a));
    }
    // An ellipse centred at (40, 93) with half-widths 26 (676 = 26²) and 7 (49 = 7²), all in skin
    // shade 56.
    for (int y = 86; y < 100; ++y)
        for (int x = 14; x < 66; ++x)
            if ((x - 40) * (x - 40) * 49 + (y - 93) * (y - 93) * 676 <= 676 * 49) p.Put(x, y, 56);
    return p.Delt();
}

std::vector<uint8_t> Sleeve() {
    Painter p(0, 150, 80, 50);
    for (int y = 150; y < 200; ++y) p.Fill(0, y, 78 - (y - 150) / 10, y + 1, 64 + (y - 150) * 15 / 50);
    p.Fill(0, 156, 76, 159, 90);
    return p.Delt();
}

std::vector<uint8_t> Screen() {
    Painter p(kScreenLeft, kScreenTop, kScreenRight - kScreenLeft, kScreenBottom - kScreenTop);
    for (int y = kScreenTop; y < kScreenBottom; ++y)
        p.Fill(kScreenLeft, y, kScreenRight, y + 1, 96 + (y - kScreenTop) * 10 / 130 + (y % 4 == 0 ? 1 : 0));
    return p.Delt();
}

std::vector<uint8_t> Body() {
    Painter p(78, 0, 222, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 78; x < 300; ++x) {
            // The screen rectangle stays 0, so the separate screen DELT shows through the body.
            const bool hole = x >= kScreenLeft && x < kScreenRight && y >= kScreenTop && y < kScreenBottom;
            // (x - 78) + y runs 0..420, giving shades 160..183, and every 37th diagonal adds 4.
            // All values stay inside the 160..191 metal ramp.
            if (!hole) p.Put(x, y, 160 + ((x - 78) + y) * 24 / 422 + ((x + y) % 37 == 0 ? 4 : 0));
        }
    // A one-pixel ring two pixels outside the opening, leaving one metal pixel between it and the
    // screen.
    p.Frame(kScreenLeft - 2, kScreenTop - 2, kScreenRight + 2, kScreenBottom + 2, 190);
    p.Fill(156, 142, 294, 192, 196);
    p.Fill(92, 139, 156, 197, 198);
    for (int x : {82, 292})
        for (int y : {4, 196}) p.Put(x, y, 212);
    return p.Delt();
}

std::vector<uint8_t> MedalBack() {
    Painter p(kScreenLeft, kScreenTop, kScreenRight - kScreenLeft, kScreenBottom - kScreenTop);
    // Two diagonal grids 12 pixels apart in 230, with 224..228 down the page elsewhere. The + 300
    // keeps x - y positive (its lowest value is 86 - 136) so % behaves.
    for (int y = kScreenTop; y < kScreenBottom; ++y)
        for (int x = kScreenLeft; x < kScreenRight; ++x)
            p.Put(x, y, 224 + ((x + y) % 12 == 0 || (x - y + 300) % 12 == 0 ? 6 : (y - kScreenTop) * 5 / 130));
    return p.Delt();
}

std::vector<std::vector<uint8_t>> Buttons() {
    std::vector<std::vector<uint8_t>> cels;
    // The outer loop is `pressed`, which gives the cel order DONE, QUIT raised and then DONE, QUIT
    // pressed. A pressed button also shifts its label one pixel right and down.
    for (int pressed = 0; pressed < 2; ++pressed)
        for (const char* label : {"DONE", "QUIT"}) {
            Painter p(0, 0, 56, 24);
            p.Fill(0, 0, 56, 24, pressed != 0 ? 190 : 176);
            p.Fill(2, 2, 54, 22, pressed != 0 ? 204 : 200);
            p.CentredText(pressed, 56 + pressed, 8 + pressed, label, 15);
            cels.push_back(p.Cel());
        }
    return cels;
}

std::vector<std::vector<uint8_t>> TabIcons() {
    std::vector<std::vector<uint8_t>> cels;
    // The outer loop is `selected`, so cels 0..3 are plain and cels k + 4 are the same icons
    // selected.
    for (int selected = 0; selected < 2; ++selected)
        for (int icon = 0; icon < 4; ++icon) {
            Painter p(0, 0, 26, 30);
            const int ink = selected != 0 ? 15 : 180;
            p.Fill(0, 0, 26, 30, selected != 0 ? 212 : 192);
            p.Frame(0, 0, 26, 30, ink);
            switch (icon) {
            case 0: p.Star(13, 13, 9, ink); break;
            case 1:
                for (int line = 0; line < 4; ++line) p.Fill(5, 6 + line * 5, 21, 8 + line * 5, ink);
                break;
            case 2:
                p.Fill(4, 7, 12, 10, ink);
                p.Frame(4, 9, 22, 22, ink);
                break;
            default:
                // Three one-pixel rails 6 apart, each with a 3 x 5 knob that sits 5 pixels further
                // right on each lower rail.
                for (int slider = 0; slider < 3; ++slider) {
                    p.Fill(5, 6 + slider * 6, 21, 7 + slider * 6, ink);
                    p.Fill(7 + slider * 5, 4 + slider * 6, 10 + slider * 5, 9 + slider * 6, ink);
                }
                break;
            }
            cels.push_back(p.Cel());
        }
    return cels;
}

// A sleeve mark: a small diamond in its own colour at its place on the arm.
CelPicture Mark(int cel, int top, uint8_t colour) {
    // Cels sit in three columns 14 apart and rows 12 apart. Cel 4 has left 36 and y0 = top + 12.
    const int left = 22 + (cel % 3) * 14, y0 = top + (cel / 3) * 12;
    Painter p(left, y0, 10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (std::abs(x - 4) + std::abs(y - 4) <= 4 + (cel % 2)) p.Put(left + x, y0 + y, colour);
    return p.picture();
}

// ---------------------------------------------------------------- AWARDS.PQD
constexpr int kMedalLeft = 140, kMedalTop = 28, kMedalRight = 216, kMedalBottom = 116;
// The medal centre is (178, 72).
constexpr int kMedalX = (kMedalLeft + kMedalRight) / 2, kMedalY = (kMedalTop + kMedalBottom) / 2;

std::vector<uint8_t> ShipsBack() {
    Painter p(92, 24, 181, 96);
    for (int y = 24; y < 120; ++y)
        for (int x = 92; x < 273; ++x) p.Put(x, y, (x % 16 == 0 || y % 16 == 0) ? 118 : 112 + (y - 24) * 4 / 96);
    return p.Delt();
}

std::vector<std::vector<uint8_t>> ShipBadges() {
    std::vector<std::vector<uint8_t>> cels;
    for (int k = 0; k < 6; ++k) {
        // Badges sit three to a row, 56 apart, in two rows 44 apart. Badge 4 (k = 4) has left 156
        // and top 74.
        const int left = 100 + (k % 3) * 56, top = 30 + (k / 3) * 44;
        Painter p(left, top, 44, 36);
        p.Frame(left, top, left + 44, top + 36, 128);
        const int ink = kDemoShipBadgeColours[k];
        // A triangle with its apex at top + 8, widening by one pixel each side per row for 14
        // rows.
        for (int y = 0; y < 14; ++y) p.Fill(left + 22 - y, top + 8 + y, left + 22 + y, top + 9 + y, ink);
        p.Text(left + 3, top + 26, std::to_string(k + 1), 15);
        cels.push_back(p.Cel());
    }
    return cels;
}

// A wing badge in the centre, from its first colour on.
std::vector<uint8_t> Wing(int colour, const std::string& mark) {
    // The picture covers only rows 38..97 of the medal box.
    Painter p(kMedalLeft, kMedalTop + 10, kMedalRight - kMedalLeft, 60);
    for (int y = 0; y < 24; ++y) {
        // Each wing narrows toward the body row by row and darkens in thirds, from colour + 1 to
        // colour + 3. The disc uses colour..colour + 3, so everything fits the five-entry bronze,
        // silver and gold ramps that start at 144, 149 and 154.
        p.Fill(kMedalX - 36 + y, kMedalTop + 30 + y, kMedalX - 4, kMedalTop + 31 + y, colour + 1 + y / 8);
        p.Fill(kMedalX + 4, kMedalTop + 30 + y, kMedalX + 36 - y, kMedalTop + 31 + y, colour + 1 + y / 8);
    }
    p.Disc(kMedalX, kMedalTop + 38, 10, colour, 4);
    p.CentredText(kMedalLeft, kMedalRight, kMedalTop + 56, mark, 15);
    return p.Cel();
}

// A round medal in the centre with a mark on it.
std::vector<uint8_t> Medal(int colour, int shades, const std::string& mark, bool star) {
    Painter p(kMedalLeft, kMedalTop, kMedalRight - kMedalLeft, kMedalBottom - kMedalTop);
    p.Disc(kMedalX, kMedalY, 30, colour, shades);
    // The star takes the lightest entry of the other eight-entry ramp. A 240..247 medal gets 255,
    // and a 248..255 medal gets 247.
    if (star) p.Star(kMedalX, kMedalY, 20, colour == 240 ? 255 : 247);
    // The text starts at kMedalY - 3, so seven-row glyphs sit centred on the medal.
    p.CentredText(kMedalLeft, kMedalRight, kMedalY - 3, mark, 15);
    return p.Cel();
}

std::vector<uint8_t> MedalBackground(int pattern) {
    Painter p(kMedalLeft, kMedalTop, kMedalRight - kMedalLeft, kMedalBottom - kMedalTop);
    for (int y = kMedalTop; y < kMedalBottom; ++y)
        for (int x = kMedalLeft; x < kMedalRight; ++x) {
            // The base is a four-step ramp, 224..227, down the box.
            int c = 224 + (y - kMedalTop) * 4 / (kMedalBottom - kMedalTop);
            if (pattern == 0 && (x * 7 + y * 13) % 53 == 0) c = 239;                 // stars
            if (pattern == 1 && std::abs(x - kMedalX) < 8) c = 236;                   // ribbon
            if (pattern == 2 && (y / 6) % 2 == 0) c = 232;                            // stripes
            // A quarter disc of radius 30 in the lower-left corner.
            if (pattern == 3 && std::hypot(x - kMedalLeft, y - kMedalBottom) < 30) c = 234;  // a planet
            p.Put(x, y, c);
        }
    return p.Delt();
}

std::vector<uint8_t> RaptorHead() {
    Painter p(kMedalLeft, kMedalTop, kMedalRight - kMedalLeft, kMedalBottom - kMedalTop);
    // A head disc of radius 22 shaded 240..247, a wedge of 246 shrinking to the right, and a flat
    // eye disc of 255 (one shade).
    p.Disc(kMedalX, kMedalY - 8, 22, 240, 8);
    for (int y = 0; y < 26; ++y) p.Fill(kMedalX + 10, kMedalY - 14 + y, kMedalX + 34 - y, kMedalY - 13 + y, 246);
    p.Disc(kMedalX - 6, kMedalY - 14, 4, 255, 1);
    return p.Delt();
}

std::vector<std::vector<uint8_t>> Coins() {
    std::vector<std::vector<uint8_t>> cels;
    for (int k = 0; k < 3; ++k) {
        Painter p(0, 0, 18, 14);
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 18; ++x) {
                // An ellipse of half-axes 9 and 7 around (8.5, 6.5). Its outer fifth takes the
                // entry two below the ink, so the coins' rims are 248, 244 and 240.
                const double d = std::hypot((x - 8.5) / 9.0, (y - 6.5) / 7.0);
                if (d <= 1.0) p.Put(x, y, d > 0.8 ? kDemoCoinColours[k] - 2 : kDemoCoinColours[k]);
            }
        cels.push_back(p.Cel());
    }
    return cels;
}

// ---------------------------------------------------------------- palettes
Pltt ArmPalette() {
    Pltt p;
    // 6 + 1 + 9 + 16 + 16 + 10 + 1 + 5 = 64 entries, which fill 32..95.
    p.first = 32;
    Ramp(p, 6, C(0, 10, 10), C(0, 24, 22));      // 32..37 the ink's darks
    p.colours.push_back(C(0, 40, 36));            // 38 the ink
    Ramp(p, 9, C(4, 30, 28), C(20, 50, 46));      // 39..47
    Ramp(p, 16, C(58, 46, 36), C(30, 18, 12));    // 48..63 skin
    Ramp(p, 16, C(12, 16, 40), C(4, 6, 18));      // 64..79 the sleeve
    // Red rises by 4 per entry, so all ten mark colours differ. Set marks use 86..89 and 91..92,
    // stepping over the amber at 90.
    for (int k = 0; k < 10; ++k) p.colours.push_back(C(16 + k * 4, 6 + (k % 3) * 12, 40 - k * 3));  // 80..89 marks
    p.colours.push_back(C(63, 42, 0));            // 90 amber
    Ramp(p, 5, C(40, 8, 40), C(20, 50, 10));      // 91..95
    return p;
}

Pltt ScreenPalette() {
    Pltt p;
    // 16 × 3 + 5 × 3 + 1 = 64 entries, which fill 96..159. Wing cels start at 144, 149 and 154;
    // badge inks 130..140 and the boat's 129, 142 and 143 come from the badge ramp.
    p.first = 96;
    Ramp(p, 16, C(0, 8, 4), C(0, 20, 12));       // 96..111 the screen
    Ramp(p, 16, C(4, 8, 20), C(12, 20, 36));     // 112..127 the hangar
    Ramp(p, 16, C(30, 40, 50), C(63, 50, 10));   // 128..143 the badges
    Ramp(p, 5, C(30, 14, 4), C(56, 34, 16));     // 144..148 bronze
    Ramp(p, 5, C(30, 30, 34), C(60, 60, 63));    // 149..153 silver
    Ramp(p, 5, C(40, 30, 0), C(63, 56, 16));     // 154..158 gold
    p.colours.push_back(C(63, 63, 63));          // 159
    return p;
}

Pltt BodyPalette() {
    Pltt p;
    // 32 + 16 + 16 = 64 entries, which fill 160..223.
    p.first = 160;
    Ramp(p, 32, C(40, 42, 46), C(14, 15, 18));   // 160..191 metal
    Ramp(p, 16, C(8, 10, 16), C(20, 24, 34));    // 192..207 panels
    Ramp(p, 16, C(0, 50, 20), C(63, 10, 0));     // 208..223 lamps
    return p;
}

// Entries 224..255: a background ramp and a metal ramp.
Pltt AwardRange(PlttColour backDark, PlttColour backLight, PlttColour metalDark, PlttColour metalLight) {
    Pltt p;
    // 16 + 8 + 8 = 32 entries, which fill 224..255. Backgrounds draw from 224..239, medals from
    // 240..247 or 248..255.
    p.first = 224;
    Ramp(p, 16, backDark, backLight);
    Ramp(p, 8, metalDark, metalLight);  // 240..247
    Ramp(p, 8, C(28, 28, 32), C(63, 63, 63));  // 248..255 silver
    return p;
}

// ---------------------------------------------------------------- award sets
std::vector<std::vector<uint8_t>> SetMedals(int set) {
    std::vector<std::vector<uint8_t>> cels;
    // Even k gives a starred 240 medal and odd k a plain 248 one. The labels run set-7 to set-12;
    // for set 2 that is "2-7" through "2-12".
    for (int k = 0; k < 6; ++k) cels.push_back(Medal(k % 2 == 0 ? 240 : 248, 8, std::to_string(set) + "-" + std::to_string(k + 7), k % 2 == 0));
    return cels;
}

std::vector<std::vector<uint8_t>> Boat() {
    std::vector<std::vector<uint8_t>> cels;
    for (int k = 0; k < 2; ++k) {
        Painter p(200, 100, 60, 18);
        // A hull of ten rows, each one pixel narrower on both sides, under a mast at 226..229. The
        // two cels differ only in hull colour.
        for (int y = 0; y < 10; ++y) p.Fill(200 + y, 108 + y, 260 - y, 109 + y, k == 0 ? 142 : 129);
        p.Fill(226, 100, 230, 108, 143);
        cels.push_back(p.Cel());
    }
    return cels;
}

}  // namespace

Pltt DemoComputerPalette(int which) {
    switch (which) {
    case 0: return ArmPalette();
    case 1: return ScreenPalette();
    case 2: return BodyPalette();
    // Index 3 and any other index give award range 1. COMPUTER.PQD's "medlbak" therefore matches
    // the "medlbak" palette of AWARDS.PQD.
    default: return DemoAwardPalette(1);
    }
}

Pltt DemoAwardPalette(int which) {
    switch (which) {
    case 0: return AwardRange(C(0, 14, 14), C(4, 30, 28), C(40, 30, 0), C(63, 56, 16));   // teal, gold
    case 1: return AwardRange(C(2, 4, 18), C(10, 14, 36), C(40, 30, 0), C(63, 56, 16));   // blue, gold
    case 2: return AwardRange(C(18, 2, 4), C(36, 10, 12), C(30, 14, 4), C(58, 36, 18));   // maroon, bronze
    // Covers index 3 and any larger or negative index.
    default: return AwardRange(C(6, 6, 8), C(20, 20, 24), C(30, 30, 34), C(60, 60, 63));  // grey, silver
    }
}

// `cel` must be 0..5, the size of the colour tables.
CelPicture DemoMarkPicture(int cel) { return Mark(cel, 102, kDemoMarkColours[cel]); }
// Rows start at 126 instead of 102, so the set's marks lie two rows below the first six.
CelPicture DemoSetMarkPicture(int cel) { return Mark(cel, 126, kDemoSetMarkColours[cel]); }

PqdContainer DemoComputerContainer() {
    PqdContainer c;
    PqdAdd(c, "DELT", "newtarm", Arm());
    PqdAdd(c, "DELT", "newtslev", Sleeve());
    PqdAdd(c, "DELT", "newtscrn", Screen());
    PqdAdd(c, "DELT", "computr", Body());
    PqdAdd(c, "DELT", "medlbak", MedalBack());
    PqdAdd(c, "ANIM", "button01", AnimBytes(Buttons()));
    PqdAdd(c, "ANIM", "compicns", AnimBytes(TabIcons()));
    std::vector<std::vector<uint8_t>> marks;
    for (int k = 0; k < 6; ++k) marks.push_back(CelBytes(DemoMarkPicture(k)));
    PqdAdd(c, "ANIM", "tattoo", AnimBytes(marks));
    const char* names[4] = {"newtarm", "newtscrn", "computr", "medlbak"};
    // Each PLTT is named after a DELT it serves. Together the four palettes cover entries 32..255.
    for (int k = 0; k < 4; ++k) PqdAdd(c, "PLTT", names[k], PlttBytes(DemoComputerPalette(k)));
    return c;
}

PqdContainer DemoAwardsContainer() {
    PqdContainer c;
    PqdAdd(c, "ANIM", "trnships", AnimBytes(ShipBadges()));
    // The cels run bronze, silver, gold, labelled III, II, I.
    PqdAdd(c, "ANIM", "medls-a", AnimBytes({Wing(144, "III"), Wing(149, "II"), Wing(154, "I")}));
    PqdAdd(c, "ANIM", "strsnbrs", AnimBytes({Medal(240, 8, "1", true), Medal(248, 8, "2", true)}));
    PqdAdd(c, "ANIM", "sunrisea", AnimBytes({Medal(240, 8, "SUN", false)}));
    PqdAdd(c, "ANIM", "aniplnts", AnimBytes({Medal(248, 8, "RIM", false)}));
    PqdAdd(c, "ANIM", "star-1", AnimBytes({Medal(240, 8, "", true)}));
    PqdAdd(c, "ANIM", "star-2", AnimBytes({Medal(248, 8, "", true)}));
    PqdAdd(c, "ANIM", "coins", AnimBytes(Coins()));
    PqdAdd(c, "DELT", "starsbak", MedalBackground(0));
    PqdAdd(c, "DELT", "mdl-bak1", MedalBackground(1));
    PqdAdd(c, "DELT", "mdl-bak2", MedalBackground(2));
    PqdAdd(c, "DELT", "ani1-sta", MedalBackground(3));
    PqdAdd(c, "DELT", "trnships", ShipsBack());
    PqdAdd(c, "DELT", "raptrhed", RaptorHead());
    const char* names[4] = {"trnshps", "medlbak", "brnzpal", "slvrpal"};
    for (int k = 0; k < 4; ++k) PqdAdd(c, "PLTT", names[k], PlttBytes(DemoAwardPalette(k)));
    return c;
}

PqdContainer DemoAwardSetContainer(int set) {
    // Any set other than 1 takes the "b" names.
    const std::string letter = set == 1 ? "a" : "b";
    PqdContainer c;
    PqdAdd(c, "ANIM", "mislboat", AnimBytes(Boat()));
    PqdAdd(c, "ANIM", letter + "-medals",
           AnimBytes({Wing(144, letter + "3"), Wing(149, letter + "2"), Wing(154, letter + "1")}));
    PqdAdd(c, "ANIM", letter + "med-obj", AnimBytes(SetMedals(set)));
    PqdAdd(c, "ANIM", "coins", AnimBytes(Coins()));
    std::vector<std::vector<uint8_t>> marks;
    for (int k = 0; k < 6; ++k) marks.push_back(CelBytes(DemoSetMarkPicture(k)));
    PqdAdd(c, "ANIM", "comptat2", AnimBytes(marks));
    return c;
}

void DemoWriteComputer(DemoTree& tree) {
    const PqdContainer computer = DemoComputerContainer();
    const PqdContainer awards = DemoAwardsContainer();
    // Both containers are built once, and the same bytes are written under the install root and
    // then the CD root.
    for (const auto& root : {tree.install, tree.cd}) {
        DemoWritePqd(tree, root / "RESOURCE" / "COMPUTER.PQD", computer, PqdForm::Directory,
                     "the pilot's computer: its frame, buttons, tab icons, sleeve marks and palettes");
        DemoWritePqd(tree, root / "RESOURCE" / "AWARDS.PQD", awards, PqdForm::Directory,
                     "the pilot's computer's medal page: badges, medals, coins and award palettes");
    }
}

}  // namespace tools
