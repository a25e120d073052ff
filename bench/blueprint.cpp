// A blueprint screen frame on the library started as the game starts it:
// the model view of the craft preview in mode 3 turning and nodding a
// species' model, the data sheet text written out (name, size line and
// the species' lines) and the two strips. Goal: under 15% of a 70 Hz frame
// period (share_of_15_percent below 1).
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/frontground.h"
#include "game/front/blueprint.h"
#include "game/front/career.h"
#include "game/front/choices.h"
#include "game/front/gametext.h"
#include "game/front/preview.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactor.h"
#include "tools/lib/demo_blueprint.h"
#include "tools/lib/demo_preview.h"
#include "tools/lib/gametext.h"

namespace {

using Clock = std::chrono::steady_clock;

// 15% of one frame at 70 Hz, in microseconds.
constexpr double kFrameShareMicros = 0.15 * 1e6 / 70.0;

void Write(tools::DemoTree& tree) {
    tools::DemoWriteGameText(tree);
    tools::DemoWritePreview(tree);
    tools::DemoWriteBlueprint(tree);
}

XActor* Custom(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t kind) {
    XRect r{};
    XRectSet(&r, left, top, right, bottom);
    XActor* actor = XActCustCreate(0, &r, left, top, 10);
    XActorSetSize(actor, static_cast<int16_t>(right - left), static_cast<int16_t>(bottom - top));
    actor->userA = kind;
    return actor;
}

void BM_BlueprintFrame(benchmark::State& state) {
    FrontGround ground("bench_blueprint", Write, 0x400000);
    Clock::duration total{};
    ground.machine.run([&] {
        LoadGameText();
        LoadShipsetTexts();
        Career.catalogueIndex = 12;  // the first species
        OpenCraftPreview(kPreviewBlueprint);
        XActor* dataSheet = Custom(131, 30, 278, 200, 0);
        XActor* name = Custom(98, 153, 257, 161, 1);
        XActor* caption = Custom(98, 167, 257, 175, 2);
        // The text written out: 40 frames after the selection changed.
        for (int32_t f = 0; f <= 40; ++f) BlueprintDataSheetTick(dataSheet, f);
        const PreviewViewRecord& view = GetPreviewView(kPreviewBlueprintView);
        const XRect whole{0, 0, 200, 320};
        int32_t frame = 41;
        for (auto _ : state) {
            const auto start = Clock::now();
            TickPreviewView(view.actor, frame++);
            DrawPreviewView(view.actor, nullptr, nullptr, view.left, view.top, 1);
            BlueprintDataSheetDraw(dataSheet, &whole, &whole, 131, 30, 1);
            BlueprintStripDraw(name, &whole, &whole, 98, 153, 1);
            BlueprintStripDraw(caption, &whole, &whole, 98, 167, 1);
            total += Clock::now() - start;
        }
        state.counters["has_size"] = GetBlueprintScreenView().hasSize ? 1 : 0;
        CloseCraftPreview();
        XActorFreeChain(XActorFirst());
        FreeShipsetTexts();
        FreeGameText();
        return 0;
    });
    const double micros =
        std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(state.iterations());
    state.counters["frame_us"] = micros;
    state.counters["share_of_15_percent"] = micros / kFrameShareMicros;
}
BENCHMARK(BM_BlueprintFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
