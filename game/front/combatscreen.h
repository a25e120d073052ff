// The combat screen (states 131 and 132): the pilot picks a combat choice
// (one of the 12 craft or the 20 battles) and one of its missions, watches
// a three-page display (the mission's description, its high scores, a
// preview of a fight) and launches; the launch leads to the mission map
// before the flight (133). 132 is the way back from that map: the launch
// animation first plays backwards.
//
// The training screen's twin (game/front/choicescreen.h): the film
// "combat" of RESOURCE\COMBAT.PQD (TRAIN.PQD open beside it) takes the same
// parts from user word A, without idle animations; pictures 9 and 8 are
// the launch and back buttons. Two text nodes name the choice and the
// mission number; they fade out as the launch starts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/front/shell.h"
#include "lib/platform/xrect.h"

struct XInputNode;

constexpr ScreenId kCombatScreen = 131;
constexpr ScreenId kCombatScreenBack = 132;
constexpr ScreenId kCombatFlightMap = 133;
constexpr int16_t kCombatPrevChoice = 1;
constexpr int16_t kCombatNextChoice = 2;
constexpr int16_t kCombatPrevMission = 3;
constexpr int16_t kCombatNextMission = 4;
constexpr int16_t kCombatLaunch = 5;
constexpr int16_t kCombatBack = 6;
constexpr int16_t kCombatChoiceText = 7;
constexpr int16_t kCombatMissionText = 8;

// The display's page starts on its counter (0..639).
constexpr int16_t kCombatHighScorePage = 256;
constexpr int16_t kCombatPreviewPage = 384;
constexpr int16_t kCombatPageEnd = 639;
constexpr int16_t kCombatPaths = 4;  // "cmbtfly1".."cmbtfly4"

// The hot-spots 1..6 and the text nodes 7 and 8.
XRect CombatNodeRect(int16_t id);
XRect CombatDisplayRect();
// Where a click on the display moves the counter from p.
int16_t NextCombatPageStart(int16_t p);
// The page (0, 1, 2) of counter p.
int16_t CombatPageOf(int16_t p);
// The counter after hot-spot `id` stepped the choice (1: 128 below 384) or
// the mission (2..4: 128 below 256); 0 otherwise.
int16_t CombatCounterAfterStep(int16_t id, int16_t p);
// The text nodes' colour while the launch shows `cel` (-1: no launch): 31,
// then 31 - 3 x cel over the first five cels; 0 (not drawn) after.
int16_t CombatTextColour(int16_t cel);
// The preview page t frames in: the craft name's colour (16 rising to 31
// and falling again within 32 <= t < 208), and the caption slot k = (t -
// 64) / 32 within 64 <= t < 192 with its colour rising and falling within
// the slot. 0 (and slot -1) when nothing is drawn.
int16_t CombatCraftNameColour(int32_t t);
int16_t CombatCaptionSlot(int32_t t);
int16_t CombatCaptionColour(int32_t t);
// The choice's name (its text's first string) cut before " (".
void GetCombatChoiceName(char* buffer, size_t size);

ScreenId RunCombatScreen(ShellRecord* shell);
// RunCombatScreen is these two around the choice screens' loop: the screen
// made, and after the loop its files closed and its scores freed.
void OpenCombatScreen(const ShellRecord* shell);
void CloseCombatScreen();

// Callbacks of the screen.
int16_t CombatButtonTick(XInputNode* node, int32_t frame);
int16_t CombatDisplayTick(XInputNode* node, int32_t frame);
int16_t CombatDisplayDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
int16_t CombatTextDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);

// What a test looks at while the screen runs.
struct CombatScreenView {
    int16_t counter = 0;      // the display's counter
    int16_t hovered = 0;      // 1..6 while a hot-spot is under the pointer
    bool launching = false;
    int16_t pathNumber = 0;   // 0..3: "cmbtfly%d" of number + 1 is the next path
    int16_t pathLoaded = 0;   // 1..4: the path last loaded; 0 none yet
    int16_t textColour = -1;  // the text nodes' last colour; 0 not drawn, -1 before any draw
    bool noScores = false;    // the high-score page last showed row 84
};
CombatScreenView GetCombatScreenView();

// No screen running (tests call it first).
void ResetCombatScreenState();
