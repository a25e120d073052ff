// The mission flight's frame: 10,000 frames of the demo mission on the
// headless stand-in PC (virtual clock), in 320x200 and 640x480, with the
// frame's rendering on and off. Each pass of the frame is timed on the host
// clock and reported as microseconds per frame ("us_<pass>"), the passes
// called in the frame's own order. A whole RunFlightFrame (which also waits
// on the stand-in PC's virtual timer for the frame's ticks) is measured
// alongside as "frame". Reports only: no floor is named for these.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "bench/benchflight.h"
#include "game/flight/controls.h"
#include "game/flight/instruments.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/render/frame.h"
#include "game/render/vesa.h"
#include "game/sim/ai.h"
#include "game/sim/arrival.h"
#include "game/sim/collide.h"
#include "game/sim/explode.h"
#include "game/sim/goals.h"
#include "game/sim/motion.h"
#include "game/sim/partanim.h"
#include "game/sim/weapons.h"

namespace {
using Clock = std::chrono::steady_clock;

constexpr int kFrames = 10000;

struct Pass {
    const char* name;
    std::function<void()> run;
    double seconds = 0;
};

// The passes of a frame after its time step and input, in the frame's order.
std::vector<Pass> FramePasses(bool render) {
    std::vector<Pass> passes = {
        {"timers", UpdateFlightTimers},
        {"arrivals_ai",
         [] {
             UpdateArrivals();
             RunAi();
         }},
        {"systems", UpdatePlayerSystems},
        {"craft_motion", UpdateCraftMotion},
        {"dust", [] { if (SpaceDustOption != 0) UpdateSpaceDust(); }},
        {"collisions", ScanCollisions},
        {"objects", UpdateObjects},
        {"animation_goals_messages",
         [] {
             AnimateObjectParts();
             EvaluateGoals();
             UpdateMessages();
         }},
        {"music", UpdateMusicMood},
    };
    if (render) {
        passes.insert(passes.begin() + 4, Pass{"render", [] {
                                                   DrawFlightFrame();
                                                   UpdateCockpit();
                                               }});
    }
    return passes;
}

void BM_FlightPasses(benchmark::State& state) {
    const uint16_t mode = state.range(0) == 320 ? kFlightMode320 : kFlightMode640;
    const bool render = state.range(1) != 0;
    BenchFlightMachine demo("bench_flight");
    std::vector<Pass> passes = FramePasses(render);
    int64_t frames = 0;
    const bool flown = demo.Fly(mode, "DEMO", [&] {
        for (auto _ : state) {
            // The frame's step as a live frame of 4 ticks measures it.
            FrameTicks = 4;
            FrameRate = 59;
            ReadFrameInput();
            for (Pass& pass : passes) {
                const Clock::time_point start = Clock::now();
                pass.run();
                pass.seconds += std::chrono::duration<double>(Clock::now() - start).count();
            }
            ++frames;
        }
    });
    if (!flown) state.SkipWithError("the flight ended on its own");
    for (const Pass& pass : passes)
        state.counters[std::string("us_") + pass.name] = benchmark::Counter(pass.seconds * 1e6 / double(frames));
}
BENCHMARK(BM_FlightPasses)->Args({320, 1})->Args({320, 0})->Args({640, 1})->Args({640, 0})->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond);

// Whole frames as the flight runs them (rendering on), the virtual timer's
// waits included.
void BM_FlightFrame(benchmark::State& state) {
    const uint16_t mode = state.range(0) == 320 ? kFlightMode320 : kFlightMode640;
    BenchFlightMachine demo("bench_flight");
    const bool flown = demo.Fly(mode, "DEMO", [&] {
        for (auto _ : state) RunFlightFrame();
    });
    if (!flown) state.SkipWithError("the flight ended on its own");
}
BENCHMARK(BM_FlightFrame)->Arg(320)->Arg(640)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
