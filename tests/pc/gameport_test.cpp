// The game port: one-shot counts per axis, absent sticks, buttons active
// low, the host joystick's mapping.
#include <gtest/gtest.h>

#include <string>

#include "pc/gameport.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "tests/pc/pctest.h"

namespace {

using pctest::quiet;

// Reads after a trigger for which the bit stays set (at most `limit`).
int setReads(uint8_t bit, int limit = 5000) {
    // Any write to 0x201 starts the one-shots; the loop then counts reads while the bit stays set,
    // capped at limit so that a bit which never drops returns limit itself.
    pc::outp(0x201, 0);
    int n = 0;
    while (n < limit && (pc::inp(0x201) & bit)) ++n;
    return n;
}

TEST(GamePort, AxisBitsStaySetForTheCountAfterAWrite) {
    pc::Machine m(quiet());
    pc::Script script;
    std::string error;
    ASSERT_TRUE(pc::parseScript("0 stick 0 present\n0 stick 0 pos 5 1200\n0 stick 1 present\n0 stick 1 pos 0 300\n",
                                script, error))
        << error;
    m.setScript(script);
    m.run([&] {
        EXPECT_EQ(pc::inp(0x201) & 0x0F, 0) << "no one-shot running yet";
        struct Row {
            uint8_t bit;
            int reads;  // the first read after the write and `count` more
        };
        // Reads are count + 1: stick 0 x at 5 gives 6, stick 1 x at 0 gives 1, and stick 0 y at
        // 1200 gives 1201.
        const Row rows[] = {{0x01, 6}, {0x02, 1201}, {0x04, 1}, {0x08, 301}};
        for (const Row& row : rows) EXPECT_EQ(setReads(row.bit), row.reads) << "bit " << int(row.bit);

        // All four run at once; a new write starts them again.
        pc::outp(0x201, 0xAA);
        // The value written is ignored; 0xAA restarts all four one-shots together.
        int reads = 0;
        uint8_t v;
        while (((v = pc::inp(0x201)) & 0x0F) != 0) {
            ++reads;
            // After 6 reads stick 0 x (count 5) and stick 1 x (count 0) have dropped, leaving the
            // two y bits, 0x02 and 0x08.
            if (reads == 7) {
                EXPECT_EQ(v & 0x0F, 0x0A) << "x of stick 0 and stick 1 have dropped";
            }
        }
        // The loop ends when the longest count, 1200 on stick 0 y, runs out, which takes 1201
        // reads.
        EXPECT_EQ(reads, 1201);
        EXPECT_EQ(v & 0xF0, 0xF0) << "buttons up";
        return 0;
    });
}

TEST(GamePort, AbsentSticksNeverDrop) {
    pc::Machine m(quiet());
    m.run([&] {
        // With no stick connected, none of the four bits ever drops, so the capped loop returns
        // the full limit.
        EXPECT_EQ(setReads(0x0F, 100000), 100000);
        m.gamePort().hostConnected(1, true);
        m.gamePort().setCounts(1, 10, 20);
        EXPECT_EQ(setReads(0x03, 100000), 100000) << "stick 0 still absent";
        // Stick 1 x, set to 10, drops after 11 reads; stick 0 stays absent and its bits stay set.
        EXPECT_EQ(setReads(0x04), 11);
        m.gamePort().hostConnected(1, false);
        EXPECT_EQ(setReads(0x04, 100000), 100000);
        return 0;
    });
}

TEST(GamePort, ButtonsAreActiveLowPerStick) {
    pc::Machine m(quiet());
    m.run([&] {
        pc::GamePort& g = m.gamePort();
        g.hostConnected(0, true);
        g.hostConnected(1, true);
        struct Row {
            int stick, button;
            uint8_t bits;  // bits 4..7 of the port while held
        };
        // A held button clears its own bit: stick 0 uses bits 4 and 5, stick 1 uses bits 6 and 7,
        // so a single button held reads 0xE0, 0xD0, 0xB0 or 0x70.
        const Row rows[] = {{0, 0, 0xE0}, {0, 1, 0xD0}, {1, 0, 0xB0}, {1, 1, 0x70}};
        for (const Row& row : rows) {
            g.hostButton(row.stick, row.button, true);
            EXPECT_EQ(pc::inp(0x201) & 0xF0, row.bits) << "stick " << row.stick << " button " << row.button;
            g.hostButton(row.stick, row.button, false);
            EXPECT_EQ(pc::inp(0x201) & 0xF0, 0xF0);
        }
        // Buttons of an absent stick read up.
        g.hostButton(1, 0, true);
        // The button is still held when its stick is disconnected, yet the port reads all buttons
        // up.
        g.hostConnected(1, false);
        EXPECT_EQ(pc::inp(0x201) & 0xF0, 0xF0);
        return 0;
    });
}

TEST(GamePort, HostAxesMapAroundTheDefaultCentre) {
    pc::Machine m(quiet());
    m.run([&] {
        pc::GamePort& g = m.gamePort();
        g.hostConnected(0, true);
        struct Row {
            int32_t value;
            int count;
        };
        // Counts observed run from 20 at -32768 through 256 at 0 to 491 at 32767; a value past
        // 32767, such as 99999, gives the same 491.
        const Row rows[] = {{-32768, 20}, {-16384, 138}, {0, 256}, {16384, 374}, {32767, 491}, {99999, 491}};
        for (const Row& row : rows) {
            g.hostAxis(0, 0, row.value);
            // setReads counts the first read as well, so one is taken off to get the count.
            EXPECT_EQ(setReads(0x01) - 1, row.count) << "value " << row.value;
        }
        g.hostAxis(0, 1, -32768);
        EXPECT_EQ(setReads(0x02) - 1, 20);
        // Stick index 2 and axis index 2 are both out of range and change nothing, so stick 0 y
        // still reads 20.
        g.hostAxis(2, 0, 0);  // no such stick: ignored
        g.hostAxis(0, 2, 0);
        EXPECT_EQ(setReads(0x02) - 1, 20);
        return 0;
    });
}

}  // namespace
