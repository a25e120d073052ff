#include "tools/lib/demo_missionmap.h"

#include <string>
#include <vector>

#include "tools/lib/demoart.h"
#include "tools/lib/pltt.h"

namespace tools {

namespace {

using namespace demoart;

constexpr int kSteel = 224;  // "range": 224..239, a steel ramp but for kText and kTextAlt
constexpr int kText = 228;     // the text windows' lines (the mission map's colour 228)
constexpr int kTextAlt = 231;  // their highlighted words (colour 231)
constexpr int kLamp = 240;   // "brfpnl": 240..255

// The frame around the map window (13, 18, 307, 167), its inside keyed.
Art Frame() {
    Art frame(320, 200, Grey(3));
    frame.Fill(13, 18, 307, 167, 0);
    frame.Frame(11, 16, 309, 169, Grey(10));
    frame.Frame(12, 17, 308, 168, Grey(6));
    frame.TextIn("MISSION MAP", 0, 4, 320, 14, kSteel + 12);
    return frame;
}

Art StatusStrip() {
    Art strip(200, 14, Grey(1));
    strip.Frame(0, 0, 200, 14, kSteel + 6);
    strip.Origin(60, 157);
    return strip;
}

// The panel: 170 x 30, resting at the screen's 90..260, 171..201.
Art Panel() {
    Art panel(170, 30, kSteel + 5);
    panel.Frame(0, 0, 170, 30, kSteel + 12);
    for (int x = 6; x < 164; x += 40) panel.Fill(x, 2, x + 4, 4, kLamp + 8);
    panel.Origin(90, 160);
    return panel;
}

Art Holder(int k) {
    Art holder(24, 10 + 2 * k, kSteel + 3);
    holder.Frame(0, 0, 24, 10 + 2 * k, kSteel + 9);
    holder.Origin(148, 80);
    return holder;
}

const char* const kLabels[4] = {"II", ">", ">>", "X"};

// A button, 33 x 21, plain or lit.
Art Button(int i, bool lit) {
    Art button(33, 21, lit ? kLamp + 10 : kSteel + 8);
    button.Frame(0, 0, 33, 21, lit ? kLamp + 15 : kSteel + 13);
    button.TextIn(kLabels[i], 0, 0, 33, 21, lit ? kWhite : kBlack);
    return button;
}

// ---------------------------------------------------------------- the results forms

// The results frame: the text window (13, 6, 307, 155) keyed, the status
// strip's bed and the button bay below it; the training form in grey, the
// combat forms in steel.
Art ResultsFrame(bool combat) {
    const int face = combat ? kSteel + 3 : Grey(4);
    const int edge = combat ? kSteel + 10 : Grey(11);
    Art frame(320, 200, face);
    frame.Fill(13, 6, 307, 155, 0);
    frame.Frame(11, 4, 309, 157, edge);
    frame.Frame(12, 5, 308, 156, kLamp + 6);
    frame.Fill(24, 170, 297, 197, combat ? kSteel + 1 : Grey(2));
    frame.Frame(24, 170, 297, 197, edge);
    for (int x = 30; x < 292; x += 8) frame.Dot(x, 198, kLamp + 4);
    return frame;
}

// The status strip: the form's name, covered by the title plate while a
// status line shows.
Art ResultsStrip(const char* name) {
    Art strip(200, 14, Grey(1));
    strip.Frame(0, 0, 200, 14, kSteel + 6);
    strip.TextIn(name, 0, 0, 200, 14, kLamp + 12);
    strip.Origin(60, 157);
    return strip;
}

Art TitlePlate(bool combat) {
    Art plate(200, 14, combat ? kSteel + 2 : Grey(2));
    plate.Frame(0, 0, 200, 14, kLamp + 8);
    plate.Origin(60, 157);
    return plate;
}

// The results buttons, 32 x 22: pause, play, step, page sets, fly, back;
// on the page sets previous entry, next page and the map.
const char* const kResultsLabels[9] = {"II", ">", ">>", "TXT", "FLY", "BACK", "<", "PG", "MAP"};

Art ResultsButton(const char* label, bool lit) {
    Art button(32, 22, lit ? kLamp + 11 : kSteel + 8);
    button.Frame(0, 0, 32, 22, lit ? kLamp + 15 : kSteel + 13);
    button.Frame(1, 1, 31, 21, lit ? kLamp + 6 : kSteel + 5);
    button.TextIn(label, 0, 0, 32, 22, lit ? kWhite : kBlack);
    return button;
}

// The combat map's background: a faint grid with a scatter of stars.
Art CombatMapBackground() {
    Art back(320, 150);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 320; ++x) {
            if ((x % 40 == 20 && y % 2 == 0) || (y % 30 == 15 && x % 2 == 0)) back.Dot(x, y, kSteel + 5);
            const int n = DemoNoise(x, y, 11);
            if (n > 251) back.Dot(x, y, Grey(n - 240));
        }
    return back;
}

Pltt Ramp(int first, int r0, int g0, int b0, int r1, int g1, int b1) {
    Pltt p;
    p.first = static_cast<uint8_t>(first);
    for (int i = 0; i < 16; ++i)
        p.colours.push_back({static_cast<uint8_t>(r0 + (r1 - r0) * i / 15), static_cast<uint8_t>(g0 + (g1 - g0) * i / 15),
                             static_cast<uint8_t>(b0 + (b1 - b0) * i / 15)});
    return p;
}

}  // namespace

PqdContainer DemoMapPqd() {
    PqdContainer pqd;
    PqdAdd(pqd, "DELT", "brfmap1", Keyed(Frame()));
    PqdAdd(pqd, "DELT", "brfmap2", Opaque(StatusStrip()));
    PqdAdd(pqd, "DELT", "brfpnl", Opaque(Panel()));
    std::vector<std::vector<uint8_t>> holder, buttons;
    for (int k = 0; k < 3; ++k) holder.push_back(OpaqueCel(Holder(k)));
    for (bool lit : {false, true})
        for (int i = 0; i < 4; ++i) buttons.push_back(OpaqueCel(Button(i, lit)));
    PqdAdd(pqd, "ANIM", "pnlhldr", AnimBytes(holder));
    PqdAdd(pqd, "ANIM", "brfbutns", AnimBytes(buttons));
    // The text colours stand out from the black of the text windows.
    Pltt range = Ramp(kSteel, 6, 8, 10, 50, 54, 60);
    range.colours[kText - kSteel] = {52, 56, 60};
    range.colours[kTextAlt - kSteel] = {63, 52, 20};
    PqdAdd(pqd, "PLTT", "range", PlttBytes(range));
    PqdAdd(pqd, "PLTT", "brfpnl", PlttBytes(Ramp(kLamp, 20, 8, 0, 63, 56, 20)));

    // The results forms.
    PqdAdd(pqd, "DELT", "trnmap1", Keyed(ResultsFrame(false)));
    PqdAdd(pqd, "DELT", "cmbtmap1", Keyed(ResultsFrame(true)));
    PqdAdd(pqd, "DELT", "trnmap3", Opaque(ResultsStrip("TRAINING RESULTS")));
    PqdAdd(pqd, "DELT", "cmbtmap3", Opaque(ResultsStrip("COMBAT MISSION")));
    PqdAdd(pqd, "DELT", "trntitle", Opaque(TitlePlate(false)));
    PqdAdd(pqd, "DELT", "title", Opaque(TitlePlate(true)));
    PqdAdd(pqd, "DELT", "cmbtmap2", Keyed(CombatMapBackground()));
    std::vector<std::vector<uint8_t>> icons;
    for (bool lit : {false, true})
        for (int i = 0; i < 6; ++i) icons.push_back(OpaqueCel(ResultsButton(kResultsLabels[i], lit)));
    for (bool lit : {false, true})
        for (int i = 6; i < 9; ++i) icons.push_back(OpaqueCel(ResultsButton(kResultsLabels[i], lit)));
    PqdAdd(pqd, "ANIM", "cmbticns", AnimBytes(icons));
    PqdAdd(pqd, "PLTT", "combatvr", PlttBytes(Ramp(kLamp, 24, 4, 2, 63, 34, 12)));
    return pqd;
}

void DemoWriteMissionMap(DemoTree& tree) {
    for (const auto& root : {tree.install, tree.cd})
        DemoWritePqd(tree, root / "RESOURCE" / "MAP.PQD", DemoMapPqd(), PqdForm::Directory,
                     "the mission map's and the results forms' frames, panels, buttons and palettes");
}

}  // namespace tools
