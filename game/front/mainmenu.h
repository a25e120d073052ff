// The main menu (state 110), the hangar deck from which the front end's
// screens are reached: film "mainmenu" of RESOURCE\MAINMENU.PQD (the
// backdrop DELT "main-1" and the door ANIMs "m-hang-d" and "m-door-1" to
// "m-door-7") with a hot-spot on each door but the first: while the pointer
// rests on a hot-spot its door opens frame by frame and a caption (DELT
// "title" with a text) names where it leads; a click goes there.
//
// The screen presets its result to 180 before its view loop, so it shows
// no frame and passes straight on to the briefing of the current mission;
// everything is built (MakeMainMenu) and freed all the same. The test
// switch (for tests and the development program screenrun only; the game
// never sets it) leaves the result unset, so that the menu waits for the
// player and its doors lead on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/front/shell.h"
#include "lib/platform/xrect.h"

struct XActor;
struct XResFile;
struct XInputNode;

constexpr ScreenId kMainMenuResult = 180;
constexpr int16_t kMainMenuDoorCount = 8;
constexpr int16_t kMainMenuHotSpotCount = 7;
// The door sounds: one of the four opening sounds, and the closing sound.
constexpr int16_t kMainMenuOpenSound = 1;
constexpr int16_t kMainMenuCloseSound = 5;

// The doors' sound volumes by door (0: the effect's own volume).
extern const int16_t MainMenuDoorVolumes[kMainMenuDoorCount];
// The door actors' names by door.
extern const char* const MainMenuDoorNames[kMainMenuDoorCount];

// A hot-spot: its id (also its door), its rectangle and where it leads.
struct MainMenuHotSpot {
    int16_t id;
    int16_t left, top, right, bottom;
    ScreenId leadsTo;
};
// In the order they are made; id 0 (the hangar door: the current tour's
// next mission) only while the current tour is open.
extern const MainMenuHotSpot MainMenuHotSpots[kMainMenuHotSpotCount];

struct MainMenuState {
    XActor* backdrop = nullptr;
    XActor* doors[kMainMenuDoorCount] = {};
    XActor* caption = nullptr;
    int16_t doorHover[kMainMenuDoorCount] = {};
    int16_t captionHover = 0;
    int16_t hovered = 0;  // the hot-spot last hovered
};

// The screen: the pointer at (190, 100), the menu made, the result preset
// to 180 and the view loop run, which ends at once and frees what was made;
// the library result.
ScreenId RunMainMenuScreen(ShellRecord* shell);
void SetMainMenuTestSwitch(bool on);
bool MainMenuTestSwitch();

// Everything the menu shows and takes, on the active view: the film with
// the shell's palette, its doors, the caption and the hot-spots (the
// hangar door's only while the current tour is open), and the frame hook.
// RESOURCE\MAINMENU.PQD, registered: its record for the caller to close
// after the loop, or null. A missing file, film or caption is named on
// standard error and the menu goes on without it.
XResFile* MakeMainMenu(ShellRecord* shell);

// The frame hook: the pointer shown on frame 0.
void MainMenuFrameHook(int32_t frame);
// A hot-spot's input: keys are not taken; otherwise its door and the
// caption are hovered, and a button's release leaves the hot-spot's state
// pending (id 0: only when UpdateTourProgress gives a mission to fly, else
// the hot-spot hides itself).
int16_t MainMenuHotSpotInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                             int16_t second, int16_t x, int16_t y);
// A hot-spot's tick: a pending state becomes the result (180 after the
// current tour's next mission is made the mission to fly).
int16_t MainMenuHotSpotTick(XInputNode* node, int32_t frame);
// A door's tick: a frame further open while hovered (the door sound as it
// leaves frame 0), a frame back otherwise (the closing sound as it reaches
// frame 0).
void MainMenuDoorTick(XActor* actor, int32_t frame);
// The step of a door that opens while hovered (the tour desk's doors work
// the same): a frame further open while the hover flag is set (the opening
// sound as it leaves frame 0), the flag then cleared; a frame back
// otherwise (the closing sound as it reaches frame 0).
void StepHoveredDoor(XActor* door, int16_t* hover, int16_t openSound, int16_t closeSound, int16_t volume);
// The caption's tick and draw: shown only while a hot-spot is hovered, its
// text centred on the plate over a shadow.
void MainMenuCaptionTick(XActor* actor, int32_t frame);
// The step of a caption shown while its hover flag is set (the flag then
// cleared) and hidden otherwise, the backdrop under it drawn again.
void StepHoveredCaption(XActor* caption, int16_t* hover, XActor* backdrop);
int16_t MainMenuCaptionDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                            int16_t redraw);
// The caption's text for a hot-spot id (game text rows; "" for another id).
// For id 2 the first open tour is searched from the current tour on and
// becomes the current tour.
void GetMainMenuCaption(char* buffer, size_t size, int16_t id);

const MainMenuState& GetMainMenuState();
// Nothing running (tests call it first).
void ResetMainMenuState();
