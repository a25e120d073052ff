// Flight video costs: the 640x455 view copied to the screen through the
// banked VESA window, and the delta copy with equal and with wholly
// different buffers, each against a plain memcpy of the same bytes (the
// counter "x_memcpy" is the time per copy over the memcpy's); and the PCX
// coding of a 640x480 screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "game/front/pcx.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "lib/platform/xvideo.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

constexpr int32_t kViewWidth = 640;
constexpr int32_t kViewHeight = 455;
constexpr size_t kViewBytes = size_t(kViewWidth) * kViewHeight;

using Clock = std::chrono::steady_clock;

std::vector<uint8_t> Pattern(size_t n, int salt) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t((i * 31 + (i >> 9) + size_t(salt)) & 0xFF);
    return v;
}

// Seconds of one memcpy of the view's bytes, the best of many.
double MemcpySeconds() {
    static const double seconds = [] {
        const std::vector<uint8_t> from = Pattern(kViewBytes, 1);
        std::vector<uint8_t> to(kViewBytes);
        double best = 1e9;
        for (int round = 0; round < 200; ++round) {
            const auto start = Clock::now();
            std::memcpy(to.data(), from.data(), kViewBytes);
            benchmark::DoNotOptimize(to.data());
            benchmark::ClobberMemory();
            best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        }
        return best;
    }();
    return seconds;
}

// Runs `copy` as often as the benchmark asks inside a machine in mode 101h
// with the view over the top 455 rows, and reports its cost over memcpy's.
void InFlightDisplay(benchmark::State& state, const std::function<void()>& copy) {
    pc::MachineConfig config;
    config.echoStdout = false;
    pc::Machine machine(config);
    machine.vga().options.granularityKb = 4;
    machine.run([&] {
        XVideoInit(0x13);
        FlightDisplay.requestedMode = kFlightMode640;
        SetupFlightDisplay();
        SelectVideoDriver(3);
        ActiveVideoDriver.reset();
        SetViewport(kViewWidth, kViewHeight, 0);
        const auto start = Clock::now();
        for (auto _ : state) {
            copy();
            benchmark::ClobberMemory();
        }
        const double each = std::chrono::duration<double>(Clock::now() - start).count() /
                            double(std::max<int64_t>(state.iterations(), 1));
        state.counters["x_memcpy"] = each / MemcpySeconds();
        return 0;
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kViewBytes));
}

void Memcpy640x455(benchmark::State& state) {
    const std::vector<uint8_t> from = Pattern(kViewBytes, 1);
    std::vector<uint8_t> to(kViewBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kViewBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["x_memcpy"] = 1.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kViewBytes));
}
BENCHMARK(Memcpy640x455);

void BlitView640x455(benchmark::State& state) {
    const std::vector<uint8_t> view = Pattern(kViewBytes, 2);
    InFlightDisplay(state, [&] { BlitViewToScreen(view.data()); });
}
BENCHMARK(BlitView640x455);

void BlitViewDeltaEqual640x455(benchmark::State& state) {
    const std::vector<uint8_t> view = Pattern(kViewBytes, 3);
    InFlightDisplay(state, [&] { BlitViewDelta(view.data(), view.data()); });
}
BENCHMARK(BlitViewDeltaEqual640x455);

void BlitViewDeltaDifferent640x455(benchmark::State& state) {
    std::vector<uint8_t> a = Pattern(kViewBytes, 4);
    std::vector<uint8_t> b = a;
    for (uint8_t& v : b) v = uint8_t(~v);
    bool flip = false;
    InFlightDisplay(state, [&] {
        // The screen alternates between the two, as the tactical map's
        // frames do.
        BlitViewDelta(flip ? b.data() : a.data(), flip ? a.data() : b.data());
        flip = !flip;
    });
}
BENCHMARK(BlitViewDeltaDifferent640x455);

void PcxEncode640x480(benchmark::State& state) {
    constexpr int32_t kWidth = 640, kHeight = 480;
    // A screen of runs and literals: the view's pattern with flat panels.
    std::vector<uint8_t> screen = Pattern(size_t(kWidth) * kHeight, 5);
    for (int32_t y = 0; y < kHeight; ++y)
        if ((y / 16) % 2 == 0) std::fill_n(screen.begin() + y * kWidth + 100, 300, uint8_t(y));
    std::vector<uint8_t> out;
    for (auto _ : state) {
        out.clear();
        for (int32_t y = 0; y < kHeight; ++y) EncodePcxRow(screen.data() + size_t(y) * kWidth, kWidth, out);
        WritePcxPalette(nullptr, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_out"] = double(out.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(PcxEncode640x480);

}  // namespace

BENCHMARK_MAIN();
