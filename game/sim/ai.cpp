/*
 * Runs the computer-flown craft's AI once per frame: RunAi picks each live craft whose decision
 * countdown has run out, SetAiContext loads its slot, leader, group, position and state program
 * into the shared AiContext, and RunAiStateProgram walks the program's condition/next-state pairs.
 * On the first pair that holds and names a state, the context is reloaded for that state and
 * EnterAiState picks the target, starts the maneuver and reloads the countdown. The rest supplies
 * checked table reads, id tests, distance-by-halves measures, frame rotation and order-completion
 * checks that the conditions call. These read and write AiContext and the ObjectPos that
 * GetObjectPosition leaves, so SetAiContext must run before any of them.
 */
#include "game/sim/ai.h"

#include <algorithm>

#include "game/render/orient.h"
#include "game/sim/aicond.h"
#include "game/sim/aimove.h"
#include "game/sim/aisearch.h"
#include "game/sim/aistates.h"
#include "game/sim/arrival.h"
#include "game/sim/mission.h"

AiContextRecord AiContext;
// Assigned in RunAi before the status and countdown checks, so it ends up pointing at the last
// craft examined, even one that made no decision.
CraftState* CurrentCraftState = nullptr;
// Written only by RotateToWorld; it is zeroed when the slot does not exist.
WorldVec WorldOffset;

// ------------------------------------------------------------------ tables

const std::array<uint8_t, OrderCodeCount> OrderLeaderStates = {
    1, 47, 3, 5, 39, 42, 43, 7, 8, 9, 20, 19, 28, 29, 30, 31, 32,
    33, 37, 66, 66, 56, 58, 59, 60, 60, 62, 63, 1, 53, 1, 34, 68,
};
// Indexed by the same order code as OrderLeaderStates.
const std::array<uint8_t, OrderCodeCount> OrderWingmanStates = {
    2, 48, 4, 6, 41, 42, 43, 14, 14, 14, 24, 14, 28, 29, 30, 31, 32,
    29, 4, 66, 66, 57, 58, 59, 57, 57, 57, 57, 2, 54, 2, 34, 68,
};
// Codes 0..10 rise by about 6554 each, from 0 to 65535.
const std::array<Frac16, ThrottleCodeCount> ThrottleTable = {
    0, 6553, 13108, 19662, 26216, 32768, 39322, 45876, 52430, 58984, 65535, 62464,
};
// Through SkillClassOf, levels 0 and 1 fall in class 0, level 2 in class 1, and levels 3 to 5 in
// class 2.
const std::array<Frac16, SkillLevelCount> SkillFractionTable = {0, 0x4000, 0x8000, 0xC000, 0xFFFF, 0xFFFF};
// From level 1 on, each entry is half the one before, rounded down (59 to 29), so a higher level
// decides more often.
const std::array<int16_t, SkillLevelCount> DecisionReloadTable = {708, 472, 236, 118, 59, 29};
// Copies the first three skill fractions (0, 0x4000, 0x8000); this relies on SkillFractionTable
// being defined above it in this file.
const std::array<Frac16, 3> EngagementOffsetTable = {SkillFractionTable[0], SkillFractionTable[1],
                                                     SkillFractionTable[2]};
// Indexed by skill class, so a higher class re-aims sooner: 9, then 6, then 3.
const std::array<uint16_t, 3> ReaimIntervalTable = {9, 6, 3};

// An out-of-range code reads entry 0 rather than indexing past the table; the checked reads below
// do the same.
uint8_t OrderLeaderState(uint8_t orderCode) { return OrderLeaderStates[orderCode < OrderCodeCount ? orderCode : 0]; }

uint8_t OrderWingmanState(uint8_t orderCode) {
    return OrderWingmanStates[orderCode < OrderCodeCount ? orderCode : 0];
}

Frac16 ThrottleForCode(uint8_t throttleCode) {
    return ThrottleTable[throttleCode < ThrottleCodeCount ? throttleCode : 0];
}

Frac16 SkillFractionForLevel(uint8_t skillLevel) {
    return SkillFractionTable[skillLevel < SkillLevelCount ? skillLevel : 0];
}

int16_t DecisionReloadForLevel(uint8_t skillLevel) {
    return DecisionReloadTable[skillLevel < SkillLevelCount ? skillLevel : 0];
}

// For example, 0x4000 gives 0, 0x8000 gives 1 and 0xFFFF gives 2.
uint16_t SkillClassOf(Frac16 skillFraction) {
    if (skillFraction < 0x8000) return 0;
    return skillFraction < 0xC000 ? 1 : 2;
}

// ------------------------------------------------------------------ ids

bool IsNoObject(uint16_t id) {
    // The three sentinel ids are caught before any range test.
    if (id == NoTarget || id == CancelledCommand || id == NoObject) return true;
    if (id < StaticIdBase) return id >= ObjectSlotCount;
    if (id < WaypointIdBit) return id >= StaticIdBase + StaticObjectCount;
    // Bit 15 is masked off so that only the waypoint number is compared with WaypointCount.
    return (id & 0x7FFF) >= WaypointCount;
}

FlightGroupOrder* GetGroupOrder(uint16_t group, uint16_t k) {
    FlightGroup* g = GetFlightGroup(group);
    // A group has three orders, so k of 3 or more answers null.
    return g != nullptr && k < 3 ? &g->orders[k] : nullptr;
}

FlightGroupOrder* CurrentAiOrder() { return GetGroupOrder(AiContext.flightGroup, AiContext.orderStep); }

bool GroupWaypointSet(uint16_t group, uint16_t n) {
    const FlightGroup* g = GetFlightGroup(group);
    return g != nullptr && n < WaypointCount && g->waypointSet[n] != 0;
}

// ------------------------------------------------------------------ the interpreter

void RunAi() {
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        const ObjectSlot& object = ObjectTable[slot];
        // An empty slot (type 0) or a slot with a nonzero object status is skipped without
        // touching CurrentCraftState.
        if (object.objectType == 0 || object.status != 0) continue;
        CraftState& craft = CraftStates[slot];
        CurrentCraftState = &craft;
        if (craft.status == 3 || craft.status == 4) continue;
        // Only a craft whose countdown is zero or below decides this frame.
        if (craft.decisionCountdown > 0) continue;
        SetAiContext(slot);
        RunAiStateProgram();
        // The reload is added to the countdown instead of replacing it, so any overshoot carries
        // over: -5 plus 59 gives 54. After a state switch, EnterAiState has already set the
        // countdown to the reload, so the sum is twice the reload.
        craft.decisionCountdown = AsInt16(int32_t{craft.decisionCountdown} + craft.decisionReload);
    }
}

void SetAiContext(uint16_t slot) {
    AiContextRecord& c = AiContext;
    c.slot = slot;
    c.craft = GetCraftState(slot);
    // A missing craft gets NoTarget as its leader, and GetCraftState is asked for that.
    c.leaderSlot = c.craft != nullptr ? c.craft->leader : NoTarget;
    c.leader = GetCraftState(c.leaderSlot);
    const ObjectSlot* object = GetObjectSlot(slot);
    c.flightGroup = object != nullptr ? object->flightGroup : NoFlightGroup;
    c.orderStep = c.craft != nullptr ? c.craft->orderStep : 0;
    GetObjectPosition(slot, 0);
    // Copied at once, because the next GetObjectPosition call overwrites ObjectPos.
    c.position = ObjectPos;
    c.skillClass = c.craft != nullptr ? SkillClassOf(c.craft->skillFraction) : 0;
    c.program = GetAiProgram(c.craft != nullptr ? c.craft->aiState : 0);
    c.stateManeuver = c.program[1];
    // Byte 0 of the program is the target selector and byte 1 is the maneuver, so the condition
    // pairs start at byte 2.
    c.cursor = 2;
    c.disableMode = 0;
    // Cleared on every load, so NextStateSaved yields state 0 unless a condition sets savedState
    // during this evaluation.
    c.savedState = 0;
}

namespace {

// The target id a state's selector chooses for the context craft.
uint16_t SelectedTarget(uint8_t selector, const CraftState& craft) {
    const uint16_t group = AiContext.flightGroup;
    auto waypointIfSet = [group](uint16_t n) {
        // An unset waypoint falls back to WaypointIdBit itself, which is waypoint 0.
        return GroupWaypointSet(group, n) ? static_cast<uint16_t>(WaypointIdBit + n) : WaypointIdBit;
    };
    switch (selector) {
        case SelectWaypoint12IfSet: return waypointIfSet(12);
        case SelectWaypoint13IfSet: return waypointIfSet(13);
        case SelectWaypoint12: return WaypointIdBit + 12;
        // Any other selector follows the craft's current waypoint, checked as set.
        default: return waypointIfSet(craft.currentWaypoint);
    }
}

}  // namespace

void EnterAiState() {
    CraftState* craft = AiContext.craft;
    if (craft == nullptr) return;
    const uint8_t* program = AiContext.program;
    // SelectKeep leaves both the target id and the target point as they were.
    if (program[0] != SelectKeep) {
        craft->targetId = SelectedTarget(program[0], *craft);
        GetObjectPosition(craft->targetId, AiContext.flightGroup);
        craft->targetPoint = ObjectPos;
    }
    craft->shortTimer = 0;
    // KeepManeuver leaves the running maneuver untouched and does not restart it.
    if (program[1] != KeepManeuver) {
        craft->maneuver = program[1];
        StartManeuver();
    }
    craft->lastAttacker = NoTarget;
    craft->decisionCountdown = craft->decisionReload;
}

void RunAiStateProgram() {
    CraftState* craft = AiContext.craft;
    if (craft == nullptr) return;
    const uint16_t slot = AiContext.slot;
    // Only the player's slot in base state 20 runs this first; the result is discarded and only
    // its side effects count.
    if (slot == PlayerRefs.slotIndex && craft->baseState == 20) RunAiCondition(ConditionPickEscortGroup);
    for (;;) {
        // Reading the condition advances the cursor onto its next-state byte, and a zero condition
        // ends the list.
        const uint8_t condition = AiContext.program[AiContext.cursor++];
        if (condition == 0) return;
        const uint8_t holds = RunAiCondition(condition);
        // Read after the call: a finishing maneuver may just have written it.
        const uint8_t next = AiContext.program[AiContext.cursor];
        if (holds != 0 && next != NextStateNone) {
            const uint8_t state = next == NextStateSaved ? AiContext.savedState : next;
            // A state number outside the table becomes state 0.
            craft->aiState = state < AiStateCount ? state : 0;
            // Reloading the context loads the new state's program, which EnterAiState then reads
            // at bytes 0 and 1.
            SetAiContext(slot);
            EnterAiState();
            return;
        }
        // Steps over the next-state byte to reach the following condition.
        ++AiContext.cursor;
    }
}

// ------------------------------------------------------------------ targets and geometry

uint8_t IsValidTarget(uint16_t id) {
    // Ids that name nothing, and all waypoints, are never targets.
    if (IsNoObject(id) || id >= WaypointIdBit) return 0;
    if (const StaticObject* object = GetStaticObjectById(id)) return object->objectType != 0;
    const ObjectSlot* object = GetObjectSlot(id);
    if (object == nullptr || object->objectType == 0) return 0;
    const CraftState* craft = GetCraftState(id);
    // A slot object without a craft state still counts as a target.
    if (craft == nullptr) return 1;  // projectiles and other objects
    if (craft->maneuver == ManeuverJumpOut && craft->maneuverPhase != 0) return 0;
    if (craft->status == 1 || craft->status == 3 || craft->status == 4) return 0;
    // The player stays a valid target whatever its hull damage.
    if (id == PlayerRefs.slotIndex) return 1;
    // A craft whose damage equals hullStrengthA still counts; one point beyond it does not.
    return craft->hullDamage <= craft->hullStrengthA;
}

uint16_t FindGroupLeader(uint16_t group) {
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        const ObjectSlot& object = ObjectTable[slot];
        const CraftState& craft = CraftStates[slot];
        if (object.objectType == 0 || craft.status == 3 || craft.status == 4) continue;
        // A leader byte of 0xFF marks the craft that leads its group.
        if (object.flightGroup == group && craft.leader == 0xFF) return slot;
    }
    return NoObject;
}

uint32_t ApproxDistanceByHalves(int64_t dx, int64_t dy, int64_t dz) {
    const uint64_t ax = static_cast<uint64_t>(dx < 0 ? -dx : dx);
    const uint64_t ay = static_cast<uint64_t>(dy < 0 ? -dy : dy);
    const uint64_t az = static_cast<uint64_t>(dz < 0 ? -dz : dz);
    const uint64_t s = std::max(ax, ay) + (std::min(ax, ay) >> 1);
    const uint64_t d = std::max(s, az) + (std::min(s, az) >> 1);
    // Example: (6, 8, 24) gives 8 + 3 = 11, then 24 + 5 = 29, against a true length of 26. Results
    // past 32 bits are clamped.
    return d > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(d);
}

namespace {

uint32_t DistanceBetween(const WorldVec& a, const WorldVec& b) {
    return ApproxDistanceByHalves(int64_t{b.x} - a.x, int64_t{b.y} - a.y, int64_t{b.z} - a.z);
}

}  // namespace

uint8_t ApproxDistanceFromAi(uint16_t id, uint32_t limit) {
    if (IsNoObject(id) || !GetObjectPosition(id, AiContext.flightGroup)) {
        // On failure the distance is set to the maximum, so later reads of searchDistance see the
        // object as out of reach.
        AiContext.searchDistance = 0xFFFFFFFFu;
        return 0;
    }
    AiContext.searchDistance = DistanceBetween(AiContext.position, ObjectPos);
    return AiContext.searchDistance < limit;
}

uint32_t ApproxObjectDistance(uint16_t from, uint16_t to) {
    AiContext.searchDistance = 0xFFFFFFFFu;
    // Both lookups use flight group 0, not the context's group.
    if (IsNoObject(from) || !GetObjectPosition(from, 0)) return AiContext.searchDistance;
    // Copied before the second lookup overwrites ObjectPos.
    const WorldVec a = ObjectPos;
    if (IsNoObject(to) || !GetObjectPosition(to, 0)) return AiContext.searchDistance;
    AiContext.searchDistance = DistanceBetween(a, ObjectPos);
    return AiContext.searchDistance;
}

namespace {

// The engagement range of the context craft's skill class, in units of 256.
uint32_t EngagementBase() {
    // Class 0 has an offset of 0 and so a base of 2560; higher classes add a share of 1280 to
    // that. The callers multiply the base by 256.
    return uint32_t{FracMul16(1280, EngagementOffsetTable[std::min<uint16_t>(AiContext.skillClass, 2)])} + 2560;
}

}  // namespace

uint8_t InEngagementRange(uint16_t id) { return ApproxDistanceFromAi(id, EngagementBase() * 256); }

uint8_t InEngagementRangeExt(uint16_t id, uint8_t widened) {
    // Unlike InEngagementRange, this checks that the id is a valid target before measuring.
    if (!IsValidTarget(id)) return 0;
    uint32_t base = EngagementBase();
    // 0x5555 is about a third of the unit fraction, so widening adds roughly a third of the base.
    if (widened != 0) base += FracMul16(static_cast<uint16_t>(base), 0x5555);
    return ApproxDistanceFromAi(id, base * 256);
}

void RotateToWorld(uint16_t slot, int32_t a, int32_t b, int32_t c) {
    ObjectSlot* object = GetObjectSlot(slot);
    if (object == nullptr) {
        WorldOffset = {};
        return;
    }
    // The orientation is rebuilt before its rows are read, so a stale matrix is never used.
    if (object->orientStale != 0) {
        MatrixFromHeadingPitch(object->pitch, object->heading, object);
        ApplyRoll(object->roll, 0, object);
    }
    const Unit15* f = &object->orient[0];
    const Unit15* s = &object->orient[3];
    const Unit15* u = &object->orient[6];
    auto axis = [&](int i) {
        // World axis i sums side times s[i], up times u[i] and forward times f[i], each product
        // shifted down 15 bits. Example: c = 1000 with f[0] = 32767 gives 999.
        return Wrap32((int64_t{a} * s[i] >> 15) + (int64_t{b} * u[i] >> 15) + (int64_t{c} * f[i] >> 15));
    };
    WorldOffset = {axis(0), axis(1), axis(2)};
}

void UpdateTargetPoint() {
    CraftState* craft = AiContext.craft;
    if (craft == nullptr) return;
    GetObjectPosition(craft->targetId, AiContext.flightGroup);
    craft->targetPoint = ObjectPos;
}

namespace {

VectorAngles AnglesBetween(const WorldVec& from, const WorldVec& to) {
    // Each difference is wrapped to 32 bits before conversion to angles.
    return VectorToAngles(Wrap32(int64_t{to.x} - from.x), Wrap32(int64_t{to.y} - from.y),
                          Wrap32(int64_t{to.z} - from.z));
}

}  // namespace

VectorAngles GetObjectDistance(uint16_t from, uint16_t to) {
    GetObjectPosition(from, AiContext.flightGroup);
    const WorldVec a = ObjectPos;
    GetObjectPosition(to, AiContext.flightGroup);
    return AnglesBetween(a, ObjectPos);
}

uint32_t GetAiTargetDistance() {
    const CraftState* craft = AiContext.craft;
    const ObjectSlot* object = GetObjectSlot(AiContext.slot);
    if (craft == nullptr || object == nullptr) return 0;
    // Measures from the object's current position, not from the position stored when the context
    // was loaded; a missing craft or object answers 0.
    return AnglesBetween(object->position, craft->targetPoint).distance;
}

// ------------------------------------------------------------------ orders

uint8_t MatchesOrderTargets(uint16_t id) {
    const FlightGroupOrder* order = CurrentAiOrder();
    // With no current order, nothing matches.
    if (order == nullptr) return 0;
    const TargetSelection primary = PrimarySelection(*order);
    const TargetSelection secondary = SecondarySelection(*order);
    return SelectionMatches(id, primary) || SelectionMatches(id, secondary);
}

namespace {

bool RouteBase(uint8_t b) { return b == 3 || b == 5 || b == 39 || b == 42 || b == 43 || b == 56; }
bool ErrandBase(uint8_t b) { return (b >= 28 && b <= 34) || b == 68; }
bool CombatBase(uint8_t b) { return b == 7 || b == 8 || b == 19 || b == 62 || b == 63; }

}  // namespace

uint8_t OrderComplete(uint8_t baseState, uint16_t k) {
    const CraftState* craft = AiContext.craft;
    const FlightGroupOrder* order = GetGroupOrder(AiContext.flightGroup, k);
    if (craft == nullptr || order == nullptr) return 0;
    const uint8_t count = craft->orderCount[k];
    // Route states compare the craft's count with amount A and errand states with amount B. Combat
    // states are complete when no target is loose and no aimed-at group is still to come.
    if (RouteBase(baseState)) return count >= order->amountA;
    if (ErrandBase(baseState)) return count >= order->amountB;
    if (CombatBase(baseState)) return !OrderHasTargetLoose(k) && !GroupsStillToCome(k);
    switch (baseState) {
        case 37: {
            // Amount B names the group to launch, plus 1; a group that does
            // not exist has nothing to launch.
            const uint16_t group = static_cast<uint16_t>(order->amountB - 1);
            const uint8_t total = GetFlightGroup(group) != nullptr ? FlightGroupStatus[group].countersA[0] : 0;
            return count >= total;
        }
        case 58: return ReturnsDone();
        case 59: return LaunchesDone();
        // Complete once the maneuver timer reaches 0.
        case 66: return craft->maneuverTimer == 0;
        default: return 0;
    }
}

uint8_t GroupsStillToCome(uint16_t k) {
    const FlightGroupOrder* order = GetGroupOrder(AiContext.flightGroup, k);
    if (order == nullptr) return 0;
    for (const TargetSelection& s : {PrimarySelection(*order), SecondarySelection(*order)}) {
        if (MatchingGroupStillToCome(s)) return 1;
    }
    return 0;
}

uint8_t MatchingGroupStillToCome(const TargetSelection& selection) {
    for (uint16_t g = 0; g < FlightGroupCount(); ++g) {
        // Groups that are absent at this difficulty, or that do not match the selection, are
        // skipped.
        if (!GroupPresentAtDifficulty(g) || !GroupSelectionMatches(g, selection)) continue;
        const FlightGroupStatusRecord& status = FlightGroupStatus[g];
        // A group is still to come while it has not arrived or still has waves left.
        if (status.arrived == 0 || status.wavesLeft != 0) return 1;
    }
    return 0;
}

// ------------------------------------------------------------------ state

void ResetAiState() {
    // The context and published state are cleared before the program, condition and maneuver
    // tables are reset.
    AiContext = AiContextRecord{};
    CurrentCraftState = nullptr;
    WorldOffset = {};
    ResetAiPrograms();
    ResetAiConditionTable();
    ResetManeuverTables();
}
