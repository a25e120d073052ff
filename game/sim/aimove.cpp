/*
 * Runs the AI maneuvers: each maneuver number picks a start routine and a step routine.
 * StartManeuver clears the pending shift, hits taken and phase, then runs the start routine once.
 * StepManeuver then runs the step routine on each call and answers 1 when the maneuver has
 * finished. Both kinds of routine work on the craft of the global AI context through Craft() and
 * Self(). They write heading, pitch and roll controller targets, throttle, the two timers and a
 * pendingShift vector, and shared helpers such as SteerToPoint, AimAndLead and LeadPoint turn a
 * target point into those targets. Docking runs in four phases (approach, align, hold with rearm
 * steps and then the errand, depart).
 */
#include "game/sim/aimove.h"

#include <algorithm>
#include <cstring>

#include "game/flight/filmplay.h"
#include "game/flight/flightglobals.h"
#include "game/flight/instruments.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/msgbuild.h"
#include "game/render/random.h"
#include "game/render/shape.h"
#include "game/sim/ai.h"
#include "game/sim/aistates.h"
#include "game/sim/arrival.h"
#include "game/sim/explode.h"
#include "game/sim/goals.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "game/sound/effects.h"

// ------------------------------------------------------------------ tables

const std::array<uint16_t, 9> ArrivalSpeedTable = {3600, 3600, 3600, 3600, 3600, 3600, 1800, 1800, 1800};

namespace {

// Index a walks a 3×3×3 grid: a % 3 picks the sideways step, a / 3 % 3 and a / 9 pick the two
// kAlong steps. For example, a = 13 gives 0, 0, 0, the centre of the grid.
constexpr std::array<EscortOffsetEntry, EscortOffsetCount> BuildEscortOffsets() {
    std::array<EscortOffsetEntry, EscortOffsetCount> table{};
    constexpr int16_t kSide[3] = {-3072, 0, 3072};
    constexpr int16_t kAlong[3] = {3072, 0, -3072};  // forward and up
    for (int a = 0; a < EscortOffsetCount; ++a) table[a] = {kSide[a % 3], kAlong[a / 9], kAlong[a / 3 % 3]};
    return table;
}

}  // namespace

const std::array<EscortOffsetEntry, EscortOffsetCount> EscortOffsetTable = BuildEscortOffsets();

// An amountA past the table falls back to the middle entry, EscortOffsetCount / 2, instead of
// reading out of range.
const EscortOffsetEntry& EscortOffsetFor(uint8_t amountA) {
    return EscortOffsetTable[amountA < EscortOffsetCount ? amountA : EscortOffsetCount / 2];
}

// Scales a craft type's warheadsPerMount by a loadout code in RearmStep. Code 0 gives a cap of 0,
// which RearmStep raises to 1, and code 5, used for the second mount, gives the full 0xFFFF
// factor.
const std::array<Frac16, 8> RearmCapFactorTable = {0, 0x4000, 0x8000, 0xFFFF, 0xC000, 0xFFFF, 0xC000, 0xFFFF};

namespace {

// ------------------------------------------------------------------ constants

constexpr uint16_t kTicksPerSecond = 236;
// Both the heading and the pitch controller report state 3 once they are on target;
// RolledAndPitched and the half loop wait for it.
constexpr uint16_t kReached = 3;      // heading and pitch controllers: target reached
constexpr uint8_t kRollReached = 4;   // the roll controller's "reached"
constexpr uint8_t kStatusLeaving = 5;  // accelerating out through hyperspace
constexpr uint8_t kStatusArriving = 6;
// The same speed as the first six entries of ArrivalSpeedTable, so a craft starting an arrival
// flies at the speed of its early phases.
constexpr uint16_t kHyperspaceSpeed = 3600;
constexpr uint8_t kLastArrivalPhase = 8;
constexpr uint8_t kJumpedOutText = 97;
constexpr uint8_t kCapturedText = 101;
constexpr uint8_t kErrandDoneText = 119;
constexpr uint8_t kDockedText = 181;
constexpr uint8_t kDockingSound = 39;
// 2 seconds at 236 ticks a second between rearm steps.
constexpr uint16_t kRearmInterval = 472;
// 6 seconds: the hold restarts at this length each time a rearm step changes something.
constexpr uint16_t kRearmHold = 1416;
constexpr uint8_t kFullCharge = 127;
// 5 seconds between launching one craft of a group and moving to the next.
constexpr uint16_t kLaunchWait = 1180;
constexpr int32_t kLaunchLift = 1500;
constexpr uint8_t kLargeCraftClass = 4;
constexpr uint16_t kLargeEscortRadius = 3000;
// The object type whose craft type a player may load with 99 warheads a
// mount when rearmed.
constexpr uint8_t kHeavyLoadObjectType = 12;

// Neither helper checks the context; callers need AiContext.craft set and AiContext.slot valid, as
// StartManeuver and StepManeuver check before dispatching.
CraftState& Craft() { return *AiContext.craft; }
ObjectSlot& Self() { return ObjectTable[AiContext.slot]; }

// The order the context craft carries out, or a blank one.
const FlightGroupOrder& Order() {
    // A static blank order, so a reference can be returned even when the craft has no current
    // order.
    static const FlightGroupOrder kNone{};
    const FlightGroupOrder* order = CurrentAiOrder();
    return order != nullptr ? *order : kNone;
}

// Converts the current order's throttle code into a throttle fraction.
Frac16 OrderThrottle() { return ThrottleForCode(Order().throttle); }

// Each axis is worked in 64 bits and then passed through Wrap32, so the subtraction itself cannot
// overflow int32.
WorldVec Difference(const WorldVec& to, const WorldVec& from) {
    return {Wrap32(int64_t{to.x} - from.x), Wrap32(int64_t{to.y} - from.y), Wrap32(int64_t{to.z} - from.z)};
}

WorldVec Sum(const WorldVec& a, const WorldVec& b) {
    return {Wrap32(int64_t{a.x} + b.x), Wrap32(int64_t{a.y} + b.y), Wrap32(int64_t{a.z} + b.z)};
}

// Negates in unsigned arithmetic, so INT32_MIN gives 0x80000000 instead of overflowing.
uint32_t Magnitude(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

// Three magnitudes of up to 2^31 each can exceed 32 bits, so the sum is kept in 64 bits.
uint64_t ManhattanLength(const WorldVec& v) {
    return uint64_t{Magnitude(v.x)} + Magnitude(v.y) + Magnitude(v.z);
}

// ------------------------------------------------------------------ controllers

void HeadingToward(Angle16 heading, Frac16 scale) {
    // SetHeadingCommand then either snaps to this heading or starts the controller turning.
    Craft().headingController.target = heading;
    SetHeadingCommand(scale);
}

// Unlike InvertAndPullTo, extra is cleared here, so the pitch controller takes the direct way to
// the target.
void PitchToward(Angle16 pitch, Frac16 scale = 0xFFFF) {
    CraftState& c = Craft();
    c.pitchController.target = pitch;
    c.pitchController.extra = 0;
    c.pitchController.scaleB = scale;
    // Equal or lower targets pick state 1. For example, a target of 0x5000 with the command at
    // 0x4000 picks state 2.
    c.pitchController.state = pitch > c.pitchCommand ? 2 : 1;
}

void RollTo(Angle16 roll, Frac16 scale = 0xFFFF) {
    AttitudeController& r = Craft().rollController;
    // State 1 rolls toward target; the controller reports kRollReached (4) when done.
    r.state = 1;
    r.scaleB = scale;
    r.target = roll;
}

// The roll controller keeps rolling (state 3) the way the target's sign
// says.
void KeepRolling(uint16_t target) {
    // Used with a random draw as target, so the roll direction is random. StepWeave reverses it by
    // flipping the top bit.
    AttitudeController& r = Craft().rollController;
    r.state = 3;
    r.scaleB = 0xFFFF;
    r.target = target;
}

// State 0 on all three controllers leaves the attitude where it is.
void ControllersIdle() {
    CraftState& c = Craft();
    c.rollController.state = 0;
    c.pitchController.state = 0;
    c.headingController.state = 0;
}

void NoClimb() {
    Craft().climbCommand = 0;
    Craft().descentCommand = 0;
}

// Pitch target level: state 2 when the nose is above level, 1 below, 3 when
// level.
void PitchLevel() {
    CraftState& c = Craft();
    AttitudeController& p = c.pitchController;
    p.target = 0x4000;
    p.extra = 0;
    p.scaleB = 0xFFFF;
    // For example, a pitch command of 0x3000 is below 0x4000 and gives state 2; exactly 0x4000 is
    // already level and marks the controller reached.
    p.state = c.pitchCommand < 0x4000 ? 2 : c.pitchCommand > 0x4000 ? 1 : kReached;
}

// Roll inverted and pull through to `pitch` over the top.
void InvertAndPullTo(Angle16 pitch) {
    CraftState& c = Craft();
    // Rolls to 0x8000 while the heading controller stops, and pitch uses extra = 1 with state 2.
    RollTo(0x8000);
    c.headingController.state = 0;
    c.pitchController.target = pitch;
    c.pitchController.extra = 1;
    c.pitchController.state = 2;
    c.pitchController.scaleB = 0xFFFF;
}

uint8_t RolledAndPitched() {
    const CraftState& c = Craft();
    // Serves as the completion test of the invert maneuvers and of the half loop's last phase.
    return c.rollController.state == kRollReached && c.pitchController.state == kReached;
}

// The heading of the slot's last attacker, or the craft's own when none.
Angle16 AttackerHeading() {
    // The attacker id is checked with IsNoObject before the lookup; a missing slot also falls back
    // to the craft's own heading.
    const ObjectSlot* attacker = IsNoObject(Craft().lastAttacker) ? nullptr : GetObjectSlot(Craft().lastAttacker);
    return attacker != nullptr ? attacker->heading : Self().heading;
}

void ReaimLater() {
    // The skill class is held to 2 so the table index stays in range, and the table value in
    // seconds is multiplied by 236 ticks.
    Craft().shortTimer = static_cast<uint16_t>(ReaimIntervalTable[std::min<uint16_t>(AiContext.skillClass, 2)] *
                                               kTicksPerSecond);
}

// Throttle toward the speed of a craft flown alongside: 50 units of
// throttle per unit of speed difference, held within 0..0xFFFF.
void MatchSpeed(uint16_t otherSpeed) {
    CraftState& c = Craft();
    // For example, another craft at speed 300 and this one at 280 give +1000, so a throttle of
    // 0xF000 becomes 0xF3E8. The clamp keeps a large difference from wrapping past 0 or 0xFFFF.
    const int32_t change = (int32_t{otherSpeed} - Self().speed) * 50;
    c.throttle = static_cast<Frac16>(std::clamp<int32_t>(int32_t{c.throttle} + change, 0, 0xFFFF));
}

// Fly as `slot` flies: its heading with the follow scale, its pitch and
// (when `roll`) its roll.
void FlyAlongside(const ObjectSlot& other, const CraftState& otherCraft, bool roll) {
    CraftState& c = Craft();
    ObjectSlot& self = Self();
    // When the other craft's heading controller is turning (state 2), its target is followed
    // instead of its current heading, so the follower turns with it.
    if (otherCraft.headingController.state == 2) {
        HeadingToward(otherCraft.headingController.target, FollowScale());
    } else if (other.heading != self.heading) {
        HeadingToward(other.heading, FollowScale());
    }
    // Within 0x400 the pitch is copied outright and the controller stopped; otherwise the pitch
    // controller steers toward it.
    if (FoldedDifference(c.pitchCommand, otherCraft.pitchCommand) < 0x400) {
        c.pitchCommand = otherCraft.pitchCommand;
        c.pitchController.state = 0;
    } else {
        PitchToward(otherCraft.pitchCommand);
    }
    if (!roll) return;
    // The roll is copied directly when close, with orientStale set just as SetHeadingCommand does
    // when it writes a heading directly.
    if (FoldedDifference(self.roll, other.roll) < 0x400) {
        self.roll = other.roll;
        self.orientStale = 1;
        c.rollController.state = 0;
    } else {
        RollTo(other.roll);
    }
}

// The state the group's first order starts in, for a leader or a wingman:
// where an arriving or launched craft goes next.
uint8_t OrderStartState() {
    // A group with no first order uses code 0.
    const FlightGroupOrder* first = GetGroupOrder(AiContext.flightGroup, 0);
    const uint8_t code = first != nullptr ? first->code : 0;
    // A leader value of 0xFF marks the craft as its group's leader.
    return Craft().leader == 0xFF ? OrderLeaderState(code) : OrderWingmanState(code);
}

// Enters `slot`'s AI state (already written) with the context kept.
void EnterStateOf(uint16_t slot) {
    // SetAiContext switches the global context to the other slot; the whole record is saved and
    // put back, and CurrentCraftState is re-pointed at the restored craft.
    const AiContextRecord saved = AiContext;
    SetAiContext(slot);
    EnterAiState();
    AiContext = saved;
    CurrentCraftState = AiContext.craft;
}

// The player's side captured craft slot t: the tally of its craft type.
void CountCapture(uint16_t t) {
    const uint8_t craftType = CraftStates[t].craftType;
    // Object types of 69 and above and craft types past the table are not tallied.
    if (ObjectTable[t].objectType >= 69 || craftType >= CraftTypeCount) return;
    uint8_t& tally = CapturesByCraftType[craftType];
    // The tally saturates at 255 instead of wrapping to 0.
    if (tally < 255) ++tally;
}

// ------------------------------------------------------------------ start routines

void StartNothing() {}

void StartFaceAttacker() {
    // 3540 ticks is 15 seconds of turning to face the attacker.
    AimAgainstAttacker(AiContext.slot);
    Craft().maneuverTimer = 3540;
}

void StartInvertAndPull() { InvertAndPullTo(0x4000); }

// Levels roll and pitch at full throttle; StepHalfLoop waits for the level pitch before pulling
// over the top.
void StartHalfLoop() {
    CraftState& c = Craft();
    c.throttle = 0xFFFF;
    RollTo(0);
    c.headingController.state = 0;
    PitchLevel();
    c.maneuverTimer = 0;
}

void StartWeave() {
    CraftState& c = Craft();
    // Aims half a turn from the attacker's heading and starts a random roll for 20 seconds, with
    // the first swing after 472 ticks (2 seconds).
    HeadingToward(Wrap16(AttackerHeading() + 0x8000), TurnScaleA());
    const uint16_t direction = GetRandom();
    KeepRolling(direction);
    c.maneuverTimer = 4720;
    c.shortTimer = 472;
}

void StartCruiseToPoint() {
    SteerToPoint(0, 1);
    const Frac16 throttle = OrderThrottle();
    // A throttle code that maps to 0 is taken as full throttle here.
    Craft().throttle = throttle == 0 ? 0xFFFF : throttle;
}

void StartFlyRoute() {
    LevelOff();
    // Only steers toward the point while the roll value lies below 0x8000; LevelOff has already
    // started rolling back to 0.
    if (Self().roll < 0x8000) SteerToPoint(0, 1);
    Craft().throttle = OrderThrottle();
    Craft().shortTimer = kTicksPerSecond;
}

void StartChasePoint() {
    SteerToPoint(0, 0);
    Craft().throttle = 0xFFFF;
    // 1180 ticks (5 seconds) until StepChasePoint refreshes the target point.
    Craft().shortTimer = 1180;
}

void StartFleeFromPoint() {
    LevelOff();
    // Offset 0x8000 points the heading half a turn from the point's direction.
    if (Self().roll < 0x8000) SteerToPoint(0x8000, 1);
}

void StartTurnOnAttacker() {
    CraftState& c = Craft();
    // The last attacker becomes the target to steer at for 1888 ticks (8 seconds).
    c.targetId = c.lastAttacker;
    SteerToPoint(0, 1);
    c.throttle = 0xFFFF;
    c.maneuverTimer = 1888;
}

void StartAttack() { Craft().throttle = 0xFFFF; }  // Pursue, AttackRun, WarheadRun

void StartCorkscrewClimb() {
    CraftState& c = Craft();
    c.throttle = 0xFFFF;
    const uint16_t direction = GetRandom();
    KeepRolling(direction);
    // The pitch target falls between 0x1001 and 0x2000, and the timer between 3 and 6 seconds (708
    // to 1416 ticks).
    const uint16_t pitch = GetRandom() & 0xFFF;
    PitchToward(Wrap16(0x2000 - pitch));
    NoClimb();
    const uint16_t seconds = (GetRandom() & 3) + 3;
    c.maneuverTimer = seconds * kTicksPerSecond;
}

void StartDiveAway() {
    CraftState& c = Craft();
    c.throttle = 0xFFFF;
    c.climbCommand = 0;
    const uint16_t pitch = GetRandom() & 0xFFF;
    // The pitch target falls between 0x5800 and 0x67FF, and the dive lasts 5 seconds.
    PitchToward(Wrap16(0x5800 + pitch));
    c.maneuverTimer = 1180;
}

void StartInvertAndDive() {
    // The pull ends at a random pitch between 0x4000 and 0x7FFF.
    const uint16_t pitch = GetRandom() & 0x3FFF;
    InvertAndPullTo(Wrap16(0x4000 + pitch));
}

void StartJink() {
    Craft().throttle = 0xFFFF;
    Craft().maneuverTimer = 4720;
    // The discarded draw advances the generator, so SideStep's draws come one later.
    GetRandom();
    SideStep();
}

void StartDock() { Craft().maneuverPhase = 0; }

void StartHold() {  // Hold, HoldStill, LaunchGroup
    ControllersIdle();
    Craft().throttle = 0;
}

void StartSteerLevel() { SteerToPoint(0, 1); }

void StartJumpOut() {
    SteerToPoint(0, 1);
    Craft().throttle = 0xFFFF;
    Craft().maneuverPhase = 0;
}

void StartJumpIn() {
    CraftState& c = Craft();
    // Status 6 marks an arriving craft; it starts at hyperspace speed, and StepJumpIn lowers that
    // speed by phase.
    c.status = kStatusArriving;
    Self().speed = kHyperspaceSpeed;
    c.maneuverPhase = 0;
    c.shortTimer = kTicksPerSecond;
    // WaypointIdBit with no number added is waypoint 0 in AdvanceWaypoint's numbering.
    c.targetId = WaypointIdBit;
    UpdateTargetPoint();
    // 2596 ticks (11 seconds) is the longest a leader's arrival lasts.
    c.maneuverTimer = 2596;
    // The handled list is empty while a craft arrives: its first entry
    // keeps the decision reload for the end of the arrival.
    c.handled[0] = static_cast<uint16_t>(c.decisionReload);
    // StepJumpIn restores the saved value from handled[0] when the arrival ends.
    c.decisionReload = 59;
}

void StartBreakAway() {
    // 15 seconds of turning away, re-aimed at each ReaimLater interval.
    AimAwayFromAttacker(AiContext.slot);
    Craft().maneuverTimer = 3540;
}

// 2360 ticks, 10 seconds, before StepWaitToStart moves on.
void StartWaitToStart() { Craft().maneuverTimer = 2360; }

void StartAvoidCollision() {
    CraftState& c = Craft();
    // Avoids for 15 to 22 seconds (3540 to 5192 ticks), turning toward the heading target already
    // set and restarting pitch toward its own current target.
    const uint16_t seconds = (GetRandom() & 7) + 15;
    c.shortTimer = static_cast<uint16_t>(seconds * kTicksPerSecond);
    SetHeadingCommand(TurnScaleA());
    PitchToward(c.pitchController.target);
}

void StartTimedHold() {
    // amountA counts 5-second units; for example, amountA 3 holds for 3540 ticks.
    Craft().maneuverTimer = int32_t{Order().amountA} * 1180;
    ControllersIdle();
    Craft().throttle = 0;
}

// ------------------------------------------------------------------ step routines

uint8_t StepNeverFinishes() { return 0; }

uint8_t StepFaceAttacker() {
    // The short timer is the ReaimLater interval, so the aim is refreshed until the 15 seconds run
    // out.
    if (Craft().maneuverTimer == 0) return 1;
    if (Craft().shortTimer == 0) AimAgainstAttacker(AiContext.slot);
    return 0;
}

uint8_t StepBreakAway() {
    if (Craft().maneuverTimer == 0) return 1;
    if (Craft().shortTimer == 0) AimAwayFromAttacker(AiContext.slot);
    return 0;
}

uint8_t StepHalfLoop() {
    CraftState& c = Craft();
    AttitudeController& p = c.pitchController;
    // Phase 0 waits for level pitch, phase 1 for the pull over the top, and phase 2 for the roll
    // and pitch back to level.
    switch (c.maneuverPhase) {
        case 0:
            if (p.state == kReached) {
                p.state = 1;  // nose up, over the top
                p.target = 0x4000;
                p.extra = 1;
                p.scaleB = 0xFFFF;
                c.maneuverPhase = 1;
            }
            return 0;
        case 1:
            if (p.state == kReached) {
                RollTo(0);
                c.headingController.state = 0;
                c.maneuverPhase = 2;
            }
            return 0;
        default: return RolledAndPitched();
    }
}

uint8_t StepWeave() {
    CraftState& c = Craft();
    if (c.maneuverTimer == 0) {
        // Marks the roll reached so the endless KeepRolling state stops.
        c.rollController.state = kRollReached;
        return 1;
    }
    // Every 944 ticks (4 seconds) the heading target swings half a turn and the roll target's top
    // bit flips, reversing the roll direction KeepRolling goes by.
    if (c.shortTimer == 0) {
        c.headingController.target = Wrap16(c.headingController.target + 0x8000);
        c.headingController.state = 1;
        c.shortTimer = 944;
        c.rollController.target ^= 0x8000;
    }
    return 0;
}

uint8_t StepCruiseToPoint() {
    // Re-aims every step, so the point and the order throttle are always current.
    StartCruiseToPoint();
    return 0;
}

uint8_t StepFlyRoute() {
    CraftState& c = Craft();
    const bool large = Self().slotClass == kLargeCraftClass;
    // A waypoint counts as reached within 0x1000, or 0x2000 for slot class 4.
    if (GetAiTargetDistance() < (large ? 0x2000u : 0x1000u)) AdvanceWaypoint();
    // Re-steers once a second; the roll is levelled only once the heading is reached.
    if (c.shortTimer == 0) {
        SteerToPoint(0, 1);
        c.shortTimer = kTicksPerSecond;
        if (c.headingController.state == kReached && Self().roll != 0) RollTo(0);
    }
    // Large craft stop to turn.
    const bool turning = c.headingController.state == 2 &&
                         FoldedDifference(Self().heading, c.headingController.target) >= 0x1000;
    // For example, a large craft still 0x1800 off its heading target while turning gets throttle
    // 0.
    c.throttle = large && turning ? 0 : OrderThrottle();
    return 0;
}

uint8_t StepChasePoint() {
    if (Craft().shortTimer == 0) {
        // The target point is refreshed every 5 seconds and the chase restarted with it.
        UpdateTargetPoint();
        StartChasePoint();
    }
    return 0;
}

uint8_t StepFleeFromPoint() {
    SteerToPoint(0x8000, 1);
    Craft().throttle = 0xFFFF;
    return 0;
}

uint8_t StepTurnOnAttacker() {
    if (Craft().maneuverTimer == 0) return 1;
    SteerToPoint(0, 1);
    Craft().throttle = 0xFFFF;
    return 0;
}

uint8_t StepKeepFormation() {
    CraftState& c = Craft();
    const uint16_t leaderSlot = AiContext.leaderSlot;
    const CraftState* leader = AiContext.leader;
    const ObjectSlot* leaderObject = GetObjectSlot(leaderSlot);
    // Returns 0 without acting when the leader is missing.
    if (leader == nullptr || leaderObject == nullptr) return 0;  // the leader-lost condition takes over
    // Beyond 0x10000 from the leader the formation offset is not used.
    if (GetObjectDistance(leaderSlot, AiContext.slot).distance > 0x10000) {
        // Too far to take its place: straight at the leader.
        c.targetPoint = leaderObject->position;
        SteerToPoint(0, 1);
        c.throttle = 0xFFFF;
        c.pendingShift = {};
        return 0;
    }
    const bool playerLeads = leaderSlot == PlayerRefs.slotIndex;
    // The leader's roll is copied only while the leader has no target.
    FlyAlongside(*leaderObject, *leader, leader->targetId == NoObject);
    // The player's throttle is not copied; it is matched through speed differences. An AI leader's
    // throttle is copied directly.
    if (playerLeads) {
        MatchSpeed(leaderObject->speed);
    } else {
        c.throttle = leader->throttle;
    }
    // With the player nearly stopped (speed 10 or less) no formation shift is applied.
    if (playerLeads && leaderObject->speed <= 10) {
        c.pendingShift = {};
    } else {
        FormationOffset();
    }
    return 0;
}

uint8_t StepPursue() {
    CraftState& c = Craft();
    AimAndLead(0);
    const uint16_t off = Wrap16(Self().heading - c.headingController.target);
    // For example, a heading of 0x1000 with target 0xF000 gives off = 0x2000, under 0x3000, so
    // full throttle; a target abeam gives half.
    c.throttle = off < 0x3000 || off > 0xD000 ? 0xFFFF : 0x8000;
    return 0;
}

uint8_t StepAttackRun() {  // AttackRun, WarheadRun
    CraftState& c = Craft();
    ObjectSlot& self = Self();
    // After breaking off (phase 1) the run ends when the break-off timer runs out.
    if (c.maneuverPhase != 0) return c.maneuverTimer == 0;
    const VectorAngles sight = GetObjectDistance(AiContext.slot, c.targetId);
    // Targets outside the craft slots, such as statics or waypoints, count as neither large nor
    // crossing.
    const ObjectSlot* target = c.targetId < CraftSlotCount ? GetObjectSlot(c.targetId) : nullptr;
    const bool largeTarget = target != nullptr && target->slotClass >= 3 && target->slotClass <= 5;
    uint32_t breakOff = 0x1400;
    if (largeTarget) {
        const uint16_t d = FoldedDifference(sight.heading, target->heading);
        // Against slot classes 3 to 5, the break-off range is 0x4000 when the sight line and the
        // target's heading differ by under 0x2800 or over 0x5800, else 0x2000.
        breakOff = d < 0x2800 || d > 0x5800 ? 0x4000 : 0x2000;
    } else if (target != nullptr) {
        const bool crossing = FoldedDifference(self.pitch, target->pitch) > 0x4000 ||
                              FoldedDifference(self.heading, target->heading) > 0x4000;
        // A pitch or heading more than a quarter turn from the target's widens the break-off range
        // to 0x2800.
        if (crossing) breakOff = 0x2800;
    }
    const CraftTypeRow* type = GetCraftType(c.craftType);
    const uint8_t evasion = type != nullptr ? type->evasion : 0;
    // The run goes on while farther than the break-off range and while hitsTaken, cleared by
    // StartManeuver, stays below the type's evasion value; a missing type gives 0, which forces a
    // break-off.
    if (sight.distance >= breakOff && c.hitsTaken < evasion) {
        AimAndLead(0);
        // Shared by AttackRun and WarheadRun: only AttackRun gets full throttle.
        c.throttle = c.maneuver == ManeuverAttackRun ? 0xFFFF : 0xC000;
        return 0;
    }
    // Break off: turn away left or right, climb or dive anywhere.
    const uint16_t turn = (GetRandom() & 0x3FFF) + 0x3000;
    const uint16_t side = GetRandom();
    c.headingController.target = Wrap16(side >= 0x8000 ? self.heading - turn : self.heading + turn);
    SetHeadingCommand(TurnScaleA());
    // Any pitch target in 0..0x7FFF.
    const uint16_t pitch = GetRandom() & 0x7FFF;
    PitchToward(pitch);
    NoClimb();
    // Warhead count and lock timer restart, so the next run builds its lock again.
    c.warheadsLaunched = 0;
    c.lockTimer = 0;
    c.throttle = 0xFFFF;
    const uint16_t r = GetRandom();
    // Large targets give 20 to 27 seconds away, others 2 to 5.
    const uint16_t seconds = largeTarget ? (r & 7) + 20 : (r & 3) + 2;
    c.maneuverTimer = seconds * kTicksPerSecond;
    c.maneuverPhase = 1;
    return 0;
}

uint8_t StepUntilTimerEnds() { return Craft().maneuverTimer == 0; }  // CorkscrewClimb, DiveAway

uint8_t StepRolledAndPitched() { return RolledAndPitched(); }  // InvertAndPull, InvertAndDive

uint8_t StepJink() {
    // SideStep sets the short timer to 118 ticks, so the jink swaps sides every half second until
    // the 20-second timer ends.
    if (Craft().shortTimer == 0) SideStep();
    return Craft().maneuverTimer == 0;
}

uint8_t StepEscort() {
    CraftState& c = Craft();
    uint16_t e = NoObject;
    // Takes the first leader of the protected group in slot order; LastGroupLeader takes the last.
    for (uint16_t s = 0; s < CraftSlotCount && e == NoObject; ++s) {
        const ObjectSlot& o = ObjectTable[s];
        if (o.objectType != 0 && o.flightGroup == c.protectedGroup && CraftStates[s].leader == 0xFF) e = s;
    }
    // With no charge found, the craft keeps to its current point at half throttle.
    if (e == NoObject) {
        SteerToPoint(0, 1);
        c.throttle = 0x8000;
        return 0;
    }
    const ObjectSlot& charge = ObjectTable[e];
    const CraftState& chargeCraft = CraftStates[e];
    const uint32_t length = GetObjectDistance(e, AiContext.slot).distance;
    const ObjectTypeRow* type = GetObjectType(charge.objectType);
    // A charge with a radius of 3000 or more is flown to at up to 0x20000 and gets the station
    // offset times 16.
    const bool large = type != nullptr && type->radius >= kLargeEscortRadius;
    const bool disabled = chargeCraft.primaryWorking == 0;
    if (length > (large ? 0x20000u : 0x8000u) || disabled) {
        // Catch up; a disabled charge is circled.
        c.targetPoint = charge.position;
        // A disabled charge is steered at with a quarter-turn offset, so the escort flies past its
        // side. Beyond 0x10000 the throttle is full, nearer it is a quarter.
        SteerToPoint(disabled ? 0x4000 : 0, 1);
        c.throttle = length > 0x10000 ? 0xFFFF : 0x4000;
        c.pendingShift = {};
        return 0;
    }
    FlyAlongside(charge, chargeCraft, true);
    MatchSpeed(charge.speed);
    // The station comes from the order's amountA and is turned into world axes by the charge's
    // orientation through RotateToWorld.
    const EscortOffsetEntry& station = EscortOffsetFor(Order().amountA);
    RotateToWorld(e, station.side, station.up, station.forward);
    WorldVec offset = WorldOffset;
    // A shift by 4 multiplies each axis by 16 for large charges, wrapped to 32 bits.
    if (large) offset = {Wrap32(int64_t{offset.x} << 4), Wrap32(int64_t{offset.y} << 4), Wrap32(int64_t{offset.z} << 4)};
    c.pendingShift = Difference(Sum(charge.position, offset), Self().position);
    return 0;
}

uint8_t StepHold() {  // Hold, HoldStill
    // Reapplies the hold every step so nothing else moves the craft.
    StartHold();
    return 0;
}

uint8_t StepSteerLevel() {
    SteerToPoint(0, 1);
    RollTo(0);
    return 0;
}

// The slot leaves the flight; what it carries goes with it.
void LeaveThroughHyperspace(uint16_t slot) {
    CraftState& c = CraftStates[slot];
    ObjectSlot& self = ObjectTable[slot];
    // Reports and counts the jump, then clears objectType to remove the slot from the flight.
    ReportCraftEvent(slot, &c, kJumpedOutText);
    CountFlightGroupEvent(slot, self.flightGroup, EventJumpedOut);
    self.objectType = 0;
    // A carried object is removed too, counted as captured for its own group and as jumped out.
    ObjectSlot* carried = c.carriedObject < ObjectSlotCount ? GetObjectSlot(c.carriedObject) : nullptr;
    if (carried == nullptr || carried->objectType == 0) return;
    const uint16_t group = carried->flightGroup;
    CountFlightGroupEvent(c.carriedObject, group, EventCaptured);
    CountGroupEvent(group, GetCraftState(c.carriedObject), EventJumpedOut);
    carried->objectType = 0;
}

uint8_t StepJumpOut() {
    CraftState& c = Craft();
    if (c.maneuverPhase == 0) {
        // Within 0x4000 of the point the craft goes to status 5 with the controllers idle and
        // moves to phase 1.
        if (SteerToPoint(0, 1).distance < 0x4000) {
            c.status = kStatusLeaving;
            ControllersIdle();
            c.maneuverPhase = 1;
            c.shortTimer = 944;
            c.maneuverTimer = 1652;
        }
        c.throttle = 0xFFFF;
        return 0;
    }
    // In phase 1 the status is rewritten every step, and the slot leaves once its speed reaches
    // 3600; the step answers 0 either way.
    c.status = kStatusLeaving;
    if (Self().speed >= kHyperspaceSpeed) LeaveThroughHyperspace(AiContext.slot);
    return 0;
}

uint8_t StepJumpIn() {
    CraftState& c = Craft();
    if (c.shortTimer == 0) {
        // Each second the phase rises by 1, capped at 8. ArrivalSpeedTable gives 3600 for phases 1
        // to 5 and 1800 for phases 6 to 8.
        c.maneuverPhase = std::min<uint8_t>(c.maneuverPhase + 1, kLastArrivalPhase);
        Self().speed = ArrivalSpeedTable[c.maneuverPhase];
        c.shortTimer = kTicksPerSecond;
    }
    bool arrived;
    // A leader arrives near its point or when the 11-second timer ends; a wingman arrives once its
    // leader is gone or no longer in the arriving state.
    if (c.leader == 0xFF) {
        arrived = GetAiTargetDistance() < 0x4000 || c.maneuverTimer == 0;
    } else {
        arrived = AiContext.leader == nullptr || AiContext.leader->aiState != AiStateArriving;
    }
    if (!arrived) return 0;
    const uint8_t next = OrderStartState();
    c.status = 0;
    c.targetId = NoTarget;
    // Puts back the decision reload that StartJumpIn saved in handled[0].
    c.decisionReload = static_cast<int16_t>(c.handled[0]);
    SetOrderStartTransition(AiStateArriving, next);
    // Start states 0 to 2 begin stopped, others at speed 250.
    Self().speed = next <= 2 ? 0 : 250;
    return 1;
}

uint8_t StepWaitToStart() {
    CraftState& c = Craft();
    if (c.maneuverTimer != 0) return 0;
    // Leaves the launched state for the first order's start state and sets formation spacing 2.
    SetOrderStartTransition(AiStateLaunched, OrderStartState());
    c.formationSpacing = 2;
    return 1;
}

// The last craft slot (in slot order) leading group g, else 0xFF.
uint16_t LastGroupLeader(uint16_t g) {
    // Starts at NoTarget and keeps overwriting, so the highest matching slot wins.
    uint16_t found = NoTarget;
    for (uint16_t s = 0; s < CraftSlotCount; ++s) {
        if (ObjectTable[s].objectType != 0 && ObjectTable[s].flightGroup == g && CraftStates[s].leader == 0xFF)
            found = s;
    }
    return found;
}

uint8_t StepLaunchGroup() {
    CraftState& c = Craft();
    ObjectSlot& self = Self();
    // amountB names the group 1-based; 0 or a number past the group count launches nothing.
    const uint16_t g = static_cast<uint16_t>(Order().amountB - 1);
    if (Order().amountB == 0 || g >= FlightGroupCount()) return 0;  // no such group: nothing to launch
    // currentWaypoint serves as the count of craft already launched from the group.
    const uint8_t launched = c.currentWaypoint;
    if (c.maneuverPhase == 0) {
        // Move so that craft n's place lies at the hangar, then launch it.
        const uint16_t leader = LastGroupLeader(g);
        // GetGroupMemberPosition leaves the place in ObjectPos.
        GetGroupMemberPosition(g, launched, leader);
        const WorldVec place = ObjectPos;
        int16_t dockingWord = 0;
        // The docking word comes from the carrier's shape header; half of it lowers the aim on z.
        if (SelectShape(self.objectType)) dockingWord = ShapeI16(CurrentShape.header + shape_header::kDockingWord);
        WorldVec shift = Difference(place, self.position);
        shift.z = Wrap32(int64_t{shift.z} - dockingWord / 2);
        c.pendingShift = shift;
        const uint64_t across = uint64_t{Magnitude(shift.x)} + Magnitude(shift.y);
        // The heading is turned only while the horizontal distance exceeds 0x100.
        if (across > 0x100) {
            const Angle16 heading = VectorToAngles(shift.x, shift.y, shift.z).heading;
            if (heading != self.heading) {
                c.headingController.state = 2;
                c.headingController.scaleB = 0x8000;
                c.headingController.target = heading;
            }
        }
        // Within a Manhattan distance of 0x20 the craft spawns.
        if (ManhattanLength(shift) < 0x20) {
            ArrivalContext.currentGroup = g;
            ArrivalContext.leader = static_cast<uint8_t>(leader);
            // The global AI context is saved and restored around the spawn, as in EnterStateOf.
            const AiContextRecord saved = AiContext;
            SpawnFlightGroup(launched);
            AiContext = saved;
            CurrentCraftState = AiContext.craft;
            // Then the craft waits 5 seconds with a lift of 1500 on z.
            c.maneuverTimer = kLaunchWait;
            c.pendingShift.z = kLaunchLift;
            c.maneuverPhase = 1;
        }
    } else if (c.maneuverTimer == 0) {
        c.maneuverPhase = 0;
        c.currentWaypoint = static_cast<uint8_t>(launched + 1);
    }
    // Order steps 0 to 2 record how many craft have been launched.
    if (AiContext.orderStep < 3) c.orderCount[AiContext.orderStep] = c.currentWaypoint;
    return 0;
}

// ------------------------------------------------------------------ the docking maneuver

struct DockGeometry {
    // The vertical offset of the docking spot.
    int32_t up = 0;       // h
    int32_t forward = 0;
    // Added twice to the vertical offset for the approach point above the target.
    int32_t lift = 0;     // l
    // Added to the approach height when the target's slot class is above 1.
    int32_t carriedB = 0;  // the target's carried up offset B
};

// Takes the docking offsets of the target's type (T) and this craft's type (S); a type that is not
// found gives 0 for every offset.
DockGeometry DockOffsets(const CraftState& craft, const ObjectSlot& self, const CraftState& t,
                         const ObjectSlot& tObject) {
    const CraftTypeRow* T = GetCraftType(t.craftType);
    const CraftTypeRow* S = GetCraftType(craft.craftType);
    auto off = [](const CraftTypeRow* row, int i) { return row != nullptr ? int32_t{row->dockingOffsets[i]} : 0; };
    // 0 forward, 1 and 2 the carried up offsets A and B, 3 and 4 the carrier
    // up offsets A and B.
    DockGeometry g;
    // The vertical offset depends on the slot classes: a target of class 0 or 1 uses carrier
    // offset A, a craft of class 0 or 1 uses carrier offset B, and otherwise carried offset B is
    // used against carrier offset B.
    if (tObject.slotClass <= 1) {
        g.up = off(T, 1) - off(S, 3);
    } else if (self.slotClass <= 1) {
        g.up = off(T, 1) - off(S, 4);
    } else {
        g.up = off(T, 2) - off(S, 4);
    }
    g.forward = off(T, 0);
    g.lift = off(T, 2) - off(S, 4);
    g.carriedB = off(T, 2);
    return g;
}

WorldVec StaticPosition(const StaticObject& s) {
    // Each static coordinate is multiplied by 256 to give world units.
    return {int32_t{s.x} * 256, int32_t{s.y} * 256, int32_t{s.z} * 256};
}

void SpeakDocking(uint16_t slot, uint8_t baseState, uint16_t t, uint16_t secondClip) {
    // Speaks clip 51 after the callsign, then a pair picked by base state: 65 for 30 and 34, 68
    // for 31, otherwise 67 when the player is the target and 66 when not.
    SpeakCraftCallsign(slot, 51);
    switch (baseState) {
        case 30:
        case 34: SpeakClipPair(65, secondClip); break;
        case 31: SpeakClipPair(68, secondClip); break;
        default: SpeakClipPair(t == PlayerRefs.slotIndex ? 67 : 66, secondClip); break;
    }
}

bool SidesWithPlayer(const ObjectSlot& self) {
    const ObjectSlot* player = PlayerSlot();
    // False when there is no player slot.
    return player != nullptr && self.iff == player->iff;
}

// One rearm and repair step on craft t: a warhead more in each mount below
// its cap, full charges, one system working again. Whether anything changed.
bool RearmStep(uint16_t t) {
    CraftState& target = CraftStates[t];
    const ObjectSlot& object = ObjectTable[t];
    const CraftTypeRow* type = GetCraftType(target.craftType);
    const FlightGroup* group = GetFlightGroup(object.flightGroup);
    const bool player = t == PlayerRefs.slotIndex;
    const ObjectTypeRow* heavy = GetObjectType(kHeavyLoadObjectType);
    // Only the player can get the 99-warhead cap, and only when flying object type 12's craft
    // type.
    const bool heavyLoad = player && heavy != nullptr && heavy->craftType == target.craftType;
    bool changed = false;
    for (int i = 0; i < 2 && type != nullptr; ++i) {
        if (target.warheadKind[i] == 0) continue;
        // Mount 1 always uses code 5. Mount 0 uses the player's loadout choice when it is below 8,
        // else the group's warhead code.
        uint8_t code = 5;
        if (i == 0) {
            const uint8_t groupCode = group != nullptr ? static_cast<uint8_t>(group->warheadCode) : 0;
            code = player && Loadout.warheadChoice < 8 ? Loadout.warheadChoice : groupCode;
        }
        int32_t cap = FracMul16(type->warheadsPerMount[i], RearmCapFactorTable[code < 8 ? code : 0]);
        // A zero cap is raised to 1 before the status scaling, so every mount can hold at least
        // one.
        if (cap == 0) cap = 1;
        const int8_t status = group != nullptr ? group->statusCode : 0;
        // Status 1 doubles the cap and status 2 halves it. For example, a cap of 6 with status 1
        // becomes 12, then is clamped to 9.
        if (status == 1) cap *= 2;
        if (status == 2) cap /= 2;
        cap = std::clamp<int32_t>(cap, 1, heavyLoad ? 99 : 9);
        // The last mount is held within the mount array.
        const uint8_t last = std::min<uint8_t>(type->lastWarheadMount[i], CraftMountCount - 1);
        for (uint8_t m = type->firstWarheadMount[i]; m <= last; ++m) {
            WeaponMount& mount = target.mounts[m];
            if (mount.ammunition < cap) {
                ++mount.ammunition;
                changed = true;
            }
            // The charge is refilled every step but does not count as a change; only a warhead
            // added or a system repaired does.
            mount.charge = kFullCharge;
        }
    }
    // Sets the lowest bit that is present but not working and stops there, so each call repairs
    // one system.
    auto repairLowest = [&](uint16_t present, uint16_t& working, int bits) {
        for (int b = 0; b < bits; ++b) {
            const uint16_t bit = static_cast<uint16_t>(1u << b);
            if ((present & bit) != 0 && (working & bit) == 0) {
                working = static_cast<uint16_t>(working | bit);
                return true;
            }
        }
        return false;
    };
    // Secondary systems (13 bits) are tried first; primary ones (10 bits) only when no secondary
    // needed repair.
    if (repairLowest(target.secondaryPresent, target.secondaryWorking, 13) ||
        repairLowest(target.primaryPresent, target.primaryWorking, 10)) {
        changed = true;
    }
    return changed;
}

// The errand of the craft's base state on target t (a craft slot, or a
// static object when `craftT` is null).
void RunErrand(uint16_t t, CraftState* craftT, StaticObject* staticT) {
    CraftState& c = Craft();
    ObjectSlot& self = Self();
    const uint16_t slot = AiContext.slot;
    ObjectSlot* tObject = craftT != nullptr ? &ObjectTable[t] : nullptr;
    switch (c.baseState) {
        // Each errand is picked by the craft's base state; unlisted base states do nothing.
        case 28:  // hand over cargo
            if (craftT != nullptr) {
                // The target gets the cargo text with cargoState 2, and this craft's text is
                // emptied with cargoState 1.
                std::memcpy(craftT->cargoText, c.cargoText, sizeof c.cargoText);
                craftT->cargoState = 2;
            }
            c.cargoText[0] = 0;
            c.cargoState = 1;
            ReportCraftEvent(slot, &c, kErrandDoneText);
            break;
        case 29:  // take cargo
            if (craftT != nullptr) {
                std::memcpy(c.cargoText, craftT->cargoText, sizeof c.cargoText);
                craftT->cargoText[0] = 0;
                craftT->cargoState = 1;
            }
            ReportCraftEvent(slot, &c, kErrandDoneText);
            break;
        case 30:  // swap cargo
            if (craftT != nullptr) {
                std::swap(c.cargoText, craftT->cargoText);
                craftT->cargoState = 2;
            }
            ReportCraftEvent(slot, &c, kErrandDoneText);
            break;
        case 31:  // capture
            if (craftT == nullptr) break;
            // The mark is this craft's group with bit 0x80 set; the target joins this craft's
            // side.
            craftT->capturedMark = static_cast<uint8_t>(self.flightGroup | 0x80);
            CountGroupEvent(tObject->flightGroup, craftT, EventCaptured);
            tObject->iff = self.iff;
            // Only captures by side 1 are tallied.
            if (self.iff == 1) CountCapture(t);
            craftT->status = 0;
            // Restores the primary systems present, within 10 bits. A craft with a cruise speed
            // goes to state 47, others to state 1, entered at once.
            craftT->primaryWorking = craftT->primaryPresent & 0x3FF;
            craftT->aiState = craftT->cruiseSpeed != 0 ? 47 : 1;
            EnterStateOf(t);
            ReportCraftEvent(t, craftT, kCapturedText);
            break;
        case 32:  // order to halt
            if (craftT == nullptr) break;
            // The halted craft gets this craft as its target.
            craftT->aiState = AiStateHalted;
            craftT->targetId = slot;
            EnterStateOf(t);
            break;
        case 33:  // take in tow
            // A static object is removed and counted as captured for its group.
            if (staticT != nullptr) {
                staticT->objectType = 0;
                CountGroupEvent(staticT->flightGroup, nullptr, EventCaptured);
                break;
            }
            if (craftT == nullptr) break;
            c.carriedObject = t;
            // Bit 0xC0 on the group marks the craft as carried, and carriedObject lets
            // LeaveThroughHyperspace take it along.
            craftT->capturedMark = static_cast<uint8_t>(self.flightGroup | 0xC0);
            craftT->dockingFlags = static_cast<uint8_t>(craftT->dockingFlags | DockingFlagCarried);
            // The tally is counted before the side changes, and only when the target was not side
            // 1.
            if (tObject->iff != 1) CountCapture(t);
            tObject->iff = self.iff;
            CountGroupEvent(tObject->flightGroup, craftT, EventCaptured);
            break;
        case 34:  // deliver
            if (craftT != nullptr) craftT->cargoState = 2;
            ReportCraftEvent(slot, &c, kErrandDoneText);
            break;
        case 68:  // repair
            if (craftT != nullptr) {
                craftT->status = 0;
                craftT->primaryWorking = craftT->primaryPresent & 0x3FF;
            }
            ReportCraftEvent(slot, &c, kErrandDoneText);
            break;
        default: break;
    }
}

// After the errand: the inspection, the order's count, the handled list
// and the group counters.
void FinishErrand(uint16_t t, CraftState* craftT, uint16_t serial) {
    CraftState& c = Craft();
    const ObjectSlot& self = Self();
    if (craftT != nullptr && SidesWithPlayer(self)) {
        // Each target is counted as inspected only once, when a craft on the player's side first
        // docks with it.
        if (craftT->inspected == 0) {
            craftT->inspected = 1;
            CountGroupEvent(ObjectTable[t].flightGroup, craftT, EventInspected);
        }
        SpeakDocking(AiContext.slot, c.baseState, t, 64);
    } else {
        PlayObjectSound(kDockingSound, NoObject);
    }
    // Order steps 0 to 2 count the errand done.
    if (AiContext.orderStep < 3) c.orderCount[AiContext.orderStep] = static_cast<uint8_t>(c.orderCount[AiContext.orderStep] + 1);
    // Ten entries; from the tenth action on the last one is overwritten.
    c.handled[std::min<uint8_t>(c.handledCount, HandledListLength - 1)] = serial;
    c.handledCount = std::min<uint8_t>(c.handledCount + 1, HandledListLength - 1);
    // handledCount stops at HandledListLength - 1, so it is 1 only after the first action and the
    // docked event counts once.
    if (c.handledCount == 1) CountGroupEvent(self.flightGroup, &c, EventDocked);
    // The supplied event counts only while deliveriesReceived is still 0; that field is not
    // changed here.
    if (craftT != nullptr && craftT->deliveriesReceived == 0) {
        CountGroupEvent(ObjectTable[t].flightGroup, craftT, EventSupplied);
    }
    // Phase 3 is the departure, lasting 10 seconds.
    c.maneuverPhase = 3;
    c.maneuverTimer = 2360;
    // After serving the player the commanded target is cleared.
    if (t == PlayerRefs.slotIndex) c.commandedTarget = NoTarget;
}

}  // namespace

// ------------------------------------------------------------------ shared routines

Frac16 TurnScaleA() { return static_cast<Frac16>((Craft().skillFraction >> 1) + 0x8000); }
Frac16 TurnScaleB() { return static_cast<Frac16>((Craft().skillFraction >> 1) + 0x4000); }
Frac16 FollowScale() { return static_cast<Frac16>((Craft().skillFraction >> 3) + 0x4000); }

// Gives the angle between two headings in 0..0x8000. For example, 0xFF00 and 0x0100 give 0xFE00,
// folded to 0x0200.
uint16_t FoldedDifference(Angle16 a, Angle16 b) {
    const uint16_t d = Wrap16(a - b);
    return d >= 0x8000 ? Wrap16(0x10000 - d) : d;
}

void SetHeadingCommand(Frac16 scale) {
    CraftState& c = Craft();
    ObjectSlot& self = Self();
    AttitudeController& h = c.headingController;
    // More than 0x300 off, the controller turns at the given scale; nearer, the heading is set
    // outright and marked reached.
    if (FoldedDifference(self.heading, h.target) > 0x300) {
        h.state = 2;
        h.scaleB = scale;
        return;
    }
    self.heading = h.target;
    self.forwardStale = 1;
    self.orientStale = 1;
    h.state = kReached;
}

// Returns the direction and distance to the target point, which callers use for their range tests.
VectorAngles SteerToPoint(Angle16 offset, uint8_t withPitch) {
    CraftState& c = Craft();
    const WorldVec v = Difference(c.targetPoint, Self().position);
    const VectorAngles angles = VectorToAngles(v.x, v.y, v.z);
    HeadingToward(Wrap16(angles.heading + offset), TurnScaleB());
    if (withPitch != 0) {
        PitchToward(angles.pitch);
        NoClimb();
    }
    return angles;
}

// Levels out: no climb, level pitch, roll 0 and the heading controller stopped.
void LevelOff() {
    NoClimb();
    PitchLevel();
    RollTo(0);
    Craft().headingController.state = 0;
}

// The slot argument is ignored; the context craft gets the throttle.
void SetThrottle(uint16_t slot, Frac16 value) {
    (void)slot;
    if (AiContext.craft != nullptr) Craft().throttle = value;
}

void ThrottleForSpeed(uint16_t slot, uint16_t speed) {
    const CraftState* source = GetCraftState(slot);
    if (source == nullptr || AiContext.craft == nullptr) return;
    // The three power settings summed against 6 give n; each unit of n adds (or, when negative,
    // removes) 0x2000 of cruise speed, and removing stops at 0.
    const int32_t n = 6 - (int32_t{source->shieldPower} + source->laserPower + source->beamPower);
    const uint16_t cruise = source->cruiseSpeed;
    const uint32_t share = FracMul16(cruise, static_cast<Frac16>((n < 0 ? -n : n) * 0x2000));
    const uint32_t effective = n >= 0 ? cruise + share : cruise - std::min<uint32_t>(share, cruise);
    // A speed at or above the effective top speed gives full throttle; below it, the ratio of the
    // two.
    Craft().throttle = speed >= effective ? 0xFFFF : RatioFrac16Wide(speed, effective);
}

void LeadPoint(uint16_t target) {
    CraftState& c = Craft();
    const ObjectSlot& self = Self();
    const ObjectSlot* t = GetObjectSlot(target);
    // Without a target slot, the target point comes from UpdateTargetPoint.
    if (t == nullptr) {
        UpdateTargetPoint();
        return;
    }
    // A stopped target keeps k = 0, so the point is its current position.
    uint16_t k = 0;
    if (t->speed != 0) {
        const uint32_t length = GetObjectDistance(AiContext.slot, target).distance;
        // Weapon row 137 by default, 141 for base state 19, or the craft's first laser kind when
        // it is above 137.
        uint8_t weapon = 137;
        if (c.baseState == 19) {
            weapon = 141;  // disable orders fire ion bolts
        } else if (c.laserKind[0] > 137) {
            weapon = c.laserKind[0];
        }
        const WeaponRow* row = GetWeaponRow(weapon);
        uint16_t closing = Wrap16(self.speed + (row != nullptr ? row->speed : 0));
        const int16_t along = MulCosine(static_cast<int16_t>(std::min<uint16_t>(t->speed, 900)),
                                        FoldedDifference(t->heading, self.heading));
        // The target's speed along the line of fire, at most 900 and taken as a magnitude, is
        // subtracted from the closing speed.
        closing = Wrap16(closing - (along < 0 ? -along : along));
        uint16_t perSecond = Wrap16(closing * 18 + closing / 5);
        // A closing speed that comes out 0 is replaced by 19 to avoid dividing by zero.
        if (perSecond == 0) perSecond = 19;
        // The frames the shot needs, held to 16 bits.
        const uint64_t frames = uint64_t{length / perSecond} * FrameRate;
        // Scaled by skillFraction, so less skilled craft lead less.
        k = FracMul16(static_cast<uint16_t>(std::min<uint64_t>(frames, 0xFFFF)), c.skillFraction);
    }
    // Extrapolates k frames of the target's last movement. For example, a target that moved 10
    // units with k = 3 is aimed 30 units ahead.
    auto lead = [k](int32_t now, int32_t before) { return Wrap32(int64_t{now} + int64_t{k} * (int64_t{now} - before)); };
    c.targetPoint = {lead(t->position.x, t->previous.x), lead(t->position.y, t->previous.y),
                     lead(t->position.z, t->previous.z)};
}

void AimAndLead(Angle16 offset) {
    CraftState& c = Craft();
    ObjectSlot& self = Self();
    // Warhead runs and static targets aim at the plain point from UpdateTargetPoint, with no lead.
    if (c.maneuver == ManeuverWarheadRun || GetStaticObjectById(c.targetId) != nullptr) {
        UpdateTargetPoint();
    } else {
        LeadPoint(c.targetId);
    }
    const WorldVec v = Difference(c.targetPoint, self.position);
    const VectorAngles angles = VectorToAngles(v.x, v.y, v.z);
    c.headingController.target = Wrap16(angles.heading + offset);
    // While the roll controller is in state 2, with the heading within 0x2000 of target and the
    // target 0x10000 or more away, no new heading command is issued.
    const bool holdTurn = c.rollController.state == 2 &&
                          FoldedDifference(self.heading, c.headingController.target) < 0x2000 &&
                          angles.distance >= 0x10000;
    if (!holdTurn) SetHeadingCommand(TurnScaleA());
    // Stops a continuous roll (state 3) begun by KeepRolling.
    if (c.rollController.state == 3) c.rollController.state = 0;
    // Any change of pitch target also restarts pitch, stops climbing and sets full throttle.
    if (angles.pitch != c.pitchCommand) {
        PitchToward(angles.pitch);
        NoClimb();
        c.throttle = 0xFFFF;
    }
}

void AimAgainstAttacker(uint16_t slot) {
    (void)slot;
    // Half a turn from the attacker's heading (or the craft's own when none), then re-aimed after
    // ReaimLater's interval.
    Craft().headingController.target = Wrap16(AttackerHeading() + 0x8000);
    SetHeadingCommand(TurnScaleA());
    ReaimLater();
}

void AimAwayFromAttacker(uint16_t slot) {
    (void)slot;
    // With an attacker the craft takes the attacker's heading; with none, half a turn from its
    // own.
    const bool attacked = !IsNoObject(Craft().lastAttacker) && GetObjectSlot(Craft().lastAttacker) != nullptr;
    Craft().headingController.target = attacked ? AttackerHeading() : Wrap16(Self().heading + 0x8000);
    SetHeadingCommand(TurnScaleA());
    ReaimLater();
}

void SideStep() {
    CraftState& c = Craft();
    // The sideways shift is 50 to 81 and the heading change 384 to 639, both negated when the
    // current shift is zero or positive, so each call swaps sides. For example, z = 0 gives a
    // negative shift.
    int32_t a = (GetRandom() & 0x1F) + 50;
    int32_t b = (GetRandom() & 0xFF) + 384;
    if (c.pendingShift.z >= 0) {
        a = -a;
        b = -b;
    }
    c.pendingShift.z = a;
    c.headingController.target = Wrap16(Self().heading + b);
    SetHeadingCommand(TurnScaleA());
    // 118 ticks, half a second, until the next side step.
    c.shortTimer = 118;
}

void FormationOffset() {
    CraftState& c = Craft();
    const CraftState* leader = AiContext.leader;
    const ObjectSlot* leaderObject = GetObjectSlot(AiContext.leaderSlot);
    // Without a leader the shift is left as it was.
    if (leader == nullptr || leaderObject == nullptr) return;
    const WorldVec offset = FormationWorldOffset(AiContext.leaderSlot, c.craftType, c.formationNumber,
                                                 leader->formationSpacing, c.numberInGroup);
    // The shift moves the craft onto the leader's position plus its formation offset.
    c.pendingShift = Difference(Sum(leaderObject->position, offset), Self().position);
}

uint8_t RunDockManeuver() {
    CraftState& c = Craft();
    ObjectSlot& self = Self();
    const uint16_t t = c.targetId;
    CraftState* craftT = GetCraftState(t);
    StaticObject* staticT = GetStaticObjectById(t);
    // Returns 0 without acting when the target is neither a craft nor a static object.
    if (craftT == nullptr && staticT == nullptr) return 0;  // the lost-target condition ends the errand
    ObjectSlot* tObject = craftT != nullptr ? &ObjectTable[t] : nullptr;
    const WorldVec tPosition = craftT != nullptr ? tObject->position : StaticPosition(*staticT);
    DockGeometry g;
    // The geometry is only worked out for craft targets; statics use fixed heights.
    if (craftT != nullptr) g = DockOffsets(c, self, *craftT, *tObject);

    switch (c.maneuverPhase) {
        case 0: {  // approach: above the target, then closer
            if (craftT != nullptr) {
                int32_t a = g.up + 2 * g.lift;
                if (tObject->slotClass > 1) a += g.carriedB;
                // When the approach height is negative as 16 bits it becomes 0x7000.
                if (AsInt16(a) < 0) a = 0x7000;
                RotateToWorld(t, 0, AsInt16(a), g.forward);
                c.targetPoint = Sum(tPosition, WorldOffset);
            } else {
                c.targetPoint = Sum(tPosition, {0, 0, 0x800});
            }
            const uint32_t d = SteerToPoint(0, 1).distance;
            // Half throttle beyond 0x2000, a quarter beyond 0x800, then a stop and phase 1.
            if (d > 0x2000) {
                c.throttle = 0x8000;
            } else if (d > 0x800) {
                c.throttle = 0x4000;
            } else {
                c.throttle = 0;
                c.maneuverPhase = 1;
            }
            return 0;
        }
        case 1: {  // align
            // Statics are matched as level: roll 0, heading 0, pitch 0x4000.
            Angle16 roll = 0, heading = 0, pitch = 0x4000;
            if (craftT != nullptr) {
                RotateToWorld(t, 0, g.up, g.forward);
                c.pendingShift = Difference(Sum(tPosition, WorldOffset), self.position);
                roll = tObject->roll;
                heading = tObject->heading;
                pitch = tObject->pitch;
            } else {
                c.pendingShift = Difference(Sum(tPosition, {0, 0, 128}), self.position);
            }
            if (self.roll != roll) RollTo(roll, 0x8000);
            if (self.heading != heading) {
                c.headingController.state = 2;
                c.headingController.target = heading;
                c.headingController.scaleB = 0x8000;
            }
            if (c.pitchCommand != pitch) PitchToward(pitch, 0x8000);
            // Alignment goes on until the remaining shift is under a Manhattan 16.
            if (ManhattanLength(c.pendingShift) >= 16) return 0;
            c.pendingShift = {};
            c.maneuverPhase = 2;
            c.shortTimer = kTicksPerSecond;
            // The hold lasts amountA times 5 seconds.
            c.maneuverTimer = int32_t{Order().amountA} * 1180;
            char name[kMessageTextSize];
            // The message names both craft, then shows the docked text to this craft's side.
            GetObjectName(AiContext.slot, 1, name, sizeof name);
            SetMessageName(0, name);
            GetObjectName(t, 1, name, sizeof name);
            SetMessageName(1, name);
            MessageSideIndex = self.iff;
            ShowMessage(kDockedText);
            if (SidesWithPlayer(self)) {
                SpeakDocking(AiContext.slot, c.baseState, t, 63);
            } else {
                PlayObjectSound(kDockingSound, NoObject);
            }
            return 0;
        }
        case 2: {  // hold: the rearm steps, then the errand
            if (c.maneuverTimer != 0) {
                // Rearming runs only for base state 28 serving the player as commanded target, one
                // step every 2 seconds.
                if (c.baseState == 28 && craftT != nullptr && c.commandedTarget == PlayerRefs.slotIndex &&
                    c.shortTimer == 0) {
                    const bool changed = RearmStep(t);
                    c.shortTimer = kRearmInterval;
                    if (changed) {
                        // A change restarts the hold at 6 seconds, so the craft stays until 6
                        // seconds after the last change.
                        c.maneuverTimer = kRearmHold;
                        if (FilmPlayback == 0) RedrawCockpit();
                    }
                }
                return 0;
            }
            // The serial comes from the craft slot or the static object and is stored in the
            // handled list.
            const uint16_t serial = craftT != nullptr ? tObject->serial : staticT->serial;
            RunErrand(t, craftT, staticT);
            FinishErrand(t, craftT, serial);
            return 0;
        }
        default: {  // depart
            // When the departure timer ends the target is cleared and the maneuver is done.
            if (c.maneuverTimer == 0) {
                c.targetId = NoObject;
                return 1;
            }
            if (craftT == nullptr) {
                // From a static the craft rises 500 each step.
                c.pendingShift = {0, 0, 500};
            } else {
                // From a craft the craft moves to 0x4000 above the target's position in its own
                // frame.
                RotateToWorld(AiContext.slot, 0, 0x4000, 0);
                c.pendingShift = Difference(Sum(tPosition, WorldOffset), self.position);
            }
            return 0;
        }
    }
}

// ------------------------------------------------------------------ the tables

namespace {

// Indexed by maneuver number; several maneuvers share a start routine, such as StartAttack and
// StartHold.
constexpr std::array<ManeuverStartRoutine, ManeuverCount> kStartRoutines = {
    StartNothing,         StartFaceAttacker, StartInvertAndPull, StartHalfLoop,       StartWeave,
    StartCruiseToPoint,   StartFlyRoute,     StartChasePoint,    StartFleeFromPoint,  StartTurnOnAttacker,
    StartNothing,         StartAttack,       StartAttack,        StartCorkscrewClimb, StartDiveAway,
    StartInvertAndDive,   StartJink,         StartNothing,       StartDock,           StartHold,
    StartSteerLevel,      StartJumpOut,      StartJumpIn,        StartAttack,         StartBreakAway,
    StartHold,            StartWaitToStart,  StartInvertAndDive, StartAvoidCollision, StartTimedHold,
    StartHold,
};

// Indexed as the start table; RunDockManeuver is the docking maneuver's step.
constexpr std::array<ManeuverStepRoutine, ManeuverCount> kStepRoutines = {
    StepNeverFinishes,  StepFaceAttacker,     StepRolledAndPitched, StepHalfLoop,       StepWeave,
    StepCruiseToPoint,  StepFlyRoute,         StepChasePoint,       StepFleeFromPoint,  StepTurnOnAttacker,
    StepKeepFormation,  StepPursue,           StepAttackRun,        StepUntilTimerEnds, StepUntilTimerEnds,
    StepRolledAndPitched, StepJink,           StepEscort,           RunDockManeuver,    StepHold,
    StepSteerLevel,     StepJumpOut,          StepJumpIn,           StepAttackRun,      StepBreakAway,
    StepHold,           StepWaitToStart,      StepRolledAndPitched, StepNeverFinishes,  StepNeverFinishes,
    StepLaunchGroup,
};

// Base states whose orders fly laps of the route.
bool CountsLaps(uint8_t baseState) { return baseState == 3 || baseState == 5 || baseState == 56; }

}  // namespace

// Mutable copies so tests can substitute routines; ResetManeuverTables restores them.
std::array<ManeuverStartRoutine, ManeuverCount> ManeuverStartTable = kStartRoutines;
std::array<ManeuverStepRoutine, ManeuverCount> ManeuverStepTable = kStepRoutines;

// With no craft nothing happens; a maneuver number past the table only clears the fields.
void StartManeuver() {
    CraftState* craft = AiContext.craft;
    if (craft == nullptr) return;
    craft->pendingShift = {};
    craft->hitsTaken = 0;
    craft->maneuverPhase = 0;
    if (craft->maneuver < ManeuverCount) ManeuverStartTable[craft->maneuver]();
}

// Answers 0 with no craft or an unknown maneuver.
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
    // Past waypoint 11 or at an unset one, the craft moves to WaypointRoute, and base states 3, 5
    // and 56 count a lap for order steps 0 to 2.
    if (next > 11 || !GroupWaypointSet(group, next)) {
        next = WaypointRoute;
        if (CountsLaps(craft->baseState) && AiContext.orderStep < 3) {
            uint8_t& laps = craft->orderCount[AiContext.orderStep];
            laps = static_cast<uint8_t>(laps + 1);
        }
    }
    craft->currentWaypoint = next;
    // The target id encodes the waypoint number above WaypointIdBit.
    craft->targetId = static_cast<uint16_t>(WaypointIdBit + next);
    // Only a leader records the group's current waypoint.
    if (craft->leader == 0xFF && group < MaxFlightGroups) FlightGroupStatus[group].currentWaypoint = craft->targetId;
    UpdateTargetPoint();
}

// Restores the built-in routines after tests have changed the tables.
void ResetManeuverTables() {
    ManeuverStartTable = kStartRoutines;
    ManeuverStepTable = kStepRoutines;
}
