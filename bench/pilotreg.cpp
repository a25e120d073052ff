// The registration screen's roster: 384 pilot files listed and each one's
// first record read, as the screen does on its first frame. Goal: under
// 200 ms of wall time. Reports only; nothing here gates a build.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/front/pilotreg.h"
#include "game/front/startenv.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/demo_register.h"
#include "tools/lib/pilotrec.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPilots = 384;

struct Setup {
    fs::path root = fs::temp_directory_path() / fs::path("bench_pilotreg_").concat(std::to_string(::getpid()));
    pc::Machine machine{[] {
        pc::MachineConfig config;
        config.echoStdout = false;
        return config;
    }()};

    Setup() {
        fs::remove_all(root);
        fs::create_directories(root / "QENDEMO");
        machine.dos().mount('C', root.string(), pc::DriveKind::HardDisk);
        for (int i = 0; i < kPilots; ++i) {
            const PilotRecord p = tools::DemoRosterPilot(static_cast<uint8_t>(i % 3), static_cast<uint8_t>(i % 6));
            const std::vector<uint8_t> bytes = tools::PilotFileBytes(p, p);
            std::ofstream(root / "QENDEMO" / ("P" + std::to_string(10000 + i) + ".KPL"), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
    ~Setup() { fs::remove_all(root); }
};

void BM_RosterScanOf384PilotFiles(benchmark::State& state) {
    Setup setup;
    setup.machine.run([&] {
        InstallDrive = 'C';
        std::strcpy(InstallDirectory, "QENDEMO");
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
