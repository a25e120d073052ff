#include "game/sim/aicond.h"

#include "game/sim/aimove.h"
#include "lib/platform/notyet.h"

namespace {

uint8_t Never() { return 0; }
uint8_t Always() { return 1; }

uint8_t EvadeThreat() { NOT_YET_BUILT(); return 0; }
uint8_t ThreatOver() { NOT_YET_BUILT(); return 0; }
uint8_t ApproachHome() { NOT_YET_BUILT(); return 0; }
uint8_t FireWeapons() { NOT_YET_BUILT(); return 0; }
uint8_t AimTurrets() { NOT_YET_BUILT(); return 0; }
uint8_t AssignTurretTargets() { NOT_YET_BUILT(); return 0; }
uint8_t PointDefence() { NOT_YET_BUILT(); return 0; }
uint8_t FindOrderTarget() { NOT_YET_BUILT(); return 0; }
uint8_t TargetInRange() { NOT_YET_BUILT(); return 0; }
uint8_t TargetLost() { NOT_YET_BUILT(); return 0; }
uint8_t LeaderLost() { NOT_YET_BUILT(); return 0; }
uint8_t DefendLeader() { NOT_YET_BUILT(); return 0; }
uint8_t AssistLeader() { NOT_YET_BUILT(); return 0; }
uint8_t AbortCheck() { NOT_YET_BUILT(); return 0; }
uint8_t EvadeFromBehind() { NOT_YET_BUILT(); return 0; }
uint8_t LeaderRetreating() { NOT_YET_BUILT(); return 0; }
uint8_t CanJumpOut() { NOT_YET_BUILT(); return 0; }
uint8_t LandAtHome() { NOT_YET_BUILT(); return 0; }
uint8_t ExitPointTargeted() { NOT_YET_BUILT(); return 0; }
uint8_t FindProtectedAttacker() { NOT_YET_BUILT(); return 0; }
uint8_t ClaimOrderTarget() { NOT_YET_BUILT(); return 0; }
uint8_t DockTargetLost() { NOT_YET_BUILT(); return 0; }
uint8_t NearTargetPoint() { NOT_YET_BUILT(); return 0; }  // conditions 26 and 29
uint8_t CountDeliveries() { NOT_YET_BUILT(); return 0; }
uint8_t DisableSelf() { NOT_YET_BUILT(); return 0; }
uint8_t HasMatchingWarheads() { NOT_YET_BUILT(); return 0; }
uint8_t JinkAndWatch() { NOT_YET_BUILT(); return 0; }
uint8_t CancelCommand() { NOT_YET_BUILT(); return 0; }
uint8_t TakeCommandedTarget() { NOT_YET_BUILT(); return 0; }
uint8_t CheckCollisionCourse() { NOT_YET_BUILT(); return 0; }
uint8_t HomeAssigned() { NOT_YET_BUILT(); return 0; }
uint8_t DepartureDue() { NOT_YET_BUILT(); return 0; }
uint8_t OrdersComplete() { NOT_YET_BUILT(); return 0; }
uint8_t NextOrder() { NOT_YET_BUILT(); return 0; }
uint8_t FollowLeaderOrder() { NOT_YET_BUILT(); return 0; }
uint8_t SkipToCombatOrder() { NOT_YET_BUILT(); return 0; }
uint8_t ResumeOrder() { NOT_YET_BUILT(); return 0; }
uint8_t GoToArrivalPoint() { NOT_YET_BUILT(); return 0; }
uint8_t HomesFilled() { NOT_YET_BUILT(); return 0; }

constexpr std::array<AiConditionRoutine, AiConditionCount> kRoutines = {
    Never,                  // 0
    StepManeuver,           // 1
    EvadeThreat,            // 2
    ThreatOver,             // 3
    ApproachHome,           // 4
    FireWeapons,            // 5
    AimTurrets,             // 6
    AssignTurretTargets,    // 7
    PointDefence,           // 8
    FindOrderTarget,        // 9
    TargetInRange,          // 10
    TargetLost,             // 11
    LeaderLost,             // 12
    DefendLeader,           // 13
    AssistLeader,           // 14
    AbortCheck,             // 15
    EvadeFromBehind,        // 16
    Always,                 // 17
    PickEscortGroup,        // 18
    LeaderRetreating,       // 19
    CanJumpOut,             // 20
    LandAtHome,             // 21
    ExitPointTargeted,      // 22
    FindProtectedAttacker,  // 23
    ClaimOrderTarget,       // 24
    DockTargetLost,         // 25
    NearTargetPoint,        // 26
    CountDeliveries,        // 27
    DisableSelf,            // 28
    NearTargetPoint,        // 29
    HasMatchingWarheads,    // 30
    JinkAndWatch,           // 31
    ReturnsDone,            // 32
    LaunchesDone,           // 33
    CancelCommand,          // 34
    TakeCommandedTarget,    // 35
    CheckCollisionCourse,   // 36
    HomeAssigned,           // 37
    DepartureDue,           // 38
    OrdersComplete,         // 39
    NextOrder,              // 40
    FollowLeaderOrder,      // 41
    SkipToCombatOrder,      // 42
    ResumeOrder,            // 43
    Never,                  // 44
    GoToArrivalPoint,       // 45
    HomesFilled,            // 46
};

}  // namespace

std::array<AiConditionRoutine, AiConditionCount> AiConditionTable = kRoutines;

uint8_t RunAiCondition(uint8_t number) { return number < AiConditionCount ? AiConditionTable[number]() : 0; }

uint8_t PickEscortGroup() { NOT_YET_BUILT(); return 0; }
uint8_t ReturnsDone() { NOT_YET_BUILT(); return 0; }
uint8_t LaunchesDone() { NOT_YET_BUILT(); return 0; }

void ResetAiConditionTable() { AiConditionTable = kRoutines; }

uint16_t NearestToMount(uint8_t kind1, uint8_t value1, uint8_t join, uint8_t kind2, uint8_t value2) {
    NOT_YET_BUILT();
    (void)kind1;
    (void)value1;
    (void)join;
    (void)kind2;
    (void)value2;
    return 0xFFFF;
}
