// The view main loop and the actor passes.
//
// An actor takes a 256-byte slot of the small-block pool (its record holds
// eight-byte pointers), and the pool has at most 126 pages of 256 bytes, of
// which the library's own records take about twenty: the runs use 100
// actors where a screen of more was asked for, and the per-actor figures
// scale. A pool that holds fewer stops the run with a message.
//
// BM_ViewLoop1000: a headless screen of 1000 frames, pacing off, with 100
// program-drawn 16 x 16 actors in 4 layers moving over 2 viewports (the
// left and the right half of the canvas), each frame erased whole and shown;
// with the actors shown (arg 1) and hidden (arg 0). The counter per_frame is
// the CPU time per frame; the actors' own cost is the difference.
// BM_DrawPass: one draw pass over 100 shown actors of random layers.
// BM_Resort: the stable re-sort of 100 actors after their layers were
// changed at random. Reports only; the figures go to the issue note.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "bench/loop_ground.h"
#include "lib/platform/xlib.h"
#include "lib/present/xactor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xpaint.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"

namespace {

using Ground = benchground::LoopGround;

int16_t DrawBox(XActor* actor, const XRect* screen, const XRect* clip, int16_t, int16_t, int16_t redraw) {
    if (redraw == 0) return 0;
    XPaintFillRect(screen, actor->colour);
    if ((actor->flags & XACTOR_MARK_DIRTY) != 0) XDirtyAdd(clip);
    return 1;
}

void MoveBox(XActor* actor) {
    XActorMove(actor);
    XActorMoveRect(actor);
}

// n listed 16 x 16 actors spread over the canvas, of random layers 0 to
// layers - 1, moving a pixel a frame to the right and back.
void MakeActors(int n, int16_t layers, bool shown, std::mt19937& random) {
    for (int i = 0; i < n; ++i) {
        XActor* a = XActorAlloc(0);
        if (a == nullptr) {
            std::fprintf(stderr, "the small-block pool is full after %d actors: fewer must do\n", i);
            std::abort();
        }
        const auto x = static_cast<int16_t>(random() % 304), y = static_cast<int16_t>(random() % 184);
        XRect clip{};
        XRectSet(&clip, x, y, static_cast<int16_t>(x + 16), static_cast<int16_t>(y + 16));
        XActorSetClip(a, &clip);
        XActorSetPosition(a, x, y, 0, 0);
        const int16_t dx = (i & 1) != 0 ? 1 : -1;
        XActorSetVelocity(a, dx, 0, 0, 0);
        XActorSetRectVelocity(a, dx, 0, dx, 0);
        XActorSetColours(a, static_cast<int16_t>(32 + i % 200), 0);
        XActorSetLayer(a, static_cast<int16_t>(random() % static_cast<uint32_t>(layers)));
        XActorSetDrawFunc(a, DrawBox);
        XActorSetUpdateFunc(a, MoveBox);
        if (!shown) XActorSetTimeline(a, -1, -1);  // never switched on: never drawn
        XActorLink(a);
    }
}

constexpr int32_t kFrames = 1000;
constexpr int kActors = 100;

void EndAtLastFrame(int32_t frame) {
    if (frame == kFrames - 1) XLibSetResult(1);
}

void BM_ViewLoop1000(benchmark::State& state) {
    Ground ground;
    const bool shown = state.range(0) != 0;
    ground.machine.run([&] {
        std::mt19937 random(1234);
        for (auto _ : state) {
            state.PauseTiming();
            XLibResetResult();
            MakeActors(kActors, 4, shown, random);
            XRect half{};
            XRectSet(&half, 0, 0, 160, 200);
            XViewSetRect(0, &half);
            XRectSet(&half, 160, 0, 320, 200);
            XViewSetRect(1, &half);
            XViewSetLayerRange(0, 0, 3);
            XViewSetLayerRange(1, 0, 3);
            XViewSetFrameHook(EndAtLastFrame);
            state.ResumeTiming();
            XViewAddRun();
        }
        return 0;
    });
    state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ViewLoop1000)->ArgName("shown")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DrawPass(benchmark::State& state) {
    Ground ground;
    ground.machine.run([&] {
        std::mt19937 random(99);
        MakeActors(kActors, 200, true, random);
        XActorResort();
        for (XActor* a = XActorFirst(); a != nullptr; a = a->next) XActorSwitchOn(a);
        for (auto _ : state) {
            XActorDrawAll(1);
            XDirtyPrepare();
            XRect r{};
            while (XDirtyNext(&r) != 0) {
            }
        }
        XActorFreeChain(XActorFirst());
        return 0;
    });
}
BENCHMARK(BM_DrawPass)->Unit(benchmark::kMicrosecond);

void BM_Resort(benchmark::State& state) {
    Ground ground;
    ground.machine.run([&] {
        std::mt19937 random(7);
        MakeActors(kActors, 200, true, random);
        for (auto _ : state) {
            state.PauseTiming();
            for (XActor* a = XActorFirst(); a != nullptr; a = a->next)
                XActorSetLayer(a, static_cast<int16_t>(random() % 200));
            state.ResumeTiming();
            XActorResortIfNeeded();
        }
        XActorFreeChain(XActorFirst());
        return 0;
    });
}
BENCHMARK(BM_Resort)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
