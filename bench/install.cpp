// The installer's copy (CopyMatchingFiles) between two stand-in hard disks
// in the host's temporary folder, against a plain host copy of the same
// bytes with a 32,768-byte buffer in the same run: one 50 MB file (MB/s,
// the goal at least half the host copy's), and 1,000 files of 4 KB in one
// folder (files a second, the goal at least 1/20 of the host copy's),
// without and with the progress box. The counters give both rates and
// their ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "setup/install/fileops.h"
#include "setup/install/instmain.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_present.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kBigFileBytes = 50u << 20;
constexpr int kSmallFiles = 1000;
constexpr size_t kSmallFileBytes = 4096;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The host copy: every file of `from` into `to` through a 32,768-byte buffer.
void HostCopy(const fs::path& from, const fs::path& to) {
    std::vector<char> buffer(32768);
    for (const fs::directory_entry& e : fs::directory_iterator(from)) {
        std::FILE* in = std::fopen(e.path().c_str(), "rb");
        std::FILE* out = std::fopen((to / e.path().filename()).c_str(), "wb");
        size_t got = 0;
        do {
            got = std::fread(buffer.data(), 1, buffer.size(), in);
            std::fwrite(buffer.data(), 1, got, out);
        } while (got == buffer.size());
        std::fclose(in);
        std::fclose(out);
    }
}

void Fresh(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

// The source files: one big file, or many small ones.
void PutSources(const fs::path& folder, bool big) {
    Fresh(folder);
    if (big) {
        std::ofstream out(folder / "BIG.DAT", std::ios::binary);
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7);
        for (size_t written = 0; written < kBigFileBytes; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        return;
    }
    const std::string bytes(kSmallFileBytes, 'x');
    for (int n = 0; n < kSmallFiles; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "F%04d.DAT", n);
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
}

// range(0): 1 the big file, 0 the small files; range(1): the progress box.
void CopyFiles(benchmark::State& state) {
    const bool big = state.range(0) != 0;
    const int16_t show = static_cast<int16_t>(state.range(1));
    const fs::path root = fs::temp_directory_path() / ("orvik-bench-install-" + std::to_string(::getpid()));
    const fs::path source = root / "e" / "SRC", target = root / "c" / "DST", host = root / "host";
    PutSources(source, big);
    fs::create_directories(root / "c");
    tools::DemoTree tree = tools::DemoTreeCreate(root / "cd");
    tools::DemoWritePresent(tree);

    pc::MachineConfig config;
    config.echoStdout = false;
    pc::Machine machine(config);
    machine.dos().mount('C', (root / "c").string(), pc::DriveKind::HardDisk);
    machine.dos().mount('D', tree.d.string(), pc::DriveKind::Cd);
    machine.dos().mount('E', (root / "e").string(), pc::DriveKind::HardDisk);
    double installerSeconds = 0, hostSeconds = 0;
    int64_t copies = 0;
    machine.run([&] {
        unsigned drives = 0;
        pc::dosSetDrive(4, &drives);
        pc::chdir("D:\\QENDEMO");
        // The installer's library is up, as when it copies.
        if (StartInstaller() == 0) return 1;
        DisplayScale = 1;
        XPalShow(InstallerStandardPalette);
        XRemapBuild();
        for (auto _ : state) {
            Fresh(target);
            const auto start = Clock::now();
            if (CopyMatchingFiles("E:\\SRC\\*.*", "C:\\DST", show) != 0) state.SkipWithError("the copy failed");
            installerSeconds += Seconds(start);
            Fresh(host);
            const auto hostStart = Clock::now();
            HostCopy(source, host);
            hostSeconds += Seconds(hostStart);
            ++copies;
        }
        StopInstaller();
        return 0;
    });
    const double bytes = big ? double(kBigFileBytes) : double(kSmallFiles) * double(kSmallFileBytes);
    const double files = big ? 1.0 : double(kSmallFiles);
    if (installerSeconds > 0 && hostSeconds > 0) {
        if (big) {
            state.counters["MB_per_s"] = bytes * double(copies) / installerSeconds / 1e6;
            state.counters["host_MB_per_s"] = bytes * double(copies) / hostSeconds / 1e6;
        } else {
            state.counters["files_per_s"] = files * double(copies) / installerSeconds;
            state.counters["host_files_per_s"] = files * double(copies) / hostSeconds;
        }
        // The goals: at least 0.5 for the big file, 0.05 for the small ones.
        state.counters["ratio"] = hostSeconds / installerSeconds;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace

BENCHMARK(CopyFiles)->Args({1, 0})->ArgNames({"big", "box"})->Iterations(3)->Unit(benchmark::kMillisecond);
// Each small-file copy takes seconds: once each.
BENCHMARK(CopyFiles)->Args({0, 0})->Args({0, 1})->ArgNames({"big", "box"})->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
