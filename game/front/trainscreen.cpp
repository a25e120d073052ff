#include "game/front/trainscreen.h"

#include <algorithm>
#include <cstdio>

#include "game/front/briefmap.h"
#include "game/front/career.h"
#include "game/front/choices.h"
#include "game/front/frontrand.h"
#include "game/front/gametext.h"
#include "game/front/highscore.h"
#include "game/front/pilotfile.h"
#include "game/front/preview.h"
#include "game/sound/sndbank.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfilm.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"

const TrainingCaption TrainingCaptions[kTrainingCaptionCount] = {
    {20, 84, 60, 90, 65},    {25, 84, 60, 100, 66},   {115, 150, 53, 70, 67}, {120, 150, 50, 80, 69},
    {175, 230, 30, 40, 70},  {180, 230, 15, 50, 71},  {235, 290, 10, 90, 68}, {240, 290, 5, 100, 69},
    {310, 375, 60, 40, 72},  {315, 375, 48, 50, 73},
};

namespace {

// Film roles (user word A).
constexpr int16_t kRoleCaption = 1;
constexpr int16_t kRolePicture = 5;
constexpr int16_t kRoleSettles = 10;
constexpr int16_t kRoleLaunch = 12;
constexpr int16_t kRoleHoverFrame = 15;
constexpr int16_t kRoleIdle = 16;
constexpr int16_t kRoleStill = 20;

constexpr int16_t kPictureSlots = 16;
constexpr int16_t kLaunchPicture = 6;
constexpr int16_t kBackPicture = 7;

constexpr int16_t kPressSound = 11;
constexpr int16_t kArrowVolume = 95;
constexpr int16_t kButtonVolume = 80;
constexpr int16_t kLaunchSound = 10;
constexpr int16_t kLaunchDoneSound = 16;
constexpr int16_t kLaunchVolume = 80;

constexpr int16_t kFont = 0;
constexpr int16_t kCaptionColour = 15;
constexpr int16_t kShadowColour = 16;
constexpr int16_t kRuleColour = 2;
constexpr int16_t kFadeFirst = 16;
constexpr int16_t kFadeLast = 31;
constexpr int16_t kScoreRow = 63;
constexpr int16_t kLevelRow = 64;
constexpr int16_t kCaptionRowBase = 73;
constexpr int16_t kAfterStep = 80;  // the counter after a craft or level step
constexpr int16_t kRuleWidth = 195;
constexpr int16_t kRuleFrames = 16;
constexpr int16_t kLineFrames = 8;
constexpr int16_t kLineSpacing = 10;
constexpr int16_t kScoreFrames = 4;
constexpr int16_t kScoreSpacing = 12;
constexpr int16_t kDescriptionLines = 9;
constexpr int16_t kFirstDescriptionString = 2;
constexpr ScreenId kBackTo = 110;

// Rectangles as left, top, right, bottom.
struct Box {
    int16_t left, top, right, bottom;
};
constexpr Box kButtonBoxes[kTrainingButtons + 1] = {
    {0, 0, 0, 0},         {188, 138, 214, 154}, {214, 138, 240, 154}, {188, 154, 214, 170},
    {214, 154, 240, 170}, {206, 184, 237, 200}, {49, 181, 79, 200},
};
constexpr Box kDisplayBox = {62, 6, 254, 116};

struct TrainingScreenState {
    XFilm* film = nullptr;
    XActor* pictures[kPictureSlots] = {};
    XActor* hoverFrame = nullptr;
    XActor* launchActor = nullptr;
    XInputNode* buttons[kTrainingButtons + 1] = {};
    TrainingScoreTable scores;
    int16_t counter = 0;  // the display's counter, advanced every frame
    int16_t shown = 0;    // the counter value being drawn
    int16_t hovered = 0;
    bool launching = false;
    int16_t launchCel = 0;
    bool launched = false;
    bool reversing = false;
    int16_t reverseFrame = 0;
};
TrainingScreenState state;
int16_t levelBefore = 0;

XRect RectOf(const Box& b) {
    XRect r{};
    XRectSet(&r, b.left, b.top, b.right, b.bottom);
    return r;
}

XRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return RectOf(Box{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                      static_cast<int16_t>(bottom)});
}

void Shadowed(const char* text, int32_t x, int32_t y, int16_t colour) {
    XFontDrawAt(text, static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), kFont, kShadowColour);
    XFontDrawAt(text, static_cast<int16_t>(x), static_cast<int16_t>(y), kFont, colour);
}

void ShadowedIn(const char* text, const XRect& box, int16_t colour) {
    XRect shadow = box;
    XRectOffset(&shadow, 1, 1);
    XFontDrawInRect(text, &shadow, kFont, kShadowColour);
    XFontDrawInRect(text, &box, kFont, colour);
}

XActor* Picture(int16_t index) { return index >= 0 && index < kPictureSlots ? state.pictures[index] : nullptr; }

void SetCel(XActor* actor, int16_t cel) {
    if (actor == nullptr || actor->celCount <= 0) return;
    XActorSetFrame(actor, std::clamp<int16_t>(cel, 0, static_cast<int16_t>(actor->celCount - 1)), 0);
}

void ShowCel(XActor* actor, int16_t cel) {
    if (actor == nullptr) return;
    XActorShow(actor);
    SetCel(actor, cel);
}

int16_t CurrentLevel() {
    const int16_t craft = GetTrainingCraft();
    return CurrentPilotRecord.trainingLevelChosen[craft];
}

// Page 0: the craft's name and level, its description lines appearing one
// every 8 frames, two rules growing from the centre.
void DrawDescriptionPage(const XRect& r, int16_t p) {
    const int16_t craft = GetTrainingCraft();
    char name[kGameTextRowBytes];
    GetCraftText(name, sizeof name, craft, kCraftNameGroup, 0);
    char level[kGameTextRowBytes];
    FormatGameText(level, sizeof level, kLevelRow, {XFmtInt(CurrentLevel() + 1)});
    char title[2 * kGameTextRowBytes + 2];
    std::snprintf(title, sizeof title, "%s %s", name, level);
    ShadowedIn(title, Rect(r.left, r.top + 2, r.right, r.top + 12), kCaptionColour);

    const int32_t half = std::min<int32_t>(p, kRuleFrames) * kRuleWidth / kRuleFrames / 2;
    const int32_t centre = (r.left + r.right) / 2;
    if (half > 0) {
        XPaintHLine(static_cast<int16_t>(centre - half), static_cast<int16_t>(r.top + 14),
                    static_cast<int16_t>(2 * half), kRuleColour);
        XPaintHLine(static_cast<int16_t>(centre - half), static_cast<int16_t>(r.bottom - 4),
                    static_cast<int16_t>(2 * half), kRuleColour);
    }
    for (int16_t line = 0; line < kDescriptionLines; ++line) {
        const int32_t age = p - line * kLineFrames;
        if (age < 0) break;
        char text[kGameTextRowBytes];
        GetCraftText(text, sizeof text, craft, kCraftBlueprintGroup,
                     static_cast<int16_t>(kFirstDescriptionString + line));
        if (text[0] == '\0') break;
        const int16_t colour = static_cast<int16_t>(age < 8 ? kFadeFirst + 2 * age : kFadeLast);
        const int32_t top = r.top + 18 + line * kLineSpacing;
        ShadowedIn(text, Rect(r.left, top, r.right, top + kLineSpacing), colour);
    }
}

// Page 1: the table's named rows, one more every 4 frames, each fading in
// over 16 frames; two rules closing in from the sides.
void DrawScorePage(const XRect& r, int16_t p) {
    const int32_t q = p - kTrainingHighScorePage;
    const int32_t width = r.right - r.left;
    const int32_t reach = std::min<int32_t>(q, kRuleFrames) * (width / 2) / kRuleFrames;
    if (reach > 0) {
        for (int32_t y : {r.top + 4, r.bottom - 4}) {
            XPaintHLine(r.left, static_cast<int16_t>(y), static_cast<int16_t>(reach), kRuleColour);
            XPaintHLine(static_cast<int16_t>(r.right - reach), static_cast<int16_t>(y), static_cast<int16_t>(reach),
                        kRuleColour);
        }
    }
    int16_t shown = 0;
    for (const TrainingScoreRow& row : state.scores.rows) {
        if (row.name[0] == '\0') continue;
        const int32_t age = q - shown * kScoreFrames;
        if (age < 0) break;
        const int16_t colour = static_cast<int16_t>(std::min<int32_t>(kFadeFirst + age, kFadeLast));
        const int32_t y = r.top + 10 + shown * kScoreSpacing;
        char name[kScoreNameSize + 1] = {};
        std::copy(row.name, row.name + kScoreNameSize, name);
        char score[kGameTextRowBytes];
        char level[kGameTextRowBytes];
        FormatGameText(score, sizeof score, kScoreRow, {XFmtInt(row.score)});
        FormatGameText(level, sizeof level, kLevelRow, {XFmtInt(row.level)});
        Shadowed(name, r.left + 4, y, colour);
        Shadowed(score, r.left + 64, y, colour);
        Shadowed(level, r.left + 144, y, colour);
        ++shown;
    }
}

// Page 2: the timed captions over the preview flight.
void DrawPreviewCaptions(const XRect& r, int16_t p) {
    for (const TrainingCaption& c : TrainingCaptions) {
        const int16_t colour = TrainingCaptionColour(c, p);
        if (colour != 0) Shadowed(GetGameText(c.row), r.left + c.x, r.top + c.y, colour);
    }
}

void AfterChoiceStep() {
    if (TrainingPageOf(state.counter) == 0) state.counter = kAfterStep;
    HidePreviewPath();
}

void StartLaunch() {
    state.launching = true;
    state.launchCel = 0;
    state.reversing = false;
}

}  // namespace

XRect TrainingButtonRect(int16_t id) {
    return id >= 1 && id <= kTrainingButtons ? RectOf(kButtonBoxes[id]) : XRect{};
}

XRect TrainingDisplayRect() { return RectOf(kDisplayBox); }

int16_t NextTrainingPageStart(int16_t p) {
    if (p < kTrainingHighScorePage) return kTrainingHighScorePage;
    if (p < kTrainingPreviewPage) return kTrainingPreviewPage;
    return kTrainingPageEnd;
}

int16_t TrainingCaptionColour(const TrainingCaption& caption, int16_t p) {
    const int32_t t = p - kTrainingPreviewPage;
    if (t < caption.start || t >= caption.end) return 0;
    return static_cast<int16_t>(std::min<int32_t>(t - caption.start + kFadeFirst, kFadeLast));
}

int16_t TrainingPageOf(int16_t p) {
    if (p < kTrainingHighScorePage) return 0;
    return p < kTrainingPreviewPage ? 1 : 2;
}

ScreenId RunTrainingScreen(ShellRecord* shell) {
    XIoSetPointer(220, 190);
    state = TrainingScreenState{};
    XResFile* file = OpenScreenResourceFile("train.pqd");
    XViewAddErase();
    XViewEraseAllOff();

    const ScreenId id = shell != nullptr ? shell->current : kTrainingScreen;
    const char* name = id == kTrainingScreenBack ? "train" : "trainbrf";
    const XRect whole = Rect(0, 0, 320, 200);
    state.film = XFilmLoadEx(name, &whole, 0, 0, 0, TrainingBlockHook);
    if (state.film == nullptr) ScreenResourceMissing("train.pqd", "FILM", name);
    XFilmSetPalette(state.film, shell != nullptr ? shell->palette : nullptr);
    if (id == kTrainingScreenBack && state.launchActor != nullptr) {
        state.reversing = true;
        state.reverseFrame = 0;
    }

    XInputNode* root = XInputCreateNode(nullptr, &whole, 0, 0);
    const XRect display = TrainingDisplayRect();
    XInputNode* panel = XInputCreateNode(root, &display, 0, 0);
    panel->id = 0;
    panel->mode = XIN_MODE_CLICK;
    XInpAttrSetAlwaysRedraw(panel);
    XInpAttrSetInputFunc(panel, TrainingDisplayInput);
    XInpAttrSetTickFunc(panel, TrainingDisplayTick);
    XInpAttrSetDrawFunc(panel, TrainingDisplayDraw);
    for (int16_t b = 1; b <= kTrainingButtons; ++b) {
        const XRect r = TrainingButtonRect(b);
        XInputNode* node = XInputCreateNode(root, &r, 0, 0);
        node->id = b;
        node->mode = XIN_MODE_HOVER;
        XInpAttrSetInputFunc(node, TrainingButtonInput);
        XInpAttrSetTickFunc(node, TrainingButtonTick);
        state.buttons[b] = node;
    }

    GetTrainingCraft();
    ShowTrainingPicture();
    OpenCraftPreview(kPreviewTraining);
    HidePreviewPath();
    state.scores = BuiltInTrainingScores();
    ReadTrainingScores(&state.scores);
    RunPreviewScreenLoop(TrainingFrameHook, file);
    ForgetChoicePictures();
    state = TrainingScreenState{};
    return XLibGetResult();
}

int16_t TrainingBlockHook(XFilm* film, XFilmBlock* block) {
    if (block->kind != XFILM_KIND_ACTOR || block->object == nullptr) return 0;
    auto* actor = static_cast<XActor*>(block->object);
    XFilmResetActor(film, block, XFilmBlockStream(block));
    switch (actor->userA) {
        case kRoleCaption: XActorSetDrawFunc(actor, TrainingCaptionDraw); break;
        case kRolePicture:
            if (actor->userB >= 0 && actor->userB < kPictureSlots) state.pictures[actor->userB] = actor;
            break;
        case kRoleSettles: XActorSetTickFunc(actor, TrainingSettleTick); break;
        case kRoleLaunch:
            XActorSetTickFunc(actor, TrainingLaunchTick);
            state.launchActor = actor;
            break;
        case kRoleHoverFrame: state.hoverFrame = actor; break;
        case kRoleIdle: XActorSetTickFunc(actor, TrainingIdleTick); break;
        case kRoleStill: XActorClearAlwaysRedraw(actor); break;
        default: break;
    }
    return 0;
}

int16_t TrainingButtonInput(XInputNode* node, const XRect* rect, const XRect*, uint16_t key, int16_t first,
                            int16_t second, int16_t x, int16_t y) {
    if (key != 0) return 0;
    if (state.launching || state.reversing) return 1;
    const int16_t id = node->id;
    state.hovered = id;
    bool press = false;
    const int16_t pressed = FollowScreenButton(node, rect, first, second, x, y, &press);
    const bool arrow = id >= kTrainingPrevCraft && id <= kTrainingLevelUp;
    if (press) PlayFrontSound(kPressSound, arrow ? kArrowVolume : kButtonVolume);
    if (arrow) {
        if (pressed != 0) {
            ShowCel(state.hoverFrame, static_cast<int16_t>(id * 2 - 2));
        } else if (state.hoverFrame != nullptr) {
            XActorHide(state.hoverFrame);
        }
    } else if (id == kTrainingLaunch) {
        SetCel(Picture(kLaunchPicture), pressed != 0 ? 3 : 2);
    } else if (id == kTrainingBack) {
        SetCel(Picture(kBackPicture), pressed != 0 ? 1 : 0);
    }
    return 1;
}

int16_t TrainingButtonTick(XInputNode* node, int32_t) {
    if (XInpAttrTakeActivated(node) == 0) return 1;
    if (state.launching || state.reversing) return 1;
    switch (node->id) {
        case kTrainingPrevCraft: PreviousTrainingCraft(); break;
        case kTrainingNextCraft: NextTrainingCraft(); break;
        case kTrainingLevelDown: PreviousTrainingLevel(); break;
        case kTrainingLevelUp: NextTrainingLevel(); break;
        case kTrainingLaunch: StartLaunch(); return 1;
        case kTrainingBack: XLibSetResult(kBackTo); return 1;
        default: return 1;
    }
    AfterChoiceStep();
    return 1;
}

int16_t TrainingDisplayInput(XInputNode* node, const XRect*, const XRect*, uint16_t key, int16_t first,
                             int16_t second, int16_t, int16_t) {
    if (key != 0) return 0;
    if (first == XIN_EVENT_PRESS || second == XIN_EVENT_PRESS) XInpAttrSetActivated(node);
    return 1;
}

int16_t TrainingDisplayTick(XInputNode* node, int32_t) {
    if (XInpAttrTakeActivated(node) != 0) state.counter = NextTrainingPageStart(state.counter);
    if (state.counter >= kTrainingPageEnd) {
        HidePreviewPath();
        state.counter = 0;
    }
    if (state.counter == kTrainingPreviewPage) {
        SetPreviewPath("trnfly1");
        EnablePreviewViews();
    }
    state.shown = state.counter;
    ++state.counter;
    return 1;
}

int16_t TrainingDisplayDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    if (redraw == 0) return 0;
    const XRect r = TrainingDisplayRect();
    (void)rect;
    switch (TrainingPageOf(state.shown)) {
        case 0: DrawDescriptionPage(r, state.shown); break;
        case 1: DrawScorePage(r, state.shown); break;
        default: DrawPreviewCaptions(r, state.shown); break;
    }
    if (XInpAttrGetMarkDirty(node) != 0) XDirtyAdd(clip);
    return 1;
}

int16_t TrainingCaptionDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                            int16_t redraw) {
    const int16_t hovered = state.hovered;
    state.hovered = 0;
    if (redraw == 0 || hovered < 1 || hovered > kTrainingButtons || state.launching) return 0;
    XActDeltDraw(actor, screen, clip, x, y, redraw);
    int16_t left = 0, top = 0, width = 0, height = 0;
    XActorGetCelOffset(actor, &left, &top);
    XActorGetSize(actor, &width, &height);
    const XRect box = Rect(x + left, y + top, x + left + width, y + top + height);
    ShadowedIn(GetGameText(static_cast<int16_t>(kCaptionRowBase + hovered)), box, kCaptionColour);
    return 1;
}

void TrainingLaunchTick(XActor* actor, int32_t) {
    const int16_t cels = actor->celCount;
    if (state.launching) {
        if (state.launchCel == 0) {
            XActorShow(actor);
            PlayFrontSound(kLaunchSound, kLaunchVolume);
        }
        if (state.launchCel < cels) {
            SetCel(actor, state.launchCel);
            ++state.launchCel;
            return;
        }
        if (!state.launched) {
            state.launched = true;
            SetTrainingLevelBefore(CurrentPilotRecord.trainingLevel[GetTrainingCraft()]);
            SaveCurrentPilot();
            XLibSetResult(kTrainingFlight);
            StopFrontSound(kLaunchSound);
            PlayFrontSound(kLaunchDoneSound, kLaunchVolume);
        }
        return;
    }
    if (!state.reversing) return;
    if (state.reverseFrame == 0) {
        XActorShow(actor);
        PlayFrontSound(kLaunchSound, kLaunchVolume);
    }
    if (state.reverseFrame < cels) {
        SetCel(actor, static_cast<int16_t>(cels - 1 - state.reverseFrame));
        ++state.reverseFrame;
        return;
    }
    StopFrontSound(kLaunchSound);
    PlayFrontSound(kLaunchDoneSound, kLaunchVolume);
    XActorHide(actor);
    state.reversing = false;
}

void TrainingIdleTick(XActor* actor, int32_t frame) {
    // actor->user: frames left of the phase, above 0 holding a cel, below
    // 0 changing cels on odd frames.
    const auto phase = [] { return static_cast<int16_t>((FrontRandom() & 15) + 2); };
    const auto randomCel = [actor] {
        return actor->celCount > 0 ? static_cast<int16_t>(FrontRandom() % actor->celCount) : int16_t{0};
    };
    if (frame == 0 || actor->user == 0) {
        XActorShow(actor);
        SetCel(actor, randomCel());
        actor->user = phase();
        return;
    }
    if (actor->user > 0) {
        if (--actor->user == 0) actor->user = static_cast<int16_t>(-phase());
        return;
    }
    if ((frame & 1) != 0) SetCel(actor, randomCel());
    if (++actor->user == 0) actor->user = phase();
}

void TrainingSettleTick(XActor* actor, int32_t) {
    if (state.film != nullptr && state.film->frame >= state.film->length) XActorClearAlwaysRedraw(actor);
}

void TrainingFrameHook(int32_t frame) { ShowCursorFirstFrame(frame); }

TrainingScreenView GetTrainingScreenView() {
    TrainingScreenView v;
    v.counter = state.counter;
    v.hovered = state.hovered;
    v.launching = state.launching;
    v.reverseLeft = state.reversing && state.launchActor != nullptr
                        ? static_cast<int16_t>(state.launchActor->celCount - state.reverseFrame)
                        : int16_t{0};
    return v;
}

const TrainingScoreTable& GetTrainingScreenScores() { return state.scores; }

void SetTrainingLevelBefore(int16_t level) { levelBefore = level; }
int16_t GetTrainingLevelBefore() { return levelBefore; }

void ResetTrainingScreenState() {
    state = TrainingScreenState{};
    levelBefore = 0;
}
