// The opening screens' files of the demo: the title crawl, the logo screen,
// the credits and the main menu.
#include "tools/lib/demo_opening.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/front/logoscreen.h"
#include "pc/glyphart.h"
#include "tools/lib/pltt.h"

namespace tools {

namespace {

using pc::GlyphArt5x7;
using pc::GlyphBitmap;
using pc::GlyphParse;

// kW and kH give the 320 x 200 screen size of the full-screen pictures. kStamped goes into user
// word A of each stamped actor of the logo film.
constexpr int kW = 320, kH = 200;
constexpr uint8_t kStamped = 20;

// A shade of a hue ramp of the standard palette (entries 69..255).
int Ramp(int hue, int shade) { return 69 + (hue % 17) * 11 + shade; }

// Fills the half-open rectangle: columns left to right - 1 and rows top to bottom - 1. It draws
// nothing when right <= left or bottom <= top.
void Box(CelPicture& p, int left, int top, int right, int bottom, int colour) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) CelPut(p, x, y, colour);
}

// The cast to unsigned char keeps codes above 127 from reaching the art lookup as negative values.
GlyphBitmap Glyph(char c) { return GlyphParse(GlyphArt5x7(static_cast<unsigned char>(c), false), 3); }

// Adds each glyph's advance, not its art width, times the scale, so this matches exactly how far
// Lettering steps the pen.
int LetteringWidth(const std::string& text, int scale) {
    int width = 0;
    for (char c : text) width += Glyph(c).advance * scale;
    return width;
}

// The text in the 5x7 art, each art pixel a scale x scale block, its top
// at y and centred on x = cx; `colour` gives the ink of a block by its row
// in the art.
template <typename Colour>
void Lettering(CelPicture& p, const std::string& text, int cx, int y, int scale, Colour colour) {
    // Integer halving, so an odd width puts the text half a pixel left of centre.
    int x = cx - LetteringWidth(text, scale) / 2;
    for (char c : text) {
        const GlyphBitmap g = Glyph(c);
        for (size_t row = 0; row < g.rows.size(); ++row)
            for (size_t col = 0; col < g.rows[row].size(); ++col) {
                // Only '#' cells get ink. Every other cell leaves whatever is already in the
                // picture.
                if (g.rows[row][col] != '#') continue;
                const int bx = x + static_cast<int>(col) * scale, by = y + static_cast<int>(row) * scale;
                // The colour callback gets the art row, so a caller can shade the letters from top
                // to bottom (see the emblem and the logo word).
                Box(p, bx, by, bx + scale, by + scale, colour(static_cast<int>(row)));
            }
        x += g.advance * scale;
    }
}

// Stars in the greys over what is there: about one pixel in `sparseness`.
void Stars(CelPicture& p, int seed, int sparseness) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // The noise decides both whether a pixel is a star and how bright it is. Colour 17 +
            // (n >> 4) % 15 lies in 17..31, inside the standard palette's grey ramp at 16..31.
            const uint8_t n = DemoNoise(x, y, seed);
            if (n % sparseness == 0) CelPut(p, x, y, 17 + (n >> 4) % 15);
        }
}

// Used for the full-screen backdrops and bars. The cut-out pictures (emblem, logo lettering,
// planet) go through DeltBytes' default options instead.
std::vector<uint8_t> Opaque(const CelPicture& p) { return DeltBytes(p, CelOptions{-1, CelPacking::Smaller}); }

// ---------------------------------------------------------------- the title crawl

CelPicture Along() {
    CelPicture p = CelBlank(kW, kH);
    // Ramp(3, 8) is entry 69 + 3 * 11 + 8 = 110, a blue of the standard palette's ramps.
    const int blue = Ramp(3, 8);
    const char* lines[] = {"A LONG WAY FROM HOME,", "AT THE RIM OF THE", "CHARTED STARS..."};
    // Three lines at scale 2, each 14 art pixels tall, with tops at y 62, 88 and 114.
    for (int k = 0; k < 3; ++k) Lettering(p, lines[k], kW / 2, 62 + 26 * k, 2, [&](int) { return blue; });
    return p;
}

// The emblem: the title in large letters on a ring with two wings, in the
// logo's entries 81..96 (hue 1's shades 1..10, hue 2's shades 0..5).
CelPicture Emblem() {
    CelPicture p = CelBlank(262, 136);
    const int cx = 131, cy = 68;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // dy is doubled, so the ring is an ellipse half as tall as it is wide. It spans radii
            // 112..124 across and 56..62 up and down, in colours 91..94 by diagonal.
            const int dx = x - cx, dy = (y - cy) * 2;
            const int d2 = dx * dx + dy * dy;
            if (d2 >= 112 * 112 && d2 < 124 * 124) CelPut(p, x, y, 91 + (x + y) % 4);
            // A wing reaches 40 doubled units (20 rows) high at |dx| = 100 and tapers to nothing
            // at |dx| = 120. It is drawn after the ring, so it paints over the ring where they
            // meet.
            const bool wing = std::abs(dx) > 100 && std::abs(dy) < 40 - (std::abs(dx) - 100) * 2;
            if (wing) CelPut(p, x, y, 95);
        }
    // At scale 6 the seven art rows use colours 83..89 from top to bottom, which stay inside the
    // emblem's 81..96.
    Lettering(p, "VORNAX", cx, 40, 6, [](int row) { return 81 + std::min(9, row + 2); });
    return p;
}

CelPicture TitleStars() {
    CelPicture p = CelBlank(kW, kH);
    Stars(p, 7, 61);
    return p;
}

// The first 16 entries (81..96) are the emblem's colours. The next 80 (97..176) are a warm ramp,
// from (8, 6, 0) at k = 0 to (63, 56, 9) at k = 79, in 6-bit components.
Pltt TitlePalette() {
    Pltt p;
    p.first = 81;
    for (int k = 0; k < 16; ++k)
        p.colours.push_back({static_cast<uint8_t>(20 + k * 2), static_cast<uint8_t>(16 + k * 3), 4});
    for (int k = 0; k < 80; ++k)
        p.colours.push_back(
            {static_cast<uint8_t>(8 + k * 55 / 79), static_cast<uint8_t>(6 + k * 50 / 79), static_cast<uint8_t>(k / 8)});
    return p;
}

// ---------------------------------------------------------------- the logo

// The fighter, 13 x 13 about its centre, nose along (mx, my).
void FighterShape(CelPicture& p, int cx, int cy, int mx, int my) {
    // The nose vector is normalised so that along and across are in pixels. A direction of (3, 4)
    // gives the unit vector (0.6, 0.8).
    const double length = std::sqrt(double(mx * mx + my * my));
    const double ux = mx / length, uy = my / length;
    for (int y = -6; y <= 6; ++y)
        for (int x = -6; x <= 6; ++x) {
            const double along = x * ux + y * uy, across = -x * uy + y * ux;
            // Keeps a triangle, 5 pixels wide at the tail (along = -5) and narrowing to a point at
            // the nose (along = 5).
            if (along < -5 || along > 5 || std::fabs(across) > (5 - along) / 2) continue;
            const bool edge = std::fabs(across) > (5 - along) / 2 - 1 || along < -4;
            // The outline and tail are colour 31, the nose third (along > 2) is Ramp(3, 9), and
            // the rest is colour 26.
            CelPut(p, cx + x, cy + y, edge ? 31 : (along > 2 ? Ramp(3, 9) : 26));
        }
}

// A fighter's cel: 13 x 13 centred on (x, y), nose along its flight.
std::vector<uint8_t> FighterCel(int p, int x, int y) {
    // The cel's origin is 6 pixels up and left of (x, y), so (x, y) is the fighter's centre pixel.
    CelPicture cel = CelBlank(13, 13, x - 6, y - 6);
    FighterShape(cel, 6, 6, -LogoFighterDirectionX[p], -LogoFighterDirectionY[p]);
    return CelBytes(cel);
}

CelPicture LogoBack() {
    CelPicture p = CelBlank(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) CelPut(p, x, y, y < 120 ? 0 : Ramp(4, std::min(4, (y - 120) / 16)));
    Stars(p, 11, 53);
    return p;
}

CelPicture LogoWord() {
    // The picture sits at y = 30. "QEN" at scale 8 fills art rows 0..55, brightest at the top
    // (Ramp(0, 10) down to Ramp(0, 4)), and the scale-1 caption fills rows 60..66.
    CelPicture p = CelBlank(kW, 70, 0, 30);
    Lettering(p, "QEN", kW / 2, 0, 8, [](int row) { return Ramp(0, 10 - row); });
    Lettering(p, "FLIGHT WORKS", kW / 2, 60, 1, [](int) { return 31; });
    return p;
}

CelPicture LogoPlanet() {
    // The origin of (-12, -12) makes the actor's position name the planet's centre.
    CelPicture p = CelBlank(24, 24, -12, -12);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const int dx = x - 12, dy = y - 12;
            // A disc of radius under 11, its shade from 4 at the upper left to 9 at the lower
            // right.
            if (dx * dx + dy * dy < 121) CelPut(p, x, y, Ramp(6, 3 + (dx + dy + 24) / 6));
        }
    return p;
}

// Cel k of 12 of the bar under the lettering: k + 1 twelfths of it.
std::vector<uint8_t> BarCel(int k) {
    CelPicture p = CelBlank(200, 4);
    // Cel 0 fills 200 / 12 = 16 pixels and cel 11 fills all 200.
    Box(p, 0, 0, 200 * (k + 1) / 12, 4, Ramp(0, 9));
    return CelBytes(p);
}


// ---------------------------------------------------------------- the credits

CelPicture Bar(int darkText, int lightText, int hue) {
    CelPicture p = CelBlank(240, 10);
    for (int y = 0; y < 10; ++y) {
        // Rows 0-1 and 8-9 are darkText, rows 2-3 and 6-7 are lightText, and rows 4-5 are the
        // hue's brightest shade.
        const int colour = y < 2 || y > 7 ? darkText : (y < 4 || y > 5 ? lightText : Ramp(hue, 10));
        Box(p, 0, y, 240, y + 1, colour);
    }
    return p;
}

Pltt CreditsPalette() {
    Pltt p;
    p.first = 96;
    for (int k = 0; k < 144; ++k) {
        // Entries 96..155 rise from 8 to 63, 156..197 hold at 63, and 198..239 fall back to 8 (k =
        // 143 gives 63 - 55 = 8). Blue runs 8 higher, capped at 63.
        const int level = k < 60 ? 8 + k * 55 / 59 : (k < 102 ? 63 : 63 - (k - 102) * 55 / 41);
        p.colours.push_back({static_cast<uint8_t>(level), static_cast<uint8_t>(level), static_cast<uint8_t>(std::min(63, level + 8))});
    }
    return p;
}

// ---------------------------------------------------------------- the main menu

struct DoorPlace {
    const char* name;
    int left, top, right, bottom;
};
// Rectangles in screen pixels, half-open like Box. Each door's cel size is right - left by bottom
// - top, so m-hang-d is 156 x 36.
const DoorPlace kDoors[8] = {
    {"m-hang-d", 14, 28, 170, 64}, {"m-door-1", 180, 28, 210, 60}, {"m-door-2", 82, 64, 128, 90},
    {"m-door-3", 220, 64, 260, 90}, {"m-door-4", 272, 68, 304, 94}, {"m-door-5", 0, 110, 34, 146},
    {"m-door-6", 44, 96, 82, 126},  {"m-door-7", 130, 86, 168, 106},
};
constexpr int kDoorCels = 5;

// Cel k of a door w x h: two panels drawn apart by k quarters of half its
// width, the lit bay behind them.
std::vector<uint8_t> DoorCel(int w, int h, int k) {
    CelPicture p = CelBlank(w, h);
    // The gap runs from 0 at cel 0 (shut) to w / 2 at cel 4 (open). For m-door-1 (w = 30) cel 2
    // gives a gap of 15 * 2 / 4 = 7, so panel columns are x < 8 and x >= 22.
    const int gap = (w / 2) * k / (kDoorCels - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool panel = x < w / 2 - gap || x >= w - (w / 2 - gap);
            // Panels get seams in colour 20 every 8 columns and on the top row, and shades 24..27
            // elsewhere. The bay behind them is Ramp(1, 2..7), brightening downwards.
            const int colour = panel ? (x % 8 == 0 || y == 0 ? 20 : 24 + (y * 4) / h) : Ramp(1, 2 + (y * 6) / h);
            CelPut(p, x, y, colour);
        }
    return CelBytes(p);
}

CelPicture Hangar() {
    CelPicture p = CelBlank(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) CelPut(p, x, y, y < 120 ? 18 + (y / 20) % 3 : 21 + ((x / 16 + y / 8) % 2) * 2);
    // Fills each door's rectangle grown by 2 pixels on every side, so a 2-pixel frame in colour 27
    // surrounds the place where that door's cels are positioned.
    for (const DoorPlace& d : kDoors) Box(p, d.left - 2, d.top - 2, d.right + 2, d.bottom + 2, 27);
    Lettering(p, "HANGAR DECK", kW / 2, 8, 1, [](int) { return 31; });
    return p;
}

CelPicture CaptionPlate() {
    CelPicture p = CelBlank(200, 16, 60, 178);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 200; ++x) CelPut(p, x, y, y == 0 || y == 15 || x == 0 || x == 199 ? 9 : 1);
    return p;
}

Film MainMenuFilm() {
    Film f;
    f.length = 2;
    // The backdrop is on layer 100 at the origin. Each door below is placed at its rectangle's
    // top-left on layer 50.
    f.blocks.push_back({"DELT", "main-1", kFilmKindActor, FilmStream().Frame(0).Position(0, 0).Layer(100).Show(1).End().Bytes()});
    for (const DoorPlace& d : kDoors)
        f.blocks.push_back({"ANIM", d.name, kFilmKindActor,
                            FilmStream()
                                .Frame(0)
                                .Position(static_cast<int16_t>(d.left), static_cast<int16_t>(d.top))
                                .Layer(50)
                                .Show(1)
                                .End()
                                .Bytes()});
    return f;
}

}  // namespace

std::vector<TextGroup> DemoTitleText() {
    return {{
        "In the year 3104",
        "the outer rim is the last",
        "free frontier of the stars.",
        "Trade lanes stitch its",
        "colonies across the dark,",
        "and raiders prey on every",
        "hauler off the beacons.",
        " ",
        "The yards of Vorb have built",
        "six light fighters to guard",
        "the convoys home.",
        "They lack only pilots.",
        " ",
        "The admiralty has called",
        "for volunteers from every",
        "world of the rim.",
        "You are one of them.",
        "Report to the hangar deck.",
    }};
}

Font DemoTitleFont() {
    Font font;
    font.first = 32;
    font.cellWidth = 16;
    font.height = 20;
    for (int c = 32; c <= 126; ++c) {
        const GlyphBitmap g = Glyph(static_cast<char>(c));
        FontGlyph glyph;
        // Glyphs with no art, such as the space, get width 6. Others get twice their art width.
        glyph.width = g.rows.empty() || g.width == 0 ? 6 : 2 * g.width;
        glyph.rows.assign(20, std::string(16, '.'));
        // Each art pixel becomes a 2 x 2 block one row down. Art pixel (2, 3) fills rows 7..8,
        // columns 4..5. The bounds keep blocks inside the 16 x 20 cell.
        for (size_t y = 0; y < g.rows.size() && 2 * y + 2 < 20; ++y)
            for (size_t x = 0; x < g.rows[y].size() && 2 * x + 1 < 16; ++x)
                if (g.rows[y][x] == '#')
                    for (size_t k = 0; k < 4; ++k) glyph.rows[1 + 2 * y + k / 2][2 * x + k % 2] = '#';
        font.glyphs.push_back(glyph);
    }
    return font;
}

// Eight places per row, 32 apart, in rows 14 apart. p = 0 is at (48, 128) and p = 31 at (272,
// 170). The 13 x 13 cels therefore never overlap.
void DemoLogoFighterHome(int p, int* x, int* y) {
    *x = 48 + 32 * (p % 8);
    *y = 128 + 14 * (p / 8);
}

Film DemoLogoFilm() {
    Film f;
    f.length = kDemoLogoFrames;
    // Every stamped actor shares user word A = kStamped. Only its user word B differs.
    const auto stamped = [](int16_t b, int16_t layer, int16_t x, int16_t y) {
        return FilmStream().Frame(0).Position(x, y).Layer(layer).UserA(kStamped).UserB(b).Show(1).End().Bytes();
    };
    f.blocks.push_back({"DELT", "qlback", kFilmKindActor, stamped(1, 200, 0, 0)});
    f.blocks.push_back({"DELT", "qlword", kFilmKindActor, stamped(0, 150, 0, 0)});
    f.blocks.push_back({"DELT", "qlplanet", kFilmKindActor, stamped(2, 120, 272, 30)});
    // The bar starts hidden on cel 0 and appears at frame 8. Cel k is set at frame 8 + 2k, so cel
    // 11 arrives at frame 30.
    FilmStream bar = FilmStream().Frame(0).Position(60, 104).Layer(50).UserB(2).SetFrame(0).Show(0);
    bar.Frame(8).Show(1);
    for (int16_t k = 1; k < 12; ++k) bar.Frame(static_cast<uint16_t>(8 + 2 * k)).SetFrame(k);
    f.blocks.push_back({"ANIM", "qen3", kFilmKindActor, bar.End().Bytes()});
    return f;
}

PqdContainer DemoTitleContainer() {
    PqdContainer pqd;
    PqdAdd(pqd, "TEXT", "title", TextBytes(DemoTitleText()));
    PqdAdd(pqd, "FONT", "helv-20", FontBytes(DemoTitleFont()));
    PqdAdd(pqd, "DELT", "along", Opaque(Along()));
    PqdAdd(pqd, "DELT", "vaskelor", DeltBytes(Emblem()));
    PqdAdd(pqd, "DELT", "stars", Opaque(TitleStars()));
    PqdAdd(pqd, "PLTT", "title", PlttBytes(TitlePalette()));
    return pqd;
}

PqdContainer DemoLogoContainer() {
    PqdContainer pqd;
    PqdAdd(pqd, "FILM", "logo", FilmBytes(DemoLogoFilm()));
    PqdAdd(pqd, "DELT", "qlback", Opaque(LogoBack()));
    PqdAdd(pqd, "DELT", "qlword", DeltBytes(LogoWord()));
    PqdAdd(pqd, "DELT", "qlplanet", DeltBytes(LogoPlanet()));
    std::vector<std::vector<uint8_t>> bar, flying, stamped;
    for (int k = 0; k < 12; ++k) bar.push_back(BarCel(k));
    PqdAdd(pqd, "ANIM", "qen3", AnimBytes(bar));
    for (int p = 0; p < kLogoFighterCount; ++p) {
        int x = 0, y = 0;
        DemoLogoFighterHome(p, &x, &y);
        // The flying cel is drawn one step of 16 - delay further along the
        // fighter's direction than where it stops, so that it stops on its
        // place.
        const int c = 16 - LogoFighterDelay[p];
        // Both cels are built from the same home, only the flying cel is moved back by c steps of
        // the direction.
        flying.push_back(FighterCel(p, x - c * LogoFighterDirectionX[p], y - c * LogoFighterDirectionY[p]));
        stamped.push_back(FighterCel(p, x, y));
    }
    PqdAdd(pqd, "ANIM", "fighter", AnimBytes(stamped));
    PqdAdd(pqd, "ANIM", "fighter2", AnimBytes(flying));
    return pqd;
}

PqdContainer DemoCreditsContainer() {
    PqdContainer pqd;
    CelPicture stars = CelBlank(kW, 100);
    Stars(stars, 23, 47);
    PqdAdd(pqd, "DELT", "stars", Opaque(stars));
    PqdAdd(pqd, "DELT", "redbar", Opaque(Bar(4, 12, 0)));
    PqdAdd(pqd, "DELT", "bluebar", Opaque(Bar(1, 9, 3)));
    PqdAdd(pqd, "PLTT", "colors", PlttBytes(CreditsPalette()));
    return pqd;
}

PqdContainer DemoMainMenuContainer() {
    PqdContainer pqd;
    PqdAdd(pqd, "FILM", "mainmenu", FilmBytes(MainMenuFilm()));
    PqdAdd(pqd, "DELT", "main-1", Opaque(Hangar()));
    for (const DoorPlace& d : kDoors) {
        std::vector<std::vector<uint8_t>> cels;
        // The cels of each door are sized from its kDoors rectangle, matching where MainMenuFilm
        // places it.
        for (int k = 0; k < kDoorCels; ++k) cels.push_back(DoorCel(d.right - d.left, d.bottom - d.top, k));
        PqdAdd(pqd, "ANIM", d.name, AnimBytes(cels));
    }
    PqdAdd(pqd, "DELT", "title", Opaque(CaptionPlate()));
    return pqd;
}

void DemoWriteOpening(DemoTree& tree) {
    const struct {
        const char* file;
        PqdContainer pqd;
        const char* note;
    } files[] = {
        {"TITLE.PQD", DemoTitleContainer(), "the title crawl: its text, font, pictures and palette"},
        {"QENLOGO.PQD", DemoLogoContainer(), "the logo screen: FILM logo, its pictures and the 32 fighters"},
        {"CREDITS.PQD", DemoCreditsContainer(), "the credits' stars, bars and colour ramp"},
        {"MAINMENU.PQD", DemoMainMenuContainer(), "the main menu's hangar, doors and caption plate"},
    };
    // Each container is built once and written to RESOURCE of both the installed tree and the CD.
    for (const auto& root : {tree.install, tree.cd})
        for (const auto& f : files) DemoWritePqd(tree, root / "RESOURCE" / f.file, f.pqd, PqdForm::Directory, f.note);
}

}  // namespace tools
