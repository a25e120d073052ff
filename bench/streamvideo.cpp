// The video frame decoder on worst-case frames: every block a literal run of
// 64 pixels, an offset copy, a masked copy with alternate pixels kept, or 64
// fill runs of one pixel. Goals: at least 1,000 frames a second of each, and
// the all-literal frame at most 4 times a 64,000-byte memcpy timed in the
// same run. Counters: microseconds a frame, frames a second, and for every
// kind the decode over the memcpy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/front/video.h"

namespace {

using Clock = std::chrono::steady_clock;

void Put16(std::vector<uint8_t>& out, int value) {
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t((value >> 8) & 0xFF));
}

enum Kind { kLiteral, kOffsetCopy, kMaskedCopy, kFills };

// The frame of that kind: every block coded the same way.
std::vector<uint8_t> WorstFrame(Kind kind) {
    std::vector<uint8_t> data;
    for (int b = 0; b < kVideoBlocks; ++b) {
        // One row down and one pixel right, or up and left where that leaves
        // the picture.
        const int offset = b < kVideoBlocks - 40 ? 321 : -321;
        switch (kind) {
        case kLiteral:
            Put16(data, 0);
            data.push_back(128);
            for (int k = 0; k < 64; ++k) data.push_back(uint8_t(b + k * 3));
            break;
        case kOffsetCopy:
            Put16(data, kVideoOffsetCopy);
            Put16(data, offset);
            break;
        case kMaskedCopy:
            Put16(data, kVideoMaskedCopy);
            Put16(data, offset);
            for (int r = 0; r < 8; ++r) data.push_back(r % 2 == 0 ? 0x55 : 0xAA);
            break;
        case kFills:
            Put16(data, 0);
            for (int k = 0; k < 64; ++k) {
                data.push_back(1);
                data.push_back(1);
                data.push_back(uint8_t(b ^ k));
            }
            break;
        }
    }
    return data;
}

void BM_DecodeWorstFrames(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    const std::vector<uint8_t> frame = WorstFrame(kind);
    std::vector<uint8_t> reference(kVideoPictureBytes), output(kVideoPictureBytes);
    for (size_t i = 0; i < reference.size(); ++i) reference[i] = output[i] = uint8_t(i * 7);
    std::vector<uint8_t> source(kVideoPictureBytes, 5), target(kVideoPictureBytes);
    constexpr int kFrames = 200;
    Clock::duration decoding{}, copying{};
    for (auto _ : state) {
        const auto start = Clock::now();
        for (int k = 0; k < kFrames; ++k) {
            if (DecodeStreamFrame(reference.data(), frame.data(), int32_t(frame.size()), output.data()) != 1) {
                state.SkipWithError("the frame was refused");
            }
            benchmark::DoNotOptimize(output.data());
            benchmark::ClobberMemory();
        }
        const auto decoded = Clock::now();
        for (int k = 0; k < kFrames; ++k) {
            std::memcpy(target.data(), source.data(), target.size());
            benchmark::DoNotOptimize(target.data());
            benchmark::ClobberMemory();
        }
        decoding += decoded - start;
        copying += Clock::now() - decoded;
    }
    const double decodeNanos = std::chrono::duration<double, std::nano>(decoding).count();
    const double memcpyNanos = std::chrono::duration<double, std::nano>(copying).count();
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    state.counters["us_per_frame"] = decodeNanos / frames / 1000.0;
    state.counters["frames_per_s"] = decodeNanos > 0 ? frames / (decodeNanos / 1e9) : 0.0;
    state.counters["decode_over_memcpy"] = memcpyNanos > 0 ? decodeNanos / memcpyNanos : 0.0;
}
BENCHMARK(BM_DecodeWorstFrames)
    ->ArgName("kind")
    ->DenseRange(kLiteral, kFills)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
