// The debrief screen (state 190): the room after a mission. A film
// "debrief" (RESOURCE\DEBRIEF.PQD) draws it; four hot-spots lead on:
// continue (back towards the briefing room), the officer's and the agent's
// debriefings (the talking heads 191 and 192, which the mission side may
// leave out) and fly the mission again. Doors open under the pointer, the
// people react while the pointer is on them, and a caption names what the
// pointer is over.
//
// Film actors take their parts from user word A (B a parameter): 1 drawn
// only when changed; 2 a hover animation (B 0 continue, 1 fly again); 3 a
// reactive actor or a side sign by B (0..2 the officer's, absent on side 2;
// 3 and 7 absent on side 2; 4 the agent's, absent on side 1; 5 only on
// side 2; 6 only on side 1; 8 absent on side 1); 4 a caption (B 0 on sides
// 0 and 1, B not 0 on side 2).
#pragma once

#include <cstdint>

#include "game/front/briefing.h"
#include "game/front/launch.h"
#include "game/front/shell.h"

constexpr ScreenId kOfficerDebriefScreen = 191;
constexpr ScreenId kAgentDebriefScreen = 192;
constexpr ScreenId kTourDoneScreen = 110;
constexpr int16_t kDebriefHotSpots = 4;

// The hot-spots of a mission side (0, 1 or 2), in id order; their count.
int16_t DebriefHotSpotsOfSide(int16_t side, BriefingHotSpot (&out)[kDebriefHotSpots]);
// Where the pointer starts, by the outcome, the previous state and the side.
void DebriefPointerStart(bool won, ScreenId previous, int16_t side, int16_t* x, int16_t* y);
// The state a click on hot-spot `id` asks for (fly again: the launch screen
// with a loadout to choose, else the launch scene or the flight).
ScreenId DebriefHotSpotTarget(int16_t id);
// A reactive actor's cel for its kind (0..3) and counter; the layer it
// takes (kind 0 only), else -1.
int16_t DebriefReactCel(int16_t kind, int16_t counter, int16_t* layer);
// The caption of hot-spot `id`.
const char* DebriefCaptionText(int16_t id);

// Runs the room; the next state: 180 or 110 (continue), 191 or 192 (the
// talking heads), 275, 270 or 4 (fly the mission again).
ScreenId RunDebrief(ShellRecord* shell);
int16_t DebriefBlockHook(XFilm* film, XFilmBlock* block);
int16_t DebriefHotSpotInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                            int16_t second, int16_t x, int16_t y);
int16_t DebriefHotSpotTick(XInputNode* node, int32_t frame);
void DebriefDoorTick(XActor* actor, int32_t frame);
void DebriefReactTick(XActor* actor, int32_t frame);
void DebriefCaptionTick(XActor* actor, int32_t frame);
int16_t DebriefCaptionDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                           int16_t redraw);

// No screen running (tests call it first).
void ResetDebriefState();
