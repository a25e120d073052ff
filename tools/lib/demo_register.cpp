// The pilot registration screen's film, pictures and roster pilots.
#include "tools/lib/demo_register.h"

#include <string>
#include <vector>

#include "tools/lib/demoart.h"
#include "tools/lib/pilotrec.h"
#include "tools/lib/pltt.h"

namespace tools {

namespace {

using demoart::Art;
using demoart::Grey;
using demoart::Hue;

// Right and bottom are exclusive: widths and heights below are right - left and bottom - top.
struct Box {
    int left, top, right, bottom;
};
// Where the screen's parts lie (the game's rectangles).
constexpr Box kEnter = {240, 80, 320, 150};
constexpr Box kList = {75, 102, 127, 174};
constexpr Box kField = {75, 176, 127, 186};
constexpr Box kPrevious = {75, 189, 85, 197};
constexpr Box kNext = {117, 189, 127, 197};
constexpr Box kPanel = {149, 102, 201, 188};
constexpr Box kIndicator = {90, 190, 113, 198};
constexpr Box kHatch = {248, 152, 312, 176};
// The console: everything but the room's top and left.
constexpr Box kConsole = {64, 76, 320, 200};
constexpr int kDoorCels = 8;
constexpr int kHatchCels = 6;
// The rise starts kRise × 10 = 120 pixels low and moves 10 pixels a frame, reaching 0 at frame 12.
constexpr int kRise = 12;  // frames of the console's rise on "reg2"

constexpr int kSteel = 9, kBrass = 6, kSignal = 0;

// Two outlines outside the box, a dark one 2 pixels out and a lighter one 1 pixel out, shifted
// into the picture's coordinates by dx and dy.
void Sunken(Art& a, const Box& b, int dx, int dy) {
    a.Frame(b.left - 2 - dx, b.top - 2 - dy, b.right + 2 - dx, b.bottom + 2 - dy, Grey(4));
    a.Frame(b.left - 1 - dx, b.top - 1 - dy, b.right + 1 - dx, b.bottom + 1 - dy, Grey(12));
}

Art Room() {
    Art a(320, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) a.Dot(x, y, (x % 32 == 0 || y % 40 == 0) ? Grey(2) : Grey(4 + y / 50));
    a.Plate(8, 6, 312, 26, Hue(kSteel, 2));
    a.TextIn("PILOT REGISTRY", 8, 6, 312, 26, demoart::kYellow);
    for (int k = 0; k < 5; ++k) a.Disc(20 + 8 * k, 50, 2, k % 2 == 0 ? Hue(kSignal, 8) : Hue(kBrass, 8));
    return a;
}

Art Console() {
    const int dx = kConsole.left, dy = kConsole.top;
    Art a(kConsole.right - dx, kConsole.bottom - dy);
    // Places the picture at the console box's screen corner, so it lines up with the game's
    // rectangles.
    a.Origin(dx, dy);
    a.Plate(0, 0, a.Picture().width, a.Picture().height, Grey(7));
    a.Text("ROSTER", kList.left - dx, kList.top - dy - 11, Grey(14));
    a.Text("STATUS", kPanel.left - dx, kPanel.top - dy - 11, Grey(14));
    for (const Box& b : {kList, kField, kPanel}) {
        Sunken(a, b, dx, dy);
        a.Fill(b.left - dx, b.top - dy, b.right - dx, b.bottom - dy, Grey(2));
    }
    for (const auto& [b, mark] : {std::pair{kPrevious, "<"}, std::pair{kNext, ">"}}) {
        a.Plate(b.left - dx, b.top - dy, b.right - dx, b.bottom - dy, Grey(9));
        a.TextIn(mark, b.left - dx, b.top - dy, b.right - dx, b.bottom - dy, demoart::kWhite);
    }
    a.Fill(kIndicator.left - dx, kIndicator.top - dy, kIndicator.right - dx, kIndicator.bottom - dy, Grey(4));
    // The doorway behind the door: the hangar's lights in the dark.
    a.Fill(kEnter.left - dx, kEnter.top - dy, kEnter.right - dx, kEnter.bottom - dy, Grey(1));
    for (int k = 0; k < 6; ++k) a.Disc(kEnter.left - dx + 10 + 12 * k, kEnter.top - dy + 50 - 4 * (k % 3), 1, Hue(kBrass, 9));
    a.Fill(kHatch.left - dx, kHatch.top - dy, kHatch.right - dx, kHatch.bottom - dy, Grey(0));
    a.Frame(kHatch.left - dx - 1, kHatch.top - dy - 1, kHatch.right - dx + 1, kHatch.bottom - dy + 1, Hue(kBrass, 4));
    return a;
}

// Cel k: the door raised by k eighths of its height (the doorway shows
// below it).
std::vector<std::vector<uint8_t>> DoorCels() {
    std::vector<std::vector<uint8_t>> cels;
    const int width = kEnter.right - kEnter.left, height = kEnter.bottom - kEnter.top;
    for (int k = 0; k < kDoorCels; ++k) {
        Art a(width, height);
        a.Origin(kEnter.left, kEnter.top);
        // With height 70, cel 0 keeps all 70 rows (closed) and cel 7 keeps 70 - 61 = 9.
        const int bottom = height - k * height / kDoorCels;
        for (int y = 0; y < bottom; ++y)
            for (int x = 0; x < width; ++x) a.Dot(x, y, (y + height - bottom) % 10 == 0 ? Hue(kSteel, 3) : Hue(kSteel, 6));
        a.Frame(0, 0, width, bottom, Hue(kSteel, 9));
        // The label needs rows 30 to 16 above the lower edge, so it is dropped once the door is 30
        // rows or shorter.
        if (bottom > 30) a.TextIn("ENTER", 0, bottom - 30, width, bottom - 16, demoart::kYellow);
        cels.push_back(demoart::KeyedCel(a));
    }
    return cels;
}

// Cel k: the hatch's two leaves drawn apart by k of 6 steps.
std::vector<std::vector<uint8_t>> HatchCels() {
    std::vector<std::vector<uint8_t>> cels;
    const int width = kHatch.right - kHatch.left, height = kHatch.bottom - kHatch.top;
    for (int k = 0; k < kHatchCels; ++k) {
        Art a(width, height);
        a.Origin(kHatch.left, kHatch.top);
        // With width 64 each leaf starts 32 wide; cel 5 leaves 32 - 160/6 = 6.
        const int leaf = width / 2 - k * (width / 2) / kHatchCels;
        a.Fill(0, 0, leaf, height, Hue(kBrass, 5));
        a.Fill(width - leaf, 0, width, height, Hue(kBrass, 5));
        for (int y = 2; y < height; y += 5) {
            a.Fill(0, y, leaf, y + 1, Hue(kBrass, 3));
            a.Fill(width - leaf, y, width, y + 1, Hue(kBrass, 3));
        }
        // The seam line appears only while the leaves touch.
        if (k == 0) a.Fill(width / 2, 0, width / 2 + 1, height, Hue(kBrass, 2));
        cels.push_back(demoart::KeyedCel(a));
    }
    return cels;
}

// Cel r: rank r's badge, r + 1 bars (rank 0 a plain plate).
std::vector<std::vector<uint8_t>> BadgeCels() {
    std::vector<std::vector<uint8_t>> cels;
    for (int r = 0; r < kDemoRankBadges; ++r) {
        Art a(28, 16);
        a.Plate(0, 0, 28, 16, Hue(kBrass, 4));
        // Bars are 3 wide on a 5-pixel pitch from x = 3, so rank 5's last bar spans 23..26 inside
        // the 28-wide plate.
        for (int bar = 0; bar < r; ++bar) a.Fill(3 + 5 * bar, 4, 6 + 5 * bar, 12, demoart::kYellow);
        cels.push_back(demoart::OpaqueCel(a));
    }
    return cels;
}

Pltt Ramp() {
    Pltt p;
    // Eight entries, 240..247; components rise from (4, 14, 6) at i = 0 to (25, 63, 27) at i = 7.
    p.first = 240;
    for (int i = 0; i < 8; ++i)
        p.colours.push_back(PlttColour{static_cast<uint8_t>(4 + 3 * i), static_cast<uint8_t>(14 + 7 * i), static_cast<uint8_t>(6 + 3 * i)});
    return p;
}

// The console's parts rise from below the screen on "reg2".
FilmStream Rising(int16_t layer) {
    FilmStream s;
    s.Frame(0).Position(0, kRise * 10).Velocity(0, -10).Layer(layer).Show(1);
    s.Frame(kRise).Position(0, 0).Velocity(0, 0);
    return s.End();
}

Film RegisterFilm(bool rising) {
    Film f;
    // The rising film needs kRise + 1 frames so that frame 12, where the parts stop, is shown; the
    // still film needs one.
    f.length = rising ? kRise + 1 : 1;
    f.blocks.push_back(FilmBlock{"PLTT", "regramp", kFilmKindPalette, FilmStream().Frame(0).Palette().End().Bytes()});
    // The room is placed at the origin on layer 200 in both films; only the console, door and
    // hatch rise.
    f.blocks.push_back(demoart::Actor("DELT", "reg-bak1", demoart::Placed(0, 0, 200)));
    f.blocks.push_back(demoart::Actor("DELT", "reg-bak2", rising ? Rising(150) : demoart::Placed(0, 0, 150)));
    f.blocks.push_back(demoart::Actor("ANIM", "reg-dora", rising ? Rising(50) : demoart::Placed(0, 0, 50)));
    f.blocks.push_back(demoart::Actor("ANIM", "reg-trpa", rising ? Rising(60) : demoart::Placed(0, 0, 60)));
    return f;
}

}  // namespace

PqdContainer DemoRegisterPqd() {
    PqdContainer pqd;
    PqdAdd(pqd, "FILM", "register", FilmBytes(RegisterFilm(false)));
    PqdAdd(pqd, "FILM", "reg2", FilmBytes(RegisterFilm(true)));
    PqdAdd(pqd, "PLTT", "regramp", PlttBytes(Ramp()));
    PqdAdd(pqd, "DELT", "reg-bak1", demoart::Opaque(Room()));
    PqdAdd(pqd, "DELT", "reg-bak2", demoart::Opaque(Console()));
    PqdAdd(pqd, "ANIM", "reg-dora", AnimBytes(DoorCels()));
    PqdAdd(pqd, "ANIM", "reg-trpa", AnimBytes(HatchCels()));
    PqdAdd(pqd, "ANIM", "symbols", AnimBytes(BadgeCels()));
    return pqd;
}

void DemoWriteRegisterArt(DemoTree& tree) {
    for (const auto& root : {tree.install, tree.cd})
        DemoWritePqd(tree, root / "RESOURCE" / "REGISTER.PQD", DemoRegisterPqd(), PqdForm::Directory,
                     "the pilot registration screen's films \"register\" and \"reg2\", pictures and rank badges");
}

PilotRecord DemoRosterPilot(uint8_t outcome, uint8_t rank) {
    PilotRecord p = NewPilotRecord();
    p.lastOutcome = outcome;
    p.rank = rank;
    // Rank 2 gives 2250 and rank 3 gives 3250.
    p.scoreTotal = 1000u * rank + 250u;
    p.currentTour = 1;
    return p;
}

void DemoWriteRosterPilots(DemoTree& tree) {
    const PilotRecord captured = DemoRosterPilot(1, 2);
    const PilotRecord killed = DemoRosterPilot(2, 3);
    // The same record is passed for both of PilotFileBytes' record arguments.
    DemoWrite(tree, tree.install / (std::string(kDemoCapturedPilot) + ".KPL"), PilotFileBytes(captured, captured),
              "pilot MERRICK, captured: the roster does not let him fly");
    DemoWrite(tree, tree.install / (std::string(kDemoKilledPilot) + ".KPL"), PilotFileBytes(killed, killed),
              "pilot TALLIS, killed: the roster does not let him fly");
}

void DemoWriteRegister(DemoTree& tree) {
    // Writes REGISTER.PQD to both trees first, then the two pilot files to the install directory
    // only.
    DemoWriteRegisterArt(tree);
    DemoWriteRosterPilots(tree);
}

}  // namespace tools
