// The AI driver on a full scene built by hand: the player and 31 computer
// craft at skill level 5 (a decision every 29 ticks) in four hostile and
// friendly groups, flying the attack programs, and 64 static objects that
// the searches consider. Each frame the countdowns lose 8 ticks (about 30
// frames a second), as the frame loop's timers would take them, and RunAi
// runs; 10,000 frames give the median and 99th percentile of one RunAi
// ("median_us", "p99_us") and their share of the frame's time
// ("median_of_frame", "p99_of_frame"; a frame of 8 ticks lasts 33.9 ms).
//
// The attack search of an order check (range and crowding tests, the
// crowding count making it quadratic in the craft slots) is measured apart,
// per call: the conditions run it at the craft's decisions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "game/flight/pilotscore.h"
#include "game/sim/ai.h"
#include "game/sim/aisearch.h"
#include "game/sim/arrival.h"
#include "game/sim/goals.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int16_t kFrameTicks = 8;
constexpr int kFrames = 10000;
constexpr uint16_t kGroups = 5;

// Group 0 is the player's (side 1); groups 1 and 2 friends of side 1, 3 and
// 4 hostile (side 0). Every group attacks the other side's groups.
void BuildScene() {
    ResetMissionTables();
    ResetArrivalState();
    ResetTypeTables();
    ResetAiState();
    ObjectTable.fill(ObjectSlot{});
    CraftStates.fill(CraftState{});
    StaticObjects.fill(StaticObject{});
    Difficulty = 1;
    Mission.loadedGroups = kGroups + 1;
    Mission.header.groupCount = kGroups + 1;
    for (uint16_t g = 0; g < kGroups; ++g) {
        FlightGroup& group = Mission.groups[g];
        group.craftCode = static_cast<int8_t>(g < 3 ? 1 : 17);
        group.iff = g < 3 ? 1 : 0;
        group.skill = 5;
        FlightGroupOrder& order = group.orders[0];
        order.code = 7;
        order.kind3 = SelectIff;
        order.value3 = g < 3 ? 0 : 1;
        order.primaryJoin = 1;
        for (int16_t n = 4; n < 8; ++n) {
            group.waypointX[n] = static_cast<int16_t>(n * 40 - g * 30);
            group.waypointY[n] = static_cast<int16_t>(g * 50);
            group.waypointSet[n] = 1;
        }
        FlightGroupStatus[g].arrived = 1;
    }
    Mission.groups[kGroups].craftCode = 70;  // the static objects' group
    Mission.groups[kGroups].iff = 0;
    FlightGroupStatus[kGroups].arrived = 1;

    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        const uint16_t g = slot == 0 ? 0 : static_cast<uint16_t>(1 + (slot - 1) % 4);
        const bool leader = slot <= 4;
        ObjectSlot& object = ObjectTable[slot];
        object.objectType = FlightGroupObjectType(g);
        object.slotClass = GetObjectType(object.objectType)->slotClass;
        object.flightGroup = static_cast<uint8_t>(g);
        object.iff = Mission.groups[g].iff;
        object.serial = slot;
        object.pitch = 0x4000;
        object.orientStale = 1;
        object.position = {slot * 3000 - 40000, (slot % 7) * 5000 - 15000, (slot % 3) * 2000};
        CraftState& craft = CraftStates[slot];
        craft.leader = leader ? 0xFF : static_cast<uint8_t>(g);
        craft.skillFraction = SkillFractionForLevel(5);
        craft.decisionReload = DecisionReloadForLevel(5);
        craft.decisionCountdown = static_cast<int16_t>(-(slot % 29));  // decisions spread over the frames
        craft.hullStrengthA = 100;
        craft.primaryPresent = 0x3FF;
        craft.primaryWorking = 0x3FF;
        craft.targetId = static_cast<uint16_t>(slot < 16 ? slot + 16 : slot - 16);
        craft.maneuver = static_cast<uint8_t>(slot % 2 ? 11 : 12);
        craft.lastAttacker = 0xFF;
        craft.currentWaypoint = 4;
        craft.baseState = 7;
        craft.aiState = slot == 0 ? 0 : (leader ? 7 : 14);
    }
    PlayerRefs.slotIndex = 0;
    PlayerRefs.flightGroup = 0;
    for (uint16_t n = 0; n < StaticObjectCount; ++n) {
        StaticObject& object = StaticObjects[n];
        object.objectType = 70;
        object.flightGroup = kGroups;
        object.x = static_cast<int16_t>((n % 8) * 64 - 256);
        object.y = static_cast<int16_t>((n / 8) * 64 - 256);
        object.serial = static_cast<uint16_t>(100 + n);
    }
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        SetAiContext(slot);
        EnterAiState();
    }
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * double(v.size() - 1))];
}

// Runs RunAi once per iteration after the frame's countdowns and reports
// the median and 99th percentile.
void TimeFrames(benchmark::State& state) {
    std::vector<double> each;
    each.reserve(kFrames);
    int decisions = 0;
    for (auto _ : state) {
        for (CraftState& craft : CraftStates) {
            craft.decisionCountdown = AsInt16(int32_t{craft.decisionCountdown} - kFrameTicks);
            decisions += craft.decisionCountdown <= 0;
        }
        const auto start = Clock::now();
        RunAi();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        each.push_back(seconds);
    }
    const double frame = double(kFrameTicks) / 236.0;
    const double median = Percentile(each, 0.5);
    const double p99 = Percentile(each, 0.99);
    state.counters["median_us"] = median * 1e6;
    state.counters["p99_us"] = p99 * 1e6;
    state.counters["median_of_frame"] = median / frame;
    state.counters["p99_of_frame"] = p99 / frame;
    state.counters["decisions_per_frame"] = double(decisions) / double(std::max<int64_t>(state.iterations(), 1));
}
void BM_RunAiFrame(benchmark::State& state) {
    BuildScene();
    TimeFrames(state);
}
BENCHMARK(BM_RunAiFrame)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same scene with every condition at work on heavier craft: slots 28..31
// become carriers with six turrets and a point-defence group, and 20 homing
// warheads fly at the craft, so that the nested projectile scans of the fire
// control and point defence run.
void BuildCombatScene() {
    BuildScene();
    const uint8_t carrier = CraftCodeObjectType(45);
    for (uint16_t slot = 28; slot < CraftSlotCount; ++slot) {
        ObjectSlot& object = ObjectTable[slot];
        object.objectType = carrier;
        object.slotClass = GetObjectType(carrier)->slotClass;
        CraftState& craft = CraftStates[slot];
        craft.craftType = GetObjectType(carrier)->craftType;
        CraftTypeRow& row = CraftType[craft.craftType];
        craft.totalLaserMounts = 6;
        for (uint8_t m = 0; m < 6; ++m) craft.mounts[m] = WeaponMount{2, 0, 0, 0, NoObject};
        row.warheadKind[0] = 149;
        row.firstWarheadMount[0] = 6;
        row.lastWarheadMount[0] = 7;
        craft.warheadGroupCount = 1;
        craft.warheadKind[0] = 149;
        for (uint8_t m = 6; m < 8; ++m) craft.mounts[m] = WeaponMount{149, 0, 200, 0, NoObject};
    }
    for (uint16_t k = 0; k < 20; ++k) {
        const uint16_t s = static_cast<uint16_t>(ProjectileSlotFirst + 16 + k);
        ObjectSlot& shot = ObjectTable[s];
        const uint16_t target = static_cast<uint16_t>((k * 7) % CraftSlotCount);
        shot.objectType = k % 2 ? 144 : 148;
        shot.slotClass = 7;
        shot.status = 1;
        shot.position = ObjectTable[target].position;
        shot.position.y += 0x6000 + k * 500;
        ProjectileInfos[s - ProjectileSlotFirst] = ProjectileInfo{3, 0, target, 0};
    }
}

void BM_RunAiFrameCombat(benchmark::State& state) {
    BuildCombatScene();
    TimeFrames(state);
}
BENCHMARK(BM_RunAiFrameCombat)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_OrderAttackSearch(benchmark::State& state) {
    BuildScene();
    uint16_t slot = 1;
    int found = 0;
    for (auto _ : state) {
        SetAiContext(slot);
        found += OrderHasTarget(0);
        slot = static_cast<uint16_t>(slot % 31 + 1);
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_OrderAttackSearch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
