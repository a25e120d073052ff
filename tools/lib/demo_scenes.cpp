// The cut-scene films of the demo and the files that hold them.
#include "tools/lib/demo_scenes.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "tools/lib/cel.h"
#include "tools/lib/demo_briefing.h"
#include "tools/lib/demo_flightsound.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/demo_frontsound.h"
#include "tools/lib/demo_present.h"
#include "pc/glyphart.h"
#include "tools/lib/pltt.h"

namespace tools {

namespace {

// Full-screen size of the backdrops and the hangar. The sky/ground split at row 140 and the 120
// rows of stars both fall inside it.
constexpr int kW = 320, kH = 200;

// Each hue owns a run of 11 entries from 69, with the hue taken mod 17. Ramp(2, 10) = 69 + 22 + 10
// = 101, and hue 10 + 9 wraps to hue 2. A shade from 0 to 10 keeps the entry inside that hue's
// run; a larger shade spills into the next hue.
int Ramp(int hue, int shade) { return 69 + (hue % 17) * 11 + shade; }

// Scans the bounding square and plots every point whose squared distance is at most r*r, so the
// edge ring at exactly r is included.
void Disc(CelPicture& p, int cx, int cy, int r, int colour) {
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) CelPut(p, x, y, colour);
}

// The words in our 5x7 font at `scale`, centred on x = cx with their top at
// y, in `colour` over a shadow one pixel down and right.
void Words(CelPicture& p, const std::string& words, int cx, int y, int scale, int colour, int shadow) {
    // All glyphs are parsed first because the total scaled width must be known before the first
    // one can be centred.
    std::vector<pc::GlyphBitmap> glyphs;
    int width = 0;
    for (char c : words) {
        glyphs.push_back(pc::GlyphParse(pc::GlyphArt5x7(static_cast<unsigned char>(c), true), 3));
        width += glyphs.back().advance * scale;
    }
    // The shadow pass runs first at offset (1, 1) and the ink pass second at (0, 0), so the ink
    // overwrites the shadow wherever they overlap. Swapping the order would bury the words under
    // their shadow.
    for (int pass = 0; pass < 2; ++pass) {
        const int d = pass == 0 ? 1 : 0;
        // Integer centring: a width of 100 at cx 160 starts at x 110.
        int x = cx - width / 2;
        for (const pc::GlyphBitmap& g : glyphs) {
            for (size_t row = 0; row < g.rows.size(); ++row)
                for (size_t col = 0; col < g.rows[row].size(); ++col)
                    if (g.rows[row][col] == '#')
                        for (int sy = 0; sy < scale; ++sy)
                            for (int sx = 0; sx < scale; ++sx)
                                CelPut(p, x + static_cast<int>(col) * scale + sx + d,
                                    y + static_cast<int>(row) * scale + sy + d, pass == 0 ? shadow : colour);
            x += g.advance * scale;
        }
    }
}

// A sky in the hue's ramp, darker towards the top, three planets, a ground
// of the next hue and the words across the middle.
CelPicture Backdrop(int hue, const std::string& words) {
    // The sky covers rows 0..139 with shades 1 + y/18, which is 1 to 8. The ground covers rows
    // 140..199 in the next hue with shades 2 + (y-140)/12, which is 2 to 6.
    CelPicture p = CelBlank(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) CelPut(p, x, y, y < 140 ? Ramp(hue, 1 + y / 18) : Ramp(hue + 1, 2 + (y - 140) / 12));
    Disc(p, 60, 40, 18, Ramp(hue + 6, 8));
    // Drawn after the larger disc at (60, 40) so that it sits as a spot inside it.
    Disc(p, 54, 36, 6, Ramp(hue + 6, 10));
    Disc(p, 250, 70, 30, Ramp(hue + 9, 5));
    Disc(p, 170, 20, 5, Ramp(hue + 12, 9));
    // Forty fixed stars at (k*97 mod 320, k*53 mod 120); k = 3 gives (291, 39). Every y is below
    // 120, so all the stars land in the sky.
    for (int k = 0; k < 40; ++k) CelPut(p, (k * 97) % kW, (k * 53) % 120, 31);
    Words(p, words, kW / 2, 96, 2, 31, 16);
    return p;
}

// Frame k of 8 of a diamond turning about its centre, 32 x 32, centred on
// the origin, edged in a lighter shade.
CelPicture Spinner(int k, int hue) {
    // The -16 offsets put the cel's origin at its centre, the same as left and top of -12 do for
    // the 24x24 spinner elsewhere.
    CelPicture p = CelBlank(32, 32, -16, -16);
    // Steps of pi/16, so frames 0 to 7 cover 0 to 7pi/16.
    const double a = k * 3.14159265358979 / 16;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Measured from 15.5 so that the shape is symmetric about the middle of the 32 pixels.
            const double dx = x - 15.5, dy = y - 15.5;
            const double u = dx * std::cos(a) + dy * std::sin(a), v = -dx * std::sin(a) + dy * std::cos(a);
            // A diamond norm with v weighted by 1.6. Points with d < 14 are inside, so the shape
            // reaches 14 along u but only 8.75 along v.
            const double d = std::fabs(u) + std::fabs(v) * 1.6;
            // The band 11 < d < 14 takes shade 10. The inside takes 3 + d/2, which is 3 to 8.
            if (d < 14) CelPut(p, x, y, d > 11 ? Ramp(hue + 4, 10) : Ramp(hue + 4, 3 + static_cast<int>(d) / 2));
        }
    return p;
}

// A round emblem of 48 x 48 with a ring that widens frame by frame.
CelPicture Emblem(int k, int hue) {
    CelPicture p = CelBlank(48, 48, -24, -24);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const int d2 = (x - 24) * (x - 24) + (y - 24) * (y - 24);
            // Pixels beyond radius 23 are never put, so they stay transparent.
            if (d2 >= 23 * 23) continue;
            // The ring lies between radii 14-k and 17+k. Frame 0 gives 14..17 and frame 5 gives
            // 9..22, so it grows by one pixel inward and outward each frame and stays inside
            // radius 23.
            const bool ring = d2 >= (14 - k) * (14 - k) && d2 < (17 + k) * (17 + k);
            // Outside the ring the disc is dithered in shades 2 to 4 by (x+y) mod 3.
            CelPut(p, x, y, ring ? Ramp(hue + 7, 9) : Ramp(hue + 7, 2 + (x + y) % 3));
        }
    return p;
}

// A rank insignia: `chevrons` chevrons, 40 x 40.
CelPicture Insignia(int chevrons) {
    CelPicture p = CelBlank(40, 40);
    for (int c = 0; c < chevrons; ++c)
        for (int x = 0; x < 40; ++x) {
            // Each chevron is a V with its point at x 20 on row 4 + 12c. The arms fall by half a
            // pixel per column, reaching 10 rows lower at x 0. Each is five rows thick, shaded 10
            // down to 6.
            const int y = 4 + c * 12 + std::abs(x - 20) / 2;
            for (int t = 0; t < 5; ++t) CelPut(p, x, y + t, Ramp(3, 10 - t));
        }
    return p;
}

// A medal of 20 x 28: a ribbon and a disc.
CelPicture Medal() {
    CelPicture p = CelBlank(20, 28);
    for (int y = 0; y < 10; ++y)
        for (int x = 4; x < 16; ++x) CelPut(p, x, y, x < 10 ? Ramp(0, 8) : Ramp(4, 8));
    // The inner disc is drawn after the outer one so that its shade 6 covers the centre of the
    // shade 10 disc.
    Disc(p, 10, 18, 9, Ramp(2, 10));
    Disc(p, 10, 18, 5, Ramp(2, 6));
    return p;
}

// The standard palette; with cycling, two of the hue ramps turn, one each
// way (the city's lights).
Pltt ScenePalette(bool cycling) {
    Pltt p = DemoStandardPalette();
    if (cycling) {
        // The ranges are entries 91..101 (hue 2) and 112..102 (hue 3), the second with its bounds
        // reversed. They do not follow the scene's hue. CITY's row has hue 2, so its sky (hue 2)
        // and ground (hue 3) are exactly the cycled entries.
        p.cycles = {{2458, static_cast<uint8_t>(Ramp(2, 0)), static_cast<uint8_t>(Ramp(2, 10))},
                    {1229, static_cast<uint8_t>(Ramp(3, 10)), static_cast<uint8_t>(Ramp(3, 0))}};
    }
    return p;
}

FilmBlock Block(const char* type, const std::string& name, uint16_t kind, const FilmStream& stream) {
    return FilmBlock{type, name, kind, stream.Bytes()};
}

// Prefix plus suffix, e.g. "city" + "pl" = "citypl". These suffixes must match the names
// AddSceneFilm gives the resources.
std::string Named(const DemoSceneFilm& s, const char* suffix) { return std::string(s.prefix) + suffix; }

// The film: its palette at frame 0, the backdrop (or the video's place),
// the diamond crossing the screen, and what its features add.
Film SceneFilm(const DemoSceneFilm& s) {
    Film f;
    f.length = s.length;
    f.blocks.push_back(Block("PLTT", Named(s, "pl"), kFilmKindPalette, FilmStream().Frame(0).Palette().End()));
    // Video scenes get an actor with user word A 123 and no layer in place of the backdrop at
    // layer 200.
    if (s.video != nullptr) {
        f.blocks.push_back(Block("DELT", Named(s, "vd"), kFilmKindActor,
                                 FilmStream().Frame(0).Position(0, 0).UserA(123).Show(1).End()));
    } else {
        f.blocks.push_back(
            Block("DELT", Named(s, "bg"), kFilmKindActor, FilmStream().Frame(0).Layer(200).Position(0, 0).Show(1).End()));
    }
    // Spreads about 280 pixels over the film: length 60 gives 4, 80 gives 3, 100 gives 2, and 160,
    // 170 or 200 give 1. The max keeps films longer than 280 frames from getting 0.
    const int16_t dx = static_cast<int16_t>(std::max(1, 280 / s.length));
    f.blocks.push_back(Block("ANIM", Named(s, "sh"), kFilmKindActor,
                             FilmStream()
                                 .Frame(0)
                                 .Position(20, 150)
                                 .Velocity(dx, 0)
                                 .FrameStep(1)
                                 .Layer(50)
                                 .Show(1)
                                 .Frame(static_cast<uint16_t>(s.length / 2))
                                 .Velocity(dx, -1)
                                 .End()));
    // Matched by the film's name rather than by a feature bit, so only the CITY film carries this
    // speech block.
    if (std::string(s.film) == "city1_f") f.blocks.push_back(DemoFrontSpeechBlock(kDemoFrontSpeech[0], 20));
    if ((s.features & kSceneUnpacked) != 0) {
        f.blocks.push_back(Block("ANIM", Named(s, "em"), kFilmKindActor,
                                 FilmStream().Frame(0).Position(160, 60).FrameStep(1).Layer(40).UserB(25).Show(1).End()));
    }
    if ((s.features & kSceneSecretArms) != 0) {
        f.blocks.push_back(Block("ANIM", Named(s, "rk"), kFilmKindActor,
                                 FilmStream().Frame(0).Position(140, 20).Layer(40).UserA(1).Show(1).End()));
        // Eight medal actors at x 24, 58, ..., 262, all naming the one "md" DELT. Each is told
        // apart only by user word A 2 to 9.
        for (int16_t a = 2; a <= 9; ++a) {
            f.blocks.push_back(Block("DELT", Named(s, "md"), kFilmKindActor,
                                     FilmStream()
                                         .Frame(0)
                                         .Position(static_cast<int16_t>(24 + 34 * (a - 2)), 120)
                                         .Layer(40)
                                         .UserA(a)
                                         .Show(1)
                                         .End()));
        }
    }
    return f;
}

// The scene's film and everything it names.
void AddSceneFilm(PqdContainer& pqd, const DemoSceneFilm& s) {
    // Every name added here pairs with a block built in SceneFilm: pl, vd or bg, sh, em, rk and
    // md.
    PqdAdd(pqd, "FILM", s.film, FilmBytes(SceneFilm(s)));
    PqdAdd(pqd, "PLTT", Named(s, "pl"), PlttBytes(ScenePalette((s.features & kSceneCycling) != 0)));
    if (s.video != nullptr) {
        // The video's actor gets an 8x8 cel filled with entry 16.
        CelPicture slot = CelBlank(8, 8);
        for (uint8_t& px : slot.pixels) px = 16;
        PqdAdd(pqd, "DELT", Named(s, "vd"), DeltBytes(slot, CelOptions{-1, CelPacking::Smaller}));
    } else {
        PqdAdd(pqd, "DELT", Named(s, "bg"), DeltBytes(Backdrop(s.hue, s.words), CelOptions{-1, CelPacking::Smaller}));
    }
    std::vector<std::vector<uint8_t>> frames;
    // Eight frames, matching the eight steps Spinner is written for.
    for (int k = 0; k < 8; ++k) frames.push_back(CelBytes(Spinner(k, s.hue)));
    PqdAdd(pqd, "ANIM", Named(s, "sh"), AnimBytes(frames));
    if ((s.features & kSceneUnpacked) != 0) {
        std::vector<std::vector<uint8_t>> emblem;
        for (int k = 0; k < 6; ++k) emblem.push_back(CelBytes(Emblem(k, s.hue), CelOptions{0, CelPacking::Packed}));
        PqdAdd(pqd, "ANIM", Named(s, "em"), AnimBytes(emblem));
    }
    if ((s.features & kSceneSecretArms) != 0) {
        std::vector<std::vector<uint8_t>> ranks;
        // One frame per rank, with 1, 2 and 3 chevrons.
        for (int c = 1; c <= 3; ++c) ranks.push_back(CelBytes(Insignia(c)));
        PqdAdd(pqd, "ANIM", Named(s, "rk"), AnimBytes(ranks));
        PqdAdd(pqd, "DELT", Named(s, "md"), DeltBytes(Medal()));
    }
}

// The hangar of the launch scenes, in greys, so that the engine glow's
// colour offset of 160 turns what it covers into the hue ramps.
CelPicture Hangar() {
    // Girders every 64 columns (4 wide) and every 50 rows (3 high) use entry 27. The panels are
    // greys 17 to 22 that change every 25 rows and 80 columns. At (100, 60) no girder applies, so
    // the panel is 17 + (2 + 1) % 6 = 20.
    CelPicture p = CelBlank(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool girder = x % 64 < 4 || y % 50 < 3;
            CelPut(p, x, y, girder ? 27 : 17 + (y / 25 + x / 80) % 6);
        }
    Words(p, "LAUNCH BAY", kW / 2, 16, 2, 31, 16);
    return p;
}

// The craft seen from the side, 64 x 24, its nose to the right.
CelPicture Craft() {
    CelPicture p = CelBlank(64, 24, -32, -12);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 64; ++x) {
            // The hull's half-height is 3 + (64-x)/8, from 11 at x 0 down to 3 at x 63. The x >
            // half test cuts the tail into a point. Rows with half < 2 take entry 26; the rest
            // take 21 to 23 by x mod 3.
            const int half = std::abs(y - 12);
            if (half <= 3 + (64 - x) / 8 && x > half) CelPut(p, x, y, half < 2 ? 26 : 21 + x % 3);
        }
    return p;
}

// The engine glow, pulsing over 4 frames: only its shape counts.
CelPicture Glow(int k) {
    CelPicture p = CelBlank(24, 16, -12, -8);
    // Integer division in the first term. For k = 0 on the middle row, |x-12| up to 10 passes
    // (100/4 = 25 < 28) and 11 fails (121/4 = 30). Each frame widens and heightens the shape.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            if ((x - 12) * (x - 12) / (4 + k) + (y - 8) * (y - 8) < 28 + 6 * k) CelPut(p, x, y, 1);
    return p;
}

}  // namespace

// The table is built once, on the first call. Several rows can share a PQD (PLATFORM.PQD holds
// five films). A row with a video must have the same name and frame count in DemoSceneVideos, or
// DemoWriteSceneVideos throws.
const std::vector<DemoSceneFilm>& DemoSceneFilms() {
    static const std::vector<DemoSceneFilm> films = {
        {"LOGO.PQD", "logo_f", "logo", 60, 0, "A DEMO OF OUR OWN", nullptr, kSceneUnpacked},
        {"VOSKLOGO.PQD", "vosklogo", "vosk", 40, 3, "VOSK PRESENTS", nullptr, 0},
        {"VORBHULL.PQD", "vorbh_f", "vorb", 200, 10, "", "OS1-V3.WRK", 0},
        {"CITY.PQD", "city1_f", "city", 160, 2, "THE CITY", nullptr, kSceneCycling},
        {"SOVRANK.PQD", "zvt1_f", "zvt1", 170, 5, "THE SOVEREIGN", nullptr, 0},
        {"SWARM.PQD", "swarma_f", "swrm", 80, 1, "", "SWARM.WRK", 0},
        {"BRIDGE.PQD", "brdg1b_f", "brdg", 170, 12, "", "SCENE9E.WRK", 0},
        {"PLATFORM.PQD", "plat_f", "plat", 60, 4, "THE PLATFORM", nullptr, 0},
        {"PLATFORM.PQD", "platb2_f", "platb", 60, 4, "", "SCENE12A.WRK", 0},
        {"PLATFORM.PQD", "chasea1f", "chsa", 60, 7, "", "SCENE13A.WRK", 0},
        {"PLATFORM.PQD", "chaseb_f", "chsb", 60, 7, "THE CHASE", nullptr, 0},
        {"PLATFORM.PQD", "chasec_f", "chsc", 60, 14, "", "SCENE15.WRK", 0},
        {"CAPTURE.PQD", "cap_f", "cap", 100, 0, "CAPTURED", nullptr, 0},
        {"MEDICAL.PQD", "medic_f", "medic", 100, 6, "MEDICAL BAY", nullptr, 0},
        {"FUNERAL.PQD", "fun_f", "fun", 100, 16, "IN MEMORY", nullptr, 0},
        {"SCENE2.PQD", "landsd", "land", 100, 9, "RESCUED", nullptr, 0},
        {"SCENE2.PQD", "newtour", "ntour", 100, 5, "A NEW TOUR", nullptr, 0},
        {"SECRET.PQD", "hall1_f", "hall1", 100, 13, "THE FIRST HALL", nullptr, 0},
        {"SECRET.PQD", "hall2_f", "hall2", 100, 13, "THE SECOND HALL", nullptr, 0},
        {"SECRET.PQD", "hall3_f", "hall3", 100, 13, "THE INNER HALL", nullptr, 0},
        {"SECRET1.PQD", "sec1_f", "sec1", 100, 11, "THE FIRST ORDER", nullptr, 0},
        {"SECRET2.PQD", "sec2_f", "sec2", 100, 11, "THE SECOND ORDER", nullptr, 0},
        {"SECRET3.PQD", "sec3_f", "sec3", 100, 11, "THE THIRD ORDER", nullptr, 0},
        {"SECRET3.PQD", "sec4_f", "sec4", 100, 11, "THE FOURTH ORDER", nullptr, 0},
        {"SECRET4.PQD", "sec5_f", "sec5", 100, 11, "THE FIFTH ORDER", nullptr, 0},
        {"SECRET4.PQD", "sec6_f", "sec6", 100, 11, "THE SIXTH ORDER", nullptr, 0},
        {"SECRET4.PQD", "sec7_f", "sec7", 100, 11, "THE SEVENTH ORDER", nullptr, 0},
        {"SECARM.PQD", "secarm_f", "sarm", 100, 15, "THE SECRET ORDER", nullptr, kSceneSecretArms},
        {"TOTRAIN.PQD", "totrn_f", "totrn", 60, 8, "TO THE SIMULATOR", nullptr, 0},
        {"TOCOMBAT.PQD", "tocmbt_f", "tocmb", 60, 3, "TO THE COMBAT ROOM", nullptr, 0},
    };
    return films;
}

// The film names lnchpl and lnchbg but does not add them; DemoWriteScenes puts them in LAUNCH.PQD.
void DemoAddLaunchScene(PqdContainer& ship, const std::string& film) {
    Film f;
    f.length = 60;
    f.blocks.push_back(Block("PLTT", "lnchpl", kFilmKindPalette, FilmStream().Frame(0).Palette().End()));
    f.blocks.push_back(
        Block("DELT", "lnchbg", kFilmKindActor, FilmStream().Frame(0).Layer(200).Position(0, 0).Show(1).End()));
    f.blocks.push_back(Block("DELT", "l1craft", kFilmKindActor,
                             FilmStream().Frame(0).Position(60, 110).Velocity(4, -1).Layer(60).Show(1).End()));
    // Shares the craft's velocity (4, -1) and row, so it stays 30 pixels behind the craft, one
    // layer below it.
    f.blocks.push_back(Block("ANIM", "l1glow", kFilmKindActor,
                             FilmStream()
                                 .Frame(0)
                                 .Position(30, 110)
                                 .Velocity(4, -1)
                                 .FrameStep(1)
                                 .Layer(50)
                                 .UserA(15)
                                 .Show(1)
                                 .End()));
    PqdAdd(ship, "FILM", film, FilmBytes(f));
    PqdAdd(ship, "DELT", "l1craft", DeltBytes(Craft()));
    std::vector<std::vector<uint8_t>> glow;
    for (int k = 0; k < 4; ++k) glow.push_back(CelBytes(Glow(k)));
    PqdAdd(ship, "ANIM", "l1glow", AnimBytes(glow));
}

void DemoWriteScenes(DemoTree& tree) {
    // Keyed by file name, so rows sharing a PQD fill one container. The files are written in the
    // map's name order.
    std::map<std::string, PqdContainer> files;
    std::map<std::string, std::string> notes;
    for (const DemoSceneFilm& s : DemoSceneFilms()) {
        AddSceneFilm(files[s.pqd], s);
        std::string& note = notes[s.pqd];
        // The first film of a file opens the note with "cut-scene films: ", and later ones are
        // joined with ", ". PLATFORM.PQD ends up as "cut-scene films: plat_f, platb2_f, chasea1f,
        // chaseb_f, chasec_f".
        note += (note.empty() ? "cut-scene films: " : ", ") + std::string(s.film);
    }
    PqdContainer launch;
    PqdAdd(launch, "PLTT", "lnchpl", PlttBytes(ScenePalette(false)));
    PqdAdd(launch, "DELT", "lnchbg", DeltBytes(Hangar(), CelOptions{-1, CelPacking::Smaller}));
    DemoAddLaunchScreen(launch);
    // Assigned after the loop, so it replaces any entry of that name.
    files["LAUNCH.PQD"] = launch;
    notes["LAUNCH.PQD"] = "the launch scenes' hangar and palette, the launch screen's pictures";
    for (const auto& root : {tree.install, tree.cd})
        for (const auto& [name, pqd] : files) DemoWritePqd(tree, root / "RESOURCE" / name, pqd, PqdForm::Directory, notes[name]);

    // The flight's voice bank for the demo pilot's next mission: tour 2,
    // mission 5.
    const std::filesystem::path voice = tree.cd / "VOICE" / "2M5";
    std::error_code ec;
    // The error_code form reports failure instead of throwing. An existing directory leaves ec
    // clear, so a rerun does not throw here.
    std::filesystem::create_directories(voice, ec);
    if (ec) throw std::runtime_error(voice.string() + ": cannot create: " + ec.message());
    // Written only under the CD tree, unlike the RESOURCE files.
    DemoWritePqd(tree, voice / "2M5.PQD", DemoVoiceBank(DemoConvoyMission()), PqdForm::Directory,
                 "voice clips of CONVOY.QEN's messages and goal texts");

}

void DemoWriteSceneVideos(DemoTree& tree) {
    // Every video row is checked before any stream is coded, so a mismatch throws before the slow
    // encoding starts.
    for (const DemoSceneFilm& s : DemoSceneFilms()) {
        if (s.video == nullptr) continue;
        bool found = false;
        for (const DemoSceneVideo& v : DemoSceneVideos())
            found = found || (std::string(v.file) == s.video && v.frames == s.length);
        if (!found) throw std::runtime_error(std::string(s.film) + ": no video of its length named " + s.video);
    }
    for (const DemoSceneVideo& v : DemoSceneVideos()) {
        const std::vector<uint8_t> stream = DemoSceneVideoStream(v, DemoSceneVideoPictures(v));
        DemoWrite(tree, tree.cd / "ASTREAM" / v.file, stream,
                  "cut-scene video of " + std::to_string(v.frames) + " frames: " + v.word);
    }
}

}  // namespace tools
