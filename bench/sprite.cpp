// The rotated-sprite renderer: DrawRotatedSprite of a 64 x 64 frame of runs
// in six colours at angles 0, 0x1FFF, 0x2000, 0x2200, 0x6000, 0xA000 and
// 0xE000, scales 64, 256 and 1024, with square pixels (640x455) and aspect
// pixels (320x189). Both passes are timed: the rows into the view buffer and
// the span pass over the sprite's box. The floor is a memcpy of the box's
// bytes (rows of the box's width): "x_memcpy" is the sprite's time over it.
// Counters: the pixels drawn and pixels per second ("Mpixel/s"). The second
// benchmark times one rebuild of the rotation pattern per angle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/render/spanedge.h"
#include "game/render/spanfill.h"
#include "game/render/sprite.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xvideo.h"
#include "pc/machine.h"
#include "tools/lib/bitmapset.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint8_t kBackground = 251;

// 64 x 64: stripes of six colours, a gap in every row.
std::vector<uint8_t> Set() {
    tools::BitmapImage image;
    image.width = 64;
    image.height = 64;
    image.originX = -32;
    image.originY = -32;
    for (int c = 0; c < 7; ++c) image.colours.push_back({uint8_t(30 * c), uint8_t(200 - 20 * c), 90});
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.pixels.push_back(x >= 28 && x < 31 ? tools::kTransparent : int16_t(1 + (x / 11 + y / 16) % 6));
    std::vector<uint8_t> set = tools::BitmapSetEntry({image});
    for (int c = 0; c < 7; ++c) set.push_back(uint8_t(100 + c));
    return set;
}

double MemcpySeconds(size_t width, size_t rows, size_t stride) {
    std::vector<uint8_t> from(stride * rows, 1), to(stride * rows);
    double best = 1e9;
    for (int round = 0; round < 200; ++round) {
        const auto start = Clock::now();
        for (size_t r = 0; r < rows; ++r) std::memcpy(to.data() + r * stride, from.data() + r * stride, width);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// A machine with the display, the span stores and a view; runs `body`.
template <typename Body>
void WithView(bool square, std::vector<uint8_t>& view, Body body) {
    pc::MachineConfig config;
    config.echoStdout = false;
    pc::Machine machine(config);
    XMemPools pools{};
    const int32_t w = square ? 640 : 320, h = square ? 455 : 189;
    view.assign(size_t(w) * size_t(h), kBackground);
    std::vector<uint8_t> work(0x18000, 0);
    machine.run([&] {
        XMemStartup(&pools, 4096, 4096, 0x120000, 1);
        XMemInit(&pools);
        ResetSpanRenderer();
        ResetSpriteState();
        EdgeStoreHandle = XMemHdlAlloc(kEdgeStoreBytes, XMEM_TYPE_ANY);
        SampleStoreHandle = XMemHdlAlloc(kSampleStoreBytes, XMEM_TYPE_ANY);
        XVideoInit(0x13);
        FlightDisplay.requestedMode = square ? kFlightMode640 : kFlightMode320;
        SetupFlightDisplay();
        SelectVideoDriver(3);
        ActiveVideoDriver.reset();
        SetViewport(w, h, 0);
        SetViewBuffer(view.data());
        SetSpanWorkBuffer(work.data(), int32_t(work.size()));
        body(w, h);
        const XHandle edges = EdgeStoreHandle, samples = SampleStoreHandle;
        ResetSpanRenderer();
        XMemHdlFree(edges);
        XMemHdlFree(samples);
        XMemShutdown();
        XMemRelease(&pools);
        return 0;
    });
}

void DrawRotatedSpriteBench(benchmark::State& state) {
    const bool square = state.range(0) != 0;
    const Angle16 angle = Angle16(state.range(1));
    const uint16_t scale = uint16_t(state.range(2));
    const std::vector<uint8_t> set = Set();
    std::vector<uint8_t> view;
    double seconds = 0;
    int64_t pixels = 0;
    int32_t boxWidth = 0, boxRows = 0, stride = 0;
    WithView(square, view, [&](int32_t w, int32_t h) {
        BitmapFrame frame;
        FindBitmapFrame(set.data(), int32_t(set.size()), 0, frame);
        stride = w;
        for (auto _ : state) {
            std::fill(view.begin(), view.end(), kBackground);
            BeginSpanFrame();
            const auto start = Clock::now();
            SetSpriteAngle(angle);
            SetSpriteColours(frame);
            DrawRotatedSprite(w / 2, h / 2, scale, frame);
            const double each = std::chrono::duration<double>(Clock::now() - start).count();
            state.SetIterationTime(each);
            seconds += each;
        }
        pixels = std::count_if(view.begin(), view.end(), [](uint8_t b) { return b != kBackground; });
        int32_t x0 = w, x1 = -1, y0 = h, y1 = -1;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if (view[size_t(y) * size_t(w) + size_t(x)] != kBackground) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
        boxWidth = std::max(1, x1 - x0 + 1);
        boxRows = std::max(1, y1 - y0 + 1);
    });
    const double each = seconds / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["pixels"] = double(pixels);
    state.counters["Mpixel/s"] = double(pixels) / each / 1e6;
    state.counters["x_memcpy"] = each / MemcpySeconds(size_t(boxWidth), size_t(boxRows), size_t(stride));
}

void Arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"square", "angle", "scale"});
    for (int square : {0, 1})
        for (int angle : {0, 0x1FFF, 0x2000, 0x2200, 0x6000, 0xA000, 0xE000})
            for (int scale : {64, 256, 1024}) b->Args({square, angle, scale});
}
BENCHMARK(DrawRotatedSpriteBench)->Apply(Arguments)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One rebuild of the rotation pattern (the flight start, or a new angle).
void RotationPatternRebuild(benchmark::State& state) {
    const bool square = state.range(0) != 0;
    std::vector<uint8_t> view;
    WithView(square, view, [&](int32_t, int32_t) {
        Angle16 angle = 0;
        for (auto _ : state) {
            InvalidateSpritePattern();
            SetSpriteAngle(angle);
            angle = Angle16(angle + 0x0931);
            benchmark::DoNotOptimize(RotationPattern.steps);
        }
    });
    state.counters["builds"] = double(RotationPatternBuilds);
}
BENCHMARK(RotationPatternRebuild)->ArgName("square")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
