// Frames of the opening screens on the demo's files: the title crawl's
// perspective drawing of all 18 lines on the screen at once, a frame of the
// logo screen with its fighters in flight over the picture (the most the
// fighters' tables ever have in flight at once), and a frame of the credits
// with two groups and both bars. The logo and credits frames are whole
// frames of the running screen (input, ticks, drawing and show), with the
// timer's pacing off, timed from one frame's probe tick to the next. Goal:
// each under 3% of a 70 Hz frame period (429 us); the counters
// share_of_3_percent must stay below 1.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/front/credits.h"
#include "game/front/logoscreen.h"
#include "game/front/shell.h"
#include "game/front/titlecrawl.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xfont.h"
#include "lib/present/xpal.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/demo.h"
#include "tools/lib/presentstart.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kThreePercentMicros = 0.03 * 1e6 / 70;

// The demo tree, built once, and a machine in its install directory with
// the library started, the shell's palette shown and its font in slot 0.
class Stage {
public:
    Stage() : root_(fs::temp_directory_path() / ("bench_openingscreens_" + std::to_string(::getpid()))) {
        tree_ = tools::DemoTreeCreate(root_);
        tools::DemoBuild(tree_);
    }
    ~Stage() { fs::remove_all(root_); }

    template <typename Body>
    void Run(Body body) {
        pc::MachineConfig config;
        config.echoStdout = false;
        pc::Machine machine(config);
        machine.dos().mount('C', tree_.c.string(), pc::DriveKind::HardDisk);
        machine.run([&] {
            unsigned drives = 0;
            pc::dosSetDrive(3, &drives);
            pc::chdir("C:\\QENDEMO");
            XMemPools pools{};
            tools::StartPresentation(&pools, 0x400000, 0x13);
            XTimerPacingOff();
            XResFile* shell = OpenResourceFile("dravon.pqd");
            XPalette* palette = XPalLoad("standard");
            XPalShow(palette);
            XPalRemove(palette);
            XFontLoad("font8", 0);
            ShellRecord record{};
            record.palette = palette;
            body(record);
            XFontFreeSlot(0);
            XFontFreeSlot(2);
            XPalFree(palette);
            XResCloseFile(shell);
            tools::StopPresentation(&pools);
            return 0;
        });
    }

private:
    fs::path root_;
    tools::DemoTree tree_;
};

Stage& TheStage() {
    static Stage stage;
    return stage;
}

// Times whole frames of a screen: `counts(frame)` says whether the frame
// that ends at this probe tick is one to time.
struct FrameTimer {
    static inline bool (*counts)() = nullptr;
    static inline Clock::time_point last{};
    static inline bool timing = false;
    static inline Clock::duration total{};
    static inline int64_t frames = 0;

    static void Start(bool (*which)()) {
        counts = which;
        timing = false;
        total = {};
        frames = 0;
        XRect whole{};
        XCanvasGetRect(&whole);
        XActor* probe = XActCustCreate(0, &whole, 0, 0, -32000);
        probe->draw = nullptr;
        XActorSetTickFunc(probe, [](XActor*, int32_t) {
            const Clock::time_point now = Clock::now();
            if (timing) {
                total += now - last;
                ++frames;
            }
            timing = counts();
            last = Clock::now();
        });
    }
    static double Micros() {
        return frames == 0 ? 0 : std::chrono::duration<double, std::micro>(total).count() / double(frames);
    }
};

void Report(benchmark::State& state, double micros) {
    state.counters["frame_us"] = micros;
    state.counters["share_of_3_percent"] = micros / kThreePercentMicros;
}

void BM_CrawlFrameOf18Lines(benchmark::State& state) {
    double micros = 0;
    TheStage().Run([&](ShellRecord&) {
        // The text's bitmap: every other pixel of every line set.
        std::vector<uint8_t> bitmap(320 * 200, 0);
        for (size_t i = 0; i < bitmap.size(); i += 2) bitmap[i] = 15;
        CrawlLine lines[kCrawlLineCount];
        for (int16_t i = 0; i < kCrawlLineCount; ++i) {
            lines[i] = CrawlLineAtStart(i, false);
            lines[i].y = static_cast<int16_t>(60 + 8 * i);
        }
        Clock::duration total{};
        for (auto _ : state) {
            const auto start = Clock::now();
            for (const CrawlLine& line : lines) DrawCrawlLine(line, bitmap.data(), 0);
            total += Clock::now() - start;
        }
        micros = std::chrono::duration<double, std::micro>(total).count() / double(state.iterations());
    });
    Report(state, micros);
}
BENCHMARK(BM_CrawlFrameOf18Lines)->Unit(benchmark::kMicrosecond);

void BM_LogoFrameWithFightersInFlight(benchmark::State& state) {
    double micros = 0;
    for (auto _ : state) {
        TheStage().Run([&](ShellRecord& record) {
            // The frames in which ten fighters or more are in flight.
            FrameTimer::Start([] {
                const LogoScreenState& s = GetLogoScreenState();
                return std::count_if(std::begin(s.fighters), std::end(s.fighters),
                                     [](const LogoFighter& f) { return f.countdown >= 0; }) >= 10;
            });
            XLibResetResult();
            RunLogoScreen(&record);
            micros = FrameTimer::Micros();
        });
    }
    if (FrameTimer::frames == 0) state.SkipWithError("no frame had its fighters in flight");
    Report(state, micros);
}
BENCHMARK(BM_LogoFrameWithFightersInFlight)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CreditsFrameWithTwoGroupsAndBothBars(benchmark::State& state) {
    double micros = 0;
    for (auto _ : state) {
        TheStage().Run([&](ShellRecord& record) {
            // Counters 90 to 114: group 0 at 90 to 114 frames with both its
            // bars on the screen, group 1 entering.
            FrameTimer::Start([] {
                const int16_t c = GetCreditsState().counter;
                return c >= 90 && c <= 114;
            });
            XLibResetResult();
            RunCredits(&record);
            micros = FrameTimer::Micros();
        });
    }
    if (FrameTimer::frames == 0) state.SkipWithError("no frame had two groups");
    Report(state, micros);
}
BENCHMARK(BM_CreditsFrameWithTwoGroupsAndBothBars)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
