// The front end's screen-area routines and the shade table.
//
// WarpQuad of a 320 x 150 picture into the briefing room's quadrilateral
// (34, 50), (127, 58), (125, 106), (36, 120) against a 64,000-byte memcpy
// in the same run (goal: at most 15 times the memcpy); SaveScreenRect and
// RestoreScreenRect of a 12,800-byte area (320 x 40, the shape of the
// captions' background handle) against a memcpy of the same bytes (goal: at
// most twice); a whole title-crawl frame of
// silhouette spans (18 lines of 20 rows at the crawl's widths) and
// BuildShadeTable, each against 2% of a 70 Hz frame period. The counters
// carry the ratios; the goals are checked by reading them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/front/screenarea.h"
#include "game/front/shade.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xdirty.h"
#include "lib/present/xpal.h"
#include "pc/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

// 2% of one frame at 70 Hz, in microseconds.
constexpr double kFrameShareMicros = 0.02 * 1e6 / 70.0;

template <typename F>
int64_t Timed(F f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

// The game's canvas: mode 13h, 320 x 200, double-buffered, 8,192 bytes of
// scratch memory; the palettes for the shade table.
struct Ground {
    pc::Machine machine{[] {
        pc::MachineConfig config;
        config.echoStdout = false;
        return config;
    }()};
    XMemPools pools{};

    Ground() {
        XMemStartup(&pools, 8192, 8192, 0x200000, 1);
        XMemInit(&pools);
        XVideoInit(0x13);
        XPalReset();
        XDirtyReset();
        XCanvasReset();
        XPalInit();
        XDirtyInit(64);
        XCanvasInit(8192, 320, 200, 1);
    }
    ~Ground() {
        XCanvasShutdown();
        XDirtyShutdown();
        XPalShutdown();
        XMemShutdown();
        XMemRelease(&pools);
    }
};

// A picture of width x height bytes with some texels of 0.
std::vector<uint8_t> Picture(int width, int height) {
    std::vector<uint8_t> p(size_t(width) * size_t(height));
    for (size_t k = 0; k < p.size(); ++k) p[k] = static_cast<uint8_t>((k * 37 + (k >> 7)) % 11 == 0 ? 0 : k * 13);
    return p;
}

void Ratio(benchmark::State& state, const char* name, int64_t nanos, const char* baseName, int64_t baseNanos) {
    const double n = static_cast<double>(state.iterations());
    state.counters[name] = static_cast<double>(nanos) / n / 1000.0;
    state.counters[baseName] = static_cast<double>(baseNanos) / n / 1000.0;
    state.counters["ratio"] = baseNanos > 0 ? static_cast<double>(nanos) / static_cast<double>(baseNanos) : 0.0;
}

void BM_WarpQuadAgainstMemcpy(benchmark::State& state) {
    Ground ground;
    int64_t warpNanos = 0, memcpyNanos = 0;
    ground.machine.run([&] {
        const std::vector<uint8_t> picture = Picture(320, 150);
        std::vector<uint8_t> from(64000, 7), to(64000);
        XQuad quad{};
        XQuadSet(&quad, 34, 50, 127, 58, 125, 106, 36, 120);
        const XRect source{0, 0, 150, 320};
        for (auto _ : state) {
            warpNanos += Timed([&] { WarpQuad(picture.data(), &quad, &source, 320, 150); });
            memcpyNanos += Timed([&] {
                std::memcpy(to.data(), from.data(), to.size());
                benchmark::DoNotOptimize(to.data());
                benchmark::ClobberMemory();
            });
        }
        return 0;
    });
    Ratio(state, "warp_us", warpNanos, "memcpy_us", memcpyNanos);
}
BENCHMARK(BM_WarpQuadAgainstMemcpy)->Unit(benchmark::kMicrosecond);

// Argument: 0 save, 1 restore.
void BM_ScreenRectAgainstMemcpy(benchmark::State& state) {
    Ground ground;
    const bool restore = state.range(0) != 0;
    int64_t copyNanos = 0, memcpyNanos = 0;
    ground.machine.run([&] {
        constexpr int16_t kWidth = 320, kHeight = 40;
        const XHandle bitmap = XMemHdlAllocZero(int32_t{kWidth} * kHeight, XMEM_TYPE_ANY);
        const XRect part{0, 0, kHeight, kWidth};
        std::vector<uint8_t> from(size_t(kWidth) * kHeight, 3), to(from.size());
        for (auto _ : state) {
            copyNanos += Timed([&] {
                if (restore)
                    RestoreScreenRect(bitmap, &part, 0, 100, kWidth, kHeight);
                else
                    SaveScreenRect(bitmap, &part, 0, 100, kWidth, kHeight);
            });
            memcpyNanos += Timed([&] {
                std::memcpy(to.data(), from.data(), to.size());
                benchmark::DoNotOptimize(to.data());
                benchmark::ClobberMemory();
            });
        }
        XMemHdlFree(bitmap);
        return 0;
    });
    Ratio(state, "copy_us", copyNanos, "memcpy_us", memcpyNanos);
}
BENCHMARK(BM_ScreenRectAgainstMemcpy)->ArgName("restore")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void FrameShare(benchmark::State& state, int64_t nanos) {
    const double micros = static_cast<double>(nanos) / static_cast<double>(state.iterations()) / 1000.0;
    state.counters["frame_us"] = micros;
    state.counters["share_of_2_percent"] = micros / kFrameShareMicros;
}

void BM_TitleCrawlFrame(benchmark::State& state) {
    Ground ground;
    int64_t nanos = 0;
    ground.machine.run([&] {
        // The crawl's off-screen bitmap and its step tables.
        const std::vector<uint8_t> source = Picture(320, 200);
        int16_t step[321] = {};
        uint16_t fraction[321] = {};
        for (int w = 1; w <= 320; ++w) {
            step[w] = static_cast<int16_t>(320 / w - 1);
            fraction[w] = static_cast<uint16_t>((320 % w) * 65536 / w);
        }
        // 18 lines of 20 rows spread over the screen from row 40 down.
        std::vector<int16_t> rows;
        for (int k = 0; k < 18 * 20; ++k) rows.push_back(static_cast<int16_t>(199 - k * 159 / (18 * 20 - 1)));
        for (auto _ : state) {
            nanos += Timed([&] {
                for (size_t k = 0; k < rows.size(); ++k) {
                    const int r = rows[k];
                    const int w = 320 - 2 * (200 - r);
                    if (w <= 0) continue;
                    DrawScaledMaskSpan(source.data(), 0, static_cast<int16_t>(k % 200), step[w], fraction[w],
                                       static_cast<int16_t>(160 - w / 2), static_cast<int16_t>(r),
                                       static_cast<int16_t>(w), static_cast<int16_t>(96 + r / 4));
                }
                benchmark::ClobberMemory();
            });
        }
        return 0;
    });
    FrameShare(state, nanos);
}
BENCHMARK(BM_TitleCrawlFrame)->Unit(benchmark::kMicrosecond);

void BM_BuildShadeTable(benchmark::State& state) {
    Ground ground;
    int64_t nanos = 0;
    ground.machine.run([&] {
        XPalette* current = XPalGetCurrent();
        for (int16_t i = 0; i < 256; ++i)
            XPalSetEntry(current, i % 64, (i * 7) % 64, (i * 13) % 64, i);
        for (auto _ : state) {
            nanos += Timed([&] { BuildShadeTable(); });
            benchmark::DoNotOptimize(ShadeTable()[0]);
        }
        return 0;
    });
    FrameShare(state, nanos);
}
BENCHMARK(BM_BuildShadeTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
