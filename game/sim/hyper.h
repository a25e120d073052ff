// The hyperspace sequence: the short scene that takes the player's craft into
// or out of hyperspace. Phase 1 levels the craft out and counts down to the
// jump, 2 is the jump itself, 3 stretches the streaks, 4 flies the free
// camera past the craft, 5 shrinks the streaks and 6 brings the craft out at
// the other end.
#pragma once

#include <cstdint>

// 0 in normal flight, 1..6 while the hyperspace sequence runs.
extern uint8_t HyperspacePhase;
// Flight ticks since the departure started (the key handler sets 0).
extern uint16_t HyperspaceTimer;
// While set in phase 1 the hyperspace key aborts the departure; the key
// handler and the mission reset set it, the sequence clears it at the point
// of no return.
extern uint8_t HyperspaceAbortAllowed;

// The forward coordinate of the streak line's two vertices: the near one
// stays at 0x7E10, the far one runs between 0x7E00 and 0x8200.
extern uint16_t StreakNearVertex;
extern uint16_t StreakFarVertex;
// The mission header's group count while the sequence holds it at 0, and the
// backdrop and space-dust options while the sequence has them off.
extern uint16_t HyperSavedGroupCount;
extern uint8_t HyperSavedBackdrop;
extern uint8_t HyperSavedSpaceDust;

// The timer values at which the sequence moves on.
constexpr uint16_t kHyperNoReturnTicks = 708;
constexpr uint16_t kHyperJumpTicks = 1180;
constexpr uint16_t kHyperStretchedTicks = 1416;
constexpr uint16_t kHyperFlyByTicks = 1652;
constexpr uint16_t kHyperShrinkTicks = 1888;
constexpr uint16_t kHyperShrunkTicks = 2124;
constexpr uint16_t kHyperArrivalTicks = 2360;

// The register the streak field is drawn from (the same field every jump).
constexpr uint16_t kStreakRandomSeed = 0x7267;

// One step of the current phase; called once per frame while the phase is
// nonzero.
void RunHyperspaceSequence();

// Puts the phase back as the program starts (tests call it first).
void ResetHyperspaceState();
