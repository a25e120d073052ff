// The front end's screen-area routines and the shade table, on the library
// started as the programs start it.
//
// WarpQuad of a 320 x 150 picture into the briefing room's quadrilateral
// (34, 50), (127, 58), (125, 106), (36, 120) against a 64,000-byte memcpy
// in the same run (goal: at most 15 times the memcpy); SaveScreenRect and
// RestoreScreenRect of a 12,800-byte area (320 x 40, the shape of the
// captions' background handle) against a memcpy of the same bytes (goal: at
// most twice); a whole title-crawl frame of silhouette spans (18 lines of 20
// rows at the crawl's widths) and BuildShadeTable, each against 2% of a
// 70 Hz frame period (goal: share_of_2_percent below 1). The counters carry
// the ratios; the goals are checked by reading them.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/loop_ground.h"
#include "game/front/screenarea.h"
#include "game/front/shade.h"
#include "lib/present/xpal.h"

namespace {

using Clock = std::chrono::steady_clock;

// 2% of one frame at 70 Hz, in microseconds.
constexpr double kFrameShareMicros = 0.02 * 1e6 / 70.0;

double MicrosPerIteration(const benchmark::State& state, Clock::duration total) {
    return std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(state.iterations());
}

void Ratio(benchmark::State& state, const char* name, Clock::duration measured, const char* baseName,
           Clock::duration base) {
    state.counters[name] = MicrosPerIteration(state, measured);
    state.counters[baseName] = MicrosPerIteration(state, base);
    state.counters["ratio"] = base.count() > 0 ? static_cast<double>(measured.count()) / base.count() : 0.0;
}

void FrameShare(benchmark::State& state, Clock::duration total) {
    const double micros = MicrosPerIteration(state, total);
    state.counters["frame_us"] = micros;
    state.counters["share_of_2_percent"] = micros / kFrameShareMicros;
}

// A picture of width x height bytes with some texels of 0.
std::vector<uint8_t> Picture(int width, int height) {
    std::vector<uint8_t> p(size_t(width) * size_t(height));
    for (size_t k = 0; k < p.size(); ++k) p[k] = static_cast<uint8_t>((k * 37 + (k >> 7)) % 11 == 0 ? 0 : k * 13);
    return p;
}

// The memcpy that the routines are measured against.
void Memcpy(std::vector<uint8_t>& to, const std::vector<uint8_t>& from) {
    std::memcpy(to.data(), from.data(), to.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
}

void BM_WarpQuadAgainstMemcpy(benchmark::State& state) {
    benchground::LoopGround ground;
    Clock::duration warp{}, copy{};
    ground.machine.run([&] {
        const std::vector<uint8_t> picture = Picture(320, 150);
        std::vector<uint8_t> from(64000, 7), to(64000);
        XQuad quad{};
        XQuadSet(&quad, 34, 50, 127, 58, 125, 106, 36, 120);
        const XRect source{0, 0, 150, 320};
        for (auto _ : state) {
            const auto start = Clock::now();
            WarpQuad(picture.data(), &quad, &source, 320, 150);
            const auto warped = Clock::now();
            Memcpy(to, from);
            warp += warped - start;
            copy += Clock::now() - warped;
        }
        return 0;
    });
    Ratio(state, "warp_us", warp, "memcpy_us", copy);
}
BENCHMARK(BM_WarpQuadAgainstMemcpy)->Unit(benchmark::kMicrosecond);

// Argument: 0 save, 1 restore.
void BM_ScreenRectAgainstMemcpy(benchmark::State& state) {
    benchground::LoopGround ground;
    const bool restore = state.range(0) != 0;
    Clock::duration area{}, copy{};
    ground.machine.run([&] {
        constexpr int16_t kWidth = 320, kHeight = 40;
        const XHandle bitmap = XMemHdlAllocZero(int32_t{kWidth} * kHeight, XMEM_TYPE_ANY);
        const XRect part{0, 0, kHeight, kWidth};
        std::vector<uint8_t> from(size_t(kWidth) * kHeight, 3), to(from.size());
        for (auto _ : state) {
            const auto start = Clock::now();
            if (restore)
                RestoreScreenRect(bitmap, &part, 0, 100, kWidth, kHeight);
            else
                SaveScreenRect(bitmap, &part, 0, 100, kWidth, kHeight);
            const auto copied = Clock::now();
            Memcpy(to, from);
            area += copied - start;
            copy += Clock::now() - copied;
        }
        XMemHdlFree(bitmap);
        return 0;
    });
    Ratio(state, "copy_us", area, "memcpy_us", copy);
}
BENCHMARK(BM_ScreenRectAgainstMemcpy)->ArgName("restore")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TitleCrawlFrame(benchmark::State& state) {
    benchground::LoopGround ground;
    Clock::duration total{};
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
            const auto start = Clock::now();
            for (size_t k = 0; k < rows.size(); ++k) {
                const int r = rows[k];
                const int w = 320 - 2 * (200 - r);
                if (w <= 0) continue;
                DrawScaledMaskSpan(source.data(), 0, static_cast<int16_t>(k % 200), step[w], fraction[w],
                                   static_cast<int16_t>(160 - w / 2), static_cast<int16_t>(r),
                                   static_cast<int16_t>(w), static_cast<int16_t>(96 + r / 4));
            }
            benchmark::ClobberMemory();
            total += Clock::now() - start;
        }
        return 0;
    });
    FrameShare(state, total);
}
BENCHMARK(BM_TitleCrawlFrame)->Unit(benchmark::kMicrosecond);

void BM_BuildShadeTable(benchmark::State& state) {
    benchground::LoopGround ground;
    Clock::duration total{};
    ground.machine.run([&] {
        XPalette* current = XPalGetCurrent();
        for (int16_t i = 0; i < 256; ++i) XPalSetEntry(current, i % 64, (i * 7) % 64, (i * 13) % 64, i);
        for (auto _ : state) {
            const auto start = Clock::now();
            BuildShadeTable();
            benchmark::DoNotOptimize(ShadeTable()[0]);
            total += Clock::now() - start;
        }
        return 0;
    });
    FrameShare(state, total);
}
BENCHMARK(BM_BuildShadeTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
