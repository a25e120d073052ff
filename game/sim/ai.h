// The AI of computer-flown craft: the per-frame driver, the context record
// that conditions and maneuvers share, state entry, the order tables, and the
// geometry and order checks the conditions call.
//
// Each craft holds an AI state: the number of a small byte program (see
// game/sim/aistates.h) that names how the craft picks its target on entering
// the state, the maneuver that steers it (game/sim/aimove.h) and an ordered
// list of (condition, next state) pairs (game/sim/aicond.h). Whenever the
// craft's decision countdown has run out, RunAi evaluates the conditions of
// its state in order; the first one that holds and names a next state
// switches the craft to that state.
//
// Ids follow game/sim/objtable.h. In the target, last-attacker and
// commanded-target fields 0xFF means none (0xFFFF too); IsNoObject is the one
// test for ids that name nothing.
#pragma once

#include <array>
#include <cstdint>

#include "game/render/fixmath.h"
#include "game/render/trig.h"
#include "game/sim/aisearch.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"

constexpr uint8_t AiStateCount = 69;
constexpr uint8_t OrderCodeCount = 33;
constexpr uint8_t ThrottleCodeCount = 12;
constexpr uint8_t SkillLevelCount = 6;

// The none values of the craft's target fields.
constexpr uint16_t NoTarget = 0xFF;
constexpr uint16_t CancelledCommand = 0xFB;  // the commanded target after the player cancelled the order

// Next-state bytes with a meaning of their own.
constexpr uint8_t NextStateNone = 0;   // evaluate only
constexpr uint8_t NextStateSaved = 65;  // the saved state of the context

// Search flags of the context.
constexpr uint8_t SearchSkipCrowded = 0x01;
constexpr uint8_t SearchOrderMark = 0x02;  // set by the order searches; no test reads it
constexpr uint8_t SearchInRange = 0x04;
constexpr uint8_t SearchNear = 0x10;       // only within 0x10000
constexpr uint8_t SearchFromPoint = 0x20;  // measure from the search point

// The craft being run. Loaded by SetAiContext; the conditions and maneuvers
// read and write it. The addresses are derived from the slot numbers each
// time the context is loaded.
struct AiContextRecord {
    uint16_t slot = 0;
    CraftState* craft = nullptr;
    uint16_t leaderSlot = 0xFF;      // the craft's leader byte
    CraftState* leader = nullptr;    // null when the leader byte names no craft slot
    uint16_t flightGroup = 0;
    uint16_t orderStep = 0;
    WorldVec position;               // where the craft was when the context was loaded
    uint16_t skillClass = 0;         // 0..2
    uint16_t stateManeuver = 0;      // byte 1 of the state's program
    const uint8_t* program = nullptr;
    uint16_t cursor = 0;             // position in the program
    uint8_t disableMode = 0;
    uint8_t savedState = 0;          // what next state 65 stands for
    uint8_t searchFlags = 0;
    WorldVec searchPoint;
    uint32_t searchDistance = 0;     // of the last approximate measurement
};
extern AiContextRecord AiContext;

// The CraftState being worked on (the AI's craft; the damage and weapon code
// use it too). Null before the first craft was run.
extern CraftState* CurrentCraftState;

// The result of RotateToWorld.
extern WorldVec WorldOffset;

// ------------------------------------------------------------------ tables

// The state a leader starts an order in (also its base state) and the state
// a wingman starts it in, by order code 0..32.
extern const std::array<uint8_t, OrderCodeCount> OrderLeaderStates;
extern const std::array<uint8_t, OrderCodeCount> OrderWingmanStates;
// Throttle by an order's throttle code (codes 0..10 are tenths).
extern const std::array<Frac16, ThrottleCodeCount> ThrottleTable;
// Skill fraction and decision reload (flight ticks) by AI skill level 0..5.
extern const std::array<Frac16, SkillLevelCount> SkillFractionTable;
extern const std::array<int16_t, SkillLevelCount> DecisionReloadTable;
// By skill class 0..2: the engagement range offset, and the seconds between
// re-aims of the turn-away maneuvers.
extern const std::array<Frac16, 3> EngagementOffsetTable;
extern const std::array<uint16_t, 3> ReaimIntervalTable;

// Checked reads of the tables. A code or level outside its table counts as
// not set: order code 0, throttle code 0, skill level 0.
uint8_t OrderLeaderState(uint8_t orderCode);
uint8_t OrderWingmanState(uint8_t orderCode);
Frac16 ThrottleForCode(uint8_t throttleCode);
Frac16 SkillFractionForLevel(uint8_t skillLevel);
int16_t DecisionReloadForLevel(uint8_t skillLevel);
// 0 below 0x8000, 1 below 0xC000, else 2.
uint16_t SkillClassOf(Frac16 skillFraction);

// ------------------------------------------------------------------ ids

// Whether an id names nothing: 0xFF, 0xFB, 0xFFFF, slot ids 120..0x37FF,
// static ids above 0x383F, waypoint ids above 14.
bool IsNoObject(uint16_t id);
// Order k (0..2) of flight group g; null when either does not exist.
FlightGroupOrder* GetGroupOrder(uint16_t group, uint16_t k);
// The order the context craft carries out (its group's order at its order
// step); null when there is none.
FlightGroupOrder* CurrentAiOrder();
// Whether waypoint n (0..14) of group g is set.
bool GroupWaypointSet(uint16_t group, uint16_t n);

// ------------------------------------------------------------------ the interpreter

// Once per frame: runs every craft whose decision countdown has run out.
void RunAi();
// Loads the context for craft slot 0..31 and puts the program cursor on the
// state's first condition.
void SetAiContext(uint16_t slot);
// Enters the AI state held in the context craft: target selection, target
// point, maneuver start, countdown reload. SetAiContext first.
void EnterAiState();
// Evaluates the context craft's transitions; on a switch enters the new
// state.
void RunAiStateProgram();

// ------------------------------------------------------------------ targets and geometry

// 0/1: whether the id is something to shoot at.
uint8_t IsValidTarget(uint16_t id);
// The first craft slot (in slot order) leading flight group g; 0xFFFF none.
uint16_t FindGroupLeader(uint16_t group);
// Two approximate distances serve the flight, and they differ off the axes:
// - ApproxDistanceByHalves, the AI's own measure between objects: the larger
//   horizontal component plus half the smaller, then the larger of that and
//   the vertical component plus half the smaller. (3, 4, 0) gives 5 and
//   (100, 100, 100) gives 200.
// - ApproxDistance (game/render/fixmath.h): the largest component plus a
//   quarter of each of the other two. (100, 100, 100) gives 150. Turrets,
//   point defence, gun emplacements and the searches from a search point
//   measure their reach with it.
//
// 1 when the distance by halves from the context position to the object is
// below `limit`; the distance is left in AiContext.searchDistance. An id that
// names nothing answers 0 (distance 0xFFFFFFFF).
uint8_t ApproxDistanceFromAi(uint16_t id, uint32_t limit);
// The distance by halves between two objects, also left in
// AiContext.searchDistance (0xFFFFFFFF when either names nothing).
uint32_t ApproxObjectDistance(uint16_t from, uint16_t to);
// The AI's distance by halves of an offset. Formed exactly; a result past 32
// bits answers 0xFFFFFFFF.
uint32_t ApproxDistanceByHalves(int64_t dx, int64_t dy, int64_t dz);
uint8_t InEngagementRange(uint16_t id);
uint8_t InEngagementRangeExt(uint16_t id, uint8_t widened);
// Local offset (side a, up b, forward c) of a slot's object into the world:
// WorldOffset. A stale orientation is rebuilt first. The products are
// formed in 64 bits, so offsets past 16 bits (formations of wide spacing)
// turn as exactly as short ones; each axis keeps the low 32 bits.
void RotateToWorld(uint16_t slot, int32_t a, int32_t b, int32_t c);
// Target point := the position of the context craft's target id.
void UpdateTargetPoint();
// VectorToAngles of the vector between two objects (LastVectorAngles).
VectorAngles GetObjectDistance(uint16_t from, uint16_t to);
// VectorToAngles of the vector from the context craft to its target point;
// answers the length.
uint32_t GetAiTargetDistance();

// ------------------------------------------------------------------ orders

// 0/1: whether the id matches the context craft's current order's target
// selections (primary or secondary).
uint8_t MatchesOrderTargets(uint16_t id);
// 0/1: whether order k of the context craft is complete for base state b.
uint8_t OrderComplete(uint8_t baseState, uint16_t k);
// 0/1: whether a flight group that order k aims at has not arrived yet or
// still has waves to come.
uint8_t GroupsStillToCome(uint16_t k);
uint8_t MatchingGroupStillToCome(const TargetSelection& selection);

// ------------------------------------------------------------------ state

// Context, published state and program transitions as at program start
// (test fixtures; the tables of conditions and maneuvers too).
void ResetAiState();
