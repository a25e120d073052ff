// The launch screen (state 275): the player craft's launch bay, a film
// named by string 1 of group 4 of the craft's text (in the craft's file,
// with RESOURCE\LAUNCH.PQD open beside it), where the player chooses the
// loadout: the warhead kind and, on a craft that carries one, the beam
// kind, each with a pair of arrow buttons, a two-line name box and three
// lines of description on a shaded panel. Launch goes on to the launch
// scene or the flight; back returns to the briefing room, or to the
// debrief (state 190), reading the pilot again from the pilot file.
//
// Film actors take their parts from user word A: 1 the beam's picture
// (frame beam + 6; only with a beam), 2 the warhead's (the warhead picture
// table; only with a warhead), 3 the held arrow button (frame k - 1 for
// buttons 1..4, hidden when none is held), 4 the "no beam" picture (only
// without a beam), 5 the "no warhead" picture (only without a warhead), 6
// the held launch or back button (frames 0 and 1, hidden when neither).
#pragma once

#include <cstdint>

#include "game/front/shell.h"
#include "lib/platform/xrect.h"

struct XActor;
struct XFilm;
struct XFilmBlock;
struct XInputNode;

constexpr ScreenId kLaunchScreenId = 275;
constexpr ScreenId kDebriefScreen = 190;
constexpr int16_t kLaunchButtons = 6;  // ids 1..6
// The buttons' ids.
constexpr int16_t kPrevBeamButton = 1;
constexpr int16_t kNextBeamButton = 2;
constexpr int16_t kPrevWarheadButton = 3;
constexpr int16_t kNextWarheadButton = 4;
constexpr int16_t kLaunchButton = 5;
constexpr int16_t kBackButton = 6;
// The name boxes' user words.
constexpr int16_t kBeamNameBox = 10;
constexpr int16_t kWarheadNameBox = 11;

// The warhead picture of a warhead choice (0 for 8 and above).
int16_t LaunchWarheadPicture(uint8_t warhead);
// The game text rows of a name box's two lines for a choice (-1: none).
void LaunchNameRows(int16_t box, uint8_t choice, int16_t* first, int16_t* second);
// The button rectangle of id 1..6.
XRect LaunchButtonRect(int16_t id);

ScreenId RunLaunchScreen(ShellRecord* shell);
int16_t LaunchBlockHook(XFilm* film, XFilmBlock* block);
int16_t LaunchButtonInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                          int16_t second, int16_t x, int16_t y);
int16_t LaunchButtonTick(XInputNode* node, int32_t frame);
void LaunchActorTick(XActor* actor, int32_t frame);
int16_t LaunchPanelTick(XInputNode* node, int32_t frame);
int16_t LaunchPanelDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t LaunchNameDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw);
void LaunchFrameHook(int32_t frame);

// No screen running (tests call it first).
void ResetLaunchState();
