// The combat screen's film, pictures and palette.
#include "tools/lib/demo_combat.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tools/lib/demo_preview.h"
#include "tools/lib/demoart.h"

namespace tools {

namespace {

using demoart::Art;
using demoart::Box;
using demoart::Grey;

// The screen's own ramps at 64..127.
enum Ramp { kHull = 0, kRed = 1, kSilver = 2, kGold = 3 };
// The ramp's number picks one of the four tints of DemoCombatPalette; k is the step within that
// ramp.
int Shade(Ramp ramp, int k) { return DemoPreviewShade(ramp, k); }
constexpr Box kDisplay = {59, 2, 262, 115};
constexpr Box kModel = {146, 130, 247, 179};
constexpr Box kArrows[4] = {{32, 142, 54, 156}, {124, 142, 146, 156}, {22, 160, 44, 174}, {124, 160, 146, 174}};
constexpr const char* kArrowMarks[4] = {"<", ">", "<", ">"};
constexpr Box kLaunch = {254, 142, 280, 158};
constexpr Box kBack = {10, 176, 38, 200};
constexpr Box kChoiceName = {55, 146, 124, 156};
constexpr Box kMissionName = {47, 164, 122, 176};
constexpr Box kCaption = {150, 183, 250, 198};
constexpr Box kSign = {4, 20, 54, 100};
constexpr Box kShipPicture = {266, 6, 316, 112};
constexpr int kDoorCels = 16;
constexpr int kSignSlide = 12;  // frames of the sign's slide

// A picture covering `box` on the screen.
Art On(const Box& box) {
    // A picture exactly the size of the box, with its origin set to the box's top-left corner on
    // the screen.
    Art a(box.Width(), box.Height());
    a.Origin(box.left, box.top);
    return a;
}

// Two tone edges round the whole picture.
void Bevel(Art& a, bool pressed) {
    // Pressing swaps the two greys: raised has Grey(13) on the top and left edges and Grey(3) on
    // the bottom and right, pressed the reverse. The column loop runs last, so it owns the
    // bottom-left and top-right corners.
    const int light = pressed ? Grey(3) : Grey(13), dark = pressed ? Grey(13) : Grey(3);
    const int w = a.Picture().width, h = a.Picture().height;
    for (int x = 0; x < w; ++x) a.Dot(x, 0, light), a.Dot(x, h - 1, dark);
    for (int y = 0; y < h; ++y) a.Dot(0, y, light), a.Dot(w - 1, y, dark);
}

// The frame's rectangle reaches two pixels beyond b on every side, so the picture drawn into b
// leaves it showing.
void Around(Art& a, const Box& b, int colour) { a.Frame(b.left - 2, b.top - 2, b.right + 2, b.bottom + 2, colour); }

// The room: hull plating in diagonal bands, the frames of the display, the
// model view and the craft picture, the arrows' plates and the labels.
Art Room() {
    Art a(320, 200);
    // Every 48 pixels along the diagonal a two-pixel seam in Shade(kHull, 2). Elsewhere the step
    // grows toward the bottom right: (319 + 2 * 199) / 120 = 5, so the plating spans steps 4..9.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) a.Dot(x, y, (x + y) % 48 < 2 ? Shade(kHull, 2) : Shade(kHull, 4 + (x + 2 * y) / 120));
    Around(a, kDisplay, Shade(kRed, 11));
    Around(a, kModel, Shade(kRed, 9));
    // The model view is filled with colour 0 after its frame is drawn.
    a.Fill(kModel.left, kModel.top, kModel.right, kModel.bottom, 0);
    Around(a, kShipPicture, Shade(kSilver, 9));
    // The same fill as ShipPicture's background, so the space matches the craft pictures placed
    // over it.
    a.Fill(kShipPicture.left, kShipPicture.top, kShipPicture.right, kShipPicture.bottom, Shade(kSilver, 1));
    for (int i = 0; i < 4; ++i) {
        const Box& b = kArrows[i];
        a.Plate(b.left, b.top, b.right, b.bottom, Grey(8));
        a.TextIn(kArrowMarks[i], b.left, b.top, b.right, b.bottom, demoart::kWhite);
    }
    // The label sits in rows 134..142, just above the choice name's plate, which starts at row
    // 146.
    a.TextIn("CHOICE", kChoiceName.left, 134, kChoiceName.right, 142, Grey(14));
    a.Fill(kCaption.left, kCaption.top, kCaption.right, kCaption.bottom, Shade(kHull, 1));
    return a;
}

Art Panel() {
    Art a = On(kDisplay);
    // A grid of Shade(kRed, 3) lines on every 29th column and every 19th row over Shade(kRed, 1).
    for (int y = 0; y < kDisplay.Height(); ++y)
        for (int x = 0; x < kDisplay.Width(); ++x)
            a.Dot(x, y, x % 29 == 0 || y % 19 == 0 ? Shade(kRed, 3) : Shade(kRed, 1));
    return a;
}

// A dark plate under a text node.
Art NamePlate(const Box& box) {
    Art a = On(box);
    a.Fill(0, 0, box.Width(), box.Height(), Shade(kHull, 1));
    // A pressed bevel, dark on the top and left, sets the plate into the panel.
    Bevel(a, true);
    return a;
}

Art Sign() {
    Art a = On(kSign);
    a.Plate(0, 0, kSign.Width(), kSign.Height(), Shade(kGold, 6));
    a.TextIn("COMBAT", 0, 8, kSign.Width(), 24, Shade(kGold, 15));
    a.TextIn("ROOM", 0, 28, kSign.Width(), 44, Shade(kGold, 15));
    a.Disc(kSign.Width() / 2, 62, 9, Shade(kRed, 12));
    return a;
}

Art CaptionPlate() {
    Art a = On(kCaption);
    a.Fill(0, 0, kCaption.Width(), kCaption.Height(), Shade(kSilver, 4));
    Bevel(a, false);
    return a;
}

std::vector<std::vector<uint8_t>> ButtonCels(const Box& box, const char* words, int cels, int firstLit,
                                             Ramp ramp) {
    std::vector<std::vector<uint8_t>> out;
    for (int k = 0; k < cels; ++k) {
        // Cels before firstLit are unlit grey; from firstLit on they alternate lit and pressed.
        // For "GO" (4 cels, firstLit 2): cels 0 and 1 unlit, 2 lit, 3 pressed. For "OUT" (2, 0): 0
        // lit, 1 pressed.
        const bool pressed = (k - firstLit) % 2 == 1 && k > firstLit;
        Art a = On(box);
        a.Fill(0, 0, box.Width(), box.Height(), k < firstLit ? Grey(5) : Shade(ramp, pressed ? 8 : 11));
        Bevel(a, pressed);
        // A pressed cel's words move one pixel right and down.
        a.TextIn(words, pressed ? 1 : 0, pressed ? 1 : 0, box.Width() + (pressed ? 1 : 0),
                 box.Height() + (pressed ? 1 : 0), demoart::kWhite);
        out.push_back(demoart::OpaqueCel(a));
    }
    return out;
}

// Cel 2k: arrow k + 1's face lit; 2k + 1: the arrow pressed.
std::vector<std::vector<uint8_t>> ArrowCels() {
    std::vector<std::vector<uint8_t>> out;
    for (int i = 0; i < 4; ++i)
        for (int pressed = 0; pressed < 2; ++pressed) {
            const Box& b = kArrows[i];
            Art a = On(b);
            a.Fill(0, 0, b.Width(), b.Height(), pressed != 0 ? Shade(kRed, 7) : Grey(11));
            Bevel(a, pressed != 0);
            // Here `pressed` is 0 or 1, so it also serves as the text's one-pixel shift.
            a.TextIn(kArrowMarks[i], pressed, pressed, b.Width() + pressed, b.Height() + pressed, demoart::kYellow);
            out.push_back(demoart::OpaqueCel(a));
        }
    return out;
}

// Doors closing from the top and the bottom; transparent where open.
std::vector<std::vector<uint8_t>> DoorCels() {
    std::vector<std::vector<uint8_t>> out;
    for (int k = 0; k < kDoorCels; ++k) {
        Art a(320, 200);
        // The doors close a little more with each cel: cel 0 reaches 1 * 100 / 16 = 6 rows from
        // each edge, and cel 15 reaches 100, which shuts the screen.
        const int reach = (k + 1) * 100 / kDoorCels;
        for (int y = 0; y < 200; ++y) {
            // Distance from the door's leading edge, counted back into the door: for the top door
            // from row reach - 1, for the bottom door from row 200 - reach.
            const int edge = y < 100 ? reach - 1 - y : y - (200 - reach);
            // Rows still open stay undrawn; KeyedCel leaves them transparent.
            if (y >= reach && y < 200 - reach) continue;
            // The three rows at each leading edge are gold. Behind them the silver steps through
            // 3..5 in bands 40 pixels wide.
            for (int x = 0; x < 320; ++x) a.Dot(x, y, edge < 3 ? Shade(kGold, 12) : Shade(kSilver, 3 + (x / 40) % 3));
        }
        // Only the fully closed last cel carries the word.
        if (k == kDoorCels - 1) a.TextIn("LAUNCH", 0, 92, 320, 108, demoart::kWhite);
        out.push_back(demoart::KeyedCel(a));
    }
    return out;
}

// The craft seen from above in greys, with its number.
Art ShipPicture(int n) {
    Art a = On(kShipPicture);
    const int w = kShipPicture.Width(), h = kShipPicture.Height();
    a.Fill(0, 0, w, h, Shade(kSilver, 1));
    const int cx = w / 2;
    for (int y = 12; y < h - 24; ++y) {
        // The body widens with the row, from 2 at row 12 toward 2 + 6 + 2 * (n % 4). Ship numbers
        // 0..3 give four widths, and they repeat from 4.
        const int half = 2 + (y - 12) * (6 + 2 * (n % 4)) / (h - 36);
        for (int x = cx - half; x <= cx + half; ++x) a.Dot(x, y, Grey(10 + (x + y) % 3));
    }
    // A crossbar 36 pixels wide, six rows high, near the bottom of the body.
    a.Fill(cx - 18, h - 44, cx + 18, h - 38, Grey(9));
    a.TextIn("SHIP " + std::to_string(n), 0, h - 18, w, h - 4, Shade(kSilver, 14));
    return a;
}

// Every stream starts at frame 0 at (0, 0) on its layer. Zero for a or b means that value is not
// written at all.
FilmStream Placed(int16_t layer, int16_t a = 0, int16_t b = 0) {
    FilmStream s;
    s.Frame(0).Position(0, 0).Layer(layer);
    if (a != 0) s.UserA(a);
    if (b != 0) s.UserB(b);
    return s;
}

Film CombatFilm() {
    using demoart::Actor;
    Film f;
    // The sign settles at frame kSignSlide; one more frame shows it there
    // before it stops being redrawn at the film's end.
    f.length = kSignSlide + 2;
    f.blocks.push_back(FilmBlock{"PLTT", "cspal", kFilmKindPalette, FilmStream().Frame(0).Palette().End().Bytes()});
    f.blocks.push_back(FilmBlock{"PLTT", "tsspace", kFilmKindPalette, FilmStream().Frame(0).Palette().End().Bytes()});
    // While the sign slides in, the background is drawn afresh every frame,
    // so that the sign leaves no trail (role 10: until the film's end).
    f.blocks.push_back(Actor("DELT", "csbg", Placed(200, 10).Show(1).End()));
    f.blocks.push_back(Actor("DELT", "cspanel", Placed(100).Show(1).End()));
    f.blocks.push_back(Actor("DELT", "csname", Placed(90).Show(1).End()));
    f.blocks.push_back(Actor("DELT", "csmiss", Placed(90).Show(1).End()));
    FilmStream sign = Placed(50, 10);
    // The sign starts one sign-width left of its place and moves right by kSign.right / kSignSlide
    // per frame. With right 54 that is 54 / 12 = 4, which leaves it at -6 after 12 frames, so
    // frame kSignSlide snaps it to 0 and stops it.
    sign.Position(static_cast<int16_t>(-kSign.right), 0)
        .Velocity(static_cast<int16_t>(kSign.right / kSignSlide), 0)
        .Show(1);
    sign.Frame(kSignSlide).Position(0, 0).Velocity(0, 0);
    f.blocks.push_back(Actor("DELT", "cssign", sign.End()));
    f.blocks.push_back(Actor("DELT", "cscapt", Placed(30, 1).Show(1).End()));
    // It starts at cel 2, the first lit cel of the GO button's four.
    f.blocks.push_back(Actor("ANIM", "csgo", Placed(40, 5, 9).SetFrame(2).Show(1).End()));
    f.blocks.push_back(Actor("ANIM", "csback", Placed(40, 5, 8).Show(1).End()));
    // Both are hidden at the start.
    f.blocks.push_back(Actor("ANIM", "csarrow", Placed(40, 15).Show(0).End()));
    f.blocks.push_back(Actor("ANIM", "cslaunch", Placed(5, 12).Show(0).End()));
    return f;
}

}  // namespace

Pltt DemoCombatPalette() {
    // One tint per Ramp, in the enum's order: hull, red, silver, gold. The components run 0..63.
    static const int tints[4][3] = {{44, 40, 40}, {63, 24, 18}, {46, 50, 60}, {63, 54, 14}};
    return DemoPreviewRamps(tints);
}

PqdContainer DemoCombatPqd() {
    PqdContainer pqd;
    // The film finds its pictures by these names, so each name here must match the one in
    // CombatFilm's blocks.
    PqdAdd(pqd, "FILM", "combat", FilmBytes(CombatFilm()));
    PqdAdd(pqd, "PLTT", "cspal", PlttBytes(DemoCombatPalette()));
    PqdAdd(pqd, "DELT", "csbg", demoart::Opaque(Room()));
    PqdAdd(pqd, "DELT", "cspanel", demoart::Opaque(Panel()));
    PqdAdd(pqd, "DELT", "csname", demoart::Opaque(NamePlate(kChoiceName)));
    PqdAdd(pqd, "DELT", "csmiss", demoart::Opaque(NamePlate(kMissionName)));
    PqdAdd(pqd, "DELT", "cssign", demoart::Opaque(Sign()));
    PqdAdd(pqd, "DELT", "cscapt", demoart::Opaque(CaptionPlate()));
    PqdAdd(pqd, "ANIM", "csgo", AnimBytes(ButtonCels(kLaunch, "GO", 4, 2, kGold)));
    PqdAdd(pqd, "ANIM", "csback", AnimBytes(ButtonCels(kBack, "OUT", 2, 0, kRed)));
    PqdAdd(pqd, "ANIM", "csarrow", AnimBytes(ArrowCels()));
    PqdAdd(pqd, "ANIM", "cslaunch", AnimBytes(DoorCels()));
    return pqd;
}

void DemoAddCombatPicture(PqdContainer& ship, int n) {
    // The picture is added to the caller's container under "ship" plus the number, for example
    // "ship3".
    PqdAdd(ship, "DELT", "ship" + std::to_string(n), demoart::Opaque(ShipPicture(n)));
}

void DemoWriteCombat(DemoTree& tree) {
    // The same container, in directory form, goes to RESOURCE\COMBAT.PQD in both the installed
    // tree and the CD.
    for (const auto& root : {tree.install, tree.cd})
        DemoWritePqd(tree, root / "RESOURCE" / "COMBAT.PQD", DemoCombatPqd(), PqdForm::Directory,
                     "the combat screen's film \"combat\", pictures and palette");
}

}  // namespace tools
