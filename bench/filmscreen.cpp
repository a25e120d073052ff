// The film screen's load dialog on the library started as the game starts
// it: one page of the list drawn from 384 films in the install directory
// (its page text with it), on the last page and on a middle one. Goal:
// under 10% of a 70 Hz frame period (share_of_10_percent below 1). The
// scan of the 384 files is reported beside it (scan_us), once.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/frontground.h"
#include "game/front/filmscreen.h"
#include "lib/platform/xrect.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "tools/lib/hostfile.h"

namespace {

using Clock = std::chrono::steady_clock;

// 10% of one frame at 70 Hz, in microseconds.
constexpr double kFrameShareMicros = 0.10 * 1e6 / 70.0;
constexpr int kFilms = 384;

void Write(tools::DemoTree& tree) {
    std::string error;
    for (int k = 0; k < kFilms; ++k)
        tools::WriteHostFile(tree.install / ("FILM" + std::to_string(k) + ".CLP"),
                             std::vector<uint8_t>(static_cast<size_t>(100 + k), 0), error);
}

void BM_FilmDialogPage(benchmark::State& state) {
    FrontGround ground("bench_filmscreen", Write, 0x200000);
    Clock::duration total{};
    double scanMicros = 0;
    ground.machine.run([&] {
        const auto scanStart = Clock::now();
        const int32_t entries = ScanFilmList();
        scanMicros = std::chrono::duration<double, std::micro>(Clock::now() - scanStart).count();
        state.counters["entries"] = entries;
        // The list's place on the screen, and a page chosen by the argument.
        const XRect list = FilmDialogRect(kFilmList);
        XRect text{};
        XRectSet(&text, 20, 97, 160, 111);
        const int clicks = static_cast<int>(state.range(0));
        XInputNode* arrow = XInputCreateChild(nullptr, &list, 0, 0);
        arrow->id = kFilmNextPage;
        for (int k = 0; k < clicks; ++k) {
            XInpAttrSetActivated(arrow);
            FilmDialogTick(arrow, 0);
        }
        XInputDestroyTree(arrow);
        for (auto _ : state) {
            const auto start = Clock::now();
            FilmListDraw(nullptr, &list, &list, 1);
            FilmPageTextDraw(nullptr, &text, &text, 1);
            total += Clock::now() - start;
        }
        return 0;
    });
    const double micros =
        std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(state.iterations());
    state.counters["frame_us"] = micros;
    state.counters["share_of_10_percent"] = micros / kFrameShareMicros;
    state.counters["scan_us"] = scanMicros;
}
BENCHMARK(BM_FilmDialogPage)->ArgName("pages_turned")->Arg(23)->Arg(12)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
