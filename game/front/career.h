// The career state between screens and flights: the craft and battle texts,
// the mission to fly and its player craft, the tour's progress, the values
// the flight hands back, the queue of screens to show after a flight, and
// the preparation and end of a flight.
//
// Craft texts: TEXT "ship%d" from RESOURCE\SHIP%d.PQD (n = 1..12); battle
// texts: TEXT "battle%d" from BATTLE%d.PQD (n = 1..20). A choice index
// 0..31 names both: 0..11 the craft of ships 1..12, 12..31 battles 1..20;
// tour t is battle t + 1. Indices taken from the pilot record are used
// only in range: a current tour of 20 or more reads as tour 0, a choice of
// 32 or more (a training craft of 12 or more) as 0; the record keeps what
// it holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/front/shell.h"
#include "lib/platform/xmemhdl.h"

struct XResFile;

constexpr int16_t kCraftTextCount = 12;
constexpr int16_t kBattleTextCount = 20;
constexpr int16_t kChoiceCount = kCraftTextCount + kBattleTextCount;
constexpr int16_t kTourCount = kBattleTextCount;

// Groups of the craft texts.
constexpr int16_t kCraftNameGroup = 0;         // string 0: the craft's name
constexpr int16_t kCraftTrainingGroup = 1;     // preview file, model, "x y z"
constexpr int16_t kCraftCombatGroup = 2;       // preview file, model, "x y z"
constexpr int16_t kCraftBlueprintGroup = 3;    // preview file, model, then the blueprint lines
constexpr int16_t kCraftFilmGroup = 4;         // the launch scene's film, the launch screen's film
constexpr int16_t kCraftMissionGroup = 5;      // the combat missions
constexpr int16_t kCraftMissionLinesGroup = 6;  // 6 + m: the lines of mission m
// Groups of the battle texts.
constexpr int16_t kBattleTitleGroup = 0;         // string 0 the title, string 1 once complete
constexpr int16_t kBattlePageTitleGroup = 1;     // titles by page
constexpr int16_t kBattlePictureGroup = 2;       // picture, caption, "left top right bottom"
constexpr int16_t kBattleMissionGroup = 3;       // the tour's missions
constexpr int16_t kBattleMissionLinesGroup = 4;  // 4 + m: the lines of mission m

// Mission names: 1..8 characters of A-Z a-z 0-9 _ -.
constexpr size_t kMissionNameSize = 14;
constexpr int16_t kScreenQueueSize = 16;

// The states that follow a flight.
struct ScreenQueue {
    ScreenId entries[kScreenQueueSize] = {};
    int16_t write = 0;
    int16_t read = 0;
};

struct CareerState {
    XHandle craftTexts[kCraftTextCount] = {};
    XHandle battleTexts[kBattleTextCount] = {};
    char missionName[kMissionNameSize] = "DEMO";
    int16_t playerCraft = 0;      // choice index 0..11 of the player's craft
    int16_t launchScene = 1;      // 0 when the player's group leaves from a craft of code 60..69
    int16_t missionSide = 0;      // the mission flags minus 1: 2 is judged by the secondary goals
    int16_t pendingOrderRank = 0;  // the flight's new secret-order rank; 0 none
    int16_t pendingAward = 0;      // never set in this edition
    int16_t catalogueIndex = 0;    // the blueprint screen's entry
    ScreenQueue queue;
};
extern CareerState Career;

// ---------------------------------------------------------------- texts
void LoadCraftTexts();
void FreeCraftTexts();
// The text of a choice index; 0 when missing or outside 0..31.
XHandle GetChoiceText(int16_t index);
// Registers the PQD file of a choice index ("ship%d.pqd" or "battle%d.pqd");
// null when it cannot be, or the index is outside 0..31.
XResFile* OpenCraftResourceFile(int16_t index);
// The texts of battles 8, 9 and 10 (11, 12 and 13) are all loaded.
bool HasBattles8To10();
bool HasBattles11To13();

// ---------------------------------------------------------------- career values
// Clears the blueprint entry, the pending award and the pending
// secret-order rank (after every flight).
void ResetCareerScratch();
// A name of 1..8 characters of A-Z a-z 0-9 _ -; another is named on
// standard error and the name stays (false).
bool SetMissionName(const char* name);
const char* GetMissionName();
// "mission\" + name + ".qen" into the buffer; false when it does not fit.
bool BuildMissionPath(char* buffer, size_t size);
// From the mission file: the player craft, the launch-scene flag and the
// mission side. A file that cannot be opened leaves them; one the mission
// reader refuses is named on standard error and leaves them.
void ReadPlayerCraft();
// The player craft's code in the mission file as a choice index: codes 5,
// 6, 7, 8, 9, 10, 11, 12, 13 and 16 give 0, 1, 2, 3, 5, 7, 8, 6, 10 and 4;
// any other -1 (the craft stays).
int16_t PlayerCraftOfCode(int16_t code);

// ---------------------------------------------------------------- tours
// The pilot's current tour, as tables take it (0..19).
int16_t GetCurrentTour();
// The missions of tour t (the strings of its battle text's group 3).
int16_t GetTourMissionCount(int16_t tour);
// The name of the current tour's next mission ("" when it has none).
void GetNextTourMission(char* buffer, size_t size);
// All missions of the current tour are completed.
bool IsTourFinished();
// Selects the current tour's next mission (1); 0 when the tour is
// complete (its status becomes 3 and the pilot is saved).
int16_t UpdateTourProgress();
// One mission less completed in the current tour (not below 0); the pilot
// is saved.
void UndoTourMission();
// At the end of the game: an open tour with every mission completed is
// marked complete and saved.
void CloseFinishedTour();
// The tour desk's start: 180, or for a complete tour its closing scenes.
ScreenId StartTourMission();

// ---------------------------------------------------------------- the flight's end
bool IsMissionWon();
bool DidPilotReturn();
bool AreMissionGoalsMet();
int16_t GetMissionSide();

// Before a flight of id 2 (training), 3 (combat) or 4 (mission): the
// flight's mission path, pilot file name, kind, training craft and level
// and the training loadout.
void PrepareFlight(ScreenId id);
// After it: the pilot file reloaded, and the next state.
ScreenId FinishFlight(ScreenId id, int16_t endCode);

// ---------------------------------------------------------------- the screen queue
void ClearScreenQueue();
// Pushes past the 16th are dropped.
void PushScreen(ScreenId id);
// The next queued id; 0 (no screen: the game ends) when none is left.
ScreenId PopScreen();
// The tour scene to show after a mission: always 0 in this edition.
int16_t GetTourSceneNumber();
// After a mission flight: the queue from the flight's end code, secret-order
// byte and goals.
void QueueAfterMissionScreens();
// The queue for an end code and a tour scene number, from the pending
// award and secret-order rank (QueueAfterMissionScreens' steps 2..7).
void BuildAfterMissionQueue(int16_t endCode, int16_t sceneNumber);

// ---------------------------------------------------------------- the player craft
// String 0 of the player craft's group 4 (the launch scene's film).
void GetLaunchFilmName(char* buffer, size_t size);
XResFile* OpenPlayerCraftFile();

// No texts, the default mission, an empty queue (tests call it first).
void ResetCareerState();
