// The demo data set on a headless machine (virtual clock) for the benchmarks
// that fly a mission: C:\QENDEMO and the CD in a scratch folder of their own,
// and the flight started and ended as the front end does around `body`.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "game/flight/missionflight.h"
#include "game/front/startenv.h"
#include "game/sound/gamesnd.h"
#include "lib/platform/xlib.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/demo.h"
#include "tools/lib/flyhost.h"

struct BenchFlightMachine {
    std::filesystem::path root;
    tools::DemoTree tree;
    pc::Machine machine{[] {
        pc::MachineConfig config;
        config.echoStdout = false;
        config.clock = pc::ClockKind::Virtual;
        return config;
    }()};

    // `name` names the scratch folder.
    explicit BenchFlightMachine(const std::string& name)
        : root(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
        std::filesystem::remove_all(root);
        tree = tools::DemoTreeCreate(root);
        tools::DemoBuild(tree);
        machine.dos().mount('C', tree.c.string(), pc::DriveKind::HardDisk);
        machine.dos().mount('D', tree.d.string(), pc::DriveKind::Cd);
        XLibSetCheckLevel(1);
        ResetStartEnvState();  // each run finds the install directory again
    }
    ~BenchFlightMachine() { std::filesystem::remove_all(root); }

    // Flies mission\BASE.QEN in silent sound mode with `body` between its
    // start and its end. False when the program ended on its own (a fatal
    // error).
    bool Fly(uint16_t mode, const std::string& missionBase, const std::function<void()>& body) {
        const int code = machine.run([&] {
            pc::Machine::current().dos().selectDrive(2);
            pc::chdir("\\QENDEMO");
            XMemPools pools;
            if (!tools::StartFlightProgram(pools)) return 2;
            tools::PrepareFlight(mode, missionBase);
            EnterSilentSoundMode();
            StartMissionFlight();
            body();
            EndMissionFlight();
            tools::StopFlightProgram(pools);
            return 7;
        });
        return code == 7;
    }
};
