/*
 * Maps each AI state number to a byte program through kPrograms and GetAiProgram. Every program
 * begins with a waypoint selector and a maneuver number and ends with a 0 byte. Most programs are
 * constant, and several states share one array. The programs for states 50 and 52 are mutable
 * arrays whose transition byte SetOrderStartTransition patches and ResetAiPrograms resets. Because
 * kPrograms holds pointers into those arrays, a patch shows through GetAiProgram at once, for
 * every craft in that state, until the next reset.
 */
#include "game/sim/aistates.h"

#include <array>
#include <cstddef>

#include "game/sim/ai.h"
#include "game/sim/aimove.h"

namespace {

// These short aliases for the selector values and NextStateSaved keep the table rows compact.
constexpr uint8_t C = SelectCurrentWaypoint;
constexpr uint8_t K = SelectKeep;
constexpr uint8_t S = NextStateSaved;

// Maneuver numbers, short.
enum : uint8_t {
    // These names are unscoped but file-local, so short names such as None and Hold exist only
    // inside this file.
    None = ManeuverNone,
    CruiseToPoint = ManeuverCruiseToPoint,
    FlyRoute = ManeuverFlyRoute,
    ChasePoint = ManeuverChasePoint,
    KeepFormation = ManeuverKeepFormation,
    Pursue = ManeuverPursue,
    AttackRun = ManeuverAttackRun,
    Escort = ManeuverEscort,
    Dock = ManeuverDock,
    Hold = ManeuverHold,
    SteerLevel = ManeuverSteerLevel,
    JumpOut = ManeuverJumpOut,
    JumpIn = ManeuverJumpIn,
    WarheadRun = ManeuverWarheadRun,
    HoldStill = ManeuverHoldStill,
    WaitToStart = ManeuverWaitToStart,
    BreakOff = ManeuverBreakOff,
    TimedHold = ManeuverTimedHold,
    LaunchGroup = ManeuverLaunchGroup,
};

// Used for states 0, 1, 2 and 65, and returned by GetAiProgram for any state out of range.
constexpr uint8_t kEmpty[] = {C, None, 0};
constexpr uint8_t kRoute[] = {C, FlyRoute, 38, 45, 39, 45, 40, S, 43, S, 1, 3, 6, 0, 15, 45, 22, 45, 0};
constexpr uint8_t kRouteWing[] = {C, KeepFormation, 41, S, 1, 4, 12, 3, 6, 0, 15, 45, 19, 46, 0};
constexpr uint8_t kEvade[] = {C, FlyRoute, 38, 47, 39, 47, 40, S, 43, S, 36, 3, 1, 3, 2, 0, 3, 3, 6, 0, 15, 47,
                              22, 47, 0};
constexpr uint8_t kEvadeWing[] = {C, KeepFormation, 41, S, 36, 4, 1, 4, 12, 3, 2, 0, 3, 4, 6, 0, 15, 47, 19, 48, 0};
// Shared by states 7, 8, 9 and 19, so an edit here changes all four.
constexpr uint8_t kAttack[] = {C, FlyRoute, 38, 47, 39, 47, 40, S, 43, S, 36, 7, 1, 7, 9, 10, 42, S, 2, 0, 3, 7, 6, 0,
                               15, 47, 34, 13, 0};
constexpr uint8_t kPursue[] = {K, Pursue, 38, 47, 43, S, 30, 12, 1, 10, 16, 0, 11, 7, 10, 11, 5, 0, 6, 0, 15, 47,
                               34, 13, 35, 7, 0};
constexpr uint8_t kAttackRun[] = {K, AttackRun, 38, 47, 43, S, 36, 11, 5, 0, 1, 11, 31, 0, 11, 7, 6, 0, 7, 0, 15, 47,
                                  34, 13, 35, 7, 0};
constexpr uint8_t kWarheadRun[] = {K, WarheadRun, 38, 47, 43, S, 36, 12, 5, 0, 1, 12, 31, 0, 11, 7, 6, 0, 7, 0,
                                   15, 47, 34, 13, 35, 7, 0};
constexpr uint8_t kBreakOff[] = {K, BreakOff, 1, 7, 0};
constexpr uint8_t kAttackWing[] = {C, KeepFormation, 41, S, 36, 14, 1, 14, 12, 7, 13, 15, 14, 15, 2, 0, 3, 14, 6, 0,
                                   15, 47, 19, 48, 34, 18, 0};
constexpr uint8_t kPursueWing[] = {K, Pursue, 41, S, 30, 12, 1, 15, 11, 14, 10, 16, 2, 0, 3, 14, 6, 0, 15, 47, 34, 18,
                                   35, 14, 0};
constexpr uint8_t kAttackRunWing[] = {K, AttackRun, 41, S, 36, 16, 1, 14, 11, 14, 5, 0, 6, 0, 7, 0, 15, 47, 34, 18,
                                      35, 14, 0};
constexpr uint8_t kWarheadRunWing[] = {K, WarheadRun, 41, S, 36, 17, 1, 14, 16, 0, 11, 14, 6, 0, 7, 0, 15, 47, 34, 18,
                                       35, 14, 0};
constexpr uint8_t kBreakOffWing[] = {K, BreakOff, 6, 0, 1, 14, 0};
constexpr uint8_t kEscort[] = {K, Escort, 38, 47, 43, S, 36, 20, 18, 47, 1, 20, 23, 21, 2, 0, 3, 20, 6, 0, 15, 47,
                               34, 23, 0};
constexpr uint8_t kEscortPursue[] = {K, Pursue, 43, S, 1, 21, 16, 0, 11, 20, 10, 22, 5, 0, 6, 0, 15, 47, 34, 23,
                                     35, 20, 0};
constexpr uint8_t kEscortRun[] = {K, AttackRun, 43, S, 36, 22, 5, 0, 1, 22, 11, 20, 6, 0, 15, 47, 34, 23, 35, 20, 0};
constexpr uint8_t kEscortBreakOff[] = {K, BreakOff, 6, 0, 1, 20, 0};
constexpr uint8_t kEscortWing[] = {C, KeepFormation, 41, S, 36, 24, 1, 24, 12, 20, 13, 25, 14, 25, 2, 0, 3, 24, 6, 0,
                                   15, 47, 19, 48, 34, 27, 0};
constexpr uint8_t kEscortWingPursue[] = {K, Pursue, 41, S, 1, 25, 11, 24, 10, 26, 2, 0, 3, 24, 6, 0, 15, 47, 34, 27,
                                         35, 24, 0};
constexpr uint8_t kEscortWingRun[] = {K, AttackRun, 41, S, 36, 26, 1, 24, 11, 24, 5, 0, 6, 0, 15, 47, 34, 27, 35, 24, 0};
constexpr uint8_t kEscortWingBreakOff[] = {K, BreakOff, 6, 0, 1, 24, 0};
// Serves states 28 through 34 and state 68, so an edit here changes all of them.
constexpr uint8_t kErrand[] = {K, HoldStill, 15, 47, 38, 47, 39, 47, 40, S, 43, S, 24, 35, 42, S, 31, 0, 6, 0, 0};
constexpr uint8_t kDock[] = {K, Dock, 15, 47, 43, S, 1, 36, 25, 36, 6, 0, 0};
constexpr uint8_t kErrandSeek[] = {K, ChasePoint, 15, 47, 38, 47, 39, 47, 40, S, 43, S, 24, 35, 26, 28, 1, 0, 36, 36,
                                   31, 0, 6, 0, 0};
constexpr uint8_t kToLaunchPoint[] = {C, CruiseToPoint, 38, 45, 39, 45, 40, S, 1, 0, 45, 38, 6, 0, 15, 45, 0};
constexpr uint8_t kLaunch[] = {K, LaunchGroup, 38, 45, 39, 45, 40, S, 1, 38, 6, 0, 15, 45, 0};
// The only program whose first byte is SelectWaypoint12.
constexpr uint8_t kToSupplyPoint[] = {SelectWaypoint12, FlyRoute, 15, 47, 38, 47, 36, 39, 29, 40, 1, 0, 31, 0, 6, 0, 0};
constexpr uint8_t kAwaitSupply[] = {K, Hold, 15, 47, 1, 0, 27, 0, 12, 40, 39, 47, 40, S, 6, 0, 0};
constexpr uint8_t kToSupplyPointWing[] = {C, KeepFormation, 15, 47, 12, 39, 6, 0, 38, 47, 29, 40, 1, 0, 31, 0, 0};
// Serves states 42 and 43.
constexpr uint8_t kAwaitRepair[] = {K, Hold, 28, 0, 27, 0, 12, 42, 39, 47, 40, S, 0};
constexpr uint8_t kWait[] = {K, HoldStill, 2, 0, 3, 44, 0};
constexpr uint8_t kRetreatLeader[] = {K, CruiseToPoint, 20, 51, 1, 45, 36, 45, 4, 49, 0};
constexpr uint8_t kRetreatWing[] = {K, KeepFormation, 12, 45, 1, 48, 20, 51, 0};
constexpr uint8_t kHome[] = {K, CruiseToPoint, 20, 51, 1, 47, 4, 49, 46, 51, 36, 47, 31, 0, 3, 47, 6, 0, 0};
constexpr uint8_t kHomeWing[] = {K, KeepFormation, 1, 48, 31, 0, 3, 48, 20, 51, 12, 47, 6, 0, 0};
constexpr uint8_t kLand[] = {K, SteerLevel, 21, 47, 1, 49, 0};
// kJumpNow and kJumpOrder are the only programs that start with SelectWaypoint13IfSet.
constexpr uint8_t kJumpNow[] = {SelectWaypoint13IfSet, JumpOut, 1, 0, 0};
constexpr uint8_t kJumpOrder[] = {SelectWaypoint13IfSet, JumpOut, 37, 55, 1, 0, 6, 0, 0};
constexpr uint8_t kJumpOrderWing[] = {K, KeepFormation, 37, 55, 12, 53, 1, 0, 6, 0, 8, 0, 20, 53, 0};
constexpr uint8_t kJumpHold[] = {K, HoldStill, 6, 0, 8, 0, 0};
// Serves states 56 and 60 through 63; kHoldThenJump below serves states 58 and 59.
constexpr uint8_t kRouteThenJump[] = {C, FlyRoute, 15, 53, 38, 53, 39, 53, 40, S, 43, S, 1, 0, 6, 0, 7, 0, 8, 0,
                                      22, 53, 0};
constexpr uint8_t kRouteThenJumpWing[] = {C, KeepFormation, 15, 53, 41, S, 12, 56, 1, 0, 6, 0, 7, 0, 8, 0, 20, 53, 0};
constexpr uint8_t kHoldThenJump[] = {K, HoldStill, 15, 53, 38, 53, 39, 53, 40, S, 6, 0, 7, 0, 8, 0, 0};
constexpr uint8_t kJumpWait[] = {K, HoldStill, 15, 53, 6, 0, 8, 0, 0};
constexpr uint8_t kTimedHold[] = {K, TimedHold, 15, 47, 38, 47, 6, 0, 8, 0, 12, 66, 39, 47, 40, S, 0};
constexpr uint8_t kHalted[] = {K, HoldStill, 44, 0, 0};

// The programs whose single transition the finishing maneuver completes.
std::array<uint8_t, 5> launchedProgram = {K, WaitToStart, 1, 0, 0};
// Unlike the other programs, these two are not const: SetOrderStartTransition and ResetAiPrograms
// rewrite byte 3, while the other four bytes stay fixed.
std::array<uint8_t, 5> arrivingProgram = {K, JumpIn, 1, 0, 0};

// Indexed by state number. The initializer names states 0 through 68, so a new state counted in
// AiStateCount needs its own entry here; an element left out would be a null pointer, and
// GetAiProgram would return it unchanged.
const std::array<const uint8_t*, AiStateCount> kPrograms = {
    kEmpty,             // 0
    kEmpty,             // 1
    kEmpty,             // 2
    kRoute,             // 3
    kRouteWing,         // 4
    kEvade,             // 5
    kEvadeWing,         // 6
    kAttack,            // 7
    kAttack,            // 8
    kAttack,            // 9
    kPursue,            // 10
    kAttackRun,         // 11
    kWarheadRun,        // 12
    kBreakOff,          // 13
    kAttackWing,        // 14
    kPursueWing,        // 15
    kAttackRunWing,     // 16
    kWarheadRunWing,    // 17
    kBreakOffWing,      // 18
    kAttack,            // 19
    kEscort,            // 20
    kEscortPursue,      // 21
    kEscortRun,         // 22
    kEscortBreakOff,    // 23
    kEscortWing,        // 24
    kEscortWingPursue,  // 25
    kEscortWingRun,     // 26
    kEscortWingBreakOff,  // 27
    kErrand,            // 28
    kErrand,            // 29
    kErrand,            // 30
    kErrand,            // 31
    kErrand,            // 32
    kErrand,            // 33
    kErrand,            // 34
    kDock,              // 35
    kErrandSeek,        // 36
    kToLaunchPoint,     // 37
    kLaunch,            // 38
    kToSupplyPoint,     // 39
    kAwaitSupply,       // 40
    kToSupplyPointWing,  // 41
    kAwaitRepair,       // 42
    kAwaitRepair,       // 43
    kWait,              // 44
    kRetreatLeader,     // 45
    kRetreatWing,       // 46
    kHome,              // 47
    kHomeWing,          // 48
    kLand,              // 49
    launchedProgram.data(),  // 50
    kJumpNow,           // 51
    arrivingProgram.data(),  // 52
    kJumpOrder,         // 53
    kJumpOrderWing,     // 54
    kJumpHold,          // 55
    kRouteThenJump,     // 56
    kRouteThenJumpWing,  // 57
    kHoldThenJump,      // 58
    kHoldThenJump,      // 59
    kRouteThenJump,     // 60
    kRouteThenJump,     // 61
    kRouteThenJump,     // 62
    kRouteThenJump,     // 63
    kJumpWait,          // 64
    kEmpty,             // 65
    kTimedHold,         // 66
    kHalted,            // 67
    kErrand,            // 68
};

// Offset of the next-state byte of the single transition.
constexpr size_t kStartTransitionByte = 3;

}  // namespace

// Never gives null for an out-of-range state; such a state gets kEmpty.
const uint8_t* GetAiProgram(uint8_t state) { return state < AiStateCount ? kPrograms[state] : kEmpty; }

void SetOrderStartTransition(uint8_t state, uint8_t next) {
    // A next state outside the table is ignored, and the program stays as it was.
    if (next >= AiStateCount) return;
    // Any state other than the launched or arriving one changes nothing. A patch persists across
    // calls and applies to every craft in that state.
    if (state == AiStateLaunched) launchedProgram[kStartTransitionByte] = next;
    if (state == AiStateArriving) arrivingProgram[kStartTransitionByte] = next;
}

void ResetAiPrograms() {
    // Sets both transitions to NextStateNone, so no earlier patch stays in effect.
    launchedProgram[kStartTransitionByte] = NextStateNone;
    arrivingProgram[kStartTransitionByte] = NextStateNone;
}
