// The screen switch: what the driver runs for each state, with the steps it
// takes around some of them. Screens take the shell record and give the
// next state; flights and the demo pilot are the driver's own steps. A state
// without a row ends the game.
#pragma once

#include <cstdint>

#include "game/front/shell.h"

using ScreenFunction = ScreenId (*)(ShellRecord* shell);

// What the driver does besides (or instead of) the row's screen.
enum : uint8_t {
    SCREEN_STEPS_NONE = 0,
    SCREEN_STEPS_SMALL_STREAMS = 1,  // the screen runs on the small stream ring
    SCREEN_STEPS_BRIEFING = 2,       // a result of 110 becomes 6
    SCREEN_STEPS_DEBRIEF = 3,        // a result of 110 or 180 becomes 100
    SCREEN_STEPS_FLIGHT = 4,         // a training or combat flight (no screen)
    SCREEN_STEPS_MISSION = 5,        // the mission flight (no screen)
    SCREEN_STEPS_FILM_VIEWER = 6,    // the flight in film playback (no screen)
    SCREEN_STEPS_DEMO_PILOT = 7,     // the demo pilot made afresh; 110 (no screen)
};

// A row of the switch: the states first..last.
struct ScreenEntry {
    ScreenId first;
    ScreenId last;
    ScreenFunction run;  // null for the driver's own steps
    uint8_t steps;
};

// The row of the state; null when it has none.
const ScreenEntry* FindScreenEntry(ScreenId id);

// Runs the state as its row says and stores the next state: true; false,
// with nothing run, for a state without a row.
bool RunScreen(ScreenId id, ScreenId* next);

// The small stream ring (409,600 bytes, 32,768 read ahead, read from the
// disc) around the screen, which plays voice lines from the CD; the
// driver's ring again afterwards, read from the hard disk with install kind
// 2.
constexpr int32_t kSmallRingBytes = 409600;
constexpr int32_t kSmallReadAheadBytes = 32768;
ScreenId RunWithSmallStreams(ScreenFunction screen);

// A training (2) or combat (3) flight and what follows it: the next state.
ScreenId RunFlightState(ScreenId id);
// The mission flight (4): the next state, from the screen queue.
ScreenId RunMissionState();
// The mission steps after the flight, on the outcome it left (the end code
// in MissionState, the goal states, the secret-order and promotion bytes):
// the results stored when the mission was won; when it was not won and the
// pilot came back, the record from before the launch put back and saved;
// when the pilot was killed or captured, the record as the flight left it.
// Then the queue of after-mission screens; the first of them.
ScreenId FinishMissionFlight();
// The film viewer (290): the flight in playback mode on the 320 x 200
// screen, and the next state.
ScreenId RunFilmViewerState();
// The film viewer's steps after the flight: 140 after end code 14, else 110
// (292..295 after 10..13).
ScreenId FinishFilmViewer();
