// Palette work per view frame: 10,000 colour-cycling steps over 4 ranges
// (each step rotates the ranges and uploads the changed run through the DAC
// shadow) and 10,000 fade steps over all 256 entries, each followed by a
// full upload. Every upload waits for the stand-in card's retrace; the
// machine charges 100 us of virtual time per call so that the wait is a few
// status reads, and the figures are dominated by the library's own work and
// the DAC port writes. Reports only; nothing here gates a build.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "lib/platform/xmem.h"
#include "lib/platform/xres.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xpal.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

constexpr int kSteps = 10000;

struct Ground {
    pc::Machine machine{[] {
        pc::MachineConfig config;
        config.echoStdout = false;
        config.callCostNanos = 100000;
        return config;
    }()};
    XMemPools pools{};

    Ground() {
        XMemStartup(&pools, 8192, 8192, 0x40000, 1);
        XMemInit(&pools);
        XVideoInit(0x13);
        XPalReset();
        XPalInit();
    }
    ~Ground() {
        XPalFreeChain(XPalGetList());
        XPalShutdown();
        XMemShutdown();
        XMemRelease(&pools);
    }
};

// A listed palette of all 256 entries with four ranges of 32 moving at
// speeds 1, 2, -3 and 4 in both directions.
XPalette* CyclingPalette() {
    XPalette* p = XPalCreate(0, 256);
    for (int16_t i = 0; i < 256; ++i) XPalSetEntry(p, i & 63, (i * 5) & 63, (255 - i) & 63, i);
    const XPalCycle cycles[4] = {{1, 1, 0, 16, 16, 47}, {-1, 2, 0, 64, 64, 95},
                                 {1, -3, 0, 112, 112, 143}, {-1, 4, 0, 160, 160, 191}};
    for (int i = 0; i < 4; ++i) p->cycles[i] = cycles[i];
    p->cycleCount = 4;
    XPalAppend(p);
    return p;
}

// Runs `step` kSteps times per iteration after `prepare`, and reports the
// steps per second and the DAC entries each step sent.
template <typename Prepare, typename Step>
void RunSteps(benchmark::State& state, Prepare prepare, Step step) {
    Ground ground;
    uint64_t entries = 0;
    ground.machine.run([&] {
        prepare();
        int32_t k = 0;
        for (auto _ : state) {
            ground.machine.vga().counters.dacWrites = 0;
            for (int n = 0; n < kSteps; ++n) step(++k);
            entries += ground.machine.vga().counters.dacWrites / 3;
        }
        return 0;
    });
    const double steps = double(state.iterations()) * kSteps;
    state.counters["entries_per_step"] = double(entries) / steps;
    state.counters["steps"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
}

void BM_CycleSteps4Ranges(benchmark::State& state) {
    RunSteps(
        state,
        [] {
            XPalette* p = CyclingPalette();
            XPalShow(p);
            XPalCycleStart(p);
        },
        [](int32_t frame) { XPalCycleStepAt(frame); });
}
BENCHMARK(BM_CycleSteps4Ranges)->Unit(benchmark::kMillisecond);

void BM_FadeStepsWithFullUpload(benchmark::State& state) {
    RunSteps(
        state,
        [] {
            XPalSetSource(CyclingPalette());
            XPalFillTarget(0, 255, 0, 0, 0);
        },
        [](int32_t k) {
            XPalFadeStep(XPAL_FADE_SOURCE_TO_TARGET, 0, 255, int16_t(1 + k % 256), 0, 0, 0);
            XPalUploadAll();
        });
}
BENCHMARK(BM_FadeStepsWithFullUpload)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
