// The CD extension's presence and drive list.
#include <gtest/gtest.h>

#include <filesystem>

#include "pc/cdex.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tests/pc/pctest.h"
#include "tests/tools/toolstest.h"

namespace {

TEST(CdExtension, ListsTheCdDrives) {
    ScratchDir scratch;
    const std::filesystem::path& root = scratch.path;
    for (const char* drive : {"c", "e", "f"}) std::filesystem::create_directories(root / drive);
    struct Row {
        bool present;
        bool eIsCd;
        uint16_t bx1500, cx1500, bx150b;
    };
    const Row rows[] = {
        {true, true, 2, 4, 0xADAD},   // E: and F:
        {true, false, 1, 5, 0xADAD},  // F: only
        {false, true, 0, 0, 0},       // not loaded: nothing answers
    };
    for (const Row& row : rows) {
        pc::Machine m(pctest::quiet());
        m.dos().mount('C', (root / "c").string(), pc::DriveKind::HardDisk);
        m.dos().mount('E', (root / "e").string(), row.eIsCd ? pc::DriveKind::Cd : pc::DriveKind::HardDisk);
        m.dos().mount('F', (root / "f").string(), pc::DriveKind::Cd);
        m.dos().setMedium('F', false);  // a drive without a disc is still a CD drive
        m.cdExtension().present = row.present;
        m.run([&] {
            EXPECT_EQ(pctest::interrupt(0x2F, 0x150B, 0, 3).bx(), row.bx150b);
            pc::Regs list = pctest::interrupt(0x2F, 0x1500);
            EXPECT_EQ(list.bx(), row.bx1500);
            EXPECT_EQ(list.cx(), row.cx1500);
            pc::Regs isCd = pctest::interrupt(0x2F, 0x150B, 0, 5);
            EXPECT_EQ(isCd.ax(), row.present ? 0x5AD8 : 0x150B);  // unchanged when not loaded
            return 0;
        });
    }
}

}  // namespace
