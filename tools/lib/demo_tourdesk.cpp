// The tour desk's film, its pictures and the tours' pictures.
#include "tools/lib/demo_tourdesk.h"

#include <vector>

#include "tools/lib/demoart.h"

namespace tools {

namespace {

using demoart::Art;
using demoart::Box;
using demoart::Grey;
using demoart::Hue;
using demoart::Placed;

// Door cels run from shut at cel 0 to open at cel kDoorCels - 1, and DoorCel divides by kDoorCels
// - 1, so this must stay at least 2.
constexpr int kDoorCels = 5;

// Screen rectangles, right and bottom exclusive. Desk draws frames around them, and the film
// places each actor at its box's top-left.
constexpr Box kLeftDoor = {0, 92, 54, 162};
constexpr Box kRightDoor = {286, 64, 320, 120};
constexpr Box kRocker = {130, 132, 180, 196};
constexpr Box kText = {72, 7, 256, 33};
constexpr Box kGlass = {72, 45, 256, 120};
constexpr Box kPlate = {186, 178, 318, 194};

// The 320 x 200 backdrop drawn once. It has checked greys above row 128, the desk's top from row
// 124 down, a framed black text area, a frame for the glass, and dark frames for the doors and the
// rocker.
Art Desk() {
    Art a(320, 200, Grey(4));
    // Squares of 8 x 8 alternate. At (17, 3), 2 + 0 is even, so the pixel turns Grey(5); at (10,
    // 3), 1 + 0 is odd, so it keeps the Grey(4) fill.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if ((x / 8 + y / 8) % 2 == 0 && y < 128) a.Dot(x, y, Grey(5));
    // The desk's top, in front of the displays.
    a.Fill(56, 124, 270, 200, Hue(2, 3));
    for (int x = 56; x < 270; ++x) a.Dot(x, 124, Hue(2, 7));
    // Frame's rectangle spans two pixels beyond the box on each side, so it lands one pixel
    // outside the box and leaves a one-pixel gap of backdrop between them.
    a.Frame(kText.left - 2, kText.top - 2, kText.right + 2, kText.bottom + 2, Grey(12));
    a.Fill(kText.left, kText.top, kText.right, kText.bottom, 0);
    a.Frame(kGlass.left - 2, kGlass.top - 2, kGlass.right + 2, kGlass.bottom + 2, Grey(12));
    // The left door's frame starts at column -2 and the right door's ends at column 321; Dot drops
    // those off-picture columns.
    for (const Box& b : {kLeftDoor, kRightDoor, kRocker}) a.Frame(b.left - 2, b.top - 2, b.right + 2, b.bottom + 2, Grey(1));
    a.Text("TOURS", 270, 140, Grey(14));
    return a;
}

// The reveal's glass: dark blue rows with a faint grid.
Art Glass() {
    // Drawn in its own coordinates, 184 x 75; the film places it at the glass box's top-left.
    Art a(kGlass.Width(), kGlass.Height(), 0);
    // Every 16th row and column is dark blue; the other rows alternate Grey(1) and Grey(2) in
    // bands of 8.
    for (int y = 0; y < kGlass.Height(); ++y)
        for (int x = 0; x < kGlass.Width(); ++x)
            a.Dot(x, y, x % 16 == 0 || y % 16 == 0 ? demoart::kDarkBlue : Grey(1 + (y / 8) % 2));
    return a;
}

// Cel k of a door: two panels drawn apart by k quarters of half its width,
// the lit corridor behind them.
std::vector<uint8_t> DoorCel(const Box& b, int k, int hue) {
    Art a(b.Width(), b.Height());
    const int w = b.Width(), h = b.Height();
    // The gap widens by a quarter of the half-width each cel. For the left door (w 54, half 27) at
    // k = 2, the gap is 27 * 2 / 4 = 13; at k = 4 it is 27, and the panels are gone.
    const int gap = (w / 2) * k / (kDoorCels - 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // For the left door at k = 2, the half-width less the gap is 14, so panels cover x <
            // 14 and x >= 40, and columns 14..39 show the corridor. At k = 0 both tests meet at
            // 27, so the whole cel is panel.
            const bool panel = x < w / 2 - gap || x >= w - (w / 2 - gap);
            // Panels have a seam every 6 columns and a top edge in Grey(2), with a face shading
            // over 4 greys down the height. The corridor shades from hue shade 2 to 7.
            a.Dot(x, y, panel ? (x % 6 == 0 || y == 0 ? Grey(2) : Grey(8 + (y * 4) / h)) : Hue(hue, 2 + (y * 6) / h));
        }
    return demoart::OpaqueCel(a);
}

// The rocker: an upper and a lower half, the pressed one darker.
std::vector<uint8_t> RockerCel(int cel) {
    Art a(kRocker.Width(), kRocker.Height());
    const int half = kRocker.Height() / 2;
    // Cel 2 darkens the upper half and cel 0 the lower; cel 1 leaves both at Grey(10).
    a.Plate(0, 0, kRocker.Width(), half, cel == 2 ? Grey(5) : Grey(10));
    a.Plate(0, half, kRocker.Width(), kRocker.Height(), cel == 0 ? Grey(5) : Grey(10));
    a.TextIn("+", 0, 0, kRocker.Width(), half, demoart::kWhite);
    a.TextIn("-", 0, half, kRocker.Width(), kRocker.Height(), demoart::kWhite);
    return demoart::OpaqueCel(a);
}

Art CaptionPlate() {
    Art a(kPlate.Width(), kPlate.Height());
    // The plate carries its screen place (186, 178) as its own origin, because the film has no
    // actor for "title" to place it.
    a.Origin(kPlate.left, kPlate.top);
    a.Plate(0, 0, kPlate.Width(), kPlate.Height(), demoart::kDarkBlue);
    return a;
}

FilmBlock Anim(const char* name, const Box& b, int16_t frame) {
    FilmStream s;
    // A one-frame stream that puts the actor on layer 50, shows it and starts it on cel `frame`.
    s.Frame(0).Position(static_cast<int16_t>(b.left), static_cast<int16_t>(b.top)).Layer(50).SetFrame(frame).Show(1).End();
    return demoart::Actor("ANIM", name, s);
}

Film TourDeskFilm() {
    Film f;
    f.length = 2;
    // The desk goes at the screen's origin on layer 100, and the glass at its box's corner on
    // layer 60. Both doors start shut at cel 0, and the rocker starts at rest at cel 1.
    f.blocks.push_back(demoart::Actor("DELT", "toddesk", Placed(0, 0, 100)));
    f.blocks.push_back(demoart::Actor("DELT", "todglass", Placed(kGlass.left, kGlass.top, 60)));
    f.blocks.push_back(Anim("lhdoor", kLeftDoor, 0));
    f.blocks.push_back(Anim("rhdoor", kRightDoor, 0));
    f.blocks.push_back(Anim("todbttn", kRocker, 1));
    return f;
}

}  // namespace

PqdContainer DemoTourDeskPqd() {
    PqdContainer pqd;
    // Each name here must match an actor name in TourDeskFilm.
    PqdAdd(pqd, "FILM", "tourdesk", FilmBytes(TourDeskFilm()));
    PqdAdd(pqd, "DELT", "toddesk", demoart::Opaque(Desk()));
    PqdAdd(pqd, "DELT", "todglass", demoart::Opaque(Glass()));
    std::vector<std::vector<uint8_t>> left, right, rocker;
    for (int k = 0; k < kDoorCels; ++k) {
        // The doors differ only in box and corridor hue: the left door uses hue 3, the right hue
        // 6.
        left.push_back(DoorCel(kLeftDoor, k, 3));
        right.push_back(DoorCel(kRightDoor, k, 6));
    }
    for (int k = 0; k < 3; ++k) rocker.push_back(RockerCel(k));
    PqdAdd(pqd, "ANIM", "lhdoor", AnimBytes(left));
    PqdAdd(pqd, "ANIM", "rhdoor", AnimBytes(right));
    PqdAdd(pqd, "ANIM", "todbttn", AnimBytes(rocker));
    PqdAdd(pqd, "DELT", "title", demoart::Opaque(CaptionPlate()));
    return pqd;
}

void DemoAddTourPicture(PqdContainer& battle, int number, const std::string& name) {
    // A planet over a star field in the tour's own hue, with its number.
    Art a(112, 56, 0);
    a.Origin(8, 4);
    // Tours 1..3 get hues 3, 6 and 9, inside the hue ramps 0..13 that demoart's palette comment
    // describes.
    const int hue = 3 * number;
    // The star pattern shifts with the number. For tour 1, (2, 8) gives 14 + 104 + 5 = 123 = 3 *
    // 41, so it is a star.
    for (int y = 0; y < 56; ++y)
        for (int x = 0; x < 112; ++x)
            if ((x * 7 + y * 13 + number * 5) % 41 == 0) a.Dot(x, y, Grey(12));
    // The second, smaller and brighter disc sits up and to the left of the planet's centre as its
    // highlight.
    a.Disc(36, 30, 20, Hue(hue, 5));
    a.Disc(30, 24, 8, Hue(hue, 8));
    a.Frame(0, 0, 112, 56, Hue(hue, 9));
    a.Text("TOUR " + std::to_string(number), 66, 8, demoart::kWhite);
    PqdAdd(battle, "DELT", name, demoart::Opaque(a));
}

void DemoWriteTourDesk(DemoTree& tree) {
    // Built once and written unchanged under RESOURCE of both the install and the CD tree.
    const PqdContainer pqd = DemoTourDeskPqd();
    for (const auto& root : {tree.install, tree.cd})
        DemoWritePqd(tree, root / "RESOURCE" / "TOURDESK.PQD", pqd, PqdForm::Directory,
                     "the tour desk: its film, doors, rocker, reveal glass and caption plate");
}

}  // namespace tools
