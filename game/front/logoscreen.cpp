/*
 * Plays the logo film over a picture bitmap that keeps what is stamped on it, with a phase in
 * which kLogoFighterCount fighters fly in toward their resting spots. RunLogoScreen loads the
 * film, the optional qen3 part, the fighter and fighter2 animations and an end actor; a failure at
 * any step sets kLogoGoOn as the result before the loop. StampActor draws actors once into
 * logo.picture, which DrawLogoPicture blits, so stamped art stays after its actor is hidden.
 * FighterTick moves the fighters' offsets held in logo, DrawFighters draws them through fighter2,
 * and each fighter's resting frame is stamped on arrival.
 */
#include "game/front/logoscreen.h"

#include "game/sound/sndbank.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xactanim.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfilm.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"

// A fighter's speed is 16 minus its delay, and the delay is also the number of frames from its
// launch slot to the next: delay 3 gives 13 pixels a frame.
const int16_t LogoFighterDelay[kLogoFighterCount] = {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2,
                                                    2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1};
const int16_t LogoFighterDirectionX[kLogoFighterCount] = {-1, -1, 0, 0, -1, 1, -1, -1, 0, 1,  1, 0, 1, 0, -1, 1,
                                                         1,  0,  1, 1, 1,  0, -1, 1,  0, 1, -1, 0, 1, 1, -1, 0};
const int16_t LogoFighterDirectionY[kLogoFighterCount] = {0, -1, -1, 1, 0, 1, -1, 1, 1, -1, 0, -1, 1, 1, 0, -1,
                                                         0, -1, -1, 1, 0, 1, -1, -1, -1, 0, 1, 1, 1, 0, 1, 1};
// The list ends at 999. Each entry plus kSoundDelay is a view frame that plays the fighter sound,
// the first at frame 25.
const int16_t LogoSoundFrames[12] = {1, 42, 50, 60, 68, 73, 80, 87, 95, 103, 109, 999};

namespace {

constexpr const char* kFile = "qenlogo.pqd";
constexpr const char* kShownFile = "RESOURCE\\QENLOGO.PQD";
constexpr int16_t kWidth = 320, kHeight = 200;
constexpr int16_t kFighterLayer = 0, kEndLayer = -200;
// View frames of the fighters' phase.
constexpr int32_t kPhaseStart = 52, kSlowAgain = 200, kSoundDelay = 24;
constexpr int16_t kFastPeriod = 4, kFrontPeriod = 20;

LogoScreenState logo;

// Returns false so one call both reports and fails the step.
bool Missing(const char* type, const char* name) {
    pc::eprintf("%s: no %s \"%s\"\n", kShownFile, type, name);
    return false;
}

// False while no film is loaded.
bool AtFilmEnd() { return logo.film != nullptr && logo.film->frame == logo.film->length; }

void LaunchFighter(int16_t q) {
    LogoFighter& f = logo.fighters[q];
    // For fighter 0 with delay 3: c = 13, n = 180 / 13 = 13, start x = 14 * 13 * -1 = -182, and
    // the step is +13. After 13 moves x is -13, one step short of the actor's origin.
    const int16_t c = static_cast<int16_t>(16 - LogoFighterDelay[q]);
    const int16_t n = static_cast<int16_t>(180 / c);
    f.countdown = n;
    f.x = static_cast<int16_t>((n + 1) * c * LogoFighterDirectionX[q]);
    f.y = static_cast<int16_t>((n + 1) * c * LogoFighterDirectionY[q]);
    f.stepX = static_cast<int16_t>(-LogoFighterDirectionX[q] * c);
    f.stepY = static_cast<int16_t>(-LogoFighterDirectionY[q] * c);
}

void FlyFighter(int16_t p) {
    LogoFighter& f = logo.fighters[p];
    if (f.countdown > 0) {
        --f.countdown;
        f.x = static_cast<int16_t>(f.x + f.stepX);
        f.y = static_cast<int16_t>(f.y + f.stepY);
    } else if (f.countdown == 0) {
        // On arrival the resting frame is stamped into the picture through logo.fighter, and
        // countdown -1 stops the offset from being moved or drawn.
        if (logo.fighter != nullptr) {
            XActorSetFrame(logo.fighter, p, 0);
            StampActor(logo.fighter);
        }
        f.countdown = -1;
    }
}

}  // namespace

int16_t LogoFighterPhaseLength() {
    int16_t sum = 0;
    // With the tables, delay 3 adds 140 / 17 = 8 fourteen times, delay 2 adds 7 eleven times, and
    // delay 1 adds 7 seven times, for 238 frames.
    for (int16_t delay : LogoFighterDelay) sum = static_cast<int16_t>(sum + 140 / (20 - delay));
    return sum;
}

ScreenId RunLogoScreen(ShellRecord* shell) {
    logo = LogoScreenState{};
    XResFile* file = OpenResourceFile(kFile);
    // Without the resource file the loop never runs and the screen returns kLogoGoOn at once.
    if (file == nullptr) return kLogoGoOn;
    bool ok = XBmCreate(&logo.picture, kWidth, kHeight) != 0;
    if (ok) {
        XBmErase(&logo.picture);
    } else {
        pc::eprintf("%s: no memory for the logo's picture\n", kShownFile);
    }
    XViewAddErase();
    XViewEraseAllOff();
    XCanvasShadowInvalidate();

    XRect whole{};
    XCanvasGetRect(&whole);
    if (ok) {
        logo.film = XFilmLoadEx("logo", &whole, 0, 0, 0, LogoBlockHook);
        if (logo.film == nullptr) ok = Missing("FILM", "logo");
    }
    if (ok) {
        // The qen3 part is optional; user 0 means its last cel has not been reached yet.
        if (XActor* part = XActorFind(XACTOR_TAG_ANIM, "qen3"); part != nullptr) {
            XActorSetTickFunc(part, LogoPartTick);
            part->user = 0;
        }
        logo.fighter = XActAnimLoad("fighter", &whole, 0, 0, kFighterLayer);
        if (logo.fighter == nullptr) ok = Missing("ANIM", "fighter");
    }
    if (ok) {
        XActorSetTimeline(logo.fighter, -1, -1);
        // fighter2 is the one actor whose tick and draw run the whole swarm.
        XActor* flying = XActAnimLoad("fighter2", &whole, 0, 0, kFighterLayer);
        if (flying == nullptr) {
            ok = Missing("ANIM", "fighter2");
        } else {
            XActorSetTickFunc(flying, FighterTick);
            XActorSetDrawFunc(flying, DrawFighters);
        }
    }
    if (ok) {
        XActor* end = XActCustCreate(0, &whole, 0, 0, kEndLayer);
        ok = end != nullptr;
        if (ok) {
            XActorSetTickFunc(end, LogoEndTick);
            XActorSetDrawFunc(end, LogoEndDraw);
        }
    }

    if (ok) {
        XFilmSetPalette(logo.film, shell != nullptr ? shell->palette : nullptr);
        XViewSetFrameHook(LogoFrameHook);
        if (XCursorIsVisible() != 0) XCursorHide();
    } else {
        // What was made goes with the loop's clean-up; no frame runs.
        XLibSetResult(kLogoGoOn);
    }
    // The loop runs on failure too, with the result already set.
    RunScreenLoop();
    XViewClearFrameHook();
    XViewEraseAllOn();
    // Viewport 0 is put back to the whole canvas, unscrolled.
    XViewSetRect(0, &whole);
    XViewSetScroll(0, 0, 0);
    XBmFree(&logo.picture);
    logo.film = nullptr;
    logo.pictureActor = nullptr;
    logo.fighter = nullptr;
    XResCloseFile(file);
    // Reset even when the loop ended mid-phase while FighterTick had the timer on the fast period.
    XTimerSetFramePeriod(kFrontPeriod);
    return XLibGetResult();
}

// Draws the actor once into logo.picture by pushing the picture as the canvas. Nothing happens
// without a draw function or a picture.
void StampActor(XActor* actor) {
    if (actor == nullptr || actor->draw == nullptr || logo.picture.data == 0) return;
    XCanvasPush(&logo.picture);
    // The picture's clip is written back after the draw, so the clip set for this stamp does not
    // stay on it.
    const XRect kept = logo.picture.clip;
    // The world is the screen: viewport 0 shows the whole canvas unscrolled.
    XRect screen = actor->clip;
    XRect clip = screen;
    XRect whole{};
    XCanvasGetRect(&whole);
    if (XRectIntersect(&clip, &whole) != 0) {
        XCanvasSetClip(&clip);
        actor->draw(actor, &screen, &clip, actor->x, actor->y, 1);
    }
    logo.picture.clip = kept;
    XCanvasPop();
}

int16_t LogoBlockHook(XFilm* film, XFilmBlock* block) {
    if (block->kind != XFILM_KIND_ACTOR || block->object == nullptr) return 0;
    auto* actor = static_cast<XActor*>(block->object);
    XFilmResetActor(film, block, XFilmBlockStream(block));
    // Stamped actors are drawn into the picture as the film loads them. Dropped actors return 1,
    // and the picture actor is remembered so LogoEndTick can hide it.
    if (actor->userA == kLogoStampedA) StampActor(actor);
    if (actor->userB == kLogoDroppedB) return 1;
    if (actor->userB == kLogoPictureB) {
        XActorSetDrawFunc(actor, DrawLogoPicture);
        logo.pictureActor = actor;
    }
    return 0;
}

int16_t DrawLogoPicture(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw) {
    (void)actor, (void)screen, (void)clip, (void)x, (void)y;
    // Ignores its position and clip: the whole 320 x 200 picture is drawn at 0, 0.
    if (redraw == 0 || logo.picture.data == 0) return 0;
    XRect whole{};
    XRectSet(&whole, 0, 0, kWidth, kHeight);
    XCanvasDrawBitmapRect(&logo.picture, &whole, 0, 0);
    return 1;
}

void LogoPartTick(XActor* actor, int32_t frame) {
    (void)frame;
    if (XActorIsVisible(actor) == 0) return;
    // The finish takes two ticks: the tick that finds the last cel sets user, and the next stamps
    // the part and hides it, so its last cel stays in the picture.
    if (actor->user != 0) {
        StampActor(actor);
        XActorHide(actor);
        return;
    }
    int16_t index = 0, fraction = 0;
    XActorGetFrame(actor, &index, &fraction);
    if (actor->celCount > 0 && index == actor->celCount - 1) actor->user = 1;
}

void LogoEndTick(XActor* actor, int32_t frame) {
    (void)actor, (void)frame;
    // ended follows the film end on every tick, so it drops back to 0 if the film leaves its last
    // frame.
    if (!AtFilmEnd()) {
        logo.ended = 0;
        return;
    }
    if (logo.pictureActor != nullptr) XActorHide(logo.pictureActor);
    logo.ended = 1;
}

int16_t LogoEndDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw) {
    (void)actor, (void)screen, (void)clip, (void)x, (void)y;
    // Once the film has ended, the whole canvas is cleared and a full redraw forced.
    if (redraw == 0 || logo.ended == 0) return 0;
    XCanvasClear();
    XDirtyUseFull();
    XCanvasShadowInvalidate();
    return 1;
}

void LogoFrameHook(int32_t frame) {
    // Frame 0 asks for a full redraw. CheckSkipInput, told whether the film has ended, may choose
    // the next screen.
    if (frame == 0) XViewRequestRedraw();
    ScreenId next = 0;
    if (CheckSkipInput(&next, kLogoGoOn, kLogoSkip, AtFilmEnd() ? 1 : 0) != 0) XLibSetResult(next);
}

void FighterTick(XActor* actor, int32_t frame) {
    if (frame == 0) {
        // Frame 0 parks every fighter and works out the phase length.
        for (LogoFighter& f : logo.fighters) f.countdown = -1;
        logo.phaseLength = LogoFighterPhaseLength();
        XActorHide(actor);
    }
    for (const int16_t* s = LogoSoundFrames; *s != 999; ++s)
        if (frame == *s + kSoundDelay) PlayFrontSound(kLogoFighterSound, kLogoFighterVolume);
    // With the tables the phase runs from frame 52 to 290, so the fast period holds only from 52
    // to 199; the end of the phase sets the front period again.
    if (frame == kPhaseStart) XTimerSetFramePeriod(kFastPeriod);
    if (frame == kSlowAgain) XTimerSetFramePeriod(kFrontPeriod);
    const int32_t end = kPhaseStart + logo.phaseLength;
    if (frame >= kPhaseStart && frame < end) {
        XActorShow(actor);
        const int32_t t = frame - kPhaseStart;
        int32_t start = 0;
        for (int16_t p = 0; p < kLogoFighterCount; ++p) {
            if (t == start) {
                // Launch slots alternate between the two ends of the table: slot 0 starts fighter
                // 0, slot 1 fighter kLogoFighterCount - 1, slot 2 fighter 1, and so on.
                LaunchFighter(static_cast<int16_t>(p % 2 == 0 ? p / 2 : kLogoFighterCount - 1 - p / 2));
            } else {
                FlyFighter(p);
            }
            start += LogoFighterDelay[p];
        }
    }
    if (frame == end) {
        XTimerSetFramePeriod(kFrontPeriod);
        if (XActorIsVisible(actor) != 0) XActorHide(actor);
    }
}

int16_t DrawFighters(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw) {
    if (redraw == 0) return 0;
    int16_t drawn = 0;
    // Each fighter that is not parked is drawn as fighter2's frame p at its offset. The result is
    // non-zero if any of them drew.
    for (int16_t p = 0; p < kLogoFighterCount; ++p) {
        const LogoFighter& f = logo.fighters[p];
        if (f.countdown < 0) continue;
        XActorSetFrame(actor, p, 0);
        drawn = static_cast<int16_t>(drawn | XActAnimDraw(actor, screen, clip, static_cast<int16_t>(x + f.x),
                                                          static_cast<int16_t>(y + f.y), 1));
    }
    return drawn;
}

const LogoScreenState& GetLogoScreenState() { return logo; }

void ResetLogoScreenState() { logo = LogoScreenState{}; }
