// The training course: a closed chain of 12 gates in slots 1..12, flown in
// order; every lap raises the level, shortens the time and brings moving
// obstacles into the gates. The time left at the end of a lap is counted
// into the score.
#pragma once

#include <array>
#include <cstdint>

constexpr uint16_t kTrainingGateCount = 12;
constexpr uint16_t kTrainingPeriodCount = 21;

// The gate passed last (1..12; 1 after a level's set-up).
extern uint16_t CurrentGate;
// Gates still to pass on this lap.
extern uint16_t GatesLeft;
// Gates passed on this level.
extern uint16_t GatesPassed;
// The course score.
extern int32_t TrainingScore;
// The time bonus of the last lap.
extern uint16_t LevelScore;
// Components destroyed in the course.
extern uint16_t TrainingHits;
// The three part-animation timers (flight ticks).
extern std::array<int16_t, 3> TrainingPartTimers;
// Part-animation periods by level (flight ticks), levels 0..20.
extern const std::array<uint8_t, kTrainingPeriodCount> TrainingPeriods;

// The course's per-frame update (gates passed, the next gate).
void UpdateTrainingCourse();
// Creates the 12 gates and clears the course score; the player's position
// and attitude become the course's restart point. 0 (nothing built) when the
// player's craft is not in slot 0, where the course needs it.
uint8_t BuildTrainingCourse();
// Starts a level: countdown, counters and gate components.
void SetupTrainingLevel(uint8_t level);
// 1 when the player's craft crossed (or touched) gate g's plane near the gate
// during this frame's movement.
uint8_t GatePassed(uint16_t gate);
// Draws gate g (in slot g) for the frame render; its orientation and view
// position are current.
void DrawTrainingGate(uint16_t gate);
// The course panel at (x, y) in the cockpit.
void DrawTrainingPanel(int16_t x, int16_t y);
// The countdown and the lap bonus.
void DrawTrainingClock();
// Writes v in n places: a blank for each leading zero above place m, '9'
// for a place whose quotient is 10 or more; `out` gets n characters and a 0.
void FormatTrainingNumber(int32_t v, uint16_t n, uint16_t m, char* out);
// Draws v as FormatTrainingNumber writes it at the text position.
void PrintTrainingNumber(int32_t v, uint16_t n, uint16_t m);

// The course state as at program start (tests call it first).
void ResetTrainingState();
