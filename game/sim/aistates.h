// The 69 AI state programs.
//
// A program is a byte string:
//   byte 0     the target selector, applied on entering the state
//   byte 1     the maneuver number 0..30; 0xFF keeps the running maneuver
//   2, 3, ...  (condition number 1..46, next state) pairs, in evaluation order
//   last       0: the end of the list
// A next state of 0 means evaluate only (no switch even when the condition
// holds); 65 means the saved state of the AI context; any other value is a
// state number. Several states share one program.
//
// Target selectors: 0xFF none (target and target point stay); 0xFD waypoint
// 12 when the group has it set, else 0x8000; 0xFE the same for waypoint 13;
// 0xF9 waypoint 12; any other value the craft's current waypoint when set,
// else 0x8000 (the group's current waypoint).
#pragma once

#include <cstdint>

constexpr uint8_t SelectKeep = 0xFF;
constexpr uint8_t SelectWaypoint12IfSet = 0xFD;
constexpr uint8_t SelectWaypoint13IfSet = 0xFE;
constexpr uint8_t SelectWaypoint12 = 0xF9;
constexpr uint8_t SelectCurrentWaypoint = 0x80;
constexpr uint8_t KeepManeuver = 0xFF;

// States other Parts of the flight name.
constexpr uint8_t AiStateAttack = 7;
constexpr uint8_t AiStateHold = 44;         // a wingman told to wait
constexpr uint8_t AiStateLaunched = 50;     // just launched from a hangar
constexpr uint8_t AiStateArriving = 52;     // arriving through hyperspace
constexpr uint8_t AiStateHalted = 67;

// The program of a state; a state outside the table runs the empty program
// (no maneuver, no transitions).
const uint8_t* GetAiProgram(uint8_t state);

// The single transition of states 50 and 52 leads into the state where the
// craft's first order starts, which only the finishing maneuver knows: it
// writes that state here just before it reports completion, and the switch
// of the same evaluation takes it. Other states, and a next state outside
// the table, are left alone.
void SetOrderStartTransition(uint8_t state, uint8_t next);

// Both transitions back to "evaluate only" (test fixtures).
void ResetAiPrograms();
