// The install marker's readers: which drive holds it, its first line, the
// installed demo and the path suggested for an install.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "pc/dos.h"
#include "pc/machine.h"
#include "setup/install/marker.h"
#include "tests/front/hostdisk.h"
#include "tests/install/installer_fixture.h"

namespace {

namespace fs = std::filesystem;

class InstallMarker : public installtest::InstallerFixture {};

TEST_F(InstallMarker, ReadersFollowTheFirstMarkerThatCounts) {
    struct Row {
        const char* what;
        const char* onC;   // C:'s marker bytes, none for no marker
        uint8_t cAttributes;
        const char* onE;   // E:'s
        const char* folder;  // made on C: and E:, with the CD's READ.ME and the pilot file DEMO.KPL
                             // unless it ends in "-" ("!": a DEMO.KPL that is no pilot's records,
                             // "?": text of a pilot file's size)
        char drive;
        std::string line;
        int16_t installed;
        std::string suggested;
    };
    const std::string longPath = "C:\\" + std::string(120, 'A');
    const Row rows[] = {
        {"no marker", nullptr, 0, nullptr, nullptr, 0, "", 0, "C:\\KWODEMOS\\QENDEMO"},
        {"a marker naming an install", "C:\\GAMES\\DEMO", 0, nullptr, "GAMES/DEMO", 'c', "C:\\GAMES\\DEMO", 1,
         "C:\\GAMES\\DEMO"},
        {"an archived marker counts", "C:\\GAMES\\DEMO", pc::A_ARCH, nullptr, "GAMES/DEMO", 'c', "C:\\GAMES\\DEMO", 1,
         "C:\\GAMES\\DEMO"},
        {"a line end and the rest go", "C:\\GAMES\\DEMO\r\nE:\\ELSE", 0, nullptr, "GAMES/DEMO", 'c',
         "C:\\GAMES\\DEMO", 1, "C:\\GAMES\\DEMO"},
        // A folder without the install's files in place is no install; one
        // that holds the demo's files and nothing else is still suggested,
        // so that Install Demo puts the rest back.
        {"a folder without the pilot file", "C:\\GAMES\\DEMO", 0, nullptr, "GAMES/DEMO-", 'c', "C:\\GAMES\\DEMO", 0,
         "C:\\GAMES\\DEMO"},
        // The CD's read-me in the recorded folder shows it to be the
        // player's install, whatever became of its pilot file: no install
        // in place, and suggested, so that Install Demo repairs it.
        {"a pilot file of another name only", "C:\\GAMES\\DEMO", 0, nullptr, "GAMES/DEMO/OTHER.KPL", 'c',
         "C:\\GAMES\\DEMO", 0, "C:\\GAMES\\DEMO"},
        {"a pilot file that is no pilot's", "C:\\GAMES\\DEMO", 0, nullptr, "GAMES/DEMO!", 'c', "C:\\GAMES\\DEMO", 0,
         "C:\\GAMES\\DEMO"},
        // The game reads every file of both records' length as its pilot,
        // whatever it holds, and so does the installer.
        {"text of a pilot file's size is the pilot the game reads", "C:\\GAMES\\DEMO", 0, nullptr, "GAMES/DEMO?",
         'c', "C:\\GAMES\\DEMO", 1, "C:\\GAMES\\DEMO"},
        {"a missing folder", "C:\\GAMES\\GONE", 0, nullptr, "GAMES/DEMO", 'c', "C:\\GAMES\\GONE", 0,
         "C:\\KWODEMOS\\QENDEMO"},
        {"a hidden marker is passed over", "C:\\GAMES\\DEMO", pc::A_HIDDEN, "E:\\GAMES\\DEMO", "GAMES/DEMO", 'e',
         "E:\\GAMES\\DEMO", 1, "E:\\GAMES\\DEMO"},
        {"a read-only marker is passed over", "C:\\GAMES\\DEMO", pc::A_RDONLY, nullptr, "GAMES/DEMO", 0, "", 0,
         "C:\\KWODEMOS\\QENDEMO"},
        // A line that is not in the installer's own form is no record.
        {"longer than an install path", longPath.c_str(), 0, nullptr, nullptr, 'c', "", 0, "C:\\KWODEMOS\\QENDEMO"},
        {"a drive alone is no path", "C:\\", 0, nullptr, nullptr, 'c', "", 0, "C:\\KWODEMOS\\QENDEMO"},
        {"a letter and colon", "D:", 0, nullptr, nullptr, 'c', "", 0, "C:\\KWODEMOS\\QENDEMO"},
        {"no drive", "GAMES\\DEMO", 0, nullptr, nullptr, 'c', "", 0, "C:\\KWODEMOS\\QENDEMO"},
        {"an empty marker", "", 0, nullptr, nullptr, 'c', "", 0, "C:\\KWODEMOS\\QENDEMO"},
        {"a trailing backslash", "C:\\GAMES\\DEMO\\", 0, nullptr, "GAMES/DEMO", 'c', "", 0, "C:\\KWODEMOS\\QENDEMO"},
        {"the drive in lower case", "c:\\GAMES\\DEMO", 0, nullptr, "GAMES/DEMO", 'c', "", 0, "C:\\KWODEMOS\\QENDEMO"},
        {"a folder named ..", "C:\\GAMES\\DEMO\\..", 0, nullptr, "GAMES/DEMO", 'c', "", 0, "C:\\KWODEMOS\\QENDEMO"},
        {"a folder named .", "C:\\GAMES\\.\\DEMO", 0, nullptr, "GAMES/DEMO", 'c', "", 0, "C:\\KWODEMOS\\QENDEMO"},
        {"an empty folder name", "C:\\GAMES\\\\DEMO", 0, nullptr, "GAMES/DEMO", 'c', "", 0, "C:\\KWODEMOS\\QENDEMO"},
        {"a name of 9 characters", "C:\\GAMES\\DEMODEMOS", 0, nullptr, nullptr, 'c', "", 0, "C:\\KWODEMOS\\QENDEMO"},
        {"a blank", "C:\\MY GAMES", 0, nullptr, nullptr, 'c', "", 0, "C:\\KWODEMOS\\QENDEMO"},
        {"the floppy drive", "A:\\GAMES", 0, nullptr, nullptr, 'c', "", 0, "C:\\KWODEMOS\\QENDEMO"},
        {"the reserved name", "C:\\QEN.CD", 0, nullptr, nullptr, 'c', "", 0, "C:\\KWODEMOS\\QENDEMO"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        pc::Machine m(QuietMachine());
        for (const auto& [letter, bytes] : {std::pair{'C', row.onC}, std::pair{'E', row.onE}}) {
            const fs::path root = dir.path / std::string(1, letter);
            fs::create_directories(root);
            if (row.folder != nullptr) {
                std::string folder = row.folder;
                std::string pilot = "DEMO.KPL";
                std::string bytes = installtest::PilotFile();
                if (folder.back() == '-') {
                    folder.pop_back();
                    pilot.clear();
                } else if (folder.back() == '!') {
                    folder.pop_back();
                    bytes = "a pilot";
                } else if (folder.back() == '?') {
                    folder.pop_back();
                    bytes.assign(kPilotFileSize, 'x');
                    for (size_t i = 0; i < bytes.size(); i += 40) bytes.replace(i, 2, "\r\n");
                } else if (folder.size() > 4 && folder.compare(folder.size() - 4, 4, ".KPL") == 0) {
                    pilot = folder.substr(folder.rfind('/') + 1);
                    folder = folder.substr(0, folder.rfind('/'));
                }
                fs::create_directories(root / folder);
                if (!pilot.empty()) PutHostFile(root / folder / pilot, bytes);
                fs::copy_file(Cd(true, true) / "QENDEMO" / "READ.ME", root / folder / "READ.ME");
            }
            if (bytes != nullptr) PutHostFile(root / "QENDEMO.CD", bytes);
            m.dos().mount(letter, root.string(), pc::DriveKind::HardDisk);
        }
        m.dos().mount('D', Cd(true, true).string(), pc::DriveKind::Cd);
        if (row.cAttributes != 0) m.dos().setAttributes("C:\\QENDEMO.CD", row.cAttributes);
        CdDriveLetter = 'd';
        m.run([&] {
            EXPECT_EQ(FindInstallMarker(), row.drive);
            char line[kMarkerLineSize];
            ReadInstallMarker(line);
            EXPECT_EQ(std::string(line), row.line);
            EXPECT_EQ(IsDemoInstalled(), row.installed);
            char suggested[kMarkerLineSize];
            GetSuggestedInstallPath(suggested);
            EXPECT_EQ(std::string(suggested), row.suggested);
            return 0;
        });
    }
}

// Without a marker of an install the dialogs suggest the folder of the
// pending marker, the record of an install that stopped; one that is no
// record (empty, cut to the root, of a folder that is gone) does not count.
TEST_F(InstallMarker, TheSuggestedPathFollowsThePendingMarker) {
    struct Row {
        const char* what;
        const char* marker;   // none for no marker
        const char* pending;  // none for no pending marker
        std::string suggested;
    };
    const Row rows[] = {
        {"a pending marker alone", nullptr, "C:\\GAMES\\DEMO", "C:\\GAMES\\DEMO"},
        {"a marker of no install gives way", "C:\\OTHER", "C:\\GAMES\\DEMO", "C:\\GAMES\\DEMO"},
        {"a damaged marker and a pending one", "C:\\", "C:\\GAMES\\DEMO", "C:\\GAMES\\DEMO"},
        {"a pending marker of a folder that is gone", nullptr, "C:\\GONE", "C:\\KWODEMOS\\QENDEMO"},
        {"an empty pending marker", nullptr, "", "C:\\KWODEMOS\\QENDEMO"},
        {"a pending marker cut to the root", nullptr, "C:\\", "C:\\KWODEMOS\\QENDEMO"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchDir dir;
        pc::Machine m(QuietMachine());
        if (row.marker != nullptr) PutHostFile(dir.path / "QENDEMO.CD", row.marker);
        if (row.pending != nullptr) PutHostFile(dir.path / "QENDEMO.$$$", row.pending);
        // The folder of an install stopped before its first file.
        fs::create_directories(dir.path / "GAMES" / "DEMO");
        m.dos().mount('C', dir.path.string(), pc::DriveKind::HardDisk);
        m.run([&] {
            char suggested[kMarkerLineSize];
            GetSuggestedInstallPath(suggested);
            EXPECT_EQ(std::string(suggested), row.suggested);
            return 0;
        });
    }
}

}  // namespace
