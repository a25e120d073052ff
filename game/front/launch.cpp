/*
 * Runs the launch bay screen, where the beam and warhead choices are stepped through and the
 * player launches or backs out. RunLaunchScreen opens the resources and loads the craft's film,
 * with LaunchBlockHook sorting its actors by role. It then builds an input tree of up to six
 * buttons, a description panel and two name boxes, and runs the screen loop. The button nodes kept
 * in state let LaunchActorTick show which arrow or launch/back button is held. The panel and name
 * boxes re-read the choices whenever they redraw, and the loop ends once a button tick sets the
 * library result.
 */
#include "game/front/launch.h"

#include <cstdio>

#include "game/front/briefing.h"
#include "game/front/briefmap.h"
#include "game/front/career.h"
#include "game/front/choices.h"
#include "game/front/gametext.h"
#include "game/front/pilotfile.h"
#include "game/front/shade.h"
#include "game/sound/sndbank.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactor.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfilm.h"
#include "lib/present/xfilmplay.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinpcall.h"
#include "lib/present/xinput.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"

namespace {

// Film roles (user word A).
constexpr int16_t kRoleBeam = 1;
constexpr int16_t kRoleWarhead = 2;
constexpr int16_t kRoleArrows = 3;
constexpr int16_t kRoleNoBeam = 4;
constexpr int16_t kRoleNoWarhead = 5;
constexpr int16_t kRoleLaunchBack = 6;

// Beam actors show frame choice + 6, so beam choice 2 selects frame 8.
constexpr int16_t kBeamFrameBase = 6;
// Indexed by warhead choice through LaunchWarheadPicture, which gives 0 for 8 and above.
constexpr int16_t kWarheadPictures[8] = {0, 0, 2, 3, 4, 0, 5, 1};
constexpr int16_t kPressSound = 11;
constexpr int16_t kPressVolume = 80;
constexpr int16_t kPanelBand = 34;
constexpr int16_t kLineBand = 10;
constexpr int16_t kTextFont = 0;
constexpr int16_t kNameFont = 1;
constexpr int16_t kTextColour = 15;
// Warhead w's lines start at 3(w - 1), so warhead 7 uses 18..20 and beam 1's lines follow at
// 21..23.
constexpr int16_t kBeamTextFirst = 18;  // beam b: descriptions 3b + 18 .. 3b + 20
constexpr int16_t kNoRow = -1;

// The name rows: first and second line by choice (beam 1..2, warhead 1..7).
constexpr int16_t kBeamRows[3][2] = {{kNoRow, kNoRow}, {111, 113}, {112, 113}};
// A kNoRow second entry means the name takes one line. Row 0 of each table is the no-choice case
// and draws nothing.
constexpr int16_t kWarheadRows[8][2] = {{kNoRow, kNoRow}, {104, 105}, {104, 106}, {107, kNoRow},
                                        {108, kNoRow},    {109, 107}, {109, 108}, {110, 108}};

// Rectangles are stored top, left, bottom, right.
constexpr XRect kButtonRects[kLaunchButtons + 1] = {
    {0, 0, 0, 0},       {66, 13, 78, 46},   {66, 46, 78, 79},    {82, 13, 94, 46},
    {82, 46, 94, 79},   {157, 2, 172, 89},  {174, 2, 189, 89},
};
constexpr XRect kPanelRect = {12, 92, 152, 260};
constexpr XRect kBeamBox = {45, 12, 58, 81};
constexpr XRect kWarheadBox = {101, 12, 114, 81};

struct LaunchScreenState {
    // Indexed by button id, with slot 0 unused. The beam arrow slots stay null when the beam
    // choice is 0.
    XInputNode* buttons[kLaunchButtons + 1] = {};
};
LaunchScreenState state;

// Ids outside 1..kLaunchButtons and buttons never created count as not held. Otherwise the node's
// user flag A decides.
bool Held(int16_t id) {
    const XInputNode* node = id >= 1 && id <= kLaunchButtons ? state.buttons[id] : nullptr;
    return node != nullptr && XInpAttrGetUserFlagA(node) != 0;
}

// The frame of the first held button of ids from..to, or -1 for none.
int16_t HeldFrame(int16_t from, int16_t to) {
    for (int16_t id = from; id <= to; ++id)
        if (Held(id)) return static_cast<int16_t>(id - from);
    return -1;
}

// A negative frame, as HeldFrame gives when nothing is held, hides the actor instead of setting a
// frame.
void ShowFrame(XActor* actor, int16_t frame) {
    if (frame < 0) {
        XActorHide(actor);
        return;
    }
    XActorShow(actor);
    XActorSetFrame(actor, frame, 0);
}

// Three description lines centred in 10-pixel bands from top + 2.
void DrawDescription(const XRect* panel, int16_t firstString) {
    // The band is shaded first so the text is drawn over the shaded background.
    ShadePanel(panel);
    for (int16_t line = 0; line < 3; ++line) {
        char text[kGameTextRowBytes];
        GetLaunchDescription(text, sizeof text, static_cast<int16_t>(firstString + line));
        // For a band whose top is 12, the lines occupy 14..24, 24..34 and 34..44.
        const int16_t top = static_cast<int16_t>(panel->top + 2 + kLineBand * line);
        const XRect band = ScreenRect(panel->left, top, panel->right, top + kLineBand);
        XFontDrawInRect(text, &band, kTextFont, kTextColour);
    }
}

XActor* NameBox(const XRect& box, int16_t kind) {
    // The actor is sized to the box and tagged through userA with the box kind, which
    // LaunchNameDraw uses to pick beam or warhead text.
    XActor* actor = XActCustCreate(0, &box, box.left, box.top, 0);
    if (actor == nullptr) return nullptr;
    XActorSetSize(actor, static_cast<int16_t>(box.right - box.left), static_cast<int16_t>(box.bottom - box.top));
    XActorSetDrawFunc(actor, LaunchNameDraw);
    XActorSwitchOn(actor);
    actor->userA = kind;
    return actor;
}

}  // namespace

int16_t LaunchWarheadPicture(uint8_t warhead) { return warhead < 8 ? kWarheadPictures[warhead] : 0; }

// Both rows start as kNoRow, so an unknown box or an out-of-range choice leaves nothing to draw.
void LaunchNameRows(int16_t box, uint8_t choice, int16_t* first, int16_t* second) {
    *first = *second = kNoRow;
    if (box == kBeamNameBox && choice < 3) {
        *first = kBeamRows[choice][0];
        *second = kBeamRows[choice][1];
    } else if (box == kWarheadNameBox && choice < 8) {
        *first = kWarheadRows[choice][0];
        *second = kWarheadRows[choice][1];
    }
}

XRect LaunchButtonRect(int16_t id) { return id >= 1 && id <= kLaunchButtons ? kButtonRects[id] : XRect{}; }

ScreenId RunLaunchScreen(ShellRecord* shell) {
    XIoSetPointer(44, 166);
    // Cleared so that no button node from an earlier run is read by Held.
    state = LaunchScreenState{};
    XResFile* launch = OpenScreenResourceFile("launch.pqd");
    char craftFile[16];
    // The craft's file name, for example ship1.pqd for craft 0, is built only for the missing-file
    // and missing-film reports.
    std::snprintf(craftFile, sizeof craftFile, "ship%d.pqd", Career.playerCraft + 1);
    XResFile* craft = OpenPlayerCraftFile();
    if (craft == nullptr) ScreenFileMissing(craftFile);
    XViewAddErase();
    XViewEraseAllOff();

    char name[kGameTextRowBytes];
    GetCraftText(name, sizeof name, Career.playerCraft, kCraftFilmGroup, 1);
    const XRect whole = ScreenRect(0, 0, 320, 200);
    // An empty film name skips the load and goes straight to the missing-resource report.
    XFilm* film = name[0] != '\0' ? XFilmLoadEx(name, &whole, 0, 0, 0, LaunchBlockHook) : nullptr;
    if (film == nullptr) ScreenResourceMissing(craftFile, "FILM", name);
    XFilmSetPalette(film, shell != nullptr ? shell->palette : nullptr);

    XInputNode* root = XInputCreateNode(nullptr, &whole, 0, 0);
    const bool beam = GetBeamChoice() != 0;
    for (int16_t id = 1; id <= kLaunchButtons; ++id) {
        // Without a beam choice the two beam arrows are not created, so their state slots stay
        // null.
        if (!beam && (id == kPrevBeamButton || id == kNextBeamButton)) continue;
        XInputNode* node = XInputCreateNode(root, &kButtonRects[id], 0, 0);
        node->id = id;
        node->mode = XIN_MODE_DRAG;
        XInpAttrSetInputFunc(node, LaunchButtonInput);
        XInpAttrSetTickFunc(node, LaunchButtonTick);
        state.buttons[id] = node;
    }
    XInputNode* panel = XInputCreateNode(root, &kPanelRect, 0, 0);
    // The panel takes no input. Its tick and its always-redrawn draw function keep the
    // descriptions current.
    panel->mode = XIN_MODE_NONE;
    XInpAttrSetTickFunc(panel, LaunchPanelTick);
    XInpAttrSetDrawFunc(panel, LaunchPanelDraw);
    XInpAttrSetAlwaysRedraw(panel);
    // The name boxes are custom actors, not input nodes, and their draw function reads the current
    // choice.
    NameBox(kBeamBox, kBeamNameBox);
    NameBox(kWarheadBox, kWarheadNameBox);

    XViewSetFrameHook(LaunchFrameHook);
    RunScreenLoop();
    // After the loop, capture, the frame hook and the erase state are reset, and the cursor is
    // hidden if shown, before both files close.
    XInpCallResetCapture();
    XViewClearFrameHook();
    XViewEraseAllOn();
    if (XCursorIsVisible() != 0) XCursorHide();
    XResCloseFile(craft);
    XResCloseFile(launch);
    // Cleared again so the button handles from this run are not kept past it.
    state = LaunchScreenState{};
    return XLibGetResult();
}

int16_t LaunchBlockHook(XFilm* film, XFilmBlock* block) {
    // Blocks that are not actors, and blocks with no object, are left alone and return 0.
    if (block->kind != XFILM_KIND_ACTOR || block->object == nullptr) return 0;
    auto* actor = static_cast<XActor*>(block->object);
    XFilmResetActor(film, block, XFilmBlockStream(block));
    const bool beam = GetBeamChoice() != 0;
    const bool warhead = GetWarheadChoice() != 0;
    // Beam and warhead art return 1 when their choice is 0. The no-beam and no-warhead art do the
    // reverse and return 1 when their choice is set. Arrow art, launch/back art and any beam or
    // warhead art that stays get LaunchActorTick. Other roles return 0 without a tick.
    switch (actor->userA) {
        case kRoleBeam:
            if (!beam) return 1;
            break;
        case kRoleWarhead:
            if (!warhead) return 1;
            break;
        case kRoleArrows: case kRoleLaunchBack: break;
        case kRoleNoBeam: return beam ? 1 : 0;
        case kRoleNoWarhead: return warhead ? 1 : 0;
        default: return 0;
    }
    XActorSetTickFunc(actor, LaunchActorTick);
    return 0;
}

int16_t LaunchButtonInput(XInputNode* node, const XRect* rect, const XRect*, uint16_t key, int16_t first,
                          int16_t second, int16_t x, int16_t y) {
    // Key events are not handled here. Pointer events go to FollowScreenButton, which reports
    // through press whether to play the press sound.
    if (key != 0) return 0;
    bool press = false;
    FollowScreenButton(node, rect, first, second, x, y, &press);
    if (press) PlayFrontSound(kPressSound, kPressVolume);
    return 1;
}

int16_t LaunchButtonTick(XInputNode* node, int32_t) {
    // Nothing happens on ticks where XInpAttrTakeActivated gives 0.
    if (XInpAttrTakeActivated(node) == 0) return 1;
    // Whether this screen was reached from the debrief decides both the pilot save on launch and
    // where back leads.
    const bool fromDebrief = GetPreviousScreen() == kDebriefScreen;
    switch (node->id) {
        case kPrevBeamButton: PrevBeamChoice(); break;
        case kNextBeamButton: NextBeamChoice(); break;
        case kPrevWarheadButton: PrevWarheadChoice(); break;
        case kNextWarheadButton: NextWarheadChoice(); break;
        case kLaunchButton:
            if (fromDebrief) SaveCurrentPilot();
            // A non-zero launch scene in the career sends the launch to the launch scene screen;
            // otherwise it goes straight to the mission flight.
            XLibSetResult(Career.launchScene != 0 ? kLaunchSceneScreen : kMissionFlightScreen);
            break;
        case kBackButton:
            // From the debrief, back reloads the pilot under the name GetPilotName gives and
            // returns to the debrief. Otherwise it returns to the briefing.
            if (fromDebrief) {
                char pilot[kPilotNameSize];
                GetPilotName(pilot, sizeof pilot);
                LoadPilot(pilot);
                XLibSetResult(kDebriefScreen);
            } else {
                XLibSetResult(kBriefingScreen);
            }
            break;
        default: break;
    }
    return 1;
}

void LaunchActorTick(XActor* actor, int32_t) {
    switch (actor->userA) {
        // Beam and warhead art follow the current choice on every tick. Arrow and launch/back art
        // show the held button's frame, or hide when none is held.
        case kRoleBeam: XActorSetFrame(actor, static_cast<int16_t>(GetBeamChoice() + kBeamFrameBase), 0); break;
        case kRoleWarhead: XActorSetFrame(actor, LaunchWarheadPicture(GetWarheadChoice()), 0); break;
        case kRoleArrows: ShowFrame(actor, HeldFrame(kPrevBeamButton, kNextWarheadButton)); break;
        case kRoleLaunchBack: ShowFrame(actor, HeldFrame(kLaunchButton, kBackButton)); break;
        default: break;
    }
}

int16_t LaunchPanelTick(XInputNode*, int32_t frame) {
    // The shade table is rebuilt only on frame 0.
    if (frame == 0) BuildShadeTable();
    return 1;
}

int16_t LaunchPanelDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    if (redraw == 0) return 0;
    // With the panel at kPanelRect (top 12, bottom 152), the beam band is 12..46 and the warhead
    // band 118..152. Either band is skipped when its choice is 0.
    if (const uint8_t beam = GetBeamChoice(); beam != 0) {
        const XRect band = ScreenRect(rect->left, rect->top, rect->right, rect->top + kPanelBand);
        DrawDescription(&band, static_cast<int16_t>(3 * beam + kBeamTextFirst));
    }
    if (const uint8_t warhead = GetWarheadChoice(); warhead != 0) {
        const XRect band = ScreenRect(rect->left, rect->bottom - kPanelBand, rect->right, rect->bottom);
        DrawDescription(&band, static_cast<int16_t>(3 * (warhead - 1)));
    }
    if (XInpAttrGetMarkDirty(node) != 0) XDirtyAdd(clip);
    return 1;
}

int16_t LaunchNameDraw(XActor* actor, const XRect*, const XRect* clip, int16_t x, int16_t y, int16_t redraw) {
    if (redraw == 0) return 0;
    // The box kind stored in userA picks which choice to name.
    const uint8_t choice = actor->userA == kBeamNameBox ? GetBeamChoice() : GetWarheadChoice();
    int16_t first = kNoRow, second = kNoRow;
    LaunchNameRows(actor->userA, choice, &first, &second);
    const XRect box = ScreenRect(x, y, x + actor->celWidth, y + actor->celHeight);
    // Two rows split the box into 1..7 and 7..13 below its top, which fits kBeamBox and
    // kWarheadBox, both 13 high. A single row uses the whole box.
    if (first != kNoRow && second != kNoRow) {
        const XRect top = ScreenRect(box.left, box.top + 1, box.right, box.top + 7);
        const XRect bottom = ScreenRect(box.left, box.top + 7, box.right, box.top + 13);
        XFontDrawInRect(GetGameText(first), &top, kNameFont, kTextColour);
        XFontDrawInRect(GetGameText(second), &bottom, kNameFont, kTextColour);
    } else if (first != kNoRow) {
        XFontDrawInRect(GetGameText(first), &box, kNameFont, kTextColour);
    }
    if (XActorGetMarkDirty(actor) != 0) XDirtyAdd(clip);
    return 1;
}

void LaunchFrameHook(int32_t frame) {
    // On frame 0 the cursor is shown if hidden; RunLaunchScreen hides it again after the loop.
    if (frame == 0 && XCursorIsVisible() == 0) XCursorShow();
}

void ResetLaunchState() { state = LaunchScreenState{}; }
