/*
 * Runs the combat choice screen on the shared choice-screen code. OpenCombatScreen resets its
 * local state and installs kSetup. It then opens two resource files, loads the combat film and
 * builds the input tree: the display, six hot-spots and two text nodes. RunCombatScreen runs open,
 * the shared loop and CloseCombatScreen in that order. Each frame CombatDisplayTick moves the
 * display through the description, high-score and preview pages, and a new preview path is picked
 * whenever the counter wraps. CombatButtonTick turns activations into choice or mission steps, the
 * launch, or the way back. The fade helpers map frame counts to colours, where 0 means draw
 * nothing.
 */
#include "game/front/combatscreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/front/briefmap.h"
#include "game/front/career.h"
#include "game/front/choicescreen.h"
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
#include "lib/present/xdirty.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"

namespace {

constexpr int16_t kFadeFirst = 16;
constexpr int16_t kFadeLast = 31;
constexpr int16_t kTextColour = 31;
// The choice and mission texts fade by 3 per launch cel: cel -1 gives 31, cels 0 to 4 give 31, 28,
// 25, 22 and 19, and from cel 5 on the text is hidden.
constexpr int16_t kTextFadeStep = 3;
constexpr int16_t kTextFadeCels = 5;
constexpr int16_t kMissionRow = 81;
constexpr int16_t kScoreRow = 82;
constexpr int16_t kKillsRow = 83;
constexpr int16_t kNoScoresRow = 84;
constexpr int16_t kAfterStep = 128;  // the counter after a step on the first pages
// The entry sound plays on the launch hot-spot's fourth tick, and only on a forward entry.
constexpr int16_t kEntrySound = 15;
constexpr int16_t kEntryVolume = 64;
constexpr int32_t kEntrySoundFrame = 4;
// The preview page's timings, in frames after its start.
constexpr int32_t kNameFrom = 32, kNameTo = 208;
constexpr int32_t kCaptionsFrom = 64, kCaptionsTo = 192, kCaptionFrames = 32;
constexpr int16_t kTextBytes = 128;

// Rectangles as left, top, right, bottom.
struct Box {
    int16_t left, top, right, bottom;
};
// Entry 0 only pads the table so that it is indexed by node id.
constexpr Box kNodeBoxes[kCombatMissionText + 1] = {
    {0, 0, 0, 0},         {32, 142, 54, 156},  {124, 142, 146, 156}, {22, 160, 44, 174}, {124, 160, 146, 174},
    {254, 142, 280, 158}, {10, 176, 38, 200},  {55, 146, 124, 156},  {47, 164, 122, 176},
};
constexpr Box kDisplayBox = {59, 2, 262, 115};
constexpr ChoiceDisplayPages kPages = {kCombatHighScorePage, kCombatPreviewPage, kCombatPageEnd};

// Declared ahead because kSetup stores its address.
void Launched();

// Pictures 9 and 8 the launch and back buttons; a held arrow shows cel
// id x 2 - 1, its press sounds at volume 80; captions rows 85..90.
constexpr ChoiceScreenSetup kSetup = {9, 8, -1, 80, 84, false, Launched};

// pathLoaded is 0 until a path loads, then pathNumber + 1. textColour stays -1 until the first
// text draw, and noScores is set by each score-page draw.
struct CombatScreenState {
    ScreenId id = 0;
    XResFile* trainFile = nullptr;
    XResFile* combatFile = nullptr;
    int16_t counter = 0;  // the display's counter, advanced every frame
    int16_t shown = 0;    // the counter value being drawn
    int16_t pathNumber = 0;
    int16_t pathLoaded = 0;
    int16_t textColour = -1;
    bool noScores = false;
};
CombatScreenState state;

XRect RectOf(const Box& b) { return ScreenRect(b.left, b.top, b.right, b.bottom); }

// The pilot record keeps the mission zero-based; the screen shows it one-based.
int16_t MissionNumber() { return static_cast<int16_t>(CurrentPilotRecord.combatMission[GetCombatChoice()] + 1); }

bool MissionLine(char* buffer, size_t size, int16_t n) {
    // Returning false past the last line ends the description loop and suppresses the preview
    // caption.
    if (n >= CountCombatTextLines()) return false;
    GetCombatTextLine(buffer, size, n);
    return true;
}

// Page 0: "Mission", the choice and the mission number over the
// mission's lines.
void DrawDescriptionPage(const XRect& r, int16_t p) {
    char name[kTextBytes];
    GetCombatChoiceName(name, sizeof name);
    char title[kGameTextRowBytes + kTextBytes + 8];
    std::snprintf(title, sizeof title, "%s %s %d", GetGameText(kMissionRow), name, MissionNumber());
    DrawChoiceDescription(r, p, title, MissionLine);
}

// Page 1: the mission's entries in the choice's scores, or row 84.
void DrawScorePage(const XRect& r, int16_t p) {
    // The age is counted from the page start, so the rules and rows begin at 0.
    const int32_t q = p - kCombatHighScorePage;
    DrawChoiceScoreRules(r, q);
    const MissionScoreRecord* record = FindCurrentMissionScores();
    state.noScores = record == nullptr;
    if (record == nullptr) {
        DrawChoiceText(GetGameText(kNoScoresRow), r.left + 64, r.top + 10, kFadeLast);
        return;
    }
    int16_t shown = 0;
    for (const MissionScoreEntry& entry : record->entries) {
        // Entries with an empty name are skipped and take no row, so the rows stay packed.
        if (entry.pilot[0] == '\0') continue;
        char pilot[kScoreNameSize + 1] = {};
        // The name field is copied into a zeroed buffer one byte longer, so a name that fills
        // every byte still ends.
        std::copy(entry.pilot, entry.pilot + kScoreNameSize, pilot);
        char score[kGameTextRowBytes];
        char kills[kGameTextRowBytes];
        FormatGameText(score, sizeof score, kScoreRow, {XFmtUnsigned(entry.score)});
        FormatGameText(kills, sizeof kills, kKillsRow, {XFmtInt(entry.kills)});
        // Stops at the first row not yet due.
        if (!DrawChoiceScoreRow(r, q, shown, pilot, score, kills)) break;
        ++shown;
    }
}

// Page 2: the mission's craft, then its lines one by one, over the fight.
void DrawPreviewCaptions(const XRect& r, int16_t p) {
    const int32_t t = p - kCombatPreviewPage;
    if (const int16_t colour = CombatCraftNameColour(t); colour != 0) {
        char name[kTextBytes];
        GetPlayerCraftName(name, sizeof name);
        DrawChoiceTextIn(name, ScreenRect(r.left, r.top + 6, r.right, r.top + 16), colour);
    }
    const int16_t slot = CombatCaptionSlot(t);
    char line[kTextBytes];
    // At t = 100 slot 1 is shown, 4 frames into its slot, in colour 20.
    if (slot >= 0 && MissionLine(line, sizeof line, slot))
        DrawChoiceTextIn(line, ScreenRect(r.left, r.bottom - 22, r.right, r.bottom - 12), CombatCaptionColour(t));
}

void AfterStep(int16_t id) {
    // The scores are read again for the new choice or mission, and the path stays hidden until the
    // preview page loads one.
    ReadMissionScores();
    state.counter = CombatCounterAfterStep(id, state.counter);
    HidePreviewPath();
}

void NextPath() { state.pathNumber = static_cast<int16_t>((state.pathNumber + 1) % kCombatPaths); }

void LoadPath() {
    char name[16];
    // pathNumber 2 loads the path named "cmbtfly3".
    std::snprintf(name, sizeof name, "cmbtfly%d", state.pathNumber + 1);
    SetPreviewPath(name);
    state.pathLoaded = static_cast<int16_t>(state.pathNumber + 1);
}

void Launched() {
    // The pilot is saved and the result set before the player's craft is read.
    SaveCurrentPilot();
    XLibSetResult(kCombatFlightMap);
    // The mission's side and launch scene for the map and the flight.
    ReadPlayerCraft();
}

// 16 rising to 31 over `age` and falling again towards `left` frames.
int16_t RiseAndFall(int32_t age, int32_t left) {
    // Craft name at t = 40: age 8 and 167 left give 24. At t = 200, 7 left gives 23.
    return static_cast<int16_t>(kFadeFirst + std::clamp<int32_t>(std::min(age, left), 0, kFadeLast - kFadeFirst));
}

}  // namespace

XRect CombatNodeRect(int16_t id) {
    // Ids outside 1..kCombatMissionText give an empty rectangle.
    return id >= 1 && id <= kCombatMissionText ? RectOf(kNodeBoxes[id]) : XRect{};
}

XRect CombatDisplayRect() { return RectOf(kDisplayBox); }

int16_t NextCombatPageStart(int16_t p) { return NextChoicePageStart(kPages, p); }

int16_t CombatPageOf(int16_t p) { return ChoicePageOf(kPages, p); }

int16_t CombatCounterAfterStep(int16_t id, int16_t p) {
    // A step on the earlier pages moves the counter to 128 and one on the later pages returns it
    // to 0. The previous-choice step counts the score page as early, and every other step counts
    // only the description page as early.
    const int16_t limit = id == kCombatPrevChoice ? kCombatPreviewPage : kCombatHighScorePage;
    return p < limit ? kAfterStep : int16_t{0};
}

int16_t CombatTextColour(int16_t cel) {
    if (cel < 0) return kTextColour;
    return cel < kTextFadeCels ? static_cast<int16_t>(kTextColour - kTextFadeStep * cel) : int16_t{0};
}

int16_t CombatCraftNameColour(int32_t t) {
    if (t < kNameFrom || t >= kNameTo) return 0;
    return RiseAndFall(t - kNameFrom, kNameTo - 1 - t);
}

int16_t CombatCaptionSlot(int32_t t) {
    if (t < kCaptionsFrom || t >= kCaptionsTo) return -1;
    return static_cast<int16_t>((t - kCaptionsFrom) / kCaptionFrames);
}

int16_t CombatCaptionColour(int32_t t) {
    if (CombatCaptionSlot(t) < 0) return 0;
    const int32_t age = (t - kCaptionsFrom) % kCaptionFrames;
    return RiseAndFall(age, kCaptionFrames - 1 - age);
}

void GetCombatChoiceName(char* buffer, size_t size) {
    // A null buffer or zero size writes nothing. Otherwise the name is cut at its first " (".
    if (buffer == nullptr || size == 0) return;
    GetCraftText(buffer, size, GetCombatChoice(), kCraftNameGroup, 0);
    if (char* part = std::strstr(buffer, " ("); part != nullptr) *part = '\0';
}

ScreenId RunCombatScreen(ShellRecord* shell) {
    OpenCombatScreen(shell);
    const ScreenId next = RunChoiceScreenLoop();
    CloseCombatScreen();
    return next;
}

void OpenCombatScreen(const ShellRecord* shell) {
    // Puts the pointer near the launch hot-spot, which lies at 254..280 by 142..158.
    XIoSetPointer(268, 152);
    state = CombatScreenState{};
    // Entered without a shell, the screen counts as a forward entry.
    state.id = shell != nullptr ? shell->current : kCombatScreen;
    state.pathNumber = static_cast<int16_t>(FrontRandom() & (kCombatPaths - 1));
    BeginChoiceScreen(&kSetup);
    GetCombatChoice();
    ReadMissionScores();
    state.trainFile = OpenScreenResourceFile("train.pqd");
    state.combatFile = OpenScreenResourceFile("combat.pqd");
    XViewAddErase();
    // The erase view is added and then switched off, which the redraw requests in the choice ticks
    // rely on.
    XViewEraseAllOff();

    // This load comes after BeginChoiceScreen, because the block hook reads the setup. A back
    // entry plays the launch backwards.
    LoadChoiceScreenFilm("combat.pqd", "combat", shell, state.id == kCombatScreenBack);
    const XRect whole = ScreenRect(0, 0, 320, 200);
    XInputNode* root = XInputCreateNode(nullptr, &whole, 0, 0);
    XRect buttons[kChoiceButtons + 1];
    for (int16_t b = 0; b <= kChoiceButtons; ++b) buttons[b] = RectOf(kNodeBoxes[b]);
    AddChoiceScreenInput(root, CombatDisplayRect(), buttons, CombatDisplayTick, CombatDisplayDraw, CombatButtonTick);
    for (int16_t id : {kCombatChoiceText, kCombatMissionText}) {
        const XRect r = CombatNodeRect(id);
        XInputNode* node = XInputCreateNode(root, &r, 0, 0);
        node->id = id;
        // The text nodes take no input and only draw.
        node->mode = XIN_MODE_NONE;
        XInpAttrSetAlwaysRedraw(node);
        XInpAttrSetDrawFunc(node, CombatTextDraw);
    }

    OpenCraftPreview(kPreviewCombat);
    // No path shows until the display reaches the preview page.
    HidePreviewPath();
    SelectCombatMission();
}

void CloseCombatScreen() {
    // The null checks let the screen close even when only one file opened.
    if (state.combatFile != nullptr) XResCloseFile(state.combatFile);
    if (state.trainFile != nullptr) XResCloseFile(state.trainFile);
    FreeMissionScores();
    state = CombatScreenState{};
    EndChoiceScreen();
}

int16_t CombatButtonTick(XInputNode* node, int32_t frame) {
    const int16_t id = node->id;
    if (id == kCombatLaunch && frame == kEntrySoundFrame && state.id == kCombatScreen)
        PlayFrontSound(kEntrySound, kEntryVolume);
    // The activation is taken even while busy, so presses during a run are dropped rather than
    // kept for later.
    if (XInpAttrTakeActivated(node) == 0 || ChoiceScreenBusy()) return 1;
    switch (id) {
        case kCombatPrevChoice: PreviousCombatChoice(); break;
        case kCombatNextChoice: NextCombatChoice(); break;
        case kCombatPrevMission: PreviousCombatMission(); break;
        case kCombatNextMission: NextCombatMission(); break;
        // Launch and back return early, so neither re-reads the scores or moves the counter.
        case kCombatLaunch: StartChoiceLaunch(); return 1;
        case kCombatBack: XLibSetResult(kChoiceBackTo); return 1;
        default: return 1;
    }
    AfterStep(id);
    return 1;
}

int16_t CombatDisplayTick(XInputNode* node, int32_t) {
    // `shown` is the counter value before this frame's advance.
    state.shown = StepChoiceDisplay(node, kPages, &state.counter, NextPath, LoadPath);
    return 1;
}

int16_t CombatDisplayDraw(XInputNode* node, const XRect*, const XRect* clip, int16_t redraw) {
    static const ChoicePageDraw pages[3] = {DrawDescriptionPage, DrawScorePage, DrawPreviewCaptions};
    return DrawChoiceDisplay(node, clip, redraw, kPages, CombatDisplayRect(), state.shown, pages);
}

int16_t CombatTextDraw(XInputNode* node, const XRect*, const XRect* clip, int16_t redraw) {
    if (redraw == 0) return 0;
    // As the launch plays, the choice and mission texts fade. Colour 0 only marks the node dirty.
    const int16_t colour = CombatTextColour(ChoiceLaunchCelShown());
    state.textColour = colour;
    if (XInpAttrGetMarkDirty(node) != 0) XDirtyAdd(clip);
    if (colour == 0) return 1;
    char text[kGameTextRowBytes + kTextBytes];
    if (node->id == kCombatChoiceText) {
        GetCombatChoiceName(text, sizeof text);
    } else {
        std::snprintf(text, sizeof text, "%s %d", GetGameText(kMissionRow), MissionNumber());
    }
    DrawChoiceTextIn(text, CombatNodeRect(node->id), colour);
    return 1;
}

CombatScreenView GetCombatScreenView() {
    // Copies the screen's current values, with hovered and launching read from the shared state.
    CombatScreenView v;
    v.counter = state.counter;
    v.hovered = ChoiceScreen.hovered;
    v.launching = ChoiceScreen.launching;
    v.pathNumber = state.pathNumber;
    v.pathLoaded = state.pathLoaded;
    v.textColour = state.textColour;
    v.noScores = state.noScores;
    return v;
}

// Clears only the combat state; the shared state is left as it is.
void ResetCombatScreenState() { state = CombatScreenState{}; }
