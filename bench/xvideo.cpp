// Full-screen copies to the 640x480 screen through the banked window: the
// plain copy and the changed-bytes copy with 0%, 10% and 100% of the bytes
// changed (every tenth byte for 10%), each against a plain memcpy of the
// same 307,200 bytes, as ratios in one run. The costs include the stand-in
// card's own work at each bank switch. Reports only; nothing here gates a
// build.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lib/platform/xbm.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xvideo.h"
#include "pc/machine.h"

namespace {

constexpr int16_t kWidth = 640;
constexpr int16_t kHeight = 480;
constexpr size_t kBytes = size_t(kWidth) * kHeight;

using Clock = std::chrono::steady_clock;

template <typename F>
int64_t Timed(F f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

// The shadow as the image with every `every`-th byte different (0: none).
void PrepareShadow(const XBitmap& image, const XBitmap& shadow, size_t every) {
    const uint8_t* i = XBmLock(&image);
    uint8_t* s = XBmLock(&shadow);
    std::memcpy(s, i, kBytes);
    if (every != 0)
        for (size_t k = 0; k < kBytes; k += every) s[k] = static_cast<uint8_t>(~i[k]);
    XBmUnlock(&shadow);
    XBmUnlock(&image);
}

void BM_FullScreen640x480(benchmark::State& state) {
    pc::MachineConfig config;
    config.echoStdout = false;
    pc::Machine machine(config);
    XMemPools pools{};
    XMemStartup(&pools, 4096, 4096, 0x100000, 1);
    XMemInit(&pools);
    struct Case {
        const char* micros;  // counter names
        const char* ratio;
        size_t every;  // for the changed-bytes copies
        int64_t nanos;
    };
    Case cases[] = {{"show_rect_us", "show_rect_ratio", 0, 0},
                    {"changed_0pct_us", "changed_0pct_ratio", 0, 0},
                    {"changed_10pct_us", "changed_10pct_ratio", 10, 0},
                    {"changed_100pct_us", "changed_100pct_ratio", 1, 0}};
    int64_t memcpyNanos = 0;
    machine.run([&] {
        XVideoInit(0x101);
        XBitmap image{}, shadow{};
        XBmCreate(&image, kWidth, kHeight);
        XBmCreate(&shadow, kWidth, kHeight);
        uint8_t* p = XBmLock(&image);
        for (size_t k = 0; k < kBytes; ++k) p[k] = static_cast<uint8_t>(k * 31 + (k >> 9));
        XBmUnlock(&image);
        std::vector<uint8_t> target(kBytes);
        const XRect all{0, 0, kHeight, kWidth};
        for (auto _ : state) {
            cases[0].nanos += Timed([&] { XVideoShowRect(&image, &all, 0, 0); });
            for (int c = 1; c < 4; ++c) {
                PrepareShadow(image, shadow, cases[c].every);
                cases[c].nanos += Timed([&] { XVideoShowChanged(&image, &shadow, &all, 0, 0); });
            }
            memcpyNanos += Timed([&] {
                const uint8_t* from = XBmLock(&image);
                std::memcpy(target.data(), from, kBytes);
                benchmark::DoNotOptimize(target.data());
                benchmark::ClobberMemory();
                XBmUnlock(&image);
            });
        }
        XBmFree(&shadow);
        XBmFree(&image);
        return 0;
    });
    XMemShutdown();
    XMemRelease(&pools);
    const double n = static_cast<double>(state.iterations());
    state.counters["memcpy_us"] = static_cast<double>(memcpyNanos) / n / 1000.0;
    for (const Case& c : cases) {
        state.counters[c.micros] = static_cast<double>(c.nanos) / n / 1000.0;
        state.counters[c.ratio] =
            memcpyNanos > 0 ? static_cast<double>(c.nanos) / static_cast<double>(memcpyNanos) : 0.0;
    }
}
BENCHMARK(BM_FullScreen640x480)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
