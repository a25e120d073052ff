// The game's opening chain run headless on the demo data set with its
// videos, from the first state (6) until the briefing room (180) is
// entered: the wall time it takes per minute of virtual time. Goal: under
// 5 seconds a minute; the counter share_of_5_seconds must stay below 1.
//
// The game runs once (its modules start from the program's first state
// only once a process), in a machine of its own on the virtual clock.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "game/front/driver.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/script.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_scenes.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr ScreenId kBriefingRoom = 180;
// Looked at ten times a virtual second, for at most five minutes.
constexpr int kLooksPerSecond = 10;
constexpr int kMostSeconds = 300;

void BM_OpeningChain(benchmark::State& state) {
    const fs::path root = fs::temp_directory_path() / ("bench_opening_" + std::to_string(::getpid()));
    tools::DemoTree tree = tools::DemoTreeCreate(root);
    tools::DemoBuild(tree);
    tools::DemoWriteSceneVideos(tree);

    std::string text;
    for (int i = 1; i <= kLooksPerSecond * kMostSeconds; ++i)
        text += std::to_string(int64_t{i} * 1'000'000'000 / kLooksPerSecond) + "ns capture look\n";
    pc::Script script;
    std::string error;
    if (!pc::parseScript(text, script, error)) {
        state.SkipWithError(error.c_str());
        return;
    }

    double wallSeconds = 0, virtualSeconds = 0;
    bool reached = false;
    for (auto _ : state) {
        pc::MachineConfig config;
        config.echoStdout = false;
        pc::Machine machine(config);
        machine.dos().mount('C', tree.c.string(), pc::DriveKind::HardDisk);
        machine.dos().mount('D', tree.d.string(), pc::DriveKind::Cd);
        machine.setScript(script);
        int64_t reachedAt = 0;
        machine.onScriptEvent = [&](const pc::ScriptEvent&) {
            const std::vector<ScreenId> entered = EnteredStates();
            if (!entered.empty() && entered.back() == kBriefingRoom) {
                reachedAt = machine.now();
                machine.requestStop(0);
            }
        };
        machine.run([] {
            unsigned drives = 0;
            pc::dosSetDrive(3, &drives);
            return pc::chdir("C:\\QENDEMO");
        });
        const auto start = Clock::now();
        machine.run([] { return int{RunGame(kFirstState, 1)}; });
        wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        virtualSeconds = static_cast<double>(reachedAt) / 1e9;
        reached = reachedAt != 0;
    }
    fs::remove_all(root);
    if (!reached) {
        state.SkipWithError("the briefing room was not reached");
        return;
    }
    const double perMinute = wallSeconds * 60 / virtualSeconds;
    state.counters["virtual_s"] = virtualSeconds;
    state.counters["wall_s_per_virtual_minute"] = perMinute;
    state.counters["share_of_5_seconds"] = perMinute / 5;
}
BENCHMARK(BM_OpeningChain)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
