// The demo data set's films through the library: FILM "demo" in the
// headless view loop (actors moving and animating, palettes switching, the
// fade through black, the slide and the wipe seen retrace by retrace,
// sound starts at the driver), and the coverage films.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "lib/present/xactor.h"
#include "lib/present/xfilm.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"
#include "tests/present/film_fixture.h"
#include "tests/support/democache.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_screenfilms.h"

namespace {

using presenttest::Rgb;
using presenttest::SoundCall;

// What the frame hook saw at the end of each view frame.
struct Seen {
    int16_t ballX, ballY;
    int16_t spinnerFrame;
    uint16_t filmFrame;
    size_t shots;   // retraces recorded so far
    size_t sounds;  // driver calls so far
};

XFilm* demoFilm = nullptr;
std::vector<Seen> seen;
const std::vector<presenttest::Shot>* shots = nullptr;
constexpr int32_t kFrames = 97;

void Watch(int32_t frame) {
    XActor* ball = nullptr;
    XActor* spinner = nullptr;
    for (XActor* a = XActorFirst(); a != nullptr; a = a->next) {
        if (a->tag == XACTOR_TAG_DELT && std::string(a->name, 4) == "ball" && ball == nullptr) ball = a;
        if (a->tag == XACTOR_TAG_ANIM) spinner = a;
    }
    Seen s{};
    if (ball != nullptr) XActorGetPosition(ball, &s.ballX, &s.ballY, nullptr, nullptr);
    if (spinner != nullptr) XActorGetFrame(spinner, &s.spinnerFrame, nullptr);
    s.filmFrame = demoFilm->frame;
    s.shots = shots->size();
    s.sounds = presenttest::SoundLog().size();
    seen.push_back(s);
    if (frame == kFrames - 1) XLibSetResult(1);
}

class DemoFilmsTest : public presenttest::FilmFixture {
protected:
    void SetUp() override {
        FilmFixture::SetUp();
        tools::DemoTree tree = tools::DemoTreeCreate(drives.root);
        demo_cache::Build(tree);
        XResFile* file = XResOpenFile("C:\\QENDEMO\\RESOURCE\\TEST.PQD");
        ASSERT_NE(file, nullptr);
        registered.push_back(file);
    }
    // The DAC states (whole) that the retraces from the start of view frame
    // f to the end of frame last show, each change once. A show's last step
    // is seen at the next retrace, which may come a frame later (after a
    // long batch show the next frame's pacing does not wait).
    std::vector<std::array<uint8_t, 768>> Palettes(int f, int last) const {
        std::vector<std::array<uint8_t, 768>> out;
        for (size_t i = seen[size_t(f) - 1].shots; i < seen[size_t(last)].shots; ++i)
            if (out.empty() || out.back() != Shots()[i].dac) out.push_back(Shots()[i].dac);
        return out;
    }
    // The screens of those retraces, each change once.
    size_t Screens(int f, int last) const {
        size_t n = 0;
        const std::vector<uint8_t>* previous = nullptr;
        for (size_t i = seen[size_t(f) - 1].shots; i < seen[size_t(last)].shots; ++i) {
            if (previous == nullptr || *previous != Shots()[i].screen) ++n;
            previous = &Shots()[i].screen;
        }
        return n;
    }
};

Rgb ColourOf(const tools::Pltt& p, int i) {
    const tools::PlttColour c = p.colours[size_t(i)];
    return Rgb{c.red, c.green, c.blue};
}

TEST_F(DemoFilmsTest, TheDemoFilmPlaysWithItsActorsPalettesTransitionsAndSounds) {
    const presenttest::InUse before = Counts();
    demoFilm = XFilmLoad("demo", P(Rect(0, 0, 320, 200)), 0, 0, 0);
    ASSERT_NE(demoFilm, nullptr);
    XViewEraseAllOff();
    seen.clear();
    shots = &Shots();
    Record();
    XViewSetFrameHook(Watch);
    EXPECT_EQ(XViewAddRun(), 1);
    machine->setBackend(nullptr);
    ASSERT_EQ(seen.size(), size_t(kFrames));
    // Everything the film made is gone with the screen.
    EXPECT_EQ(XFilmGetList(), nullptr);
    EXPECT_EQ(Counts(), before);

    // One film frame per view frame; stopped after frame 95.
    for (int f = 0; f < 96; ++f) EXPECT_EQ(seen[size_t(f)].filmFrame, f + 1);
    EXPECT_EQ(seen[96].filmFrame, 96);
    // The ball moves 3 right and 1 down a frame until frame 40; the spinner
    // turns one frame of 8 a frame.
    for (int f = 0; f < 40; ++f) {
        EXPECT_EQ((std::pair{seen[size_t(f)].ballX, seen[size_t(f)].ballY}),
                  (std::pair<int16_t, int16_t>{int16_t(10 + 3 * f), int16_t(30 + f)}))
            << f;
        EXPECT_EQ(seen[size_t(f)].spinnerFrame, f % 8) << f;
    }
    EXPECT_LT(seen[50].ballX, seen[45].ballX);  // going back left

    const tools::Pltt a = tools::DemoFilmPaletteA(), b = tools::DemoFilmPaletteB();
    const int grey = 20;  // an entry that differs between the two
    auto colour = [](const std::array<uint8_t, 768>& dac, int i) { return Rgb{dac[3 * i], dac[3 * i + 1], dac[3 * i + 2]}; };
    ASSERT_NE(ColourOf(a, grey), ColourOf(b, grey));
    // Frame 24: the fade through black, all in its show: 16 new palettes
    // (step 0 changes nothing), black at step 8, "filmb" at the end.
    const auto fade = Palettes(24, 26);
    ASSERT_EQ(fade.size(), 17u);
    EXPECT_EQ(colour(fade[0], grey), ColourOf(a, grey));
    std::array<uint8_t, 768> black{};
    EXPECT_EQ(fade[8], black);
    EXPECT_EQ(colour(fade[16], grey), ColourOf(b, grey));
    // Frames 48 and 72: a slide and a wipe of 32 steps each, seen one by
    // one (the old picture, then 32 steps), with one palette switch each.
    for (int f : {48, 72}) {
        EXPECT_GE(Screens(f, f + 2), 33u) << f;
        const auto switched = Palettes(f, f + 2);
        ASSERT_EQ(switched.size(), 2u) << f;
        EXPECT_EQ(colour(switched[1], grey), ColourOf(f == 48 ? a : b, grey)) << f;
    }
    // Other frames show one picture each.
    EXPECT_EQ(Screens(30, 30), 1u);

    // Sound: starts at 12 (effect), 36 (speech), 60 (with volume 90) and 84
    // (with a volume fade and a pan).
    std::vector<int16_t> operations;
    for (const SoundCall& c : presenttest::SoundLog()) operations.push_back(c.operation);
    EXPECT_EQ(operations, (std::vector<int16_t>{XSNDOBJ_OP_START_EFFECT, XSNDOBJ_OP_START_SPEECH,
                                                XSNDOBJ_OP_START_EFFECT, XSNDOBJ_OP_SET_VOLUME,
                                                XSNDOBJ_OP_START_EFFECT, XSNDOBJ_OP_FADE_VOLUME, XSNDOBJ_OP_SET_PAN,
                                                XSNDOBJ_OP_STOP}));
    EXPECT_EQ(seen[11].sounds, 0u);
    EXPECT_EQ(seen[12].sounds, 1u);
    EXPECT_EQ(seen[36].sounds, 2u);
}

TEST_F(DemoFilmsTest, TheCoverageFilms) {
    const presenttest::InUse before = Counts();
    EXPECT_EQ(XFilmLoad("noanim", P(Rect(0, 0, 320, 200)), 0, 0, 0), nullptr);
    EXPECT_EQ(Counts(), before);
    XFilm* two = XFilmLoad("twodelt", P(Rect(0, 0, 320, 200)), 0, 0, 0);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(XActorGetCel(ActorOf(two, 0)), XActorGetCel(ActorOf(two, 1)));

    XFilm* film = XFilmLoad("opcodes", P(Rect(0, 0, 320, 200)), 0, 0, 0);
    ASSERT_NE(film, nullptr);
    XActor* runs = ActorOf(film, 1);
    XActor* frames = ActorOf(film, 5);
    for (int32_t f = 0; f < 4; ++f) XFilmUpdateAll(f);
    EXPECT_EQ((std::pair{runs->userA, runs->userB}), (std::pair<int16_t, int16_t>{11, 12}));
    EXPECT_EQ(XActorIsVisible(runs), 0);  // hidden at frame 3
    EXPECT_NE(XActorIsVisible(frames), 0);
    int16_t index = 0;
    XActorGetFrame(frames, &index, nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(XFadeGetState()->screen.type, 2);
    EXPECT_EQ(presenttest::SoundLog().size(), 14u);
    XFilmFreeChain(XFilmGetList());
    // The chime was held once (command 23, mode 1): the film's free kept it.
    ASSERT_NE(XSndObjGetList(), nullptr);
    XSndObjFreeChain(XSndObjGetList());
    EXPECT_EQ(Counts(), before);
}

}  // namespace
