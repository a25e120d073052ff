// The sound host: 10^6 timer interrupts through the game's timer callback
// with the stand-in engine, started from the demo's KALIX.EXE and
// KALIX.INI, servicing them (the demo theme playing from a flight sound
// slot until it ends); and loading the engine from the demo bundle.
// Counters: ns_per_interrupt and tick_share (the callback's time over the
// 4 ms between two ticks); load_over_read (a load and unload over a plain
// read of the same KALIX.EXE).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/front/startenv.h"
#include "game/sound/gamesnd.h"
#include "game/sound/kalix.h"
#include "game/sound/kxloader.h"
#include "game/sound/sndstore.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xstream.h"
#include "lib/platform/xtimer.h"
#include "pc/dos.h"
#include "pc/kalix/kxengine.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_sound.h"

namespace {

namespace fs = std::filesystem;

// A million callbacks per iteration, so the fixed cost of restarting the theme is spread thin in
// the per-interrupt average.
constexpr int kInterrupts = 1'000'000;
// One tick of the timer at the divisor programmed below: 4773 counts of the 1,193,182 Hz input
// clock, about 0.0040 s.
constexpr double kTickSeconds = 4773.0 / 1193182.0;

// The directory name carries the process id, so two runs at once get separate trees; the
// constructor mounts the tree as C, selects drive 2 and enters \QENDEMO so the engine's files are
// found by relative name.
struct Demo {
    fs::path root = fs::temp_directory_path() / ("bench_gamesnd_" + std::to_string(::getpid()));
    tools::DemoTree tree;
    std::unique_ptr<pc::Machine> machine;
    Demo() {
        tree = tools::DemoTreeCreate(root);
        tools::DemoWriteSound(tree);
        pc::MachineConfig config;
        config.echoStdout = false;
        machine = std::make_unique<pc::Machine>(config);
        machine->dos().mount('C', tree.c.string(), pc::DriveKind::HardDisk);
        machine->dos().selectDrive(2);
        pc::chdir("\\QENDEMO");
        InstallDrive = 'c';
        std::snprintf(InstallDirectory, kInstallDirectorySize, "QENDEMO");
    }
    // The machine is released before the folder it mounts is deleted.
    ~Demo() {
        machine.reset();
        fs::remove_all(root);
    }
};

void BM_TimerInterrupts(benchmark::State& state) {
    Demo demo;
    XMemPools pools{};
    XMemStartup(&pools, 20480, 20480, 0x100000, 1);
    XMemInit(&pools);
    const std::vector<uint8_t> theme = tools::DemoThemeSequence();
    // The theme goes into slot 4, the slot KxStartMusic(4, 0) plays below.
    SoundSlots[4] = XMemHdlAllocCopy(theme.data(), static_cast<int32_t>(theme.size()), XMEM_TYPE_ANY);
    StartSoundSystem();
    EnterFlightSoundMode();
    pc::outp(0x43, 0x36);  // the timer's rate, which the engine's service takes as its time step
    // The divisor is sent low byte first, then high byte: 4773 is 0x12A5, so 0xA5 then 0x12.
    pc::outp(0x40, 4773 & 0xFF);
    pc::outp(0x40, 4773 >> 8);
    double seconds = 0;
    int32_t started = 0;
    for (auto _ : state) {
        // Restarting the theme each iteration times every pass from its start; `started` keeps
        // only the last result, and 0 is reported as started.
        started = KxStartMusic(4, 0);
        pc::Regs regs;
        auto from = std::chrono::steady_clock::now();
        for (int i = 0; i < kInterrupts; ++i) {
            // The byte clock moves one tick's worth of stream bytes before each callback, so the
            // callback sees time advance.
            XTimerByteClock() += XStreamBytesPerTick();
            SoundTimerCallback(regs);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    }
    // For example, 3 iterations taking 1.5 s in all give 0.5 µs an interrupt and a tick_share of
    // 0.5e-6 / 0.004, about 0.000125.
    const double perInterrupt = seconds / (static_cast<double>(state.iterations()) * kInterrupts);
    state.counters["ns_per_interrupt"] = perInterrupt * 1e9;
    state.counters["tick_share"] = perInterrupt / kTickSeconds;
    state.counters["theme_started"] = started == 0;
    state.counters["service_calls"] = static_cast<double>(demo.machine->kalix().serviceCalls());
    // Teardown runs in the reverse order of setup: the sound system, the engine, the slot's
    // handle, then the memory pools.
    ShutdownSoundSystem();
    KxUnloadEngine();
    XMemHdlFree(SoundSlots[4]);
    SoundSlots[4] = 0;
    XMemShutdown();
    XMemRelease(&pools);
}
BENCHMARK(BM_TimerInterrupts)->Unit(benchmark::kMillisecond)->Iterations(3);

// Host malloc and free are handed to KxLoadEngine as its allocator and releaser.
void* Allocate(size_t bytes) { return std::malloc(bytes); }
void Release(void* address) { std::free(address); }

void BM_LoadDemoBundle(benchmark::State& state) {
    Demo demo;
    std::vector<uint8_t> buffer(1 << 20);
    double load = 0, read = 0;
    for (auto _ : state) {
        auto from = std::chrono::steady_clock::now();
        if (KxLoadEngine("", "kalix.exe", "kalix.ini", Allocate, Release) != KX_LOAD_OK) {
            state.SkipWithError("the demo bundle does not load");
            return;
        }
        KxUnloadEngine();
        auto mid = std::chrono::steady_clock::now();
        // The plain read takes at most the 1 MiB buffer's worth of the file.
        pc::File* f = pc::fopen("kalix.exe", "rb");
        size_t n = pc::fread(buffer.data(), 1, buffer.size(), f);
        pc::fclose(f);
        benchmark::DoNotOptimize(n);
        auto to = std::chrono::steady_clock::now();
        load += std::chrono::duration<double>(mid - from).count();
        read += std::chrono::duration<double>(to - mid).count();
    }
    state.counters["load_us"] = 1e6 * load / static_cast<double>(state.iterations());
    // For example, a load of 300 µs against a read of 30 µs gives 10.
    state.counters["load_over_read"] = load / read;
}
BENCHMARK(BM_LoadDemoBundle)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
