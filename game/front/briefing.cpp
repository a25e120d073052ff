/*
 * Runs the briefing room screen. The film's block hook answers for side-specific actors by the
 * mission's side and keeps the door and caption actors in the shared `state`; hover hot-spots
 * chosen for that side cover the room, and the map hot-spot's node goes to the briefing map with
 * the wall quad. Input callbacks mark doors and the caption for showing and store a released
 * hot-spot's target screen in its node; the tick callbacks then move the doors, show or hide the
 * caption and leave the screen, saving the pilot first for a launch. At frame 0 the frame hook
 * shows the cursor and, on the restored-pilot screen, runs a one-button dialog.
 */
#include "game/front/briefing.h"

#include "game/flight/flightglobals.h"
#include "game/front/briefmap.h"
#include "game/front/career.h"
#include "game/front/frontopts.h"
#include "game/front/gametext.h"
#include "game/front/pilotfile.h"
#include "game/sound/sndbank.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdialog.h"
#include "lib/present/xfilm.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"

namespace {

// Film roles (user word A).
constexpr int16_t kRoleNotSide1 = 1;
constexpr int16_t kRoleDrawnWhenChanged = 2;
constexpr int16_t kRoleBySide1 = 3;
constexpr int16_t kRoleHover = 4;
constexpr int16_t kRoleNotSide2 = 5;
constexpr int16_t kRoleCaption = 6;
constexpr int16_t kRoleSide2 = 7;

// Doors are kept by their user word B and opened by the hot-spot with the same id, so only
// hot-spots 0 and 1 have doors.
constexpr int16_t kHoverActors = 2;
constexpr int16_t kDoorVolume = 80;
constexpr int16_t kDoorClosingSound = 5;
constexpr int16_t kCaptionFont = 0;
constexpr int16_t kCaptionColour = 15;
constexpr int16_t kCaptionShadow = 16;
constexpr int16_t kCaptionRow = 93;  // rows 93..96 for hot-spots 1..4
constexpr int16_t kRestoredRow = 97;
constexpr int16_t kOkRow = 23;
constexpr int16_t kRestoredWidth = 180;
constexpr int16_t kRestoredHeight = 40;
constexpr int16_t kRestoredTextBand = 20;
constexpr const char* kReplayCaption = "Replay Intro";

struct BriefingScreenState {
    XActor* hover[kHoverActors] = {};
    XActor* caption = nullptr;
};
BriefingScreenState state;

XRect Rect(int16_t left, int16_t top, int16_t right, int16_t bottom) { return ScreenRect(left, top, right, bottom); }

constexpr BriefingHotSpot Spot(int16_t id, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    return MakeHotSpot(id, left, top, right, bottom);
}

// These ids are what BriefingHotSpotTarget and BriefingCaptionText switch on.
constexpr BriefingHotSpot kHotSpots[kBriefingHotSpots] = {
    Spot(0, 84, 132, 122, 172),   // replay the intro
    Spot(1, 190, 118, 248, 138),  // launch
    Spot(2, 28, 46, 128, 124),    // the mission map window
    Spot(3, 140, 66, 174, 114),   // the first talking head: not on side 2
    Spot(4, 242, 66, 314, 102),   // the second talking head: not on side 1
};

// The exits for which the tick saves the pilot before leaving.
bool IsLaunchCode(ScreenId code) {
    return code == kMissionFlightScreen || code == kLaunchSceneScreen || code == kLaunchScreen;
}

int16_t PilotRestoredButtonTick(XInputNode* node, int32_t) {
    if (XInpAttrTakeActivated(node) != 0) XDialogSetResult(1);
    return 1;
}

}  // namespace

// Copies `all` to `out` in order, skipping notOnSide2 on side 2 and notOnSide1 on side 1, and
// returns the count kept; any other side keeps every spot, so `out` needs room for `count`
// entries. Example: on side 1 the briefing table keeps ids 0 to 3.
int16_t RoomHotSpotsOfSide(const BriefingHotSpot* all, int16_t count, int16_t notOnSide2, int16_t notOnSide1,
                           int16_t side, BriefingHotSpot* out) {
    int16_t kept = 0;
    for (int16_t i = 0; i < count; ++i) {
        if (all[i].id == notOnSide2 && side == 2) continue;
        if (all[i].id == notOnSide1 && side == 1) continue;
        out[kept++] = all[i];
    }
    return kept;
}

void AddRoomHotSpots(XInputNode* root, const BriefingHotSpot* spots, int16_t count,
                     int16_t (*input)(XInputNode*, const XRect*, const XRect*, uint16_t, int16_t, int16_t, int16_t,
                                      int16_t),
                     int16_t (*tick)(XInputNode*, int32_t)) {
    for (int16_t n = 0; n < count; ++n) {
        XInputNode* node = XInputCreateNode(root, &spots[n].rect, 0, 0);
        node->id = spots[n].id;
        node->mode = XIN_MODE_HOVER;
        XInpAttrSetInputFunc(node, input);
        XInpAttrSetTickFunc(node, tick);
    }
}

// x and y are relative to the rect's top-left, so they are tested against its width and height; a
// release in either event slot counts.
bool ReleasedInside(const XRect* rect, int16_t first, int16_t second, int16_t x, int16_t y) {
    const bool over = x >= 0 && y >= 0 && x < rect->right - rect->left && y < rect->bottom - rect->top;
    return over && (first == XIN_EVENT_RELEASE || second == XIN_EVENT_RELEASE);
}

int16_t BriefingHotSpotsOfSide(int16_t side, BriefingHotSpot (&out)[kBriefingHotSpots]) {
    return RoomHotSpotsOfSide(kHotSpots, kBriefingHotSpots, 3, 4, side, out);
}

// Every start lies inside a hot-spot of the table: (78, 80) the map window, (160, 90) the first
// head, (282, 90) the second head, (218, 126) the launch spot.
void BriefingPointerStart(ScreenId previous, int16_t side, int16_t* x, int16_t* y) {
    *x = 78;
    *y = 80;
    if (previous == kMissionMapScreen) {
        *x = side == 2 ? 282 : 160;
        *y = 90;
    } else if (previous == kFirstTalkScreen) {
        *x = side == 1 ? 218 : 282;
        *y = side == 1 ? 126 : 90;
    } else if (previous == kSecondTalkScreen) {
        *x = 218;
        *y = 126;
    }
}

// Launch picks the launch screen when a warhead or beam is chosen, else the launch scene if the
// career has one, else mission flight; unknown ids give 0.
ScreenId BriefingHotSpotTarget(int16_t id) {
    switch (id) {
        case 0: return kReplayIntroScreen;
        case 1:
            if (GetWarheadChoice() != 0 || GetBeamChoice() != 0) return kLaunchScreen;
            return Career.launchScene != 0 ? kLaunchSceneScreen : kMissionFlightScreen;
        case 2: return kMissionMapScreen;
        case 3: return kFirstTalkScreen;
        case 4: return kSecondTalkScreen;
        default: return 0;
    }
}

const char* BriefingCaptionText(int16_t id) {
    if (id == 0) return kReplayCaption;
    if (id >= 1 && id <= 4) return GetGameText(static_cast<int16_t>(kCaptionRow + id - 1));
    return "";
}

ScreenId RunBriefingScreen(ShellRecord* shell) {
    // The side picks the pointer's start, the hot-spots kept and, through the block hook, the
    // film's side-specific actors.
    const int16_t side = GetMissionSide();
    int16_t px = 0, py = 0;
    BriefingPointerStart(GetPreviousScreen(), side, &px, &py);
    XIoSetPointer(px, py);

    state = BriefingScreenState{};
    XResFile* brief = OpenScreenResourceFile("brief.pqd");
    XResFile* player = OpenScreenResourceFile("player.pqd");
    const XRect whole = Rect(0, 0, 320, 200);
    XFilm* film = XFilmLoadEx("brief", &whole, 0, 0, 0, BriefingBlockHook);
    if (film == nullptr) ScreenResourceMissing("brief.pqd", "FILM", "brief");
    XFilmSetPalette(film, shell != nullptr ? shell->palette : nullptr);

    XInputNode* root = XInputCreateNode(nullptr, &whole, 0, 0);
    BriefingHotSpot spots[kBriefingHotSpots];
    const int16_t count = BriefingHotSpotsOfSide(side, spots);
    AddRoomHotSpots(root, spots, count, BriefingHotSpotInput, BriefingHotSpotTick);
    // Stays null when no child carries the map id; with several matches the last one wins.
    XInputNode* map = nullptr;
    for (XInputNode* node = root->child; node != nullptr; node = node->next)
        if (node->id == kBriefingMapNode) map = node;
    // Both resource files close once the film and the nodes exist, before the map starts.
    XResCloseFile(player);
    XResCloseFile(brief);

    XQuad quad{};
    const int16_t* q = kBriefingWallQuad;
    XQuadSet(&quad, q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
    RunBriefingMap(map, &quad);

    // The map is ended after the loop but before EndHookedScreen.
    BeginHookedScreen(BriefingFrameHook);
    RunScreenLoop();
    EndBriefingMap();
    EndHookedScreen();
    state = BriefingScreenState{};
    return XLibGetResult();
}

// Answers 1 or 0 by the mission side: role 1 gives 1 on side 1, role 5 on side 2, role 7 off side
// 2, and role 3 when user word B is 0 on side 1 or nonzero on any other side. Other roles get
// their callbacks and 0; a door also copies its index into its user word.
int16_t BriefingBlockHook(XFilm* film, XFilmBlock* block) {
    if (block->kind != XFILM_KIND_ACTOR || block->object == nullptr) return 0;
    auto* actor = static_cast<XActor*>(block->object);
    XFilmResetActor(film, block, XFilmBlockStream(block));
    const int16_t side = GetMissionSide();
    const int16_t b = actor->userB;
    switch (actor->userA) {
        case kRoleNotSide1: return side == 1 ? 1 : 0;
        case kRoleDrawnWhenChanged: XActorClearAlwaysRedraw(actor); return 0;
        case kRoleBySide1: return (side == 1 && b == 0) || (side != 1 && b != 0) ? 1 : 0;
        case kRoleHover:
            XActorSetTickFunc(actor, BriefingDoorTick);
            if (b >= 0 && b < kHoverActors) state.hover[b] = actor;
            actor->user = b;
            return 0;
        case kRoleNotSide2: return side == 2 ? 1 : 0;
        case kRoleCaption:
            XActorSetTickFunc(actor, BriefingCaptionTick);
            XActorSetDrawFunc(actor, BriefingCaptionDraw);
            state.caption = actor;
            return 0;
        case kRoleSide2: return side != 2 ? 1 : 0;
        default: return 0;
    }
}

// Pointing at hot-spot 0 or 1 sets its door's user word A, which the door tick takes as a
// one-frame request to open; every hot-spot also points the caption at itself.
int16_t BriefingHotSpotInput(XInputNode* node, const XRect* rect, const XRect*, uint16_t key, int16_t first,
                             int16_t second, int16_t x, int16_t y) {
    if (key != 0) return 0;
    if (node->id >= 0 && node->id < kHoverActors && state.hover[node->id] != nullptr)
        state.hover[node->id]->userA = 1;
    RoomHotSpotPointed(node, state.caption, rect, first, second, x, y, BriefingHotSpotTarget);
    return 1;
}

// The caption gets show flag 1 and this node's id as its text choice; a release inside stores the
// target screen and sets actionFlag for the node's tick to act on.
void RoomHotSpotPointed(XInputNode* node, XActor* caption, const XRect* rect, int16_t first, int16_t second,
                        int16_t x, int16_t y, ScreenId (*target)(int16_t)) {
    if (caption != nullptr) {
        caption->userA = 1;
        caption->userB = node->id;
    }
    if (ReleasedInside(rect, first, second, x, y)) {
        node->actionCode = target(node->id);
        node->actionFlag = 1;
    }
}

// The map node drives the map's animation and script on every tick, released or not. A stored
// action is taken once: the flag clears first, launch codes save the pilot (with a backup when the
// front option is set) and then write the temporary pilot, and every exit stops the typing sound.
int16_t BriefingHotSpotTick(XInputNode* node, int32_t) {
    if (node->id == kBriefingMapNode) {
        AnimateBriefingView();
        TickBriefingScript();
    }
    if (node->actionFlag == 0) return 1;
    node->actionFlag = 0;
    const ScreenId code = node->actionCode;
    if (IsLaunchCode(code)) {
        if (CurrentFrontOptions.backupBeforeMission != 0) {
            SavePilotWithBackup();
        } else {
            SaveCurrentPilot();
        }
        WriteTempPilot();
    }
    StopFrontSound(kBriefingTypingSound);
    XLibSetResult(code);
    return 1;
}

// Frame 0 clears both user words, dropping the film's role and index. A set user word A opens the
// door one cel a frame, sounding on leaving cel 0, and is cleared, so opening needs input on every
// frame; otherwise the door closes one cel a frame, sounding on reaching cel 0.
void BriefingDoorTick(XActor* actor, int32_t frame) {
    if (frame == 0) {
        actor->userA = 0;
        actor->userB = 0;
    }
    int16_t cel = 0, fraction = 0;
    XActorGetFrame(actor, &cel, &fraction);
    if (actor->userA != 0) {
        if (cel == 0) PlayFrontSound(kFrontDoorSound, kDoorVolume);
        if (cel < actor->celCount - 1) XActorSetFrame(actor, static_cast<int16_t>(cel + 1), 0);
        actor->userA = 0;
    } else if (cel > 0) {
        XActorSetFrame(actor, static_cast<int16_t>(cel - 1), 0);
        if (cel - 1 == 0) PlayFrontSound(kDoorClosingSound, kDoorVolume);
    }
}

// Visible only on ticks after input set user word A to 1; the role value 6 the film left there is
// not 1, so the first tick hides the caption.
void BriefingCaptionTick(XActor* actor, int32_t) {
    if (actor->userA == 1) {
        if (XActorIsVisible(actor) == 0) XActorShow(actor);
        actor->userA = 0;
    } else {
        XActorHide(actor);
    }
}

int16_t BriefingCaptionDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                            int16_t redraw) {
    return DrawCaptionPlate(actor, screen, clip, x, y, redraw, BriefingCaptionText(actor->userB));
}

// On a redraw the text goes in the plate's bounds at (x, y), first in colour 16 one pixel down and
// right as a shadow, then in colour 15 on top; without a redraw the delta drawing's own result is
// returned.
int16_t DrawCaptionPlate(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw,
                         const char* text) {
    const int16_t drawn = XActDeltDraw(actor, screen, clip, x, y, redraw);
    if (redraw == 0) return drawn;
    XRect box{};
    XActDeltBounds(actor, &box);
    XRectOffset(&box, x, y);
    XRect shadow = box;
    XRectOffset(&shadow, 1, 1);
    XFontDrawInRect(text, &shadow, kCaptionFont, kCaptionShadow);
    XFontDrawInRect(text, &box, kCaptionFont, kCaptionColour);
    return 1;
}

// Acts only at frame 0. On the restored-pilot screen it runs the dialog, clears its result,
// destroys its nodes and leaves the pointer on the launch hot-spot at (218, 126).
void BriefingFrameHook(int32_t frame) {
    if (frame != 0) return;
    if (XCursorIsVisible() == 0) XCursorShow();
    if (GetCurrentScreen() != kBriefingRestoredScreen) return;
    XInputNode* dialog = BuildPilotRestoredDialog();
    if (dialog == nullptr) return;
    XIoSetPointer(190, 110);
    XDialogRun(dialog);
    XDialogClearResult();
    XInputDestroyTree(dialog);
    XIoSetPointer(218, 126);
}

// Returns null only when the panel cannot be created; a failed OK button still leaves the panel.
// The button is 80 by 16 pixels and its tick ends the dialog with result 1.
XInputNode* BuildPilotRestoredDialog() {
    const XRect box = Rect(0, 0, kRestoredWidth, kRestoredHeight);
    XInputNode* root = XInputCreateChild(nullptr, &box, 0, 0);
    if (root == nullptr) return nullptr;
    XInpAttrSetAlign(root, 1, 1);
    XInpAttrShowEnable(root);
    XInpAttrSetDrawFunc(root, PilotRestoredDialogDraw);
    const XRect button = Rect(0, 4, 80, 20);
    XInputNode* ok = XBtnPushCreate(root, &button, 0, PilotRestoredButtonTick, GetGameText(kOkRow), 1);
    if (ok != nullptr) XInpAttrSetAlign(ok, 1, 2);
    return root;
}

// The panel draws on every call; on a redraw the restored-pilot text fills the top 20 pixels with
// shadow forced on, and the shadow is turned back off only if it was off before.
int16_t PilotRestoredDialogDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    XInputDrawPanel(node, rect, clip, redraw);
    if (redraw == 0) return 1;
    const XRect band = Rect(rect->left, rect->top, rect->right, static_cast<int16_t>(rect->top + kRestoredTextBand));
    const int16_t shadow = XFontGetShadow(kCaptionFont);
    XFontShadowOn(kCaptionFont);
    XFontDrawInRect(GetGameText(kRestoredRow), &band, kCaptionFont, kCaptionColour);
    if (shadow == 0) XFontShadowOff(kCaptionFont);
    return 1;
}

void ResetBriefingState() { state = BriefingScreenState{}; }
