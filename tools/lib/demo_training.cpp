// The training screen's film, pictures and palette.
#include "tools/lib/demo_training.h"

#include <algorithm>
#include <string>
#include <vector>

#include "pc/glyphart.h"
#include "tools/lib/cel.h"
#include "tools/lib/demo_preview.h"
#include "tools/lib/demoart.h"
#include "tools/lib/film.h"

namespace tools {

namespace {

// Our colours: the standard palette's greys 16..31 and text colours, and
// the screen's own ramps at 64..127.
using demoart::Box;
using demoart::Grey;
// The order must match the rows of tints in DemoTrainingPalette: steel, blue, amber, green.
// Shade(r, k) passes the pair to DemoPreviewShade.
enum Ramp { kSteel = 0, kBlue = 1, kAmber = 2, kGreen = 3 };
int Shade(Ramp ramp, int k) { return DemoPreviewShade(ramp, k); }

// Screen rectangles, right and bottom exclusive. On gives each picture the screen place of its
// box, so every actor can sit at (0, 0).
constexpr Box kDisplay = {62, 6, 254, 116};
constexpr Box kModel = {85, 131, 182, 178};
constexpr Box kArrows[4] = {{188, 138, 214, 154}, {214, 138, 240, 154}, {188, 154, 214, 170}, {214, 154, 240, 170}};
constexpr const char* kArrowMarks[4] = {"<", ">", "-", "+"};
constexpr Box kLaunch = {206, 184, 237, 200};
constexpr Box kBack = {49, 181, 79, 200};
constexpr Box kCaption = {84, 182, 202, 198};
constexpr Box kRadar = {264, 128, 312, 168};
constexpr Box kSign = {4, 24, 56, 104};
constexpr Box kCraftPicture = {262, 8, 314, 112};
constexpr int kShutterCels = 16;
constexpr int kSignSlide = 15;  // frames of the sign's slide on "trainbrf"

// A picture covering `box` on the screen (its origin the screen's).
CelPicture On(const Box& box) { return CelBlank(box.Width(), box.Height(), box.left, box.top); }

// Right and bottom exclusive, in the picture's own coordinates.
void Fill(CelPicture& p, int left, int top, int right, int bottom, int colour) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) CelPut(p, x, y, colour);
}

// A plate over the whole picture: lit top and left edges, dark others.
void Plate(CelPicture& p, int face, bool pressed) {
    Fill(p, 0, 0, p.width, p.height, face);
    // Pressed swaps the light and dark edges, so the plate looks sunk rather than raised.
    const int light = pressed ? Grey(3) : Grey(13), dark = pressed ? Grey(13) : Grey(3);
    for (int x = 0; x < p.width; ++x) CelPut(p, x, 0, light), CelPut(p, x, p.height - 1, dark);
    for (int y = 0; y < p.height; ++y) CelPut(p, 0, y, light), CelPut(p, p.width - 1, y, dark);
}

int WordsWidth(const std::string& words) {
    int width = 0;
    // The width is the sum of the glyph advances, the same sum Words steps through when drawing.
    for (char c : words) width += pc::GlyphParse(pc::GlyphArt5x7(static_cast<unsigned char>(c), true), 3).advance;
    return width;
}

// Words of our 5x7 font centred on (cx, cy) of the picture.
void Words(CelPicture& p, const std::string& words, int cx, int cy, int colour) {
    // Centring shifts left by half the total advance, and up by 3 rows, about half a 7-row glyph.
    int x = cx - WordsWidth(words) / 2;
    const int y = cy - 3;
    for (char c : words) {
        const pc::GlyphBitmap g = pc::GlyphParse(pc::GlyphArt5x7(static_cast<unsigned char>(c), true), 3);
        for (size_t row = 0; row < g.rows.size(); ++row)
            for (size_t col = 0; col < g.rows[row].size(); ++col)
                if (g.rows[row][col] == '#') CelPut(p, x + static_cast<int>(col), y + static_cast<int>(row), colour);
        x += g.advance;
    }
}

void Outline(CelPicture& p, const Box& b, int colour) {
    // Lines sit on rows top - 2 and bottom + 1 and on columns left - 2 and right + 1, leaving a
    // one-pixel gap around the box.
    for (int x = b.left - 2; x < b.right + 2; ++x) CelPut(p, x, b.top - 2, colour), CelPut(p, x, b.bottom + 1, colour);
    for (int y = b.top - 2; y < b.bottom + 2; ++y) CelPut(p, b.left - 2, y, colour), CelPut(p, b.right + 1, y, colour);
}

// The room: a steel wall shading down, the display's and the model's
// frames, the arrows' plates and their labels.
CelPicture Room() {
    CelPicture p = CelBlank(320, 200);
    // The wall darkens in steps of 40 rows: shade 2 for rows 0..39, up to shade 6 for 160..199.
    // Tiles where (x / 40 + y / 25) % 7 == 0 use shade 3; at (40, 150), 1 + 6 = 7 is such a tile.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) CelPut(p, x, y, (x / 40 + y / 25) % 7 == 0 ? Shade(kSteel, 3) : Shade(kSteel, 2 + y / 40));
    Outline(p, kDisplay, Shade(kBlue, 12));
    Outline(p, kModel, Shade(kBlue, 10));
    Fill(p, kModel.left, kModel.top, kModel.right, kModel.bottom, 0);
    Outline(p, kRadar, Grey(10));
    // The arrows are drawn into the room at rest, with a lit top and left, a dark bottom and
    // right, and a Grey(8) face. The "tsarrow" cels cover them while shown.
    for (int i = 0; i < 4; ++i) {
        const Box& b = kArrows[i];
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x)
                CelPut(p, x, y, x == b.left || y == b.top ? Grey(13) : (x == b.right - 1 || y == b.bottom - 1 ? Grey(3) : Grey(8)));
        Words(p, kArrowMarks[i], (b.left + b.right) / 2, (b.top + b.bottom) / 2, 15);
    }
    Words(p, "CRAFT", 280, 146, Grey(14));
    Words(p, "LEVEL", 280, 162, Grey(14));
    // Darkest steel under the caption plate, whose picture covers the same box.
    Fill(p, kCaption.left, kCaption.top, kCaption.right, kCaption.bottom, Shade(kSteel, 1));
    return p;
}

CelPicture Panel() {
    CelPicture p = On(kDisplay);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) CelPut(p, x, y, x % 24 == 0 || y % 22 == 0 ? Shade(kBlue, 3) : Shade(kBlue, 1));
    return p;
}

CelPicture Sign() {
    CelPicture p = On(kSign);
    Plate(p, Shade(kAmber, 6), false);
    Words(p, "FLY", p.width / 2, 20, Shade(kAmber, 15));
    Words(p, "THE", p.width / 2, 36, Shade(kAmber, 15));
    Words(p, "GATES", p.width / 2, 52, Shade(kAmber, 15));
    return p;
}

// The chosen craft's picture in the right-hand column: its outline from
// above on a plate and its number.
CelPicture CraftPicture(int n) {
    CelPicture p = On(kCraftPicture);
    Plate(p, Shade(kSteel, 5), false);
    const int cx = p.width / 2;
    // The hull runs from row 14 to row 69 of the 104-row plate, widening with depth over a divisor
    // of 56. For craft 1, the last row's half-width is 2 + 55 * 7 / 56 = 8; for craft 3 it is 2 +
    // 55 * 11 / 56 = 12.
    for (int y = 14; y < p.height - 34; ++y) {
        const int half = 2 + (y - 14) * (5 + 2 * (n % 4)) / (p.height - 48);
        for (int x = cx - half; x <= cx + half; ++x) CelPut(p, x, y, Grey(10 + (x + y) % 3));
    }
    Words(p, "CRAFT", cx, p.height - 22, Shade(kAmber, 15));
    Words(p, std::to_string(n), cx, p.height - 11, Shade(kAmber, 15));
    return p;
}

CelPicture CaptionPlate() {
    CelPicture p = On(kCaption);
    Plate(p, Shade(kBlue, 4), false);
    return p;
}

// The launch button: cels 0 and 1 unlit, 2 released, 3 pressed.
std::vector<std::vector<uint8_t>> LaunchCels() {
    std::vector<std::vector<uint8_t>> cels;
    for (int k = 0; k < 4; ++k) {
        CelPicture p = On(kLaunch);
        // Cels 0 and 1 are a grey face; cel 2 is green shade 11, raised; cel 3 is green shade 8,
        // sunk, with its label moved one pixel down and right.
        Plate(p, k < 2 ? Grey(5) : Shade(kGreen, k == 3 ? 8 : 11), k == 3);
        Words(p, "GO", p.width / 2 + (k == 3 ? 1 : 0), p.height / 2 + (k == 3 ? 1 : 0), 15);
        cels.push_back(CelBytes(p, CelOptions{-1, CelPacking::Smaller}));
    }
    return cels;
}

std::vector<std::vector<uint8_t>> BackCels() {
    std::vector<std::vector<uint8_t>> cels;
    for (int k = 0; k < 2; ++k) {
        CelPicture p = On(kBack);
        // Cel 0 is released; cel 1 is darker and sunk, with its label moved by one pixel.
        Plate(p, Shade(kAmber, k == 1 ? 7 : 10), k == 1);
        Words(p, "OUT", p.width / 2 + k, p.height / 2 + k, 15);
        cels.push_back(CelBytes(p, CelOptions{-1, CelPacking::Smaller}));
    }
    return cels;
}

// Cel 2k: arrow k + 1 pressed; 2k + 1: its face lit.
std::vector<std::vector<uint8_t>> ArrowCels() {
    std::vector<std::vector<uint8_t>> cels;
    // The arrow is the outer loop and lit the inner, so arrow i's cels are 2i and 2i + 1. For "-"
    // (i 2), cel 4 is its pressed face and cel 5 its lit one.
    for (int i = 0; i < 4; ++i)
        for (int lit = 0; lit < 2; ++lit) {
            CelPicture p = On(kArrows[i]);
            Plate(p, lit != 0 ? Grey(11) : Grey(5), lit == 0);
            Words(p, kArrowMarks[i], p.width / 2 + 1 - lit, p.height / 2 + 1 - lit, 14);
            cels.push_back(CelBytes(p, CelOptions{-1, CelPacking::Smaller}));
        }
    return cels;
}

// Shutters closing over the display from both sides; transparent where open.
std::vector<std::vector<uint8_t>> ShutterCels() {
    std::vector<std::vector<uint8_t>> cels;
    for (int k = 0; k < kShutterCels; ++k) {
        CelPicture p = On(kDisplay);
        // The shutters reach (k + 1) sixteenths of the half-width. On the 192-wide display that is
        // 6 pixels at k = 0 and all 96 at k = 15, where they meet.
        const int reach = (k + 1) * (p.width / 2) / kShutterCels;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (x < reach || x >= p.width - reach) CelPut(p, x, y, Shade(kAmber, 4 + (y / 6) % 4));
        if (k == kShutterCels - 1) Words(p, "LAUNCH", p.width / 2, p.height / 2, 15);
        // Unlike every other cel here, this is packed with CelBytes' default options, as demoart's
        // KeyedCel does.
        cels.push_back(CelBytes(p));
    }
    return cels;
}

// A radar with a blip in another place on every cel.
std::vector<std::vector<uint8_t>> RadarCels() {
    std::vector<std::vector<uint8_t>> cels;
    for (int k = 0; k < 6; ++k) {
        CelPicture p = On(kRadar);
        const int cx = p.width / 2, cy = p.height / 2;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                // Rings appear where the squared distance from the centre falls in the first 8 of
                // each 90.
                CelPut(p, x, y, d2 % 90 < 8 ? Shade(kGreen, 9) : Shade(kGreen, 2));
            }
        // The blip stays within 15 columns and 12 rows of the centre. Cel 0 puts it at (-15, -12)
        // from the centre; cel 2 at (11, 2).
        const int bx = cx + (k * 13) % 30 - 15, by = cy + (k * 7) % 24 - 12;
        Fill(p, bx - 1, by - 1, bx + 2, by + 2, Shade(kGreen, 15));
        cels.push_back(CelBytes(p, CelOptions{-1, CelPacking::Smaller}));
    }
    return cels;
}

FilmBlock Actor(const char* type, const char* name, const FilmStream& stream) {
    return FilmBlock{type, name, kFilmKindActor, stream.Bytes()};
}

// Unlike demoart's Placed, this one always sits at (0, 0) and returns without Show or End, so
// callers chain those. A zero A or B is left out.
FilmStream Placed(int16_t layer, int16_t a, int16_t b = 0) {
    FilmStream s;
    s.Frame(0).Position(0, 0).Layer(layer);
    if (a != 0) s.UserA(a);
    if (b != 0) s.UserB(b);
    return s;
}

Film TrainingFilm(bool fromScene) {
    Film f;
    // The sign settles at frame kSignSlide; one more frame shows it there
    // before it stops being redrawn at the film's end.
    f.length = fromScene ? kSignSlide + 2 : 1;
    f.blocks.push_back(FilmBlock{"PLTT", "tspal", kFilmKindPalette, FilmStream().Frame(0).Palette().End().Bytes()});
    f.blocks.push_back(FilmBlock{"PLTT", "tsspace", kFilmKindPalette, FilmStream().Frame(0).Palette().End().Bytes()});
    // While the sign slides in, the background is drawn afresh every frame,
    // so that the sign leaves no trail (role 10: until the film's end).
    f.blocks.push_back(Actor("DELT", "tsbg", Placed(200, fromScene ? 10 : 20).Show(1).End()));
    f.blocks.push_back(Actor("DELT", "tspanel", Placed(100, 0).Show(1).End()));
    // Layers run from 200 for the room through 100 for the panel and 50 for the sign, to 40 for
    // the buttons, 30 for the caption and 5 for the shutters.
    FilmStream sign = Placed(50, 10);
    if (fromScene) {
        // The sign starts shifted by -56, which puts its right edge at column 0. It moves 56 / 15
        // = 3 pixels a frame, which would leave it 11 short at frame 15, so the frame-15 key sets
        // its place and halts it.
        sign.Position(-kSign.right, 0).Velocity(kSign.right / kSignSlide, 0).Show(1);
        sign.Frame(kSignSlide).Position(0, 0).Velocity(0, 0);
    } else {
        sign.Show(1);
    }
    f.blocks.push_back(Actor("DELT", "tssign", sign.End()));
    f.blocks.push_back(Actor("DELT", "tscapt", Placed(30, 1).Show(1).End()));
    // Starts on cel 2, the lit and released face.
    f.blocks.push_back(Actor("ANIM", "tsgo", Placed(40, 5, 6).SetFrame(2).Show(1).End()));
    f.blocks.push_back(Actor("ANIM", "tsback", Placed(40, 5, 7).Show(1).End()));
    // The arrows and the shutters start hidden.
    f.blocks.push_back(Actor("ANIM", "tsarrow", Placed(40, 15).Show(0).End()));
    f.blocks.push_back(Actor("ANIM", "tsidle", Placed(40, 16).Show(1).End()));
    f.blocks.push_back(Actor("ANIM", "tslaunch", Placed(5, 12).Show(0).End()));
    return f;
}

}  // namespace

Pltt DemoTrainingPalette() {
    // Row r is the tint of Ramp r, on the 0..63 scale.
    static const int tints[4][3] = {{40, 44, 50}, {20, 36, 63}, {63, 44, 12}, {18, 63, 24}};
    return DemoPreviewRamps(tints);
}

Pltt DemoTrainingSpace() {
    Pltt p;
    // A one-colour palette starting at entry 251.
    p.first = kDemoSpaceColour;
    p.colours.push_back(PlttColour{0, 0, 0});
    return p;
}

PqdContainer DemoTrainPqd() {
    PqdContainer pqd;
    // Both films share one set of pictures; each actor name in TrainingFilm must match a name
    // added here.
    PqdAdd(pqd, "FILM", "trainbrf", FilmBytes(TrainingFilm(true)));
    PqdAdd(pqd, "FILM", "train", FilmBytes(TrainingFilm(false)));
    PqdAdd(pqd, "PLTT", "tspal", PlttBytes(DemoTrainingPalette()));
    PqdAdd(pqd, "PLTT", "tsspace", PlttBytes(DemoTrainingSpace()));
    PqdAdd(pqd, "DELT", "tsbg", DeltBytes(Room(), CelOptions{-1, CelPacking::Smaller}));
    PqdAdd(pqd, "DELT", "tspanel", DeltBytes(Panel(), CelOptions{-1, CelPacking::Smaller}));
    PqdAdd(pqd, "DELT", "tssign", DeltBytes(Sign(), CelOptions{-1, CelPacking::Smaller}));
    PqdAdd(pqd, "DELT", "tscapt", DeltBytes(CaptionPlate(), CelOptions{-1, CelPacking::Smaller}));
    PqdAdd(pqd, "ANIM", "tsgo", AnimBytes(LaunchCels()));
    PqdAdd(pqd, "ANIM", "tsback", AnimBytes(BackCels()));
    PqdAdd(pqd, "ANIM", "tsarrow", AnimBytes(ArrowCels()));
    PqdAdd(pqd, "ANIM", "tsidle", AnimBytes(RadarCels()));
    PqdAdd(pqd, "ANIM", "tslaunch", AnimBytes(ShutterCels()));
    return pqd;
}

void DemoAddTrainingPicture(PqdContainer& ship, int n) {
    // Craft 2's picture, for example, is named "train2".
    PqdAdd(ship, "DELT", "train" + std::to_string(n), DeltBytes(CraftPicture(n), CelOptions{-1, CelPacking::Smaller}));
}

void DemoWriteTraining(DemoTree& tree) {
    // The container is rebuilt for each of the two trees.
    for (const auto& root : {tree.install, tree.cd})
        DemoWritePqd(tree, root / "RESOURCE" / "TRAIN.PQD", DemoTrainPqd(), PqdForm::Directory,
                     "the training screen's films \"trainbrf\" and \"train\", pictures and palette");
}

}  // namespace tools
