// The ground of the view loop's benchmarks: a machine in mode 13h with the
// library started as the programs start it (tools::StartPresentation),
// frame pacing off.
#pragma once

#include "lib/platform/xmem.h"
#include "lib/platform/xtimer.h"
#include "pc/machine.h"
#include "tools/lib/presentstart.h"

namespace benchground {

struct LoopGround {
    pc::Machine machine{[] {
        pc::MachineConfig config;
        config.echoStdout = false;
        return config;
    }()};
    XMemPools pools{};

    LoopGround() {
        machine.run([&] {
            tools::StartPresentation(&pools, 0x100000, 0x13);
            XTimerPacingOff();
            return 0;
        });
    }
    ~LoopGround() {
        machine.run([&] {
            tools::StopPresentation(&pools);
            return 0;
        });
    }
    LoopGround(const LoopGround&) = delete;
    LoopGround& operator=(const LoopGround&) = delete;
};

}  // namespace benchground
