// Film playback: a ten-minute film of the demo mission (35,400 records of 4
// ticks) replayed headless through the viewer's path with every frame drawn
// and in fast mode (goals: 5 s and 0.5 s of host time), and the flight-state
// snapshot written and read back.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/benchflight.h"
#include "game/flight/filmplay.h"
#include "game/flight/filmsnap.h"
#include "game/front/startenv.h"
#include "game/render/vesa.h"
#include "lib/platform/xio.h"
#include "lib/platform/xtimer.h"
#include "lib/platform/xvideo.h"
#include "tools/lib/filmgen.h"
#include "tools/lib/hostfile.h"

namespace {

constexpr uint32_t kTenMinutes = 35400;

BenchFlightMachine& Machine() {
    static BenchFlightMachine m("bench_filmplay");
    return m;
}

// Runs `body` in a program on the demo data set: 7 when it returned. Each
// program finds the install directory again from its marker.
int InProgram(const std::function<void()>& body) {
    ResetStartEnvState();
    return Machine().machine.run([&] {
        pc::Machine::current().dos().selectDrive(2);
        pc::chdir("\\QENDEMO");
        XMemPools pools;
        if (!tools::StartFlightProgram(pools)) return 2;
        EnterSilentSoundMode();
        body();
        tools::StopFlightProgram(pools);
        return 7;
    });
}

// The ten-minute film, made once: false when it cannot be flown.
bool TenMinuteFilm() {
    static int made = -1;
    if (made >= 0) return made == 1;
    tools::FilmScript script;
    script.name = "TENMIN";
    script.mission = "mission\\DEMO.QEN";
    script.steps = {{InputRecord{8, 0, 0, 0, 4}, 1}, {InputRecord{0, 600, 0, 0, 4}, kTenMinutes - 1}};
    std::vector<uint8_t> clip;
    tools::FilmRun run;
    std::string error;
    InProgram([&] {
        if (tools::MakeFilm(script, clip, run, false, error)) made = 1;
    });
    if (made != 1) {
        made = 0;
        return false;
    }
    std::string hostError;
    tools::WriteHostFile(Machine().tree.install / "TENMIN.CLP", clip, hostError);
    return true;
}

void Replay(benchmark::State& state, bool fast) {
    if (!TenMinuteFilm()) {
        state.SkipWithError("the ten-minute film cannot be flown");
        return;
    }
    uint32_t frames = 0;
    bool played = false;
    for (auto _ : state) {
        InProgram([&] {
            std::strcpy(FilmName, "TENMIN");
            tools::FilmRun run;
            played = tools::PlayFilm(fast, run, tools::FilmRecording::None);
            frames = run.frames;
        });
    }
    if (!played || frames != kTenMinutes) state.SkipWithError("the ten-minute film did not play to its end");
    state.counters["frames"] = frames;
}

void BM_FilmReplayDrawn(benchmark::State& state) { Replay(state, false); }
void BM_FilmReplayFast(benchmark::State& state) { Replay(state, true); }

// The snapshot of the demo mission a few seconds into its flight, written
// (save) or read back (restore) each iteration.
void Snapshot(benchmark::State& state, bool restore) {
    std::vector<uint8_t> bytes(kFlightSnapshotBytes);
    const int code = InProgram([&] {
        tools::PrepareFlight(kFlightMode320, "DEMO");
        StartMissionFlight();
        for (int k = 0; k < 300 && MissionOver == 0; ++k) RunFlightFrame();
        WriteFlightSnapshot(bytes.data());
        for (auto _ : state) {
            if (restore) {
                benchmark::DoNotOptimize(ReadFlightSnapshot(bytes.data(), bytes.size()));
            } else {
                WriteFlightSnapshot(bytes.data());
                benchmark::DoNotOptimize(bytes.data());
            }
        }
        MissionOver = 1;
        MissionState = kFilmRefusedState;
        EndMissionFlight();
    });
    if (code != 7) state.SkipWithError("the demo mission cannot be flown");
}

void BM_SnapshotSave(benchmark::State& state) { Snapshot(state, false); }
void BM_SnapshotRestore(benchmark::State& state) { Snapshot(state, true); }

BENCHMARK(BM_FilmReplayDrawn)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FilmReplayFast)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SnapshotSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotRestore)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
