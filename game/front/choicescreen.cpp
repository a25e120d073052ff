/*
 * Runs the parts shared by choice screens on one global state, `ChoiceScreen`, reached here
 * through the alias S. BeginChoiceScreen resets it, and ChoiceBlockHook fills it while the film
 * loads: actors are sorted by user word A into roles, and S keeps pointers to the pictures, the
 * hover frame and the launch actor. Each frame the hot-spot input sets S.hovered for the caption
 * draw. StartChoiceLaunch, or a back entry at load, sets the launching or reversing flag, and
 * ChoiceLaunchTick then plays the launch out one cel per tick. The display helpers turn a
 * per-frame counter into a page index and an age, and the screen's own page functions draw from
 * those.
 */
#include "game/front/choicescreen.h"

#include <algorithm>

#include "game/front/briefmap.h"
#include "game/front/choices.h"
#include "game/front/frontrand.h"
#include "game/front/gametext.h"
#include "game/front/preview.h"
#include "game/sound/sndbank.h"
#include "lib/platform/xlib.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfilm.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "lib/present/xview.h"

// Defined once here. Every function in this file reaches it through S.
ChoiceScreenState ChoiceScreen;

namespace {

// Values of user word A that ChoiceBlockHook switches on. An actor with any other value keeps the
// draw and tick the film gave it.
constexpr int16_t kRoleCaption = 1;
constexpr int16_t kRolePicture = 5;
constexpr int16_t kRoleSettles = 10;
constexpr int16_t kRoleLaunch = 12;
constexpr int16_t kRoleHoverFrame = 15;
constexpr int16_t kRoleIdle = 16;
constexpr int16_t kRoleStill = 20;

constexpr int16_t kPressSound = 11;
constexpr int16_t kButtonVolume = 80;
constexpr int16_t kLaunchSound = 10;
constexpr int16_t kLaunchDoneSound = 16;
constexpr int16_t kLaunchVolume = 80;

// Colours 16 to 31 are where fading lines start and end, and kRuleFrames and kLineFrames set, in
// frames, how fast the rules grow and the lines appear.
constexpr int16_t kFont = 0;
constexpr int16_t kCaptionColour = 15;
constexpr int16_t kShadowColour = 16;
constexpr int16_t kRuleColour = 2;
constexpr int16_t kFadeFirst = 16;
constexpr int16_t kFadeLast = 31;
constexpr int16_t kRuleWidth = 195;
constexpr int16_t kRuleFrames = 16;
constexpr int16_t kLineFrames = 8;
constexpr int16_t kLineSpacing = 10;
constexpr int16_t kDescriptionLines = 9;
constexpr int16_t kScoreFrames = 4;
constexpr int16_t kScoreSpacing = 12;
// Left offsets of the three high-score columns from the page's left edge.
constexpr int16_t kScoreColumns[3] = {4, 64, 144};

ChoiceScreenState& S = ChoiceScreen;

// An index out of range gives null, and so does a slot no film actor filled. SetCel and ShowCel
// ignore null, so a setup naming a missing picture changes nothing.
XActor* Picture(int16_t index) { return index >= 0 && index < kChoicePictureSlots ? S.pictures[index] : nullptr; }

// The cel is clamped into 0..celCount-1: cel 3 on a two-cel actor shows cel 1. A null actor, or
// one with no cels, is left alone.
void SetCel(XActor* actor, int16_t cel) {
    if (actor == nullptr || actor->celCount <= 0) return;
    XActorSetFrame(actor, std::clamp<int16_t>(cel, 0, static_cast<int16_t>(actor->celCount - 1)), 0);
}

// The actor is shown first, then its cel is set through the same clamp.
void ShowCel(XActor* actor, int16_t cel) {
    if (actor == nullptr) return;
    XActorShow(actor);
    SetCel(actor, cel);
}

}  // namespace

// Resets every field, so picture and actor pointers from an earlier screen are dropped. Only the
// setup pointer is stored, so the setup must live as long as the screen. It must be set before the
// film loads, because the block hook reads it.
void BeginChoiceScreen(const ChoiceScreenSetup* setup) {
    S = ChoiceScreenState{};
    S.setup = setup;
}

// The film covers the whole 320 x 200 screen. ChoiceBlockHook runs during this load and may set
// S.launchActor.
void LoadChoiceScreenFilm(const char* file, const char* name, const ShellRecord* shell, bool back) {
    const XRect whole = ScreenRect(0, 0, 320, 200);
    S.film = XFilmLoadEx(name, &whole, 0, 0, 0, ChoiceBlockHook);
    if (S.film == nullptr) ScreenResourceMissing(file, "FILM", name);
    XFilmSetPalette(S.film, shell != nullptr ? shell->palette : nullptr);
    // This check comes after the load, when the hook has already run. A film without a launch
    // actor never starts the backward run.
    if (back && S.launchActor != nullptr) {
        S.reversing = true;
        S.reverseFrame = 0;
    }
}

// buttons[0] is not used. Hot-spot ids 1..kChoiceButtons take buttons[1] to buttons[6], and the
// display node takes id 0.
void AddChoiceScreenInput(XInputNode* root, const XRect& display, const XRect (&buttons)[kChoiceButtons + 1],
                          int16_t (*displayTick)(XInputNode*, int32_t),
                          int16_t (*displayDraw)(XInputNode*, const XRect*, const XRect*, int16_t),
                          int16_t (*buttonTick)(XInputNode*, int32_t)) {
    XInputNode* panel = XInputCreateNode(root, &display, 0, 0);
    panel->id = 0;
    panel->mode = XIN_MODE_CLICK;
    // The display is redrawn every frame, so its fading pages can change from frame to frame.
    XInpAttrSetAlwaysRedraw(panel);
    XInpAttrSetInputFunc(panel, ChoiceDisplayInput);
    XInpAttrSetTickFunc(panel, displayTick);
    XInpAttrSetDrawFunc(panel, displayDraw);
    for (int16_t b = 1; b <= kChoiceButtons; ++b) {
        XInputNode* node = XInputCreateNode(root, &buttons[b], 0, 0);
        node->id = b;
        // Hover mode lets ChoiceButtonInput see the pointer over a hot-spot even without a press,
        // which the caption needs.
        node->mode = XIN_MODE_HOVER;
        XInpAttrSetInputFunc(node, ChoiceButtonInput);
        XInpAttrSetTickFunc(node, buttonTick);
    }
}

// No frame hooks are passed to the preview loop. The result is read after the loop returns, so the
// last XLibSetResult made during the screen decides the next screen.
ScreenId RunChoiceScreenLoop() {
    RunPreviewScreenLoop(nullptr, nullptr);
    ForgetChoicePictures();
    return XLibGetResult();
}

// Clears the setup pointer as well, so until the next Begin the input callbacks do nothing and no
// idle actors are hooked.
void EndChoiceScreen() { S = ChoiceScreenState{}; }

// With pages {scores 40, preview 100, end 300}, a click at 10 jumps to 40, a click anywhere in
// 40..99 jumps to 100, and a click from 100 on jumps to 300. StepChoiceDisplay then wraps 300 to
// 0.
int16_t NextChoicePageStart(const ChoiceDisplayPages& pages, int16_t p) {
    if (p < pages.scores) return pages.scores;
    if (p < pages.preview) return pages.preview;
    return pages.end;
}

// Indexes pageDraws. With the pages above, counter 40 gives 1 and counter 299 gives 2.
int16_t ChoicePageOf(const ChoiceDisplayPages& pages, int16_t p) {
    if (p < pages.scores) return 0;
    return p < pages.preview ? 1 : 2;
}

int16_t StepChoiceDisplay(XInputNode* node, const ChoiceDisplayPages& pages, int16_t* counter, void (*wrapped)(),
                          void (*previewStarts)()) {
    // The click is applied before the wrap check. So a click on the last page reaches end and
    // wraps to 0 in the same frame.
    if (XInpAttrTakeActivated(node) != 0) *counter = NextChoicePageStart(pages, *counter);
    if (*counter >= pages.end) {
        HidePreviewPath();
        *counter = 0;
        // wrapped may be null. previewStarts is called without a check, so it must be given.
        if (wrapped != nullptr) wrapped();
    }
    // This is an equality test. The preview starts once, whether the counter counts up to the page
    // start or a click lands on it.
    if (*counter == pages.preview) {
        previewStarts();
        EnablePreviewViews();
    }
    // The counter is returned before it is incremented, so the first frame of each page is drawn
    // at age 0.
    return (*counter)++;
}

int16_t DrawChoiceDisplay(XInputNode* node, const XRect* clip, int16_t redraw, const ChoiceDisplayPages& pages,
                          const XRect& r, int16_t shown, const ChoicePageDraw (&pageDraws)[3]) {
    // Returns 0 without drawing when no redraw is asked for. Otherwise the page's draw runs, and
    // the clip is marked dirty if the node asks for it.
    if (redraw == 0) return 0;
    pageDraws[ChoicePageOf(pages, shown)](r, shown);
    if (XInpAttrGetMarkDirty(node) != 0) XDirtyAdd(clip);
    return 1;
}

// While either run plays, the hot-spots take pointer input but change nothing, and the screen's
// ticks drop activations.
bool ChoiceScreenBusy() { return S.launching || S.reversing; }

// launched is not cleared here. The launched callback therefore fires at most once between state
// resets.
void StartChoiceLaunch() {
    S.launching = true;
    S.launchCel = 0;
    S.reversing = false;
}

int16_t ChoiceLaunchCelShown() {
    // Returns -1 when there is no launch actor or it is hidden, and also when neither run is
    // playing, even if the actor is visible.
    if (S.launchActor == nullptr || XActorIsVisible(S.launchActor) == 0) return -1;
    if (!S.launching && !S.reversing) return -1;
    int16_t cel = -1, fraction = 0;
    XActorGetFrame(S.launchActor, &cel, &fraction);
    return cel;
}

int16_t ChoiceReverseLeft() {
    // With 12 cels and reverseFrame 5, 7 frames are left. When the backward run is not playing,
    // the result is 0.
    return S.reversing && S.launchActor != nullptr ? static_cast<int16_t>(S.launchActor->celCount - S.reverseFrame)
                                                   : int16_t{0};
}

// ---------------------------------------------------------------- drawing

void DrawChoiceText(const char* text, int32_t x, int32_t y, int16_t colour) {
    // The shadow goes down first, one pixel right and down, so the coloured text lands on top of
    // it.
    XFontDrawAt(text, static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), kFont, kShadowColour);
    XFontDrawAt(text, static_cast<int16_t>(x), static_cast<int16_t>(y), kFont, colour);
}

void DrawChoiceTextIn(const char* text, const XRect& box, int16_t colour) {
    XRect shadow = box;
    XRectOffset(&shadow, 1, 1);
    XFontDrawInRect(text, &shadow, kFont, kShadowColour);
    XFontDrawInRect(text, &box, kFont, colour);
}

void DrawChoiceDescription(const XRect& r, int32_t p, const char* title,
                           bool (*line)(char* buffer, size_t size, int16_t index)) {
    DrawChoiceTextIn(title, ScreenRect(r.left, r.top + 2, r.right, r.top + 12), kCaptionColour);
    // At p = 8 the half width is 8 x 195 / 16 / 2 = 48, giving a rule 96 pixels wide about the
    // centre. From p = 16 on it stays at 97, for 194 pixels.
    const int32_t half = std::min<int32_t>(p, kRuleFrames) * kRuleWidth / kRuleFrames / 2;
    const int32_t centre = (r.left + r.right) / 2;
    if (half > 0) {
        XPaintHLine(static_cast<int16_t>(centre - half), static_cast<int16_t>(r.top + 14),
                    static_cast<int16_t>(2 * half), kRuleColour);
        XPaintHLine(static_cast<int16_t>(centre - half), static_cast<int16_t>(r.bottom - 4),
                    static_cast<int16_t>(2 * half), kRuleColour);
    }
    // The loop stops at the first line that is not yet due, or the first one `line` cannot give.
    // Later lines are never drawn before earlier ones.
    for (int16_t n = 0; n < kDescriptionLines; ++n) {
        const int32_t age = p - n * kLineFrames;
        if (age < 0) break;
        char text[kGameTextRowBytes];
        if (!line(text, sizeof text, n)) break;
        const int16_t colour = static_cast<int16_t>(age < 8 ? kFadeFirst + 2 * age : kFadeLast);
        // Line n's box starts 18 pixels below the top, plus 10 per line.
        const int32_t top = r.top + 18 + n * kLineSpacing;
        DrawChoiceTextIn(text, ScreenRect(r.left, top, r.right, top + kLineSpacing), colour);
    }
}

void DrawChoiceScoreRules(const XRect& r, int32_t q) {
    const int32_t width = r.right - r.left;
    // For a page 203 pixels wide at q = 4, each rule reaches 4 x 101 / 16 = 25 pixels in from its
    // side. From q = 16 on, each reaches 101 pixels and the pair nearly meets.
    const int32_t reach = std::min<int32_t>(q, kRuleFrames) * (width / 2) / kRuleFrames;
    if (reach <= 0) return;
    for (int32_t y : {r.top + 4, r.bottom - 4}) {
        XPaintHLine(r.left, static_cast<int16_t>(y), static_cast<int16_t>(reach), kRuleColour);
        XPaintHLine(static_cast<int16_t>(r.right - reach), static_cast<int16_t>(y), static_cast<int16_t>(reach),
                    kRuleColour);
    }
}

bool DrawChoiceScoreRow(const XRect& r, int32_t q, int16_t n, const char* first, const char* second,
                        const char* third) {
    // Row 3 shows from q = 12. At q = 20 it is 8 frames old and gets colour 24, and it reaches 31
    // after 15 frames. Returning false lets the caller stop at the first row not yet due.
    const int32_t age = q - n * kScoreFrames;
    if (age < 0) return false;
    const int16_t colour = static_cast<int16_t>(std::min<int32_t>(kFadeFirst + age, kFadeLast));
    const int32_t y = r.top + 10 + n * kScoreSpacing;
    const char* columns[3] = {first, second, third};
    for (int k = 0; k < 3; ++k) DrawChoiceText(columns[k], r.left + kScoreColumns[k], y, colour);
    return true;
}

// ---------------------------------------------------------------- callbacks

int16_t ChoiceBlockHook(XFilm* film, XFilmBlock* block) {
    // Blocks that are not actors, or that have no object, are skipped. Every block returns 0.
    if (block->kind != XFILM_KIND_ACTOR || block->object == nullptr) return 0;
    auto* actor = static_cast<XActor*>(block->object);
    // The actor is reset before its role is applied, so the role's draw and tick functions are not
    // undone by the reset.
    XFilmResetActor(film, block, XFilmBlockStream(block));
    switch (actor->userA) {
        case kRoleCaption:
            XActorSetDrawFunc(actor, ChoiceCaptionDraw);
            XActorSetTickFunc(actor, ChoiceCaptionTick);
            break;
        case kRolePicture:
            // A user word B outside 0..15 is not stored. A later actor with the same index
            // replaces the earlier one.
            if (actor->userB >= 0 && actor->userB < kChoicePictureSlots) S.pictures[actor->userB] = actor;
            break;
        case kRoleSettles: XActorSetTickFunc(actor, ChoiceSettleTick); break;
        case kRoleLaunch:
            XActorSetTickFunc(actor, ChoiceLaunchTick);
            S.launchActor = actor;
            break;
        case kRoleHoverFrame: S.hoverFrame = actor; break;
        case kRoleIdle:
            // Idle actors are hooked only when the setup, which must already be in S, asks for
            // them.
            if (S.setup != nullptr && S.setup->idleActors) XActorSetTickFunc(actor, ChoiceIdleTick);
            break;
        case kRoleStill: XActorClearAlwaysRedraw(actor); break;
        default: break;
    }
    return 0;
}

int16_t ChoiceButtonInput(XInputNode* node, const XRect* rect, const XRect*, uint16_t key, int16_t first,
                          int16_t second, int16_t x, int16_t y) {
    // Key events are passed on with 0. Pointer events are always consumed with 1.
    if (key != 0) return 0;
    // While busy, S.hovered is not set, so no caption appears during either run.
    if (ChoiceScreenBusy() || S.setup == nullptr) return 1;
    const ChoiceScreenSetup& setup = *S.setup;
    const int16_t id = node->id;
    // Set on every pointer call. The caption draw clears it each frame, so the hover only holds
    // while the pointer stays over a hot-spot.
    S.hovered = id;
    bool press = false;
    const int16_t pressed = FollowScreenButton(node, rect, first, second, x, y, &press);
    const bool arrow = id >= 1 && id <= kChoiceLastArrow;
    if (press) PlayFrontSound(kPressSound, arrow ? setup.arrowVolume : kButtonVolume);
    if (arrow) {
        if (pressed != 0) {
            // The frame cel is id x 2 + arrowCel. With arrowCel -1, arrow 3 shows cel 5.
            ShowCel(S.hoverFrame, static_cast<int16_t>(id * 2 + setup.arrowCel));
        } else if (S.hoverFrame != nullptr && XActorIsVisible(S.hoverFrame) != 0) {
            XActorHide(S.hoverFrame);
            // The room under the frame is not drawn every frame: it comes
            // back only with everything drawn again.
            XViewRequestRedraw();
        }
    } else if (id == kChoiceLaunch) {
        // Each button's picture shows its pressed or released cel, following the pressed state.
        SetCel(Picture(setup.launchPicture), pressed != 0 ? 3 : 2);
    } else if (id == kChoiceBack) {
        SetCel(Picture(setup.backPicture), pressed != 0 ? 1 : 0);
    }
    return 1;
}

int16_t ChoiceDisplayInput(XInputNode* node, const XRect*, const XRect*, uint16_t key, int16_t first, int16_t second,
                           int16_t, int16_t) {
    if (key != 0) return 0;
    // A press in either event slot marks the node. StepChoiceDisplay takes the mark on the
    // display's next tick.
    if (first == XIN_EVENT_PRESS || second == XIN_EVENT_PRESS) XInpAttrSetActivated(node);
    return 1;
}

int16_t ChoiceCaptionDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                          int16_t redraw) {
    // hovered is read and cleared in one step, so a stale hot-spot id never lasts past one draw.
    const int16_t hovered = S.hovered;
    S.hovered = 0;
    // Nothing is drawn, and 0 returned, while launching, without a setup, or when the hovered id
    // is outside 1..6.
    if (redraw == 0 || hovered < 1 || hovered > kChoiceButtons || S.launching || S.setup == nullptr) return 0;
    XActDeltDraw(actor, screen, clip, x, y, redraw);
    // The caption text is laid out in the box of the cel just drawn, from game text row captionRow
    // + id.
    const XRect box = DrawnCelBox(actor, x, y);
    DrawChoiceTextIn(GetGameText(static_cast<int16_t>(S.setup->captionRow + hovered)), box, kCaptionColour);
    S.captionShown = true;
    return 1;
}

void ChoiceCaptionTick(XActor*, int32_t) {
    // Runs after the hot-spots have said which one is hovered, before the
    // draw. When the plate was drawn and will not be now, the room under
    // it, which is not drawn every frame, comes back only with everything
    // drawn again.
    if (!S.captionShown || (S.hovered != 0 && !S.launching)) return;
    // The flag is cleared first, so each disappearance of the plate requests only one full redraw.
    // During the launch the plate counts as gone even while something is hovered.
    S.captionShown = false;
    XViewRequestRedraw();
}

void ChoiceLaunchTick(XActor* actor, int32_t) {
    const int16_t cels = actor->celCount;
    // With 10 cels, ticks 1 to 10 show cels 0 to 9. Tick 11 fires the callback and swaps the
    // sounds. launching stays set, so the screen stays busy and the last cel stays up.
    if (S.launching) {
        if (S.launchCel == 0) {
            XActorShow(actor);
            PlayFrontSound(kLaunchSound, kLaunchVolume);
        }
        if (S.launchCel < cels) {
            SetCel(actor, S.launchCel);
            ++S.launchCel;
            return;
        }
        if (!S.launched) {
            S.launched = true;
            if (S.setup != nullptr && S.setup->launched != nullptr) S.setup->launched();
            StopFrontSound(kLaunchSound);
            PlayFrontSound(kLaunchDoneSound, kLaunchVolume);
        }
        return;
    }
    if (!S.reversing) return;
    // The backward run starts the same sound on its first tick. With 10 cels it shows cels 9 down
    // to 0, and the eleventh tick hides the actor.
    if (S.reverseFrame == 0) {
        XActorShow(actor);
        PlayFrontSound(kLaunchSound, kLaunchVolume);
    }
    if (S.reverseFrame < cels) {
        SetCel(actor, static_cast<int16_t>(cels - 1 - S.reverseFrame));
        ++S.reverseFrame;
        return;
    }
    StopFrontSound(kLaunchSound);
    PlayFrontSound(kLaunchDoneSound, kLaunchVolume);
    XActorHide(actor);
    // reverseFrame is left at its end value. ChoiceReverseLeft still gives 0, because it checks
    // reversing first.
    S.reversing = false;
    // Erasing is off and the room is not drawn every frame: what the
    // animation covered comes back only with everything drawn again.
    XViewRequestRedraw();
}

void ChoiceIdleTick(XActor* actor, int32_t frame) {
    // actor->user: frames left of the phase, above 0 holding a cel, below
    // 0 changing cels on odd frames.
    const auto phase = [] { return static_cast<int16_t>((FrontRandom() & 15) + 2); };
    const auto randomCel = [actor] {
        return actor->celCount > 0 ? static_cast<int16_t>(FrontRandom() % actor->celCount) : int16_t{0};
    };
    // Frame 0, or a counter at 0, starts over: a random cel is shown and a holding phase begins,
    // say user = 5.
    if (frame == 0 || actor->user == 0) {
        XActorShow(actor);
        SetCel(actor, randomCel());
        actor->user = phase();
        return;
    }
    if (actor->user > 0) {
        // After those 5 frames the counter turns negative, say -3. It then counts up, and on each
        // odd frame a new random cel is shown.
        if (--actor->user == 0) actor->user = static_cast<int16_t>(-phase());
        return;
    }
    if ((frame & 1) != 0) SetCel(actor, randomCel());
    // When the changing phase reaches 0, a new holding phase is drawn at once, so the counter is
    // never left at 0 between ticks.
    if (++actor->user == 0) actor->user = phase();
}

void ChoiceSettleTick(XActor* actor, int32_t) {
    // The frame that takes the film to its end is still drawn: it puts the
    // actor in its last place. Once the film has stopped it stays there, and
    // the screen is drawn once more whole, so that nothing of its way there
    // stays on the room, which is not drawn every frame.
    if (S.film == nullptr || S.film->frame < S.film->length || (S.film->flags & XFILM_RUNNING) != 0) return;
    // The flag check makes this happen once per actor, though each settling actor asks for its own
    // redraw.
    if (XActorGetAlwaysRedraw(actor) == 0) return;
    XActorClearAlwaysRedraw(actor);
    XViewRequestRedraw();
}

// Same reset as EndChoiceScreen.
void ResetChoiceScreenState() { S = ChoiceScreenState{}; }
