// Three of the information pages (game/flight/infopages.h): the mission
// goals (page 0), damage control (page 3) and the two-column list of keys
// (page 5). Each takes the whole screen, runs on the frame input (keys, then
// the released buttons) and returns -1 (previous page), 1 (next page) or 0
// (leave the pages).
//
// Texts are strings-file slots (game/flight/strings.h): the system names
// 0..9, the goals page's tables 27..164, the list page's 165..260.
//
// Word wrap: a piece of text that would pass the screen width - 11 starts
// a new line at x 6.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/flight/infopages.h"
#include "game/flight/missionflight.h"

// ------------------------------------------------------------------ the goals page

constexpr int16_t kGoalLineX = 6;
constexpr int16_t kWrapMargin = 11;

// Goal states of the page's groups, in the order they are listed.
constexpr uint8_t kGoalFailed = 2;
constexpr uint8_t kGoalPending = 4;
constexpr uint8_t kGoalComplete = 1;

// The page as composed: lines of pieces, each drawn at its x in its colour
// (a centred piece in the middle of the line). Composing measures with the
// selected flight font.
struct GoalPiece {
    int16_t x = 0;
    uint8_t colour = 0;
    bool centred = false;
    std::string text;
    bool operator==(const GoalPiece&) const = default;
};
using GoalLine = std::vector<GoalPiece>;
struct GoalPageRecord {
    std::vector<GoalLine> lines;
    int16_t x = kGoalLineX;  // where the next piece goes on the last line
    uint8_t colour = 0;      // the colour of the pieces added
};
extern GoalPageRecord GoalPage;

// An empty page: one empty line.
void StartGoalPage();
// The text of line i, its pieces joined ("" past the end).
std::string GoalLineText(size_t i);
// A new line at x 6.
void NewGoalLine();
// Starts a new line when `text` would not fit on this one.
void WrapIfNeeded(const char* text);
// WrapIfNeeded, then the piece.
void AppendGoalText(const char* text);
// The name objects of `objectType` are known by (a craft type's display
// name, the strings-file names of types 70..84, else none) with the plural
// ending when `plural`, as one piece.
void AppendGoalTarget(uint16_t objectType, bool plural);
// One goal: its lead by amount, the objects of selection (kind, value), the
// state word by state and number and the closing text by condition, then a
// new line. Values outside the tables read "---".
void DrawGoalSentence(uint8_t value, uint8_t condition, uint8_t kind, uint8_t state, uint8_t amount);
// The whole page: per level (primary, secondary, bonus) the failed, pending
// and complete goals of the mission's goal records (each trigger but those
// of condition 10) and of the flight groups present at the difficulty,
// each group under its heading.
void ComposeGoalsPage();
// The state a goal is listed under: condition 9 follows its level.
uint8_t ShownGoalState(uint8_t state, uint8_t condition, uint8_t level);

// The page's rows: lines from `top`, `step` apart, `lines` of them.
struct GoalsPageLayout {
    int16_t top = 0;
    int16_t bottom = 0;
    int16_t step = 0;
    int16_t lines = 0;
};
GoalsPageLayout GoalsPageLayoutOfMode();

// What a key does to the page's first shown line `view` (of `total` lines,
// `shown` on the page): the new view, or a result (kPageStay: none).
struct GoalsPageStep {
    int32_t view = 0;
    int16_t result = kPageStay;
    bool operator==(const GoalsPageStep&) const = default;
};
GoalsPageStep GoalsPageInput(int32_t view, uint16_t key, int32_t total, int32_t shown, bool missionOver);

// The goals page.
int16_t DrawGoalsPage();

// ------------------------------------------------------------------ damage control

// The systems in the page's order: those the craft has and that are down,
// then those it has and that work, then those it lacks, each group by
// repair priority.
std::array<uint8_t, CraftSystemCount> RepairPageOrder();
// Whether the player's craft has system i.
bool CraftHasSystem(uint8_t system);
// The system before (direction -1) or after (1) `system` in the page's
// order, wrapping around and skipping systems the craft lacks.
uint8_t MoveRepairSelection(uint8_t system, int8_t direction);
// `system` is repaired first: those ahead of it move one place back.
void MakeSystemFirst(uint8_t system);
// The state column of a system: "N/A", the countdown "MM:SS", or the
// health with '%', and its colour.
struct RepairState {
    std::string text;
    uint8_t colour = 0;
    bool operator==(const RepairState&) const = default;
};
RepairState RepairStateOf(uint8_t system);
// One line of the list at row y: the name, the state right-aligned.
void DrawRepairLine(uint8_t system, int16_t y);
// The damage-control page.
int16_t RunDamageControl();

// ------------------------------------------------------------------ the list page

constexpr int16_t kListRows = 48;
constexpr int16_t kListColumnRows = 24;

// The background colour of row r.
uint8_t ListRowBackground(int16_t row);
// What a key or a released button does to the selected row.
struct ListPageStep {
    int16_t selection = 0;
    int16_t result = kPageStay;
    bool operator==(const ListPageStep&) const = default;
};
ListPageStep ListPageInput(int16_t selection, uint16_t key, uint16_t releasedButton);
// The list page; with `startRight` set the selection starts at row 24.
int16_t RunListPage(uint8_t startRight);

// The composed goals page empty, as at program start (tests call it first).
void ResetGoalPagesState();
