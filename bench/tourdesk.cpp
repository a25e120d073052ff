// A frame of the tour desk while its reveal unrolls the tour's picture
// into the reddened panel: whole frames of the running screen (input, the
// ticks, the drawing and the show) on the demo's files, with the timer's
// pacing off, timed from one frame's probe tick to the next over the
// frames whose reveal count lies in the unroll phase. Goal: under 10% of a
// 70 Hz frame period (share_of_10_percent below 1).
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/frontground.h"
#include "game/flight/pilot.h"
#include "game/front/career.h"
#include "game/front/gametext.h"
#include "game/front/pilotfile.h"
#include "game/front/shell.h"
#include "game/front/tourdesk.h"
#include "lib/platform/xlib.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xpal.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/demo_missions.h"
#include "tools/lib/demo_tourdesk.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTenPercentMicros = 0.10 * 1e6 / 70;

void WriteDesk(tools::DemoTree& tree) {
    tools::DemoWriteMissions(tree);
    tools::DemoWriteFront(tree);
    tools::DemoWriteTourDesk(tree);
}

struct Timer {
    static inline Clock::time_point last{};
    static inline bool timing = false;
    static inline Clock::duration total{};
    static inline int64_t frames = 0;
};

void BM_TourDeskUnrollFrame(benchmark::State& state) {
    FrontGround ground("bench_tourdesk", WriteDesk, 0x400000, [] {
        LoadGameText();
        LoadCraftTexts();
    }, [] {
        FreeCraftTexts();
        FreeGameText();
    });
    Timer::total = {};
    Timer::frames = 0;
    ground.machine.run([&] {
        XPalette* palette = XPalGetList();
        XPalRemove(palette);
        ShellRecord record{};
        record.palette = palette;
        record.current = kTourDeskScreen;
        Shell = &record;
        for (auto _ : state) {
            ClearPilotRecord();
            CurrentPilotRecord.currentTour = 1;
            CurrentPilotRecord.tourStatus[1] = TourOpen;
            CurrentPilotRecord.tourMissions[1] = 4;
            XRect whole{};
            XCanvasGetRect(&whole);
            XActor* probe = XActCustCreate(0, &whole, 0, 0, -32000);
            probe->draw = nullptr;
            Timer::timing = false;
            XActorSetTickFunc(probe, [](XActor*, int32_t frame) {
                const Clock::time_point now = Clock::now();
                if (Timer::timing) {
                    Timer::total += now - Timer::last;
                    ++Timer::frames;
                }
                // The frame from here to the next probe draws count `frame`.
                const int32_t c = GetTourDeskView().counter;
                Timer::timing = c >= kRevealUnroll && c < kRevealShown;
                if (frame > kRevealShown) XLibSetResult(1);
                Timer::last = Clock::now();
            });
            XLibResetResult();
            RunTourDesk(&record);
        }
        Shell = nullptr;
        XPalFree(palette);
        return 0;
    });
    const double micros =
        Timer::frames == 0 ? 0 : std::chrono::duration<double, std::micro>(Timer::total).count() / double(Timer::frames);
    state.counters["frame_us"] = micros;
    state.counters["frames"] = static_cast<double>(Timer::frames);
    state.counters["share_of_10_percent"] = micros / kTenPercentMicros;
}
BENCHMARK(BM_TourDeskUnrollFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
