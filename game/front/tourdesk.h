// The tour desk (state 160): the tours of the career and the start of the
// next mission.
//
// Film "tourdesk" of RESOURCE\TOURDESK.PQD: the desk (DELT "toddesk", not
// drawn every frame), the left door back to the main menu (ANIM "lhdoor")
// and the right door on to the mission (ANIM "rhdoor"), and the rocker
// that steps through the tours (ANIM "todbttn": frame 1 at rest, 2 while
// "next" is held, 0 while "previous" is held). Above the rocker the
// current tour's three-line description, and below it the reveal of the
// tour's picture: a reddened panel grows, holds, turns into the picture's
// frame, the picture unrolls into it and then shows with the tour's name,
// number and next mission. A caption (DELT "title") names what the hovered
// hot-spot does.
//
// A missing TOURDESK.PQD, its film or one of its pictures ends the game
// naming the file and the resource. A tour without its picture shows no
// reveal.
#pragma once

#include <cstdint>

#include "game/front/shell.h"
#include "lib/platform/xrect.h"

struct XActor;
struct XInputNode;

constexpr ScreenId kTourDeskScreen = 160;
constexpr int16_t kTourDeskHotSpotCount = 4;
constexpr int16_t kTourDeskLeftDoor = 0;
constexpr int16_t kTourDeskRightDoor = 1;
constexpr int16_t kTourDeskNextTour = 2;
constexpr int16_t kTourDeskPreviousTour = 3;
// The rocker's frames.
constexpr int16_t kRockerPrevious = 0;
constexpr int16_t kRockerRest = 1;
constexpr int16_t kRockerNext = 2;
// The reveal's phases start at these counts.
constexpr int32_t kRevealHold = 8;
constexpr int32_t kRevealMorph = 24;
constexpr int32_t kRevealUnroll = 32;
constexpr int32_t kRevealShown = 40;

// The hot-spots' rectangles by id.
XRect TourDeskHotSpotRect(int16_t id);
// The description's and the reveal's rectangles on the screen.
XRect TourTextRect();
XRect TourRevealRect();

// The screen: 110 (the left door), 170 (the mission of a tour other than
// the one at entry), or what StartTourMission gives.
ScreenId RunTourDesk(ShellRecord* shell);

// Callbacks of the screen.
int16_t TourDeskHotSpotInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                             int16_t second, int16_t x, int16_t y);
int16_t TourDeskHotSpotTick(XInputNode* node, int32_t frame);
void TourDeskDoorTick(XActor* actor, int32_t frame);
void TourDeskCaptionTick(XActor* actor, int32_t frame);
int16_t TourDeskCaptionDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                            int16_t redraw);
int16_t TourTextDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw);
void TourRevealTick(XActor* actor, int32_t frame);
int16_t TourRevealDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw);
void TourDeskFrameHook(int32_t frame);

// The panel of the reveal at count c for the panel rectangle R and the
// picture's extent E (both on the screen): the growing, held and morphing
// rectangle (empty from the unroll on, and while R is empty), or E while
// the picture unrolls; empty once it is shown.
XRect TourRevealPanel(const XRect& panel, const XRect& picture, int32_t c);
// The colour of the reveal's texts at count c: the name line's 16 + 2c
// while growing, the shown texts' 16 + 2(c - 40) for their first 8 counts,
// else 31.
int16_t TourRevealColour(int32_t c);

// What a test looks at while the screen runs.
struct TourDeskView {
    XActor* rocker = nullptr;
    XActor* doors[2] = {};
    XActor* caption = nullptr;
    int32_t counter = 0;
    int16_t entryTour = 0;
    int16_t hovered = 0;
    bool pictureLoaded = false;  // the current tour's
};
TourDeskView GetTourDeskView();

// No screen running (tests call it first).
void ResetTourDeskState();
