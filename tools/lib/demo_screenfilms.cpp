// The presentation library's demo films and what they name, in TEST.PQD.
#include "tools/lib/demo_screenfilms.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "tools/lib/cel.h"
#include "tools/lib/demo_present.h"

namespace tools {

namespace {

// Size of the two full-screen stage pictures.
constexpr int kWidth = 320, kHeight = 200;

// Grey bands down the screen (16 to 31) inside a white frame.
CelPicture StageA() {
    CelPicture p = CelBlank(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool frame = x < 3 || y < 3 || x >= kWidth - 3 || y >= kHeight - 3;
            // A frame 3 pixels wide in entry 15. Inside it, bands of 13 rows step through greys 16
            // to 31 and wrap: rows 0..12 get 16 and row 195 gets 31.
            CelPut(p, x, y, frame ? 15 : 16 + (y / 13) % 16);
        }
    return p;
}

// A chequer of 20-pixel squares in the hue ramps, columns shifting colour.
CelPicture StageB() {
    CelPicture p = CelBlank(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int square = (x / 20 + y / 20) % 2;
            // Even squares take shade 5 of hue x/20, from 74 at x 0 to 239 at x 300. Odd squares
            // take entry 2.
            CelPut(p, x, y, square == 0 ? 69 + (x / 20) * 11 + 5 : 2);
        }
    return p;
}

// A round ball of 16 x 16 (corners transparent) with a highlight.
CelPicture Ball() {
    CelPicture p = CelBlank(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Doubled coordinates put the centre at pixel 7.5 with radius 7.5. The highlight is
            // centred at (5, 5) with radius 2 pixels (16 in doubled squared units).
            const int dx = 2 * x - 15, dy = 2 * y - 15;
            if (dx * dx + dy * dy > 15 * 15) continue;
            const int hx = 2 * x - 10, hy = 2 * y - 10;
            CelPut(p, x, y, hx * hx + hy * hy < 16 ? 15 : 12);
        }
    return p;
}

// Frame k of 8 of a bar turning about the centre of 24 x 24, cel origin at
// the centre (left and top -12).
CelPicture SpinnerFrame(int k) {
    CelPicture p = CelBlank(24, 24);
    p.left = p.top = -12;
    // Steps of pi/8, so the eight frames sweep half a turn.
    const double angle = k * 3.14159265358979 / 8;
    for (int t = -11; t <= 11; ++t)
        for (int w = -1; w <= 1; ++w) {
            // The bar is 23 pixels long and 3 wide, rotated and rounded to pixels. The t > 0 half
            // takes entry 14 and the rest, including the centre, entry 10.
            const int x = 12 + int(std::lround(t * std::cos(angle) - w * std::sin(angle)));
            const int y = 12 + int(std::lround(t * std::sin(angle) + w * std::cos(angle)));
            CelPut(p, x, y, t > 0 ? 14 : 10);
        }
    return p;
}

// 40 x 10 of the reference colours, opaque (for a RAW actor).
CelPicture Stripe() {
    CelPicture p = CelBlank(40, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x) CelPut(p, x, y, 32 + (x + y) % 37);
    return p;
}

FilmBlock Block(const char* type, const char* name, uint16_t kind, const FilmStream& stream) {
    return FilmBlock{type, name, kind, stream.Bytes()};
}

// Shown at the frames of `on`, hidden at those of `off` (each a group).
FilmStream Stage(std::initializer_list<int> on, std::initializer_list<int> off) {
    FilmStream s;
    s.Frame(0).Layer(100).Position(0, 0);
    // After sorting, a show and a hide on the same frame come out hide first, since false sorts
    // before true. Frame 0 is already open, so it is not emitted again. Stage({0, 48}, {24, 72})
    // gives Show 1, Frame 24 Show 0, Frame 48 Show 1, Frame 72 Show 0.
    std::vector<std::pair<int, bool>> changes;
    for (int f : on) changes.push_back({f, true});
    for (int f : off) changes.push_back({f, false});
    std::sort(changes.begin(), changes.end());
    for (auto [frame, show] : changes) {
        if (frame != 0) s.Frame(uint16_t(frame));
        s.Show(show ? 1 : 0);
    }
    return s.End();
}

// A four-frame film that runs the commands of each block kind once, including the ones the player
// is expected to skip.
Film OpcodesFilm() {
    Film f;
    f.length = 4;
    f.blocks.push_back(Block("VIEW", "view", kFilmKindView,
                             FilmStream()
                                 .Frame(0)
                                 .Fill(16, 31, 63, 0, 0)
                                 .Palette()               // a palette command: skipped
                                 .Position(1, 2, 3, 4)    // an actor command: skipped
                                 .Fill(40, 30, 1, 2, 3)   // reversed: skipped
                                 .Fill(40, 41, 64, 0, 0)  // above 63: skipped
                                 .Frame(1)
                                 .Black()
                                 .Frame(2)
                                 .Transition(0x0102, 0x0201)
                                 .End()));
    // Names the DELT "runs" from the test cels and sets every actor command in frame 0, then hides
    // it at frame 3.
    f.blocks.push_back(Block("DELT", "runs", kFilmKindActor,
                             FilmStream()
                                 .Frame(0)
                                 .Position(1, 2, 3, 4)
                                 .Velocity(5, 6, 7, 8)
                                 .Layer(9)
                                 .SetFrame(2, 3)
                                 .FrameStep(4, 5)
                                 .UserA(11)
                                 .UserB(12)
                                 .Clip(0, 0, 50, 40)
                                 .RectVelocity(1, 1, -1, -1)
                                 .Show(1)
                                 .Flip(1, 0)
                                 .Palette()  // skipped
                                 .Start()    // skipped
                                 .Frame(3)
                                 .Show(0)
                                 .End()));
    f.blocks.push_back(Block("PLTT", "partial", kFilmKindPalette, FilmStream().Frame(1).Palette().Show(1).End()));
    // Every sound command in one frame, with two Nothing opcodes and a trailing actor command.
    f.blocks.push_back(Block("VOIC", "chime", kFilmKindSound,
                             FilmStream()
                                 .Frame(0)
                                 .Hold(1)
                                 .Speech(1)
                                 .Start()
                                 .Stop()
                                 .Volume(80)
                                 .Fade(20, 30)
                                 .Nothing(26)
                                 .Nothing(27)
                                 .Play(1, 70, 10, 5)
                                 .PlayPan(1, 60, 0, 0, 32, 96, 15)
                                 .Speech(0)
                                 .Play(0, 0, 0, 0)
                                 .Play(1, 0, 0, 0)
                                 .Position(9, 9)  // skipped
                                 .End()));
    f.blocks.push_back(Block("GMID", "theme", kFilmKindSound, FilmStream().Frame(0).Start().Frame(2).Stop().End()));
    // The ANIM "frames" of the test cels, first shown at frame 2.
    f.blocks.push_back(
        Block("ANIM", "frames", kFilmKindActor, FilmStream().Frame(2).Show(1).SetFrame(9).Position(7, 8).End()));
    return f;
}

// Two actors from the same DELT at x 10 and x 40.
Film TwoDeltFilm() {
    Film f;
    f.length = 2;
    f.blocks.push_back(Block("DELT", "runs", kFilmKindActor, FilmStream().Frame(0).Show(1).Position(10, 10).End()));
    f.blocks.push_back(Block("DELT", "runs", kFilmKindActor, FilmStream().Frame(0).Show(1).Position(40, 10).End()));
    return f;
}

// Two DELT actors from the test cels and an ANIM named "missing", which DemoAddTestFilms does not
// add.
Film NoAnimFilm() {
    Film f;
    f.length = 2;
    f.blocks.push_back(Block("DELT", "runs", kFilmKindActor, FilmStream().Frame(0).Show(1).End()));
    f.blocks.push_back(Block("DELT", "literal", kFilmKindActor, FilmStream().Frame(0).Show(1).End()));
    f.blocks.push_back(Block("ANIM", "missing", kFilmKindActor, FilmStream().Frame(0).Show(1).End()));
    return f;
}

}  // namespace

Pltt DemoFilmPaletteA() { return DemoStandardPalette(); }

// The standard colours 0 to 15, the others turned: red, green, blue become
// green, blue, red, and the grey ramp runs backwards.
Pltt DemoFilmPaletteB() {
    Pltt p = DemoStandardPalette();
    // Reads come from the unchanged copy a, so entries written earlier in the loop do not feed
    // later ones. Entry 16 gets 31's colour and 31 gets 16's.
    const Pltt a = p;
    for (size_t i = 16; i < 32; ++i) p.colours[i] = a.colours[47 - i];
    for (size_t i = 32; i < p.colours.size(); ++i) {
        const PlttColour c = a.colours[i];
        // The new red is the old green, the new green the old blue, and the new blue the old red.
        p.colours[i] = PlttColour{c.green, c.blue, c.red};
    }
    return p;
}

// 96 frames in quarters of 24. The view changes at 0, 24, 48 and 72. Palette filma with stage A
// and palette filmb with stage B take turns at the same frames.
Film DemoFilm() {
    Film f;
    f.length = 96;
    f.blocks.push_back(Block("VIEW", "view", kFilmKindView,
                             FilmStream()
                                 .Frame(0)
                                 .Black()
                                 .Frame(24)
                                 .Transition(2, 2)
                                 .Frame(48)
                                 .Transition(4, 1)
                                 .Frame(72)
                                 .Transition(12, 1)
                                 .End()));
    f.blocks.push_back(Block("PLTT", "filma", kFilmKindPalette, FilmStream().Frame(0).Palette().Frame(48).Palette().End()));
    f.blocks.push_back(Block("PLTT", "filmb", kFilmKindPalette, FilmStream().Frame(24).Palette().Frame(72).Palette().End()));
    f.blocks.push_back(Block("DELT", "stagea", kFilmKindActor, Stage({0, 48}, {24, 72})));
    f.blocks.push_back(Block("DELT", "stageb", kFilmKindActor, Stage({24, 72}, {48})));
    // At frame 40 the ball's x velocity reverses and it flips. At frame 80 it is moved to (10,
    // 150) and rises.
    f.blocks.push_back(Block("DELT", "ball", kFilmKindActor,
                             FilmStream()
                                 .Frame(0)
                                 .Position(10, 30)
                                 .Velocity(3, 1)
                                 .Layer(10)
                                 .Show(1)
                                 .Frame(40)
                                 .Velocity(-3, 1, -128, 0)
                                 .Flip(1, 0)
                                 .Frame(80)
                                 .Position(10, 150)
                                 .Velocity(3, -1)
                                 .Flip(0, 0)
                                 .End()));
    // A second actor from the same DELT, on layer 9 against the first's 10.
    f.blocks.push_back(Block("DELT", "ball", kFilmKindActor,
                             FilmStream().Frame(0).Position(290, 160).Velocity(-2, -1).Layer(9).Show(1).End()));
    // The frame step turns from 1 to -1 at frame 48, so the spinner turns back.
    f.blocks.push_back(Block("ANIM", "spinner", kFilmKindActor,
                             FilmStream()
                                 .Frame(0)
                                 .Position(150, 90)
                                 .FrameStep(1)
                                 .Velocity(1, 0, 128, 0)
                                 .Layer(5)
                                 .Show(1)
                                 .Frame(48)
                                 .Velocity(-1, 0, -128, 0)
                                 .FrameStep(-1)
                                 .End()));
    // Block types are four characters, so RAW is padded with a space. Frame 56 puts the stripe
    // back at its start.
    f.blocks.push_back(Block("RAW ", "stripe", kFilmKindActor,
                             FilmStream()
                                 .Frame(0)
                                 .Position(0, 186)
                                 .Velocity(3, 0)
                                 .Layer(20)
                                 .Show(1)
                                 .Frame(56)
                                 .Position(0, 186)
                                 .End()));
    // No Show command is given, and the user word A is 1.
    f.blocks.push_back(Block("CUST", "custom", kFilmKindActor,
                             FilmStream().Frame(0).Position(100, 100).Velocity(1, 1).UserA(1).End()));
    // Sound events fall at 12, 36, 60 and 84, halfway between the view changes.
    f.blocks.push_back(Block("VOIC", "chime", kFilmKindSound,
                             FilmStream()
                                 .Frame(12)
                                 .Start()
                                 .Frame(36)
                                 .Speech(1)
                                 .Start()
                                 .Frame(60)
                                 .Speech(0)
                                 .Play(1, 90, 0, 0)
                                 .Frame(84)
                                 .PlayPan(1, 0, 40, 30, 64, 0, 0)
                                 .End()));
    return f;
}

// Adds the four films and everything DemoFilm and OpcodesFilm name that the test cels do not
// already provide.
void DemoAddTestFilms(PqdContainer& test) {
    PqdAdd(test, "FILM", "demo", FilmBytes(DemoFilm()));
    PqdAdd(test, "FILM", "opcodes", FilmBytes(OpcodesFilm()));
    PqdAdd(test, "FILM", "twodelt", FilmBytes(TwoDeltFilm()));
    PqdAdd(test, "FILM", "noanim", FilmBytes(NoAnimFilm()));
    PqdAdd(test, "PLTT", "filma", PlttBytes(DemoFilmPaletteA()));
    PqdAdd(test, "PLTT", "filmb", PlttBytes(DemoFilmPaletteB()));
    PqdAdd(test, "DELT", "stagea", DeltBytes(StageA()));
    PqdAdd(test, "DELT", "stageb", DeltBytes(StageB()));
    PqdAdd(test, "DELT", "ball", DeltBytes(Ball()));
    PqdAdd(test, "DELT", "stripe", DeltBytes(Stripe(), CelOptions{-1, CelPacking::Smaller}));
    std::vector<std::vector<uint8_t>> spinner;
    for (int k = 0; k < 8; ++k) spinner.push_back(CelBytes(SpinnerFrame(k)));
    PqdAdd(test, "ANIM", "spinner", AnimBytes(spinner));
    PqdAdd(test, "VOIC", "chime", SoundPlaceholderBytes("chime", 512));
    PqdAdd(test, "GMID", "theme", SoundPlaceholderBytes("theme", 1024));
}

}  // namespace tools
