// The training screen (states 121 and 122): the pilot picks a craft and a
// training level, watches a three-page display (the course description,
// the training high scores, a preview flight through the course) and
// launches a training flight (state 2). 122 is the way back from the
// training results: the launch animation first plays backwards.
//
// Film actors of RESOURCE\TRAIN.PQD ("trainbrf" on 121, "train" on 122)
// take their parts from user word A as game/front/choicescreen.h has them,
// idle animations (16) included; pictures 6 and 7 are the launch and back
// buttons.
#pragma once

#include <cstdint>

#include "game/front/highscore.h"
#include "game/front/shell.h"
#include "lib/platform/xrect.h"

struct XInputNode;

constexpr ScreenId kTrainingScreen = 121;
constexpr ScreenId kTrainingScreenBack = 122;
constexpr ScreenId kTrainingFlight = 2;
constexpr int16_t kTrainingButtons = 6;  // ids 1..6
constexpr int16_t kTrainingPrevCraft = 1;
constexpr int16_t kTrainingNextCraft = 2;
constexpr int16_t kTrainingLevelDown = 3;
constexpr int16_t kTrainingLevelUp = 4;
constexpr int16_t kTrainingLaunch = 5;
constexpr int16_t kTrainingBack = 6;

// The display's page starts on its counter (0..767).
constexpr int16_t kTrainingHighScorePage = 256;
constexpr int16_t kTrainingPreviewPage = 384;
constexpr int16_t kTrainingPageEnd = 767;

// One timed caption of the preview page: drawn while start <= p - 384 <
// end at the display's left + x, top + y.
struct TrainingCaption {
    int16_t start, end, x, y, row;
};
constexpr int16_t kTrainingCaptionCount = 10;
extern const TrainingCaption TrainingCaptions[kTrainingCaptionCount];

XRect TrainingButtonRect(int16_t id);
XRect TrainingDisplayRect();
// Where a click on the display moves the counter from p.
int16_t NextTrainingPageStart(int16_t p);
// The colour of a caption at counter p: min(p - 384 - start + 16, 31)
// within its window, else 0 (not drawn).
int16_t TrainingCaptionColour(const TrainingCaption& caption, int16_t p);
// The page (0, 1, 2) of counter p.
int16_t TrainingPageOf(int16_t p);

ScreenId RunTrainingScreen(ShellRecord* shell);

// Callbacks of the screen.
int16_t TrainingButtonTick(XInputNode* node, int32_t frame);
int16_t TrainingDisplayTick(XInputNode* node, int32_t frame);
int16_t TrainingDisplayDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);

// What a test looks at while the screen runs.
struct TrainingScreenView {
    int16_t counter = 0;   // the display's counter
    int16_t hovered = 0;   // 1..6 while a button is under the pointer
    bool launching = false;
    int16_t reverseLeft = 0;  // frames of the backward launch still to play (122)
};
TrainingScreenView GetTrainingScreenView();
// The screen's copy of the training high scores.
const TrainingScoreTable& GetTrainingScreenScores();

// No screen running, nothing kept (tests call it first).
void ResetTrainingScreenState();
