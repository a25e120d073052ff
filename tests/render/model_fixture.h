// A machine with the memory manager started, shapes from the model writer
// loaded into handles and given to object types, and the renderer's model
// state reset: the ground of the shape and model tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/render/model.h"
#include "game/render/orient.h"
#include "game/render/shape.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"
#include "pc/machine.h"
#include "tests/support/programstate.h"
#include "tools/lib/model.h"

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        pc::MachineConfig config;
        config.echoStdout = false;
        machine.reset();  // one machine at a time
        machine = std::make_unique<pc::Machine>(config);
        ResetProgramState();
        ASSERT_EQ(XMemStartup(&pools, 4096, 8192, 0x80000, 1), 1);
        ASSERT_EQ(XMemInit(&pools), 1);
    }
    void TearDown() override {
        XMemShutdown();
        XMemRelease(&pools);
    }

    // The writer's shape, or a failed assertion.
    static std::vector<uint8_t> Encode(const tools::Model& model) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(tools::ModelEncode(model, bytes, error)) << error;
        return bytes;
    }
    // A handle holding the bytes, given to object type `type`.
    XHandle Load(uint16_t type, const std::vector<uint8_t>& bytes) {
        const XHandle h = XMemHdlAllocCopy(bytes.data(), static_cast<int32_t>(bytes.size()), XMEM_TYPE_ANY);
        EXPECT_NE(h, 0);
        ObjectType[type].shapeHandle = h;
        return h;
    }
    // The handle's data (the address stays good while nothing allocates).
    static uint8_t* Data(XHandle h) {
        auto* p = static_cast<uint8_t*>(XMemHdlLock(h));
        XMemHdlUnlock(h);
        return p;
    }

    std::unique_ptr<pc::Machine> machine;
    XMemPools pools{};
};
