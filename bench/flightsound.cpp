// Flight sound: PlayObjectSound over one frame's worth of sounds (the 120
// object slots around the camera, 30 shots, 10 explosions) against an
// engine entry that answers at once; and loading the demo's flight sound
// banks (the music store, SFXBLAST.PQD and SFXDOE.PQD) and freeing them.
// Counters: ns_per_sound and sounds_per_frame; mb_per_s and segments.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/render/camera.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "game/sound/effects.h"
#include "game/sound/kalix.h"
#include "game/sound/sndstore.h"
#include "lib/platform/xmem.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_flightsound.h"

namespace {

namespace fs = std::filesystem;

// The flight and sound state as at program start.
void ResetState() {
    ResetObjectTables();
    ResetTypeTables();
    ResetCameraState();
    ResetSoundStoreState();
    ResetEffectsState();
    ResetKalixState();
}

// An engine that has every call done at once: nothing plays.
intptr_t QuietEngine(int32_t, const intptr_t*, int32_t) { return 0; }

struct Sound {
    uint8_t effect;
    uint16_t id;
};

void BM_ObjectSoundsOfAFrame(benchmark::State& state) {
    ResetState();
    KxSetEntry(&QuietEngine);
    for (XHandle& h : SoundSlots) h = 1;
    // The camera turned a little about two axes.
    const int32_t m[9] = {32000, 5000, -4000, -4500, 32100, 3000, 4600, -2400, 32200};
    for (int i = 0; i < 9; ++i) CameraMatrix[i] = m[i];
    ViewCameraPosition = {1000, -2000, 500};
    PlayerRefs.slotIndex = 0;
    std::vector<Sound> sounds;
    uint32_t seed = 12345;
    const auto next = [&seed](int32_t span) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(2 * span)) - span;
    };
    // The 120 object slots each with its sound; 30 of them are shots whose
    // fire sounds too, 10 explosions whose blast sounds too.
    for (uint16_t s = 0; s < ObjectSlotCount; ++s) {
        ObjectSlot& o = ObjectTable[s];
        const bool shot = s >= 80 && s < 110, blast = s >= 110;
        o.objectType = shot ? 137 : blast ? 30 : 2;
        o.status = shot ? 1 : blast ? 5 : 0;
        o.ownerSlot = shot ? static_cast<uint16_t>(s % 7) : 0xFFFF;
        o.position = {next(60000), next(60000), next(60000)};
        o.previous = o.position;
        sounds.push_back({static_cast<uint8_t>(42 + s % 6), s});
        if (shot) sounds.push_back({static_cast<uint8_t>(4 + s % 11), s});
        if (blast) sounds.push_back({static_cast<uint8_t>(19 + s % 6), s});
    }
    int64_t handled = 0;
    for (auto _ : state) {
        for (const Sound& s : sounds) handled += PlayObjectSound(s.effect, s.id);
    }
    benchmark::DoNotOptimize(handled);
    state.counters["sounds_per_frame"] = static_cast<double>(sounds.size());
    state.counters["ns_per_sound"] =
        benchmark::Counter(static_cast<double>(state.iterations() * sounds.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (XHandle& h : SoundSlots) h = 0;
    KxSetEntry(nullptr);
}
BENCHMARK(BM_ObjectSoundsOfAFrame)->Unit(benchmark::kMicrosecond);

void BM_LoadDemoBanks(benchmark::State& state) {
    ResetState();
    const fs::path root = fs::temp_directory_path() / ("bench_flightsound_" + std::to_string(::getpid()));
    tools::DemoTree tree = tools::DemoTreeCreate(root);
    tools::DemoWriteFlightSound(tree);
    pc::MachineConfig config;
    config.echoStdout = false;
    auto machine = std::make_unique<pc::Machine>(config);
    machine->dos().mount('C', tree.c.string(), pc::DriveKind::HardDisk);
    machine->dos().selectDrive(2);
    pc::chdir("\\QENDEMO");
    XMemPools pools{};
    XMemStartup(&pools, 20480, 20480, 0x400000, 2);
    XMemInit(&pools);
    std::vector<uint8_t> cache(32768);
    const double bytes = static_cast<double>(fs::file_size(tree.install / "RESOURCE" / "ADLIB.PQD") +
                                             fs::file_size(tree.install / "RESOURCE" / "SFXBLAST.PQD") +
                                             fs::file_size(tree.install / "RESOURCE" / "SFXDOE.PQD"));
    int16_t stored = 0;
    for (auto _ : state) {
        FlightGlobals.buffers.musicStore = cache.data();
        LoadFlightSoundBanks("RESOURCE\\SFXBLAST.PQD");
        stored = LoadMusicStore("RESOURCE\\ADLIB.PQD");
        FreeMusicStore();
        FreeSoundSlots();
    }
    if (stored == 0) state.SkipWithError("the music store does not load");
    state.counters["segments"] = stored;
    state.counters["mb_per_s"] = benchmark::Counter(bytes * static_cast<double>(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
    XMemShutdown();
    XMemRelease(&pools);
    machine.reset();
    fs::remove_all(root);
}
BENCHMARK(BM_LoadDemoBanks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
