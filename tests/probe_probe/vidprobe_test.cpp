// The video-mode probe: its exit code for each kind of card, the display
// mode it leaves behind, its silence, its leak lines and its calibration
// texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "lib/platform/xmem.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "setup/probe/vidprobe.cpp"
#include "tests/support/programstate.h"

namespace {

pc::MachineConfig Quiet() {
    pc::MachineConfig config;
    config.echoStdout = false;
    return config;
}

uint8_t BiosMode() {
    pc::Regs r;
    r.setAh(0x0F);
    pc::int86(0x10, r);
    return r.al();
}

class VidProbe : public LibraryStateTest {};

// A card, the BIOS mode the probe starts in, and the probe's memory: its
// exit code, checked with what every run must leave behind (the BIOS mode
// and the break vectors as they were, nothing printed, no DOS memory).
struct Card {
    bool vbe = true;
    bool refuseSetMode = false;
    bool failModeInfo = false;
    uint16_t refusalAx = 0x0100;
    uint8_t startMode = 0x03;
    bool noPools = false;
};

int ProbeOn(const Card& card, uint64_t* modeSets = nullptr) {
    pc::Machine m(Quiet());
    m.vga().options.vbe = card.vbe;
    m.vga().options.refuseSetMode = card.refuseSetMode;
    m.vga().options.failModeInfo = card.failModeInfo;
    m.vga().options.refusalAx = card.refusalAx;
    XMemSetHeapLimit(card.noPools ? 0 : -1);
    m.run([&] {
        pc::Regs r;
        r.setAx(card.startMode);
        pc::int86(0x10, r);
        return 0;
    });
    const uint64_t before = m.vga().counters.modeSets;
    const int code = m.runDosMain(dosMain, "C:\\VIDPROBE.EXE", {});
    XMemSetHeapLimit(-1);
    m.run([&] {
        EXPECT_EQ(BiosMode(), card.startMode);
        for (uint8_t n : {uint8_t{0x09}, uint8_t{0x1B}, uint8_t{0x23}})
            EXPECT_EQ(pc::getVector(n), pc::Machine::biosHandler(n)) << int(n);
        return 0;
    });
    if (modeSets != nullptr) *modeSets = m.vga().counters.modeSets - before;
    EXPECT_EQ(m.stdoutText(), "");
    EXPECT_EQ(m.dos().memory().blocks(), 0u);
    return code;
}

TEST_F(VidProbe, ExitCodeAndTheModeLeftBehind) {
    struct Row {
        const char* name;
        Card card;
        int exitCode;
    };
    const Row rows[] = {
        {"VBE present", {}, 1},
        {"VBE present, started in 13h", {.startMode = 0x13}, 1},
        {"no VBE", {.vbe = false}, 0},
        {"101h refused", {.refuseSetMode = true}, 0},
        {"101h refused, started in 13h", {.refuseSetMode = true, .startMode = 0x13}, 0},
        {"mode information fails", {.failModeInfo = true}, 0},
        // Only AL is tested after 4F02h and 4F01h.
        {"101h refused with AL = 4Fh and AH = 1", {.refuseSetMode = true, .refusalAx = 0x014F}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ProbeOn(row.card), row.exitCode);
    }
}

TEST_F(VidProbe, WithoutItsMemoryPoolsItAnswersNoSo640x480IsNotChosenUntested) {
    // A card that would take 101h: the probe cannot set up its pools, tests
    // nothing and answers 0, the display left alone.
    uint64_t modeSets = 0;
    EXPECT_EQ(ProbeOn({.noPools = true}, &modeSets), 0);
    EXPECT_EQ(modeSets, 0u) << "the display is left alone";
}

TEST_F(VidProbe, LeakLinesOnlyForCountersNotZero) {
    struct Row {
        int16_t pointers, handles, locks;
        const char* text;
    };
    const Row rows[] = {
        {0, 0, 0, ""},
        {2, 0, 0, "Exiting with non-zero pointer count 2\n"},
        {0, -1, 3, "Exiting with non-zero handle count -1\nExiting with non-zero lock count 3\n"},
    };
    for (const Row& row : rows) {
        pc::Machine m(Quiet());
        XMemPointerCount = row.pointers;
        XMemHandleCount = row.handles;
        XMemLockCount = row.locks;
        EXPECT_EQ(m.run([] { return ProbeVesaMode(); }), 1);
        EXPECT_EQ(m.stdoutText(), row.text);
    }
    XMemPointerCount = XMemHandleCount = XMemLockCount = 0;
}

TEST_F(VidProbe, CalibrationTexts) {
    struct Row {
        int16_t step;
        const char* text;
    };
    for (Row row : {Row{0, "Center"}, Row{1, "Top/Left"}, Row{2, "Bottom/Right"}, Row{3, "unchanged"},
                    Row{-1, "unchanged"}}) {
        char buffer[64] = "unchanged";
        GetCalibrationText(buffer, sizeof buffer, row.step);
        EXPECT_STREQ(buffer, row.text) << row.step;
    }
    // Cut to the buffer, always terminated.
    char small[5] = "abcd";
    GetCalibrationText(small, sizeof small, 2);
    EXPECT_STREQ(small, "Bott");
}

}  // namespace
