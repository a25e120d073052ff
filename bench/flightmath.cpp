// The flight's vector and orientation arithmetic: 10^6 VectorToAngles, 10^6
// orientation matrix builds (heading and pitch, then roll and extra turn) and
// 10^6 camera-relative object set-ups per iteration. Reports only; nothing
// here gates a build.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "game/render/camera.h"
#include "game/render/orient.h"
#include "game/render/trig.h"
#include "game/sim/objtable.h"

namespace {

constexpr int kCalls = 1000000;

// World offsets spread over all octants and distances, in a fixed order.
std::vector<WorldVec> Offsets() {
    std::vector<WorldVec> v;
    uint32_t seed = 0x2357;
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int32_t x = static_cast<int32_t>(seed >> 8) % 0x200000 - 0x100000;
        seed = seed * 1103515245u + 12345u;
        const int32_t y = static_cast<int32_t>(seed >> 8) % 0x200000 - 0x100000;
        seed = seed * 1103515245u + 12345u;
        const int32_t z = static_cast<int32_t>(seed >> 8) % 0x20000 - 0x10000;
        v.push_back({x, y, z});
    }
    return v;
}

void BM_VectorToAngles(benchmark::State& state) {
    const std::vector<WorldVec> offsets = Offsets();
    for (auto _ : state) {
        uint32_t sum = 0;
        for (int i = 0; i < kCalls; ++i) {
            const WorldVec& o = offsets[static_cast<size_t>(i) & 4095];
            sum += VectorToAngles(o.x, o.y, o.z).distance;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_VectorToAngles)->Unit(benchmark::kMillisecond);

void BM_OrientMatrixBuild(benchmark::State& state) {
    ObjectSlot slot;
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            const Angle16 a = static_cast<Angle16>(i * 0x9E37);
            MatrixFromHeadingPitch(static_cast<Angle16>(a & 0x7FFF), a, &slot);
            ApplyRoll(static_cast<Angle16>(a * 3), static_cast<Angle16>(a >> 4), &slot);
        }
        benchmark::DoNotOptimize(slot.orient[0]);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_OrientMatrixBuild)->Unit(benchmark::kMillisecond);

// The cached path: a valid stored matrix and the object-to-camera products.
void BM_SetupObjectOrientationCached(benchmark::State& state) {
    SetupCamera(0, 0x4000, 0x1000, 0, 0, 0, nullptr);
    ObjectSlot slot;
    MatrixFromHeadingPitch(0x3000, 0x2000, &slot);
    ApplyRoll(0x0100, 0, &slot);
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) SetupObjectOrientation(0, 0, 0, 0, &slot);
        benchmark::DoNotOptimize(ObjectToCamera[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_SetupObjectOrientationCached)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
