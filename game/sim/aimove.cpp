#include "game/sim/aimove.h"

#include "game/sim/ai.h"
#include "game/sim/arrival.h"
#include "lib/platform/notyet.h"

namespace {

// ------------------------------------------------------------------ start routines

void StartNothing() {}
void StartFaceAttacker() { NOT_YET_BUILT(); }
void StartInvertAndPull() { NOT_YET_BUILT(); }
void StartHalfLoop() { NOT_YET_BUILT(); }
void StartWeave() { NOT_YET_BUILT(); }
void StartCruiseToPoint() { NOT_YET_BUILT(); }
void StartFlyRoute() { NOT_YET_BUILT(); }
void StartChasePoint() { NOT_YET_BUILT(); }
void StartFleeFromPoint() { NOT_YET_BUILT(); }
void StartTurnOnAttacker() { NOT_YET_BUILT(); }
void StartKeepFormation() { NOT_YET_BUILT(); }
void StartAttack() { NOT_YET_BUILT(); }  // Pursue, AttackRun, WarheadRun
void StartCorkscrewClimb() { NOT_YET_BUILT(); }
void StartDiveAway() { NOT_YET_BUILT(); }
void StartInvertAndDive() { NOT_YET_BUILT(); }
void StartJink() { NOT_YET_BUILT(); }
void StartEscort() { NOT_YET_BUILT(); }
void StartDock() { NOT_YET_BUILT(); }
void StartHold() { NOT_YET_BUILT(); }  // Hold, HoldStill, LaunchGroup
void StartSteerLevel() { NOT_YET_BUILT(); }
void StartJumpOut() { NOT_YET_BUILT(); }
void StartJumpIn() { NOT_YET_BUILT(); }
void StartBreakAway() { NOT_YET_BUILT(); }
void StartWaitToStart() { NOT_YET_BUILT(); }
void StartAvoidCollision() { NOT_YET_BUILT(); }
void StartTimedHold() { NOT_YET_BUILT(); }

// ------------------------------------------------------------------ step routines

uint8_t StepNeverFinishes() { return 0; }
uint8_t StepFaceAttacker() { NOT_YET_BUILT(); return 0; }
uint8_t StepInvertAndPull() { NOT_YET_BUILT(); return 0; }
uint8_t StepHalfLoop() { NOT_YET_BUILT(); return 0; }
uint8_t StepWeave() { NOT_YET_BUILT(); return 0; }
uint8_t StepCruiseToPoint() { NOT_YET_BUILT(); return 0; }
uint8_t StepFlyRoute() { NOT_YET_BUILT(); return 0; }
uint8_t StepChasePoint() { NOT_YET_BUILT(); return 0; }
uint8_t StepFleeFromPoint() { NOT_YET_BUILT(); return 0; }
uint8_t StepTurnOnAttacker() { NOT_YET_BUILT(); return 0; }
uint8_t StepKeepFormation() { NOT_YET_BUILT(); return 0; }
uint8_t StepPursue() { NOT_YET_BUILT(); return 0; }
uint8_t StepAttackRun() { NOT_YET_BUILT(); return 0; }  // AttackRun, WarheadRun
uint8_t StepUntilTimerEnds() { NOT_YET_BUILT(); return 0; }  // CorkscrewClimb, DiveAway
uint8_t StepInvertAndDive() { NOT_YET_BUILT(); return 0; }
uint8_t StepJink() { NOT_YET_BUILT(); return 0; }
uint8_t StepEscort() { NOT_YET_BUILT(); return 0; }
uint8_t RunDockManeuver() { NOT_YET_BUILT(); return 0; }
uint8_t StepHold() { NOT_YET_BUILT(); return 0; }  // Hold, HoldStill
uint8_t StepSteerLevel() { NOT_YET_BUILT(); return 0; }
uint8_t StepJumpOut() { NOT_YET_BUILT(); return 0; }
uint8_t StepJumpIn() { NOT_YET_BUILT(); return 0; }
uint8_t StepBreakAway() { NOT_YET_BUILT(); return 0; }
uint8_t StepWaitToStart() { NOT_YET_BUILT(); return 0; }
uint8_t StepUntilEndedElsewhere() { NOT_YET_BUILT(); return 0; }  // AvoidCollision, TimedHold
uint8_t StepLaunchGroup() { NOT_YET_BUILT(); return 0; }

constexpr std::array<ManeuverStartRoutine, ManeuverCount> kStartRoutines = {
    StartNothing,         StartFaceAttacker, StartInvertAndPull, StartHalfLoop,       StartWeave,
    StartCruiseToPoint,   StartFlyRoute,     StartChasePoint,    StartFleeFromPoint,  StartTurnOnAttacker,
    StartKeepFormation,   StartAttack,       StartAttack,        StartCorkscrewClimb, StartDiveAway,
    StartInvertAndDive,   StartJink,         StartEscort,        StartDock,           StartHold,
    StartSteerLevel,      StartJumpOut,      StartJumpIn,        StartAttack,         StartBreakAway,
    StartHold,            StartWaitToStart,  StartInvertAndDive, StartAvoidCollision, StartTimedHold,
    StartHold,
};

constexpr std::array<ManeuverStepRoutine, ManeuverCount> kStepRoutines = {
    StepNeverFinishes,  StepFaceAttacker,  StepInvertAndPull, StepHalfLoop,            StepWeave,
    StepCruiseToPoint,  StepFlyRoute,      StepChasePoint,    StepFleeFromPoint,       StepTurnOnAttacker,
    StepKeepFormation,  StepPursue,        StepAttackRun,     StepUntilTimerEnds,      StepUntilTimerEnds,
    StepInvertAndDive,  StepJink,          StepEscort,        RunDockManeuver,         StepHold,
    StepSteerLevel,     StepJumpOut,       StepJumpIn,        StepAttackRun,           StepBreakAway,
    StepHold,           StepWaitToStart,   StepInvertAndDive, StepUntilEndedElsewhere, StepUntilEndedElsewhere,
    StepLaunchGroup,
};

// Base states whose orders fly laps of the route.
bool CountsLaps(uint8_t baseState) { return baseState == 3 || baseState == 5 || baseState == 56; }

}  // namespace

std::array<ManeuverStartRoutine, ManeuverCount> ManeuverStartTable = kStartRoutines;
std::array<ManeuverStepRoutine, ManeuverCount> ManeuverStepTable = kStepRoutines;

void StartManeuver() {
    CraftState* craft = AiContext.craft;
    if (craft == nullptr) return;
    craft->pendingShift = {};
    craft->hitsTaken = 0;
    craft->maneuverPhase = 0;
    if (craft->maneuver < ManeuverCount) ManeuverStartTable[craft->maneuver]();
}

uint8_t StepManeuver() {
    const CraftState* craft = AiContext.craft;
    if (craft == nullptr || craft->maneuver >= ManeuverCount) return 0;
    return ManeuverStepTable[craft->maneuver]();
}

void AdvanceWaypoint() {
    CraftState* craft = AiContext.craft;
    if (craft == nullptr) return;
    const uint16_t group = AiContext.flightGroup;
    uint8_t next = static_cast<uint8_t>(craft->currentWaypoint + 1);
    if (next > 11 || !GroupWaypointSet(group, next)) {
        next = WaypointRoute;
        if (CountsLaps(craft->baseState) && AiContext.orderStep < 3) {
            uint8_t& laps = craft->orderCount[AiContext.orderStep];
            laps = static_cast<uint8_t>(laps + 1);
        }
    }
    craft->currentWaypoint = next;
    craft->targetId = static_cast<uint16_t>(WaypointIdBit + next);
    if (craft->leader == 0xFF && group < MaxFlightGroups) FlightGroupStatus[group].currentWaypoint = craft->targetId;
    UpdateTargetPoint();
}

void ResetManeuverTables() {
    ManeuverStartTable = kStartRoutines;
    ManeuverStepTable = kStepRoutines;
}
