// The credits (states 90 and 91): the groups of the credits text rise over
// a star field one after another, each resting in the middle of the screen
// and rising on, its colour running through a palette ramp, while a red and
// a blue bar sweep past behind it in opposite directions. The screen ends
// after the last group, or at once on Space, Enter or either button.
//
// The text is TEXT "credits" of RESOURCE\QENTEXT0.PQD (a group a page, a
// string a line); RESOURCE\CREDITS.PQD holds DELT "stars" (320 x 100),
// "redbar" and "bluebar" and PLTT "colors" (the ramp over entries 96 to
// 239).
//
// Group g enters at frame 90 g and leaves at 90 g + 130, so two groups
// overlap for 40 frames; at frame 90 n + 48 (n groups) the screen goes
// black and the credits end.
#pragma once

#include <cstdint>

#include "game/front/shell.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"

struct XActor;

constexpr ScreenId kCreditsGoOn = 100;
// A group's frames on the screen.
constexpr int16_t kCreditsGroupFrames = 130;
constexpr int16_t kCreditsGroupSpacing = 90;
constexpr int16_t kCreditsFramePeriod = 12;

struct CreditsState {
    ScreenId next = kCreditsGoOn;  // where the screen goes, however it ends
    int16_t counter = 0;
    int16_t groups = 0;
    int16_t endFrame = 0;
    XHandle stars = 0;  // the top half of the screen with the stars, 320 x 100
    XHandle text = 0;
    XActor* redbar = nullptr;
    XActor* bluebar = nullptr;
};

// The screen: the next state, 100 when entered as 90; entered as 91, the
// next state of the screen queue, taken as the screen starts (0 when the
// queue is empty). A missing CREDITS.PQD or QENTEXT0.PQD, or one of the
// resources, is named on standard error and the screen gives its next state
// at once.
ScreenId RunCredits(ShellRecord* shell);

// The frame hook: the skip keys and the end, then the counter.
void CreditsFrameHook(int32_t frame);
// The page actor's draw: the stars, each group on the screen with the bars
// behind it, the middle of the screen marked dirty; at the end frame a
// black screen.
int16_t CreditsDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw);

// Where a group `age` frames old (0..129) has its first line's band, and
// its colour.
struct CreditsPlace {
    int16_t y;
    int16_t colour;
};
CreditsPlace GetCreditsPlace(int16_t age);

const CreditsState& GetCreditsState();
// Nothing running (tests call it first).
void ResetCreditsState();
