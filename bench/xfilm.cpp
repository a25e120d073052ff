// Films and screen transitions.
//
// BM_DemoFilm: the demo film (FILM "demo" of the demo data: two
// backgrounds, two balls, a spinner, a raw stripe, a custom actor, two
// palettes, a sound block, a fade, a slide and a wipe) looped in the
// headless view loop for 960 frames with pacing off. BM_DemoActorsNoFilm:
// the same loop with the same actors moving by themselves and no film.
// Counter fps: view frames per second of CPU time (goal 500).
//
// BM_BatchShow: one batch show of a transition of 33 step frames (type 4,
// a slide; type 22, the box opening) over the whole canvas at 320 x 200
// and 640 x 480, against a memcpy of the bytes the steps write (counter
// memcpy_ratio = memcpy time / show time; 1.0 is memcpy's speed).
//
// The batch steps wait for the vertical retrace; here every call of the
// stand-in PC costs 0.2 ms of its virtual time, so that a wait takes at
// most 72 calls and the figures are mostly the library's own work.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xres.h"
#include "lib/platform/xtimer.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xactanim.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xactraw.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfade.h"
#include "lib/present/xfilm.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpcall.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "lib/present/xsndobj.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/demo_present.h"
#include "tools/lib/demo_screenfilms.h"
#include "tools/lib/pqd.h"
#include "tools/lib/presentstart.h"

namespace {

namespace fs = std::filesystem;

// A machine with the library started as the programs start it, the demo
// films' resources registered from C:\FILMS.PQD.
struct Ground {
    fs::path root = fs::temp_directory_path() / ("bench_xfilm_" + std::to_string(::getpid()));
    pc::Machine machine{[] {
        pc::MachineConfig config;
        config.echoStdout = false;
        config.callCostNanos = 200'000;  // a retrace wait takes at most 72 calls
        return config;
    }()};
    XMemPools pools{};

    explicit Ground(uint16_t mode = 0x13) {
        fs::remove_all(root);
        fs::create_directories(root);
        machine.dos().mount('C', root.string(), pc::DriveKind::HardDisk);
        tools::PqdContainer c;
        tools::DemoAddTestFilms(c);
        std::vector<uint8_t> bytes;
        std::string error;
        if (!tools::PqdEncode(c, tools::PqdForm::Directory, bytes, error)) std::abort();
        std::ofstream(root / "FILMS.PQD", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        machine.run([&] {
            Start(mode);
            return 0;
        });
    }
    void Start(uint16_t mode) {
        for (auto reset : {XPalReset, XRemapReset, XFadeReset, XCursorReset, XDirtyReset, XCanvasReset, XInputReset,
                           XInpCallReset, XBtnPushReset, XActorReset, XActAnimReset, XActDeltReset, XActCustReset,
                           XFontReset, XViewResetModule, XSndObjReset, XFilmResetModule})
            reset();
        tools::StartPresentation(&pools, 0x400000, mode);
        XTimerPacingOff();
        if (XResOpenFile("C:\\FILMS.PQD") == nullptr) std::abort();
    }
    ~Ground() {
        machine.run([this] {
            tools::StopPresentation(&pools);
            return 0;
        });
        fs::remove_all(root);
    }
};

constexpr int32_t kFrames = 960;

void EndAtLastFrame(int32_t frame) {
    if (frame == kFrames - 1) XLibSetResult(1);
}

void Loop(benchmark::State& state, const std::function<void()>& make) {
    Ground ground;
    ground.machine.run([&] {
        for (auto _ : state) {
            state.PauseTiming();
            XLibResetResult();
            make();
            XViewEraseAllOff();
            XViewSetFrameHook(EndAtLastFrame);
            state.ResumeTiming();
            XViewAddRun();
        }
        return 0;
    });
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                                               benchmark::Counter::kIsRate);
}

const XRect kWhole{0, 0, 200, 320};

void BM_DemoFilm(benchmark::State& state) {
    Loop(state, [] {
        XFilm* film = XFilmLoad("demo", &kWhole, 0, 0, 0);
        if (film == nullptr) std::abort();
        XFilmSetLoop(film);
    });
}
BENCHMARK(BM_DemoFilm)->Unit(benchmark::kMillisecond);

// The film's actors, moving by their own update callbacks.
void BM_DemoActorsNoFilm(benchmark::State& state) {
    Loop(state, [] {
        struct Made {
            XActor* actor;
            int16_t x, y, vx, vy, layer;
        };
        const Made made[] = {
            {XActDeltLoad("stagea", &kWhole, 0, 0, 0), 0, 0, 0, 0, 100},
            {XActDeltLoad("stageb", &kWhole, 0, 0, 0), 0, 0, 0, 0, 100},
            {XActDeltLoad("ball", &kWhole, 0, 0, 0), 10, 30, 3, 1, 10},
            {XActDeltLoad("ball", &kWhole, 0, 0, 0), 290, 160, -2, -1, 9},
            {XActAnimLoad("spinner", &kWhole, 0, 0, 0), 150, 90, 1, 0, 5},
            {XActRawLoad("stripe", &kWhole, 0, 0, 0), 0, 186, 3, 0, 20},
            {XActCustCreate(0, &kWhole, 0, 0, 0), 100, 100, 1, 1, 0},
        };
        for (const Made& m : made) {
            if (m.actor == nullptr) std::abort();
            XActorSetPosition(m.actor, m.x, m.y, 0, 0);
            XActorSetVelocity(m.actor, m.vx, m.vy, 0, 0);
            XActorSetLayer(m.actor, m.layer);
        }
        XActorSetFrameStep(made[4].actor, 1, 0);
        XActorSetDrawFunc(made[6].actor, nullptr);
        XActorSetTimeline(made[1].actor, -1, -1);  // the hidden background
    });
}
BENCHMARK(BM_DemoActorsNoFilm)->Unit(benchmark::kMillisecond);

// The bytes the steps of a batch show write over the whole canvas.
int64_t BytesWritten(uint8_t type, const XRect& area) {
    int64_t bytes = 0;
    const int16_t n = XFadeStepCount(type);
    for (int16_t s = 0; s <= n; ++s) {
        XRect r{};
        int16_t x = 0, y = 0;
        XFadeStepRect(&area, type, s, n, s != n ? 1 : 0, &r, &x, &y);
        bytes += int64_t(r.right - r.left) * int64_t(r.bottom - r.top);
    }
    return bytes;
}

void BM_BatchShow(benchmark::State& state) {
    const auto type = static_cast<uint8_t>(state.range(0));
    Ground ground(static_cast<uint16_t>(state.range(1)));
    int64_t bytes = 0;
    ground.machine.run([&] {
        XRect whole{};
        XCanvasGetRect(&whole);
        for (int16_t x = 0; x < whole.right; ++x) XPaintVLine(x, 0, whole.bottom, static_cast<int16_t>(x & 0xFF));
        bytes = BytesWritten(type, whole);
        for (auto _ : state) {
            XFadeStartScreen(type, 0, 0, 0, 1);
            XCanvasShow(0);
        }
        return 0;
    });
    // memcpy of as many bytes.
    std::vector<uint8_t> from(static_cast<size_t>(bytes), 1);
    std::vector<uint8_t> to(static_cast<size_t>(bytes));
    const int rounds = 20;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    const double memcpySeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["memcpy_us"] = memcpySeconds * 1e6;
    state.counters["memcpy_ratio"] = benchmark::Counter(memcpySeconds * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BatchShow)
    ->ArgNames({"type", "mode"})
    ->Args({4, 0x13})
    ->Args({22, 0x13})
    ->Args({4, 0x101})
    ->Args({22, 0x101})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
