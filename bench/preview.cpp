// The craft preview's frames on the host: a training-screen frame (the path
// view with its gates over the stars and the turning craft model), a
// combat-screen frame (two to four craft in a fight and the turning model)
// and one model view the size of the blueprint screen's (147 x 170). Goals
// of 15%, 10% and 10% of a 70 Hz frame period (14.3 ms): 2,143, 1,429 and
// 1,429 microseconds. Reports only; nothing here gates a build.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "game/front/libstart.h"
#include "game/front/preview.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_present.h"
#include "tools/lib/demo_preview.h"
#include "tools/lib/pqd.h"

namespace {

namespace fs = std::filesystem;

struct Setup {
    fs::path root = fs::temp_directory_path() / fs::path("bench_preview_").concat(std::to_string(::getpid()));
    tools::DemoTree tree;
    pc::Machine machine{[] {
        pc::MachineConfig config;
        config.echoStdout = false;
        return config;
    }()};
    XMemPools pools{};

    Setup() {
        fs::remove_all(root);
        fs::create_directories(root);
        tree = tools::DemoTreeCreate(root);
        tools::DemoWritePresent(tree);
        tools::DemoWritePreview(tree);
        tools::PqdContainer ships;
        PqdAdd(ships, "SHIP", "LANCE", tools::DemoShipModel(4));
        PqdAdd(ships, "SHIP", "MAUL", tools::DemoShipModel(17));
        std::string error;
        tools::PqdWriteFile(tree.install / "RESOURCE" / "BENCH.PQD", ships, tools::PqdForm::Directory, error);
        machine.dos().mount('C', tree.c.string(), pc::DriveKind::HardDisk);
        machine.dos().mount('D', tree.d.string(), pc::DriveKind::Cd);
        XMemStartup(&pools, 20480, 20480, 0x400000, 2);
    }
    ~Setup() {
        XMemRelease(&pools);
        fs::remove_all(root);
    }

    template <typename Body>
    void Run(Body body) {
        machine.run([&] {
            XLibStart();
            unsigned drives = 0;
            pc::dosSetDrive(3, &drives);
            pc::chdir("C:\\QENDEMO");
            StartLibrary(&pools);
            body();
            StopLibrary();
            return 0;
        });
    }
};

// One frame of every view of a mode: tick and draw.
void DrawFrame(int32_t frame) {
    for (int16_t kind = 0; kind < kPreviewViewCount; ++kind) {
        const PreviewViewRecord& v = GetPreviewView(kind);
        if (v.exists == 0) continue;
        TickPreviewView(v.actor, frame);
        DrawPreviewView(v.actor, nullptr, nullptr, v.left, v.top, 1);
    }
}

void RunMode(benchmark::State& state, int16_t mode, const char* path, const char* model) {
    Setup setup;
    setup.Run([&] {
        OpenCraftPreview(mode);
        if (path != nullptr) SetPreviewPath(path);
        LoadPreviewModel("bench.pqd", model, 0);
        if (mode == kPreviewTraining) LoadPreviewModel("species.pqd", "obstrt", 1);
        int32_t frame = 2;
        for (auto _ : state) DrawFrame(frame++);
        CloseCraftPreview();
    });
}

void BM_TrainingScreenPreviewFrame(benchmark::State& state) { RunMode(state, kPreviewTraining, "trnfly1", "lance"); }
BENCHMARK(BM_TrainingScreenPreviewFrame)->Unit(benchmark::kMicrosecond);

void BM_CombatScreenPreviewFrame(benchmark::State& state) { RunMode(state, kPreviewCombat, "cmbtfly4", "lance"); }
BENCHMARK(BM_CombatScreenPreviewFrame)->Unit(benchmark::kMicrosecond);

void BM_BlueprintSizedModelView(benchmark::State& state) { RunMode(state, kPreviewBlueprint, nullptr, "maul"); }
BENCHMARK(BM_BlueprintSizedModelView)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
