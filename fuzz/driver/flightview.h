// The machine of the fuzz targets that draw: the 320x189 flight view of mode
// 13h with its view buffer, the span renderer's two stores in a memory
// manager of its own, and a flight work buffer handed to the span renderer.
// One per run (the targets keep it in a function-local static).
#pragma once

#include <cstdint>
#include <vector>

#include "game/render/spanedge.h"
#include "game/render/spanfill.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xvideo.h"
#include "pc/machine.h"

struct FlightViewEnv {
    static constexpr int32_t kWidth = 320;
    static constexpr int32_t kHeight = 189;

    pc::Machine machine{[] {
        pc::MachineConfig config;
        config.echoStdout = false;
        return config;
    }()};
    XMemPools pools{};
    std::vector<uint8_t> work;
    std::vector<uint8_t> view;

    // `heapBytes` of handle memory (the stores take 1,077,760 of them), a
    // work buffer of `workBytes`, the view buffer filled with `viewFill`.
    FlightViewEnv(int32_t heapBytes, size_t workBytes, uint8_t viewFill)
        : work(workBytes, 0), view(size_t(kWidth) * kHeight, viewFill) {
        machine.run([&] {
            XMemStartup(&pools, 4096, 4096, heapBytes, 1);
            XMemInit(&pools);
            EdgeStoreHandle = XMemHdlAlloc(kEdgeStoreBytes, XMEM_TYPE_ANY);
            SampleStoreHandle = XMemHdlAlloc(kSampleStoreBytes, XMEM_TYPE_ANY);
            XVideoInit(0x13);
            SetupFlightDisplay();
            SelectVideoDriver(3);
            ActiveVideoDriver.reset();
            SetViewport(kWidth, kHeight, 0);
            SetViewBuffer(view.data());
            SetSpanWorkBuffer(work.data(), int32_t(work.size()));
            return 0;
        });
    }
};
