/*
 * Draws the debrief room's pictures with the demoart primitives and packs them, with the film that
 * places them, into one PQD container. Each small drawing function returns one picture, or the cel
 * for frame k of an animation. Anim turns such a function into an ANIM resource of keyed or opaque
 * cels. DemoDebriefPqd lists the film's actors first and then adds a resource under each name an
 * actor uses. DemoWriteDebriefRoom writes that container into both trees.
 */
#include "tools/lib/demo_debrief.h"

#include <string>
#include <vector>

#include "tools/lib/demoart.h"

namespace tools {

namespace {

using namespace demoart;

// The 320 x 200 backdrop. Rows 0..149 form a checkerboard of 32 x 40 tiles in Grey(4) and Grey(5).
// Rows 150..199 are floor bands ten rows deep that darken toward Grey(7), since (y - 150) / 10
// runs 0..4; y 199 gives Grey(3 + 4).
Art Room() {
    Art room(320, 200, Grey(2));
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 320; ++x) room.Dot(x, y, (x / 32 + y / 40) % 2 == 0 ? Grey(4) : Grey(5));
    for (int y = 150; y < 200; ++y)
        for (int x = 0; x < 320; ++x) room.Dot(x, y, Grey(3 + (y - 150) / 10));
    // The seam where the wall meets the floor; it is drawn after both loops so neither overwrites
    // it.
    room.Fill(0, 148, 320, 150, Grey(8));
    // The hangar's side wall on the left, the exit's frame, the officer's
    // desk and the agent's alcove.
    room.Plate(0, 0, 70, 200, Grey(3));
    // The label is drawn after the wall plate so it sits on top of it.
    room.TextIn("HANGAR", 0, 4, 70, 14, kYellow);
    room.Plate(130, 52, 196, 110, Grey(7));
    room.TextIn("EXIT", 130, 111, 196, 120, Grey(12));
    room.Plate(84, 120, 136, 150, Hue(6, 3));
    room.Plate(246, 48, 292, 130, Grey(1));
    return room;
}

// The exit door, 60 x 51, frame k of 6 slid k / 5 of the way open.
Art Door(int k) {
    Art door(60, 51, Hue(11, 8));
    // open runs from 0 at k 0 to 28 at k 5. At k 2 it is 56 / 5 = 11, so the two panels end at x
    // 19 and begin at x 41.
    const int open = 28 * k / 5;
    door.Fill(1, 1, 30 - open, 50, Grey(7));
    door.Fill(30 + open, 1, 59, 50, Grey(7));
    door.Frame(0, 0, 60, 51, Grey(12));
    return door;
}

// The hangar gate, 66 x 120, frame k of 6 raised k / 5 of the way.
Art Gate(int k) {
    Art gate(66, 120, Hue(3, 6));
    for (int x = 4; x < 62; x += 10) gate.Fill(x, 100, x + 5, 110, kYellow);
    // Bars are drawn only above row 118 - open. The hazard stripes at rows 100..110 are drawn
    // first, so the bars hide them at k 0 (118 rows). From k 1 on (96 rows) the stripes show. At k
    // 5 only 8 rows of bars are left.
    const int open = 110 * k / 5;
    for (int y = 0; y < 118 - open; ++y)
        for (int x = 2; x < 64; ++x) gate.Dot(x, y, y % 8 == 0 ? Grey(10) : Grey(6));
    gate.Frame(0, 0, 66, 120, Grey(12));
    return gate;
}

// The officer, 46 x 80, risen k pixels of 14 out of his chair.
Art Officer(int k) {
    // No background colour is given. The officer is the one animation packed as keyed cels.
    Art figure(46, 80);
    // up is 14 at k 0 (seated, drawn lowest) and falls by 2 per cel to 0 at k 7. Every part of the
    // figure shifts by it.
    const int up = 14 - 2 * k;
    figure.Fill(9, 30 + up, 37, 80, Hue(9, 3));
    figure.Fill(20, 30 + up, 26, 44 + up, kWhite);
    figure.Disc(23, 18 + up, 10, Hue(6, 7));
    figure.Fill(13, 7 + up, 34, 11 + up, Hue(9, 2));
    figure.Dot(19, 18 + up, kBlack);
    figure.Dot(27, 18 + up, kBlack);
    return figure;
}

// Cel 0 is the unlit lamp in Grey(4). Cels 1..3 brighten through Hue(1, 5), Hue(1, 7) and Hue(1,
// 9).
Art Lamp(int k) {
    Art lamp(12, 10, Grey(6));
    lamp.Fill(2, 2, 10, 8, k == 0 ? Grey(4) : Hue(1, 3 + 2 * k));
    lamp.Frame(0, 0, 12, 10, Grey(12));
    return lamp;
}

Art Screen(int k) {
    Art screen(30, 18, kBlack);
    for (int y = 2; y < 16; y += 3)
        if (y / 3 < k * 2) screen.Fill(3, y, 3 + 6 * (k + 1), y + 1, kLightGreen);
    screen.Frame(0, 0, 30, 18, Grey(10));
    return screen;
}

// Dark scan lines on every other row. The head disc and the shoulders brighten by one shade per
// cel.
Art AgentMonitor(int k) {
    Art monitor(40, 70, Hue(2, 1));
    for (int y = 2; y < 68; y += 2) monitor.Fill(2, y, 38, y + 1, Hue(2, 2));
    monitor.Disc(20, 24, 11, Hue(2, 4 + k));
    monitor.Fill(8, 40, 32, 66, Hue(2, 3 + k));
    monitor.Frame(0, 0, 40, 70, Grey(10));
    return monitor;
}

// The signs along the floor, by their user word B (the film shows them by
// the mission's side: 3 and 7 with the officer, 8 with the second speaker,
// 6 and 5 only on sides 1 and 2).
constexpr int kSignWidth = 32;

// Any B other than 3, 5, 6 and 7 reads COMMS, which is how sign 8 gets its word.
const char* SignWords(int b) {
    switch (b) {
        case 3: return "DECK";
        case 5: return "INTEL";
        case 6: return "FLEET";
        case 7: return "WING";
        default: return "COMMS";
    }
}

// Even B (6 and 8) gives a dark blue plate, odd B (3, 5 and 7) a dark red one.
Art Sign(int b) {
    Art sign(kSignWidth, 10, b % 2 == 0 ? kDarkBlue : kDarkRed);
    sign.Frame(0, 0, kSignWidth, 10, kWhite);
    sign.TextIn(SignWords(b), 0, 1, kSignWidth, 9, kWhite);
    return sign;
}

Art CaptionPlate(int colour) {
    Art plate(120, 14, colour);
    plate.Frame(0, 0, 120, 14, kLightBlue);
    return plate;
}

// Calls draw once for each k from 0 to cels - 1, packs each result as a keyed or opaque cel, and
// joins the cels into one animation's bytes.
template <typename Draw>
std::vector<uint8_t> Anim(int cels, Draw draw, bool keyed = false) {
    std::vector<std::vector<uint8_t>> out;
    for (int k = 0; k < cels; ++k) out.push_back(keyed ? KeyedCel(draw(k)) : OpaqueCel(draw(k)));
    return AnimBytes(out);
}

}  // namespace

// The actor names here must match the resource names added below. The A and B numbers are the ones
// the header lists for each actor.
PqdContainer DemoDebriefPqd() {
    Film f;
    f.length = 1;
    f.blocks.push_back(Actor("DELT", "dbroom", Placed(0, 0, 200, 1)));
    f.blocks.push_back(Actor("ANIM", "dbdoor", Placed(133, 56, 40, 2, 0)));
    f.blocks.push_back(Actor("ANIM", "dbgate", Placed(2, 40, 40, 2, 1)));
    f.blocks.push_back(Actor("ANIM", "dbofficr", Placed(86, 42, 30, 3, 0)));
    f.blocks.push_back(Actor("ANIM", "dblamp", Placed(88, 124, 20, 3, 1)));
    f.blocks.push_back(Actor("ANIM", "dbscreen", Placed(104, 128, 20, 3, 2)));
    f.blocks.push_back(Actor("ANIM", "dbagent", Placed(249, 54, 30, 3, 4)));
    // Each sign's x is 76 + 34 * (b - 3): 76, 144, 178, 212 and 246. With signs 32 wide, the gap
    // between neighbours is 2 pixels. B is set to the sign's own number.
    for (int b : {3, 5, 6, 7, 8})
        f.blocks.push_back(Actor("DELT", "dbsign" + std::to_string(b), Placed(static_cast<int16_t>(76 + 34 * (b - 3)), 160, 25, 3, static_cast<int16_t>(b))));
    // Both caption plates share one place and differ only in B, 0 and 1.
    f.blocks.push_back(Actor("DELT", "dbcapt", Placed(100, 181, 10, 4, 0, 0)));
    f.blocks.push_back(Actor("DELT", "dbcapt2", Placed(100, 181, 10, 4, 1, 0)));

    PqdContainer pqd;
    PqdAdd(pqd, "FILM", "debrief", FilmBytes(f));
    PqdAdd(pqd, "DELT", "dbroom", Opaque(Room()));
    // Six cels, k 0..5, match the k / 5 steps in Door and Gate.
    PqdAdd(pqd, "ANIM", "dbdoor", Anim(6, Door));
    PqdAdd(pqd, "ANIM", "dbgate", Anim(6, Gate));
    PqdAdd(pqd, "ANIM", "dbofficr", Anim(8, Officer, true));
    PqdAdd(pqd, "ANIM", "dblamp", Anim(4, Lamp));
    PqdAdd(pqd, "ANIM", "dbscreen", Anim(4, Screen));
    PqdAdd(pqd, "ANIM", "dbagent", Anim(4, AgentMonitor));
    for (int b : {3, 5, 6, 7, 8}) PqdAdd(pqd, "DELT", "dbsign" + std::to_string(b), Opaque(Sign(b)));
    PqdAdd(pqd, "DELT", "dbcapt", Opaque(CaptionPlate(kDarkBlue)));
    PqdAdd(pqd, "DELT", "dbcapt2", Opaque(CaptionPlate(kDarkRed)));
    return pqd;
}

// The same container is built and written once into the install tree and once into the CD tree.
void DemoWriteDebriefRoom(DemoTree& tree) {
    for (const auto& root : {tree.install, tree.cd})
        DemoWritePqd(tree, root / "RESOURCE" / "DEBRIEF.PQD", DemoDebriefPqd(), PqdForm::Directory,
                     "the debrief room's film \"debrief\" and its pictures");
}

}  // namespace tools
