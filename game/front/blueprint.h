// The blueprint screen (state 150): craft and other species with their
// models and their technical data.
//
// The catalogue holds the 12 craft and the species of the shipset texts
// (loaded while the screen runs). Two arrows step through it, two more tilt
// the turning model of the craft preview (mode 3); the data sheet text
// of the entry shown writes itself out and fades away 149 frames after
// every change.
//
// Film actors of RESOURCE\BLUEPRNT.PQD ("blueprnt") take their parts from
// user word A: 3 the arrows' pressed picture (cel id - 1), 5 an indicator
// stepping towards the entry's place in its row of 11 cels (row user word
// B), 10 the panel behind the exit animation, 15 the exit animation, 20 a
// picture not redrawn every frame, 25 the exit caption's plate.
#pragma once

#include <cstdint>

#include "game/front/shell.h"
#include "lib/platform/xrect.h"

struct XActor;
struct XFilm;
struct XFilmBlock;
struct XInputNode;

constexpr ScreenId kBlueprintScreen = 150;
constexpr int16_t kBlueprintPrevious = 1;
constexpr int16_t kBlueprintTiltUp = 2;
constexpr int16_t kBlueprintNext = 3;
constexpr int16_t kBlueprintTiltDown = 4;
constexpr int16_t kBlueprintExit = 5;
constexpr int16_t kBlueprintTilt = 0x1000;
// The data sheet counter runs 0..319; nothing is drawn from 149 on.
constexpr int16_t kBlueprintCounterCycle = 320;
constexpr int16_t kBlueprintTextGone = 149;
// The bytes of model data the size value needs.
constexpr int32_t kBlueprintSizeBytes = 34;

// The rectangles of the hot-spots 1..4 and of the exit area (5).
XRect BlueprintHotSpotRect(int16_t id);

// The size value of model data of `length` bytes: the 16-bit value h at
// offset 12 and the scale shift at offset 32 (at most 15) give
// (h / 2 << shift) x 1605 / 65536, rounded to a multiple of 5 below 100,
// else of 50. False (no size) for data shorter than 34 bytes.
bool BlueprintSizeValue(const uint8_t* model, int32_t length, int32_t* out);

// The colour of the data sheet's lines at counter c: the name (line
// -2), the size line (-1) and the entry's lines 0.. ; 0 when not drawn.
int16_t BlueprintTextColour(int16_t line, int16_t counter);

ScreenId RunBlueprintScreen(ShellRecord* shell);

// Callbacks of the screen.
int16_t BlueprintBlockHook(XFilm* film, XFilmBlock* block);
int16_t BlueprintHotSpotInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                              int16_t second, int16_t x, int16_t y);
int16_t BlueprintHotSpotTick(XInputNode* node, int32_t frame);
int16_t BlueprintExitInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                           int16_t second, int16_t x, int16_t y);
int16_t BlueprintExitTick(XInputNode* node, int32_t frame);
void BlueprintIndicatorTick(XActor* actor, int32_t frame);
void BlueprintExitAnimationTick(XActor* actor, int32_t frame);
int16_t BlueprintExitCaptionDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                                 int16_t redraw);
int16_t BlueprintStripDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                           int16_t redraw);
void BlueprintDataSheetTick(XActor* actor, int32_t frame);
int16_t BlueprintDataSheetDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                                   int16_t redraw);

// What a test looks at while the screen runs.
struct BlueprintScreenView {
    int16_t shown = -1;     // the catalogue entry the data sheet shows
    int16_t counter = 0;    // frames since it changed, modulo 320
    bool hasSize = false;
    int32_t size = 0;
    bool exitHovered = false;
    int16_t exitCel = 0;
    int16_t pressed = 0;  // the hot-spot held down (0 none)
};
BlueprintScreenView GetBlueprintScreenView();

// No screen running (tests call it first).
void ResetBlueprintScreenState();
