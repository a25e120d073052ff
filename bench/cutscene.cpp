// Entering a cut-scene whose film has an ANIM actor of 50 packed cels, each
// unpacked to about 40,000 bytes before the scene plays (user word B 25):
// the film loaded from its PQD, the actors given their parts and the cels
// unpacked. Goal: under 10% of the scene's frame period of 20 ticks (80 ms);
// the counter share_of_10_percent must stay below 1.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/front/cutscene.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xres.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xactor.h"
#include "lib/present/xfilm.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/cel.h"
#include "tools/lib/film.h"
#include "tools/lib/hostfile.h"
#include "tools/lib/pqd.h"
#include "tools/lib/presentstart.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kCels = 50;
// 196 x 198 pixels and 198 row heads: 40,006 bytes unpacked.
constexpr int kCelWidth = 196, kCelHeight = 198;
// 10% of 20 ticks of 1193182 / 4773 Hz, in microseconds.
constexpr double kTenPercentMicros = 0.1 * 20 * 4773 * 1e6 / 1193182;

tools::CelPicture Picture(int seed) {
    tools::CelPicture p;
    p.width = kCelWidth;
    p.height = kCelHeight;
    for (int y = 0; y < kCelHeight; ++y)
        for (int x = 0; x < kCelWidth; ++x)
            p.pixels.push_back(uint8_t((x / 6 + y + seed) % 3 == 0 ? (x * 7 + y * 3 + seed) % 250 + 1 : 40 + (x / 6) % 9));
    return p;
}

void BM_EnterSceneWithUnpackedCels(benchmark::State& state) {
    const fs::path root = fs::temp_directory_path() / ("bench_cutscene_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    {
        std::vector<std::vector<uint8_t>> cels;
        for (int k = 0; k < kCels; ++k) cels.push_back(tools::CelBytes(Picture(k), {-1, tools::CelPacking::Packed}));
        tools::Film film;
        film.length = 20;
        film.blocks.push_back({"ANIM", "frames", tools::kFilmKindActor,
                               tools::FilmStream().Frame(0).UserB(kUnpackedActorB).FrameStep(1).Show(1).End().Bytes()});
        tools::PqdContainer pqd;
        tools::PqdAdd(pqd, "FILM", "bench", tools::FilmBytes(film));
        tools::PqdAdd(pqd, "ANIM", "frames", tools::AnimBytes(cels));
        std::vector<uint8_t> bytes;
        std::string error;
        if (!tools::PqdEncode(pqd, tools::PqdForm::Directory, bytes, error) ||
            !tools::WriteHostFile(root / "BENCH.PQD", bytes, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    pc::Machine machine{[] {
        pc::MachineConfig config;
        config.echoStdout = false;
        return config;
    }()};
    machine.dos().mount('C', root.string(), pc::DriveKind::HardDisk);
    XMemPools pools{};
    Clock::duration total{};
    machine.run([&] {
        tools::StartPresentation(&pools, 0x800000, 0x13);
        XTimerPacingOff();
        XResFile* file = XResOpenFile("C:\\BENCH.PQD");
        const XRect rect{0, 0, 200, 320};
        for (auto _ : state) {
            const auto start = Clock::now();
            XFilm* film = LoadSceneFilm("bench", &rect);
            total += Clock::now() - start;
            if (film == nullptr) {
                state.SkipWithError("the film was not loaded");
                break;
            }
            // The first row's head of the last cel has its packed bit cleared.
            XActor* actor = XActorFirst();
            const XHandle cel = actor != nullptr ? XActorGetCelAt(actor, kCels - 1) : 0;
            const auto* bytes = static_cast<const uint8_t*>(XMemHdlLock(cel));
            const bool unpacked = bytes != nullptr && (bytes[8] & 1) == 0;
            if (bytes != nullptr) XMemHdlUnlock(cel);
            XFilmFreeChain(XFilmGetList());
            if (!unpacked) {
                state.SkipWithError("the cels were not unpacked");
                break;
            }
        }
        XResCloseFile(file);
        tools::StopPresentation(&pools);
        return 0;
    });
    fs::remove_all(root);
    const double micros =
        std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(state.iterations());
    state.counters["enter_us"] = micros;
    state.counters["share_of_10_percent"] = micros / kTenPercentMicros;
}
BENCHMARK(BM_EnterSceneWithUnpackedCels)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
