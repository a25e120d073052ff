// The briefing screen (states 179 and 180): the briefing room, the hub of
// the front end. A film "brief" (RESOURCE\BRIEF.PQD) draws the room; five
// hot-spots lead on: replay the intro, launch, the mission map (whose
// window is the wall screen, where the briefing map player runs warped),
// and the two talking heads, which the mission side may leave out. Doors
// open under the pointer with their sounds, and a caption names what the
// pointer is over. State 179 (a pilot restored from the backup copy) first
// shows a dialog that says so.
//
// Film actors take their parts from user word A (B a parameter): 1 absent
// on side 1; 2 drawn only when changed; 3 absent on side 1 with B 0 and on
// the other sides with B not 0; 4 a hover animation (door B, 0 replay, 1
// launch); 5 absent on side 2; 6 the caption; 7 absent unless side 2.
#pragma once

#include <cstdint>

#include "game/front/shell.h"
#include "lib/platform/xrect.h"

struct XActor;
struct XFilm;
struct XFilmBlock;
struct XInputNode;

constexpr ScreenId kBriefingRestoredScreen = 179;
constexpr ScreenId kBriefingScreen = 180;
constexpr int16_t kBriefingHotSpots = 5;
constexpr int16_t kBriefingMapNode = 2;
// The next states of the hot-spots.
constexpr ScreenId kReplayIntroScreen = 110;
constexpr ScreenId kMissionMapScreen = 181;
constexpr ScreenId kFirstTalkScreen = 182;
constexpr ScreenId kSecondTalkScreen = 183;
constexpr ScreenId kLaunchScreen = 275;
constexpr ScreenId kLaunchSceneScreen = 270;
constexpr ScreenId kMissionFlightScreen = 4;
// The wall screen's corners, in order along its outline.
constexpr int16_t kBriefingWallQuad[8] = {34, 50, 127, 58, 125, 106, 36, 120};

// One hot-spot: its node id and rectangle.
struct BriefingHotSpot {
    int16_t id;
    XRect rect;
};
// A hot-spot from left, top, right, bottom (rectangles keep top, left,
// bottom, right).
constexpr BriefingHotSpot MakeHotSpot(int16_t id, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    return BriefingHotSpot{id, XRect{top, left, bottom, right}};
}
// The hot-spots of a room on a side: all but `notOnSide2` on side 2 and
// `notOnSide1` on side 1, in order; their count.
int16_t RoomHotSpotsOfSide(const BriefingHotSpot* all, int16_t count, int16_t notOnSide2, int16_t notOnSide1,
                           int16_t side, BriefingHotSpot* out);
// The room's hot-spot nodes under the root, input mode 4.
void AddRoomHotSpots(XInputNode* root, const BriefingHotSpot* spots, int16_t count,
                     int16_t (*input)(XInputNode*, const XRect*, const XRect*, uint16_t, int16_t, int16_t, int16_t,
                                      int16_t),
                     int16_t (*tick)(XInputNode*, int32_t));
// A button of the step was released with the pointer inside the rectangle.
bool ReleasedInside(const XRect* rect, int16_t first, int16_t second, int16_t x, int16_t y);
// The rooms' hot-spot under the pointer: the caption (if any) shown for
// the spot's id, and a release inside the spot arms its action `(*target)(id)`.
void RoomHotSpotPointed(XInputNode* node, XActor* caption, const XRect* rect, int16_t first, int16_t second,
                        int16_t x, int16_t y, ScreenId (*target)(int16_t));
// The hot-spots of a mission side (0, 1 or 2), in id order; their count.
int16_t BriefingHotSpotsOfSide(int16_t side, BriefingHotSpot (&out)[kBriefingHotSpots]);
// Where the pointer starts, by the previous state and the side.
void BriefingPointerStart(ScreenId previous, int16_t side, int16_t* x, int16_t* y);
// The state a click on hot-spot `id` leads to (launch: the launch screen
// with a loadout to choose, else the launch scene or the flight).
ScreenId BriefingHotSpotTarget(int16_t id);

ScreenId RunBriefingScreen(ShellRecord* shell);
int16_t BriefingBlockHook(XFilm* film, XFilmBlock* block);
int16_t BriefingHotSpotInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                             int16_t second, int16_t x, int16_t y);
int16_t BriefingHotSpotTick(XInputNode* node, int32_t frame);
void BriefingDoorTick(XActor* actor, int32_t frame);
void BriefingCaptionTick(XActor* actor, int32_t frame);
int16_t BriefingCaptionDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                            int16_t redraw);
// The caption actor's DELT cel with the text centred on it in font slot 0,
// colour 16 one pixel down and right, then colour 15.
int16_t DrawCaptionPlate(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw,
                         const char* text);
void BriefingFrameHook(int32_t frame);
// The dialog of state 179: game text row 97 over an OK button (row 23).
XInputNode* BuildPilotRestoredDialog();
int16_t PilotRestoredDialogDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);

// The caption of hot-spot `id`: "Replay Intro", or game text rows 93..96.
const char* BriefingCaptionText(int16_t id);

// No screen running (tests call it first).
void ResetBriefingState();
