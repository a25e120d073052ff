// Streaming a 20 MB video from a double-speed CD (300 KB/s, the stand-in's
// CD model) through a 1.8 MB ring at 12.5 frames a second on the virtual
// clock. The file has the framing of a .wrk (a 16-byte header with the
// frame count, then u32 length + bytes per frame) with frames of varying
// sizes; the reader takes each frame without waiting when it can, else
// waits for it, then waits for the end of the frame period.
//
// Counters (virtual time, so the figures are the same on every host):
//   max_delay_ms   longest time between two frames beyond the 80 ms period
//   waits          frames whose bytes were not there when their turn came
//   frames         frames played
//   mean_frame_ms  mean time between two frames (the pacer shortens a frame
//                  by the ticks its reads are taken to have cost)
//   stream_s       virtual seconds from the first frame to the last
//   startup_s      virtual seconds of calibration and the first read-ahead
// Reports only; nothing here gates a build.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xstream.h"
#include "lib/platform/xtimer.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/lebytes.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kFileBytes = 20u * 1024 * 1024;
constexpr int32_t kRingBytes = 1'887'436;  // 1.8 MB
constexpr int64_t kFramePeriodNanos = 80'000'000;
constexpr uint32_t kMaxFrame = 128'000;

// Frames of sizes spread evenly over half to one and a half times the
// average, in a fixed pseudo-random order, up to about 20 MB.
std::vector<uint8_t> FramedFile(uint32_t averageFrame) {
    std::vector<uint8_t> out(16, 0);
    uint32_t seed = 2024;
    int frames = 0;
    while (out.size() < kFileBytes) {
        seed = seed * 1103515245u + 12345u;
        const uint32_t size = std::min(kMaxFrame, averageFrame / 2 + (seed >> 8) % (averageFrame + 1));
        tools::PutU32(out, size);
        for (uint32_t i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(i * 13 + seed));
        ++frames;
    }
    out[2] = static_cast<uint8_t>(frames);
    out[3] = static_cast<uint8_t>(frames >> 8);
    return out;
}

void WriteHost(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct Playback {
    int64_t maxDelayNanos = 0;
    int waits = 0;
    int frames = 0;
    int64_t streamNanos = 0;
    int64_t startupNanos = 0;
};

// Reads n bytes of the stream into the buffer: without waiting when they
// are there, else waiting (counted). False when the stream cannot give them.
bool Take(XHandle buffer, uint32_t n, bool& waited) {
    uint32_t got = XStreamRead(buffer, 0, n, 0);
    if (got == XSTREAM_NOT_READY) {
        waited = true;
        got = XStreamRead(buffer, 0, n, 1);
    }
    return got == n;
}

uint32_t U32Of(XHandle buffer) {
    const uint32_t v = tools::GetU32(static_cast<const uint8_t*>(XMemHdlLock(buffer)));
    XMemHdlUnlock(buffer);
    return v;
}

Playback Play(const fs::path& root) {
    Playback result;
    pc::MachineConfig config;
    config.echoStdout = false;
    pc::Machine machine(config);
    machine.dos().mount('C', (root / "c").string(), pc::DriveKind::HardDisk);
    machine.dos().mount('D', (root / "d").string(), pc::DriveKind::Cd);
    machine.dos().setCdSpeed('D', pc::Dos::kDoubleSpeedCd);
    XMemPools pools{};
    machine.run([&] {
        XLibSetCheckLevel(1);
        if (XMemStartup(&pools, 4096, 8192, 0x240000, 1) != 1 || XMemInit(&pools) != 1) return 1;
        const int64_t start = pc::nowNanos();
        XTimerInstall(nullptr);
        XTimerSetFramePeriod(20);
        XStreamCalibrate('d', "\\STREAM\\PROBE.WRK");
        // The game's shares: three quarters of the ring read ahead.
        if (XStreamInit(kRingBytes, kRingBytes / 100 * 75) != 1) return 2;
        XStreamQueueFile("\\STREAM\\BIG.WRK");
        const XHandle buffer = XMemHdlAlloc(static_cast<int32_t>(kMaxFrame), XMEM_TYPE_ANY);
        XStreamStart("\\STREAM\\BIG.WRK");
        bool waited = false;
        if (!Take(buffer, 16, waited)) return 3;
        const uint8_t* header = static_cast<const uint8_t*>(XMemHdlLock(buffer));
        const int frames = header[2] | header[3] << 8;
        XMemHdlUnlock(buffer);
        XTimerWaitFrame();
        result.startupNanos = pc::nowNanos() - start;
        int64_t last = pc::nowNanos();
        const int64_t first = last;
        for (int f = 0; f < frames; ++f) {
            waited = false;
            if (!Take(buffer, 4, waited) || !Take(buffer, U32Of(buffer), waited)) break;
            if (waited) ++result.waits;
            XTimerWaitFrame();
            const int64_t now = pc::nowNanos();
            result.maxDelayNanos = std::max(result.maxDelayNanos, now - last - kFramePeriodNanos);
            last = now;
            ++result.frames;
        }
        result.streamNanos = last - first;
        XMemHdlFree(buffer);
        XStreamShutdown();
        XTimerRemove();
        XMemShutdown();
        return 0;
    });
    XMemRelease(&pools);
    return result;
}

// Argument: the average frame in bytes (24576: the drive's whole 300 KB/s
// at 12.5 frames a second; 12288: half of it).
void BM_StreamFromCd(benchmark::State& state) {
    const uint32_t averageFrame = static_cast<uint32_t>(state.range(0));
    const fs::path root = fs::temp_directory_path() /
                          ("bench_xstream_" + std::to_string(averageFrame) + "_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "c");
    WriteHost(root / "d" / "STREAM" / "PROBE.WRK", std::vector<uint8_t>(65536, 0x5A));
    WriteHost(root / "d" / "STREAM" / "BIG.WRK", FramedFile(averageFrame));
    Playback result;
    for (auto _ : state) result = Play(root);
    state.counters["max_delay_ms"] = static_cast<double>(result.maxDelayNanos) / 1e6;
    state.counters["waits"] = result.waits;
    state.counters["frames"] = result.frames;
    state.counters["stream_s"] = static_cast<double>(result.streamNanos) / 1e9;
    state.counters["mean_frame_ms"] =
        result.frames > 0 ? static_cast<double>(result.streamNanos) / 1e6 / result.frames : 0.0;
    state.counters["startup_s"] = static_cast<double>(result.startupNanos) / 1e9;
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK(BM_StreamFromCd)->Arg(24576)->Arg(12288)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
