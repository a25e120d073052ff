// A flight screen for the message line and the log page: the flight display
// with the large flight font and the input devices (FlightInputTest), a
// memory manager holding the flight's message-log handle, and the strings
// of the repository's manifest, of which a test may replace messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/flight/messages.h"
#include "game/flight/strings.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"
#include "tests/flight/flightinput_fixture.h"
#include "tools/lib/strings.h"

class MessageLineTest : public FlightInputTest {
public:
    void SetUp() override { Start(kFlightMode320); }

    void TearDown() override {
        StopMemory();
        FlightInputTest::TearDown();
    }

    // A fresh program in `mode` with the message-log handle and the
    // manifest's texts, messages replaced by `messages` (message number to
    // text).
    void Start(uint16_t mode, const std::map<uint16_t, std::string>& messages = {}) {
        StopMemory();
        Fresh(mode);
        ASSERT_EQ(XMemStartup(&pools, 4096, 4096, 0x40000, 2), 1);
        ASSERT_EQ(XMemInit(&pools), 1);
        memory = true;
        FlightGlobals.handles.messageLog = XMemHdlAlloc(kMessageLogBytes, XMEM_TYPE_ANY);
        ASSERT_NE(FlightGlobals.handles.messageLog, 0);
        SetMessages(messages);
    }

    void SetMessages(const std::map<uint16_t, std::string>& messages) {
        std::vector<std::string> texts = ManifestTexts();
        for (const auto& [n, text] : messages) texts[kMessageSlot + n] = text;
        SetStringsFileTexts(texts);
    }

    void StopMemory() {
        if (!memory) return;
        XMemHdlFree(FlightGlobals.handles.messageLog);
        FlightGlobals.handles.messageLog = 0;
        XMemShutdown();
        XMemRelease(&pools);
        memory = false;
    }

    // Shows message n (drawing goes to the machine's screen).
    void Show(uint16_t n) {
        Run([n] { ShowMessage(n); });
    }

    // The entries of the log, oldest first.
    std::vector<MessageEntry> Logged() {
        std::vector<MessageEntry> entries;
        if (MessageLogNewest >= kMessageLogEntries) return entries;
        const uint16_t count = std::min<uint16_t>(MessageLogCount, kMessageLogEntries);
        for (uint16_t k = 0; k < count; ++k) {
            const uint16_t i = static_cast<uint16_t>((MessageLogNewest + kMessageLogEntries - count + 1 + k) %
                                                     kMessageLogEntries);
            MessageEntry e;
            EXPECT_TRUE(ReadMessageLogEntry(i, e)) << i;
            entries.push_back(e);
        }
        return entries;
    }

    XMemPools pools{};
    bool memory = false;
};
