/*
 * Brings flight groups into the mission and builds each new craft or static object from its group,
 * object type and craft type data. UpdateArrivals runs two one-second timers: the first checks
 * arrival triggers and launches further waves, the second counts down arrival delays and calls
 * SpawnFlightGroup. SpawnFlightGroup sends a group to CreateGroupCraft or CreateStaticObjects.
 * CreateGroupCraft calls SetupCraft once per craft, and CreateStaticObjects calls
 * CreateStaticObject once per object. All of these pass values through the shared ArrivalContext,
 * so the caller must set ArrivalContext.currentGroup first. The per-group FlightGroupStatus
 * records hold arrival, delay, wave and event counters, and are stored and read back in a fixed
 * byte layout.
 */
#include "game/sim/arrival.h"

#include <algorithm>
#include <type_traits>

#include "game/flight/flightglobals.h"
#include "game/flight/missionflight.h"
#include "game/flight/msgbuild.h"
#include "game/flight/pilotscore.h"
#include "game/render/random.h"
#include "game/render/shape.h"
#include "game/render/trig.h"
#include "game/sim/ai.h"
#include "game/sim/aistates.h"
#include "game/sim/component.h"
#include "game/sim/goals.h"
#include "game/sim/objtable.h"
#include "game/sim/recordio.h"
#include "game/sim/types.h"
#include "game/sound/music.h"

// One status record per flight group, indexed by group number; callers check the index against
// MaxFlightGroups, or it comes from a loop bounded by FlightGroupCount().
std::array<FlightGroupStatusRecord, MaxFlightGroups> FlightGroupStatus;
// Scratch values handed from the group-level routines to SetupCraft and CreateStaticObject:
// current group, craft number, start point, heading, formation, leader, static position and
// orientation.
ArrivalContextRecord ArrivalContext;

// ------------------------------------------------------------------ tables

// clang-format off
const std::array<int8_t, FormationCount * FormationPlaces> FormationSide = {
    0,  1, -1,  2, -2,  3,   // 0
    0, -2,  4,  5, -4, -5,   // 1
    0,  0,  0,  0,  0,  0,   // 2
    0,  1, -1,  2, -2,  3,   // 3
    0,  1,  2,  3,  4,  5,   // 4
    0, -1, -2, -3, -4, -5,   // 5
    0, -1,  0, -1,  0, -1,   // 6
    0,  1,  0, -1,  0,  0,   // 7
    0,  0,  0,  0,  0,  0,   // 8
    0,  1, -1,  1, -1,  0,   // 9
    0,  1, -1,  2, -2,  3,   // 10
    0,  0,  0,  0,  0,  0,   // 11
    0,  0,  0,  0,  0,  0,   // 12
};
// Indexed as formation * FormationPlaces + craft number, like FormationSide and FormationUp;
// FormationWorldOffset multiplies each entry by the craft type's half extent on that axis.
const std::array<int8_t, FormationCount * FormationPlaces> FormationForward = {
    0, -1, -1, -2, -2, -3,
    0, -2, -4, -5, -4, -5,
    0, -1, -2, -3, -4, -5,
    0,  0,  0,  0,  0,  0,
    0, -1, -2, -3, -4, -5,
    0, -1, -2, -3, -4, -5,
    0,  0, -1, -1, -2, -2,
    0, -1, -2, -1, -1, -1,
    0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0, -1,
    0,  1,  1,  2,  2,  3,
    0, -1, -1, -2, -2, -3,
    0,  1,  1,  2,  2,  3,
};
// Up-axis multipliers; positive and negative entries place wingmen above and below the leader.
const std::array<int8_t, FormationCount * FormationPlaces> FormationUp = {
    0,  0,  0,  0,  0,  0,
    0, -1,  2,  1,  3,  2,
    0,  1,  2,  3,  4,  5,
    0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  0,  0,
    0,  0,  0,  0,  1, -1,
    0,  1,  2,  3,  4,  5,
    0,  1,  1, -1, -1,  0,
    0,  0,  0,  0,  0,  0,
    0,  1, -1,  2, -2,  3,
    0,  1, -1,  2, -2,  3,
};
// clang-format on

const std::array<uint8_t, WarheadCodeCount> WarheadObjectTypes = {0, 150, 151, 144, 143, 149, 148, 152};
// Scale factors passed with warheadsPerMount to FracMul16 in SetupWarheads, indexed by warhead
// code; the second warhead group of craft type 11 always uses index 5.
const std::array<Frac16, WarheadCodeCount> WarheadCountFactors = {0,      0x4000, 0x8000, 0xFFFF,
                                                                  0xC000, 0xFFFF, 0xC000, 0xFFFF};

namespace {

// Strength given to a shape part by its kind; every kind not set here gets 255.
constexpr std::array<uint8_t, 32> kComponentStrength = [] {
    std::array<uint8_t, 32> t{};
    t.fill(255);
    t[4] = t[21] = 24;
    t[5] = 4;
    t[8] = 64;
    t[10] = t[22] = 32;
    t[11] = t[12] = t[13] = 48;
    t[23] = t[24] = t[25] = 48;
    t[14] = 112;
    return t;
}();

}  // namespace

// A kind past the 32-entry table also gets 255, so any kind read from shape data is accepted.
uint8_t ComponentStrengthForKind(uint16_t kind) { return kind < kComponentStrength.size() ? kComponentStrength[kind] : 255; }

// Short alias so the rows below stay aligned.
constexpr uint8_t N = NoBeamPart;
// One row per platform type, counted from FirstPlatformType. SetupComponents destroys the first
// half of a row for beam code 1 and the whole row for any other nonzero code; an entry not below
// the shape's part count is skipped.
const std::array<std::array<uint8_t, PlatformBeamPartCount>, 5> PlatformBeamParts = {{
    {22, 23, 21, 20, 19, 5, 15, 16, 17, 18, 24, 6},
    {3, 5, 27, 9, 10, N, 1, 4, 26, 7, 8, N},
    {N, N, N, N, N, N, N, N, N, N, N, N},
    {5, 13, 15, 19, 20, 24, 11, 14, 6, 17, 18, 23},
    {25, 26, 27, 28, 29, N, 21, 22, 23, 24, 30, N},
}};

// ------------------------------------------------------------------ the stored record

namespace {

// The order of the field calls fixes the stored byte layout; the numbers are byte offsets.
// Reordering or resizing a field changes the stored format, which the static_assert below checks
// against FlightGroupStatusSize.
template <class V, class R>
constexpr void Layout(V& v, R& s) requires std::is_same_v<std::remove_const_t<R>, FlightGroupStatusRecord> {
    v.field(s.arrived);
    v.field(s.wavesLeft);
    v.field(s.delayCountdown);
    v.field(s.delayPending);
    v.field(s.spare5);
    v.field(s.currentWaypoint);  // 6
    v.field(s.countersA);        // 8
    v.field(s.countersB);        // 26
    v.field(s.goalStates);       // 44
    v.field(s.spare47);
}

// A generic lambda, so that one object can be passed both to StoredSizeOf and to the read and
// write helpers.
constexpr auto kLayout = [](auto& v, auto& record) { Layout(v, record); };
static_assert(StoredSizeOf<FlightGroupStatusRecord>(kLayout) == FlightGroupStatusSize);

}  // namespace

// Saturating add: the result is held within 0..255, so 250 + 10 gives 255 and 3 - 5 gives 0. Every
// call in this file passes only the counter.
void AddToCounter(uint8_t& counter, int32_t n) {
    counter = static_cast<uint8_t>(std::clamp<int32_t>(int32_t{counter} + n, 0, 255));
}

// A status record is accepted only if currentWaypoint carries the waypoint id bit and its low 15
// bits are a valid waypoint index; 0x8000 | 3 passes while a plain 3 does not.
bool Validate(const FlightGroupStatusRecord& status) {
    return (status.currentWaypoint & WaypointIdBit) != 0 && (status.currentWaypoint & 0x7FFF) < WaypointCount;
}

bool WriteRecord(const FlightGroupStatusRecord& status, uint8_t* out, size_t size) {
    return WriteLaidOut(status, out, size, kLayout);
}

bool ReadRecord(const uint8_t* in, size_t size, FlightGroupStatusRecord& status) {
    return ReadLaidOut(in, size, status, kLayout);
}

// ------------------------------------------------------------------ places

namespace {

// Indices into GeneralTimers. Each timer is reloaded with kTicksPerSecond when it reaches 0, so
// each check runs once per second.
constexpr uint16_t kArrivalTimer = 7;
constexpr uint16_t kDelayTimer = 8;
constexpr uint16_t kTicksPerSecond = 236;
// Distance between neighbouring static objects in a grid (see StaticGridPlace).
constexpr int32_t kGridSpacing = 64;  // units of 256
// The largest number of redraws RandomFieldPlace makes before it accepts an occupied place.
constexpr uint16_t kFieldRedraws = 64;
// The largest shift applied to a formation offset, whatever the craft type's model scale shift.
constexpr uint16_t kLargestScaleShift = 16;

// Primary-systems bits.
constexpr uint16_t kPrimaryShields = 0x001;
constexpr uint16_t kPrimaryWarheads = 0x008;
constexpr uint16_t kPrimaryLaserRecharge = 0x010;
constexpr uint16_t kPrimaryHyperdrive = 0x080;
constexpr uint16_t kPrimaryBeam = 0x100;
// Secondary-systems bits.
constexpr uint16_t kSecondaryBeam = 0x1000 | 0x0010;
constexpr uint16_t kSecondaryShields = 0x0800;

// Saturates rather than wraps, so a far-off static place ends at the int16 limit.
int16_t ClampInt16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// Waypoint 0 of a group in the static objects' units: x, minus the stored y,
// z; (0, 0, 0) when it is not set.
void StaticBase(uint16_t group, int32_t (&base)[3]) {
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    GetFlightGroupWaypoint(group, WaypointStart, x, y, z);
    base[0] = x;
    base[1] = -int32_t{y};
    base[2] = z;
}

// The addition is done in 64 bits and then passed to Wrap32, so each axis wraps like a 32-bit
// world coordinate.
WorldVec Sum(const WorldVec& a, const WorldVec& b) {
    return {Wrap32(int64_t{a.x} + b.x), Wrap32(int64_t{a.y} + b.y), Wrap32(int64_t{a.z} + b.z)};
}

}  // namespace

// Returns the offset of craft `number` from its leader in world units. Each axis is the half
// extent times the table entry times (spacing + 1), rotated by the leader's orientation through
// RotateToWorld/WorldOffset and then shifted left by the model scale shift. An unknown craft type
// or a leader slot outside the craft slots gives the zero vector, and an index past the tables
// gives 0 on that axis.
WorldVec FormationWorldOffset(uint16_t leaderSlot, uint8_t craftType, uint8_t formation, uint8_t spacing,
                              uint16_t number) {
    const CraftTypeRow* type = GetCraftType(craftType);
    if (type == nullptr || leaderSlot >= CraftSlotCount) return {};
    const uint32_t index = uint32_t{formation} * FormationPlaces + number;
    auto entry = [index](const auto& table) -> int32_t { return index < table.size() ? table[index] : 0; };
    const int32_t m = int32_t{spacing} + 1;
    auto axis = [m](int32_t extent, int32_t k) {
        int32_t v = extent * k * m;
        // At spacing 0 another half extent is added per step. With extent 100 and entry 2: spacing
        // 0 gives 200 + 50*2 = 300, while spacing 1 (m = 2) gives 400.
        if (m == 1) v += extent / 2 * k;
        return v;
    };
    RotateToWorld(leaderSlot, axis(type->halfExtent[0], entry(FormationSide)),
                  axis(type->halfExtent[1], entry(FormationUp)), axis(type->halfExtent[2], entry(FormationForward)));
    WorldVec offset = WorldOffset;
    // The shift is capped so that an oversized model scale cannot push the offset past the 64-bit
    // intermediate before Wrap32.
    const uint16_t shift = std::min(type->modelScaleShift, kLargestScaleShift);
    if (shift != 0) {
        offset.x = Wrap32(int64_t{offset.x} << shift);
        offset.y = Wrap32(int64_t{offset.y} << shift);
        offset.z = Wrap32(int64_t{offset.z} << shift);
    }
    return offset;
}

// Places object `number` of a count-by-count grid centred on waypoint 0. Count 3 gives half 1, so
// object 5 lands in column (5 % 3 - 1) = 1 and row (5 / 3 - 1) = 0, an offset of (64, 0). Bits 0-1
// of the group's status code pick the plane: x/y, z/y, x/z, or 3 for no offset at all. Returns
// false only for an unknown group.
bool StaticGridPlace(uint16_t group, uint16_t number, int16_t (&place)[3]) {
    const FlightGroup* g = GetFlightGroup(group);
    if (g == nullptr) return false;
    int32_t p[3];
    StaticBase(group, p);
    // The count is raised to at least 1 so the modulo and division below never divide by zero.
    const int32_t count = std::max<int32_t>(g->craftCount, 1);
    const int32_t half = (count - 1) / 2;
    const int32_t column = (number % count - half) * kGridSpacing;
    const int32_t row = (number / count - half) * kGridSpacing;
    switch (g->statusCode & 3) {
        case 0:
            p[0] += column;
            p[1] += row;
            break;
        case 1:
            p[2] += column;
            p[1] += row;
            break;
        case 2:
            p[0] += column;
            p[2] += row;
            break;
        default:
            break;
    }
    for (int i = 0; i < 3; ++i) place[i] = ClampInt16(p[i]);
    return true;
}

uint16_t GetFlightGroupCurrentWaypoint(uint16_t group) {
    // An out-of-range group yields the bare id bit, meaning waypoint index 0.
    if (group >= MaxFlightGroups) return WaypointIdBit;
    return FlightGroupStatus[group].currentWaypoint;
}

// ------------------------------------------------------------------ arrivals

namespace {

// Whether a craft slot holds an object of the group.
bool GroupHasCraftInSpace(uint16_t group) {
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        const ObjectSlot& object = ObjectTable[slot];
        if (object.objectType != 0 && object.flightGroup == group) return true;
    }
    return false;
}

// Each arrival trigger is evaluated, and the two results are combined bitwise: OR when arrivalJoin
// is 1, AND otherwise. The group may arrive when the combined TriggerTrue bit is set.
bool ArrivalTriggersHold(const FlightGroup& group) {
    const uint8_t first = EvaluateTrigger(group.arrival[0], 1);
    const uint8_t second = EvaluateTrigger(group.arrival[1], 1);
    const uint8_t joined = group.arrivalJoin == 1 ? first | second : first & second;
    return (joined & TriggerTrue) != 0;
}

// The arrival delay in seconds; a negative delay is none.
uint16_t ArrivalDelay(const FlightGroup& group) {
    // With 1 minute and -90 seconds the sum is -30, which becomes 0.
    return static_cast<uint16_t>(std::max(0, group.arrivalDelayMinutes * 60 + group.arrivalDelaySeconds));
}

}  // namespace

// The first check arms the delay of each group that has not arrived and has no delay running, once
// its triggers hold. It also sends a further wave for a group that has arrived, or has a delay
// running, when it has waves left and none of its craft remains in the craft slots. The second
// check counts each armed delay down and spawns the group at 0. SpawnFlightGroup sets arrived,
// which removes the group from both paths.
void UpdateArrivals() {
    // Groups whose triggers were seen in this call start their delay at the
    // next check, so a group comes in a second after its trigger at the
    // earliest.
    uint64_t seenNow = 0;
    if (GeneralTimers[kArrivalTimer] == 0) {
        GeneralTimers[kArrivalTimer] = kTicksPerSecond;
        for (uint16_t g = 0; g < FlightGroupCount(); ++g) {
            const FlightGroup& group = *GetFlightGroup(g);
            FlightGroupStatusRecord& s = FlightGroupStatus[g];
            if (s.arrived == 0 && s.delayPending == 0) {
                // A group needs a craft code, presence at the current difficulty and a nonzero
                // total event counter before its triggers are even evaluated.
                if (group.craftCode != 0 && GroupPresentAtDifficulty(g) && s.countersA[EventTotal] != 0 &&
                    ArrivalTriggersHold(group)) {
                    s.delayPending = 1;
                    s.delayCountdown = ArrivalDelay(group);
                    seenNow |= uint64_t{1} << g;
                }
            } else if (s.wavesLeft != 0 && s.countersA[EventTotal] != 0 && !GroupHasCraftInSpace(g)) {
                ArrivalContext.currentGroup = g;
                CreateGroupCraft(NoWaveNumber);
                --s.wavesLeft;
            }
        }
    }
    if (GeneralTimers[kDelayTimer] == 0) {
        GeneralTimers[kDelayTimer] = kTicksPerSecond;
        for (uint16_t g = 0; g < FlightGroupCount(); ++g) {
            FlightGroupStatusRecord& s = FlightGroupStatus[g];
            // With the two checks running together, a delay of 2 is skipped on the check that saw
            // the trigger, counts 2 to 1 and then 1 to 0, and spawns on the third check after it.
            if (s.arrived != 0 || s.delayPending == 0 || (seenNow >> g & 1) != 0) continue;
            if (s.delayCountdown == 0) {
                ArrivalContext.currentGroup = g;
                SpawnFlightGroup(NoWaveNumber);
            } else {
                --s.delayCountdown;
            }
        }
    }
}

// Marks the group arrived before creating anything, so a group whose craft cannot all be placed is
// still never armed again. A static group is laid out once and gets no further waves; any other
// group gets furtherWaves. Returns 1 on every path.
uint8_t SpawnFlightGroup(uint16_t number) {
    const uint16_t g = ArrivalContext.currentGroup;
    const FlightGroup* group = GetFlightGroup(g);
    if (group == nullptr) return 1;
    FlightGroupStatusRecord& s = FlightGroupStatus[g];
    s.arrived = 1;
    const ObjectTypeRow* row = GetObjectType(FlightGroupObjectType(g));
    if (row != nullptr && (row->kindBits & KindStaticGroup) != 0) {
        CreateStaticObjects(number);
        s.wavesLeft = 0;
    } else {
        CreateGroupCraft(number);
        s.wavesLeft = group->furtherWaves;
    }
    return 1;
}

namespace {

// The easiest difficulty: the player's side flies better, the hostile
// fighters (unless their orders include base state 19) and large craft worse.
uint8_t SkillAtEasiest(const FlightGroup& group, uint8_t skill, uint8_t slotClass) {
    // The player's side gains one skill level up to 4. Only iff 0 or 4 with skill 1..4 can lose a
    // level, and only for slot classes 4 and 5, or class 0 when no order has base state 19.
    if (group.iff == PlayerIff) return skill < 4 ? static_cast<uint8_t>(skill + 1) : skill;
    if ((group.iff != 0 && group.iff != 4) || skill < 1 || skill > 4) return skill;
    bool lower = slotClass == 4 || slotClass == 5;
    if (slotClass == 0) {
        lower = std::none_of(std::begin(group.orders), std::end(group.orders),
                             [](const FlightGroupOrder& o) { return OrderLeaderState(o.code) == 19; });
    }
    return lower ? static_cast<uint8_t>(skill - 1) : skill;
}

// The music sting is chosen by iff, and within each iff by whether the slot class is 4.
int16_t ArrivalSting(uint8_t iff, uint8_t slotClass) {
    const bool large = slotClass == 4;
    if (iff == 0) return large ? 12 : 13;
    if (iff == 1 || iff == 4) return large ? 10 : 11;
    return large ? 14 : 15;
}

// Craft `number` of the current group (SetupCraft) and its counters.
bool CreateOneCraft(const FlightGroup& group, FlightGroupStatusRecord& s, uint16_t number) {
    // Once the created count reaches the total, further creation is skipped but counts as success.
    // The function returns false only when SetupCraft finds no free slot.
    if (s.countersA[EventCreated] >= s.countersA[EventTotal]) return true;
    ArrivalContext.craftNumber = number;
    if (SetupCraft() == NoObject) return false;
    AddToCounter(s.countersA[EventCreated]);
    // The special craft is counted a second time in countersB.
    if (number == static_cast<uint16_t>(group.specialCraft)) AddToCounter(s.countersB[EventCreated]);
    return true;
}

}  // namespace

// Creates the whole group (NoWaveNumber) or a single craft of it, and returns 0 when the
// mothership leader or a free slot is missing. After the mission clock has started, a whole group
// arrives either from its mothership's docking port or through hyperspace; a single craft, a
// training flight or a group present at the start is placed at waypoint 0. Craft created before a
// failure stay in place.
uint8_t CreateGroupCraft(uint16_t number) {
    ArrivalContextRecord& ctx = ArrivalContext;
    const uint16_t g = ctx.currentGroup;
    const FlightGroup* group = GetFlightGroup(g);
    if (group == nullptr) return 0;
    FlightGroupStatusRecord& s = FlightGroupStatus[g];
    const bool late = MissionClock.seconds != 0 || MissionClock.minutes != 0 || MissionClock.hours != 0;
    const bool whole = number == NoWaveNumber;
    ctx.mothershipLaunch = 0;
    ctx.hyperspaceEntry = 0;

    // The mothership launch applies only to whole groups arriving after the start outside
    // training; otherwise the waypoint path below is taken.
    if (group->arrivesByMothership != 0 && late && TrainingFlight == 0 && whole) {
        const uint16_t mother = FindGroupLeader(group->arrivalMothership);
        if (mother == NoObject) return 0;
        const ObjectSlot& ship = ObjectTable[mother];
        const CraftTypeRow* type = GetCraftType(CraftStates[mother].craftType);
        const int16_t* exit = type != nullptr ? type->dockingPort : nullptr;
        const int16_t* toward = type != nullptr ? type->exitDirection : nullptr;
        // RotateToWorld leaves its result in WorldOffset, so the docking port is rotated and added
        // to the start point before the same global is reused for the exit direction.
        RotateToWorld(mother, exit ? exit[0] : 0, exit ? exit[1] : 0, exit ? exit[2] : 0);
        ctx.start = Sum(ship.position, WorldOffset);
        RotateToWorld(mother, toward ? toward[0] : 0, toward ? toward[1] : 0, toward ? toward[2] : 0);
        const WorldVec aim = Sum(ship.position, WorldOffset);
        const VectorAngles angles = VectorToAngles(Wrap32(int64_t{aim.x} - ctx.start.x),
                                                   Wrap32(int64_t{aim.y} - ctx.start.y),
                                                   Wrap32(int64_t{aim.z} - ctx.start.z));
        ctx.heading = angles.heading;
        ctx.pitch = angles.pitch;
        ctx.mothershipLaunch = 1;
        // More than three launching craft use formation 6 with no spacing, whatever the group's
        // own formation.
        ctx.formation = group->craftCount > 3 ? 6 : 0;
        ctx.spacing = 0;
    } else {
        // The start is waypoint 0. The heading aims at the first route waypoint when that waypoint
        // is set; otherwise heading 0 and pitch 0x4000 are used.
        GetObjectPosition(WaypointIdBit, g);
        ctx.start = ObjectPos;
        if (GetObjectPosition(WaypointIdBit + WaypointRoute, g)) {
            const VectorAngles angles = VectorToAngles(Wrap32(int64_t{ObjectPos.x} - ctx.start.x),
                                                       Wrap32(int64_t{ObjectPos.y} - ctx.start.y),
                                                       Wrap32(int64_t{ObjectPos.z} - ctx.start.z));
            ctx.heading = angles.heading;
            ctx.pitch = angles.pitch;
        } else {
            ctx.heading = 0;
            ctx.pitch = 0x4000;
        }
        if (TrainingFlight == 0 && group->arrivesByMothership == 0 && late && whole) {
            // In through hyperspace, 524,280 units back along the course.
            const WorldVec back = VectorFromAngles(0xFFFF, Wrap16(ctx.heading + 0x8000), Wrap16(0x8000 - ctx.pitch));
            ctx.start = Sum(ctx.start, {back.x * 8, back.y * 8, back.z * 8});
            ctx.hyperspaceEntry = 1;
        }
        ctx.formation = group->formation;
        ctx.spacing = group->formationSpacing;
    }

    const uint8_t t = FlightGroupObjectType(g);
    const ObjectTypeRow* row = GetObjectType(t);
    ctx.objectType = t;
    ctx.iff = group->iff;
    ctx.statusCode = static_cast<uint8_t>(group->statusCode);
    ctx.newStatus = 0;
    ctx.slotClass = row != nullptr ? row->slotClass : 0;
    ctx.skill = group->skill;
    // Skill is adjusted only at difficulty 0.
    if (Difficulty == 0) ctx.skill = SkillAtEasiest(*group, ctx.skill, ctx.slotClass);

    if (whole) {
        // Leader 0xFF tells SetupCraft that the next craft is the leader; SetupCraft then stores
        // that craft's slot here for the wingmen.
        ctx.leader = 0xFF;
        for (uint16_t n = 0; n < std::max<int16_t>(group->craftCount, 0); ++n) {
            if (!CreateOneCraft(*group, s, n)) return 0;
        }
    } else if (!CreateOneCraft(*group, s, number)) {
        return 0;
    }
    // Cleared after every creation, whole or single.
    s.countersA[EventUnused] = 0;

    if (late && whole) {
        AnnounceFlightGroup(g, GetCraftTypeIndex(t));
        // Uses the iff of the last craft SetupCraft created.
        PlayMusicSting(ArrivalSting(ctx.lastIff, ctx.slotClass));
    }
    return 1;
}

// ------------------------------------------------------------------ craft set-up

namespace {

// A craft as it is at creation before the group's values are given to it:
// every mark, counter and statistic 0, every reference none.
CraftState FreshCraftState() {
    CraftState c;
    c.targetId = NoTarget;
    c.targetSerial = 0xFFFF;
    c.savedTargetId = NoTarget;
    c.savedTargetSerial = 0xFFFF;
    c.savedTargetMark = 0xFF;
    c.spinMarker = 0xFFFF;
    c.targetComponent = 0xFFFF;
    c.commandedTarget = NoTarget;
    c.carriedObject = NoObject;
    c.protectedGroup = NoFlightGroup;
    c.lastAttacker = NoTarget;
    c.bumpPartner = NoObject;
    c.cruiseWord = 0xFFFF;
    c.boostSwitch = 0xFFFF;
    std::fill(std::begin(c.componentStrength), std::end(c.componentStrength), 255);
    for (WeaponMount& mount : c.mounts) mount.lock = NoObject;
    return c;
}

void SetController(AttitudeController& c, uint16_t rate) {
    // The controller is reset to its defaults, given the craft type's turn rate, and has both
    // scales set to 0xFFFF.
    c = AttitudeController{};
    c.rate = rate;
    c.scaleA = 0xFFFF;
    c.scaleB = 0xFFFF;
}

// The mounts first..last of a weapon group, within the 16 mounts.
template <class F>
void ForEachMount(CraftState& craft, uint8_t first, uint8_t last, F f) {
    // The end mount is included, and mounts past the 16th are ignored.
    for (uint16_t m = first; m <= last && m < CraftMountCount; ++m) f(craft.mounts[m]);
}

// Sets up the two laser groups. A group of kind 0 is skipped, and its mounts stay at their fresh
// values. Turret groups (fire kind 2) mark their mounts kind 2, are not counted in laserGroupCount
// and keep current mount 0. The laser recharge system is removed when no non-turret group remains.
void SetupLasers(CraftState& craft, const CraftTypeRow& type, bool player) {
    for (int i = 0; i < 2; ++i) {
        const uint8_t kind = type.laserKind[i];
        craft.laserKind[i] = kind;
        craft.fireMode[i] = player ? 1 : 0;
        craft.burstShots[i] = 0;
        craft.recharge[i] = 0;
        craft.currentMount[i] = 0;
        if (kind == 0) continue;
        craft.totalLaserMounts =
            static_cast<uint8_t>(std::min<int32_t>(craft.totalLaserMounts + type.laserMountCount[i], CraftMountCount));
        const bool turrets = type.laserFireKind[i] == 2;
        if (!turrets) {
            ++craft.laserGroupCount;
            craft.currentMount[i] = std::min<uint8_t>(type.firstLaserMount[i], CraftMountCount - 1);
        }
        ForEachMount(craft, type.firstLaserMount[i], type.lastLaserMount[i], [&](WeaponMount& mount) {
            mount.kind = turrets ? 2 : kind;
            mount.charge = 0x7F;
            mount.ammunition = 0;
            mount.lock = NoObject;
        });
    }
    craft.laserPower = 2;
    if (craft.laserGroupCount == 0) craft.primaryPresent &= ~kPrimaryLaserRecharge;
}

// Sets up the warhead groups. Only craft type 11 gets the second group, which carries kind 149
// outside training and scales by factor 5. The per-mount count is scaled, raised to at least 1,
// doubled for status 1 or halved for status 2 and raised to 1 again, capped at 9 for the player
// outside type 11, and stored capped at 255. Status 2 turns a count of 5 into 2, and a count of 1
// into 0 and back to 1. The caller keeps `code` below WarheadCodeCount.
void SetupWarheads(CraftState& craft, const CraftTypeRow& type, uint8_t craftType, uint8_t code, uint8_t status,
                   bool player) {
    constexpr uint8_t kSecondGroupCraft = 11;
    constexpr uint8_t kSecondGroupWarhead = 149;
    constexpr uint8_t kSecondGroupFactor = 5;
    for (int i = 0; i < 2; ++i) {
        if (i == 1 && craftType != kSecondGroupCraft) break;
        uint8_t kind = WarheadObjectTypes[code];
        uint8_t factor = code;
        if (i == 1) {
            if (TrainingFlight == 0) kind = kSecondGroupWarhead;
            factor = kSecondGroupFactor;
        }
        craft.fireSide[i] = 1;
        craft.warheadReload[i] = 0;
        if (kind == 0 || type.warheadMountCount[i] == 0) continue;
        craft.warheadKind[i] = kind;
        ++craft.warheadGroupCount;
        int32_t count = std::max<int32_t>(FracMul16(type.warheadsPerMount[i], WarheadCountFactors[factor]), 1);
        if (status == 1) count *= 2;
        if (status == 2) count /= 2;
        count = std::max(count, 1);
        if (player && craftType != kSecondGroupCraft) count = std::min(count, 9);
        ForEachMount(craft, type.firstWarheadMount[i], type.lastWarheadMount[i], [&](WeaponMount& mount) {
            mount.kind = kind;
            mount.charge = 0x7F;
            mount.lock = NoObject;
            mount.ammunition = static_cast<uint8_t>(std::min(count, 255));
        });
    }
    craft.lockTimer = 0;
    if (craft.warheadGroupCount == 0) craft.primaryPresent &= ~kPrimaryWarheads;
}

// A shield value past a signed 16-bit value is 30000.
uint16_t ShieldValue(int64_t v) { return static_cast<uint16_t>(v > 0x7FFF ? 30000 : v); }

// A player gets equal front and rear shields, doubled at difficulty 0. Other craft get twice the
// strength in front and nothing at the rear; at difficulty 0, iff 1 takes 3/2 of that and iff 0 or
// 4 take 0xA000/0x10000, rounded. Strength 100 gives a front of 200, which becomes 300 for iff 1
// and (200*0xA000 + 0x8000) >> 16 = 125 for iff 0.
void SetupShields(CraftState& craft, const CraftTypeRow& type, uint8_t iff, uint8_t status, bool player) {
    const bool easiest = Difficulty == 0;
    int64_t front = 0;
    int64_t rear = 0;
    if (player) {
        front = rear = type.shieldStrength * (easiest ? 2 : 1);
        craft.shieldBalance = 1;
    } else {
        front = 2 * int64_t{type.shieldStrength};
        if (easiest && iff == 1) front = front * 3 / 2;
        if (easiest && (iff == 0 || iff == 4)) front = (front * 0xA000 + 0x8000) >> 16;
        craft.shieldBalance = 0;
    }
    craft.frontShield = ShieldValue(front);
    craft.rearShield = ShieldValue(rear);
    // Status 3 and 7 empty both shields and status 4 halves them; status 3 and 4 also mark the
    // shield system absent.
    if (status == 3 || status == 7) {
        craft.frontShield = 0;
        craft.rearShield = 0;
    }
    if (status == 4) {
        craft.frontShield /= 2;
        craft.rearShield /= 2;
    }
    if (status == 3 || status == 4) craft.primaryPresent &= ~kPrimaryShields;
    craft.shieldPower = 2;
    // A craft type without shields loses them and both shield bits, unless status is 8.
    if (type.shieldFlag == 0 && status != 8) {
        craft.frontShield = 0;
        craft.rearShield = 0;
        craft.primaryPresent &= ~kPrimaryShields;
        craft.secondaryPresent &= ~kSecondaryShields;
    }
}

bool IsPlatformType(uint8_t t) { return t >= FirstPlatformType && t <= LastPlatformType; }

// Only shape parts with flag bit 0x02 get a strength. Status 5 destroys the parts of kind 4, 5 and
// 21 (strength 0, state 4). A platform with a nonzero beam code then destroys its listed beam
// parts, as set out at PlatformBeamParts.
void SetupComponents(CraftState& craft, uint8_t t, uint8_t status, uint8_t beamCode) {
    if (!SelectShape(t)) return;
    const uint16_t count = std::min<uint16_t>(CurrentPartCount(), CraftComponentCount);
    for (uint16_t k = 0; k < count; ++k) {
        const uint8_t* part = ShapePartRecord(CurrentShape.address, k);
        if (part == nullptr || (part[2] & 0x02) == 0) continue;
        const uint16_t kind = ShapeU16(part + shape_part::kKind);
        craft.componentStrength[k] = ComponentStrengthForKind(kind);
        if (status == 5 && (kind == 4 || kind == 5 || kind == 21)) {
            craft.componentStrength[k] = 0;
            craft.componentState[k] = 4;
        }
    }
    if (!IsPlatformType(t) || beamCode == 0) return;
    const auto& row = PlatformBeamParts[t - FirstPlatformType];
    const uint16_t lost = beamCode == 1 ? PlatformBeamPartCount / 2 : PlatformBeamPartCount;
    for (uint16_t j = 0; j < lost; ++j) {
        if (row[j] >= count) continue;
        craft.componentStrength[row[j]] = 0;
        craft.componentState[row[j]] = 4;
    }
}

// Throttle of a new craft from its group's first order.
Frac16 StartThrottle(const FlightGroupOrder& order, bool player) {
    // Order code 20 always starts at 0x8000. Craft other than the player start at 0 under codes 0,
    // 1, 2 and 42; every other case uses the order's throttle code.
    if (order.code == 20) return 0x8000;
    if (!player && (order.code == 0 || order.code == 1 || order.code == 2 || order.code == 42)) return 0;
    return ThrottleForCode(order.throttle);
}

}  // namespace

// Builds one craft of the current group in the first free slot of its slot class, using
// ArrivalContext values set by CreateGroupCraft. Returns the slot, or NoObject when the group or
// type data is missing or no slot is free. Steps that clear system bits come before the working
// copies at step 18, so the later steps must stay in their order.
uint16_t SetupCraft() {
    ArrivalContextRecord& ctx = ArrivalContext;
    const uint16_t g = ctx.currentGroup;
    const FlightGroup* group = GetFlightGroup(g);
    const uint8_t t = FlightGroupObjectType(g);
    const uint8_t c = GetCraftTypeIndex(t);
    const CraftTypeRow* type = GetCraftType(c);
    const ObjectTypeRow* row = GetObjectType(t);
    if (group == nullptr || type == nullptr || row == nullptr || ctx.slotClass >= SlotClassCount) return NoObject;

    // 1. The first free slot of the class (nothing cleared by the search).
    const SlotClassRange range = SlotClassRanges[ctx.slotClass];
    uint16_t slot = NoObject;
    for (uint16_t n = range.first; n < range.limit && n < CraftSlotCount; ++n) {
        if (ObjectTable[n].objectType == 0) {
            slot = n;
            break;
        }
    }
    if (slot == NoObject) return NoObject;

    // 2. The player's craft.
    const uint16_t number = ctx.craftNumber;
    // playerPlace counts from 1, so a player place of 2 means craft number 1.
    const bool player = g == PlayerRefs.flightGroup && group->playerPlace == number + 1;
    if (player) PlayerRefs.slotIndex = static_cast<uint8_t>(slot);
    const uint8_t status = ctx.statusCode;
    const bool special = number == static_cast<uint16_t>(group->specialCraft);

    // 3. The slot.
    ObjectSlot& o = ObjectTable[slot];
    o.objectType = t;
    o.serial = NextObjectSerial++;
    // Four times the radius, with radius 0x2000 or more giving 0x7FFF because 4 * 0x2000 would
    // reach 0x8000.
    o.impactValue = row->radius < 0x2000 ? static_cast<uint16_t>(4 * row->radius) : 0x7FFF;
    o.iff = ctx.iff;
    o.slotClass = ctx.slotClass;
    o.status = row->category;
    o.age = 0;
    o.lifetime = 0;
    o.colourScheme = group->colourScheme;
    o.ownerSlot = slot;
    o.ownerType = t;
    o.flightGroup = static_cast<uint8_t>(g);
    o.explosionSizeStep = 0;
    ctx.lastIff = ctx.iff;

    // 4. The craft, its leader and its place in the formation.
    CraftState& craft = CraftStates[slot];
    craft = FreshCraftState();
    craft.craftType = c;
    craft.leader = ctx.leader;
    // Only the first craft created after CreateGroupCraft cleared the leader sees 0xFF; it keeps
    // 0xFF as its own leader and becomes the leader of those that follow.
    if (ctx.leader == 0xFF) ctx.leader = static_cast<uint8_t>(slot);
    craft.formationNumber = ctx.formation;
    craft.formationSpacing = ctx.spacing;
    craft.numberInGroup = static_cast<uint8_t>(number);

    // 5, 6. Position.
    WorldVec offset;
    // The leader has no formation offset; each wingman is offset from the leader's slot by its own
    // number.
    if (craft.leader != 0xFF) offset = FormationWorldOffset(craft.leader, c, ctx.formation, ctx.spacing, number);
    o.position = Sum(ctx.start, offset);
    o.previous = o.position;

    // 7. Cargo.
    const char* cargo = special ? group->specialCargo : group->cargo;
    // The special craft carries the special cargo text; the copy is bounded by both buffer sizes.
    CopyMissionText(reinterpret_cast<char*>(craft.cargoText), sizeof craft.cargoText, cargo, sizeof group->cargo);

    // 8. Systems, attitude and the controllers.
    craft.secondaryPresent = 0x1FFF;
    craft.primaryPresent = 0x03FF;
    o.heading = ctx.heading;
    o.pitch = ctx.pitch;
    craft.headingCopy = ctx.heading;
    craft.pitchCommand = ctx.pitch;
    o.roll = 0;
    o.spin = 0;
    o.forwardStale = 1;
    o.orientStale = 1;
    SetController(craft.pitchController, type->pitchRate);
    SetController(craft.rollController, type->rollRate);
    SetController(craft.headingController, type->headingRate);
    craft.cruiseSpeed = type->maxSpeed;

    // 9. Skill.
    craft.skillFraction = SkillFractionForLevel(ctx.skill);
    craft.decisionReload = DecisionReloadForLevel(ctx.skill);

    // 10-12. Weapons.
    SetupLasers(craft, *type, player);
    uint8_t warheadCode = static_cast<uint8_t>(group->warheadCode);
    // A campaign player flies the loadout's warhead choice; any code out of range falls back to 0,
    // which keeps the table lookups in SetupWarheads in bounds.
    if (player && FlightKind == FlightKindCampaign) warheadCode = Loadout.warheadChoice;
    if (warheadCode >= WarheadCodeCount) warheadCode = 0;
    SetupWarheads(craft, *type, c, warheadCode, status, player);
    craft.beamKind = player ? Loadout.beamChoice : group->beamCode;
    // Slot class 5 and platforms never carry a beam, whatever the group or loadout says.
    if (ctx.slotClass == 5 || IsPlatformType(t)) craft.beamKind = 0;
    craft.beamPower = 2;
    craft.beamEnergy = craft.beamKind != 0 ? 9999 : 0;
    if (craft.beamKind == 0) {
        craft.secondaryPresent &= ~kSecondaryBeam;
        craft.primaryPresent &= ~kPrimaryBeam;
    }

    // 14. Hull.
    const uint32_t hullFactor = player && Difficulty == 0 ? 3 : 1;
    craft.hullStrengthA = static_cast<uint16_t>(std::min<uint32_t>(type->hullStrengthA * hullFactor, 0xFFFF));
    craft.hullStrengthB = static_cast<uint16_t>(std::min<uint32_t>(type->hullStrengthB * hullFactor, 0xFFFF));

    // 15. Craft of the player's side and fighters count as inspected.
    if (ctx.iff == PlayerIff || ctx.slotClass == 0) {
        craft.inspected = 1;
        AddToCounter(FlightGroupStatus[g].countersA[EventInspected]);
        if (special) AddToCounter(FlightGroupStatus[g].countersB[EventInspected]);
    }

    // 16, 17. Hyperdrive and shields.
    if ((type->hyperdriveFlag == 0 && status != 9) || status == 6) craft.primaryPresent &= ~kPrimaryHyperdrive;
    SetupShields(craft, *type, ctx.iff, status, player);

    // 18. A system cleared by any rule stays cleared.
    craft.secondaryWorking = craft.secondaryPresent;
    craft.primaryWorking = craft.primaryPresent;

    // 19. Components.
    o.animationCursor = 0;
    o.debrisFlameIndex = 0;
    SetupComponents(craft, t, status, group->beamCode);

    // 20. AI state, throttle and speed.
    const FlightGroupOrder& order = group->orders[0];
    craft.baseState = OrderLeaderState(order.code);
    if (ctx.hyperspaceEntry != 0) {
        craft.aiState = AiStateArriving;
    } else if (ctx.mothershipLaunch != 0) {
        craft.aiState = AiStateLaunched;
    } else {
        craft.aiState = craft.leader == 0xFF ? craft.baseState : OrderWingmanState(order.code);
    }
    if (player) craft.aiState = 0;
    craft.status = 0;
    craft.throttle = StartThrottle(order, player);
    // The start speed is the type's maximum speed scaled by the start throttle.
    o.speed = FracMul16(type->maxSpeed, craft.throttle);
    o.speedFraction = 0;

    // 21. The player's references.
    if (player) {
        PlayerRefs.craftType = c;
        PlayerRefs.craftTypeByte = type->playerByte;
    }

    // 22. Orders and targets (FreshCraftState holds the rest): the first
    // route point is the craft's current waypoint.
    craft.currentWaypoint = WaypointRoute;

    // 23. The first AI state.
    SetAiContext(slot);
    EnterAiState();
    return slot;
}

// ------------------------------------------------------------------ static objects

namespace {

// A place counts as taken only by a live static object on exactly the same coordinates.
bool StaticObjectStandsAt(const int16_t (&place)[3]) {
    return std::any_of(StaticObjects.begin(), StaticObjects.end(), [&](const StaticObject& s) {
        return s.objectType != 0 && s.x == place[0] && s.y == place[1] && s.z == place[2];
    });
}

// A random place within -256..+255 of the base on each axis, drawn again
// (at most 64 times) while a static object stands there.
void RandomFieldPlace(const int32_t (&base)[3], int16_t (&place)[3]) {
    for (uint16_t redraws = 0;; ++redraws) {
        const uint16_t rx = GetRandom();
        const uint16_t ry = GetRandom();
        const uint16_t rz = GetRandom();
        // The low 9 bits span 0..511, so subtracting 256 gives an offset of -256..+255.
        place[0] = ClampInt16(base[0] + (rx & 0x1FF) - 256);
        place[1] = ClampInt16(base[1] + (ry & 0x1FF) - 256);
        place[2] = ClampInt16(base[2] + (rz & 0x1FF) - 256);
        // After 65 draws in all, the last place is kept even when it is taken.
        if (redraws == kFieldRedraws || !StaticObjectStandsAt(place)) return;
    }
}

}  // namespace

// Lays out a static group by its slot class: class 9 as one object at waypoint 0 with the group's
// orientation, class 8 as a craft-count-squared grid, and class 10 as craft-count objects at
// random places with zero orientation and a random object type from 100 to 105. `number` limits
// creation to one object unless it is NoWaveNumber. Creation also stops once the created count
// reaches the total; CreateStaticObject reports each object to CountGroupEvent with EventCreated.
void CreateStaticObjects(uint16_t number) {
    ArrivalContextRecord& ctx = ArrivalContext;
    const uint16_t g = ctx.currentGroup;
    const FlightGroup* group = GetFlightGroup(g);
    const uint8_t t = FlightGroupObjectType(g);
    const ObjectTypeRow* row = GetObjectType(t);
    if (group == nullptr || row == nullptr) return;
    FlightGroupStatusRecord& s = FlightGroupStatus[g];
    ctx.objectType = t;
    ctx.slotClass = row->slotClass;
    auto wanted = [&](uint16_t k) {
        return (number == NoWaveNumber || number == k) && s.countersA[EventCreated] < s.countersA[EventTotal];
    };
    auto orientFromGroup = [&] { std::copy(std::begin(group->staticLayout), std::end(group->staticLayout), ctx.staticOrientation); };
    int32_t base[3];
    StaticBase(g, base);
    const uint16_t count = static_cast<uint16_t>(std::max<int16_t>(group->craftCount, 0));

    switch (row->slotClass) {
        case 9:
            if (!wanted(0)) break;
            for (int i = 0; i < 3; ++i) ctx.staticPosition[i] = ClampInt16(base[i]);
            orientFromGroup();
            CreateStaticObject(g, 9, t);
            break;
        case 8:
            orientFromGroup();
            for (uint16_t k = 0; k < count * count; ++k) {
                if (!wanted(k)) continue;
                StaticGridPlace(g, k, ctx.staticPosition);
                // The grid and field loops stop at the first allocation failure; class 9 ignores a
                // failure.
                if (CreateStaticObject(g, 8, t) == NoObject) break;
            }
            break;
        case 10:
            for (uint16_t k = 0; k < count; ++k) {
                if (!wanted(k)) continue;
                RandomFieldPlace(base, ctx.staticPosition);
                std::fill(std::begin(ctx.staticOrientation), std::end(ctx.staticOrientation), 0);
                const uint16_t r = GetRandom();
                if (CreateStaticObject(g, 10, static_cast<uint8_t>(100 + r % 6)) == NoObject) break;
            }
            break;
        default:
            break;
    }
    // A static group never gets another wave, even when `number` selected a single object.
    s.wavesLeft = 0;
}

// Fills a newly allocated static object from ArrivalContext's static position and orientation with
// full strength 0x3FF, and gives it the next object serial. Returns NoObject when no static object
// can be allocated.
uint16_t CreateStaticObject(uint16_t group, uint8_t slotClass, uint8_t objectType) {
    const uint16_t n = AllocStaticObject();
    if (n == NoObject) return NoObject;
    const ArrivalContextRecord& ctx = ArrivalContext;
    StaticObject& o = StaticObjects[n];
    o.x = ctx.staticPosition[0];
    o.y = ctx.staticPosition[1];
    o.z = ctx.staticPosition[2];
    o.heading = ctx.staticOrientation[0];
    o.pitch = ctx.staticOrientation[1];
    o.roll = ctx.staticOrientation[2];
    o.serial = NextObjectSerial++;
    o.slotClass = slotClass;
    o.strength = 0x3FF;
    o.animationCursor = 0;
    o.fireControl = 0;
    o.flightGroup = static_cast<uint8_t>(group);
    o.objectType = objectType;
    CountGroupEvent(group, nullptr, EventCreated);
    return n;
}

// Clears every group's status and the arrival context, so no group counts as arrived or has a
// delay running afterwards.
void ResetArrivalState() {
    FlightGroupStatus.fill(FlightGroupStatusRecord{});
    ArrivalContext = ArrivalContextRecord{};
}
