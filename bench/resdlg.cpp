// The resource memory dialog's list drawn scrolled to the middle, with its
// totals: 20 actors owning their cels, 10 palettes and sound objects
// owning their data, as many as the game's small-block pool (32 KB, the
// most it can be) holds, up to 400 entries in all. Every entry is visited
// each draw, so the time of 400 entries is the measured time scaled by
// 400 / entries (us_of_400). Goal: 400 entries under 10% of a 70 Hz frame
// period (share_of_10_percent below 1).
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/frontground.h"
#include "game/front/resdlg.h"
#include "lib/platform/xmemhdl.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xinput.h"
#include "lib/present/xpal.h"
#include "lib/present/xsndobj.h"
#include "tools/lib/demo.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kTenPercentMicros = 0.10 * 1e6 / 70;

void BM_ResourceListOf400Entries(benchmark::State& state) {
    XResFile* test = nullptr;
    FrontGround ground("bench_resdlg", tools::DemoWriteTestResources, 0x400000, [&] {
        test = OpenResourceFile("test.pqd");
    }, [&] {
        XActorFreeChain(XActorFirst());
        XSndObjFreeChain(XSndObjGetList());
        XResCloseFile(test);
    }, 32768);
    Clock::duration total{};
    int16_t entries = 0;
    ground.machine.run([&] {
        XRect whole{};
        XCanvasGetRect(&whole);
        XRect rect{};
        XRectSet(&rect, 54, 12, 250, 168);
        XInputNode* list = XInputCreateChild(nullptr, &rect, 0, 0);
        list->actionCode = 200;
        // A few actors and palettes, then sound objects until the pool is full.
        for (int k = 0; k < 20; ++k)
            if (XActor* actor = XActDeltLoad("runs", &whole, 0, 0, 0); actor != nullptr) XActorShow(actor);
        for (int k = 0; k < 10; ++k) XPalLoad("partial");
        while (CountResourceEntries() < 400) {
            XSoundObject* o = XSndObjCreate(0);
            if (o == nullptr) break;
            XSndObjSetName(o, XSNDOBJ_TYPE_VOIC, "effect");
            o->data = XMemHdlAllocZero(256, 0);
            o->dataSize = 256;
            o->flags |= XSNDOBJ_OWNS_DATA;
        }
        entries = CountResourceEntries();
        for (auto _ : state) {
            const auto start = Clock::now();
            DrawResourceList(list, &rect, &rect, 1);
            total += Clock::now() - start;
        }
        XInputDestroyNode(list);
        return 0;
    });
    const double micros =
        std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(state.iterations());
    // The list's time grows with its entries: the time of 400 from the time
    // of those the pool held.
    const double of400 = entries > 0 ? micros * 400.0 / entries : 0;
    state.counters["entries"] = entries;
    state.counters["frame_us"] = micros;
    state.counters["us_of_400"] = of400;
    state.counters["share_of_10_percent"] = of400 / kTenPercentMicros;
}
BENCHMARK(BM_ResourceListOf400Entries)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
