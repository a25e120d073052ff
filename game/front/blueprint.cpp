/*
 * Runs the blueprint catalogue screen: the block hook sorts the film's actors by role into the
 * shared `state`, five hover hot-spots cover the four arrows and the exit, and three custom strips
 * draw the entry's name, a caption and the data sheet. Input callbacks only record what the
 * pointer does (the arrow held, whether the exit was seen), and tick callbacks turn those records
 * into cel changes, entry steps and the screen's result. The data sheet's text is timed by a frame
 * counter that restarts whenever the catalogue index changes. `state` is cleared before the screen
 * is built and again after its loop ends.
 */
#include "game/front/blueprint.h"

#include <algorithm>

#include "game/front/briefmap.h"
#include "game/front/career.h"
#include "game/front/choices.h"
#include "game/front/gametext.h"
#include "game/front/preview.h"
#include "game/sound/sndbank.h"
#include "lib/platform/lebytes.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfilm.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"

namespace {

// Film roles (user word A).
constexpr int16_t kRoleHoverPicture = 3;
constexpr int16_t kRoleIndicator = 5;
constexpr int16_t kRolePanel = 10;
constexpr int16_t kRoleExitAnimation = 15;
constexpr int16_t kRoleStill = 20;
constexpr int16_t kRoleExitCaption = 25;

constexpr int16_t kIndicatorRow = 11;
constexpr int16_t kPressSound = 11;
constexpr int16_t kExitOpenSound = 1;
constexpr int16_t kExitCloseSound = 5;
constexpr int16_t kVolume = 80;
constexpr int16_t kLeftArrowsX = -32;
constexpr int16_t kRightArrowsX = 19;

constexpr int16_t kStripColour = 15;
constexpr int16_t kStripFont = 0;
constexpr int16_t kCaptionRow = 33;
constexpr int16_t kSizeRow = 34;
constexpr int16_t kExitCaptionRow = 170;
constexpr int16_t kTextFont = 1;
constexpr int16_t kLineHeight = 8;
constexpr int16_t kLinesBottom = 160;  // the entry's lines end above it
// Text colours run 24..31: a line brightens one step a frame after it starts, and every started
// line dims one step a frame over the seven frames before kBlueprintTextGone.
constexpr int16_t kFadeBase = 24;
constexpr int16_t kFadeSteps = 7;
constexpr int16_t kNameStart = 8;
constexpr int16_t kSizeStart = 10;
constexpr int16_t kLinesStart = 16;
constexpr int16_t kLineFrames = 4;
constexpr int16_t kFadeOutStart = 142;
constexpr int16_t kMostLines = 24;
constexpr ScreenId kBackTo = 110;

constexpr int16_t kStripLayer = 10;
constexpr int16_t kCaptionStripLayer = 9;
constexpr int16_t kDataSheetLayer = 10;

struct Box {
    int16_t left, top, right, bottom;
};
// Indexed by hot-spot id, so entry 0 is unused; ids 1 and 2 sit on the left, 3 and 4 on the right.
constexpr Box kHotSpots[kBlueprintExit + 1] = {
    {0, 0, 0, 0},         {62, 150, 92, 164},   {62, 165, 92, 178},  {263, 150, 295, 164},
    {263, 165, 295, 178}, {0, 30, 80, 116},
};
constexpr Box kNameStrip = {98, 153, 257, 161};
constexpr Box kCaptionStrip = {98, 167, 257, 175};
constexpr Box kDataSheet = {131, 30, 278, 200};

struct BlueprintState {
    XFilm* film = nullptr;
    XActor* hoverPicture = nullptr;
    XActor* panel = nullptr;
    XActor* exitAnimation = nullptr;
    XActor* exitCaption = nullptr;
    XActorDrawFn captionDraw = nullptr;  // the caption plate's own drawing
    // -1 matches no catalogue index, so the data sheet's first tick always counts as a change of
    // entry.
    int16_t shown = -1;
    int16_t counter = 0;
    bool hasSize = false;
    int32_t size = 0;
    bool exitSeen = false;  // an input event over the exit area this frame
    bool exitHovered = false;
    int16_t exitCel = 0;
    int16_t pressed = 0;
};
BlueprintState state;

XRect RectOf(const Box& b) { return ScreenRect(b.left, b.top, b.right, b.bottom); }

// Clamps `cel` into 0..celCount-1 (cel 7 on a 5-cel actor shows cel 4) and marks the actor changed
// so it is drawn again; a missing or cel-less actor is left alone.
void SetCel(XActor* actor, int16_t cel) {
    if (actor == nullptr || actor->celCount <= 0) return;
    XActorSetFrame(actor, std::clamp<int16_t>(cel, 0, static_cast<int16_t>(actor->celCount - 1)), 0);
    XActorSetChanged(actor);
}

// The box's left and top place the actor and its extent gives the cel size; `kind` in user word A
// tells BlueprintStripDraw which text to write.
XActor* Strip(const Box& box, int16_t layer, int16_t kind, XActorDrawFn draw) {
    const XRect r = RectOf(box);
    XActor* actor = XActCustCreate(0, &r, box.left, box.top, layer);
    if (actor == nullptr) return nullptr;
    XActorSetSize(actor, static_cast<int16_t>(box.right - box.left), static_cast<int16_t>(box.bottom - box.top));
    XActorSetDrawFunc(actor, draw);
    XActorSwitchOn(actor);
    actor->userA = kind;
    return actor;
}

// The size value of the model now in the preview.
void ComputeSize() {
    uint8_t head[kBlueprintSizeBytes] = {};
    const bool have = ReadPreviewModelHead(0, head, kBlueprintSizeBytes);
    // Both the read and the value must succeed; otherwise size is forced to 0 with hasSize false,
    // so no stale size is shown.
    state.hasSize = have && BlueprintSizeValue(head, kBlueprintSizeBytes, &state.size);
    if (!state.hasSize) state.size = 0;
}

void Step(int16_t id) {
    if (id == kBlueprintPrevious) PreviousBlueprintEntry();
    if (id == kBlueprintNext) NextBlueprintEntry();
    if (id == kBlueprintTiltUp) TiltPreviewModel(kBlueprintTilt);
    if (id == kBlueprintTiltDown) TiltPreviewModel(static_cast<int16_t>(-kBlueprintTilt));
}

}  // namespace

XRect BlueprintHotSpotRect(int16_t id) {
    return id >= 1 && id <= kBlueprintExit ? RectOf(kHotSpots[id]) : XRect{};
}

bool BlueprintSizeValue(const uint8_t* model, int32_t length, int32_t* out) {
    if (model == nullptr || out == nullptr || length < kBlueprintSizeBytes) return false;
    const int64_t h = LeU16(model + 12);
    const int shift = std::min<int>(model[32], 15);
    // Computed in 64 bits because (h / 2) << 15 times 1605 exceeds 32 bits. Example: h = 400 and
    // shift 2 give 800 * 1605 / 65536 = 19, rounded to 20; h = 4000 with the same shift gives 195,
    // rounded to 200.
    const int64_t s = ((h / 2) << shift) * 1605 / 65536;
    *out = static_cast<int32_t>(s < 100 ? (s + 2) / 5 * 5 : (s + 25) / 50 * 50);
    return true;
}

int16_t BlueprintTextColour(int16_t line, int16_t counter) {
    if (counter >= kBlueprintTextGone) return 0;
    int32_t start = 0;
    if (line == -2) {
        start = kNameStart;
    } else if (line == -1) {
        start = kSizeStart;
    } else if (line >= 0) {
        start = kLinesStart + kLineFrames * line;
    } else {
        return 0;
    }
    if (counter < start) return 0;
    if (counter >= kFadeOutStart) return static_cast<int16_t>(kFadeBase + kBlueprintTextGone - 1 - counter);
    return static_cast<int16_t>(kFadeBase + std::min<int32_t>(counter - start, kFadeSteps));
}

ScreenId RunBlueprintScreen(ShellRecord* shell) {
    XIoSetPointer(256, 156);
    // Cleared before the film loads, because its block hook fills in the actor pointers.
    state = BlueprintState{};
    XResFile* file = OpenScreenResourceFile("blueprnt.pqd");
    XViewAddErase();
    XViewEraseAllOff();
    const XRect whole = ScreenRect(0, 0, 320, 200);
    state.film = XFilmLoadEx("blueprnt", &whole, 0, 0, 0, BlueprintBlockHook);
    if (state.film == nullptr) ScreenResourceMissing("blueprnt.pqd", "FILM", "blueprnt");
    XFilmSetPalette(state.film, shell != nullptr ? shell->palette : nullptr);

    XInputNode* root = XInputCreateNode(nullptr, &whole, 0, 0);
    // Hot-spots 1..4 share the stepping callbacks; the exit area gets its own pair, which feeds
    // the exit animation and sets the result.
    for (int16_t id = 1; id <= kBlueprintExit; ++id) {
        const XRect r = BlueprintHotSpotRect(id);
        XInputNode* node = XInputCreateNode(root, &r, 0, 0);
        node->id = id;
        node->mode = XIN_MODE_HOVER;
        const bool exit = id == kBlueprintExit;
        XInpAttrSetInputFunc(node, exit ? BlueprintExitInput : BlueprintHotSpotInput);
        XInpAttrSetTickFunc(node, exit ? BlueprintExitTick : BlueprintHotSpotTick);
    }
    Strip(kNameStrip, kStripLayer, 1, BlueprintStripDraw);
    Strip(kCaptionStrip, kCaptionStripLayer, 2, BlueprintStripDraw);
    if (XActor* sheet = Strip(kDataSheet, kDataSheetLayer, 0, BlueprintDataSheetDraw); sheet != nullptr)
        XActorSetTickFunc(sheet, BlueprintDataSheetTick);

    // The catalogue includes the shipset texts' species, so the texts stay loaded from before the
    // index check until the loop ends.
    LoadShipsetTexts();
    if (!IsCatalogueEntry(Career.catalogueIndex)) Career.catalogueIndex = 0;
    OpenCraftPreview(kPreviewBlueprint);
    RunPreviewScreenLoop(ShowCursorFirstFrame, file);
    FreeShipsetTexts();
    state = BlueprintState{};
    return XLibGetResult();
}

// Sorts each actor by its role in user word A as the film loads and returns 0 for every block. The
// panel, the exit animation and stills lose always-redraw, so they are drawn only when marked
// changed; the exit caption's own draw function is kept in state and wrapped by
// BlueprintExitCaptionDraw.
int16_t BlueprintBlockHook(XFilm* film, XFilmBlock* block) {
    if (block->kind != XFILM_KIND_ACTOR || block->object == nullptr) return 0;
    auto* actor = static_cast<XActor*>(block->object);
    XFilmResetActor(film, block, XFilmBlockStream(block));
    switch (actor->userA) {
        case kRoleHoverPicture: state.hoverPicture = actor; break;
        case kRoleIndicator: XActorSetTickFunc(actor, BlueprintIndicatorTick); break;
        case kRolePanel:
            XActorClearAlwaysRedraw(actor);
            state.panel = actor;
            break;
        case kRoleExitAnimation:
            XActorClearAlwaysRedraw(actor);
            XActorSetTickFunc(actor, BlueprintExitAnimationTick);
            state.exitAnimation = actor;
            break;
        case kRoleStill: XActorClearAlwaysRedraw(actor); break;
        case kRoleExitCaption:
            state.captionDraw = XActorGetDrawFunc(actor);
            XActorSetDrawFunc(actor, BlueprintExitCaptionDraw);
            state.exitCaption = actor;
            break;
        default: break;
    }
    return 0;
}

// Keys are declined with 0. FollowScreenButton's result is compared with user flag A read before
// the call to catch the press and release edges: a press moves the pressed picture to the right
// column for ids 3 and 4, else the left, keeps its y, shows cel id - 1 and plays a click; a
// release hides it and clears pressed only if this hot-spot set it.
int16_t BlueprintHotSpotInput(XInputNode* node, const XRect* rect, const XRect*, uint16_t key, int16_t first,
                              int16_t second, int16_t x, int16_t y) {
    if (key != 0) return 0;
    const int16_t id = node->id;
    const int16_t before = XInpAttrGetUserFlagA(node) != 0 ? 1 : 0;
    const int16_t pressed = FollowScreenButton(node, rect, first, second, x, y, nullptr);
    if (pressed != 0 && before == 0) {
        state.pressed = id;
        if (XActor* picture = state.hoverPicture; picture != nullptr) {
            int16_t px = 0, py = 0, fx = 0, fy = 0;
            XActorGetPosition(picture, &px, &py, &fx, &fy);
            XActorSetPosition(picture, id >= kBlueprintNext ? kRightArrowsX : kLeftArrowsX, py, 0, 0);
            XActorShow(picture);
            SetCel(picture, static_cast<int16_t>(id - 1));
        }
        PlayFrontSound(kPressSound, kVolume);
    } else if (pressed == 0 && before != 0) {
        if (state.pressed == id) state.pressed = 0;
        if (state.hoverPicture != nullptr) XActorHide(state.hoverPicture);
    }
    return 1;
}

// The step runs on the tick that takes the node's activation, so each activation steps exactly
// once.
int16_t BlueprintHotSpotTick(XInputNode* node, int32_t) {
    if (XInpAttrTakeActivated(node) != 0) Step(node->id);
    return 1;
}

// The rect's origin is added back to the position before testing; any event inside marks the exit
// as seen for the next animation tick.
int16_t BlueprintExitInput(XInputNode* node, const XRect* rect, const XRect*, uint16_t key, int16_t first,
                           int16_t second, int16_t x, int16_t y) {
    if (key != 0) return 0;
    if (XRectContains(rect, static_cast<int16_t>(rect->left + x), static_cast<int16_t>(rect->top + y)) != 0)
        state.exitSeen = true;
    FollowScreenButton(node, rect, first, second, x, y, nullptr);
    return 1;
}

int16_t BlueprintExitTick(XInputNode* node, int32_t) {
    if (XInpAttrTakeActivated(node) != 0) XLibSetResult(kBackTo);
    return 1;
}

// Steps at most one cel a frame, from 0 at frame 0, towards the entry's place in a row of 11 cels,
// in the row user word B selects; negative indices count as 0. Example: entry 14 is place 3, so in
// row 1 the actor reaches cel 11 + 3 = 14 at frame 3.
void BlueprintIndicatorTick(XActor* actor, int32_t frame) {
    // actor->user: the cel within the row.
    if (frame == 0) actor->user = 0;
    const int16_t target = static_cast<int16_t>(std::max<int16_t>(Career.catalogueIndex, 0) % kIndicatorRow);
    if (frame != 0 && actor->user < target) ++actor->user;
    if (frame != 0 && actor->user > target) --actor->user;
    SetCel(actor, static_cast<int16_t>(kIndicatorRow * actor->userB + actor->user));
}

// Latches the hover seen since the last tick and clears it, so the exit counts as hovered only
// while events keep arriving over it. Hovered, it opens one cel a frame up to its last, sounding
// on leaving cel 0, and shows the caption; otherwise it closes one cel a frame, sounding on
// reaching cel 0, and hides the caption.
void BlueprintExitAnimationTick(XActor* actor, int32_t) {
    state.exitHovered = state.exitSeen;
    state.exitSeen = false;
    const int16_t last = static_cast<int16_t>(std::max<int16_t>(actor->celCount - 1, 0));
    const int16_t cel = state.exitCel;
    if (state.exitHovered) {
        if (cel < last) {
            if (cel == 0) PlayFrontSound(kExitOpenSound, kVolume);
            state.exitCel = static_cast<int16_t>(cel + 1);
        }
        if (state.exitCaption != nullptr) XActorShow(state.exitCaption);
    } else {
        if (cel > 0) {
            state.exitCel = static_cast<int16_t>(cel - 1);
            if (state.exitCel == 0) PlayFrontSound(kExitCloseSound, kVolume);
        }
        if (state.exitCaption != nullptr) XActorHide(state.exitCaption);
    }
    // The panel behind the animation lost always-redraw, so it is marked changed whenever the
    // animation's cel moves.
    if (state.exitCel != cel) {
        SetCel(actor, state.exitCel);
        if (state.panel != nullptr) XActorSetChanged(state.panel);
    }
}

// Draws only on a redraw while the exit is hovered: the plate's saved drawing first, then caption
// row 170 inside the actor's extent moved to (x, y).
int16_t BlueprintExitCaptionDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                                 int16_t redraw) {
    if (redraw == 0 || !state.exitHovered) return 0;
    if (state.captionDraw != nullptr) state.captionDraw(actor, screen, clip, x, y, redraw);
    XRect box{};
    XActorGetExtent(actor, &box);
    XRectOffset(&box, x, y);
    XFontDrawInRect(GetGameText(kExitCaptionRow), &box, kStripFont, kStripColour);
    return 1;
}

int16_t BlueprintStripDraw(XActor* actor, const XRect*, const XRect* clip, int16_t x, int16_t y, int16_t redraw) {
    if (redraw == 0) return 0;
    const XRect box = ScreenRect(x, y, x + actor->celWidth, y + actor->celHeight);
    if (actor->userA == 1) {
        char name[kGameTextRowBytes];
        GetBlueprintName(name, sizeof name);
        XFontDrawInRect(name, &box, kStripFont, kStripColour);
    } else {
        XFontDrawInRect(GetGameText(kCaptionRow), &box, kStripFont, kStripColour);
    }
    if (XActorGetMarkDirty(actor) != 0) XDirtyAdd(clip);
    return 1;
}

// A new entry restarts the counter and recomputes the size without counting that frame; otherwise
// the counter advances and wraps from 319 to 0, after which the sheet writes itself out again.
void BlueprintDataSheetTick(XActor*, int32_t) {
    if (Career.catalogueIndex != state.shown) {
        state.shown = Career.catalogueIndex;
        state.counter = 0;
        ComputeSize();
        return;
    }
    state.counter = static_cast<int16_t>((state.counter + 1) % kBlueprintCounterCycle);
}

int16_t BlueprintDataSheetDraw(XActor* actor, const XRect*, const XRect* clip, int16_t x, int16_t y,
                                   int16_t redraw) {
    if (redraw == 0) return 0;
    const int16_t c = state.counter;
    const XRect box = ScreenRect(x, y, x + actor->celWidth, y + actor->celHeight);
    // Added before the early return, so the area of text that has faded still joins the dirty
    // list.
    if (XActorGetMarkDirty(actor) != 0) XDirtyAdd(clip);
    if (c >= kBlueprintTextGone) return 1;
    if (const int16_t colour = BlueprintTextColour(-2, c); colour != 0) {
        char name[kGameTextRowBytes];
        GetBlueprintName(name, sizeof name);
        XFontDrawAt(name, box.left, box.top, kTextFont, colour);
    }
    if (const int16_t colour = BlueprintTextColour(-1, c); colour != 0 && state.hasSize) {
        char size[kGameTextRowBytes];
        FormatGameText(size, sizeof size, kSizeRow, {XFmtInt(state.size)});
        XFontDrawAt(size, box.left, static_cast<int16_t>(box.top + kLineHeight), kTextFont, colour);
    }
    // The loop may stop at the first line not yet started, because each line starts four frames
    // after the one before it.
    const int16_t count = std::min<int16_t>(CountBlueprintLines(), kMostLines);
    for (int16_t line = 0; line < count; ++line) {
        const int16_t colour = BlueprintTextColour(line, c);
        if (colour == 0) break;
        char text[kGameTextRowBytes];
        GetBlueprintLine(text, sizeof text, line);
        // Lines are bottom-aligned to kLinesBottom, independent of the box's top: with 3 lines
        // they sit at 136, 144 and 152.
        const auto top = static_cast<int16_t>(kLinesBottom - (count - line) * kLineHeight);
        XFontDrawAt(text, box.left, top, kTextFont, colour);
    }
    return 1;
}

BlueprintScreenView GetBlueprintScreenView() {
    BlueprintScreenView v;
    v.shown = state.shown;
    v.counter = state.counter;
    v.hasSize = state.hasSize;
    v.size = state.size;
    v.exitHovered = state.exitHovered;
    v.exitCel = state.exitCel;
    v.pressed = state.pressed;
    return v;
}

void ResetBlueprintScreenState() { state = BlueprintState{}; }
