// The pilot's computer redrawn in full for a pilot with every section of
// the service record full (12 craft, 20 tours, kills of all 69 craft types)
// and on a tour's medal page with eight coins in each column, on the demo
// data with the front end started as the game starts it. Goal: each under
// 5% of a 70 Hz frame period; the counters share_of_5_percent must stay
// below 1.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>

#include "game/flight/pilot.h"
#include "game/front/comppages.h"
#include "game/front/computer.h"
#include "game/front/driver.h"
#include "game/front/frontend.h"
#include "game/front/pilotfile.h"
#include "game/front/startenv.h"
#include "game/sound/gamesnd.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/present/xcanvas.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/demo.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kFivePercentMicros = 0.05 * 1e6 / 70;

// Every section of the record full; tour 2 complete with all goals met.
PilotRecord FullRecord() {
    PilotRecord r = NewPilotRecord();
    r.scoreTotal = 900000;
    r.laserShots = 40000;
    r.laserHits = 12000;
    for (size_t craft = 0; craft < std::size(r.trainingBest); ++craft) {
        r.trainingBest[craft] = 4000;
        r.trainingLevel[craft] = 5;
        std::fill(std::begin(r.combatBest[craft]), std::end(r.combatBest[craft]), 700u);
        std::fill(std::begin(r.combatWon[craft]), std::end(r.combatWon[craft]), uint8_t{1});
    }
    for (size_t tour = 0; tour < std::size(r.tourStatus); ++tour) {
        r.tourStatus[tour] = TourComplete;
        r.tourMissions[tour] = kPilotMissions;
        std::fill(std::begin(r.tourBest[tour]), std::end(r.tourBest[tour]), 5000u);
        r.secondaryMask[tour] = 0xFF;
        r.bonusMask[tour] = 0xFF;
    }
    for (size_t type = 0; type < std::size(r.kills); ++type) r.kills[type] = static_cast<uint16_t>(type + 1);
    return r;
}

// Microseconds a call of `draw` takes, over the benchmark's iterations.
double Time(benchmark::State& state, const std::function<void()>& draw) {
    Clock::duration total{};
    for (auto _ : state) {
        const auto start = Clock::now();
        draw();
        total += Clock::now() - start;
    }
    return std::chrono::duration<double, std::micro>(total).count() / static_cast<double>(state.iterations());
}

// The front end started on the demo data, the full pilot current and the
// computer's art and tree made; `page` shown and drawn whole. Set up once
// a process for each benchmark: a fixed count of iterations.
void DrawPage(benchmark::State& state, int16_t page) {
    const fs::path root = fs::temp_directory_path() / ("bench_computer_" + std::to_string(::getpid()));
    tools::DemoTree tree = tools::DemoTreeCreate(root);
    tools::DemoBuild(tree);
    pc::Machine machine{[] {
        pc::MachineConfig config;
        config.echoStdout = false;
        return config;
    }()};
    machine.dos().mount('C', tree.c.string(), pc::DriveKind::HardDisk);
    machine.dos().mount('D', tree.d.string(), pc::DriveKind::Cd);
    double micros = -1;
    machine.run([&] {
        unsigned drives = 0;
        pc::dosSetDrive(3, &drives);
        pc::chdir("C:\\QENDEMO");
        Shell = &GameDriver.shell;
        Shell->current = 180;
        std::strcpy(InstallDirectory, kInstallMarkerName);
        XLibStart();
        ReadInstallConfig();
        GameDriver.streamDrive = 'd';
        if (FindInstallDirectory() == 0) return 1;
        StartSoundSystem();
        EnterFrontSoundMode();
        XMemStartup(&GameDriver.pools, kGamePointerPoolBytes, kGameLinkTableBytes, kGameBlockBytes, 1);
        StartFrontEnd(&GameDriver.pools, 0, 1);
        SetPilotName("ACE");
        CurrentPilotRecord = FullRecord();
        ResetComputerVisit();
        if (!LoadComputerArt() || BuildComputerTree() == nullptr) return 1;
        SelectComputerPage(page);
        if (page == ComputerMedalsPage) {
            // The third tour's entry: after the decorations and 12 craft.
            PilotComputer.currentMedal = 15;
            if (PilotComputer.medals[15].kind != MedalTour || PilotComputer.medals[15].countA != 8) return 1;
        }
        const XRect whole{0, 0, 200, 320};
        micros = Time(state, [&] { ComputerDraw(PilotComputer.root, &whole, &whole, 1); });
        DestroyComputerTree();
        FreeComputerArt();
        StopFrontEnd(0);
        ShutdownSoundSystem();
        return 0;
    });
    fs::remove_all(root);
    if (micros < 0) {
        state.SkipWithError("the computer did not open");
        return;
    }
    state.counters["draw_us"] = micros;
    state.counters["share_of_5_percent"] = micros / kFivePercentMicros;
}

void BM_ServiceRecordRedraw(benchmark::State& state) { DrawPage(state, ComputerRecordPage); }
BENCHMARK(BM_ServiceRecordRedraw)->Iterations(500)->Unit(benchmark::kMicrosecond);

void BM_TourMedalPageRedraw(benchmark::State& state) { DrawPage(state, ComputerMedalsPage); }
BENCHMARK(BM_TourMedalPageRedraw)->Iterations(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
