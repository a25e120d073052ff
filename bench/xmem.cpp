// Handle memory against the run-time heap, and compaction of a fragmented
// block. Reports only; nothing here gates a build.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lib/platform/xmem.h"
#include "pc/machine.h"

namespace {

constexpr int kLive = 64;  // pieces alive at once in one round

// Mixed request sizes from 16 bytes to 4 KB, in a fixed order.
std::vector<int32_t> MixedSizes() {
    std::vector<int32_t> sizes;
    uint32_t seed = 12345;
    for (int i = 0; i < kLive; ++i) {
        seed = seed * 1103515245u + 12345u;
        sizes.push_back(static_cast<int32_t>(16 + (seed >> 8) % 4080));
    }
    return sizes;
}

// An order of freeing that is not the order of allocation.
std::vector<int> ShuffledOrder() {
    std::vector<int> order;
    for (int i = 0; i < kLive; ++i) order.push_back((i * 37) % kLive);
    return order;
}

struct Manager {
    pc::Machine machine{[] {
        pc::MachineConfig config;
        config.echoStdout = false;
        return config;
    }()};
    XMemPools pools{};
    Manager(int32_t blockBytes, uint16_t blocks) {
        XMemStartup(&pools, 4096, 20480, blockBytes, blocks);
        XMemInit(&pools);
    }
    ~Manager() {
        XMemShutdown();
        XMemRelease(&pools);
    }
};

using Clock = std::chrono::steady_clock;

int64_t HandleRound(const std::vector<int32_t>& sizes, const std::vector<int>& order) {
    XHandle handles[kLive];
    const auto start = Clock::now();
    for (int i = 0; i < kLive; ++i) {
        handles[i] = XMemHdlAllocRaw(sizes[i], XMEM_TYPE_ANY);
        auto* p = static_cast<uint8_t*>(XMemHdlLock(handles[i]));
        p[0] = static_cast<uint8_t>(i);
        benchmark::DoNotOptimize(p);
        XMemHdlUnlock(handles[i]);
    }
    for (int i : order) XMemHdlFree(handles[i]);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

int64_t MallocRound(const std::vector<int32_t>& sizes, const std::vector<int>& order) {
    void* blocks[kLive];
    const auto start = Clock::now();
    for (int i = 0; i < kLive; ++i) {
        blocks[i] = std::malloc(static_cast<size_t>(sizes[i]));
        static_cast<uint8_t*>(blocks[i])[0] = static_cast<uint8_t>(i);
        benchmark::DoNotOptimize(blocks[i]);
    }
    for (int i : order) std::free(blocks[i]);
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
}

// One round of each per iteration; the counters give both costs per
// operation and their ratio (handle / malloc).
void BM_HandlesAgainstMalloc(benchmark::State& state) {
    Manager manager(0x400000, 1);
    const std::vector<int32_t> sizes = MixedSizes();
    const std::vector<int> order = ShuffledOrder();
    int64_t handleNanos = 0;
    int64_t mallocNanos = 0;
    for (auto _ : state) {
        handleNanos += HandleRound(sizes, order);
        mallocNanos += MallocRound(sizes, order);
    }
    const double ops = static_cast<double>(state.iterations()) * kLive;
    state.counters["handle_ns_per_piece"] = static_cast<double>(handleNanos) / ops;
    state.counters["malloc_ns_per_piece"] = static_cast<double>(mallocNanos) / ops;
    state.counters["ratio"] = mallocNanos > 0 ? static_cast<double>(handleNanos) / static_cast<double>(mallocNanos) : 0.0;
}
BENCHMARK(BM_HandlesAgainstMalloc);

// A 2 MB block in 1 KB pieces with every other piece freed: compaction
// slides 1 MB in 1024 runs.
void BM_CompactFragmentedBlock(benchmark::State& state) {
    constexpr int32_t kBlock = 0x200000;
    constexpr int kPieces = kBlock / 1024;
    Manager manager(kBlock, 1);
    std::vector<XHandle> handles(kPieces);
    for (auto _ : state) {
        state.PauseTiming();
        for (XHandle& h : handles) h = XMemHdlAllocRaw(1024, XMEM_TYPE_ANY);
        for (int i = 0; i < kPieces; i += 2) XMemHdlFree(handles[i]);
        state.ResumeTiming();
        XMemComCompactBlock(0, 1);
        state.PauseTiming();
        for (int i = 1; i < kPieces; i += 2) XMemHdlFree(handles[i]);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * (kBlock / 2));
}
BENCHMARK(BM_CompactFragmentedBlock)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
