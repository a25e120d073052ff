// The registration screen's roster: 384 pilot files listed and each one's
// first record read, as the screen does on its first frame. Goal: under
// 200 ms of wall time. Reports only; nothing here gates a build.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/frontground.h"
#include "game/front/pilotreg.h"
#include "tools/lib/demo_register.h"
#include "tools/lib/pilotrec.h"

namespace {

constexpr int kPilots = 384;

void WritePilots(tools::DemoTree& tree) {
    for (int i = 0; i < kPilots; ++i) {
        const PilotRecord p = tools::DemoRosterPilot(static_cast<uint8_t>(i % 3), static_cast<uint8_t>(i % 6));
        char name[16];
        std::snprintf(name, sizeof name, "P%d.KPL", 10000 + i);
        tools::DemoWrite(tree, tree.install / name, tools::PilotFileBytes(p, p), "a pilot of the roster");
    }
}

void BM_RosterScanOf384PilotFiles(benchmark::State& state) {
    FrontGround ground("bench_pilotreg", WritePilots, 0x200000);
    ground.machine.run([&] {
        for (auto _ : state) {
            ScanPilotRoster();
            benchmark::DoNotOptimize(GetPilotRoster().entries.data());
        }
        if (GetPilotRoster().entries.size() != kPilots) state.SkipWithError("not every pilot listed");
        return 0;
    });
}
BENCHMARK(BM_RosterScanOf384PilotFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
