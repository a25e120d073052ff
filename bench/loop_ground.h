// A machine in mode 13h with the library started as the programs start it,
// the modules the view loop reaches (input trees included), frame pacing
// off: the ground of the view loop's benchmarks.
#pragma once

#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xtimer.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xinpcall.h"
#include "lib/present/xinput.h"
#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "lib/present/xview.h"
#include "pc/machine.h"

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
            XMemStartup(&pools, 32768, 16384, 0x100000, 1);
            XMemInit(&pools);
            XVideoInit(0x13);
            XTimerInstall(nullptr);
            XIoInit();
            XPalReset();
            XRemapReset();
            XCursorReset();
            XDirtyReset();
            XCanvasReset();
            XInputReset();
            XInpCallReset();
            XActorReset();
            XViewResetModule();
            XPalInit();
            XRemapInit();
            XCursorInit();
            XDirtyInit(64);
            XCanvasInit(8192, 320, 200, 1);
            XInputInit();
            XActorInit();
            XViewInit();
            XTimerPacingOff();
            return 0;
        });
    }
    ~LoopGround() {
        XViewShutdown();
        XActorShutdown();
        XInputShutdown();
        XCanvasShutdown();
        XDirtyShutdown();
        XCursorShutdown();
        XRemapShutdown();
        XPalShutdown();
        XIoShutdown();
        XTimerRemove();
        XVideoRestoreMode();
        XMemShutdown();
        XMemRelease(&pools);
    }
    LoopGround(const LoopGround&) = delete;
    LoopGround& operator=(const LoopGround&) = delete;
};

}  // namespace benchground
