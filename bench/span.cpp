// The span renderer's row loop: RenderSpans over 10, 50 and 200 polygons
// overlapping on every row they cover, flat and shaded, with none, 40% and
// all of each row behind the cockpit mask, in the 320x189 view of mode 13h
// and the 640x455 view of mode 101h. The floor is a plain memset of the same
// view: the counter "x_memset" is RenderSpans' time over it. The sample
// store holds 30,720 samples, so the polygons cover at most 15,000 / n rows
// ("rows"). Counters: edges and samples made, CompareObjectSurfaces calls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/render/frame.h"
#include "game/render/model.h"
#include "game/render/spanedge.h"
#include "game/render/spanfill.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xvideo.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "tools/lib/rowmask.h"

namespace {

using Clock = std::chrono::steady_clock;

// A face-order record of one face and two edges (2F + 4E + 536 bytes): 87
// fit the face-order buffer.
constexpr int32_t kRecordBytes = 546;
constexpr int32_t kMostObjects = 80;

double MemsetSeconds(size_t bytes) {
    std::vector<uint8_t> to(bytes);
    double best = 1e9;
    for (int round = 0; round < 200; ++round) {
        const auto start = Clock::now();
        std::memset(to.data(), round & 0xFF, bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// Every row: visible, or 30% visible, 40% covered, 30% visible, or covered.
std::vector<uint8_t> Mask(int32_t w, int32_t h, int masked) {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < h; ++y) {
        const int32_t side = w * 3 / 10;
        const std::vector<uint8_t> row = masked == 40 ? tools::MaskRow(false, {side, w - 2 * side, side})
                                                      : tools::MaskRow(masked == 100, {w});
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// n polygons each covering `rows` rows, spread so that n overlap on every
// row: objects 1..min(n, 80) with one face each, the rest standalone
// surfaces. Object depth ranges overlap their neighbours', so that some
// pairs are ordered by the model renderer.
void Submit(int32_t n, bool shaded, int32_t w, int32_t rows, std::vector<uint8_t>& work) {
    const int32_t objects = std::min(n, kMostObjects);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t x0 = (w / 2) * i / n;
        const int32_t x1 = x0 + w / 2 + 1;
        const bool object = i < objects;
        EdgeWalk.keyHigh = object ? 1 + i : 128 + 1 + (i - objects);
        EdgeWalk.keyLow = 0;
        EdgeWalk.face = object ? 1 : 0;
        AddConstantEdge(0, rows, x0, 0x7E00);
        AddConstantEdge(0, rows, x1, shaded ? 0 : 0x7E00);
        if (!object) {
            StandaloneSurfaces[1 + i - objects] = StandaloneSurface{uint8_t(64 + i % 150), 0, 0x0FFF, 0, 0, 1000};
            continue;
        }
        const int32_t at = i * kRecordBytes;
        uint8_t* r = work.data() + at;
        std::memset(r, 0, kRecordBytes);
        const int16_t box[6] = {-100, -100, int16_t(100 + 10 * i), 100, 100, int16_t(115 + 10 * i)};
        for (int k = 0; k < 6; ++k) {
            r[2 * k] = uint8_t(box[k]);
            r[2 * k + 1] = uint8_t(uint16_t(box[k]) >> 8);
        }
        r[12] = uint8_t(i);  // object id
        r[16] = 1;           // one face
        r[kFaceOrderPairOffset + 2] = shaded ? uint8_t(1 + i % 45) : uint8_t(64 + i % 150);
        FaceOrderOffsets[1 + i] = at;
    }
    ObjectCounter = uint16_t(objects + 1);
}

void RenderSpansBench(benchmark::State& state) {
    const bool large = state.range(0) != 0;
    const int32_t n = int32_t(state.range(1));
    const bool shaded = state.range(2) != 0;
    const int masked = int(state.range(3));
    const int32_t w = large ? 640 : 320, h = large ? 455 : 189;
    const int32_t rows = std::min<int32_t>(h, 15000 / n);

    pc::MachineConfig config;
    config.echoStdout = false;
    pc::Machine machine(config);
    machine.vga().options.granularityKb = 4;
    XMemPools pools{};
    std::vector<uint8_t> work(0x18000, 0);
    std::vector<uint8_t> view(size_t(w) * size_t(h), 80);
    double seconds = 0;
    SpanCounters last;
    machine.run([&] {
        XMemStartup(&pools, 4096, 4096, 0x120000, 1);
        XMemInit(&pools);
        ResetSpanRenderer();
        EdgeStoreHandle = XMemHdlAlloc(kEdgeStoreBytes, XMEM_TYPE_ANY);
        SampleStoreHandle = XMemHdlAlloc(kSampleStoreBytes, XMEM_TYPE_ANY);
        XVideoInit(0x13);
        FlightDisplay.requestedMode = large ? kFlightMode640 : kFlightMode320;
        SetupFlightDisplay();
        SelectVideoDriver(3);
        ActiveVideoDriver.reset();
        SetViewport(w, h, 0);
        SetViewBuffer(view.data());
        const std::vector<uint8_t> mask = Mask(w, h, masked);
        std::copy(mask.begin(), mask.end(), work.begin() + FlightViewport.rowMaskOffset);
        SetSpanWorkBuffer(work.data(), int32_t(work.size()));
        for (auto _ : state) {
            BuildShadeTables();
            BeginSpanFrame();
            Submit(n, shaded, w, rows, work);
            const auto start = Clock::now();
            RenderSpans();
            const double each = std::chrono::duration<double>(Clock::now() - start).count();
            state.SetIterationTime(each);
            seconds += each;
            last = SpanStats;
        }
        XMemHdlFree(EdgeStoreHandle);
        XMemHdlFree(SampleStoreHandle);
        ResetSpanRenderer();
        XMemShutdown();
        XMemRelease(&pools);
        return 0;
    });
    const double each = seconds / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["x_memset"] = each / MemsetSeconds(size_t(w) * size_t(h));
    state.counters["rows"] = rows;
    state.counters["edges"] = last.edges;
    state.counters["samples"] = last.samples;
    state.counters["object_compares"] = last.objectCompares;
}

void Arguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"640", "polygons", "shaded", "masked%"});
    for (int large : {0, 1})
        for (int n : {10, 50, 200})
            for (int shaded : {0, 1})
                for (int masked : {0, 40, 100}) b->Args({large, n, shaded, masked});
}
BENCHMARK(RenderSpansBench)->Apply(Arguments)->UseManualTime()->Unit(benchmark::kMicrosecond);

void MemsetView(benchmark::State& state) {
    const size_t bytes = state.range(0) != 0 ? 640 * 455 : 320 * 189;
    std::vector<uint8_t> to(bytes);
    for (auto _ : state) {
        std::memset(to.data(), 251, bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["x_memset"] = 1.0;
}
BENCHMARK(MemsetView)->ArgName("640")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
