// XFILM playback: the frame timing of the per-frame driver (length, loop,
// length 0, start and stop frames), markers, the update callback of actor
// blocks, the commands of each kind (with those of another kind and the
// malformed fills skipped), the palette decisions at reset and step, the
// pending transition, and the broadcast and draw passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/present/xactor.h"
#include "lib/present/xfilm.h"
#include "lib/present/xfilmplay.h"
#include "lib/present/xpal.h"
#include "tests/present/film_fixture.h"

namespace {

using presenttest::ColourA;
using presenttest::ColourB;
using presenttest::Rgb;
using presenttest::SoundCall;
using tools::FilmStream;
using tools::kFilmKindActor;
using tools::kFilmKindPalette;
using tools::kFilmKindSound;
using tools::kFilmKindView;

class XFilmPlayTest : public presenttest::FilmFixture {
protected:
    // An actor block that puts the actor at x = 10 k in frame k (k < n).
    static tools::FilmBlock Marching(int n) {
        FilmStream s;
        for (int k = 0; k < n; ++k) s.Frame(uint16_t(k)).Position(int16_t(10 * k), 0);
        return Block("DELT", "runs", kFilmKindActor, s.End());
    }
    // Per view frame from 0: "frame/running/x" after XFilmUpdateAll.
    static std::vector<std::string> Drive(XFilm* film, int frames) {
        std::vector<std::string> out;
        for (int f = 0; f < frames; ++f) {
            XFilmUpdateAll(f);
            int16_t x = -1;
            if (XActor* a = ActorOf(film, 0); a != nullptr) XActorGetPosition(a, &x, nullptr, nullptr, nullptr);
            out.push_back(std::to_string(film->frame) + (XFilmIsRunning(film) != 0 ? " run " : " stop ") +
                          std::to_string(x));
        }
        return out;
    }
};

TEST_F(XFilmPlayTest, AFilmRunsOneFrameEachViewFrameAndStopsOrLoops) {
    XFilm* film = Load(FilmOf(3, {Marching(3)}));
    ASSERT_NE(film, nullptr);
    EXPECT_EQ(Drive(film, 5), (std::vector<std::string>{"1 run 0", "2 run 10", "3 run 20", "3 stop 20", "3 stop 20"}));
    XFilmFreeChain(XFilmGetList());

    film = Load(FilmOf(3, {Marching(3)}));
    XFilmSetLoop(film);
    EXPECT_EQ(Drive(film, 6),
              (std::vector<std::string>{"1 run 0", "2 run 10", "3 run 20", "1 run 0", "2 run 10", "3 run 20"}));
    XFilmFreeChain(XFilmGetList());

    // Length 0: frame 0 runs when started, the film stops the next view frame.
    film = Load(FilmOf(0, {Marching(3)}));
    EXPECT_EQ(Drive(film, 3), (std::vector<std::string>{"1 run 0", "1 stop 0", "1 stop 0"}));
    XFilmFreeChain(XFilmGetList());

    // Start and stop frames of the view.
    film = Load(FilmOf(9, {Marching(9)}));
    XFilmSetTimeline(film, 2, 4);
    EXPECT_EQ(Drive(film, 6),
              (std::vector<std::string>{"0 stop 0", "0 stop 0", "1 run 0", "2 run 10", "2 stop 10", "2 stop 10"}));
    XFilmFreeChain(XFilmGetList());
    film = Load(FilmOf(9, {Marching(9)}));
    XFilmSetTimeline(film, 1, 1);
    EXPECT_EQ(Drive(film, 3), (std::vector<std::string>{"0 stop 0", "1 stop 0", "1 stop 0"}));
}

int updates = 0;
void CountUpdate(XActor*) { ++updates; }

TEST_F(XFilmPlayTest, BlocksWaitForTheirMarkersAndCallTheUpdateEveryStep) {
    // Markers 2, then 1 (below the frame when reached: idle from then on).
    XFilm* film = Load(FilmOf(6, {Block("ANIM", "frames", kFilmKindActor,
                                        FilmStream().Frame(2).Show(1).SetFrame(9).Frame(1).Position(5, 5).Frame(3).Position(7, 7).End())}));
    ASSERT_NE(film, nullptr);
    XActor* a = ActorOf(film, 0);
    XActorSetUpdateFunc(a, CountUpdate);
    updates = 0;
    XFilmUpdateAll(0);
    EXPECT_EQ(updates, 0);  // no frame-0 commands: no update at the reset
    EXPECT_EQ(XActorIsVisible(a), 0);
    XFilmUpdateAll(1);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(XActorIsVisible(a), 0);
    XFilmUpdateAll(2);
    EXPECT_EQ(updates, 2);
    EXPECT_NE(XActorIsVisible(a), 0);
    int16_t index = 0, fraction = 0;
    XActorGetFrame(a, &index, &fraction);
    EXPECT_EQ(index, 1);  // 9 wrapped over the 4 frames
    for (int f = 3; f <= 5; ++f) XFilmUpdateAll(f);
    EXPECT_EQ(updates, 5);
    int16_t x = 0, y = 0;
    XActorGetPosition(a, &x, &y, nullptr, nullptr);
    EXPECT_EQ((std::pair{x, y}), (std::pair<int16_t, int16_t>{0, 0}));
}

TEST_F(XFilmPlayTest, ActorCommandsAndTheResetOfAnActorBlock) {
    XFilm* film = Load(FilmOf(3, {Block("DELT", "runs", kFilmKindActor,
                                        FilmStream()
                                            .Frame(0)
                                            .Position(1, 2, 3, 4)
                                            .Velocity(5, 6, 7, 8)
                                            .Layer(9)
                                            .SetFrame(2, 3)
                                            .FrameStep(4, 5)
                                            .UserA(11)
                                            .UserB(12)
                                            .Clip(0, 1, 50, 40)
                                            .RectVelocity(1, 2, -1, -2)
                                            .Show(1)
                                            .Flip(1, 0)
                                            .Palette()      // another kind's command: skipped
                                            .Transition(2, 2)  // likewise
                                            .Start()
                                            .Layer(10)  // and the stream goes on behind them
                                            .Frame(2)
                                            .Show(0)
                                            .End())}));
    ASSERT_NE(film, nullptr);
    XActor* a = ActorOf(film, 0);
    XFilmStart(film);
    EXPECT_EQ((std::vector<int16_t>{a->x, a->y, a->xFraction, a->yFraction}), (std::vector<int16_t>{1, 2, 3, 4}));
    EXPECT_EQ((std::vector<int16_t>{a->velocityX, a->velocityY, a->velocityFractionX, a->velocityFractionY}),
              (std::vector<int16_t>{5, 6, 7, 8}));
    EXPECT_EQ(XActorGetLayer(a), 10);
    EXPECT_EQ((std::vector<int16_t>{a->frameIndex, a->frameFraction, a->frameStep, a->frameStepFraction}),
              (std::vector<int16_t>{2, 3, 4, 5}));
    EXPECT_EQ((std::pair{a->userA, a->userB}), (std::pair<int16_t, int16_t>{11, 12}));
    EXPECT_TRUE(XRectEqual(&a->clip, P(Rect(0, 1, 50, 40))) != 0);
    EXPECT_EQ((std::vector<int16_t>{a->rectVelocity.left, a->rectVelocity.top, a->rectVelocity.right,
                                    a->rectVelocity.bottom}),
              (std::vector<int16_t>{1, 2, -1, -2}));
    EXPECT_NE(XActorIsVisible(a), 0);
    EXPECT_EQ(XActorGetFlip(a), XACTOR_MIRROR_H);
    EXPECT_EQ(XFilmHasPendingTransition(), 0);
    EXPECT_TRUE(presenttest::SoundLog().empty());
    // Frame 1: the update moves it by its velocity (and the clip by the rect velocity).
    XFilmStepFrame(film);
    EXPECT_EQ((std::pair{a->x, a->y}), (std::pair<int16_t, int16_t>{6, 8}));
    EXPECT_EQ(a->clip.right, 49);
    XFilmStepFrame(film);
    EXPECT_EQ(XActorIsVisible(a), 0);
    XFilmReset(film);
    EXPECT_NE(XActorIsVisible(a), 0);  // the frame-0 commands ran again
    // A reset puts the actor back: clip, position, velocity, frame, layer,
    // mirroring, visibility and user words; rect velocity stays.
    film = Load(FilmOf(3, {Block("DELT", "runs", kFilmKindActor, FilmStream().Frame(1).Show(1).End())}));
    XActor* b = ActorOf(film, 0);
    XActorSetPosition(b, 9, 9, 9, 9);
    XActorSetFlip(b, 1, 1);
    XActorShow(b);
    b->userA = 4;
    XActorSetRectVelocity(b, 1, 1, 1, 1);
    XCanvasSetClip(P(Rect(3, 3, 30, 30)));
    XFilmReset(film);
    XCanvasResetClip();
    EXPECT_TRUE(XRectEqual(&b->clip, P(Rect(3, 3, 30, 30))) != 0);
    EXPECT_EQ((std::vector<int16_t>{b->x, b->y, b->xFraction, b->yFraction, b->layer, b->userA}),
              (std::vector<int16_t>(6, 0)));
    EXPECT_EQ(XActorGetFlip(b) | XActorIsVisible(b), 0);
    EXPECT_EQ(b->rectVelocity.left, 1);
}

TEST_F(XFilmPlayTest, SoundCommandsReachTheDriver) {
    XFilm* film = Load(FilmOf(2, {Block("VOIC", "chime", kFilmKindSound,
                                        FilmStream()
                                            .Frame(0)
                                            .Start()
                                            .Speech(1)
                                            .Start()
                                            .Stop()
                                            .Volume(80)
                                            .Fade(20, 30)
                                            .Nothing(26)
                                            .Nothing(27)
                                            .Play(0, 0, 0, 0)
                                            .Play(1, 70, 0, 5)
                                            .Speech(0)
                                            .Play(1, 0, 0, 0)
                                            .PlayPan(0, 0, 0, 0, 32, 0, 15)
                                            .Position(1, 1)  // an actor command: skipped
                                            .Hold(2)
                                            .Frame(1)
                                            .Hold(1)
                                            .End())}));
    ASSERT_NE(film, nullptr);
    const auto* s = static_cast<XSoundObject*>(Object(film, 0));
    XFilmStart(film);
    const std::vector<SoundCall> expected = {
        {XSNDOBJ_OP_START_EFFECT, s, 0, 0}, {XSNDOBJ_OP_START_SPEECH, s, 0, 0}, {XSNDOBJ_OP_STOP, s, 0, 0},
        {XSNDOBJ_OP_SET_VOLUME, s, 80, 0},  {XSNDOBJ_OP_FADE_VOLUME, s, 20, 30},
        // 25 with start 1 (speech on), volume 70 and a fade time only
        {XSNDOBJ_OP_START_SPEECH, s, 0, 0}, {XSNDOBJ_OP_SET_VOLUME, s, 70, 0}, {XSNDOBJ_OP_FADE_VOLUME, s, 0, 5},
        {XSNDOBJ_OP_START_EFFECT, s, 0, 0},
        // 28 with a pan and a pan fade time
        {XSNDOBJ_OP_SET_PAN, s, 32, 0},     {XSNDOBJ_OP_FADE_PAN, s, 0, 15},
    };
    EXPECT_EQ(presenttest::SoundLog(), expected);
    EXPECT_EQ(s->holdMode, 2);
    EXPECT_EQ(XSndObjIsHeld(s), 0);
    XFilmStepFrame(film);
    EXPECT_NE(XSndObjIsHeld(s), 0);
    // A reset clears hold mode and speech flag (the hold-once flag stays).
    XFilmReset(film);
    EXPECT_EQ((std::pair{s->holdMode, s->speechFlag}), (std::pair<int16_t, int16_t>{2, 0}));
    // Held once: the film's free keeps the object; the list's free ends it.
    XFilmFreeChain(XFilmGetList());
    EXPECT_EQ(XSndObjGetList(), s);
    XSndObjFreeChain(XSndObjGetList());
}

TEST_F(XFilmPlayTest, BlocksWhoseObjectDoesNotFitTheirKindStayIdle) {
    XPalette* p = XPalCreate(0, 256);
    XPalFill(p, 1, 2, 3, 0, 256);
    XPalShow(p);
    XFilm* film = Load(FilmOf(2, {Block("PLTT", "partial", kFilmKindActor, FilmStream().Frame(0).Show(1).Palette().End()),
                                  Block("DELT", "runs", kFilmKindPalette, FilmStream().Frame(0).Palette().Show(1).End()),
                                  Block("ZZZZ", "what", kFilmKindSound, FilmStream().Frame(0).Start().End()),
                                  Block("VIEW", "v", 7, FilmStream().Frame(0).Black().End())}));
    ASSERT_NE(film, nullptr);
    XFilmSetPalette(film, p);
    XFilmStart(film);
    EXPECT_EQ(XActorIsVisible(ActorOf(film, 1)), 0);
    EXPECT_TRUE(presenttest::SoundLog().empty());
    // Only the base palette is in the target: "partial" (16 to 31) was not laid over it.
    EXPECT_EQ(XPalIsTarget(p), 1);
    XPalFree(p);
}

TEST_F(XFilmPlayTest, ViewCommandsFillTheTargetAndAskForATransition) {
    XFilm* film = Load(FilmOf(3, {Block("VIEW", "v", kFilmKindView,
                                        FilmStream()
                                            .Frame(0)
                                            .Fill(16, 31, 63, 0, 0)
                                            .Fill(40, 30, 1, 2, 3)   // reversed: skipped
                                            .Fill(50, 51, 64, 0, 0)  // above 63: skipped
                                            .Palette()               // a palette command: skipped
                                            .Position(1, 2)          // an actor command: skipped
                                            .Fill(60, 60, 1, 2, 3)
                                            .Frame(1)
                                            .Transition(0x0102, 0x0201)
                                            .End())}));
    ASSERT_NE(film, nullptr);
    XFilmStart(film);
    const XPalette* target = XPalGetTarget();
    EXPECT_EQ(Entry(target, 20), (Rgb{63, 0, 0}));
    EXPECT_EQ(Entry(target, 35), (Rgb{0, 0, 0}));
    EXPECT_EQ(Entry(target, 50), (Rgb{0, 0, 0}));
    EXPECT_EQ(Entry(target, 60), (Rgb{1, 2, 3}));
    // Frame 1 changes no colour: the transition starts with the current palette as target.
    XCanvasShow(0);  // the reset's one-step switch
    XFilmStepFrame(film);
    EXPECT_EQ(XFilmHasPendingTransition(), 0);
    EXPECT_EQ(XFadeGetState()->screen.type, 2);  // the low bytes of 0x0102 and 0x0201
    EXPECT_EQ(XFadeGetState()->palette.type, 1);
    EXPECT_EQ(XFadeGetState()->screen.batch, 1);
    EXPECT_EQ(XPalSourceEqualsTarget(), 1);
}

TEST_F(XFilmPlayTest, ThePaletteDecisionAtTheStart) {
    // No base palette, no palette command: the screen switches to black.
    ShowOldPicture(5, 5);
    XFilm* film = Load(FilmOf(2, {}));
    XFilmStart(film);
    EXPECT_EQ(XFadeGetState()->palette.type, XFADE_PAL_SWITCH);
    XCanvasShow(0);
    EXPECT_EQ(Dac(7), (Rgb{0, 0, 0}));
    EXPECT_EQ(Dac(200), (Rgb{0, 0, 0}));
    // A base palette over 0 to 255: the screen switches to it at the next show.
    XPalette* b = MakePalette(ColourB);
    XFilmSetPalette(film, b);
    XFilmReset(film);
    EXPECT_EQ(Dac(7), (Rgb{0, 0, 0}));
    XCanvasShow(0);
    EXPECT_EQ(Dac(7), ColourB(7));
    // Nothing happens when the screen already shows it.
    XCanvasShow(0);
    XFilmReset(film);
    EXPECT_EQ(XFadeGetState()->palette.type, XFADE_PAL_NONE);
    // While a screen transition runs, the reset puts the target on at once.
    XFadeStartScreen(4, 0, 0, 0, 0);
    XFilmSetPalette(film, nullptr);
    XFilmReset(film);
    EXPECT_EQ(Dac(7), (Rgb{0, 0, 0}));
    EXPECT_EQ(XFadeGetState()->palette.type, XFADE_PAL_NONE);
    XPalFree(b);
}

TEST_F(XFilmPlayTest, ATransitionAskedWithAPaletteChangeEndsInTheFilmsTarget) {
    ShowOldPicture(5, 7);
    XFilm* film = Load(FilmOf(4, {Block("VIEW", "v", kFilmKindView, FilmStream().Frame(1).Transition(2, 2).End()),
                                  Block("PLTT", "partial", kFilmKindPalette, FilmStream().Frame(1).Palette().End())}));
    XPalette* a = MakePalette(ColourA);
    XFilmSetPalette(film, a);
    XFilmStart(film);
    XCanvasShow(0);  // the start's switch to A
    EXPECT_EQ(Dac(20), ColourA(20));
    XFilmStepFrame(film);
    EXPECT_EQ(XFadeRunning(), 1);
    EXPECT_EQ(XFadeGetState()->screen.batch, 1);
    // Kept target: A with "partial" (16 to 31) over it.
    EXPECT_EQ(Entry(XPalGetTarget(), 10), ColourA(10));
    EXPECT_EQ(Entry(XPalGetTarget(), 20), Entry(XPalGetList(), 20));
    Record();
    XCanvasShow(0);
    RecordLast();
    EXPECT_EQ(Shots().size(), 17u);
    EXPECT_EQ(Shots().back().colour(20), Entry(XPalGetList(), 20));
    EXPECT_EQ(Shots().back().at(100, 100), 7);
    machine->setBackend(nullptr);
    XPalFree(a);
}

TEST_F(XFilmPlayTest, WhileATransitionRunsStepsMakeNoPaletteDecision) {
    XFilm* film = Load(FilmOf(4, {Block("VIEW", "v", kFilmKindView,
                                        FilmStream().Frame(1).Fill(0, 0, 9, 9, 9).Transition(12, 1).End())}));
    XFilmStart(film);
    XCanvasShow(0);
    XFadeStartScreen(4, 0, 0, 0, 0);  // one step per show: still running after the step
    XPalFillTarget(100, 100, 5, 6, 7);
    XFilmStepFrame(film);
    // The target was not refreshed from the current palette, the command changed it.
    EXPECT_EQ(Entry(XPalGetTarget(), 100), (Rgb{5, 6, 7}));
    EXPECT_EQ(Entry(XPalGetTarget(), 0), (Rgb{9, 9, 9}));
    EXPECT_EQ(XFilmHasPendingTransition(), 1);
    EXPECT_EQ(XFadeGetState()->screen.type, 4);
    while (XFadeRunning() != 0) XCanvasShow(0);
    XFilmStepFrame(film);
    EXPECT_EQ(XFilmHasPendingTransition(), 0);
    EXPECT_EQ(XFadeGetState()->screen.type, 12);
}

struct DrawLog {
    int calls = 0;
    XRect screen{}, clip{};
    int16_t x = 0, y = 0, redraw = 0;
};
DrawLog drawLog;
int16_t DrawFilm(XFilm*, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw) {
    ++drawLog.calls;
    drawLog.screen = *screen;
    drawLog.clip = *clip;
    drawLog.x = x;
    drawLog.y = y;
    drawLog.redraw = redraw;
    return 1;
}
std::vector<int32_t> broadcasts;
void Broadcast(XFilm*, int32_t frame) { broadcasts.push_back(frame); }

TEST_F(XFilmPlayTest, TheDrawAndBroadcastPasses) {
    XFilm* film = XFilmAlloc(0);
    XFilmSetup(film, 0, P(Rect(100, 100, 200, 150)), 110, 105, 3);
    XFilmSetDrawFunc(film, DrawFilm);
    XFilmSetBroadcastFunc(film, Broadcast);
    drawLog = DrawLog{};
    broadcasts.clear();
    XFilmDrawAll(0);
    EXPECT_EQ(drawLog.calls, 0);  // not shown
    EXPECT_EQ(XFilmIsChanged(film), 0);  // but the changed flag is cleared
    XFilmSetChanged(film);
    XFilmShow(film);
    XViewSetScroll(0, 50, 20);
    XFilmDrawAll(0);
    EXPECT_EQ(drawLog.calls, 1);
    EXPECT_TRUE(XRectEqual(&drawLog.screen, P(Rect(50, 80, 150, 130))) != 0);
    EXPECT_EQ((std::pair{drawLog.x, drawLog.y}), (std::pair<int16_t, int16_t>{60, 85}));
    EXPECT_EQ(drawLog.redraw, XFILM_CHANGED);
    EXPECT_EQ(XFilmIsChanged(film), 0);
    XFilmSetAlwaysRedraw(film);
    XFilmDrawAll(1);
    EXPECT_EQ(drawLog.redraw, 1 | XFILM_ALWAYS_REDRAW);
    // Outside the viewport's layers: not drawn.
    XViewSetLayerRange(0, 4, 10);
    XFilmDrawAll(0);
    EXPECT_EQ(drawLog.calls, 2);
    XCanvasResetClip();
    XFilmBroadcast(7);
    EXPECT_EQ(broadcasts, (std::vector<int32_t>{7}));
}

}  // namespace
