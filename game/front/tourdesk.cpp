/*
 * Runs the tour desk screen. RunTourDesk clears the file's single state `desk`, records the tour
 * at entry and opens tourdesk.pqd; it loads the film's actors, two custom actors (the three-line
 * description and the picture reveal) and four hover hot-spots, runs the screen loop and clears
 * the state again. Hot-spot input records what is hovered. On a release it steps the rocker's tour
 * at once, or leaves a door's action on the node. The hot-spot tick turns that action into the
 * screen's result. The reveal's tick counts frames, and its draw picks a phase from that count
 * through TourRevealPanel and TourRevealColour.
 */
#include "game/front/tourdesk.h"

#include <cstdint>
#include <cstdio>

#include "game/flight/pilot.h"
#include "game/front/briefmap.h"
#include "game/front/career.h"
#include "game/front/choices.h"
#include "game/front/gametext.h"
#include "game/front/mainmenu.h"
#include "game/front/pilotfile.h"
#include "game/front/shade.h"
#include "game/sound/sndbank.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfilm.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"

namespace {

constexpr const char* kFile = "tourdesk.pqd";
constexpr int16_t kPointerX = 150, kPointerY = 158;
constexpr ScreenId kBackTo = 110;
constexpr ScreenId kTourChangeScene = 170;
constexpr ScreenId kBriefing = 180;

constexpr int16_t kFont = 0;
constexpr int16_t kCaptionColour = 15, kShadowColour = 16;
constexpr int16_t kFirstLineColour = 15, kLineColour = 2;
constexpr int16_t kLineHeight = 9;
constexpr int16_t kFadeFirst = 16, kFadeLast = 31;
constexpr int16_t kTextLayer = 50, kRevealLayer = 50, kCaptionLayer = 0, kPictureLayer = 0;
// Both button fields of an input event are compared with this to detect a click's release.
constexpr int16_t kReleased = XIN_EVENT_RELEASE;

constexpr int16_t kRockerSound = 11, kRockerVolume = 80;
constexpr int16_t kDoorOpenSound = 18, kDoorCloseSound = 7, kDoorVolume = 90;

// Game text rows.
constexpr int16_t kLeaveRow = 170, kNextMissionRow = 171, kCompleteRow = 172, kPreviousRow = 173, kNextRow = 174;
constexpr int16_t kTourNumberRow = 226, kMissionRow = 81;

struct Box {
    int16_t left, top, right, bottom;
};
// Indexed by hot-spot id (left door, right door, next tour, previous tour), each as left, top,
// right, bottom.
constexpr Box kHotSpots[kTourDeskHotSpotCount] = {
    {0, 92, 54, 162}, {286, 64, 320, 120}, {130, 132, 180, 164}, {130, 164, 180, 196}};
constexpr Box kTextBox = {72, 7, 256, 33};
constexpr Box kRevealBox = {72, 45, 256, 120};

// Lives only while the screen runs, since RunTourDesk resets it on entry and exit. The hover flags
// are set by hot-spot input and handed to the door and caption steppers. `counter` is the reveal's
// count, restarted when the tour changes. `pictures` keeps each tour's loaded picture, so stepping
// back to a tour reuses it.
struct TourDeskState {
    XActor* desk = nullptr;
    XActor* doors[2] = {};
    XActor* rocker = nullptr;
    XActor* caption = nullptr;
    XActor* pictures[kTourCount] = {};
    int16_t doorHover[2] = {};
    int16_t captionHover = 0;
    int16_t hovered = 0;
    int32_t counter = 0;
    int16_t entryTour = 0;
};
TourDeskState desk;

XRect RectOf(const Box& b) { return ScreenRect(b.left, b.top, b.right, b.bottom); }

bool CurrentTourComplete() { return CurrentPilotRecord.tourStatus[GetCurrentTour()] == TourComplete; }

// Null while the current tour has no picture loaded; TourRevealDraw then draws nothing of the
// reveal.
XActor* CurrentPicture() { return desk.pictures[GetCurrentTour()]; }

// The current tour's picture, from its battle file, unless it is loaded:
// drawn only by the reveal, so the timeline never shows it. A picture that
// cannot be had leaves the slot empty.
void LoadTourPicture() {
    const int16_t tour = GetCurrentTour();
    if (desk.pictures[tour] != nullptr) return;
    char name[kGameTextRowBytes];
    GetTourPicture(name, sizeof name);
    if (name[0] == '\0') return;
    char file[24];
    // Tour index 0 opens "battle1.pqd", index 1 "battle2.pqd", and so on.
    std::snprintf(file, sizeof file, "battle%d.pqd", tour + 1);
    XResFile* battle = OpenResourceFile(file);
    if (battle == nullptr) return;
    const XRect whole = ScreenRect(0, 0, 320, 200);
    XActor* picture = XActDeltLoad(name, &whole, 0, 0, kPictureLayer);
    if (picture != nullptr) {
        XActorSetTimeline(picture, -1, -1);
        desk.pictures[tour] = picture;
    }
    // The battle file stays open only while the picture loads; the picture actor is kept after it
    // closes.
    XResCloseFile(battle);
}

// Reports a missing actor under tourdesk.pqd with the given resource type, then returns whatever
// the search found, which may be null.
XActor* FindActor(uint32_t tag, const char* name, const char* type) {
    XActor* actor = XActorFind(tag, name);
    if (actor == nullptr) ScreenResourceMissing(kFile, type, name);
    return actor;
}

// Needs tourdesk.pqd to be open, which RunTourDesk does around this call. The film's palette comes
// from the shell when there is one.
void MakeActors(ShellRecord* shell) {
    const XRect whole = ScreenRect(0, 0, 320, 200);
    XFilm* film = XFilmLoad("tourdesk", &whole, 0, 0, 0);
    if (film == nullptr) ScreenResourceMissing(kFile, "FILM", "tourdesk");
    XFilmSetPalette(film, shell != nullptr ? shell->palette : nullptr);
    desk.desk = FindActor(XACTOR_TAG_DELT, "toddesk", "DELT");
    XActorClearAlwaysRedraw(desk.desk);
    const char* const doorNames[2] = {"lhdoor", "rhdoor"};
    for (int16_t k = 0; k < 2; ++k) {
        XActor* door = FindActor(XACTOR_TAG_ANIM, doorNames[k], "ANIM");
        XActorSetTickFunc(door, TourDeskDoorTick);
        // Tells TourDeskDoorTick which doorHover slot belongs to this door.
        door->user = k;
        desk.doors[k] = door;
    }
    desk.rocker = FindActor(XACTOR_TAG_ANIM, "todbttn", "ANIM");

    desk.caption = XActDeltLoad("title", &whole, 0, 0, kCaptionLayer);
    if (desk.caption == nullptr) ScreenResourceMissing(kFile, "DELT", "title");
    XActorSetTickFunc(desk.caption, TourDeskCaptionTick);
    XActorSetDrawFunc(desk.caption, TourDeskCaptionDraw);

    const XRect text = TourTextRect();
    XActor* lines = XActCustCreate(0, &text, text.left, text.top, kTextLayer);
    if (lines != nullptr) {
        XActorSetSize(lines, static_cast<int16_t>(text.right - text.left), static_cast<int16_t>(text.bottom - text.top));
        XActorSetDrawFunc(lines, TourTextDraw);
        XActorSwitchOn(lines);
        lines->user = 0;
    }
    const XRect reveal = TourRevealRect();
    XActor* shown = XActCustCreate(0, &reveal, reveal.left, reveal.top, kRevealLayer);
    if (shown != nullptr) {
        XActorSetSize(shown, static_cast<int16_t>(reveal.right - reveal.left),
                      static_cast<int16_t>(reveal.bottom - reveal.top));
        XActorSetTickFunc(shown, TourRevealTick);
        XActorSetDrawFunc(shown, TourRevealDraw);
        XActorSwitchOn(shown);
        shown->user = 1;
    }
    // Loads the tour current at entry, so its reveal can run from the first frame.
    LoadTourPicture();
}

// Each node's id is its hot-spot index, which the input and tick callbacks switch on. Hover mode
// lets the input callback run while the pointer merely rests over the node.
void MakeHotSpots() {
    for (int16_t id = 0; id < kTourDeskHotSpotCount; ++id) {
        const XRect r = TourDeskHotSpotRect(id);
        XInputNode* node = XInputCreateNode(nullptr, &r, 0, 0);
        node->id = id;
        node->mode = XIN_MODE_HOVER;
        XInpAttrSetInputFunc(node, TourDeskHotSpotInput);
        XInpAttrSetTickFunc(node, TourDeskHotSpotTick);
    }
}

void SetRocker(int16_t frame) {
    // Frames beyond the rocker's cel count are ignored, as is a missing rocker.
    if (desk.rocker != nullptr && frame < desk.rocker->celCount) XActorSetFrame(desk.rocker, frame, 0);
}

// The rocker goes back to rest and clicks. Zeroing the counter restarts the reveal for the new
// tour. Its picture is loaded if not cached yet.
void StepTour(int16_t id) {
    SetRocker(kRockerRest);
    PlayFrontSound(kRockerSound, kRockerVolume);
    if (id == kTourDeskNextTour) {
        NextTour();
    } else {
        PreviousTour();
    }
    desk.counter = 0;
    LoadTourPicture();
}

// A text centred in the box over its shadow, in font slot 0.
void ShadowedIn(const char* text, const XRect& box, int16_t colour) {
    XRect shadow = box;
    XRectOffset(&shadow, 1, 1);
    XFontDrawInRect(text, &shadow, kFont, kShadowColour);
    XFontDrawInRect(text, &box, kFont, colour);
}

// A text centred in the box with the font's own shadow.
void WithFontShadow(const char* text, const XRect& box, int16_t colour) {
    XFontShadowOn(kFont);
    XFontDrawInRect(text, &box, kFont, colour);
    XFontShadowOff(kFont);
}

// Moves `eighths`/8 of the way from `from` to `to`; 8 gives `to`. For example, 10 to 50 at 3 gives
// 10 + (120 >> 3) = 25, and 50 to 10 at 3 gives 50 + (-120 >> 3) = 35.
int32_t Towards(int32_t from, int32_t to, int32_t eighths) { return from + (((to - from) * eighths) >> 3); }

XRect Between(const XRect& from, const XRect& to, int32_t eighths) {
    return ScreenRect(Towards(from.left, to.left, eighths), Towards(from.top, to.top, eighths),
                Towards(from.right, to.right, eighths), Towards(from.bottom, to.bottom, eighths));
}

// The picture drawn at (x, y), clipped to the rows above `bottom`.
void DrawPicture(XActor* picture, int16_t x, int16_t y, int32_t bottom) {
    // The caller's clip is saved and restored, so the narrowed bottom affects only this cel. A
    // bottom at or above the clip's top draws nothing, and INT32_MAX leaves the clip unchanged.
    XRect saved{};
    XCanvasGetClip(&saved);
    XRect cut = saved;
    if (bottom < cut.bottom) cut.bottom = static_cast<int16_t>(bottom);
    if (cut.bottom > cut.top) {
        XCanvasSetClip(&cut);
        XActDeltDrawCel(picture->cel, x, y, 0);
        XCanvasSetClip(&saved);
    }
}

// The shown picture's texts: the name centred on it, the tour's number and
// the next mission to its right.
void DrawShownTexts(const XRect& extent, const XRect& screen, int16_t colour) {
    char name[kGameTextRowBytes];
    GetTourCaption(name, sizeof name);
    WithFontShadow(name, extent, colour);
    const bool complete = CurrentTourComplete();
    // A complete tour shows only the number line, so that line sits 4 rows lower. Otherwise the
    // mission line follows 10 rows below it.
    const int32_t top = extent.top + 28 + (complete ? 4 : 0);
    char number[kGameTextRowBytes];
    FormatGameText(number, sizeof number, kTourNumberRow, {XFmtInt(GetCurrentTour() + 1)});
    WithFontShadow(number, ScreenRect(extent.right, top, screen.right, top + 10), colour);
    if (complete) return;
    char mission[2 * kGameTextRowBytes + 8];
    // The stored mission index is shown counting from 1.
    std::snprintf(mission, sizeof mission, "%s %d", GetGameText(kMissionRow),
                  CurrentPilotRecord.tourMissions[GetCurrentTour()] + 1);
    WithFontShadow(mission, ScreenRect(extent.right, top + 10, screen.right, top + 20), colour);
}

}  // namespace

XRect TourDeskHotSpotRect(int16_t id) {
    // An id outside 0..3 gives an empty rectangle.
    return id >= 0 && id < kTourDeskHotSpotCount ? RectOf(kHotSpots[id]) : XRect{};
}

XRect TourTextRect() { return RectOf(kTextBox); }
XRect TourRevealRect() { return RectOf(kRevealBox); }

ScreenId RunTourDesk(ShellRecord* shell) {
    XIoSetPointer(kPointerX, kPointerY);
    desk = TourDeskState{};
    desk.entryTour = GetCurrentTour();
    // Actors and hot-spots are made while the file is open, and it is closed before the loop runs.
    XResFile* file = OpenScreenResourceFile(kFile);
    MakeActors(shell);
    MakeHotSpots();
    XResCloseFile(file);
    BeginHookedScreen(TourDeskFrameHook);
    RunScreenLoop();
    EndHookedScreen();
    // Clearing the state drops the actor pointers, so nothing from this run is reached after the
    // screen ends.
    desk = TourDeskState{};
    return XLibGetResult();
}

int16_t TourDeskHotSpotInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                             int16_t second, int16_t x, int16_t y) {
    (void)rect, (void)clip, (void)x, (void)y;
    // A key event is left unhandled (0); only pointer events are taken.
    if (key != 0) return 0;
    const int16_t id = node->id;
    // The door ids are 0 and 1, so they index doorHover directly.
    if (id == kTourDeskLeftDoor || id == kTourDeskRightDoor) desk.doorHover[id] = 1;
    desk.captionHover = 1;
    desk.hovered = id;
    // Only a release acts. A door's choice is stored on the node for TourDeskHotSpotTick to apply,
    // while the rocker steps the tour here at once.
    if (first == kReleased || second == kReleased) {
        switch (id) {
            case kTourDeskLeftDoor:
                node->actionFlag = 1;
                node->actionCode = kBackTo;
                break;
            case kTourDeskRightDoor:
                node->actionFlag = 1;
                node->actionCode = StartTourMission();
                break;
            case kTourDeskNextTour:
            case kTourDeskPreviousTour: StepTour(id); break;
            default: break;
        }
        return 1;
    }
    // A press or hold on either rocker half shows its pressed frame until the release resets it to
    // rest.
    if (first != XIN_EVENT_NONE || second != XIN_EVENT_NONE) {
        if (id == kTourDeskNextTour) SetRocker(kRockerNext);
        if (id == kTourDeskPreviousTour) SetRocker(kRockerPrevious);
    }
    return 1;
}

int16_t TourDeskHotSpotTick(XInputNode* node, int32_t frame) {
    (void)frame;
    // Each stored action is applied once, because the flag is cleared before use.
    if (node->actionFlag == 0) return 0;
    node->actionFlag = 0;
    ScreenId next = node->actionCode;
    if (next == kBriefing) {
        // A tour found complete here has no mission left to brief: the right
        // door keeps the desk rather than opening an empty briefing. The
        // tour is now marked complete, so the door's next click plays the
        // complete tour's scenes.
        if (UpdateTourProgress() == 0) return 1;
        // A mission of a tour other than the one shown at entry goes to state 170 instead of the
        // briefing.
        if (GetCurrentTour() != desk.entryTour) next = kTourChangeScene;
    }
    XLibSetResult(next);
    return 1;
}

void TourDeskDoorTick(XActor* actor, int32_t frame) {
    (void)frame;
    const int16_t k = actor->user;
    // Guards against an actor whose user value is not a door index.
    if (k < 0 || k > 1) return;
    StepHoveredDoor(actor, &desk.doorHover[k], kDoorOpenSound, kDoorCloseSound, kDoorVolume);
}

void TourDeskCaptionTick(XActor* actor, int32_t frame) {
    (void)frame;
    StepHoveredCaption(actor, &desk.captionHover, desk.desk);
}

int16_t TourDeskCaptionDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                            int16_t redraw) {
    // The caption is drawn only when a redraw is asked for, and returns 0 otherwise.
    if (redraw == 0) return 0;
    XActDeltDraw(actor, screen, clip, x, y, redraw);
    const XRect box = DrawnCelBox(actor, x, y);
    int16_t row = 0;
    // `hovered` starts at 0, the left door's id, so the leave text is chosen until another
    // hot-spot is hovered. The right door's text depends on whether the current tour is complete.
    switch (desk.hovered) {
        case kTourDeskLeftDoor: row = kLeaveRow; break;
        case kTourDeskRightDoor: row = CurrentTourComplete() ? kCompleteRow : kNextMissionRow; break;
        case kTourDeskNextTour: row = kNextRow; break;
        case kTourDeskPreviousTour: row = kPreviousRow; break;
        default: return 1;
    }
    ShadowedIn(GetGameText(row), box, kCaptionColour);
    return 1;
}

int16_t TourTextDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw) {
    (void)actor, (void)clip, (void)x, (void)y;
    if (redraw == 0) return 0;
    // The box is cleared to colour 0 each redraw. Then three 9-row bands hold the tour's title in
    // colour 15 and its page titles 1 and 2 in colour 2.
    XPaintFillRect(screen, 0);
    char line[kGameTextRowBytes];
    for (int16_t k = 0; k < 3; ++k) {
        if (k == 0) {
            GetTourTitle(line, sizeof line);
        } else {
            GetTourPageTitle(line, sizeof line, k);
        }
        const int32_t top = screen->top + k * kLineHeight;
        const XRect band = ScreenRect(screen->left, top, screen->right, top + kLineHeight);
        XFontDrawInRect(line, &band, kFont, k == 0 ? kFirstLineColour : kLineColour);
    }
    XDirtyAdd(screen);
    return 1;
}

void TourRevealTick(XActor* actor, int32_t frame) {
    (void)actor;
    // Frame 0 restarts the count and builds the shade table that ShadePanel uses. Each later frame
    // adds one.
    if (frame == 0) {
        desk.counter = 0;
        BuildShadeTable();
    } else {
        ++desk.counter;
    }
}

int16_t TourRevealDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                       int16_t redraw) {
    (void)actor, (void)clip;
    if (redraw == 0) return 0;
    XActor* picture = CurrentPicture();
    // Without a picture only the dirty rectangle is added, so no reveal shows.
    if (picture != nullptr) {
        const int32_t c = desk.counter;
        XRect panel{};
        GetTourRectangle(&panel);
        XRectOffset(&panel, x, y);
        XRect extent{};
        XActorGetExtent(picture, &extent);
        XRectOffset(&extent, x, y);
        const XRect shaded = TourRevealPanel(panel, extent, c);
        if (XRectIsEmpty(&shaded) == 0) ShadePanel(&shaded);
        if (c < kRevealMorph) {
            char name[kGameTextRowBytes];
            GetTourCaption(name, sizeof name);
            // The name line is 8 rows high, 2 rows under the panel. It is widened 68 pixels to the
            // left and 60 to the right.
            const XRect line = ScreenRect(panel.left - 64 - 4, panel.bottom + 2, panel.right + 64 - 4, panel.bottom + 10);
            WithFontShadow(name, line, TourRevealColour(c));
        }
        if (c >= kRevealUnroll && c < kRevealShown) {
            // Unrolling shows the top (c - 32)/8 of the picture. For example, a 64-row picture at
            // c = 36 is cut 32 rows below its top; at c = 32 the cut is empty and nothing is
            // drawn.
            DrawPicture(picture, x, y, extent.top + (((extent.bottom - extent.top) * (c - kRevealUnroll)) >> 3));
        } else if (c >= kRevealShown) {
            DrawPicture(picture, x, y, INT32_MAX);
            DrawShownTexts(extent, *screen, TourRevealColour(c));
        }
    }
    XDirtyAdd(screen);
    return 1;
}

void TourDeskFrameHook(int32_t frame) {
    if (frame == 0 && XCursorIsVisible() == 0) XCursorShow();
}

XRect TourRevealPanel(const XRect& panel, const XRect& picture, int32_t c) {
    // The order of the checks matters. From 32 on the picture's own extent (or nothing) is
    // returned even when the panel is empty. Before that, an empty panel gives nothing.
    if (c >= kRevealUnroll) return c < kRevealShown ? picture : XRect{};
    if (XRectIsEmpty(&panel) != 0) return XRect{};
    if (c >= kRevealMorph) return Between(panel, picture, c - kRevealMorph);
    if (c >= kRevealHold) return panel;
    // Growth starts from a rectangle whose top-left is the panel's centre and whose bottom-right
    // lies halfway from centre to corner. For panel (0, 0, 100, 80) the start is (50, 40, 75, 60),
    // and at c = 4 it is (25, 20, 87, 70).
    const int32_t cx = (panel.left + panel.right) / 2, cy = (panel.top + panel.bottom) / 2;
    const XRect start =
        ScreenRect(cx, cy, panel.right - (panel.right - cx) / 2, panel.bottom - (panel.bottom - cy) / 2);
    return Between(start, panel, c);
}

int16_t TourRevealColour(int32_t c) {
    // Each ramp runs 16, 18 … 30 over eight counts, then holds at 31.
    if (c >= 0 && c < kRevealHold) return static_cast<int16_t>(kFadeFirst + 2 * c);
    if (c >= kRevealShown && c < kRevealShown + 8) return static_cast<int16_t>(kFadeFirst + 2 * (c - kRevealShown));
    return kFadeLast;
}

TourDeskView GetTourDeskView() {
    TourDeskView v;
    v.rocker = desk.rocker;
    v.doors[0] = desk.doors[0];
    v.doors[1] = desk.doors[1];
    v.caption = desk.caption;
    v.counter = desk.counter;
    v.entryTour = desk.entryTour;
    v.hovered = desk.hovered;
    // Reports only whether the current tour's picture is loaded, not the other tours'.
    v.pictureLoaded = CurrentPicture() != nullptr;
    return v;
}

void ResetTourDeskState() { desk = TourDeskState{}; }
