// The blueprint screen's drawing office, the catalogue's species and the
// film screen's projection room.
#include "tools/lib/demo_blueprint.h"

#include <string>
#include <vector>

#include "tools/lib/demo_front.h"
#include "tools/lib/demo_preview.h"
#include "tools/lib/demoart.h"

namespace tools {

namespace {

using demoart::Art;
using demoart::Box;
using demoart::Grey;
using demoart::Hue;
using demoart::Placed;

// Boxes are left, top, right and bottom in 320 x 200 screen pixels. The hatch sits 8 pixels inside
// the exit area, and HatchFrame and HatchCels draw relative to these two boxes.
constexpr Box kExitArea = {0, 30, 80, 116};
constexpr Box kHatch = {8, 38, 72, 108};
constexpr Box kCaption = {2, 118, 78, 130};
// The left arrows span x 62..92 and the right ones 263..295. kArrowMarks gives each one's label by
// the same index.
constexpr Box kArrows[4] = {{62, 150, 92, 164}, {62, 165, 92, 178}, {263, 150, 295, 164}, {263, 165, 295, 178}};
constexpr const char* kArrowMarks[4] = {"<", "UP", ">", "DN"};
// The pressed picture's x positions: the left arrows' cels are drawn at
// x -32, the right ones' at 19.
constexpr int kArrowX[4] = {-32, -32, 19, 19};
constexpr Box kStrips[2] = {{98, 153, 257, 161}, {98, 167, 257, 175}};
constexpr Box kIndicator = {98, 182, 257, 192};
// The model's view reaches x 278, overlapping the right arrows' plates from 263. Office therefore
// writes their marks only to the right of it.
constexpr Box kModelView = {131, 30, 278, 200};
// The desk under the arrows, the strips and the indicator: drawn every
// frame, so that what is drawn over it (the strips' texts, the arrows'
// pressed picture) leaves nothing behind.
constexpr Box kDesk = {56, 146, 300, 196};
// One cel per lamp; IndicatorCels also divides the strip's width by this count.
constexpr int kIndicatorCels = 11;
// Hatch cels run from closed (0) to fully open (5).
constexpr int kHatchCels = 6;
constexpr int kBlue = 5;  // the hue of the drawing office

// Makes an Art the size of the box with its origin at the box's top-left corner, so drawing into
// it uses coordinates local to the box.
Art On(const Box& b) { return std::move(Art(b.right - b.left, b.bottom - b.top).Origin(b.left, b.top)); }

// The drawing office: blue paper with its grid, the model's frame, the
// arrows' plates, the strips' slots.
Art Office() {
    // Paper in hue level 2, then grid lines every 10 pixels in a lighter level. The 26-row title
    // band is drawn over the grid's top.
    Art a(320, 200, Hue(kBlue, 2));
    for (int y = 0; y < 200; y += 10) a.Fill(0, y, 320, y + 1, Hue(kBlue, 4));
    for (int x = 0; x < 320; x += 10) a.Fill(x, 0, x + 1, 200, Hue(kBlue, 4));
    a.Fill(0, 0, 320, 26, Hue(kBlue, 1));
    a.TextIn("THE DRAWING OFFICE", 0, 4, 320, 22, demoart::kWhite);
    // The model's frame sits one pixel outside kModelView on the left, top and right.
    a.Frame(kModelView.left - 1, kModelView.top - 1, kModelView.right + 1, kModelView.bottom, Hue(kBlue, 8));
    for (int i = 0; i < 4; ++i) {
        const Box& b = kArrows[i];
        a.Plate(b.left, b.top, b.right, b.bottom, Grey(8));
        // The model's view covers the right arrows' left part.
        a.TextIn(kArrowMarks[i], i < 2 ? b.left : kModelView.right, b.top, b.right, b.bottom, demoart::kWhite);
    }
    // Each strip's slot reaches one pixel above and below its box.
    for (const Box& s : kStrips) a.Fill(s.left, s.top - 1, s.right, s.bottom + 1, Hue(kBlue, 0));
    a.Frame(kIndicator.left, kIndicator.top, kIndicator.right, kIndicator.bottom, Hue(kBlue, 7));
    return a;
}

Art Desk() {
    // Copies Office's own pixels under kDesk one by one, so redrawing the desk each frame restores
    // exactly what the office showed there.
    const Art office = Office();
    Art a = On(kDesk);
    for (int y = kDesk.top; y < kDesk.bottom; ++y)
        for (int x = kDesk.left; x < kDesk.right; ++x) a.Dot(x - kDesk.left, y - kDesk.top, office.Pixel(x, y));
    return a;
}

// Cel k: arrow k + 1 pressed, drawn where the screen places it.
std::vector<std::vector<uint8_t>> ArrowCels() {
    std::vector<std::vector<uint8_t>> cels;
    for (int k = 0; k < 4; ++k) {
        const Box& b = kArrows[k];
        // Shifts the cel's box by minus kArrowX. Arrow 0's box becomes {94, 150, 124, 164}, which
        // the screen's -32 puts back on the plate at 62; the right arrows start at 263 - 19 = 244.
        Art a = On(Box{b.left - kArrowX[k], b.top, b.right - kArrowX[k], b.bottom});
        a.Fill(0, 0, b.right - b.left, b.bottom - b.top, Grey(4));
        a.Frame(0, 0, b.right - b.left, b.bottom - b.top, Grey(13));
        // The mark is drawn one pixel down and to the right, so the pressed arrow looks pushed in.
        a.TextIn(kArrowMarks[k], 1, 1, b.right - b.left + 1, b.bottom - b.top + 1, demoart::kYellow);
        cels.push_back(demoart::OpaqueCel(a));
    }
    return cels;
}

// A row of 11 lamps, lamp k lit on cel k.
std::vector<std::vector<uint8_t>> IndicatorCels() {
    std::vector<std::vector<uint8_t>> cels;
    // The cel is the indicator box less its one-pixel frame: 157 x 8 pixels.
    const int width = kIndicator.right - kIndicator.left - 2;
    for (int k = 0; k < kIndicatorCels; ++k) {
        Art a = On(Box{kIndicator.left + 1, kIndicator.top + 1, kIndicator.right - 1, kIndicator.bottom - 1});
        for (int lamp = 0; lamp < kIndicatorCels; ++lamp) {
            // Lamps sit at the centres of 11 equal slots: lamp 0 at x 7, lamp 10 at x 149.
            const int cx = width * (2 * lamp + 1) / (2 * kIndicatorCels);
            a.Disc(cx, 4, 3, lamp == k ? demoart::kYellow : Hue(kBlue, 3));
        }
        cels.push_back(demoart::KeyedCel(a));
    }
    return cels;
}

Art HatchFrame() {
    Art a = On(kExitArea);
    // The hatch opening is filled with colour 0 and carries OUT, so HatchCels' leaves cover the
    // word when closed and reveal it as they part.
    a.Plate(0, 0, kExitArea.right - kExitArea.left, kExitArea.bottom - kExitArea.top, Grey(6));
    a.Fill(kHatch.left - kExitArea.left, kHatch.top - kExitArea.top, kHatch.right - kExitArea.left,
           kHatch.bottom - kExitArea.top, 0);
    a.TextIn("OUT", kHatch.left - kExitArea.left, kHatch.top - kExitArea.top, kHatch.right - kExitArea.left,
             kHatch.bottom - kExitArea.top, demoart::kLightGreen);
    return a;
}

// Two leaves sliding apart: cel 0 closed, the last open.
std::vector<std::vector<uint8_t>> HatchCels() {
    std::vector<std::vector<uint8_t>> cels;
    const int width = kHatch.right - kHatch.left, height = kHatch.bottom - kHatch.top;
    for (int k = 0; k < kHatchCels; ++k) {
        Art a = On(kHatch);
        // Each leaf is half the hatch wide at cel 0 and narrows evenly: 32, 25, 19, 12, 6, 0
        // pixels. The last cel draws no leaf.
        const int leaf = (width / 2) * (kHatchCels - 1 - k) / (kHatchCels - 1);
        for (int side = 0; side < 2; ++side) {
            const int left = side == 0 ? 0 : width - leaf;
            if (leaf <= 0) continue;
            a.Plate(left, 0, left + leaf, height, Grey(10));
            // Yellow bars every 12 rows, inset 2 pixels from the leaf's sides.
            for (int y = 6; y < height; y += 12) a.Fill(left + 2, y, left + leaf - 2, y + 2, demoart::kYellow);
        }
        cels.push_back(demoart::KeyedCel(a));
    }
    return cels;
}

Art CaptionPlate() {
    Art a = On(kCaption);
    a.Plate(0, 0, kCaption.right - kCaption.left, kCaption.bottom - kCaption.top, Hue(kBlue, 1));
    return a;
}

Film BlueprintFilm() {
    // A one-frame film whose actors name their chunks by type and name. DemoBlueprintPqd adds a
    // chunk under each of these names, so renaming one side means renaming the other.
    Film f;
    f.length = 1;
    f.blocks.push_back(demoart::Actor("DELT", "bpback", Placed(0, 0, 200, 20)));
    f.blocks.push_back(demoart::Actor("DELT", "bpdesk", Placed(0, 0, 30)));
    f.blocks.push_back(demoart::Actor("DELT", "bppanel", Placed(0, 0, 60, 10)));
    f.blocks.push_back(demoart::Actor("ANIM", "bphatch", Placed(0, 0, 50, 15)));
    f.blocks.push_back(demoart::Actor("ANIM", "bpindic", Placed(0, 0, 25, 5)));
    f.blocks.push_back(demoart::Actor("ANIM", "bparrow", Placed(0, 0, 5, 3, 0, 0)));
    f.blocks.push_back(demoart::Actor("DELT", "bpcapt", Placed(0, 0, 8, 25, 0, 0)));
    return f;
}

// The projection room: the screen on the right, the dialog's place on the left.
Art ProjectionRoom() {
    Art a(320, 200, Grey(2));
    // Scanlines every fourth row. The screen plate and its light inner face take the right side,
    // leaving the left for the dialog.
    for (int y = 0; y < 200; y += 4) a.Fill(0, y, 320, y + 1, Grey(3));
    a.Plate(188, 30, 316, 130, Grey(7));
    a.Fill(192, 34, 312, 126, Grey(14));
    a.TextIn("MISSION FILMS", 188, 140, 316, 152, demoart::kYellow);
    return a;
}

std::vector<std::vector<uint8_t>> LightCels() {
    std::vector<std::vector<uint8_t>> cels;
    for (int k = 0; k < 3; ++k) {
        // Each cel covers the screen's inner face, 120 x 92 pixels.
        Art a = On(Box{192, 34, 312, 126});
        // A pixel lights where (7x + 13y + 31k) % 97 is 0, about one pixel in 97. Each of the
        // three cels gets a different scatter of dots, one grey step brighter than the last.
        for (int y = 0; y < 92; ++y)
            for (int x = 0; x < 120; ++x)
                if ((x * 7 + y * 13 + k * 31) % 97 == 0) a.Dot(x, y, Grey(9 + k));
        cels.push_back(demoart::KeyedCel(a));
    }
    return cels;
}

Film FilmViewFilm() {
    Film f;
    // The background is placed once, while the light gets its own stream starting at frame 0. The
    // film's length is shared through kDemoFilmViewFrames.
    f.length = kDemoFilmViewFrames;
    f.blocks.push_back(demoart::Actor("DELT", "fvback", Placed(0, 0, 100)));
    FilmStream light;
    light.Frame(0).Position(0, 0).Layer(50).FrameStep(1).Show(1).End();
    f.blocks.push_back(demoart::Actor("ANIM", "fvlight", light));
    return f;
}

// One catalogue entry: its display name, the SHIP chunk name of its model, the object type
// DemoShipModel builds that model from, and its data sheet lines.
struct Species {
    const char* name;
    const char* model;
    uint16_t objectType;
    std::vector<std::string> lines;
};

std::vector<Species> SpeciesOf(int set) {
    // Set 1 has three species; any other set number yields set 2's two.
    if (set == 1)
        return {
            {"Drift Raider", "RAIDER", 8, {"A pirate fighter of the dust lanes.", "Cheap, quick and badly armoured;",
                                           "it hunts in packs of four."}},
            {"Rim Hauler", "HAULER", 29, {"The freighters of the outer rim", "carry ore to the yards of Vorb."}},
            {"Marrow Relay", "RELAY", 80, {"A signal relay of the trade lanes.", "Its silence means trouble."}},
        };
    return {
        {"Keep Lancer", "LANCER", 12, {"The Order's fighter: heavy guns,", "a thin hull and no mercy."}},
        {"Spire Gun", "SPIREGUN", 62, {"A gun platform of the spire."}},
    };
}

}  // namespace

PqdContainer DemoBlueprintPqd() {
    PqdContainer pqd;
    PqdAdd(pqd, "FILM", "blueprnt", FilmBytes(BlueprintFilm()));
    PqdAdd(pqd, "DELT", "bpback", demoart::Opaque(Office()));
    PqdAdd(pqd, "DELT", "bpdesk", demoart::Opaque(Desk()));
    PqdAdd(pqd, "DELT", "bppanel", demoart::Opaque(HatchFrame()));
    PqdAdd(pqd, "ANIM", "bphatch", AnimBytes(HatchCels()));
    PqdAdd(pqd, "ANIM", "bpindic", AnimBytes(IndicatorCels()));
    PqdAdd(pqd, "ANIM", "bparrow", AnimBytes(ArrowCels()));
    PqdAdd(pqd, "DELT", "bpcapt", demoart::Opaque(CaptionPlate()));
    return pqd;
}

PqdContainer DemoFilmViewPqd() {
    PqdContainer pqd;
    PqdAdd(pqd, "FILM", "filmview", FilmBytes(FilmViewFilm()));
    PqdAdd(pqd, "DELT", "fvback", demoart::Opaque(ProjectionRoom()));
    PqdAdd(pqd, "ANIM", "fvlight", AnimBytes(LightCels()));
    return pqd;
}

std::vector<TextGroup> DemoShipsetText(int set) {
    std::vector<TextGroup> groups;
    for (const Species& s : SpeciesOf(set)) {
        // A group is the name, the model name, the sheet lines and a closing kBlankLine, so the
        // Spire Gun's group has four entries.
        TextGroup g = {s.name, s.model};
        g.insert(g.end(), s.lines.begin(), s.lines.end());
        g.push_back(kBlankLine);
        groups.push_back(g);
    }
    return groups;
}

void DemoAddSpeciesModels(PqdContainer& container, int set) {
    // Adds one SHIP chunk per species, named by its model, so the shipset text and the model
    // container agree on names.
    for (const Species& s : SpeciesOf(set)) PqdAdd(container, "SHIP", s.model, DemoShipModel(s.objectType));
}

void DemoWriteBlueprint(DemoTree& tree) {
    // The installed tree and the CD each get the same four files, eight in all. Each root builds
    // its containers afresh.
    for (const auto& root : {tree.install, tree.cd}) {
        DemoWritePqd(tree, root / "RESOURCE" / "BLUEPRNT.PQD", DemoBlueprintPqd(), PqdForm::Directory,
                     "the blueprint screen's film \"blueprnt\"");
        for (int set = 1; set <= 2; ++set) {
            const std::string n = std::to_string(set);
            PqdContainer text;
            PqdAdd(text, "TEXT", "shipset" + n, TextBytes(DemoShipsetText(set)));
            DemoWritePqd(tree, root / "RESOURCE" / ("SHIPSET" + n + ".PQD"), text, PqdForm::Directory,
                         "the species of catalogue set " + n);
        }
        PqdContainer models;
        // Only set 2's models are written here; set 1's belong to SPECIES.PQD.
        DemoAddSpeciesModels(models, 2);
        DemoWritePqd(tree, root / "RESOURCE" / "SPECIES2.PQD", models, PqdForm::Directory,
                     "the preview models of catalogue set 2");
    }
}

void DemoWriteFilmView(DemoTree& tree) {
    // Two files, one per tree.
    for (const auto& root : {tree.install, tree.cd})
        DemoWritePqd(tree, root / "RESOURCE" / "FILMVIEW.PQD", DemoFilmViewPqd(), PqdForm::Directory,
                     "the film screen's film \"filmview\"");
}

}  // namespace tools
