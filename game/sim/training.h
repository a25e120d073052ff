// The training course: the course state the flight reads and its set-up.
#pragma once

#include <cstdint>

// Gates still to pass on this lap.
extern uint16_t GatesLeft;
// The course score.
extern int32_t TrainingScore;
// Components destroyed in the course.
extern uint16_t TrainingHits;

// The course's per-frame update (gates passed, the next gate).
void UpdateTrainingCourse();
// Creates the 12 gates and clears the course score.
void BuildTrainingCourse();
// Starts a level: countdown, counters and gate components.
void SetupTrainingLevel(uint8_t level);
// Draws gate g (in slot g) for the frame render; its orientation and view
// position are current.
void DrawTrainingGate(uint16_t gate);

// The course state as at program start (tests call it first).
void ResetTrainingState();
