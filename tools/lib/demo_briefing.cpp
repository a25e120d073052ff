// The briefing room, the briefing map's pictures, the launch screen and the
// demo mission's briefing.
#include "tools/lib/demo_briefing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <vector>

#include "tools/lib/cel.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/demo_talk.h"
#include "tools/lib/demoart.h"
#include "tools/lib/demo_missions.h"
#include "tools/lib/film.h"
#include "pc/glyphart.h"
#include "tools/lib/pltt.h"

namespace tools {

namespace {

using namespace demoart;

// Each icon ANIM in DemoPlayerPqd holds this many large frames followed by as many small ones, 176
// frames in all; a craft code above 88 gets no frame.
constexpr int kSmallIconFrames = 88;
// The briefing script reads this waypoint's X and Y as each group's position on the map.
constexpr int kMapWaypoint = 14;

// ---------------------------------------------------------------- the room

// The wall screen's corners (the map's quadrilateral).
constexpr int kQuad[4][2] = {{34, 50}, {127, 58}, {125, 106}, {36, 120}};

// Inside the quadrilateral grown by `margin` pixels (its corners go round
// clockwise on the screen).
bool InQuad(int x, int y, int margin) {
    // For each edge a to b, the cross product of the edge with the point minus a is positive on
    // the inside, because the corners go clockwise with y pointing down. Dividing by the edge's
    // length would give the signed distance, so the test lets a point lie up to `margin` pixels
    // outside every edge. Example: edge (34,50) to (127,58) gives ex 93, ey 8; the point (80,40)
    // gives cross -930 - 368 = -1298, about 13.9 pixels outside, so even margin 4 rejects it.
    for (int i = 0; i < 4; ++i) {
        const int* a = kQuad[i];
        const int* b = kQuad[(i + 1) % 4];
        const long ex = b[0] - a[0], ey = b[1] - a[1];
        const long cross = ex * (y - a[1]) - ey * (x - a[0]);
        const double length = std::sqrt(static_cast<double>(ex * ex + ey * ey));
        if (cross < -margin * length) return false;
    }
    return true;
}

// Builds the full 320 x 200 backdrop. The shutter, hatch, officer, agent and lamp are drawn
// elsewhere and placed over the stand, frame, desk and alcove by DemoBriefPqd's film.
Art Room() {
    Art room(320, 200, Grey(2));
    // The back wall with its panels, the floor below it.
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 320; ++x) room.Dot(x, y, (x / 40 + y / 50) % 2 == 0 ? Grey(3) : Grey(4));
    // One-pixel dark dividers at every panel seam, x = 0, 40, ..., 280.
    for (int x = 0; x < 320; x += 40) room.Fill(x, 0, x + 1, 150, Grey(1));
    // The floor darkens in bands of 12 rows, from Grey(2) at y 150 to Grey(6) at y 198 and 199.
    for (int y = 150; y < 200; ++y)
        for (int x = 0; x < 320; ++x) room.Dot(x, y, Grey(2 + (y - 150) / 12));
    room.Fill(0, 148, 320, 150, Grey(7));
    // The wall screen's bezel; its inside is the map's.
    for (int y = 40; y < 130; ++y)
        for (int x = 24; x < 138; ++x) {
            // The scan box (24..137, 40..129) covers the quadrilateral grown by 4 (x 30..131, y
            // 46..124). Pixels inside stay black for the map. Pixels within 2 pixels outside get
            // Grey(9), and those 2 to 4 pixels out get Grey(6).
            if (InQuad(x, y, 0)) {
                room.Dot(x, y, kBlack);
            } else if (InQuad(x, y, 4)) {
                room.Dot(x, y, InQuad(x, y, 2) ? Grey(9) : Grey(6));
            }
        }
    // The wall screen's sign above its bezel, clear of the projector's
    // shutter below the screen.
    room.TextIn("TACTICAL", 30, 36, 130, 44, Grey(10));
    // The projector's stand and the hatch's frame; the officer's desk.
    room.Plate(80, 128, 126, 176, Grey(5));
    room.Plate(186, 114, 252, 142, Grey(6));
    room.TextIn("LAUNCH", 186, 143, 252, 151, Grey(12));
    room.Plate(134, 112, 180, 126, Hue(6, 3));
    room.Fill(142, 126, 146, 150, Hue(6, 2));
    room.Fill(168, 126, 172, 150, Hue(6, 2));
    // The agent's alcove.
    room.Plate(238, 62, 318, 106, Grey(1));
    return room;
}

// The projector's shutter, 38 x 40, frame k of 6 opened k / 5 of the way
// onto a lit screen with a reel.
Art Shutter(int k) {
    // open = 17 * k / 5 gives 0, 3, 6, 10, 13 and 17 for k 0..5. Each panel covers from the edge
    // to 17 - open pixels from the centre, so at k 5 both panels are empty and the whole lit
    // screen shows.
    Art door(38, 40, Grey(8));
    door.Fill(2, 2, 36, 38, Hue(11, 8));
    door.Disc(19, 20, 9, Hue(11, 3));
    door.Disc(19, 20, 3, Hue(11, 9));
    const int open = 17 * k / 5;
    door.Fill(2, 2, 19 - open, 38, Grey(6));
    door.Fill(19 + open, 2, 36, 38, Grey(6));
    // A bright seam one pixel left of the gap. At k 0 it is the centre line between the closed
    // panels; once open reaches 17 there is no panel left, so it is skipped.
    if (open < 17) door.Fill(19 - open - 1, 2, 19 - open, 38, Grey(11));
    door.Frame(0, 0, 38, 40, Grey(12));
    return door;
}

// The launch hatch, 58 x 20, frame k of 6 slid up k / 5 of the way onto
// the lit bay.
Art Hatch(int k) {
    // The bay (dark fill with a row of yellow marks at y 12..15) is drawn first. The door's
    // striped rows then cover y 2 to 18 - open, so the bay is revealed from the bottom up.
    Art door(58, 20, Grey(5));
    door.Fill(2, 2, 56, 18, Hue(3, 7));
    for (int x = 4; x < 56; x += 8) door.Fill(x, 12, x + 3, 16, kYellow);
    // 16 * k / 5 gives 0, 3, 6, 9, 12 and 16; at k 5 the loop range 2..2 is empty.
    const int open = 16 * k / 5;
    for (int y = 2; y < 18 - open; ++y)
        for (int x = 2; x < 56; ++x) door.Dot(x, y, (y + x / 6) % 4 == 0 ? Grey(9) : Grey(7));
    door.Frame(0, 0, 58, 20, Grey(12));
    return door;
}

// The officer behind the desk, 34 x 48 (keyed).
Art Officer() {
    // Made without a background colour, unlike the other pictures, and packed with Keyed in
    // DemoBriefPqd.
    Art figure(34, 48);
    figure.Fill(5, 22, 29, 48, Hue(9, 3));
    figure.Fill(14, 22, 20, 34, kWhite);
    figure.Disc(17, 12, 8, Hue(6, 7));
    figure.Fill(9, 3, 26, 7, Hue(9, 2));
    figure.Dot(14, 12, kBlack);
    figure.Dot(20, 12, kBlack);
    figure.Fill(24, 26, 27, 29, kYellow);
    return figure;
}

// The agent on the alcove's monitor, 72 x 36.
Art Agent() {
    Art monitor(72, 36, Hue(2, 1));
    // Dimmer lines on every other row, y 2, 4, ..., 32, drawn under the face.
    for (int y = 2; y < 34; y += 2) monitor.Fill(2, y, 70, y + 1, Hue(2, 2));
    monitor.Disc(36, 16, 10, Hue(2, 5));
    monitor.Fill(22, 26, 50, 34, Hue(2, 4));
    monitor.Fill(30, 14, 34, 16, Hue(2, 9));
    monitor.Fill(38, 14, 42, 16, Hue(2, 9));
    monitor.Frame(0, 0, 72, 36, Grey(10));
    return monitor;
}

Art Lamp(bool lit) {
    // The lit and dark lamps are the same size and are placed at the same spot; the film tells
    // them apart by their last placement argument.
    Art lamp(16, 5, lit ? kYellow : Grey(5));
    lamp.Frame(0, 0, 16, 5, Grey(12));
    return lamp;
}

Art SealedSign() {
    Art sign(40, 20, kDarkRed);
    sign.Frame(0, 0, 40, 20, kLightRed);
    sign.TextIn("SEALED", 0, 2, 40, 11, kWhite);
    sign.TextIn("ORDERS", 0, 10, 40, 19, kWhite);
    return sign;
}

Art Console() {
    Art console(128, 20, Grey(4));
    // Twelve lights, at x = 6, 16, ..., 116; those where x % 20 == 6 (6, 26, ..., 106) are light
    // green, the rest dim.
    for (int x = 6; x < 122; x += 10) console.Fill(x, 15, x + 4, 17, x % 20 == 6 ? kLightGreen : Hue(3, 6));
    console.Frame(0, 0, 128, 20, Grey(8));
    return console;
}

Art CaptionPlate() {
    Art plate(120, 14, kDarkBlue);
    plate.Frame(0, 0, 120, 14, kLightBlue);
    return plate;
}

// Entries 224..255: green, red, purple and blue, each from dark to bright.
Pltt TagRamps() {
    // 4 tints times 8 steps fill exactly the 32 entries from 224.
    Pltt p;
    p.first = 224;
    const int tints[4][3] = {{0, 1, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    for (const auto& t : tints)
        for (int k = 0; k < 8; ++k) {
            // The tinted channels rise 14, 21, ..., 63 and the others rise 0, 4, ..., 28, so each
            // ramp pales toward white. Step 7 of green is (28, 63, 28).
            const int v = 14 + k * 7, low = k * 4;
            p.colours.push_back(PlttColour{static_cast<uint8_t>(t[0] != 0 ? v : low),
                                           static_cast<uint8_t>(t[1] != 0 ? v : low),
                                           static_cast<uint8_t>(t[2] != 0 ? v : low)});
        }
    return p;
}

// ---------------------------------------------------------------- the map's pictures

enum class Shape { Fighter, Freighter, Capital, Station, Mine, Rock };

Shape ShapeOf(int code) {
    // Code 76 is tested first because it would otherwise fall in the 60..85 station range. Code 86
    // and up is a rock, 40..59 a capital ship, 24..39 a freighter, and anything below 24 a
    // fighter.
    if (code == 76) return Shape::Mine;
    if (code >= 86) return Shape::Rock;
    if (code >= 60) return Shape::Station;
    if (code >= 40) return Shape::Capital;
    if (code >= 24) return Shape::Freighter;
    return Shape::Fighter;
}

// An icon of `size` (9 large, 5 small) centred on the origin.
Art Icon(Shape shape, int size, int body, int edge) {
    // The origin at -size/2 centres the icon on the point where it is drawn. The pixels left at 0
    // count as outside in the edge pass below.
    Art icon(size, size);
    icon.Origin(-size / 2, -size / 2);
    const int m = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int dx = std::abs(x - m), dy = std::abs(y - m);
            bool in = false;
            switch (shape) {
                // With size 9 and m 4, the fighter is a wedge one pixel wide at row 0, widening to
                // the full 9 at row 8. The freighter is a 7 x 5 box, the capital ship is a 3-row
                // bar with a 3-wide upright, the station is a diamond, the mine is an X, and the
                // rock is a disc of radius squared 15.
                case Shape::Fighter: in = dx * 2 <= y; break;
                case Shape::Freighter: in = dx < m && dy < m - 1; break;
                case Shape::Capital: in = dy <= 1 || (dx <= 1 && dy < m); break;
                case Shape::Station: in = dx + dy <= m; break;
                case Shape::Mine: in = dx == dy; break;
                case Shape::Rock: in = dx * dx + dy * dy <= m * m - 1; break;
            }
            if (in) icon.Dot(x, y, body);
        }
    // The edge: the body's pixels next to the outside.
    Art edged = icon;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            if (icon.Pixel(x, y) == 0) continue;
            // The bounds checks come before the neighbour reads, so short-circuit evaluation never
            // reads outside the icon.
            const bool rim = x == 0 || y == 0 || x == size - 1 || y == size - 1 || icon.Pixel(x - 1, y) == 0 ||
                             icon.Pixel(x + 1, y) == 0 || icon.Pixel(x, y - 1) == 0 || icon.Pixel(x, y + 1) == 0;
            // Only the large icons get an edge; at 5 pixels a rim would leave almost no body
            // colour.
            if (rim && size > 5) edged.Dot(x, y, edge);
        }
    return edged;
}

Art Stars() {
    Art stars(320, 150);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 320; ++x) {
            // Only the highest noise values become stars: above 250 the brightness follows n (251
            // gives Grey(11)), 247..250 are dim Grey(5) stars, and every other pixel stays 0.
            const int n = DemoNoise(x, y, 7);
            if (n > 250) stars.Dot(x, y, Grey(n - 240));
            else if (n > 246) stars.Dot(x, y, Grey(5));
        }
    return stars;
}

// ---------------------------------------------------------------- the launch screen

constexpr int kBeamPicture[4] = {12, 14, 81, 44};
// The warhead picture leaves the frame's foot to its label, which the
// launch button (y 157 on) would cover below the frame.
constexpr int kWarheadPicture[4] = {12, 116, 81, 143};
constexpr int kWarheadLabelTop = 144;
// Beam arrows on the row y 66..78 and warhead arrows on the row y 82..94. In each row the odd
// index is the right, "next" arrow.
constexpr int kArrows[4][4] = {{13, 66, 46, 78}, {46, 66, 79, 78}, {13, 82, 46, 94}, {46, 82, 79, 94}};
constexpr int kGoButtons[2][4] = {{2, 157, 89, 172}, {2, 174, 89, 189}};
constexpr const char* kGoLabels[2] = {"LAUNCH", "BACK"};

void ArrowButton(Art& art, const int* r, bool next, bool held) {
    // Draws a four-column triangle. Column d runs from cy - 3 + d to cy + 4 - d, so its height
    // shrinks 7, 5, 3, 1. For `next` the columns step right and the tip points right; otherwise
    // they are mirrored about the centre.
    art.Plate(r[0], r[1], r[2], r[3], held ? Hue(7, 8) : Grey(7));
    const int cx = (r[0] + r[2]) / 2, cy = (r[1] + r[3]) / 2;
    for (int d = 0; d < 4; ++d) art.Fill(next ? cx - 2 + d : cx + 1 - d, cy - 3 + d, next ? cx - 1 + d : cx + 2 - d,
                                         cy + 4 - d, held ? kWhite : Grey(14));
}

void GoButton(Art& art, int i, bool held) {
    const int* r = kGoButtons[i];
    // Held, LAUNCH turns Hue(4, 8) and BACK Hue(1, 8); unheld, both are Grey(6).
    art.Plate(r[0], r[1], r[2], r[3], held ? Hue(i == 0 ? 4 : 1, 8) : Grey(6));
    art.TextIn(kGoLabels[i], r[0], r[1], r[2], r[3], held ? kWhite : Grey(13));
}

Art Bay() {
    // The bay's panels (32 x 24 checks with struts every 32 pixels) start at x 92. The left strip
    // 0..91 holds the frame, the pictures, the arrows and the buttons, all drawn unheld. The held
    // looks come as ANIM cels drawn over them.
    Art bay(320, 200, Grey(2));
    for (int y = 0; y < 200; ++y)
        for (int x = 92; x < 320; ++x) bay.Dot(x, y, (x / 32 + y / 24) % 2 == 0 ? Grey(4) : Grey(5));
    for (int x = 92; x < 320; x += 32) bay.Fill(x, 0, x + 2, 200, Grey(8));
    bay.Fill(92, 160, 320, 164, kYellow);
    bay.Fill(0, 0, 92, 200, Grey(3));
    bay.Frame(10, 12, 83, 152, Grey(9));
    bay.Text("BEAM", 14, 3, Grey(12));
    bay.Text("WARHEAD", 14, kWarheadLabelTop, Grey(12));
    bay.Fill(12, 45, 81, 58, kBlack);
    bay.Fill(12, 101, 81, 114, kBlack);
    for (int i = 0; i < 4; ++i) ArrowButton(bay, kArrows[i], i % 2 == 1, false);
    for (int i = 0; i < 2; ++i) GoButton(bay, i, false);
    return bay;
}

// A part of the bay's size showing only the rectangle r drawn by `draw`.
template <typename Draw>
std::vector<uint8_t> PartCel(const int* r, Draw draw) {
    // The callback draws on a full 320 x 200 picture in bay coordinates, and only r is copied out.
    // The part's origin is r's top-left, so the film can place every such cel at (0,0). Each
    // caller fills r itself, because the cel is opaque.
    Art part(r[2] - r[0], r[3] - r[1]);
    part.Origin(r[0], r[1]);
    Art whole(320, 200);
    draw(whole);
    for (int y = r[1]; y < r[3]; ++y)
        for (int x = r[0]; x < r[2]; ++x) part.Dot(x - r[0], y - r[1], whole.Pixel(x, y));
    return OpaqueCel(part);
}

// Beam pictures 1 (ion) and 2 (tractor): a craft with its beam.
std::vector<uint8_t> BeamCel(int beam) {
    // Frame 7 of "lsbeam" is beam 1 (ion) and frame 8 is beam 2 (tractor), as DemoAddLaunchScreen
    // stores them.
    return PartCel(kBeamPicture, [beam](Art& a) {
        const int* r = kBeamPicture;
        a.Fill(r[0], r[1], r[2], r[3], kBlack);
        a.Fill(r[0] + 4, r[1] + 12, r[0] + 16, r[1] + 18, Grey(11));
        const int colour = beam == 1 ? kLightBlue : kLightGreen;
        for (int x = r[0] + 16; x < r[2] - 4; ++x) {
            // The ion beam alternates every 3 columns between 4 rows (y 13..16) and 2 rows (y
            // 14..15); the tractor beam is a steady 4-row band.
            const int wave = beam == 1 ? ((x / 3) % 2) : 0;
            a.Fill(x, r[1] + 13 + wave, x + 1, r[1] + 17 - wave, colour);
        }
        a.Text(beam == 1 ? "ION" : "TRACTOR", r[0] + 4, r[1] + 2, kWhite);
    });
}

// Warhead pictures 0..5: one to four warheads of a size and a colour.
std::vector<uint8_t> WarheadCel(int picture) {
    // Indexed by `picture`, which must be 0..5.
    static const int counts[6] = {1, 1, 1, 1, 2, 4};
    static const int hues[6] = {1, 4, 7, 10, 4, 10};
    static const int lengths[6] = {20, 30, 36, 26, 36, 26};
    return PartCel(kWarheadPicture, [picture](Art& a) {
        const int* r = kWarheadPicture;
        a.Fill(r[0], r[1], r[2], r[3], kBlack);
        const int n = counts[picture];
        // The picture is 27 rows tall; with 7 spare, each warhead gets 20 / n rows. One warhead
        // centres at y 127; four are stacked at y 120, 125, 130 and 135.
        const int step = (r[3] - r[1] - 7) / n;
        for (int k = 0; k < n; ++k) {
            const int y = r[1] + 4 + k * step + (step - 5) / 2;
            // Odd warheads shift 6 pixels right, staggering a stack.
            const int x = r[0] + 6 + (k % 2) * 6;
            a.Fill(x, y, x + lengths[picture], y + 4, Hue(hues[picture], 8));
            // A 3-pixel light red tip beyond the body and a 6-row Grey(12) tail cap at the body's
            // start.
            a.Fill(x + lengths[picture], y + 1, x + lengths[picture] + 3, y + 3, kLightRed);
            a.Fill(x, y - 1, x + 3, y + 5, Grey(12));
        }
    });
}

Art NoneSign(const int* r, const std::string& words) {
    // Sized to the picture rectangle it replaces; the launch film places it at that rectangle's
    // corner.
    Art sign(r[2] - r[0], r[3] - r[1], kBlack);
        sign.Frame(0, 0, r[2] - r[0], r[3] - r[1], Grey(6));
    sign.TextIn(words, 0, 0, r[2] - r[0], r[3] - r[1], Grey(9));
    return sign;
}

// ---------------------------------------------------------------- the briefing script

// Appends events to a block: time, code, arguments.
class Script {
public:
    explicit Script(MissionBriefing& b) : b_(b) {}
    // Words go in the order given (time, code, then arguments), each at the next free word. The
    // limit is checked per word, so a long event may be partly written before the throw.
    Script& Event(std::initializer_list<int16_t> words) {
        for (int16_t w : words) {
            if (at_ >= BriefingWordCount) throw std::runtime_error("the demo briefing's script is too long");
            b_.block[at_++] = w;
        }
        return *this;
    }

private:
    MissionBriefing& b_;
    // Words 0 to 4 are left to the caller; DemoAddConvoyBriefing sets word 0 to the script's
    // length.
    size_t at_ = 5;
};

}  // namespace

std::vector<int> DemoMissionCraftCodes() {
    // The set drops duplicates and sorts, and codes of 0 or below are skipped, so each code
    // appears once in ascending order.
    std::set<int> codes;
    auto add = [&](const QenMission& m) {
        for (const FlightGroup& g : m.groups)
            if (g.craftCode > 0) codes.insert(g.craftCode);
    };
    for (const DemoMissionFile& file : DemoMissionFiles()) add(file.mission);
    add(DemoConvoyMission());
    return {codes.begin(), codes.end()};
}

// The film's block names match the PqdAdd names below.
PqdContainer DemoBriefPqd() {
    Film f;
    f.length = 1;
    f.blocks.push_back(FilmBlock{"PLTT", "brieftag", kFilmKindPalette, FilmStream().Frame(0).Palette().End().Bytes()});
    // Placements line up with the room: the shutter at (84,132) sits in the stand
    // (80,128)-(126,176), the hatch at (190,118) in its frame, and the agent at (242,66) in the
    // alcove. The fourth and fifth arguments are the A and B numbers the header lists.
    f.blocks.push_back(Actor("DELT", "brroom", Placed(0, 0, 200, 2)));
    f.blocks.push_back(Actor("DELT", "brconsol", Placed(96, 178, 100)));
    f.blocks.push_back(Actor("DELT", "brofficr", Placed(140, 66, 50, 5)));
    f.blocks.push_back(Actor("DELT", "bragent", Placed(242, 66, 50, 1)));
    f.blocks.push_back(Actor("DELT", "brlamp", Placed(270, 56, 50, 3)));
    f.blocks.push_back(Actor("DELT", "brlampx", Placed(270, 56, 50, 3, 1)));
    f.blocks.push_back(Actor("DELT", "brsealed", Placed(137, 80, 50, 7)));
    f.blocks.push_back(Actor("ANIM", "brshuttr", Placed(84, 132, 40, 4, 0)));
    f.blocks.push_back(Actor("ANIM", "brhatch", Placed(190, 118, 40, 4, 1)));
    f.blocks.push_back(Actor("DELT", "brcapt", Placed(100, 181, 10, 6, 0, 0)));

    PqdContainer pqd;
    PqdAdd(pqd, "FILM", "brief", FilmBytes(f));
    PqdAdd(pqd, "PLTT", "brieftag", PlttBytes(TagRamps()));
    PqdAdd(pqd, "DELT", "brroom", Opaque(Room()));
    PqdAdd(pqd, "DELT", "brconsol", Opaque(Console()));
    PqdAdd(pqd, "DELT", "brofficr", Keyed(Officer()));
    PqdAdd(pqd, "DELT", "bragent", Opaque(Agent()));
    PqdAdd(pqd, "DELT", "brlamp", Opaque(Lamp(true)));
    PqdAdd(pqd, "DELT", "brlampx", Opaque(Lamp(false)));
    PqdAdd(pqd, "DELT", "brsealed", Opaque(SealedSign()));
    PqdAdd(pqd, "DELT", "brcapt", Opaque(CaptionPlate()));
    std::vector<std::vector<uint8_t>> shutter, hatch;
    // Frame k is opened k / 5 of the way, so cel 0 is closed and cel 5 is fully open.
    for (int k = 0; k < 6; ++k) {
        shutter.push_back(OpaqueCel(Shutter(k)));
        hatch.push_back(OpaqueCel(Hatch(k)));
    }
    PqdAdd(pqd, "ANIM", "brshuttr", AnimBytes(shutter));
    PqdAdd(pqd, "ANIM", "brhatch", AnimBytes(hatch));
    return pqd;
}

PqdContainer DemoPlayerPqd() {
    static const char* const names[4] = {"iconsgrn", "iconsred", "iconsblu", "iconspur"};
    // Each set's light colour fills the body and its dark colour is the large icon's edge.
    static const int bodies[4][2] = {{kLightGreen, kGreen}, {kLightRed, kDarkRed}, {kLightBlue, kDarkBlue},
                                     {kLightPurple, kDarkPurple}};
    const std::vector<int> codes = DemoMissionCraftCodes();
    PqdContainer pqd;
    for (int set = 0; set < 4; ++set) {
        // Frames for codes no demo mission uses stay as empty vectors, the frames without cel.
        std::vector<std::vector<uint8_t>> frames(2 * kSmallIconFrames);
        for (int code : codes) {
            // Codes outside 1..88 would index past the large half, so they get no icon.
            if (code < 1 || code > kSmallIconFrames) continue;
            const Shape shape = ShapeOf(code);
            frames[static_cast<size_t>(code - 1)] = KeyedCel(Icon(shape, 9, bodies[set][0], bodies[set][1]));
            frames[static_cast<size_t>(code - 1 + kSmallIconFrames)] =
                KeyedCel(Icon(shape, 5, bodies[set][0], bodies[set][1]));
        }
        PqdAdd(pqd, "ANIM", names[set], AnimBytes(frames));
    }
    PqdAdd(pqd, "DELT", "stars", Keyed(Stars()));
    return pqd;
}

void DemoAddLaunchScreen(PqdContainer& launch) {
    PqdAdd(launch, "DELT", "lsbay", Opaque(Bay()));
    // Frames 0 to 6 stay without cel; only 7 and 8 carry the two beams.
    std::vector<std::vector<uint8_t>> beams(9);
    beams[7] = BeamCel(1);
    beams[8] = BeamCel(2);
    PqdAdd(launch, "ANIM", "lsbeam", AnimBytes(beams));
    std::vector<std::vector<uint8_t>> warheads;
    for (int k = 0; k < 6; ++k) warheads.push_back(WarheadCel(k));
    PqdAdd(launch, "ANIM", "lswarhd", AnimBytes(warheads));
    std::vector<std::vector<uint8_t>> arrows;
    for (int i = 0; i < 4; ++i)
        arrows.push_back(PartCel(kArrows[i], [i](Art& a) { ArrowButton(a, kArrows[i], i % 2 == 1, true); }));
    PqdAdd(launch, "ANIM", "lsarrow", AnimBytes(arrows));
    std::vector<std::vector<uint8_t>> go;
    for (int i = 0; i < 2; ++i) go.push_back(PartCel(kGoButtons[i], [i](Art& a) { GoButton(a, i, true); }));
    PqdAdd(launch, "ANIM", "lsgo", AnimBytes(go));
    PqdAdd(launch, "DELT", "lsnobeam", Opaque(NoneSign(kBeamPicture, "NO BEAM")));
    PqdAdd(launch, "DELT", "lsnowhd", Opaque(NoneSign(kWarheadPicture, "NO WARHEADS")));
}

void DemoAddLaunchScreenFilm(PqdContainer& ship, const std::string& film) {
    Film f;
    f.length = 1;
    f.blocks.push_back(Actor("DELT", "lsbay", Placed(0, 0, 200)));
    f.blocks.push_back(Actor("DELT", "l1craft", Placed(176, 82, 150)));
    // The ANIM actors sit at (0,0) because PartCel gives each cel its rectangle's corner as
    // origin.
    f.blocks.push_back(Actor("ANIM", "lsbeam", Placed(0, 0, 50, 1)));
    f.blocks.push_back(Actor("ANIM", "lswarhd", Placed(0, 0, 50, 2)));
    f.blocks.push_back(Actor("ANIM", "lsarrow", Placed(0, 0, 40, 3, 0, 0)));
    f.blocks.push_back(Actor("DELT", "lsnobeam", Placed(kBeamPicture[0], kBeamPicture[1], 50, 4)));
    f.blocks.push_back(Actor("DELT", "lsnowhd", Placed(kWarheadPicture[0], kWarheadPicture[1], 50, 5)));
    f.blocks.push_back(Actor("ANIM", "lsgo", Placed(0, 0, 40, 6, 0, 0)));
    PqdAdd(ship, "FILM", film, FilmBytes(f));
}

void DemoAddConvoyBriefing(QenMission& m) {
    for (FlightGroup& g : m.groups) {
        // Every player group gets warhead 3 and beam 1; groups with playerPlace 0 keep theirs.
        if (g.playerPlace != 0) {
            g.warheadCode = 3;
            g.beamCode = 1;
        }
    }
    // The groups the script names (DEMO.QEN's order) and where they lie.
    enum : int16_t { kAlpha = 0, kRaiders = 1, kHeavies = 2, kCarrier = 3, kFreight = 5, kEscort = 7, kRelay = 9,
                     kBandits = 14, kLancers = 21 };
    // at() throws out_of_range if the mission has fewer groups than an index the script names.
    auto x = [&m](int16_t g) { return m.groups.at(static_cast<size_t>(g)).waypointX[kMapWaypoint]; };
    auto y = [&m](int16_t g) { return m.groups.at(static_cast<size_t>(g)).waypointY[kMapWaypoint]; };
    // At scale 8 a map unit is 1/32 pixel, so 160 units is 5 pixels and 64 units is 2 pixels.
    auto right = [&](int16_t g) { return static_cast<int16_t>(x(g) + 160); };
    auto above = [&](int16_t g) { return static_cast<int16_t>(y(g) - 64); };
    // The same for the labels shown at scale 8 (a map unit is 1/32 pixel): 10
    // pixels to the right, 3 up.
    auto farRight = [&](int16_t g) { return static_cast<int16_t>(x(g) + 320); };
    auto farAbove = [&](int16_t g) { return static_cast<int16_t>(y(g) - 96); };
    // A label of `chars` characters (4 pixels each) ending 6 pixels left of
    // the group, clear of what lies to its right.
    auto farLeft = [&](int16_t g, int16_t chars) { return static_cast<int16_t>(x(g) - 32 * (6 + 4 * chars)); };
    // Halfway between two groups: a view that shows both with their labels.
    auto midX = [&](int16_t a, int16_t b) { return static_cast<int16_t>((x(a) + x(b)) / 2); };
    // Integer averages; the int16_t casts wrap if a position falls outside their range.
    auto midY = [&](int16_t a, int16_t b) { return static_cast<int16_t>((y(a) + y(b)) / 2); };

    MissionBriefing& b = m.briefing;
    // Resets every word, tag, string and answer before the script is written.
    b = EmptyBriefing();
    b.block[0] = kDemoConvoyBriefingLength;
    Script s(b);
    // Times never decrease down the list. The label events (codes 18 to 25) take the tag indices 0
    // to 7 filled below, then x, y and one more argument. Codes 4 and 5 take 0, 6 and 1 to 5, the
    // indices b.strings fills.
    s.Event({0, 7, 16, 16})  // at once
        .Event({0, 6, x(kAlpha), y(kAlpha)})
        .Event({0, 4, 0})
        .Event({0, 5, 1})
        .Event({0, 9, kAlpha})
        .Event({0, 18, 0, right(kAlpha), above(kAlpha), 0})
        .Event({0, 0})
        .Event({0, 2, 7})
        .Event({30, 6, midX(kAlpha, kRaiders), midY(kAlpha, kRaiders)})  // scrolls
        .Event({30, 10, kRaiders})
        .Event({42, 19, 1, right(kRaiders), above(kRaiders), 1})  // once the view is still
        .Event({60, 5, 2})
        .Event({90, 1})
        .Event({90, 8})
        .Event({90, 17})
        .Event({90, 7, 32, 32})  // zooms in: all grid lines, the large icons
        .Event({90, 6, x(kFreight), y(kFreight)})
        .Event({94, 11, kFreight})
        .Event({94, 20, 2, right(kFreight), above(kFreight), 3})
        .Event({100, 12, kEscort})
        .Event({120, 5, 3})
        .Event({140, 7, 16, 16})  // zooms out over the freighters and the bombers
        .Event({140, 6, midX(kFreight, kHeavies), midY(kFreight, kHeavies)})
        .Event({140, 13, kHeavies})
        .Event({150, 21, 3, right(kHeavies), above(kHeavies), 1})
        .Event({160, 1})
        .Event({160, 3})
        .Event({160, 8})
        .Event({160, 17})
        .Event({160, 4, 6})
        .Event({164, 5, 4})
        .Event({170, 7, 8, 8})  // zooms out: every fourth line
        .Event({170, 6, x(kCarrier), y(kCarrier)})
        .Event({176, 14, kCarrier})
        .Event({180, 15, kBandits})
        .Event({184, 22, 4, farRight(kBandits), farAbove(kBandits), 1})
        .Event({186, 16, kRelay})
        .Event({190, 23, 5, farLeft(kRelay, 5), farAbove(kRelay), 3})
        .Event({196, 24, 6, farLeft(kCarrier, 7), farAbove(kCarrier), 1})
        .Event({200, 25, 7, farLeft(kLancers, 7), farAbove(kLancers), 0})
        .Event({220, 5, 5})
        .Event({230, 26})
        .Event({230, 27})
        .Event({230, 28})
        .Event({230, 29})
        .Event({230, 30})
        .Event({230, 31})
        .Event({230, 32})
        .Event({230, 33})
        .Event({240, 1})
        .Event({240, 8})
        .Event({240, 17})
        .Event({240, 7, 16, 16})
        .Event({240, 6, 0, 0})
        .Event({240, 9, kLancers})
        .Event({9999, 34});
    // Cleared first, so entries the lines below do not set stay empty.
    b.tags = {};
    b.tags[0] = "ALPHA";
    b.tags[1] = "[RAIDERS]";
    b.tags[2] = "FREIGHT";
    b.tags[3] = "[HEAVIES]";
    b.tags[4] = "[BANDITS]";
    b.tags[5] = "RELAY";
    b.tags[6] = "[CARRIER]";
    b.tags[7] = "LANCERS";
    b.strings = {};
    b.strings[0] = "Convoy Watch - tour 2, mission 5";
    b.strings[1] = "Raiders gather along the [convoy's] route.";
    b.strings[2] = "They strike in waves. Meet the first wave before it reaches the [freighters].";
    b.strings[3] = "Our freighters carry medicine. The escort flies with them.";
    b.strings[4] = "Their carrier holds back behind the rocks and launches fighters.";
    b.strings[5] = "Keep the freighters alive until they jump out.$>Good hunting";
    b.strings[6] = "Orders: guard the convoy";
    DemoConvoyAnswers(b.answers);
}

void DemoWriteBriefingRoom(DemoTree& tree) {
    // Each root gets its own newly built containers, written in the same form.
    for (const auto& root : {tree.install, tree.cd}) {
        DemoWritePqd(tree, root / "RESOURCE" / "BRIEF.PQD", DemoBriefPqd(), PqdForm::Directory,
                     "the briefing room's film \"brief\" and its pictures");
        DemoWritePqd(tree, root / "RESOURCE" / "PLAYER.PQD", DemoPlayerPqd(), PqdForm::Directory,
                     "the briefing map's icons and its starfield \"stars\"");
    }
}

}  // namespace tools
