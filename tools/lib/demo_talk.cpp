/*
 * Draws and packs the talking-head resources and the convoy mission's answer texts. Office and
 * Monitor paint two backgrounds, each drawn in two hues. Eyes, Mouth and Face draw single cels,
 * which Anim turns into animation data. TalkFilm places a background and animation actors in a
 * one-frame film. DemoTalkPqd gathers all of these into one container, and DemoWriteTalkRoom
 * writes it into both the install and CD trees. The position constants tie the head that Office
 * draws to where TalkFilm places the animated eyes and mouth, so moving one means moving the
 * other.
 */
#include "tools/lib/demo_talk.h"

#include <vector>

#include "tools/lib/demoart.h"

namespace tools {

namespace {

using namespace demoart;

// The eyes cel (40 wide) at x 40..79 sits inside the head disc drawn by Office, centred at (60,
// 72) with radius 30.
constexpr int kEyesX = 40, kEyesY = 62;
// The mouth cel (24 x 8) covers x 48..71 and y 86..93, below the eyes and within the same disc.
constexpr int kMouthX = 48, kMouthY = 86;
// The 76 x 90 face at (24, 44) reaches x 100 and y 134, inside the monitor's screen fill of
// 16..108 by 36..164.
constexpr int kFaceX = 24, kFaceY = 44;

// The office: a wall, a window, the officer's head and shoulders without
// eyes and mouth (the animations draw them).
Art Office(int hue) {
    Art room(320, 200, Grey(3));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) room.Dot(x, y, (x / 24 + y / 24) % 2 == 0 ? Grey(4) : Grey(5));
    room.Fill(130, 10, 310, 110, Hue(hue, 1));
    room.Fill(0, 150, 320, 200, Hue(hue, 2));
    // Shoulders and head.
    room.Fill(14, 110, 106, 200, Hue(9, 3));
    room.Fill(50, 110, 70, 140, kWhite);
    room.Disc(60, 72, 30, Hue(6, 7));
    room.Fill(30, 36, 90, 46, Hue(9, 2));
    room.Fill(86, 120, 96, 126, kYellow);
    return room;
}

// The monitor the agent speaks from; her face is the animation.
Art Monitor(int hue) {
    Art room(320, 200, Grey(2));
    room.Plate(10, 30, 114, 170, Grey(6));
    room.Fill(16, 36, 108, 164, Hue(hue, 1));
    // Every third row of the screen area is redrawn in the darker shade, giving scan lines.
    for (int y = 36; y < 164; y += 3) room.Fill(16, y, 108, y + 1, Hue(hue, 2));
    room.TextIn("SECURE LINK", 10, 172, 114, 182, kLightGreen);
    return room;
}

// Eyes, 40 x 10: `open` 0..4 pixels high, brows raised or lowered.
Art Eyes(int open, int brow) {
    // The cel background uses the head disc's colour, Hue(6, 7), so the cel's edges blend into the
    // painted head.
    Art eyes(40, 12, Hue(6, 7));
    for (int side : {6, 26}) {
        // A positive brow moves the brow line up and a negative one moves it down, e.g. brow 2
        // draws at rows 1..2 instead of 3..4.
        eyes.Fill(side, 3 - brow, side + 9, 4 - brow, Hue(9, 1));
        // Open 0 draws a single dark lid line. Otherwise the white grows up by open and down by
        // open / 2, with a 3-wide pupil in the middle; e.g. open 4 spans rows 4..10.
        if (open == 0) {
            eyes.Fill(side, 7, side + 9, 8, kBlack);
        } else {
            eyes.Fill(side, 8 - open, side + 9, 8 + open / 2, kWhite);
            eyes.Fill(side + 3, 8 - open, side + 6, 8 + open / 2, kBlack);
        }
    }
    return eyes;
}

Art Mouth(int shape) {
    Art mouth(24, 8, Hue(6, 7));
    switch (shape) {
        // Shape 1 is a line with both ends raised, 2 a line with both ends dropped, 3 an open
        // block; any other value gives the resting line.
        case 1: mouth.Fill(2, 3, 22, 4, kDarkRed), mouth.Fill(2, 1, 4, 3, kDarkRed), mouth.Fill(20, 1, 22, 3, kDarkRed); break;
        case 2: mouth.Fill(2, 3, 22, 4, kDarkRed), mouth.Fill(2, 4, 4, 6, kDarkRed), mouth.Fill(20, 4, 22, 6, kDarkRed); break;
        case 3: mouth.Fill(6, 1, 18, 7, kDarkRed); break;
        default: mouth.Fill(4, 3, 20, 4, kDarkRed); break;
    }
    return mouth;
}

// The agent's face, 76 x 90: cel k.
Art Face(int k) {
    Art face(76, 90, Hue(2, 1));
    face.Disc(38, 40, 28, Hue(2, 5));
    face.Fill(10, 70, 66, 90, Hue(2, 4));
    // Cels 4 and 7 close the eyes, cels 6 and 7 add brows, cel 5 widens the mouth, and cels 1..3
    // add a mark that grows taller with k.
    const bool shut = k == 4 || k == 7;
    const bool stern = k == 6 || k == 7;
    for (int side : {24, 46}) {
        if (shut) face.Fill(side, 34, side + 8, 35, Hue(2, 1));
        else face.Fill(side, 31, side + 8, 36, Hue(2, 9));
        // The left brow starts one row lower than the right (28 against 27), making the stern look
        // uneven.
        if (stern) face.Fill(side, 27 + (side == 24 ? 1 : 0), side + 8, 28, Hue(2, 1));
    }
    if (k == 5) face.Fill(28, 50, 48, 53, Hue(2, 9));
    else face.Fill(30, 52, 46, 53, Hue(2, 2));
    if (k >= 1 && k <= 3) face.Fill(36, 12, 40, 14 + k, Hue(2, 8));  // the link flickers
    return face;
}

template <typename Draw>
std::vector<uint8_t> Anim(int cels, Draw draw) {
    std::vector<std::vector<uint8_t>> out;
    // Cels are drawn in order k = 0..cels-1, so draw(k) defines cel k; a plain function such as
    // Mouth works as draw.
    for (int k = 0; k < cels; ++k) out.push_back(OpaqueCel(draw(k)));
    return AnimBytes(out);
}

Film TalkFilm(const std::string& background, bool officer) {
    Film f;
    // Each film is one frame long; the movement comes from the ANIM actors' cels.
    f.length = 1;
    // The background is pushed first among the blocks, ahead of the animation actors.
    f.blocks.push_back(Actor("DELT", background, Placed(0, 0, 200)));
    if (officer) {
        f.blocks.push_back(Actor("ANIM", "eyes", Placed(kEyesX, kEyesY, 50)));
        f.blocks.push_back(Actor("ANIM", "mouth", Placed(kMouthX, kMouthY, 50)));
    } else {
        f.blocks.push_back(Actor("ANIM", "ssface", Placed(kFaceX, kFaceY, 50)));
    }
    return f;
}

}  // namespace

void DemoConvoyAnswers(std::array<std::string, BriefingAnswerCount>& a) {
    // Clearing first leaves every slot not set below, such as 3 and 7..9, as an empty string.
    a = {};
    // The officer's briefing. The lines are not wrapped when shown: each
    // stays within the answer box's width.
    a[0] = "What are our orders?\nGuard the convoy until the\nfreighters jump out.\n"
           "\3\2The raiders want the\n\2medicine\1, not us.\nStay close to the freighters.";
    // The longest answer; as noted above, lines are not wrapped, so each line must fit the box by
    // itself.
    a[1] = "Tell me about the raiders.\n"
           "They fly light fighters in\n"
           "waves from the rocks.\n"
           "Their heavies jump in soon\n"
           "after the first wave and\n"
           "go straight for the\n"
           "freighters.\n"
           "\3\4Heavies carry warheads:\n"
           "\2kill them first\1.\n"
           "Their pilots are young and\n"
           "eager. They break off when\n"
           "their leader falls.\n"
           "Watch your shields in the\n"
           "crossfire.\n"
           "Use your ion gun on the\n"
           "heavies. Lasers do for the\n"
           "light fighters.\n"
           "\3\1That is all we know.\n"
           "Good hunting.";
    a[2] = "What about the carrier?\nIt holds back \2behind the\nrocks and launches fighters\1\nonce the heavies are in.";
    a[4] = "Anything else?\n\3\3No. Dismissed.";
    // The agent's briefing.
    a[5] = "What do the freighters carry?\nThe freighters carry medicine.\n\3\4One of them carries \2weapons\1.";
    a[6] = "Who hired the raiders?\n\3\2Someone who knows the\nconvoy's route.\nFind out who.";
    // The officer's debriefing. The flight may end with the convoy out, lost
    // or still on its way (the player shot down or gone home early), and
    // with raiders destroyed, fled, still fighting or not yet come: each
    // answer says only what holds whenever its condition does.
    a[10] = "\4\1Did the convoy get through?\n\3\2Yes. At least one freighter\njumped out to safety.";
    a[11] = "\5\1Did the convoy get through?\n\3\4No. Not one freighter had\njumped out when your\nflight ended.";
    a[12] = "\4\2And the raiders?\n\3\2Every raider and every\nheavy was destroyed.";
    a[13] = "\5\2And the raiders?\n\3\4Not every raider and heavy\nwas destroyed.";
    a[14] = "What next?\nRest, pilot. Your next\norders come soon.";
    // The agent's debriefing.
    a[15] = "What did you find out?\n\3\2The weapons were for \2us\1.";
    a[16] = "\5\2Will the raiders be back?\n\3\4Those left will. Someone\npays them well for this\nroute.";
    a[17] = "Who knew the route?\n\3\4Someone in the escort.\nI am watching.";
}

PqdContainer DemoTalkPqd() {
    PqdContainer pqd;
    // The four films name the backgrounds added below, and both officer films share the same eyes
    // and mouth animations.
    PqdAdd(pqd, "FILM", "brf_off", FilmBytes(TalkFilm("offbak", true)));
    PqdAdd(pqd, "FILM", "brf_ss", FilmBytes(TalkFilm("ssbak", false)));
    PqdAdd(pqd, "FILM", "dbrf_off", FilmBytes(TalkFilm("doffbak", true)));
    PqdAdd(pqd, "FILM", "dbrf_ss", FilmBytes(TalkFilm("dssbak", false)));
    PqdAdd(pqd, "DELT", "offbak", Opaque(Office(4)));
    PqdAdd(pqd, "DELT", "doffbak", Opaque(Office(8)));
    PqdAdd(pqd, "DELT", "ssbak", Opaque(Monitor(2)));
    PqdAdd(pqd, "DELT", "dssbak", Opaque(Monitor(10)));
    // Eyes by cel: open height and brow.
    static const int kOpen[10][2] = {{4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}, {4, 2}, {2, -1}, {0, -1}, {1, 1}, {5, 2}};
    // The table has ten rows, matching the ten cels requested, so k stays in range.
    PqdAdd(pqd, "ANIM", "eyes", Anim(10, [](int k) { return Eyes(kOpen[k][0], kOpen[k][1]); }));
    PqdAdd(pqd, "ANIM", "mouth", Anim(4, Mouth));
    PqdAdd(pqd, "ANIM", "ssface", Anim(8, Face));
    return pqd;
}

void DemoWriteTalkRoom(DemoTree& tree) {
    // DemoTalkPqd is called again for each root, so both trees get identical, separately built
    // containers.
    for (const auto& root : {tree.install, tree.cd})
        DemoWritePqd(tree, root / "RESOURCE" / "TALK.PQD", DemoTalkPqd(), PqdForm::Directory,
                     "the talking heads' films and faces");
}

}  // namespace tools
