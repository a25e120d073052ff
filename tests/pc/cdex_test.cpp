// The CD extension's presence and drive list.
#include <gtest/gtest.h>

#include <filesystem>

#include "pc/cdex.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

TEST(CdExtension, ListsTheCdDrives) {
    namespace fs = std::filesystem;
    fs::path root = fs::path("cdex_test_root");
    fs::create_directories(root / "c");
    fs::create_directories(root / "e");
    fs::create_directories(root / "f");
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
        pc::MachineConfig cfg;
        cfg.echoStdout = false;
        pc::Machine m(cfg);
        m.dos().mount('C', (root / "c").string(), pc::DriveKind::HardDisk);
        m.dos().mount('E', (root / "e").string(), row.eIsCd ? pc::DriveKind::Cd : pc::DriveKind::HardDisk);
        m.dos().mount('F', (root / "f").string(), pc::DriveKind::Cd);
        m.dos().setMedium('F', false);  // a drive without a disc is still a CD drive
        m.cdExtension().present = row.present;
        m.run([&] {
            pc::Regs r;
            r.setAx(0x150B);
            r.setCx(3);
            pc::int86(0x2F, r);
            EXPECT_EQ(r.bx(), row.bx150b);
            pc::Regs list;
            list.setAx(0x1500);
            pc::int86(0x2F, list);
            EXPECT_EQ(list.bx(), row.bx1500);
            EXPECT_EQ(list.cx(), row.cx1500);
            pc::Regs isCd;
            isCd.setAx(0x150B);
            isCd.setCx(5);
            pc::int86(0x2F, isCd);
            EXPECT_EQ(isCd.ax(), row.present ? 0x5AD8 : 0x150B);  // unchanged when not loaded
            return 0;
        });
    }
    fs::remove_all(root);
}

}  // namespace
