// PQD containers: loading a 2 MB resource from the hard disk against reading
// the same bytes with the run-time's plain fread (and the host's), and the
// directory search over several registered files. Reports only; nothing
// here gates a build.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lib/platform/xmem.h"
#include "lib/platform/xres.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/pqd.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int32_t kBigResource = 2 * 1024 * 1024;
constexpr int kFiles = 5;
constexpr int kEntriesPerFile = 500;
constexpr int kFindsPerRound = 100000;

// A machine with C: on a fresh host folder and a started memory manager
// with room for the big resource; library code runs inside `Run`.
struct Setup {
    fs::path root = fs::temp_directory_path() / ("bench_xres_" + std::to_string(::getpid()));
    pc::Machine machine{[] {
        pc::MachineConfig config;
        config.echoStdout = false;
        return config;
    }()};
    XMemPools pools{};

    Setup() {
        fs::remove_all(root);
        fs::create_directories(root);
        machine.dos().mount('C', root.string(), pc::DriveKind::HardDisk);
        XMemStartup(&pools, 8192, 8192, 3 * kBigResource, 1);
        XMemInit(&pools);
        XResInit();
    }
    ~Setup() {
        XResShutdown();
        XMemShutdown();
        XMemRelease(&pools);
        fs::remove_all(root);
    }
    void Pack(const std::string& name, const tools::PqdContainer& container) {
        std::string error;
        if (!tools::PqdWriteFile(root / name, container, tools::PqdForm::Directory, error))
            fprintf(stderr, "%s\n", error.c_str());
    }
    void Run(const std::function<void()>& body) {
        machine.run([&] {
            body();
            return 0;
        });
    }
};

int64_t Since(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

// One load of each kind per iteration; the counters give the cost of each
// and the ratios of the library's load to the plain reads.
void BM_Load2MBAgainstFread(benchmark::State& state) {
    Setup setup;
    tools::PqdContainer container;
    tools::PqdAdd(container, "RAW ", "BIG", std::vector<uint8_t>(kBigResource, 0x5A));
    setup.Pack("BIG.PQD", container);
    const long position = static_cast<long>(tools::PqdDataPosition(container, tools::PqdForm::Directory, 0));
    std::vector<uint8_t> buffer(kBigResource);
    const std::string hostPath = (setup.root / "BIG.PQD").string();
    int64_t loadNanos = 0, freadNanos = 0, hostNanos = 0;
    setup.Run([&] {
        XResOpenFile("C:\\BIG.PQD");
        for (auto _ : state) {
            auto start = Clock::now();
            const XHandle h = XResLoad(0x52415720, "BIG", XMEM_TYPE_ANY);
            loadNanos += Since(start);
            if (h == 0) state.SkipWithError("the resource did not load");
            XMemHdlFree(h);

            start = Clock::now();
            pc::File* f = pc::fopen("C:\\BIG.PQD", "rb");
            pc::fseek(f, position, SEEK_SET);
            benchmark::DoNotOptimize(pc::fread(buffer.data(), 1, buffer.size(), f));
            pc::fclose(f);
            freadNanos += Since(start);

            start = Clock::now();
            FILE* host = std::fopen(hostPath.c_str(), "rb");
            std::fseek(host, position, SEEK_SET);
            benchmark::DoNotOptimize(std::fread(buffer.data(), 1, buffer.size(), host));
            std::fclose(host);
            hostNanos += Since(start);
        }
    });
    const double n = static_cast<double>(state.iterations());
    state.counters["load_us"] = static_cast<double>(loadNanos) / n / 1000.0;
    state.counters["fread_us"] = static_cast<double>(freadNanos) / n / 1000.0;
    state.counters["host_fread_us"] = static_cast<double>(hostNanos) / n / 1000.0;
    state.counters["ratio"] = freadNanos > 0 ? static_cast<double>(loadNanos) / static_cast<double>(freadNanos) : 0.0;
    state.counters["ratio_host"] = hostNanos > 0 ? static_cast<double>(loadNanos) / static_cast<double>(hostNanos) : 0.0;
}
BENCHMARK(BM_Load2MBAgainstFread)->Unit(benchmark::kMillisecond);

// "F3.PQD" after the prefix.
std::string FileName(int f, const char* prefix) {
    char name[16];
    std::snprintf(name, sizeof name, "%sF%d.PQD", prefix, f);
    return name;
}

// 100,000 finds over five registered files of 500 entries each; the names
// asked for are spread over all files, so most searches pass over newer
// files' whole directories first.
void BM_FindOverFiveFiles(benchmark::State& state) {
    Setup setup;
    for (int f = 0; f < kFiles; ++f) {
        tools::PqdContainer container;
        for (int e = 0; e < kEntriesPerFile; ++e) {
            char name[32];
            std::snprintf(name, sizeof name, "F%dE%04d", f, e);
            tools::PqdAdd(container, e % 2 == 0 ? "PLTT" : "FONT", name, {1, 2, 3, 4});
        }
        setup.Pack(FileName(f, ""), container);
    }
    std::vector<std::string> names;
    for (int i = 0; i < 64; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "F%dE%04d", (i * 3) % kFiles, (i * 97) % kEntriesPerFile);
        names.push_back(name);
    }
    int64_t found = 0, nanos = 0;
    setup.Run([&] {
        for (int f = 0; f < kFiles; ++f) XResOpenFile(FileName(f, "C:\\").c_str());
        for (auto _ : state) {
            const auto start = Clock::now();
            for (int i = 0; i < kFindsPerRound; ++i) {
                const std::string& name = names[static_cast<size_t>(i) % names.size()];
                const uint32_t type = (name[6] - '0') % 2 == 0 ? 0x504C5454 : 0x464F4E54;
                found += XResFind(type, name.c_str()) != nullptr ? 1 : 0;
            }
            nanos += Since(start);
        }
    });
    if (found != static_cast<int64_t>(state.iterations()) * kFindsPerRound) state.SkipWithError("a name was not found");
    state.counters["ns_per_find"] =
        static_cast<double>(nanos) / (static_cast<double>(state.iterations()) * kFindsPerRound);
}
BENCHMARK(BM_FindOverFiveFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
