// The frame render: the renderer's scene (tools/lib/renderscene.h: 12
// fighters, two capital ships, a turning platform, 30 projectiles, 6
// explosions lighting the craft near them, debris, the dust, asteroids, the
// planets on the sky and the stars) on the headless stand-in PC, 600 frames
// in 320x200 and in 640x480, the first half from the cockpit, the second
// from the chase camera.
//
// Each frame is drawn twice over the run: once stage by stage (camera,
// backdrop, objects, statics, sprites, spans, stars; each timed on the host
// clock, "us_<stage>" per frame) and once as DrawFlightFrame ("us_frame");
// the screen's checksum every 50th frame (49, 99, ...) must be the same both ways
// ("checksums_match"). The floor is a plain memcpy of the view's bytes
// timed in the same run ("us_memcpy"; "x_memcpy" = us_frame / us_memcpy);
// "fps" is the whole frames per second; "fps_cpu" the same on the thread's
// processor time, which a busy shared machine disturbs less. Work counters per frame: edges,
// samples, surface comparisons, objects numbered, sprites queued. Goals:
// 320x200 at 10,000 fps or more, 640x480 within 20 times the floor.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/benchflight.h"
#include "game/render/backdrop.h"
#include "game/render/frame.h"
#include "game/render/model.h"
#include "game/render/spanedge.h"
#include "game/render/spanfill.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "pc/capture.h"
#include "pc/machine.h"
#include "tools/lib/demo.h"
#include "tools/lib/qen.h"
#include "tools/lib/renderscene.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kFrames = 600;
constexpr uint32_t kChecksumEvery = 50;

// RENDER.QEN beside the demo missions.
void WriteSceneMission(const tools::DemoTree& tree) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!tools::QenEncode(tools::RenderSceneMission(), tools::QenLayout::Newer, bytes, error))
        throw std::runtime_error(error);
    std::ofstream(tree.install / "MISSION" / "RENDER.QEN", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Stage {
    const char* name;
    std::function<void()> run;
    double seconds = 0;
};

// DrawFlightFrame's steps in its order (game/render/frame.cpp).
std::vector<Stage> FrameStages() {
    return {
        {"camera", PlaceFrameCamera},
        {"backdrop",
         [] {
             if (ViewRedrawFlag != 0) {
                 ClearViewBuffer();
                 BuildShadeTables();
                 ViewRedrawFlag = 0;
             }
             BeginSpanFrame();
             CurrentObjectId = 0x3000;
             DrawBackdrop();
             SpriteCount = 0;
         }},
        {"objects", DrawFrameObjects},
        {"statics", DrawFrameStatics},
        {"sprites", DrawQueuedSprites},
        {"spans", RenderSpans},
        {"stars",
         [] {
             ViewBackgroundColor = 251;
             DrawStarfield();
         }},
    };
}

// The calling thread's processor time in seconds.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

uint64_t ScreenChecksum() {
    const std::string hex = pc::imageHash(pc::captureScreen(pc::Machine::current()));
    return std::stoull(hex, nullptr, 16);
}

void BM_RenderScene(benchmark::State& state) {
    const uint16_t mode = state.range(0) == 320 ? kFlightMode320 : kFlightMode640;
    BenchFlightMachine scene("bench_render");
    WriteSceneMission(scene.tree);
    std::vector<Stage> stages = FrameStages();
    double whole = 0, copy = 0, wholeCpu = 0;
    double edges = 0, samples = 0, compares = 0, objects = 0, sprites = 0;
    std::vector<uint64_t> staged, drawn;
    const bool flown = scene.Fly(mode, "RENDER", [&] {
        const int32_t viewBytes = FlightViewport.width * FlightViewport.height;
        std::vector<uint8_t> from(size_t(viewBytes), 7), to(size_t(viewBytes), 0);
        for (auto _ : state) {
            // Stage by stage.
            tools::PlaceRenderScene();
            for (uint32_t f = 0; f < kFrames; ++f) {
                tools::StepRenderScene(f);
                tools::ViewRenderScene(f >= kFrames / 2);
                for (Stage& stage : stages) {
                    if (std::strcmp(stage.name, "sprites") == 0) sprites += SpriteCount;
                    const Clock::time_point start = Clock::now();
                    stage.run();
                    stage.seconds += std::chrono::duration<double>(Clock::now() - start).count();
                }
                edges += SpanStats.edges;
                samples += SpanStats.samples;
                compares += SpanStats.objectCompares;
                objects += ObjectCounter - 1;
                if (f % kChecksumEvery == kChecksumEvery - 1) staged.push_back(ScreenChecksum());
            }
            // Whole frames, and the floor beside each.
            tools::PlaceRenderScene();
            ViewRedrawFlag = 1;
            for (uint32_t f = 0; f < kFrames; ++f) {
                tools::StepRenderScene(f);
                tools::ViewRenderScene(f >= kFrames / 2);
                Clock::time_point start = Clock::now();
                const double cpuStart = ThreadSeconds();
                DrawFlightFrame();
                wholeCpu += ThreadSeconds() - cpuStart;
                whole += std::chrono::duration<double>(Clock::now() - start).count();
                start = Clock::now();
                std::memcpy(to.data(), from.data(), size_t(viewBytes));
                benchmark::DoNotOptimize(to.data());
                benchmark::ClobberMemory();
                copy += std::chrono::duration<double>(Clock::now() - start).count();
                from[f % from.size()] = uint8_t(f);
                if (f % kChecksumEvery == kChecksumEvery - 1) drawn.push_back(ScreenChecksum());
            }
            state.SetIterationTime(whole);
        }
    });
    if (!flown) {
        state.SkipWithError("the flight ended on its own");
        return;
    }
    const double frames = double(kFrames) * double(state.iterations());
    for (const Stage& stage : stages)
        state.counters[std::string("us_") + stage.name] = stage.seconds * 1e6 / frames;
    state.counters["us_frame"] = whole * 1e6 / frames;
    state.counters["us_memcpy"] = copy * 1e6 / frames;
    state.counters["x_memcpy"] = whole / copy;
    state.counters["fps"] = frames / whole;
    state.counters["fps_cpu"] = frames / wholeCpu;
    state.counters["edges"] = edges / frames;
    state.counters["samples"] = samples / frames;
    state.counters["compares"] = compares / frames;
    state.counters["objects"] = objects / frames;
    state.counters["sprites"] = sprites / frames;
    state.counters["checksums_match"] = staged == drawn ? 1 : 0;
    std::string sums;
    for (size_t i = 0; i < drawn.size() && i < kFrames / kChecksumEvery; ++i) {
        char text[40];
        std::snprintf(text, sizeof text, " %u:%016llx", unsigned(i * kChecksumEvery + kChecksumEvery - 1),
                      static_cast<unsigned long long>(drawn[i]));
        sums += text;
    }
    state.SetLabel("checksums" + sums);
}
BENCHMARK(BM_RenderScene)->Arg(320)->Arg(640)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
