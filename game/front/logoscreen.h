// The logo screen (state 80), the end of the opening sequence: film "logo"
// draws the game's logo, parts of which are stamped into a picture that
// stays on the screen, while 32 fighters fly in from the edges one after
// another and are stamped into the picture where they stop. The screen
// gives 90 (the credits) at the film's end or on Space or the first
// button, 100 on Enter or the second button.
//
// RESOURCE\QENLOGO.PQD holds FILM "logo" with the images it names (ANIM
// "qen3", a part of the logo that builds up and is stamped at its last
// cel), ANIM "fighter" (32 cels, only ever stamped) and ANIM "fighter2" (32
// cels, the fighters in flight). The film's actors get their parts by
// their user words: A 20 is stamped into the picture as the film loads;
// then B 0 drops the block, B 1 makes it the actor that shows the picture,
// any other B keeps it as the film has it.
#pragma once

#include <cstdint>

#include "game/front/shell.h"
#include "lib/platform/xbm.h"
#include "lib/platform/xrect.h"

struct XActor;
struct XFilm;
struct XFilmBlock;

constexpr int16_t kLogoFighterCount = 32;
constexpr ScreenId kLogoGoOn = 90;
constexpr ScreenId kLogoSkip = 100;
// The user words of the film's actors.
constexpr int16_t kLogoStampedA = 20;
constexpr int16_t kLogoDroppedB = 0;
constexpr int16_t kLogoPictureB = 1;
// The effect of the fighters' passes and its volume.
constexpr int16_t kLogoFighterSound = 19;
constexpr int16_t kLogoFighterVolume = 64;

// By fighter: the frames between launches (3, 2 or 1), and the direction it
// comes from (-1, 0 or 1 on each axis).
extern const int16_t LogoFighterDelay[kLogoFighterCount];
extern const int16_t LogoFighterDirectionX[kLogoFighterCount];
extern const int16_t LogoFighterDirectionY[kLogoFighterCount];
// The frames whose frame + 24 plays the fighters' effect, ended by 999.
extern const int16_t LogoSoundFrames[12];

// One fighter, relative to the "fighter2" actor.
struct LogoFighter {
    int16_t countdown = -1;  // frames of flight left; -1 not flying
    int16_t x = 0, y = 0;
    int16_t stepX = 0, stepY = 0;
};

struct LogoScreenState {
    XBitmap picture = {};  // 320 x 200: what was stamped
    XFilm* film = nullptr;
    XActor* pictureActor = nullptr;  // the film's actor with user word B 1
    XActor* fighter = nullptr;       // ANIM "fighter", stamped only
    int16_t ended = 0;               // the film is at its end
    int16_t phaseLength = 0;         // the fighters' phase, computed on frame 0
    LogoFighter fighters[kLogoFighterCount] = {};
};

// The screen: 90 or 100 as above. A missing QENLOGO.PQD, film "logo" or one
// of the fighters' ANIMs is named on standard error and the screen gives 90
// at once.
ScreenId RunLogoScreen(ShellRecord* shell);

// Draws the actor into the picture through its own draw callback, at its
// place in the world (the screen's viewport 0: the whole canvas).
void StampActor(XActor* actor);
// The film's block hook: the actors' parts by their user words.
int16_t LogoBlockHook(XFilm* film, XFilmBlock* block);
// The picture actor's draw: the whole picture at (0, 0).
int16_t DrawLogoPicture(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw);
// "qen3": while shown, stamped and hidden the frame after it reached its
// last cel (its user word remembers that it did).
void LogoPartTick(XActor* actor, int32_t frame);
// The last actor: at the film's end the picture actor is hidden and the
// draw clears the screen.
void LogoEndTick(XActor* actor, int32_t frame);
int16_t LogoEndDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw);
// The frame hook: a full redraw on frame 0, the skip keys and the film's end.
void LogoFrameHook(int32_t frame);
// "fighter2": the fighters launched, flown and stamped, the frame period
// (4 ticks from frame 52, 20 again at 200 and at the phase's end) and the
// effect on each sound frame + 24.
void FighterTick(XActor* actor, int32_t frame);
// "fighter2"'s draw: cel p of each flying fighter p at the actor's position
// plus the fighter's.
int16_t DrawFighters(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw);

// The fighters' phase length: the sum of 140 / (20 - delay) over the
// fighters (238).
int16_t LogoFighterPhaseLength();

const LogoScreenState& GetLogoScreenState();
// Nothing running (tests call it first).
void ResetLogoScreenState();
