// Flight start-up resources: LoadFlightResources + FreeFlightResources in
// 320x200 and 640x480 from the hard-disk stand-in, and LoadModelBanks with
// the release of its shapes, each against a plain read (the run-time's
// fopen and fread) of the same files in the same run; and the reading part
// alone (ReadWholeFile of the start-up's three files). The counter
// "throughput" is the plain read's time over the loader's: the loader's
// throughput as a fraction of the plain read's. Reports only.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/flight/resources.h"
#include "game/flight/strings.h"
#include "game/render/ftext.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/types.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xvideo.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_flight.h"
#include "tools/lib/demo_flightsound.h"
#include "tools/lib/modelbank.h"
#include "tools/lib/strings.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A machine with the demo data set's flight files in C:\QENDEMO, the data
// directory current, a memory manager as the game starts it and the flight
// display in the given mode.
struct Setup {
    fs::path root = fs::temp_directory_path() / ("bench_resources_" + std::to_string(::getpid()));
    pc::Machine machine{[] {
        pc::MachineConfig config;
        config.echoStdout = false;
        return config;
    }()};
    XMemPools pools{};

    explicit Setup(uint16_t mode) {
        fs::remove_all(root);
        tools::DemoTree tree = tools::DemoTreeCreate(root);
        tools::DemoWriteFlightData(tree);
        tools::DemoWriteModelBanks(tree);
        tools::DemoWriteStrings(tree);
        tools::DemoWriteFlightSound(tree);
        machine.dos().mount('C', tree.c.string(), pc::DriveKind::HardDisk);
        XLibSetCheckLevel(1);
        XMemStartup(&pools, 20480, 20480, 0x400000, 2);
        XMemInit(&pools);
        Run([mode] {
            XVideoInit(0x13);
            FlightDisplay.requestedMode = mode;
            SetupFlightDisplay();
            SelectVideoDriver(3);
            ActiveVideoDriver.reset();
            pc::Machine::current().dos().selectDrive(2);
            pc::chdir("\\QENDEMO");
        });
    }
    ~Setup() {
        XMemShutdown();
        XMemRelease(&pools);
        fs::remove_all(root);
    }
    // False when the body ended the program (a fatal flight error).
    bool Run(const std::function<void()>& body) {
        return machine.run([&] {
            body();
            return 7;
        }) == 7;
    }
};

int64_t Since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

// Reads the files whole with the run-time's plain calls: the bytes read.
int64_t PlainRead(const std::vector<std::string>& names, std::vector<uint8_t>& buffer) {
    int64_t bytes = 0;
    for (const std::string& name : names) {
        pc::File* f = pc::fopen(name.c_str(), "rb");
        if (f == nullptr) return -1;
        bytes += static_cast<int64_t>(pc::fread(buffer.data(), 1, buffer.size(), f));
        pc::fclose(f);
    }
    return bytes;
}

// One timed run of `loader` and one plain read of `files` per iteration, in
// the display mode the benchmark's argument names; `around` runs untimed
// before each iteration's loader (null for nothing), `start` and `end` once
// around the loop. The counters give both times and the throughput ratio.
struct Comparison {
    std::vector<std::string> files;
    std::function<void()> start, around, loader, end;
};

void Compare(benchmark::State& state, Setup& setup, const Comparison& c) {
    std::vector<uint8_t> buffer(1 << 20);
    int64_t loaderNanos = 0, plainNanos = 0, bytes = 0;
    const bool finished = setup.Run([&] {
        if (c.start) c.start();
        for (auto _ : state) {
            if (c.around) c.around();
            auto begin = Clock::now();
            c.loader();
            loaderNanos += Since(begin);

            begin = Clock::now();
            bytes = PlainRead(c.files, buffer);
            plainNanos += Since(begin);
        }
        if (c.end) c.end();
    });
    if (!finished || bytes <= 0) {
        state.SkipWithError("the flight could not load its files");
        return;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["loader_us"] = static_cast<double>(loaderNanos) / n / 1000.0;
    state.counters["plain_us"] = static_cast<double>(plainNanos) / n / 1000.0;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["throughput"] =
        loaderNanos > 0 ? static_cast<double>(plainNanos) / static_cast<double>(loaderNanos) : 0.0;
}

// STRINGS.DAT and the two flight fonts of the mode.
std::vector<std::string> StartUpFiles(bool large) {
    return {"STRINGS.DAT", large ? "TINY64.FNT" : "TINY.FNT", large ? "MICRO64.FNT" : "MICRO.FNT"};
}

// Every file the start-up reads with music, effects and speech on: the
// three above and the sound banks.
std::vector<std::string> FlightResourceFiles(bool large) {
    std::vector<std::string> files = StartUpFiles(large);
    files.insert(files.end(), {"RESOURCE\\SFXBLAST.PQD", "RESOURCE\\SFXDOE.PQD", "RESOURCE\\ADLIB.PQD"});
    return files;
}

void BM_FlightResources(benchmark::State& state) {
    const bool large = state.range(0) == 640;
    Setup setup(large ? kFlightMode640 : kFlightMode320);
    Compare(state, setup, {FlightResourceFiles(large), nullptr, nullptr, [] {
                               LoadFlightResources();
                               FreeFlightResources();
                           }, nullptr});
}
BENCHMARK(BM_FlightResources)->Arg(320)->Arg(640)->Unit(benchmark::kMicrosecond);

// The reading part of the start-up alone: the three files through
// ReadWholeFile (512-byte chunks, the path buffer, the size check) against
// the plain read.
void BM_ReadWholeFile(benchmark::State& state) {
    const bool large = state.range(0) == 640;
    Setup setup(large ? kFlightMode640 : kFlightMode320);
    const std::vector<std::string> files = StartUpFiles(large);
    std::vector<uint8_t> buffer(1 << 20);
    Compare(state, setup, {files, nullptr, nullptr, [&] {
                               for (const std::string& name : files)
                                   benchmark::DoNotOptimize(
                                       ReadWholeFile(name.c_str(), buffer.data(), int32_t(buffer.size())));
                           }, nullptr});
}
BENCHMARK(BM_ReadWholeFile)->Arg(320)->Arg(640)->Unit(benchmark::kMicrosecond);

// Every banked shape loaded (and freed again) with the flight's buffers in
// place.
void BM_ModelBanks(benchmark::State& state) {
    const bool large = state.range(0) == 640;
    Setup setup(large ? kFlightMode640 : kFlightMode320);
    const std::string folder = large ? "RES640\\" : "RES320\\";
    const auto wantEverything = [] {
        ResetTypeTables();
        for (ObjectTypeRow& row : ObjectType) {
            if ((row.useByte & UseModelBank) != 0) row.flags |= TypeNeeded;
        }
    };
    const auto loadAndFree = [] {
        LoadModelBanks();
        for (ObjectTypeRow& row : ObjectType) {
            if (row.shapeHandle != 0) XMemHdlFree(row.shapeHandle);
            row.shapeHandle = 0;
        }
    };
    Compare(state, setup,
            {{folder + "SPECIES.PQD", folder + "SPECIES2.PQD", folder + "SPECIES3.PQD"}, LoadFlightResources,
             wantEverything, loadAndFree, FreeFlightResources});
}
BENCHMARK(BM_ModelBanks)->Arg(320)->Arg(640)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
