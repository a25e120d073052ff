// The cel decoders.
//
// A full-screen 320 x 200 cel drawn 1000 times: unpacked against a memcpy
// of 64,000 bytes in the same run, and packed and half clipped (the clip
// through the middle of every row); 100 sprites of 32 x 32 a frame,
// mirrored and in silhouette; a 160 x 100 cel at scale 512 and 128, 10,000
// draws. Reports only (counters: microseconds, the memcpy ratio, MB/s of
// pixels written, and for the full screen the time of a walk over the
// packets alone against the draw's and the memcpy's, the packets a draw
// and the time per packet and per pixel, and the ceiling the literal
// packets' chain of lengths puts on the memcpy ratio); the figures go to
// the issue note.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lib/platform/xmem.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xcel.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xdirty.h"
#include "pc/machine.h"
#include "tools/lib/cel.h"
#include "tools/lib/demo_present.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename F>
int64_t Timed(F f) {
    const auto start = Clock::now();
    f();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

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
        XDirtyReset();
        XCanvasReset();
        XActorReset();
        XActDeltReset();
        XDirtyInit(64);
        XCanvasInit(8192, 320, 200, 1);
        XActorInit();
        XActDeltInit();
    }
    ~Ground() {
        XActDeltShutdown();
        XActorShutdown();
        XCanvasShutdown();
        XDirtyShutdown();
        XMemShutdown();
        XMemRelease(&pools);
    }
};

// A picture of width x height at (0, 0): rows of short runs and noise, so
// that packing mixes runs and literals; no key pixels.
tools::CelPicture Picture(int width, int height) {
    tools::CelPicture p;
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels.push_back(static_cast<uint8_t>(1 + ((x / 6 + y) % 4 == 0 ? (x * 7 + y) % 200 : (x / 6) % 50)));
    return p;
}

XHandle Hold(const tools::CelPicture& picture, tools::CelPacking packing) {
    tools::CelOptions options;
    options.packing = packing;
    options.transparent = -1;
    const std::vector<uint8_t> bytes = tools::CelBytes(picture, options);
    return XMemHdlAllocCopy(bytes.data(), static_cast<int32_t>(bytes.size()), XMEM_TYPE_ANY);
}

// The packets of a cel's packed spans: all of them and the literals.
struct PacketCount {
    int64_t packets = 0;
    int64_t literals = 0;
};

PacketCount CountPackets(const uint8_t* cel) {
    PacketCount count;
    const uint8_t* p = cel + XCEL_HEADER_BYTES;
    for (;;) {
        const uint16_t m = static_cast<uint16_t>(p[0] | p[1] << 8);
        if (m == 0) return count;
        const int32_t n = m >> 1;
        p += XCEL_SPAN_HEAD_BYTES;
        if ((m & XCEL_PACKED) == 0) {
            p += n;
            continue;
        }
        for (int32_t i = 0; i < n;) {
            const uint8_t b = *p++;
            ++count.packets;
            if ((b & 1) != 0) {
                ++p;
            } else {
                ++count.literals;
                p += b >> 1;
            }
            i += b >> 1;
        }
    }
}

// A chain of `hops` loads, each address the one before plus the byte
// loaded there: what a decoder pays at least for each literal packet,
// whose length byte decides where the next packet starts (no prediction
// can guess it, as it can a run's fixed two bytes).
const uint8_t* Chain(const uint8_t* p, int64_t hops) {
    for (int64_t h = 0; h < hops; ++h) {
        benchmark::DoNotOptimize(p);
        p += *p;
    }
    return p;
}

void Report(benchmark::State& state, int64_t nanos, double pixelsPerIteration) {
    const double n = static_cast<double>(state.iterations());
    state.counters["us"] = static_cast<double>(nanos) / n / 1000.0;
    state.counters["MB_per_s"] = nanos > 0 ? pixelsPerIteration * n / (static_cast<double>(nanos) / 1e9) / 1e6 : 0.0;
}

// Arguments: 0 unpacked, 1 packed, 2 packed and half clipped; the picture:
// 0 the installer's background (runs of about 30 pixels between stripes of
// 3), 1 a busy one (runs of 6, every fourth group of 6 noise).
void BM_FullScreen1000(benchmark::State& state) {
    Ground ground;
    const int kind = static_cast<int>(state.range(0));
    const bool busy = state.range(1) != 0;
    int64_t drawNanos = 0, memcpyNanos = 0, walkNanos = 0, chainNanos = 0;
    PacketCount count;
    ground.machine.run([&] {
        const tools::CelPicture picture = busy ? Picture(320, 200) : tools::DemoBackground(320, 200);
        const XHandle cel = Hold(picture, kind == 0 ? tools::CelPacking::Unpacked : tools::CelPacking::Packed);
        const auto* bytes = static_cast<const uint8_t*>(XMemHdlLock(cel));
        const std::vector<uint8_t> held(bytes, bytes + XMemHdlSize(cel));
        XMemHdlUnlock(cel);
        count = CountPackets(held.data());
        // Hops of 7 bytes, as a literal of 6 pixels takes.
        const std::vector<uint8_t> chain(size_t(count.literals) * 7 + 8, 7);
        std::vector<uint8_t> source(64000, 5), target(64000);
        const XRect half{0, 160, 200, 320};
        if (kind == 2) XCanvasSetClip(&half);
        for (auto _ : state) {
            drawNanos += Timed([&] {
                for (int k = 0; k < 1000; ++k) XActDeltDrawCel(cel, 0, 0, 0);
            });
            memcpyNanos += Timed([&] {
                for (int k = 0; k < 1000; ++k) {
                    std::memcpy(target.data(), source.data(), target.size());
                    benchmark::DoNotOptimize(target.data());
                    benchmark::ClobberMemory();
                }
            });
            walkNanos += Timed([&] {
                for (int k = 0; k < 1000; ++k) {
                    const uint8_t* end = XCelSkipRows(held.data() + XCEL_HEADER_BYTES, 0, INT32_MAX);
                    benchmark::DoNotOptimize(end);
                }
            });
            chainNanos += Timed([&] {
                for (int k = 0; k < 1000; ++k) {
                    const uint8_t* end = Chain(chain.data(), count.literals);
                    benchmark::DoNotOptimize(end);
                }
            });
        }
        XCanvasResetClip();
        XMemHdlFree(cel);
        return 0;
    });
    Report(state, drawNanos, 1000.0 * (kind == 2 ? 32000 : 64000));
    state.counters["memcpy_over_draw"] =
        drawNanos > 0 ? static_cast<double>(memcpyNanos) / static_cast<double>(drawNanos) : 0.0;
    // The packets only walked, nothing written: the floor the format sets
    // (each packet's length decides where the next one starts).
    state.counters["walk_over_draw"] =
        drawNanos > 0 ? static_cast<double>(walkNanos) / static_cast<double>(drawNanos) : 0.0;
    // The memcpy ratio the walk alone reaches (nothing written).
    state.counters["memcpy_over_walk"] =
        walkNanos > 0 ? static_cast<double>(memcpyNanos) / static_cast<double>(walkNanos) : 0.0;
    // Per draw: the packets, and the nanoseconds per packet and per pixel
    // written (memcpy: per byte copied).
    const double draws = 1000.0 * static_cast<double>(state.iterations());
    const double pixels = kind == 2 ? 32000 : 64000;
    state.counters["packets"] = static_cast<double>(count.packets);
    state.counters["literals"] = static_cast<double>(count.literals);
    if (count.packets > 0) {
        const double packets = static_cast<double>(count.packets) * draws;
        state.counters["ns_per_packet"] = static_cast<double>(drawNanos) / packets;
        state.counters["walk_ns_per_packet"] = static_cast<double>(walkNanos) / packets;
    }
    state.counters["ns_per_pixel"] = static_cast<double>(drawNanos) / (pixels * draws);
    state.counters["memcpy_ns_per_pixel"] = static_cast<double>(memcpyNanos) / (64000 * draws);
    // The best memcpy ratio any decoder could reach when it did nothing but
    // follow the literals' lengths.
    if (count.literals > 0 && chainNanos > 0)
        state.counters["chain_ceiling"] = static_cast<double>(memcpyNanos) / static_cast<double>(chainNanos);
}
BENCHMARK(BM_FullScreen1000)
    ->ArgNames({"kind", "busy"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Arguments: 0 mirrored, 1 in silhouette; 100 sprites a frame, 1000 frames,
// every tenth sprite across the clip's edge.
void BM_Sprites(benchmark::State& state) {
    Ground ground;
    const bool silhouette = state.range(0) != 0;
    int64_t nanos = 0;
    ground.machine.run([&] {
        tools::CelPicture p = Picture(32, 32);
        // A round sprite: corners transparent.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if ((x - 16) * (x - 16) + (y - 16) * (y - 16) > 256) p.pixels[size_t(y * 32 + x)] = 0;
        tools::CelOptions options;
        const std::vector<uint8_t> bytes = tools::CelBytes(p, options);
        const XHandle cel = XMemHdlAllocCopy(bytes.data(), static_cast<int32_t>(bytes.size()), XMEM_TYPE_ANY);
        const XRect whole{0, 0, 200, 320};
        XActor* actor = XActDeltCreate(cel, &whole, 0, 0, 0);
        XActorSetFlip(actor, 1, 0);
        for (auto _ : state) {
            nanos += Timed([&] {
                for (int frame = 0; frame < 1000; ++frame)
                    for (int k = 0; k < 100; ++k) {
                        const int16_t x = int16_t(k % 10 == 0 ? -16 : (k * 29 + frame) % 288);
                        const int16_t y = int16_t((k * 17 + frame) % 168);
                        if (silhouette)
                            XActDeltDrawCelSilhouette(cel, x, y, 7, 0);
                        else
                            XActDeltDrawCelFlipped(actor, cel, x, y, 0);
                    }
            });
        }
        XActorFree(actor);
        XMemHdlFree(cel);
        return 0;
    });
    Report(state, nanos, 1000.0 * 100 * 32 * 32);
}
BENCHMARK(BM_Sprites)->ArgName("silhouette")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// Arguments: the scale; 10,000 draws of a 160 x 100 cel in the middle.
void BM_Scaled10000(benchmark::State& state) {
    Ground ground;
    const auto scale = static_cast<int16_t>(state.range(0));
    int64_t nanos = 0;
    ground.machine.run([&] {
        const XHandle cel = Hold(Picture(160, 100), tools::CelPacking::Smaller);
        const XRect whole{0, 0, 200, 320};
        XActor* actor = XActDeltCreate(cel, &whole, 80, 50, 0);
        XActorSetScale(actor, scale, scale);
        for (auto _ : state) {
            nanos += Timed([&] {
                for (int k = 0; k < 10000; ++k) XActDeltDrawCelScaled(actor, cel, 80, 50, 0);
            });
        }
        XActorFree(actor);
        XMemHdlFree(cel);
        return 0;
    });
    // Pixels written a draw: at 512 the doubled image cut to the screen,
    // at 128 a quarter of the cel.
    Report(state, nanos, 10000.0 * (scale == 512 ? 320 * 200 : 80 * 50));
}
BENCHMARK(BM_Scaled10000)->ArgName("scale")->Arg(512)->Arg(128)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
