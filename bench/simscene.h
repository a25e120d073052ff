// The ground of the simulation benchmarks that time one pass over a built
// scene: a headless machine with the memory manager and one model loaded,
// craft placed by hand, and a timer that restores the tables before each
// pass so that every iteration starts from the same frame.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "game/render/orient.h"
#include "game/render/shape.h"
#include "game/sim/arrival.h"
#include "game/sim/collide.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"
#include "pc/machine.h"

namespace simscene {

// Empty object, craft, static and projectile tables, no player, and a
// mission of two groups: group 0 of `ships` (IFF 2) and group 1 of
// `fighters` (IFF 1).
inline void StartTwoGroupScene(uint8_t ships, uint8_t fighters) {
    ResetMissionTables();
    ResetArrivalState();
    ObjectTable.fill(ObjectSlot{});
    CraftStates.fill(CraftState{});
    StaticObjects.fill(StaticObject{});
    ProjectileInfos.fill(ProjectileInfo{});
    PlayerRefs.slotIndex = 0xFF;
    Mission.loadedGroups = 2;
    Mission.header.groupCount = 2;
    Mission.groups[0].craftCode = ships;
    Mission.groups[0].iff = 2;
    Mission.groups[1].craftCode = fighters;
    Mission.groups[1].iff = 1;
}

// A craft of `type` in `group` at `at`, level, with everything working.
inline void PlaceCraft(uint16_t slot, uint8_t type, uint8_t group, WorldVec at, WorldVec previous, uint16_t heading,
                       int16_t speed) {
    ObjectSlot& object = ObjectTable[slot];
    object = ObjectSlot{};
    object.objectType = type;
    object.slotClass = GetObjectType(type)->slotClass;
    object.flightGroup = group;
    object.iff = Mission.groups[group].iff;
    object.position = at;
    object.previous = previous;
    object.pitch = 0x4000;
    object.heading = heading;
    object.speed = speed;
    object.orientStale = object.forwardStale = 1;
    RefreshSlotOrientation(object);
    CraftState& craft = CraftStates[slot];
    craft = CraftState{};
    craft.craftType = GetObjectType(type)->craftType;
    craft.leader = 0xFF;
    craft.primaryPresent = craft.primaryWorking = 0x3FF;
    std::fill(std::begin(craft.componentStrength), std::end(craft.componentStrength), 255);
}

// Runs `body` on a headless machine with the memory manager started, the
// type and shape tables reset and `shape` loaded as `type`'s model;
// `prepare` runs first (further resets, frame timing, the scene).
template <typename Prepare, typename Body>
void InMachine(uint8_t type, const std::vector<uint8_t>& shape, Prepare prepare, Body body) {
    pc::MachineConfig config;
    config.echoStdout = false;
    pc::Machine machine(config);
    XMemPools pools{};
    machine.run([&] {
        XMemStartup(&pools, 4096, 4096, 0x120000, 1);
        XMemInit(&pools);
        ResetTypeTables();
        ResetShapeState();
        ResetCollideState();
        ObjectType[type].shapeHandle = XMemHdlAllocCopy(shape.data(), int32_t(shape.size()), XMEM_TYPE_ANY);
        prepare();
        body();
        XMemShutdown();
        XMemRelease(&pools);
        return 0;
    });
}

// Times `step` once per iteration from the same object, craft and
// projectile tables; after each pass `count` says what the pass left
// (reported as the counter `what`).
template <typename Step, typename Count>
void TimePerFrame(benchmark::State& state, Step step, Count count, const char* what) {
    using Clock = std::chrono::steady_clock;
    const auto objects = ObjectTable;
    const auto crafts = CraftStates;
    const auto infos = ProjectileInfos;
    double seconds = 0;
    int left = 0;
    for (auto _ : state) {
        ObjectTable = objects;
        CraftStates = crafts;
        ProjectileInfos = infos;
        const auto start = Clock::now();
        step();
        const double each = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(each);
        seconds += each;
        left = count();
    }
    state.counters["us_per_frame"] = seconds * 1e6 / double(std::max<int64_t>(state.iterations(), 1));
    state.counters[what] = left;
}

}  // namespace simscene
