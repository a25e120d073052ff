// Turret fire and the part animation pass: four capital ships with eight
// turrets each engaging twenty fighters. Fire: FireCapitalTurrets for every
// turret with its countdown run out (the line-of-fire test through the
// ship's own model, the lead, the bolt); Animate: AnimateObjectParts with
// its walk due (turrets aimed at their targets, the explosions stepped);
// Frame: both, as one frame of the flight runs them. The scene is put back
// before every frame; microseconds per frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/simscene.h"
#include "game/flight/missionflight.h"
#include "game/flight/pilotscore.h"
#include "game/render/orient.h"
#include "game/render/shape.h"
#include "game/sim/collide.h"
#include "game/sim/component.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/partanim.h"
#include "game/sim/types.h"
#include "tools/lib/model.h"

namespace {

constexpr uint8_t kCapital = 41;
constexpr uint8_t kFighter = 1;
// Fighters take the slots right after the ships, 4 through 23, since BuildScene places fighter f
// at slot kShips + f.
constexpr uint16_t kShips = 4;
constexpr uint16_t kTurrets = 8;
constexpr uint16_t kFighters = 20;

// A hull with eight turrets along its deck (components 1..8).
std::vector<uint8_t> CapitalShape() {
    tools::Model model;
    model.size = 8000;
    model.scaleShift = 1;
    model.meshes.push_back(tools::BoxMesh({-300, -1500, -200}, {300, 1500, 200}, kMeshFlatOriented, 1));
    tools::ModelPart hull;
    // The hull's single level of detail points at mesh 0, the deck box pushed just above.
    hull.lods = {{0x7FFFFFFF, 0}};
    model.parts.push_back(hull);
    for (int k = 0; k < kTurrets; ++k) {
        const int16_t x = static_cast<int16_t>(k % 2 == 0 ? -200 : 200);
        const int16_t y = static_cast<int16_t>(-1200 + 300 * k);
        model.meshes.push_back(tools::BoxMesh({static_cast<int16_t>(x - 50), static_cast<int16_t>(y - 50), 200},
                                              {static_cast<int16_t>(x + 50), static_cast<int16_t>(y + 50), 300},
                                              kMeshFlatOriented, 2));
        tools::ModelPart turret;
        turret.kind = kTurretPartKind;
        turret.damageFlags = 3;
        // The turret's level of detail points at the box just pushed, so turret k uses mesh k + 1.
        turret.lods = {{0x7FFFFFFF, model.meshes.size() - 1}};
        // The pivot is twice the box's centre in x and y: for k = 3, x is 200 and y is -300,
        // giving a pivot of (400, -600, 500).
        turret.pivot = tools::ModelPivot{{static_cast<int16_t>(2 * x), static_cast<int16_t>(2 * y), 500}};
        model.parts.push_back(turret);
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // A model that fails to encode throws with the encoder's error text instead of handing back an
    // empty shape.
    if (!tools::ModelEncode(model, bytes, error)) throw std::runtime_error(error);
    return bytes;
}

// Every ship and fighter is placed through here, so all of them share aiState 3 and skillFraction
// 0x8000.
void PlaceCraft(uint16_t slot, uint8_t type, uint8_t group, WorldVec at, uint16_t heading) {
    simscene::PlaceCraft(slot, type, group, at, {at.x, at.y - 20, at.z}, heading, 150);
    CraftState& craft = CraftStates[slot];
    craft.aiState = 3;
    craft.skillFraction = 0x8000;
}

void BuildScene() {
    simscene::StartTwoGroupScene(kCapital, kFighter);
    CraftTypeRow& row = CraftType[GetObjectType(kCapital)->craftType];
    row.laserKind[0] = 145;
    row.firstLaserMount[0] = 0;
    // All eight mounts, 0 through 7, belong to laser kind 0 of the capital type.
    row.lastLaserMount[0] = kTurrets - 1;
    for (uint16_t m = 0; m < kTurrets; ++m) {
        // Mount m alternates x like the turret boxes, takes z from 1200 down to -900 in steps of
        // 300, and its last field, m + 1, matches component m + 1 of the shape.
        row.mounts[m] = CraftTypeMount{static_cast<int16_t>(m % 2 == 0 ? -200 : 200), 320,
                                       static_cast<int16_t>(1200 - 300 * m), 0xFF, static_cast<uint8_t>(m + 1)};
    }
    for (uint16_t c = 0; c < kShips; ++c) {
        // The four ships lie along x at 0, 15000, 30000 and 45000.
        PlaceCraft(c, kCapital, 0, {int32_t(c) * 15000, 0, 0}, 0);
        CraftState& ship = CraftStates[c];
        ship.totalLaserMounts = kTurrets;
        // The 32 mounts cycle through the 20 fighters, so some fighters are aimed at twice: for c
        // = 2 and m = 5, (16 + 5) % 20 is 1, giving fighter slot 5. Only mount 7 gets 1 in its
        // third field.
        for (uint16_t m = 0; m < kTurrets; ++m)
            ship.mounts[m] = WeaponMount{2, 0, static_cast<uint8_t>(m == 7 ? 1 : 0), 0,
                                         static_cast<uint16_t>(kShips + (c * kTurrets + m) % kFighters)};
    }
    for (uint16_t f = 0; f < kFighters; ++f) {
        // Fighter f sits above ship column f % 4: for f = 19, x is 45000, y is 8000 + 4 * 2500 =
        // 18000, and z is (4 - 2) * 1500 = 3000.
        PlaceCraft(static_cast<uint16_t>(kShips + f), kFighter, 1,
                   {int32_t(f % 4) * 15000 + (int32_t(f % 3) - 1) * 3000, 8000 + int32_t(f / 4) * 2500,
                    (int32_t(f % 5) - 2) * 1500},
                   0x8000);
    }
    // A few explosions for the pass to step.
    for (uint16_t s = 96; s < 104; ++s) {
        // Slots 96 through 103 become explosions, type 129 with status 5, for the animation pass
        // to step.
        ObjectSlot& e = ObjectTable[s];
        e.objectType = 129;
        e.slotClass = 13;
        e.status = 5;
        e.animationCursor = 2;
    }
}

template <typename Body>
void InMachine(Body body) {
    // The shape is encoded once per benchmark, before the machine runs.
    const std::vector<uint8_t> shape = CapitalShape();
    simscene::InMachine(
        kCapital, shape,
        [] {
            // The part animation state is reset and the frame timing fixed before the scene is
            // built.
            ResetPartAnimState();
            FrameTicks = 8;
            FrameRate = 29;
            BuildScene();
        },
        body);
}

// Each turret fires with its own mount's lock as the target argument.
void FireAll() {
    for (uint16_t c = 0; c < kShips; ++c)
        for (uint8_t m = 0; m < kTurrets; ++m) FireCapitalTurrets(c, m, CraftStates[c].mounts[m].lock);
}

void Animate() {
    // The timer is cleared on every call, so each timed pass starts from the same value.
    GeneralTimers[3] = 0;
    AnimateObjectParts();
}

template <typename Step>
void PerFrame(benchmark::State& state, Step step) {
    InMachine([&] {
        simscene::TimePerFrame(
            state, step,
            [] {
                // Occupied slots 48 through 79 are counted as bolts and reported under "bolts".
                int bolts = 0;
                for (uint16_t s = 48; s < 80; ++s) bolts += ObjectTable[s].objectType != 0 ? 1 : 0;
                return bolts;
            },
            "bolts");
    });
}

void Fire(benchmark::State& state) { PerFrame(state, FireAll); }
void AnimateParts(benchmark::State& state) { PerFrame(state, Animate); }
void Frame(benchmark::State& state) {
    PerFrame(state, [] {
        FireAll();
        Animate();
    });
}

}  // namespace

// Each benchmark reports the time it sets for each iteration, not the wall clock of the loop.
BENCHMARK(Fire)->UseManualTime();
BENCHMARK(AnimateParts)->UseManualTime();
BENCHMARK(Frame)->UseManualTime();
BENCHMARK_MAIN();
