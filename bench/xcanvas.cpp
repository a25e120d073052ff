// The show path and the painters.
//
// XCanvasShowDirty at 320 x 200 (mode 13h) and 640 x 480 (mode 101h, through
// the stand-in card's banked window), of 15 separate rectangles covering a
// quarter of the screen and of the whole screen: out of sync as a plain copy
// (no shadow kept) and with the shadow kept (screen and shadow written), and
// in sync with 0%, 10% and 100% of the bytes changed; each against a plain
// memcpy of the same bytes (row by row for the rectangles) in the same run.
// XPaintRun's full-canvas fill against memset; 100,000 filled double bevels;
// 100,000 frames of 64 dirty adds and a prepare. Reports only; the figures
// go to the issue note as ratios.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lib/platform/xbm.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xdirty.h"
#include "lib/present/xpaint.h"
#include "pc/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename F>
int64_t Timed(F f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

// A machine in the mode with the canvas (and its shadow) of the screen's
// size and the dirty lists.
struct Ground {
    pc::Machine machine{[] {
        pc::MachineConfig config;
        config.echoStdout = false;
        return config;
    }()};
    XMemPools pools{};
    int16_t width, height;

    Ground(uint16_t mode, int16_t w, int16_t h) : width(w), height(h) {
        XMemStartup(&pools, 8192, 8192, 0x200000, 1);
        XMemInit(&pools);
        XVideoInit(mode);
        XDirtyReset();
        XCanvasReset();
        XDirtyInit(64);
        XCanvasInit(0, width, height, 1);
    }
    ~Ground() {
        XCanvasShutdown();
        XDirtyShutdown();
        XMemShutdown();
        XMemRelease(&pools);
    }
};

// 15 rectangles of a tenth of the width by a sixth of the height, one per
// cell of a 5 x 3 grid: a quarter of the screen, none touching another.
std::vector<XRect> QuarterRects(int16_t w, int16_t h) {
    std::vector<XRect> rects;
    for (int16_t row = 0; row < 3; ++row)
        for (int16_t column = 0; column < 5; ++column) {
            const int16_t left = int16_t(column * w / 5), top = int16_t(row * h / 3);
            rects.push_back(XRect{top, left, int16_t(top + h / 6), int16_t(left + w / 10)});
        }
    return rects;
}

enum class Kind { Plain, Kept, Sync0, Sync10, Sync100 };

// The front canvas's pattern; the shadow equal to it but for every
// `every`-th byte (0: none).
void Prepare(size_t every) {
    XBitmap* front = XCanvasGetFront();
    XBitmap* shadow = XCanvasGetShadow();
    const size_t n = size_t(front->width) * size_t(front->height);
    const uint8_t* f = XBmLock(front);
    uint8_t* s = XBmLock(shadow);
    std::memcpy(s, f, n);
    if (every != 0)
        for (size_t k = 0; k < n; k += every) s[k] = static_cast<uint8_t>(~f[k]);
    XBmUnlock(shadow);
    XBmUnlock(front);
}

void ShowDirty(benchmark::State& state, uint16_t mode, int16_t w, int16_t h, bool quarter, Kind kind) {
    Ground ground(mode, w, h);
    int64_t showNanos = 0, memcpyNanos = 0;
    ground.machine.run([&] {
        XBitmap* front = XCanvasGetFront();
        uint8_t* p = XBmLock(front);
        for (size_t k = 0; k < size_t(w) * size_t(h); ++k) p[k] = static_cast<uint8_t>(k * 31 + (k >> 9));
        XBmUnlock(front);
        const std::vector<XRect> rects = quarter ? QuarterRects(w, h) : std::vector<XRect>{XRect{0, 0, h, w}};
        std::vector<uint8_t> target(size_t(w) * size_t(h));
        const XRect whole{0, 0, h, w};
        for (auto _ : state) {
            if (kind == Kind::Plain) XCanvasShadowDisable();
            if (kind == Kind::Plain || kind == Kind::Kept) {
                if (kind == Kind::Kept) XCanvasShadowEnable();
                XCanvasShadowInvalidate();
            } else {
                XCanvasShadowEnable();
                Prepare(kind == Kind::Sync0 ? 0 : kind == Kind::Sync10 ? 10 : 1);
                XCanvasShadowValidate();
            }
            for (const XRect& r : rects) XDirtyAdd(&r);
            showNanos += Timed([&] { XCanvasShowDirty(&whole); });
            memcpyNanos += Timed([&] {
                const uint8_t* from = XBmLock(front);
                if (!quarter) {
                    std::memcpy(target.data(), from, target.size());
                } else {
                    for (const XRect& r : rects)
                        for (int16_t y = r.top; y < r.bottom; ++y)
                            std::memcpy(target.data() + size_t(y) * size_t(w) + size_t(r.left),
                                        from + size_t(y) * size_t(w) + size_t(r.left), size_t(r.right - r.left));
                }
                benchmark::DoNotOptimize(target.data());
                benchmark::ClobberMemory();
                XBmUnlock(front);
            });
        }
        return 0;
    });
    const double n = static_cast<double>(state.iterations());
    state.counters["show_us"] = static_cast<double>(showNanos) / n / 1000.0;
    state.counters["memcpy_us"] = static_cast<double>(memcpyNanos) / n / 1000.0;
    state.counters["memcpy_over_show"] =
        showNanos > 0 ? static_cast<double>(memcpyNanos) / static_cast<double>(showNanos) : 0.0;
}

void BM_ShowDirty(benchmark::State& state) {
    const bool vesa = state.range(0) != 0;
    ShowDirty(state, vesa ? 0x101 : 0x13, vesa ? 640 : 320, vesa ? 480 : 200, state.range(1) != 0,
              static_cast<Kind>(state.range(2)));
}
// Arguments: 640 x 480, a quarter in 15 rectangles (else the whole
// screen), kind (0 plain, 1 shadow kept, 2/3/4 in sync with 0/10/100%
// changed).
BENCHMARK(BM_ShowDirty)
    ->ArgNames({"vesa", "quarter", "kind"})
    ->ArgsProduct({{0, 1}, {1, 0}, {0, 1, 2, 3, 4}})
    ->Unit(benchmark::kMicrosecond);

void BM_PaintFillAgainstMemset(benchmark::State& state) {
    Ground ground(0x13, 320, 200);
    int64_t fillNanos = 0, memsetNanos = 0;
    ground.machine.run([&] {
        const XRect whole{0, 0, 200, 320};
        std::vector<uint8_t> target(320 * 200);
        int16_t colour = 0;
        for (auto _ : state) {
            ++colour;
            fillNanos += Timed([&] { XPaintFillRect(&whole, colour); });
            memsetNanos += Timed([&] {
                std::memset(target.data(), colour, target.size());
                benchmark::DoNotOptimize(target.data());
                benchmark::ClobberMemory();
            });
        }
        return 0;
    });
    const double n = static_cast<double>(state.iterations());
    state.counters["fill_us"] = static_cast<double>(fillNanos) / n / 1000.0;
    state.counters["memset_us"] = static_cast<double>(memsetNanos) / n / 1000.0;
    state.counters["memset_over_fill"] =
        fillNanos > 0 ? static_cast<double>(memsetNanos) / static_cast<double>(fillNanos) : 0.0;
}
BENCHMARK(BM_PaintFillAgainstMemset)->Unit(benchmark::kMicrosecond);

void BM_DoubleBevels100000(benchmark::State& state) {
    Ground ground(0x13, 320, 200);
    ground.machine.run([&] {
        for (auto _ : state) {
            for (int k = 0; k < 100000; ++k) {
                const int16_t x = int16_t((k * 37) % 280), y = int16_t((k * 23) % 180);
                const XRect r{y, x, int16_t(y + 20), int16_t(x + 40)};
                XPaintBevel2Filled(&r, 5, 4, 1, 2, 3, int16_t(k & 1));
            }
        }
        return 0;
    });
}
BENCHMARK(BM_DoubleBevels100000)->Unit(benchmark::kMillisecond);

void BM_DirtyFrames100000(benchmark::State& state) {
    Ground ground(0x13, 320, 200);
    ground.machine.run([&] {
        XDirtySetTwoPage();
        for (auto _ : state) {
            for (int frame = 0; frame < 100000; ++frame) {
                for (int k = 0; k < 64; ++k) {
                    // Scattered small rectangles, some of which merge.
                    const int16_t x = int16_t((frame * 7 + k * 41) % 300), y = int16_t((frame * 3 + k * 29) % 190);
                    const XRect r{y, x, int16_t(y + 6 + k % 5), int16_t(x + 8 + k % 7)};
                    XDirtyAdd(&r);
                }
                XDirtyPrepare();
                XRect r{};
                while (XDirtyNext(&r) != 0) {
                }
            }
        }
        return 0;
    });
}
BENCHMARK(BM_DirtyFrames100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
