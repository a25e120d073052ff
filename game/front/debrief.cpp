/*
 * Runs the debriefing room. RunDebrief loads the debrief film, whose block hook gives each actor a
 * role by user word A and drops the ones the mission side does not show, then adds the side's
 * hot-spots and runs the screen loop. The file's state holds the two door actors and the caption
 * actor found by the hook, which the hot-spot input and the reactive ticks read, so it is cleared
 * before the film loads and again after the loop. DebriefHotSpotTick turns a hot-spot's recorded
 * action into the next state, undoing a won mission when the player flies again.
 */
#include "game/front/debrief.h"

#include "game/front/briefmap.h"
#include "game/front/career.h"
#include "game/front/gametext.h"
#include "game/front/pilotfile.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/present/xactor.h"
#include "lib/present/xfilm.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"

namespace {

// Film roles (user word A).
constexpr int16_t kRoleStatic = 1;
constexpr int16_t kRoleHover = 2;
constexpr int16_t kRoleReactive = 3;
constexpr int16_t kRoleCaption = 4;

constexpr int16_t kHoverActors = 2;
constexpr int16_t kReactKinds = 4;
constexpr int16_t kAgentKind = 3;
constexpr int16_t kOfficerMost = 10;  // the officer's counters rise to this
// The agent's counter moves only between 0 and 1, which DebriefReactCel shows as cels 0 and 1.
constexpr int16_t kAgentMost = 1;
constexpr int16_t kRisenLayer = 15;
constexpr int16_t kSeatedLayer = 30;
constexpr int16_t kTourCompleteRow = 92;
constexpr int16_t kNextMissionRow = 99;
constexpr int16_t kCaptionRow = 100;  // rows 100..102 for hot-spots 1..3

struct DebriefScreenState {
    XActor* hover[kHoverActors] = {};
    XActor* caption = nullptr;
};
DebriefScreenState state;

// The ids 0 to 3 are also the ids DebriefHotSpotTarget and DebriefCaptionText take.
constexpr BriefingHotSpot kHotSpots[kDebriefHotSpots] = {
    MakeHotSpot(0, 133, 56, 193, 107),  // continue
    MakeHotSpot(1, 85, 35, 133, 150),   // the officer's debriefing: not on side 2
    MakeHotSpot(2, 248, 51, 290, 128),  // the agent's debriefing: not on side 1
    MakeHotSpot(3, 0, 0, 70, 200),      // fly again
};

// The reactive kind of B and whether the side drops the actor; -1 for an
// actor left as it is.
int16_t ReactKind(int16_t b, int16_t side, bool* dropped) {
    *dropped = false;
    // For example, B 4 becomes the agent's kind 3 on side 2 and is dropped on side 1; B 5 stays
    // only on side 2 and B 6 only on side 1, both without a tick.
    switch (b) {
        case 0:
        case 1:
        case 2: *dropped = side == 2; return b;
        case 3:
        case 7: *dropped = side == 2; return -1;
        case 4: *dropped = side == 1; return kAgentKind;
        case 5: *dropped = side != 2; return -1;
        case 6: *dropped = side != 1; return -1;
        case 8: *dropped = side == 1; return -1;
        default: return -1;
    }
}

// Puts the pilot back as it was before a won mission: from the temporary
// copy, or one mission less done when it is gone.
void UndoWonMission(bool save) {
    if (!IsMissionWon()) return;
    // The pilot is saved only when the temporary copy could be read and the caller asks for it.
    if (ReadTempPilot() != 0) {
        if (save) SaveCurrentPilot();
    } else {
        UndoTourMission();
    }
}

}  // namespace

int16_t DebriefHotSpotsOfSide(int16_t side, BriefingHotSpot (&out)[kDebriefHotSpots]) {
    return RoomHotSpotsOfSide(kHotSpots, kDebriefHotSpots, 1, 2, side, out);
}

void DebriefPointerStart(bool won, ScreenId previous, int16_t side, int16_t* x, int16_t* y) {
    if (!won) {
        *x = 74;
        *y = 100;
    } else if (previous == kOfficerDebriefScreen && side != 1) {
        *x = 280;
        *y = 120;
    } else {
        *x = 180;
        *y = 100;
    }
}

ScreenId DebriefHotSpotTarget(int16_t id) {
    switch (id) {
        case 0: return kBriefingScreen;
        case 1: return kOfficerDebriefScreen;
        case 2: return kAgentDebriefScreen;
        case 3:
            // Flying again goes through the launch screen when a beam or warhead choice is set,
            // else through the launch scene when the career has one, else straight into the
            // flight.
            if (GetBeamChoice() != 0 || GetWarheadChoice() != 0) return kLaunchScreen;
            return Career.launchScene != 0 ? kLaunchSceneScreen : kMissionFlightScreen;
        default: return 0;
    }
}

int16_t DebriefReactCel(int16_t kind, int16_t counter, int16_t* layer) {
    *layer = -1;
    switch (kind) {
        case 0:
        case 1: {
            // Kinds 0 and 1 hold cel 0 up to counter 5, then show counter / 2 - 2: 6 and 7 give 1,
            // 8 and 9 give 2, 10 gives 3, which kind 1 shows as 2.
            int16_t cel = counter > 5 ? static_cast<int16_t>(counter / 2 - 2) : int16_t{0};
            if (kind == 0) *layer = cel != 0 ? kRisenLayer : kSeatedLayer;
            if (kind == 1 && cel == 3) cel = 2;
            return cel;
        }
        case 2: return counter < 4 ? counter : int16_t{3};
        default: return counter;
    }
}

const char* DebriefCaptionText(int16_t id) {
    if (id == 0) return GetGameText(IsTourFinished() ? kTourCompleteRow : kNextMissionRow);
    if (id >= 1 && id <= 3) return GetGameText(static_cast<int16_t>(kCaptionRow + id - 1));
    return "";
}

ScreenId RunDebrief(ShellRecord* shell) {
    const int16_t side = GetMissionSide();
    int16_t px = 0, py = 0;
    DebriefPointerStart(IsMissionWon(), GetPreviousScreen(), side, &px, &py);
    XIoSetPointer(px, py);

    // Cleared before the load, as DebriefBlockHook fills it.
    state = DebriefScreenState{};
    XResFile* debrief = OpenScreenResourceFile("debrief.pqd");
    const XRect whole = ScreenRect(0, 0, 320, 200);
    XFilm* film = XFilmLoadEx("debrief", &whole, 0, 0, 0, DebriefBlockHook);
    if (film == nullptr) ScreenResourceMissing("debrief.pqd", "FILM", "debrief");
    XFilmSetPalette(film, shell != nullptr ? shell->palette : nullptr);

    XInputNode* root = XInputCreateNode(nullptr, &whole, 0, 0);
    BriefingHotSpot spots[kDebriefHotSpots];
    const int16_t count = DebriefHotSpotsOfSide(side, spots);
    AddRoomHotSpots(root, spots, count, DebriefHotSpotInput, DebriefHotSpotTick);

    BeginHookedScreen(BriefingFrameHook);
    RunScreenLoop();
    EndHookedScreen();
    XResCloseFile(debrief);
    // Cleared after the loop, so no pointer into the finished film is kept.
    state = DebriefScreenState{};
    return XLibGetResult();
}

int16_t DebriefBlockHook(XFilm* film, XFilmBlock* block) {
    if (block->kind != XFILM_KIND_ACTOR || block->object == nullptr) return 0;
    auto* actor = static_cast<XActor*>(block->object);
    XFilmResetActor(film, block, XFilmBlockStream(block));
    const int16_t side = GetMissionSide();
    const int16_t b = actor->userB;
    switch (actor->userA) {
        case kRoleStatic: XActorClearAlwaysRedraw(actor); return 0;
        case kRoleHover:
            XActorSetTickFunc(actor, DebriefDoorTick);
            // Only doors with B 0 and 1 are recorded for the hot-spot input; any other B gets the
            // door tick but is never marked.
            if (b >= 0 && b < kHoverActors) state.hover[b] = actor;
            return 0;
        case kRoleReactive: {
            bool dropped = false;
            const int16_t kind = ReactKind(b, side, &dropped);
            if (dropped) return 1;
            if (kind >= 0) {
                XActorSetTickFunc(actor, DebriefReactTick);
                actor->user = kind;
            }
            return 0;
        }
        case kRoleCaption:
            // Side 2 keeps only the caption with nonzero B, and every other side keeps only the
            // one with B 0.
            if ((side == 2) != (b != 0)) return 1;
            XActorSetTickFunc(actor, DebriefCaptionTick);
            XActorSetDrawFunc(actor, DebriefCaptionDraw);
            state.caption = actor;
            return 0;
        default: return 0;
    }
}

int16_t DebriefHotSpotInput(XInputNode* node, const XRect* rect, const XRect*, uint16_t key, int16_t first,
                            int16_t second, int16_t x, int16_t y) {
    if (key != 0) return 0;
    // Hot-spot 0 marks door 0 and hot-spot 3 marks door 1; the two debriefing hot-spots have no
    // door.
    const int16_t hover = node->id == 0 ? 0 : node->id == 3 ? 1 : -1;
    if (hover >= 0 && state.hover[hover] != nullptr) state.hover[hover]->userA = 1;
    RoomHotSpotPointed(node, state.caption, rect, first, second, x, y, DebriefHotSpotTarget);
    return 1;
}

int16_t DebriefHotSpotTick(XInputNode* node, int32_t) {
    // Acts once per action, because the flag is cleared before the action is taken.
    if (node->actionFlag == 0) return 1;
    node->actionFlag = 0;
    ScreenId code = node->actionCode;
    if (code == kBriefingScreen) {
        if (UpdateTourProgress() == 0) code = kTourDoneScreen;
    } else if (code == kMissionFlightScreen || code == kLaunchSceneScreen) {
        // Flying again through the flight or the launch scene undoes the won mission and saves the
        // pilot; through the launch screen it is undone without saving.
        UndoWonMission(true);
    } else if (code == kLaunchScreen) {
        UndoWonMission(false);
    }
    XLibSetResult(code);
    return 1;
}

void DebriefDoorTick(XActor* actor, int32_t frame) { BriefingDoorTick(actor, frame); }

void DebriefReactTick(XActor* actor, int32_t frame) {
    if (frame == 0) {
        actor->userA = 0;
        actor->userB = 0;
    }
    const int16_t kind = actor->user;
    if (kind < 0 || kind >= kReactKinds) return;
    // The officer's kinds watch caption id 1 and the agent's kind watches id 2, the hot-spot ids
    // DebriefCaptionDraw takes from the caption's B.
    const int16_t watched = kind == kAgentKind ? 2 : 1;
    const int16_t most = kind == kAgentKind ? kAgentMost : kOfficerMost;
    const XActor* caption = state.caption;
    const bool active = caption != nullptr && caption->userB == watched &&
                        (caption->userA == 1 || XActorIsVisible(caption) != 0);
    // One step a frame: with the officer's caption up, kind 0 reaches counter 10 (cel 3, layer 15)
    // after 10 frames, and once it goes, is back on cel 0 and layer 30 after 5 frames.
    if (active && actor->userA < most) ++actor->userA;
    if (!active && actor->userA > 0) --actor->userA;
    int16_t layer = -1;
    const int16_t cel = DebriefReactCel(kind, actor->userA, &layer);
    XActorSetFrame(actor, cel, 0);
    if (layer >= 0) XActorSetLayer(actor, layer);
}

void DebriefCaptionTick(XActor* actor, int32_t frame) { BriefingCaptionTick(actor, frame); }

int16_t DebriefCaptionDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                           int16_t redraw) {
    return DrawCaptionPlate(actor, screen, clip, x, y, redraw, DebriefCaptionText(actor->userB));
}

void ResetDebriefState() { state = DebriefScreenState{}; }
