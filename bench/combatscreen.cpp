// A combat-screen frame on the host, on the library started as the game
// starts it with the demo's craft texts, COMBAT.PQD and the preview's
// paths: the screen made as the game makes it, then its frames as the view
// loop runs them (input step, films, actors, ticks, erase and draw, all but
// the wait for the frame period and the copy to the display) while the
// display shows its preview page: the fight "cmbtfly%d" over the stars and
// the turning craft model, the captions over them. Goal: under 10% of a
// 70 Hz frame period (share_of_10_percent below 1). Reports only; nothing
// here gates a build.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/frontground.h"
#include "game/front/career.h"
#include "game/front/choicescreen.h"
#include "game/front/combatscreen.h"
#include "game/front/gametext.h"
#include "lib/platform/xlib.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"
#include "tools/lib/demo_combat.h"
#include "tools/lib/demo_front.h"
#include "tools/lib/demo_missions.h"
#include "tools/lib/demo_preview.h"
#include "tools/lib/demo_training.h"

namespace {

using Clock = std::chrono::steady_clock;

// 10% of one frame at 70 Hz, in microseconds.
constexpr double kFrameShareMicros = 0.10 * 1e6 / 70.0;

void WriteCombatRoom(tools::DemoTree& tree) {
    tools::DemoWriteMissions(tree);
    tools::DemoWriteFront(tree);
    tools::DemoWriteTraining(tree);
    tools::DemoWriteCombat(tree);
    tools::DemoWritePreview(tree);
}

void BM_CombatScreenFrame(benchmark::State& state) {
    FrontGround ground(
        "bench_combatscreen", WriteCombatRoom, 0x400000,
        [] {
            LoadCraftTexts();
            LoadGameText();
        },
        [] {
            FreeGameText();
            FreeCraftTexts();
        });
    Clock::duration total{};
    ground.machine.run([&] {
        ShellRecord shell;
        shell.current = kCombatScreen;
        XLibResetResult();
        OpenCombatScreen(&shell);
        int32_t frame = 0;
        const auto step = [&frame](int16_t redraw) {
            XViewAddUpdate(frame);
            XViewAddTick(frame);
            XViewAddErase();
            XViewAddDrawAll(redraw);
            ++frame;
        };
        // Up to the preview page, which runs 255 frames.
        step(1);
        while (GetCombatScreenView().counter <= kCombatPreviewPage + 64) step(0);
        for (auto _ : state) {
            const auto start = Clock::now();
            step(0);
            total += Clock::now() - start;
        }
        XLibSetResult(kChoiceBackTo);
        RunChoiceScreenLoop();
        CloseCombatScreen();
        return 0;
    });
    const double micros =
        std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(state.iterations());
    state.counters["frame_us"] = micros;
    state.counters["share_of_10_percent"] = micros / kFrameShareMicros;
}
// Within the preview page: its captions and the fight.
BENCHMARK(BM_CombatScreenFrame)->Iterations(160)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
