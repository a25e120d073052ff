// The input trees' per-frame passes.
//
// A screen of 200 nodes in three levels: 8 roots side by side, each with 4
// children, each child with 5 grandchildren (8 x (1 + 4 x 6) = 200); the
// grandchildren hover (mode 4) and ask for a redraw when the pointer comes
// over them, the children capture drags (mode 3), every node has a tick
// callback, and every node paints its rect when asked. The pointer travels
// a fixed path over the screen, pressing for 10 frames out of every 40.
//
// BM_InputFrames1000: 1000 frames of poll, input step, tick pass and draw
// pass (the loop's input work), each pass timed on its own: the counters
// step_us, tick_us and draw_us are microseconds per frame. BM_ViewLoop1000:
// the whole view loop over the same screen for 1000 frames, pacing off
// (per_frame). Reports only; the figures go to the issue note.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "bench/loop_ground.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/present/xdirty.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"
#include "pc/machine.h"
#include "pc/mouse.h"

namespace {

using Ground = benchground::LoopGround;

int16_t Paint(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    if (redraw == 0) return 0;
    XPaintFillRect(rect, static_cast<int16_t>(32 + node->id % 200));
    if ((node->state & XIN_MARK_DIRTY) != 0) XDirtyAdd(clip);
    return 1;
}

int16_t Hover(XInputNode* node, const XRect*, const XRect*, uint16_t, int16_t, int16_t, int16_t, int16_t) {
    node->state |= XIN_REDRAW;
    ++node->actionCode;
    return 1;
}

int16_t Tick(XInputNode* node, int32_t frame) {
    node->actionFlag = static_cast<int16_t>(frame);
    return 1;
}

XInputNode* Make(XInputNode* parent, int16_t left, int16_t top, int16_t width, int16_t height, int16_t id,
                 uint8_t mode) {
    XRect r{};
    XRectSet(&r, left, top, static_cast<int16_t>(left + width), static_cast<int16_t>(top + height));
    XInputNode* n = XInputCreateNode(parent, &r, id, 0);
    if (n == nullptr) std::abort();
    n->id = id;
    n->mode = mode;
    n->draw = Paint;
    n->input = mode != XIN_MODE_NONE ? Hover : nullptr;
    n->tick = Tick;
    return n;
}

// The 200 nodes: roots 40 x 200, children 40 x 50, grandchildren 40 x 10.
void MakeScreen() {
    int16_t id = 0;
    for (int16_t r = 0; r < 8; ++r) {
        XInputNode* root = Make(nullptr, static_cast<int16_t>(r * 40), 0, 40, 200, id++, XIN_MODE_NONE);
        for (int16_t c = 0; c < 4; ++c) {
            XInputNode* child = Make(root, 0, static_cast<int16_t>(c * 50), 40, 50, id++, XIN_MODE_DRAG);
            for (int16_t g = 0; g < 5; ++g) Make(child, 0, static_cast<int16_t>(g * 10), 40, 10, id++, XIN_MODE_HOVER);
        }
    }
}

constexpr int32_t kFrames = 1000;

// The user at the end of frame f: the pointer on its path, the first
// button down for frames 30 to 39 of every 40.
void Script(pc::Machine& machine, int32_t frame) {
    XIoSetPointer(static_cast<int16_t>((frame * 7) % 320), static_cast<int16_t>((frame * 3) % 200));
    machine.mouse().hostButton(1, frame % 40 >= 30);
    XIoUpdatePointer();
}

void BM_InputFrames1000(benchmark::State& state) {
    Ground ground;
    using Clock = std::chrono::steady_clock;
    Clock::duration step{}, tick{}, draw{};
    ground.machine.run([&] {
        MakeScreen();
        for (auto _ : state) {
            for (int32_t frame = 0; frame < kFrames; ++frame) {
                XIoPoll();
                const auto t0 = Clock::now();
                XInputStepAll(frame);
                const auto t1 = Clock::now();
                XInputTickAll(frame);
                const auto t2 = Clock::now();
                XInputDrawAll(0);
                const auto t3 = Clock::now();
                step += t1 - t0;
                tick += t2 - t1;
                draw += t3 - t2;
                XDirtyPrepare();
                XRect r{};
                while (XDirtyNext(&r) != 0) {
                }
                Script(ground.machine, frame);
            }
        }
        XInputDestroyAll();
        return 0;
    });
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    auto perFrame = [frames](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / frames;
    };
    state.counters["step_us"] = perFrame(step);
    state.counters["tick_us"] = perFrame(tick);
    state.counters["draw_us"] = perFrame(draw);
}
BENCHMARK(BM_InputFrames1000)->Unit(benchmark::kMillisecond);

pc::Machine* loopMachine = nullptr;

void ScriptAndEnd(int32_t frame) {
    Script(*loopMachine, frame);
    if (frame == kFrames - 1) XLibSetResult(1);
}

void BM_ViewLoop1000(benchmark::State& state) {
    Ground ground;
    loopMachine = &ground.machine;
    ground.machine.run([&] {
        for (auto _ : state) {
            state.PauseTiming();
            XLibResetResult();
            MakeScreen();
            XViewSetFrameHook(ScriptAndEnd);
            state.ResumeTiming();
            XViewAddRun();
        }
        return 0;
    });
    state.counters["per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ViewLoop1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
