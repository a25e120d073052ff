/*
 * Runs the training screen on the shared choice-screen helpers. RunTrainingScreen resets its
 * state, begins the choice screen with kSetup and opens train.pqd. It loads the film "train" when
 * coming back from a flight, else "trainbrf", and hooks the display and buttons into one root
 * input node. It opens the craft preview and loads the score table, then runs the loop. The
 * display's counter walks three pages (description, scores, preview with timed captions), which
 * the draw callback dispatches by page. The craft and level buttons change the selection and
 * rewind a description page.
 */
#include "game/front/trainscreen.h"

#include <algorithm>
#include <cstdio>

#include "game/front/briefmap.h"
#include "game/front/career.h"
#include "game/front/choicescreen.h"
#include "game/front/choices.h"
#include "game/front/gametext.h"
#include "game/front/highscore.h"
#include "game/front/missionmap.h"
#include "game/front/pilotfile.h"
#include "game/front/preview.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "lib/present/xviewadd.h"
#include "lib/present/xview.h"

// Each caption shows while the preview page's time lies within its start and end, at its offset
// from the display's corner, in the game text row it names.
const TrainingCaption TrainingCaptions[kTrainingCaptionCount] = {
    {20, 84, 60, 90, 65},    {25, 84, 60, 100, 66},   {115, 150, 53, 70, 67}, {120, 150, 50, 80, 69},
    {175, 230, 30, 40, 70},  {180, 230, 15, 50, 71},  {235, 290, 10, 90, 68}, {240, 290, 5, 100, 69},
    {310, 375, 60, 40, 72},  {315, 375, 48, 50, 73},
};

namespace {

// Captions fade in from colour 16, one step a frame, capped at 31.
constexpr int16_t kFadeFirst = 16;
constexpr int16_t kFadeLast = 31;
constexpr int16_t kScoreRow = 63;
constexpr int16_t kLevelRow = 64;
constexpr int16_t kAfterStep = 80;  // the counter after a craft or level step
// Description line n is string 2 + n of the craft's blueprint group.
constexpr int16_t kFirstDescriptionString = 2;

// Rectangles as left, top, right, bottom.
struct Box {
    int16_t left, top, right, bottom;
};
// Entry 0 is a placeholder, so button ids 1..kTrainingButtons index the table directly.
constexpr Box kButtonBoxes[kTrainingButtons + 1] = {
    {0, 0, 0, 0},         {188, 138, 214, 154}, {214, 138, 240, 154}, {188, 154, 214, 170},
    {214, 154, 240, 170}, {206, 184, 237, 200}, {49, 181, 79, 200},
};
constexpr Box kDisplayBox = {62, 6, 254, 116};
constexpr ChoiceDisplayPages kPages = {kTrainingHighScorePage, kTrainingPreviewPage, kTrainingPageEnd};

// Declared ahead because kSetup below refers to it.
void Launched();

// Pictures 6 and 7 the launch and back buttons; a held arrow shows cel
// id x 2 - 2, its press sounds at volume 95; captions rows 74..79.
constexpr ChoiceScreenSetup kSetup = {6, 7, -2, 95, 73, true, Launched};

// Holds the score table read at entry and the display's counters, and is reset when the screen
// starts and ends.
struct TrainingScreenState {
    TrainingScoreTable scores;
    int16_t counter = 0;  // the display's counter, advanced every frame
    int16_t shown = 0;    // the counter value being drawn
};
TrainingScreenState state;

XRect RectOf(const Box& b) { return ScreenRect(b.left, b.top, b.right, b.bottom); }

int16_t CurrentLevel() {
    const int16_t craft = GetTrainingCraft();
    // The chosen level is stored per craft and shown counting from 1.
    return CurrentPilotRecord.trainingLevelChosen[craft];
}

bool DescriptionLine(char* buffer, size_t size, int16_t n) {
    GetCraftText(buffer, size, GetTrainingCraft(), kCraftBlueprintGroup,
                 static_cast<int16_t>(kFirstDescriptionString + n));
    // An empty string gives false.
    return buffer[0] != '\0';
}

// Page 0: the craft's name and level over its description lines.
void DrawDescriptionPage(const XRect& r, int16_t p) {
    char name[kGameTextRowBytes];
    GetCraftText(name, sizeof name, GetTrainingCraft(), kCraftNameGroup, 0);
    char level[kGameTextRowBytes];
    FormatGameText(level, sizeof level, kLevelRow, {XFmtInt(CurrentLevel() + 1)});
    char title[2 * kGameTextRowBytes + 2];
    std::snprintf(title, sizeof title, "%s %s", name, level);
    DrawChoiceDescription(r, p, title, DescriptionLine);
}

// Page 1: the table's named rows.
void DrawScorePage(const XRect& r, int16_t p) {
    const int32_t q = p - kTrainingHighScorePage;
    DrawChoiceScoreRules(r, q);
    int16_t shown = 0;
    // Rows with empty names are skipped, and `shown` counts only the drawn rows, so no gaps
    // appear. Drawing stops once DrawChoiceScoreRow reports no room.
    for (const TrainingScoreRow& row : state.scores.rows) {
        if (row.name[0] == '\0') continue;
        // The buffer is one byte longer than a name and zeroed, so a name filling all its bytes
        // still ends.
        char name[kScoreNameSize + 1] = {};
        std::copy(row.name, row.name + kScoreNameSize, name);
        char score[kGameTextRowBytes];
        char level[kGameTextRowBytes];
        FormatGameText(score, sizeof score, kScoreRow, {XFmtInt(row.score)});
        FormatGameText(level, sizeof level, kLevelRow, {XFmtInt(row.level)});
        if (!DrawChoiceScoreRow(r, q, shown, name, score, level)) break;
        ++shown;
    }
}

// Page 2: the timed captions over the preview flight.
void DrawPreviewCaptions(const XRect& r, int16_t p) {
    for (const TrainingCaption& c : TrainingCaptions) {
        const int16_t colour = TrainingCaptionColour(c, p);
        if (colour != 0) DrawChoiceText(GetGameText(c.row), r.left + c.x, r.top + c.y, colour);
    }
}

void AfterChoiceStep() {
    // Only a display on the description page is moved, to count 80; the score and preview pages
    // keep their counter.
    if (TrainingPageOf(state.counter) == 0) state.counter = kAfterStep;
    HidePreviewPath();
}

// The launch callback given in kSetup: it records the craft's level before the flight, saves the
// pilot and asks for the flight state.
void Launched() {
    SetTrainingLevelBefore(CurrentPilotRecord.trainingLevel[GetTrainingCraft()]);
    SaveCurrentPilot();
    XLibSetResult(kTrainingFlight);
}

}  // namespace

XRect TrainingButtonRect(int16_t id) {
    return id >= 1 && id <= kTrainingButtons ? RectOf(kButtonBoxes[id]) : XRect{};
}

XRect TrainingDisplayRect() { return RectOf(kDisplayBox); }

int16_t NextTrainingPageStart(int16_t p) { return NextChoicePageStart(kPages, p); }

int16_t TrainingCaptionColour(const TrainingCaption& caption, int16_t p) {
    // `t` is the time since the preview page began. Outside [start, end) the colour is 0 (not
    // drawn). Otherwise it is 16 + (t - start), capped at 31. A caption starting at 20 is 16 at t
    // = 20, 23 at t = 27 and 31 from t = 35.
    const int32_t t = p - kTrainingPreviewPage;
    if (t < caption.start || t >= caption.end) return 0;
    return static_cast<int16_t>(std::min<int32_t>(t - caption.start + kFadeFirst, kFadeLast));
}

int16_t TrainingPageOf(int16_t p) { return ChoicePageOf(kPages, p); }

ScreenId RunTrainingScreen(ShellRecord* shell) {
    XIoSetPointer(220, 190);
    state = TrainingScreenState{};
    BeginChoiceScreen(&kSetup);
    XResFile* file = OpenScreenResourceFile("train.pqd");
    XViewAddErase();
    XViewEraseAllOff();

    // The short film "train" is used only when the shell's current state is the return from a
    // flight.
    const bool back = shell != nullptr && shell->current == kTrainingScreenBack;
    LoadChoiceScreenFilm("train.pqd", back ? "train" : "trainbrf", shell, back);
    const XRect whole = ScreenRect(0, 0, 320, 200);
    XInputNode* root = XInputCreateNode(nullptr, &whole, 0, 0);
    XRect buttons[kTrainingButtons + 1];
    for (int16_t b = 0; b <= kTrainingButtons; ++b) buttons[b] = RectOf(kButtonBoxes[b]);
    AddChoiceScreenInput(root, TrainingDisplayRect(), buttons, TrainingDisplayTick, TrainingDisplayDraw,
                         TrainingButtonTick);

    GetTrainingCraft();
    ShowTrainingPicture();
    OpenCraftPreview(kPreviewTraining);
    HidePreviewPath();
    // The built-in table is set first, before ReadTrainingScores is given it.
    state.scores = BuiltInTrainingScores();
    ReadTrainingScores(&state.scores);
    const ScreenId next = RunChoiceScreenLoop();
    XResCloseFile(file);
    // The state is cleared after the file closes, and the choice screen is ended last.
    state = TrainingScreenState{};
    EndChoiceScreen();
    return next;
}

int16_t TrainingButtonTick(XInputNode* node, int32_t) {
    // A node acts only once activated, and not while the choice screen is busy.
    if (XInpAttrTakeActivated(node) == 0 || ChoiceScreenBusy()) return 1;
    switch (node->id) {
        case kTrainingPrevCraft: PreviousTrainingCraft(); break;
        case kTrainingNextCraft: NextTrainingCraft(); break;
        case kTrainingLevelDown: PreviousTrainingLevel(); break;
        case kTrainingLevelUp: NextTrainingLevel(); break;
        // Launch and back return here without touching the display. The four step buttons fall
        // through to AfterChoiceStep.
        case kTrainingLaunch: StartChoiceLaunch(); return 1;
        case kTrainingBack: XLibSetResult(kChoiceBackTo); return 1;
        default: return 1;
    }
    AfterChoiceStep();
    return 1;
}

int16_t TrainingDisplayTick(XInputNode* node, int32_t) {
    // StepChoiceDisplay advances the counter and returns the value to draw. The lambda handed to
    // it sets the preview path "trnfly1".
    state.shown = StepChoiceDisplay(node, kPages, &state.counter, nullptr, [] { SetPreviewPath("trnfly1"); });
    return 1;
}

int16_t TrainingDisplayDraw(XInputNode* node, const XRect*, const XRect* clip, int16_t redraw) {
    // The order matches kPages: description, scores, preview captions.
    static const ChoicePageDraw pages[3] = {DrawDescriptionPage, DrawScorePage, DrawPreviewCaptions};
    return DrawChoiceDisplay(node, clip, redraw, kPages, TrainingDisplayRect(), state.shown, pages);
}

TrainingScreenView GetTrainingScreenView() {
    TrainingScreenView v;
    v.counter = state.counter;
    v.hovered = ChoiceScreen.hovered;
    v.launching = ChoiceScreen.launching;
    v.reverseLeft = ChoiceReverseLeft();
    return v;
}

const TrainingScoreTable& GetTrainingScreenScores() { return state.scores; }

void ResetTrainingScreenState() {
    state = TrainingScreenState{};
}
