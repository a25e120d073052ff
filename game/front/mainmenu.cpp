/*
 * Builds the main menu from MAINMENU.PQD, runs the view loop and then frees it all again, with
 * every callback sharing the file's one MainMenuState. Hover input on a hot-spot raises the flags
 * for its door and for the caption. On each frame the door and caption ticks take those flags,
 * step one cel or show or hide, and clear them, so a flag stays raised only while input keeps
 * arriving. A button release stores the hot-spot's destination in its input node; the node's tick
 * then makes that the library result. Unless the test switch is on, the result is preset before
 * the loop runs.
 */
#include "game/front/mainmenu.h"

#include <cstring>

#include "game/front/career.h"
#include "game/front/choices.h"
#include "game/front/gametext.h"
#include "game/front/pilotfile.h"
#include "game/sound/sndbank.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcursor.h"
#include "lib/present/xfilm.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"

// Indexed by door number, which is the door actor's user word set in FindDoors.
const int16_t MainMenuDoorVolumes[kMainMenuDoorCount] = {0, 92, 64, 64, 64, 72, 80, 68};
const char* const MainMenuDoorNames[kMainMenuDoorCount] = {"m-hang-d", "m-door-1", "m-door-2", "m-door-3",
                                                           "m-door-4", "m-door-5", "m-door-6", "m-door-7"};
// Fields in order: id, left, top, right, bottom, leadsTo. No entry has id 1, so door 1 gets no
// hot-spot and its hover flag is never raised.
const MainMenuHotSpot MainMenuHotSpots[kMainMenuHotSpotCount] = {
    {0, 14, 28, 170, 64, 180},  {2, 82, 64, 128, 90, 160},  {3, 220, 64, 260, 90, 150}, {4, 272, 68, 304, 94, 140},
    {5, 0, 110, 34, 146, 101},  {6, 44, 96, 82, 126, 120},  {7, 130, 86, 168, 106, 130},
};

namespace {

// Used only in error messages; the file itself is opened as "mainmenu.pqd".
constexpr const char* kShownFile = "RESOURCE\\MAINMENU.PQD";
constexpr int16_t kPointerX = 190, kPointerY = 100;
constexpr int16_t kCaptionLayer = 0;
constexpr int16_t kCaptionFont = 0, kCaptionColour = 15, kCaptionShadow = 16;
// A hot-spot acts only when one of its two button states equals this value.
constexpr int16_t kReleased = 3;
// Game text rows of the captions.
constexpr int16_t kBriefingRow = 43, kFirstTourRow = 46, kTourDeskRow = 42, kTourUnderWayRow = 44, kNoTourRow = 45;
// Caption rows by hot-spot id; ids 0 and 2 hold 0 because GetMainMenuCaption builds their text in
// its own branches.
constexpr int16_t kDoorRows[kMainMenuDoorCount] = {0, 36, 0, 37, 38, 39, 40, 41};

// File-wide because the callbacks get no context of their own; MakeMainMenu, the end of
// RunMainMenuScreen and ResetMainMenuState all reset it.
MainMenuState menu;
bool testSwitch = false;

bool CurrentTourOpen() { return CurrentPilotRecord.tourStatus[GetCurrentTour()] == TourOpen; }

// Returns 0 when no hot-spot has the id, and callers read 0 as "leads nowhere".
ScreenId LeadsTo(int16_t id) {
    for (const MainMenuHotSpot& spot : MainMenuHotSpots)
        if (spot.id == id) return spot.leadsTo;
    return 0;
}

// The backdrop loses always-redraw, so StepHoveredCaption must mark it changed itself. A missing
// door leaves a null slot and gets no tick. A found door gets user = k so its tick can find its
// hover flag and volume.
void FindDoors() {
    menu.backdrop = XActorFind(XACTOR_TAG_DELT, "main-1");
    if (menu.backdrop != nullptr) XActorClearAlwaysRedraw(menu.backdrop);
    for (int16_t k = 0; k < kMainMenuDoorCount; ++k) {
        XActor* door = XActorFind(XACTOR_TAG_ANIM, MainMenuDoorNames[k]);
        menu.doors[k] = door;
        if (door == nullptr) continue;
        XActorSetTickFunc(door, MainMenuDoorTick);
        door->user = k;
    }
}

// The hangar hot-spot (id 0) is checked against the tour only once, here, when the menu is made.
void MakeHotSpots(const XRect& whole) {
    XInputNode* root = XInputCreateNode(nullptr, &whole, 0, 0);
    for (const MainMenuHotSpot& spot : MainMenuHotSpots) {
        if (spot.id == 0 && !CurrentTourOpen()) continue;
        XRect r{};
        XRectSet(&r, spot.left, spot.top, spot.right, spot.bottom);
        XInputNode* node = XInputCreateNode(root, &r, 0, 0);
        node->id = spot.id;
        node->mode = XIN_MODE_HOVER;
        XInpAttrSetInputFunc(node, MainMenuHotSpotInput);
        XInpAttrSetTickFunc(node, MainMenuHotSpotTick);
    }
}

}  // namespace

// The state is cleared first so that no actor pointer from an earlier run is left behind. The film
// and the caption are loaded only from an opened file, but the hot-spots and the frame hook are
// made either way.
XResFile* MakeMainMenu(ShellRecord* shell) {
    menu = MainMenuState{};
    XRect whole{};
    XCanvasGetRect(&whole);
    XResFile* file = OpenResourceFile("mainmenu.pqd");
    XFilm* film = file != nullptr ? XFilmLoad("mainmenu", &whole, 0, 0, 0) : nullptr;
    if (file != nullptr && film == nullptr) pc::eprintf("%s: no FILM \"mainmenu\"\n", kShownFile);
    if (film != nullptr) {
        XFilmSetPalette(film, shell != nullptr ? shell->palette : nullptr);
        FindDoors();
    }
    if (file != nullptr) {
        menu.caption = XActDeltLoad("title", &whole, 0, 0, kCaptionLayer);
        if (menu.caption == nullptr) {
            pc::eprintf("%s: no DELT \"title\"\n", kShownFile);
        } else {
            XActorSetTickFunc(menu.caption, MainMenuCaptionTick);
            XActorSetDrawFunc(menu.caption, MainMenuCaptionDraw);
        }
    }
    MakeHotSpots(whole);
    XViewSetFrameHook(MainMenuFrameHook);
    return file;
}

// The resource file is closed only after EndHookedScreen, and the state is cleared so that
// GetMainMenuState holds no actor pointers once the screen is gone.
ScreenId RunMainMenuScreen(ShellRecord* shell) {
    XIoSetPointer(kPointerX, kPointerY);
    XResFile* file = MakeMainMenu(shell);
    XViewAddErase();
    XViewEraseAllOff();
    if (!testSwitch) XLibSetResult(kMainMenuResult);
    RunScreenLoop();
    EndHookedScreen();
    if (file != nullptr) XResCloseFile(file);
    menu = MainMenuState{};
    return XLibGetResult();
}

void MainMenuFrameHook(int32_t frame) {
    if (frame == 0 && XCursorIsVisible() == 0) XCursorShow();
}

int16_t MainMenuHotSpotInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                             int16_t second, int16_t x, int16_t y) {
    (void)rect, (void)clip, (void)x, (void)y;
    // Returns 0 so that keys are left for others to take.
    if (key != 0) return 0;
    const int16_t id = node->id;
    // Both flags are raised on every input call and cleared by the ticks, so a door keeps opening
    // only while the pointer stays over it.
    if (id >= 0 && id < kMainMenuDoorCount) menu.doorHover[id] = 1;
    menu.captionHover = 1;
    menu.hovered = id;
    // Until one of the buttons reports a release, input only hovers.
    if (first != kReleased && second != kReleased) return 1;
    // The hangar hot-spot hides itself when UpdateTourProgress gives 0 instead of leading on.
    if (id == 0 && UpdateTourProgress() == 0) {
        XInpAttrHide(node);
        return 1;
    }
    // Only marks the action as pending here; MainMenuHotSpotTick turns it into the result during
    // the tick phase.
    if (const ScreenId to = LeadsTo(id); to != 0) {
        node->actionFlag = 1;
        node->actionCode = to;
    }
    return 1;
}

int16_t MainMenuHotSpotTick(XInputNode* node, int32_t frame) {
    (void)frame;
    if (node->actionFlag == 0) return 0;
    // Before the result 180 is set, the current tour's next mission name is made the mission to
    // fly.
    if (node->actionCode == kMainMenuResult) {
        char name[kMissionNameSize];
        GetNextTourMission(name, sizeof name);
        SetMissionName(name);
    }
    XLibSetResult(node->actionCode);
    return 1;
}

void MainMenuDoorTick(XActor* actor, int32_t frame) {
    (void)frame;
    const int16_t k = actor->user;
    // Guards the table lookups in case an actor's user word is not a door index.
    if (k < 0 || k >= kMainMenuDoorCount) return;
    StepHoveredDoor(actor, &menu.doorHover[k], kMainMenuOpenSound, kMainMenuCloseSound, MainMenuDoorVolumes[k]);
}

// Example with 5 cels: while hovered, the door goes 0→1 (opening sound), then 2, 3, 4, and stays
// at 4. Unhovered, it goes 3, 2, 1, 0, and the closing sound plays on reaching 0.
void StepHoveredDoor(XActor* door, int16_t* hover, int16_t openSound, int16_t closeSound, int16_t volume) {
    int16_t index = 0, fraction = 0;
    XActorGetFrame(door, &index, &fraction);
    if (*hover != 0) {
        if (index == 0) PlayFrontSound(openSound, volume);
        if (index < door->celCount - 1) XActorSetFrame(door, static_cast<int16_t>(index + 1), 0);
        *hover = 0;
    } else if (index > 0) {
        XActorSetFrame(door, static_cast<int16_t>(index - 1), 0);
        if (index - 1 == 0) PlayFrontSound(closeSound, volume);
    }
}

void MainMenuCaptionTick(XActor* actor, int32_t frame) {
    (void)frame;
    StepHoveredCaption(actor, &menu.captionHover, menu.backdrop);
}

void StepHoveredCaption(XActor* caption, int16_t* hover, XActor* backdrop) {
    if (*hover != 0) {
        if (XActorIsVisible(caption) == 0) XActorShow(caption);
        *hover = 0;
    } else if (XActorIsVisible(caption) != 0) {
        XActorHide(caption);
        // The backdrop is not drawn every frame: drawn once more, it covers
        // the plate again.
        if (backdrop != nullptr) XActorSetChanged(backdrop);
    }
}

int16_t MainMenuCaptionDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                            int16_t redraw) {
    // With redraw 0, nothing is drawn and 0 is returned.
    if (redraw == 0) return 0;
    XActDeltDraw(actor, screen, clip, x, y, redraw);
    // The text is centred in the box of the drawn cel. The shadow copy, one pixel right and down,
    // is drawn first so the text covers it.
    const XRect box = DrawnCelBox(actor, x, y);
    char text[2 * kGameTextRowBytes];
    GetMainMenuCaption(text, sizeof text, menu.hovered);
    XRect shadow = box;
    XRectOffset(&shadow, 1, 1);
    XFontDrawInRect(text, &shadow, kCaptionFont, kCaptionShadow);
    XFontDrawInRect(text, &box, kCaptionFont, kCaptionColour);
    return 1;
}

void GetMainMenuCaption(char* buffer, size_t size, int16_t id) {
    if (buffer == nullptr || size == 0) return;
    buffer[0] = '\0';
    if (id < 0 || id >= kMainMenuDoorCount) return;
    if (id == 0) {
        CopyGameText(buffer, size, kBriefingRow);
        // The space is added only when it and the terminator still fit.
        if (std::strlen(buffer) + 1 < size) std::strcat(buffer, " ");
        // The tour's row is kFirstTourRow plus the current tour; for tour 2 that is row 48.
        AppendGameText(buffer, size, static_cast<int16_t>(kFirstTourRow + GetCurrentTour()));
        return;
    }
    if (id == 2) {
        const bool found = FindFirstOpenTour();
        // Three rows: no open tour found, the current tour under way, or the tour desk.
        CopyGameText(buffer, size, !found ? kNoTourRow : (CurrentTourOpen() ? kTourUnderWayRow : kTourDeskRow));
        return;
    }
    CopyGameText(buffer, size, kDoorRows[id]);
}

const MainMenuState& GetMainMenuState() { return menu; }

void SetMainMenuTestSwitch(bool on) { testSwitch = on; }
bool MainMenuTestSwitch() { return testSwitch; }

// Also turns the test switch off, so the next run presets the result again.
void ResetMainMenuState() {
    menu = MainMenuState{};
    testSwitch = false;
}
