// Presentation cost of a 640x480 frame: the 8-bit frame through the
// 256-entry palette table into 32-bit pixels (what the window back end does
// at every retrace that shows a new frame), and the capture that precedes
// it (windows brought in step, rows read at the pitch, the DAC widened).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "pc/capture.h"
#include "pc/machine.h"
#include "pc/pc.h"

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

void PaletteConversion640x480(benchmark::State& state) {
    std::vector<uint8_t> frame(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
    uint32_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = 0xFF000000u | uint32_t(i) * 0x010101u;
    std::vector<uint32_t> target(frame.size());
    for (auto _ : state) {
        pc::convertPalette(frame.data(), kWidth, kWidth, kHeight, table, target.data(), kWidth);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(PaletteConversion640x480);

void CaptureIndexed640x480(benchmark::State& state) {
    pc::MachineConfig config;
    config.echoStdout = false;
    pc::Machine machine(config);
    machine.run([&] {
        pc::Regs r;
        r.setAx(0x4F02);
        r.setBx(0x101);
        pc::int86(0x10, r);
        uint8_t* window = pc::linear(0xA0000, 0x10000);
        for (uint32_t i = 0; i < 0x10000; ++i) window[i] = static_cast<uint8_t>(i);
        for (auto _ : state) {
            window[state.iterations() & 0xFFFF] ^= 1;  // something for the window sync to carry
            pc::IndexedFrame frame = pc::captureIndexed(machine);
            benchmark::DoNotOptimize(frame.pixels.data());
        }
        return 0;
    });
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}
BENCHMARK(CaptureIndexed640x480);

}  // namespace

BENCHMARK_MAIN();
