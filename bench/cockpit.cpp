// The cockpit on the demo mission's front view (headless stand-in PC,
// virtual clock):
// - UpdateCockpit per drawn frame in 320x200 and 640x480 (second argument):
//   0 after a frame of the flight that already brought the cockpit up to
//   date (the radar's dots and the comparisons only); 1 with the gauges
//   moved before every call (shields, hull, speed, throttle, power, beam,
//   clock: what a busy frame redraws); 2 with every slot of the layout drawn
//   each frame (the indicator cache forgotten as well);
// - one view switch at 640x480 (front view and a look view with a panel of
//   its own, in turn: palette, panel picture, window mask and the whole
//   cockpit drawn again);
// - a copy of the whole screen as the floor the figures are set against.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/benchflight.h"
#include "game/flight/cockpit.h"
#include "game/flight/instruments.h"
#include "game/flight/missionflight.h"
#include "game/render/frame.h"
#include "game/render/vesa.h"
#include "game/sim/objtable.h"

namespace {

constexpr int kFrames = 2000;

uint16_t ModeOf(int64_t arg) { return arg == 320 ? kFlightMode320 : kFlightMode640; }

// Moves every gauge of the player's craft to a value that depends on the frame.
void MoveGauges(uint32_t frame) {
    CraftState& me = CraftStates[PlayerRefs.slotIndex];
    me.frontShield = static_cast<uint16_t>((frame * 37) % 1200);
    me.rearShield = static_cast<uint16_t>((frame * 53) % 1200);
    me.hullDamage = static_cast<uint16_t>(frame % 3 * (me.hullStrengthA / 3));
    me.throttle = static_cast<uint16_t>(frame * 997);
    me.laserPower = static_cast<uint8_t>(frame % 5);
    me.shieldPower = static_cast<uint8_t>((frame + 2) % 5);
    me.beamEnergy = static_cast<uint16_t>((frame * 131) % 10000);
    ObjectTable[PlayerRefs.slotIndex].speed = static_cast<uint16_t>(frame % 200);
    MissionClock.seconds = static_cast<uint8_t>(frame % 60);
}

void BM_UpdateCockpit(benchmark::State& state) {
    const uint16_t mode = ModeOf(state.range(0));
    const int64_t load = state.range(1);
    BenchFlightMachine demo("bench_cockpit");
    const bool flown = demo.Fly(mode, "DEMO", [&] {
        uint32_t frame = 0;
        for (auto _ : state) {
            state.PauseTiming();
            if (load == 0) {
                RunFlightFrame();
            } else {
                MoveGauges(frame++);
                if (load == 2) std::fill(std::begin(IndicatorCache), std::end(IndicatorCache), kIndicatorRedraw);
            }
            state.ResumeTiming();
            UpdateCockpit();
        }
    });
    if (!flown) state.SkipWithError("the flight ended on its own");
}
BENCHMARK(BM_UpdateCockpit)
    ->ArgsProduct({{320, 640}, {0, 1, 2}})
    ->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond);

void BM_ViewSwitch640(benchmark::State& state) {
    BenchFlightMachine demo("bench_cockpit");
    const bool flown = demo.Fly(kFlightMode640, "DEMO", [&] {
        uint16_t view = 1;
        for (auto _ : state) {
            SelectCockpitView(view);
            view = static_cast<uint16_t>(view ^ 1);
        }
    });
    if (!flown) state.SkipWithError("the flight ended on its own");
}
BENCHMARK(BM_ViewSwitch640)->Iterations(200)->Unit(benchmark::kMicrosecond);

// The floor: one copy of a whole screen of the mode.
void BM_ScreenCopy(benchmark::State& state) {
    const size_t bytes = state.range(0) == 320 ? size_t{320} * 200 : size_t{640} * 480;
    std::vector<uint8_t> from(bytes, 7), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScreenCopy)->Arg(320)->Arg(640)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
