// Game entry and driver: the start-up of every part of the game in a fixed
// order, the state loop of the front end (enter a state, run what the
// screen switch selects for it, leave it, take the next state) and the
// shut-down; the game's fatal path; and the disc probe run before every
// flight.
#pragma once

#include <cstdint>
#include <vector>

#include "game/front/shell.h"
#include "lib/platform/xmem.h"

// The argument by which the launcher outside the game shows that it started
// the game; compared exactly.
constexpr const char* kLauncherToken = "/LAUNCHED";
// The first state of the game (the opening chain) and the music flag the
// program passes.
constexpr ScreenId kFirstState = 6;

// RunGame's results; what the program prints for 2, 3 and 4 is in
// game/main.cpp.
enum : int16_t {
    GAME_RUNNING = 0,     // not produced by the loop
    GAME_ENDED = 1,       // a state without a screen: the normal end
    GAME_NO_INSTALL = 2,  // no install directory (also when the CD is missing too)
    GAME_NO_CD = 3,       // no CD drive holds the game's disc
    GAME_NO_MEMORY = 4,   // too little handle memory (after a full start and shut-down)
};

// The memory the game asks for: pointer pool, link table and up to two
// blocks of handle memory.
constexpr int32_t kGamePointerPoolBytes = 32768;
constexpr int32_t kGameLinkTableBytes = 20480;
constexpr int32_t kGameBlockBytes = 4194304;
constexpr uint16_t kGameBlockCount = 2;
// Less handle memory than this gives GAME_NO_MEMORY.
constexpr int32_t kLeastHandleMemory = 4096000;

// The stream ring of the cut-scenes: built at start-up from the handle
// memory and again after every flight and small-stream screen.
struct StreamSizes {
    int32_t ringBytes = 0;
    int32_t readAheadBytes = 0;
    bool operator==(const StreamSizes&) const = default;
};
// From the handle memory m: the ring m - 2,211,840 bytes, at most 6,144,000
// (below one 8 KB slot the stream module refuses it and the game runs
// without a ring); the read-ahead three quarters of it, at most 2,048,000.
StreamSizes StreamSizesFor(int32_t handleBytes);

// The development entry (screenrun and tests; the game never sets it): when
// nonzero, the state entered after the demo pilot's step (100 or 101)
// instead of 110, once.
extern ScreenId DevelopmentScreen;
// The development entry's second value (screenrun /REGISTER; 0 in the
// game): when nonzero, the states 100 and 101 run the pilot registration
// screen instead of making the demo pilot.
extern int16_t DevelopmentRegistration;

// What the program does with its arguments before RunGame: the flight's
// music, effects and speech on, and "/320" (the flight's 320 x 200
// display). Only arguments that begin with "/" are looked at, each compared
// exactly. True when the launcher's token is among them.
bool ReadGameArguments(int argc, char* argv[]);

// The states the driver keeps for tests: the last ones entered.
constexpr int kEnteredStates = 64;

struct GameDriverState {
    ShellRecord shell;  // the record of the run (Shell points to it)
    XMemPools pools{};
    char cdDrive = 0;       // the CD drive found (lower case)
    char streamDrive = 0;   // where streams and disc files are sought: the CD, or with install kind 0 the current drive
    char currentDrive = 0;  // the current drive at start-up (lower case)
    StreamSizes streams;
    int16_t result = GAME_RUNNING;
    ScreenId entered[kEnteredStates] = {};
    uint32_t enteredCount = 0;  // states entered in all
};
extern GameDriverState GameDriver;

// Starts everything (with the first state and the music flag that reaches
// the front-end sound banks), runs the state loop while the library runs
// and the result is 0, and shuts everything down; the result. Results 2 and
// 3 return before anything is started.
int16_t RunGame(ScreenId first, int16_t musicFlag);

// Stops the front end (closing its sound banks) and the sound engine,
// prints the message as it stands (no line break is added) and ends the
// program with exit code 0, the code the launchers outside the game expect.
[[noreturn]] void FatalExit(const char* message);

// Opens "strings.dat" through the library's retrying file layer and reads
// its first word (unused), so that a missing disc raises the disc prompt
// before a flight starts rather than inside it.
void CheckStringsFile();

// The states entered, oldest first (at most kEnteredStates).
std::vector<ScreenId> EnteredStates();

// The driver as the program starts (tests call it first).
void ResetDriverState();
