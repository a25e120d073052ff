// Text drawing: 10,000 strings of 40 characters in the demo's "font8" a
// run, shadow off and on, wholly inside the clip (the writers straight into
// the canvas) and across the clip's right edge (through the transparent
// temporary). Reports only (counters: milliseconds a run, glyphs a
// second); the figures go to the issue note.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lib/platform/xmem.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xfont.h"
#include "pc/machine.h"
#include "tools/lib/font.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStrings = 10000;
const char kText[] = "The quick brown fox jumps over lazy dogs";  // 40 characters
static_assert(sizeof kText == 41);

struct Ground {
    pc::Machine machine{[] {
        pc::MachineConfig config;
        config.echoStdout = false;
        return config;
    }()};
    XMemPools pools{};

    Ground() {
        XMemStartup(&pools, 16384, 16384, 0x200000, 1);
        XMemInit(&pools);
        XVideoInit(0x13);
        XCanvasReset();
        XFontReset();
        XCanvasInit(8192, 320, 200, 1);
        XFontInit();
        // "font8" put straight into slot 0, its tables copied from the writer's bytes.
        const std::vector<uint8_t> bytes = tools::FontBytes(tools::DemoFont8());
        XFont* font = XFontCreate(0);
        font->first = 32;
        font->count = 95;
        font->cellWidth = 8;
        font->height = 8;
        font->bytesPerGlyph = 8;
        font->widths = XMemHdlAllocCopy(bytes.data() + 12, 95, XMEM_TYPE_ANY);
        font->glyphs = XMemHdlAllocCopy(bytes.data() + 12 + 95, 95 * 8, XMEM_TYPE_ANY);
        XFontSelect(0);
        XFontSetColour(15);
    }
    ~Ground() {
        XFontShutdown();
        XCanvasShutdown();
        XMemShutdown();
        XMemRelease(&pools);
    }
};

void Strings(benchmark::State& state) {
    const bool shadow = state.range(0) != 0, across = state.range(1) != 0;
    Ground ground;
    shadow ? XFontShadowOn(0) : XFontShadowOff(0);
    XCanvasResetClip();
    int64_t nanos = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int i = 0; i < kStrings; ++i) {
            // Inside: x 0..99 (the string is about 190 wide); across: from
            // x 200 past the right edge at 320.
            const int16_t x = static_cast<int16_t>(across ? 200 + i % 40 : i % 100), y = static_cast<int16_t>(i % 190);
            XFontSetCursor(x, y);
            benchmark::DoNotOptimize(XFontDrawString(kText));
        }
        nanos += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms"] = static_cast<double>(nanos) / runs / 1e6;
    state.counters["glyphs/s"] = 40.0 * kStrings * runs / (static_cast<double>(nanos) / 1e9);
}

BENCHMARK(Strings)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"shadow", "across"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
