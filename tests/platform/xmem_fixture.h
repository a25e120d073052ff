// A machine and a started memory manager for the memory tests, with room
// to lay out blocks of chosen sizes and types.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "pc/machine.h"
#include "tests/support/checks.h"
#include "tests/support/programstate.h"

class XMemFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        pc::MachineConfig config;
        config.echoStdout = false;
        machine = std::make_unique<pc::Machine>(config);
        XLibSetCheckLevel(1);
        ASSERT_EQ(XMemStartup(&pools, 4096, 4096, 0x10000, 1), 1);
        ASSERT_EQ(XMemInit(&pools), 1);
    }
    void TearDown() override { XMemRelease(&pools); }

    // Replaces the started blocks with blocks of these sizes and one type,
    // over a link table of `records` records.
    void UseBlocks(const std::vector<int32_t>& sizes, uint16_t type = XMEM_TYPE_POOL1, int32_t records = 64) {
        table.assign(static_cast<size_t>(records), XMemLink{});
        XMemHdlInitLinks(table.data(), records * 8);
        buffers.clear();
        for (int32_t size : sizes) {
            buffers.emplace_back(static_cast<size_t>(size), uint8_t{0x77});
            ASSERT_NE(XMemHdlAddBlock(buffers.back().data(), size, type), 0);
        }
    }

    // Runs `body` as a program: success when a failed check with `code`
    // ended it.
    ::testing::AssertionResult FailsCheck(int16_t code, const std::function<void()>& body) {
        machine->clearStdout();
        return checktest::EndsWithCheck(*machine, code, body);
    }
    // Runs `body` as a program: true when it ran to its end.
    bool Completes(const std::function<void()>& body) { return checktest::RunsToEnd(*machine, body); }

    XMemHeader& Header() { return *XMemActiveHeader; }
    XMemLink& LinkOf(XHandle h) { return Header().links[(h & 0x0FFF) - 1]; }
    // Offset of the handle's piece in its block.
    int32_t OffsetOf(XHandle h) { return LinkOf(h).offset; }
    // The pieces of block b in address order: (offset, flags).
    std::vector<std::pair<int32_t, uint16_t>> Chain(int b) {
        std::vector<std::pair<int32_t, uint16_t>> pieces;
        for (uint16_t l = Header().blocks[b].link; l != XMEM_NO_LINK; l = Header().links[l].link)
            pieces.emplace_back(Header().links[l].offset, Header().links[l].flags);
        return pieces;
    }
    // Four handles of `size` bytes in a row; the first and third hold 0x11
    // and 0x33, the second and fourth are freed again.
    void EveryOtherFreed(int32_t size, XHandle (&h)[4]) {
        for (XHandle& x : h) x = XMemHdlAlloc(size, XMEM_TYPE_ANY);
        XMemHdlFill(h[0], 0x11);
        XMemHdlFill(h[2], 0x33);
        XMemHdlFree(h[1]);
        XMemHdlFree(h[3]);
    }

    // True when every byte of the handle's piece holds `value`.
    bool Holds(XHandle h, uint8_t value) {
        const uint8_t* p = static_cast<const uint8_t*>(XMemHdlLock(h));
        bool all = true;
        for (int32_t i = 0; i < XMemHdlSize(h); ++i) all = all && p[i] == value;
        XMemHdlUnlock(h);
        return all;
    }

    std::unique_ptr<pc::Machine> machine;
    XMemPools pools{};
    std::vector<XMemLink> table;
    std::vector<std::vector<uint8_t>> buffers;
};
