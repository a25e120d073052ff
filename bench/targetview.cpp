// The target display and the tactical map on the demo mission (headless
// stand-in PC, virtual clock):
//   BM_CockpitFrame: the front view's frame (DrawFlightFrame and
//     UpdateCockpit) with a target ahead, turning in the target window, and
//     without one: the difference is the cost of DrawTargetView and the
//     display's read-outs;
//   BM_MapFrame: a tactical map frame at 640x480 with every craft,
//     projectile and static slot in use, drawn into its view buffer, then
//     shown with BlitViewDelta against the previous frame or with a whole
//     BlitViewToScreen ("us_draw", "us_show"), the camera still or turning
//     (every row then changes).
// Reports only; the issue compares the pairs with each other.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/benchflight.h"
#include "game/flight/controls.h"
#include "game/flight/instruments.h"
#include "game/flight/tacmap.h"
#include "game/render/frame.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/objtable.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kFrames = 400;

uint16_t FirstOtherCraft() {
    for (uint16_t n = 0; n < CraftSlotCount; ++n)
        if (n != PlayerRefs.slotIndex && ObjectTable[n].objectType != 0) return n;
    return NoObject;
}

void BM_CockpitFrame(benchmark::State& state) {
    const uint16_t mode = state.range(0) == 320 ? kFlightMode320 : kFlightMode640;
    const bool target = state.range(1) != 0;
    BenchFlightMachine demo("bench_targetview");
    const bool flown = demo.Fly(mode, "DEMO", [&] {
        const uint16_t id = FirstOtherCraft();
        if (id != NoObject) {
            ObjectTable[id].position = ObjectTable[PlayerRefs.slotIndex].position;
            ObjectTable[id].position.y += 4000;
        }
        SelectCockpitView(0);
        RedrawCockpit();
        CurrentTarget = target ? id : NoObject;
        int frame = 0;
        for (auto _ : state) {
            if (id != NoObject) {
                ObjectTable[id].heading = static_cast<Angle16>(frame++ * 300);
                ObjectTable[id].orientStale = 1;
            }
            DrawFlightFrame();
            UpdateCockpit();
        }
    });
    if (!flown) state.SkipWithError("the flight ended on its own");
}
BENCHMARK(BM_CockpitFrame)->Args({320, 0})->Args({320, 1})->Args({640, 0})->Args({640, 1})->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond);

// Every free craft, projectile and static slot gets a copy of a live object
// of its kind, spread around the player.
void FillObjectTable() {
    const ObjectSlot* player = PlayerSlot();
    if (player == nullptr) return;
    auto spread = [&](uint32_t n) {
        WorldVec p = player->position;
        p.x += static_cast<int32_t>((n * 7919) % 200000) - 100000;
        p.y += static_cast<int32_t>((n * 104729) % 200000) - 100000;
        p.z += static_cast<int32_t>((n * 1299709) % 40000) - 20000;
        return p;
    };
    const uint16_t craft = FirstOtherCraft();
    for (uint16_t n = 0; n < CraftSlotCount && craft != NoObject; ++n) {
        if (ObjectTable[n].objectType != 0) continue;
        ObjectTable[n] = ObjectTable[craft];
        CraftStates[n] = CraftStates[craft];
        ObjectTable[n].position = spread(n);
    }
    for (uint16_t n = ProjectileSlotFirst; n < 80; ++n) {
        ObjectSlot& s = ObjectTable[n];
        if (s.objectType != 0) continue;
        s = ObjectSlot{};
        s.objectType = static_cast<uint8_t>(137 + n % 8);
        s.slotClass = 7;
        s.iff = static_cast<uint8_t>(n % 4);
        s.position = spread(n);
        s.speed = 800;
    }
    for (uint16_t n = 0; n < StaticObjectCount; ++n) {
        StaticObject& o = StaticObjects[n];
        if (o.objectType != 0) continue;
        o = StaticObject{};
        o.objectType = static_cast<uint8_t>(70 + n % 15);
        o.slotClass = 9;
        const WorldVec p = spread(1000 + n);
        o.x = static_cast<int16_t>(p.x >> 8);
        o.y = static_cast<int16_t>(p.y >> 8);
        o.z = static_cast<int16_t>(p.z >> 8);
        o.strength = 0x3FF;
    }
}

void BM_MapFrame(benchmark::State& state) {
    const bool delta = state.range(0) != 0;
    const bool turning = state.range(1) != 0;
    BenchFlightMachine demo("bench_tacmap");
    double draw = 0, show = 0;
    int64_t frames = 0;
    const bool flown = demo.Fly(kFlightMode640, "DEMO", [&] {
        FillObjectTable();
        BeginTacticalMap();
        std::vector<uint8_t> buffers[2];
        for (auto& b : buffers) b.assign(size_t(FlightScreen.width) * FlightScreen.height, 0);
        const size_t viewAt = size_t(FlightViewport.screenOffset / FlightScreen.pitch) * FlightScreen.width;
        for (auto _ : state) {
            uint8_t* now = buffers[frames & 1].data();
            if (turning) TacMap.heading = static_cast<Angle16>(frames * 200);
            const Clock::time_point a = Clock::now();
            DrawTacticalMapFrame(now);
            const Clock::time_point b = Clock::now();
            if (delta && frames > 0) BlitViewDelta(buffers[(frames - 1) & 1].data() + viewAt, now + viewAt);
            else BlitViewToScreen(now + viewAt);
            const Clock::time_point c = Clock::now();
            draw += std::chrono::duration<double>(b - a).count();
            show += std::chrono::duration<double>(c - b).count();
            ++frames;
        }
        EndTacticalMap();
    });
    if (!flown) state.SkipWithError("the flight ended on its own");
    state.counters["us_draw"] = benchmark::Counter(draw * 1e6 / double(frames));
    state.counters["us_show"] = benchmark::Counter(show * 1e6 / double(frames));
}
BENCHMARK(BM_MapFrame)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
