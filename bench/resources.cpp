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

void Report(benchmark::State& state, int64_t loaderNanos, int64_t plainNanos, int64_t bytes) {
    const double n = static_cast<double>(state.iterations());
    state.counters["loader_us"] = static_cast<double>(loaderNanos) / n / 1000.0;
    state.counters["plain_us"] = static_cast<double>(plainNanos) / n / 1000.0;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["throughput"] =
        loaderNanos > 0 ? static_cast<double>(plainNanos) / static_cast<double>(loaderNanos) : 0.0;
}

void BM_FlightResources(benchmark::State& state) {
    const bool large = state.range(0) == 640;
    Setup setup(large ? kFlightMode640 : kFlightMode320);
    const std::vector<std::string> files = {"STRINGS.DAT", large ? "TINY64.FNT" : "TINY.FNT",
                                            large ? "MICRO64.FNT" : "MICRO.FNT"};
    std::vector<uint8_t> buffer(1 << 20);
    int64_t loaderNanos = 0, plainNanos = 0, bytes = 0;
    const bool finished = setup.Run([&] {
        for (auto _ : state) {
            auto start = Clock::now();
            LoadFlightResources();
            FreeFlightResources();
            loaderNanos += Since(start);

            start = Clock::now();
            bytes = PlainRead(files, buffer);
            plainNanos += Since(start);
        }
    });
    if (!finished || bytes <= 0) state.SkipWithError("the start-up failed");
    Report(state, loaderNanos, plainNanos, bytes);
}
BENCHMARK(BM_FlightResources)->Arg(320)->Arg(640)->Unit(benchmark::kMicrosecond);

// The reading part of the start-up alone: the three files through
// ReadWholeFile (512-byte chunks, the path buffer, the size check) against
// the plain read.
void BM_ReadWholeFile(benchmark::State& state) {
    const bool large = state.range(0) == 640;
    Setup setup(large ? kFlightMode640 : kFlightMode320);
    const std::vector<std::string> files = {"STRINGS.DAT", large ? "TINY64.FNT" : "TINY.FNT",
                                            large ? "MICRO64.FNT" : "MICRO.FNT"};
    std::vector<uint8_t> buffer(1 << 20);
    int64_t loaderNanos = 0, plainNanos = 0, bytes = 0;
    const bool finished = setup.Run([&] {
        for (auto _ : state) {
            auto start = Clock::now();
            for (const std::string& name : files)
                benchmark::DoNotOptimize(ReadWholeFile(name.c_str(), buffer.data(), int32_t(buffer.size())));
            loaderNanos += Since(start);

            start = Clock::now();
            bytes = PlainRead(files, buffer);
            plainNanos += Since(start);
        }
    });
    if (!finished || bytes <= 0) state.SkipWithError("the files did not read");
    Report(state, loaderNanos, plainNanos, bytes);
}
BENCHMARK(BM_ReadWholeFile)->Arg(320)->Arg(640)->Unit(benchmark::kMicrosecond);

void BM_ModelBanks(benchmark::State& state) {
    const bool large = state.range(0) == 640;
    Setup setup(large ? kFlightMode640 : kFlightMode320);
    const std::string folder = large ? "RES640\\" : "RES320\\";
    const std::vector<std::string> files = {folder + "SPECIES.PQD", folder + "SPECIES2.PQD", folder + "SPECIES3.PQD"};
    std::vector<uint8_t> buffer(1 << 20);
    int64_t loaderNanos = 0, plainNanos = 0, bytes = 0;
    const bool finished = setup.Run([&] {
        LoadFlightResources();
        for (auto _ : state) {
            ResetTypeTables();
            for (ObjectTypeRow& row : ObjectType) {
                if ((row.useByte & UseModelBank) != 0) row.flags |= TypeNeeded;
            }
            auto start = Clock::now();
            LoadModelBanks();
            for (uint16_t t = 0; t < ObjectTypeCount; ++t) {
                if (ObjectType[t].shapeHandle != 0) XMemHdlFree(ObjectType[t].shapeHandle);
                ObjectType[t].shapeHandle = 0;
            }
            loaderNanos += Since(start);

            start = Clock::now();
            bytes = PlainRead(files, buffer);
            plainNanos += Since(start);
        }
        FreeFlightResources();
    });
    if (!finished || bytes <= 0) state.SkipWithError("the banks did not load");
    Report(state, loaderNanos, plainNanos, bytes);
}
BENCHMARK(BM_ModelBanks)->Arg(320)->Arg(640)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
