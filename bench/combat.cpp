// The collision tests and the per-frame scan.
//
// SweptBox: TestSweptCollision of a bolt crossing a fighter (the box test);
// SweptModel: of a bolt crossing a corvette of the demo data (the model
// test over its components); SegmentHitsFaces: one segment against the
// corvette hull's nearest mesh. Scan: ScanCollisions over 4 corvettes and
// 28 fighters with 48 bolts streaming at them, the scene put back before
// every frame; microseconds per frame.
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
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "tools/lib/demo_craft.h"
#include "tools/lib/model.h"

namespace {

constexpr uint8_t kCorvette = 41;  // slot class 3, radius 2400
constexpr uint8_t kFighter = 1;    // slot class 0, radius 140

// Encodes the demo's corvette model into shape bytes and throws the encoder's error message if
// encoding fails; it runs once for each benchmark, before the machine starts.
std::vector<uint8_t> CorvetteShape() {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!tools::ModelEncode(tools::DemoModel(kCorvette, false), bytes, error)) throw std::runtime_error(error);
    return bytes;
}

// Passes the same point `at` twice, so the craft starts with no motion between frames, then clears
// its target, last attacker, bump partner and carried object.
void PlaceCraft(uint16_t slot, uint8_t type, uint8_t group, WorldVec at, uint16_t heading) {
    simscene::PlaceCraft(slot, type, group, at, at, heading, 100);
    CraftState& craft = CraftStates[slot];
    craft.hullStrengthA = craft.hullStrengthB = 0xFFFF;
    craft.targetId = 0xFF;
    craft.lastAttacker = 0xFF;
    craft.bumpPartner = NoObject;
    craft.carriedObject = NoObject;
}

// Four corvettes in a row, 28 fighters around them, 48 bolts from the
// fighters at the corvettes: a third of them strike this frame.
void BuildScene() {
    simscene::StartTwoGroupScene(kCorvette, kFighter);
    Difficulty = 1;
    for (uint16_t c = 0; c < 4; ++c) PlaceCraft(c, kCorvette, 0, {int32_t(c) * 12000, 0, 0}, 0x4000);
    // Fighters fill slots 4 and up in rows below the corvettes. For example, k=5 (slot 9) gives x
    // = 12000 + 900 = 12900, y = -9000 - 700 = -9700 and z = 0, so it sits under corvette 1.
    for (uint16_t f = 4; f < CraftSlotCount; ++f) {
        const int32_t k = f - 4;
        PlaceCraft(f, kFighter, 1, {(k % 4) * 12000 + (k % 3 - 1) * 900, -9000 - (k / 4) * 700, (k % 5 - 2) * 300},
                   0);
    }
    // Each bolt's owner cycles through fighters 4..31, and its target cycles through corvettes
    // 0..3.
    for (uint16_t s = ProjectileSlotFirst; s < 80; ++s) {
        const int32_t k = s - ProjectileSlotFirst;
        const uint16_t owner = static_cast<uint16_t>(4 + k % 28);
        const uint16_t target = static_cast<uint16_t>(k % 4);
        ObjectSlot& shot = ObjectTable[s];
        shot.objectType = 137;
        shot.slotClass = 7;
        shot.status = 1;
        shot.ownerSlot = owner;
        shot.iff = 1;
        shot.impactValue = 250;
        shot.lifetime = 472;
        // For k divisible by 3, y is -900 and so the bolt starts near the hull; the others start
        // at -2500 to -6500. `previous` is 700 lower, so each bolt moves +700 in y toward its
        // corvette. For example, k=3 gives x = 36000, y from -1600 to -900.
        const int32_t x = target * 12000 + (k % 7 - 3) * 60;
        const int32_t y = k % 3 == 0 ? -900 : -2500 - (k % 5) * 1000;
        shot.previous = {x, y - 700, (k % 5 - 2) * 40};
        shot.position = {x, y, (k % 5 - 2) * 40};
        ProjectileInfos[k] = ProjectileInfo{0, NoObject, target, 0};
    }
}

// The shape is built outside the timed body. The setup lambda fixes FrameRate at 30 before the
// scene is built.
template <typename Body>
void InMachine(Body body) {
    const std::vector<uint8_t> shape = CorvetteShape();
    simscene::InMachine(
        kCorvette, shape,
        [] {
            FrameRate = 30;
            BuildScene();
        },
        body);
}

void SweptBox(benchmark::State& state) {
    InMachine([&] {
        uint32_t hits = 0;
        for (auto _ : state) {
            // The segment is set again on every iteration. Its x and z are then taken from fighter
            // 4, which sits at (-900, -9000, -600), so the segment from y -9400 to -8700 passes
            // through the fighter's y.
            SweepA = {{4000, -8700, 0}, {4000, -9400, 0}};
            SweepB = {ObjectTable[4].position, ObjectTable[4].previous};
            SweepA.current.x = SweepA.previous.x = ObjectTable[4].position.x;
            SweepA.current.z = SweepA.previous.z = ObjectTable[4].position.z;
            hits += TestSweptCollision(32, 4) != 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
        // The counter is 1 only if every iteration reported a hit.
        state.counters["hit"] = hits == state.iterations() ? 1 : 0;
    });
}

void SweptModel(benchmark::State& state) {
    InMachine([&] {
        uint32_t hits = 0;
        for (auto _ : state) {
            // The segment runs along y from -3000 to 0 at x = 60, through corvette 0 at the
            // origin.
            SweepA = {{60, 0, 0}, {60, -3000, 0}};
            SweepB = {ObjectTable[0].position, ObjectTable[0].previous};
            hits += TestSweptCollision(32, 0) != 0 ? 1 : 0;
        }
        benchmark::DoNotOptimize(hits);
        state.counters["hit"] = hits == state.iterations() ? 1 : 0;
    });
}

void SegmentFaces(benchmark::State& state) {
    InMachine([&] {
        SelectShape(kCorvette);
        // The first part's level 0 mesh is used, and its back references are resolved before its
        // layout is read.
        uint8_t* part = ShapePartRecord(CurrentShape.address, 0);
        uint8_t* mesh = SelectLod(part + ShapeU16(part + shape_part::kLodList), 0);
        ResolveMeshBackReferences(mesh);
        const MeshLayout layout = PolygonMeshLayout(mesh);
        const uint8_t* box = mesh + layout.box;
        int32_t start[3];
        int32_t end[3];
        // The box holds the low corners as int16 at offsets 0, 2 and 4 and the high corners at 6,
        // 8 and 10. The segment spans y from 100 below the box to 100 above it, at the centre of x
        // and z, with the end shifted by 7 in x and z. For example, a y range of -300..300 gives a
        // segment from -400 to 400.
        for (int i = 0; i < 3; ++i) {
            const int32_t low = ShapeI16(box + 2 * i);
            const int32_t high = ShapeI16(box + 6 + 2 * i);
            start[i] = i == 1 ? low - 100 : (low + high) / 2;
            end[i] = i == 1 ? high + 100 : (low + high) / 2 + 7;
        }
        uint32_t hits = 0;
        for (auto _ : state) hits += SegmentHitsFaces(mesh, start, end, 0) != 0 ? 1 : 0;
        benchmark::DoNotOptimize(hits);
        state.counters["faces"] = layout.faceCount;
        state.counters["hit"] = hits == state.iterations() ? 1 : 0;
    });
}

void Scan(benchmark::State& state) {
    InMachine([&] {
        simscene::TimePerFrame(
            state, ScanCollisions,
            [] {
                int impacts = 0;
                // Bolts whose slot class has become 13 are counted as impacts after each frame.
                for (uint16_t s = ProjectileSlotFirst; s < 80; ++s) impacts += ObjectTable[s].slotClass == 13 ? 1 : 0;
                return impacts;
            },
            "impacts");
    });
}

}  // namespace

BENCHMARK(SweptBox);
BENCHMARK(SweptModel);
BENCHMARK(SegmentFaces);
BENCHMARK(Scan)->UseManualTime();
BENCHMARK_MAIN();
