// Installing the demo: the path rules, the free space and the marker, the
// install run from the menu on the demo CD (copies, the sound set-up and
// the message), a failed or aborted install, a reinstall, and the two
// install kinds that have no button.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/front/startenv.h"
#include "lib/present/xinpattr.h"
#include "pc/dos.h"
#include "setup/install/install.h"
#include "setup/install/marker.h"
#include "tests/install/installer_fixture.h"

namespace {

namespace fs = std::filesystem;
using installtest::CdFiles;
using installtest::HostBytes;
using installtest::ModifiedAt;
using installtest::Timed;
using installtest::Tree;
using installtest::RunOptions;
using installtest::RunResult;
using installtest::Timed;

class Install : public installtest::InstallerFixture {
protected:
    fs::path CdFolder(CdFiles files = CdFiles::Installer) { return Cd(true, true, files) / "QENDEMO"; }
};

// ---------------------------------------------------------------- the path rules

// Each row: the marker (and the folders and files on C:), the path as
// typed, what the rules answer, and, when they let it pass, what the
// install of the demo's files answers and leaves on C:.
TEST_F(Install, ThePathRules) {
    const std::string fiftyThree = "C:\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDE";
    ASSERT_EQ(fiftyThree.size(), 53u);
    struct Row {
        const char* what;
        const char* marker;   // none for no marker
        const char* folders;  // made on C: beforehand, ";" between them
        const char* file;     // a file put on C: beforehand
        std::string typed;
        int16_t check;
        int16_t install;      // when the check passes
        const char* markerAfter;  // none: no marker on C: afterwards
        std::vector<std::string> cAfter;  // the tree of C:
        const char* pending = nullptr;    // the pending marker of an install that stopped
    };
    const Row rows[] = {
        {"a folder name of 9 characters", nullptr, "", nullptr, "C:\\GAMES\\NINECHARS", 7, 0, nullptr, {}},
        {"an extension of 8 passes, the stand-in's mkdir does not", nullptr, "", nullptr, "C:\\GAMES\\ABCD.EFGHIJKL", 0,
         7, nullptr, {}},
        {"a character DOS forbids", nullptr, "", nullptr, "C:\\GAMES\\A+B", 7, 0, nullptr, {}},
        {"a second drive typed after the first", nullptr, "", nullptr, "C:\\D:\\GAMES", 7, 0, nullptr, {}},
        {"a drive letter alone after the first", nullptr, "", nullptr, "C:\\GAMES\\D:", 7, 0, nullptr, {}},
        {"a blank", nullptr, "", nullptr, "C:\\MY GAMES", 7, 0, nullptr, {}},
        {"a wildcard", nullptr, "", nullptr, "C:\\GAMES\\DEMO*", 7, 0, nullptr, {}},
        {"every character a name may hold", nullptr, "", nullptr, "C:\\A1_-$~!#\\%&'()@^\\`{}", 0, 0,
         "C:\\A1_-$~!#\\%&'()@^\\`{}", {}},
        {"QEN.CD in the root", nullptr, "", nullptr, "C:\\QEN.CD", 16, 0, nullptr, {}},
        {"QEN.CD in any case", nullptr, "", nullptr, "e:\\Qen.cD", 16, 0, nullptr, {}},
        {"the recorded folder in other letter case", "C:\\GAMES\\DEMO", "GAMES/DEMO", "GAMES/DEMO/*",
         "c:\\games\\demo", 0, 0, "C:\\GAMES\\DEMO",
         {"GAMES/", "GAMES/DEMO/", "GAMES/DEMO/DEMO.KPL", "GAMES/DEMO/READ.ME", "QENDEMO.CD"}},
        {"another folder while the recorded one holds an install", "C:\\GAMES\\DEMO", "GAMES/DEMO", "GAMES/DEMO/*",
         "C:\\NEW", 13, 0, "C:\\GAMES\\DEMO",
         {"GAMES/", "GAMES/DEMO/", "GAMES/DEMO/DEMO.KPL", "GAMES/DEMO/READ.ME", "QENDEMO.CD"}},
        {"another folder while the recorded one is empty", "C:\\GAMES\\DEMO", "GAMES/DEMO", nullptr, "C:\\NEW", 0, 0,
         "C:\\NEW", {"GAMES/", "GAMES/DEMO/", "NEW/", "NEW/DEMO.KPL", "NEW/READ.ME", "QENDEMO.CD"}},
        {"another folder after the recorded one was deleted", "C:\\GAMES\\GONE", "", nullptr, "C:\\NEW", 0, 0,
         "C:\\NEW", {"NEW/", "NEW/DEMO.KPL", "NEW/READ.ME", "QENDEMO.CD"}},
        {"a root", nullptr, "", nullptr, "C:\\", 7, 0, nullptr, {}},
        {"53 characters", nullptr, "", nullptr, fiftyThree, 0, 0, fiftyThree.c_str(), {}},
        {"54 characters", nullptr, "", nullptr, fiftyThree + "F", 7, 0, nullptr, {}},
        {"above the root", nullptr, "", nullptr, "C:\\GAMES\\..\\..\\X", 7, 0, nullptr, {}},
        {"a way round", nullptr, "", nullptr, "C:\\GAMES\\.\\..\\DEMO\\", 0, 0, "C:\\DEMO",
         {"DEMO/", "DEMO/DEMO.KPL", "DEMO/READ.ME", "QENDEMO.CD"}},
        {"a foreign folder holding a file", nullptr, "TOOLS", "TOOLS/T.EXE", "C:\\TOOLS", 8, 0, nullptr,
         {"TOOLS/", "TOOLS/T.EXE"}},
        {"a foreign folder holding a folder", nullptr, "TOOLS/SUB", nullptr, "C:\\TOOLS", 8, 0, nullptr,
         {"TOOLS/", "TOOLS/SUB/"}},
        {"an empty folder", nullptr, "EMPTY", nullptr, "C:\\EMPTY", 0, 0, "C:\\EMPTY",
         {"EMPTY/", "EMPTY/DEMO.KPL", "EMPTY/READ.ME", "QENDEMO.CD"}},
        {"another folder while an unfinished install's folder exists", nullptr, "GAMES/DEMO", "GAMES/DEMO/DEMO.KPL",
         "C:\\NEW", 13, 0, nullptr, {"GAMES/", "GAMES/DEMO/", "GAMES/DEMO/DEMO.KPL", "QENDEMO.$$$"},
         "C:\\GAMES\\DEMO"},
        {"another folder after the unfinished one was deleted", nullptr, "", nullptr, "C:\\NEW", 0, 0, "C:\\NEW",
         {"NEW/", "NEW/DEMO.KPL", "NEW/READ.ME", "QENDEMO.CD"}, "C:\\GAMES\\GONE"},
        {"the recorded folder holding a file of the user's", "C:\\GAMES", "GAMES", "GAMES/SAVE.DAT", "C:\\GAMES", 8,
         0, "C:\\GAMES", {"GAMES/", "GAMES/SAVE.DAT", "QENDEMO.CD"}},
        {"the unfinished install's folder holding a file of the user's", nullptr, "GAMES", "GAMES/SAVE.DAT",
         "C:\\GAMES", 8, 0, nullptr, {"GAMES/", "GAMES/SAVE.DAT", "QENDEMO.$$$"}, "C:\\GAMES"},
        {"another folder while the recorded one holds nothing of the demo's", "C:\\GAMES", "GAMES",
         "GAMES/SAVE.DAT", "C:\\NEW", 0, 0, "C:\\NEW",
         {"GAMES/", "GAMES/SAVE.DAT", "NEW/", "NEW/DEMO.KPL", "NEW/READ.ME", "QENDEMO.CD"}},
        {"the unfinished install's folder is filled", nullptr, "GAMES/DEMO", "GAMES/DEMO/DEMO.KPL", "C:\\GAMES\\DEMO",
         0, 0, "C:\\GAMES\\DEMO", {"GAMES/", "GAMES/DEMO/", "GAMES/DEMO/DEMO.KPL", "GAMES/DEMO/READ.ME", "QENDEMO.CD"},
         "C:\\GAMES\\DEMO"},
    };
    std::vector<int16_t> checks, installs;
    std::vector<std::string> markers;
    std::vector<std::vector<std::string>> trees;
    RunBoxes(RunOptions{}, [&] {
        for (const Row& row : rows) {
            fs::remove_all(hd);
            fs::create_directories(hd);
            std::string folders = row.folders;
            for (size_t start = 0; start < folders.size();) {
                size_t end = folders.find(';', start);
                if (end == std::string::npos) end = folders.size();
                fs::create_directories(hd / folders.substr(start, end - start));
                start = end + 1;
            }
            // A pilot file is the CD's, as a stopped install leaves it.
            const bool pilot = row.file != nullptr && fs::path(row.file).extension() == ".KPL";
            // "FOLDER/*": an install there, the pilot file and the CD's read-me.
            const std::string file = row.file != nullptr ? row.file : "";
            if (file.size() > 2 && file.compare(file.size() - 2, 2, "/*") == 0) {
                const fs::path folder = hd / file.substr(0, file.size() - 2);
                PutHostFile(folder / "DEMO.KPL", installtest::PilotFile());
                PutHostFile(folder / "READ.ME", HostBytes(CdFolder() / "READ.ME"));
            } else if (row.file != nullptr) {
                PutHostFile(hd / row.file, pilot ? HostBytes(CdFolder() / "DEMO.KPL") : "a file");
            }
            if (row.marker != nullptr) PutHostFile(hd / "QENDEMO.CD", row.marker);
            if (row.pending != nullptr) PutHostFile(hd / "QENDEMO.$$$", row.pending);
            std::string path;
            const int16_t check = CanonicalDosPath(row.typed.c_str(), path) ? CheckInstallPath(path.c_str()) : 7;
            checks.push_back(check);
            installs.push_back(check == 0 ? InstallDemoFiles(path.c_str()) : -1);
            markers.push_back(HostBytes(hd / "QENDEMO.CD"));
            trees.push_back(Tree(hd));
        }
        return 0;
    });
    ASSERT_EQ(checks.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.what);
        EXPECT_EQ(checks[i], row.check);
        if (row.check == 0) {
            EXPECT_EQ(installs[i], row.install);
        }
        EXPECT_EQ(markers[i], row.markerAfter != nullptr ? row.markerAfter : "<none>");
        if (!row.cAfter.empty() || row.check != 0 || row.install != 0) {
            EXPECT_EQ(trees[i], row.cAfter);
        }
    }
}

// The free space of the path's drive against the requirement (whole
// clusters of 512 bytes), and where the marker goes.
TEST_F(Install, FreeSpaceAndTheMarkersDrive) {
    const fs::path e = scratch.path / "e";
    fs::create_directories(e);
    struct Row {
        const char* what;
        int64_t freeC, freeE;  // -1: E: is not there
        int16_t space;         // CheckFreeSpace(40000, C:\X)
        int16_t install;
        const char* markerOn;  // "c", "e" or none
    };
    // The install itself does not look at the space: only the marker needs
    // a drive with room.
    const Row rows[] = {
        {"40,448 bytes free", 40448, -1, 0, 0, "c"},
        {"39,936 bytes free", 39936, -1, 9, 0, "c"},
        {"C: at 2,048: the marker goes to E:", 2048, 1'000'000, 9, 0, "e"},
        {"no drive qualifies", 2048, -1, 9, 6, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        installtest::ResetInstallerProgramState();
        fs::remove_all(hd);
        fs::create_directories(hd);
        fs::remove(e / "QENDEMO.CD");
        RunOptions options;
        options.prepare = [&](pc::Machine& m) {
            if (row.freeE >= 0) {
                m.dos().mount('E', e.string(), pc::DriveKind::HardDisk);
                m.dos().setFreeSpace('E', row.freeE);
            }
            m.dos().setFreeSpace('C', row.freeC);
        };
        int16_t space = -1, install = -1;
        RunBoxes(options, [&] {
            space = CheckFreeSpace(40000, "C:\\X");
            install = InstallDemoFiles("C:\\X");
            return 0;
        });
        EXPECT_EQ(space, row.space);
        EXPECT_EQ(install, row.install);
        const std::string marker = row.markerOn == nullptr ? "<none>" : "C:\\X";
        const bool onE = row.markerOn != nullptr && row.markerOn[0] == 'e';
        EXPECT_EQ(HostBytes(hd / "QENDEMO.CD"), onE ? "<none>" : marker);
        EXPECT_EQ(HostBytes(e / "QENDEMO.CD"), onE ? marker : "<none>");
        if (row.install == 6) {
            EXPECT_TRUE(Tree(hd).empty()) << "no folder is left";
        }
    }
}

// The pending marker is written whole or not at all; the marker follows
// it, and a marker that records another path is replaced on its own drive.
TEST_F(Install, TheMarkerIsWrittenWholeOrNotAtAll) {
    int16_t failed = -1;
    char failedDrive = 1;
    RunBoxes(RunOptions{}, [&] {
        machine->dos().failNth('C', pc::DosFault::Close, 1);
        failed = PrepareInstallDirectory("C:\\GAMES\\DEMO", &failedDrive);
        return 0;
    });
    EXPECT_EQ(failed, 6);
    EXPECT_EQ(failedDrive, 0);
    EXPECT_FALSE(fs::exists(hd / "QENDEMO.CD"));
    EXPECT_FALSE(fs::exists(hd / "QENDEMO.$$$"));

    installtest::ResetInstallerProgramState();
    fs::remove_all(hd);
    fs::create_directories(hd);
    const fs::path e = scratch.path / "e";
    fs::create_directories(e);
    PutHostFile(e / "QENDEMO.CD", "E:\\OLD");
    RunOptions options;
    options.prepare = [&](pc::Machine& m) { m.dos().mount('E', e.string(), pc::DriveKind::HardDisk); };
    int16_t prepared = -1, placed = -1;
    char drive = 0;
    std::string markerBefore, pendingBefore;
    RunBoxes(options, [&] {
        prepared = PrepareInstallDirectory("C:\\NEW", &drive);
        markerBefore = HostBytes(e / "QENDEMO.CD");
        pendingBefore = HostBytes(e / "QENDEMO.$$$");
        placed = PlaceInstallMarker(drive);
        return 0;
    });
    EXPECT_EQ(prepared, 0);
    EXPECT_EQ(drive, 'E');
    EXPECT_EQ(markerBefore, "E:\\OLD") << "the marker stays until the files are in place";
    EXPECT_EQ(pendingBefore, "C:\\NEW");
    EXPECT_EQ(placed, 0);
    EXPECT_EQ(HostBytes(e / "QENDEMO.CD"), "C:\\NEW");
    EXPECT_FALSE(fs::exists(e / "QENDEMO.$$$"));
    EXPECT_FALSE(fs::exists(hd / "QENDEMO.CD"));
}

// ---------------------------------------------------------------- install runs from the menu

// The default path: CONTINUE in the dialog as it opens copies the pilot and
// the read-me with their dates, the set-up (no key: yes after 10 s) writes
// KALIX.INI, and message 17 follows.
TEST_F(Install, TheDefaultPathInstallsAndRunsTheSetUp) {
    RunOptions options;
    options.script = Timed({"type i", "capture dialog", "key press Enter", "key press Enter"}, 500) +
                     "18s capture done\n18.5s key press Enter\n19s type e\n19.5s capture prompt\n20s type e\n";
    const RunResult run = Run(options);
    EXPECT_EQ(run.code, INST_RESULT_EXIT);
    EXPECT_EQ(run.at.at("dialog").group, INSTALL_KIND_DEMO) << "the heading of Install Demo";
    EXPECT_EQ(HostBytes(hd / "QENDEMO.CD"), "C:\\KWODEMOS\\QENDEMO");
    const fs::path installed = hd / "KWODEMOS" / "QENDEMO";
    for (const char* name : {"DEMO.KPL", "READ.ME"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(HostBytes(installed / name), HostBytes(CdFolder() / name));
        EXPECT_EQ(ModifiedAt(installed / name), ModifiedAt(CdFolder() / name) / 2 * 2);
    }
    EXPECT_TRUE(fs::exists(installed / "KALIX.INI"));
    EXPECT_EQ(run.spawnLog, std::vector<std::string>{"kalix.exe kalix.exe .;C:\\KWODEMOS\\QENDEMO kalix.exe "
                                                      "C:\\KWODEMOS\\QENDEMO\\kalix.ini"});
    EXPECT_EQ(run.at.at("done").group, 17);
    // Installed now: Exit Install asks whether to play.
    EXPECT_EQ(run.at.at("prompt").choice, "Do you want to play Vornax CD Demo");
}

// The CD's drive typed into the field behind the chosen C:\: the path is
// refused as invalid (message 7) before anything is made on either drive.
TEST_F(Install, ADriveTypedIntoTheFieldIsAnInvalidPath) {
    std::vector<std::string> keys = {"type i"};
    for (int n = 0; n < 16; ++n) keys.push_back("key press Backspace");  // KWODEMOS\QENDEMO
    for (const char* k : {"type D", "type :", "type \\", "type G", "type A", "type M", "type E", "type S",
                          "capture typed", "key press Enter", "key press Enter", "capture message",
                          "key press Enter", "type e"})
        keys.push_back(k);
    RunOptions options;
    options.script = Timed(keys, 300);
    const std::vector<std::string> cd = Tree(CdFolder());
    const RunResult run = Run(options);
    EXPECT_EQ(run.at.at("typed").group, INSTALL_KIND_DEMO) << "the path dialog";
    EXPECT_EQ(run.at.at("message").group, 7);
    EXPECT_TRUE(Tree(hd).empty()) << testing::PrintToString(Tree(hd));
    EXPECT_EQ(Tree(CdFolder()), cd);
    EXPECT_TRUE(run.spawnLog.empty()) << "no sound set-up";
    EXPECT_EQ(run.code, INST_RESULT_EXIT);
}

// A full disk: the k-th write on C: fails (the marker's, then each file's).
// The install says so and leaves no folder, file or marker.
TEST_F(Install, AFullDiskLeavesNothingBehind) {
    struct Row {
        uint32_t k;
        int16_t group;
    };
    for (const Row& row : {Row{1, 6}, Row{2, 9}, Row{3, 9}}) {
        SCOPED_TRACE(row.k);
        installtest::ResetInstallerProgramState();
        fs::remove_all(hd);
        fs::create_directories(hd);
        RunOptions options;
        options.prepare = [&](pc::Machine& m) { m.dos().failNth('C', pc::DosFault::Write, row.k); };
        options.script = Timed({"type i", "key press Enter", "key press Enter", "capture message", "key press Enter",
                                "type e"}, 1000);
        const RunResult run = Run(options);
        EXPECT_EQ(run.at.at("message").group, row.group);
        EXPECT_TRUE(Tree(hd).empty()) << testing::PrintToString(Tree(hd));
        EXPECT_TRUE(run.spawnLog.empty()) << "no sound set-up";
        EXPECT_EQ(run.code, INST_RESULT_EXIT);
    }
}

// A key during the copy and YES: message 11; what was copied stays, with
// the pending marker in place of the marker, and Uninstall Demo removes it.
TEST_F(Install, AnAbortKeepsWhatWasCopiedForTheUninstall) {
    RunOptions options;
    // The CD slows down to 4 KB a second once the installer is up: the
    // looks at the CD take about two seconds, then the pilot file one.
    options.onCapture = [&](const std::string& name) {
        if (name == "slow") machine->dos().setCdSpeed('D', pc::CdSpeed{4096, 0, 0});
        if (name == "fast") machine->dos().setCdSpeed('D', pc::Dos::kFastCd);
    };
    options.script =
        "3s type i\n3.5s key press Enter\n3.9s capture slow\n4s key press Enter\n6.6s key press X\n"
        "9s capture question\n9.2s type y\n10s capture aborted\n10.2s key press Enter\n10.5s capture fast\n"
        "11s capture kept\n11.5s type u\n12s capture uninstall\n12.5s key press Enter\n13s key press Enter\n"
        "14s capture gone\n14.5s type e\n";
    std::vector<std::string> kept;
    const auto note = options.onCapture;
    options.onCapture = [&](const std::string& name) {
        note(name);
        if (name == "kept") kept = Tree(hd);
    };
    const RunResult run = Run(options);
    EXPECT_EQ(run.at.at("question").choice, "Do you wish to abort");
    EXPECT_EQ(run.at.at("aborted").group, 11);
    EXPECT_EQ(kept, (std::vector<std::string>{"KWODEMOS/", "KWODEMOS/QENDEMO/", "KWODEMOS/QENDEMO/DEMO.KPL",
                                              "QENDEMO.$$$"}))
        << "an unfinished install has no marker";
    EXPECT_EQ(run.at.at("uninstall").group, UNINSTALL_HEADING);
    EXPECT_EQ(run.at.at("gone").group, 0) << "from the CD no message follows";
    EXPECT_EQ(Tree(hd), std::vector<std::string>{"KWODEMOS/"});
    EXPECT_EQ(run.code, INST_RESULT_EXIT);
}

// C: takes no more changes from the second write of an install on (the
// pilot's copy): message 9, and what the stop left (the folder, the copy's
// temporary file and the pending marker) is no install: the next start
// goes to the menu without offering PLAY. Install Demo into the folder then
// finishes the install and clears the rest; Uninstall Demo removes it all.
TEST_F(Install, AnInstallStoppedByTheDriveIsNoInstallAndIsCleared) {
    const std::vector<std::string> stopped = {"KWODEMOS/", "KWODEMOS/QENDEMO/", "KWODEMOS/QENDEMO/ORVINST.$$$",
                                              "QENDEMO.$$$"};
    struct Row {
        const char* what;
        std::string script;  // the run after the stop
        int16_t group;       // its message
        std::vector<std::string> after;
    };
    const Row rows[] = {
        {"Install Demo", Timed({"capture start", "type i", "key press Enter", "key press Enter"}, 500) +
                             "18s capture message\n18.5s key press Enter\n19s type e\n19.5s capture exit\n20s type e\n",
         17,
         {"KWODEMOS/", "KWODEMOS/QENDEMO/", "KWODEMOS/QENDEMO/DEMO.KPL", "KWODEMOS/QENDEMO/KALIX.INI",
          "KWODEMOS/QENDEMO/READ.ME", "QENDEMO.CD"}},
        {"Uninstall Demo", Timed({"capture start", "type u", "key press Enter", "key press Enter", "capture message",
                                  "type e", "capture exit"}, 500),
         0,
         {"KWODEMOS/"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        installtest::ResetInstallerProgramState();
        fs::remove_all(hd);
        fs::create_directories(hd);
        RunOptions options;
        options.script = "3s type i\n3.5s key press Enter\n3.9s fail C write 2 crash\n4s key press Enter\n"
                         "6s capture message\n6.5s key press Enter\n7s type e\n";
        const RunResult first = Run(options);
        EXPECT_EQ(first.at.at("message").group, 9);
        EXPECT_EQ(Tree(hd), stopped);
        EXPECT_EQ(HostBytes(hd / "QENDEMO.$$$"), "C:\\KWODEMOS\\QENDEMO");

        installtest::ResetInstallerProgramState();
        options.script = row.script;
        const RunResult next = Run(options);
        EXPECT_EQ(next.at.at("start").choice, "") << "the menu, no question whether to play";
        EXPECT_EQ(next.at.at("message").group, row.group);
        EXPECT_EQ(Tree(hd), row.after);
        if (row.group == 17) {
            EXPECT_EQ(HostBytes(hd / "QENDEMO.CD"), "C:\\KWODEMOS\\QENDEMO");
            EXPECT_EQ(next.at.at("exit").choice, "Do you want to play Vornax CD Demo");
        }
        EXPECT_EQ(next.code, INST_RESULT_EXIT);
    }
}

// An install stopped by the drive at its third write (READ.ME's copy),
// then a retry into the folder on a full disk (its first write refused):
// the pending marker, the only record of the unfinished install, outlives
// the failed retry as it was, so that the next Install Demo finishes the
// install and Uninstall Demo then leaves nothing of it on C:.
TEST_F(Install, AFailedRetryKeepsTheUnfinishedInstallsRecord) {
    const std::string stop = "3s type i\n3.5s key press Enter\n3.9s fail C write 3 crash\n4s key press Enter\n"
                             "6s capture message\n6.5s key press Enter\n7s type e\n";
    const std::string full = "3s type i\n3.5s key press Enter\n3.9s fail C write 1\n4s key press Enter\n"
                             "6s capture message\n6.5s key press Enter\n7s type e\n";
    const std::string finish = Timed({"type i", "key press Enter", "key press Enter"}, 500) +
                               "18s capture message\n18.5s key press Enter\n19s capture installed\n19.5s type u\n"
                               "20s key press Enter\n20.5s key press Enter\n21.5s capture gone\n22s type e\n";
    struct Step {
        const char* what;
        std::string script;
        int16_t group;
        std::vector<std::string> after;
    };
    const std::vector<std::string> unfinished = {"KWODEMOS/", "KWODEMOS/QENDEMO/", "KWODEMOS/QENDEMO/DEMO.KPL",
                                                 "QENDEMO.$$$"};
    const Step steps[] = {
        {"stopped at READ.ME", stop, 9,
         {"KWODEMOS/", "KWODEMOS/QENDEMO/", "KWODEMOS/QENDEMO/DEMO.KPL", "KWODEMOS/QENDEMO/ORVINST.$$$",
          "QENDEMO.$$$"}},
        {"a retry on a full disk", full, 9, unfinished},
        {"Install Demo, then Uninstall Demo", finish, 17, {"KWODEMOS/"}},
    };
    std::vector<std::string> installed;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        installtest::ResetInstallerProgramState();
        RunOptions options;
        options.script = step.script;
        options.onCapture = [&](const std::string& name) {
            if (name == "installed") installed = Tree(hd);
        };
        const RunResult run = Run(options);
        EXPECT_EQ(run.at.at("message").group, step.group);
        EXPECT_EQ(Tree(hd), step.after) << "the parent folder that every uninstall keeps, and nothing else";
        if (step.group == 9) {
            EXPECT_EQ(HostBytes(hd / "QENDEMO.$$$"), "C:\\KWODEMOS\\QENDEMO");
        }
        EXPECT_EQ(run.code, INST_RESULT_EXIT);
    }
    EXPECT_EQ(installed, (std::vector<std::string>{"KWODEMOS/", "KWODEMOS/QENDEMO/", "KWODEMOS/QENDEMO/DEMO.KPL",
                                                   "KWODEMOS/QENDEMO/KALIX.INI", "KWODEMOS/QENDEMO/READ.ME",
                                                   "QENDEMO.CD"}));
}

// A reinstall into the recorded folder that the drive stops at any rename
// (the marker's, a replaced file's, or the new file's into place) leaves
// either the whole file set with its marker, which the next start offers
// to play, or an unfinished install, which it does not offer and which
// Install Demo then finishes.
TEST_F(Install, AReinstallStoppedByTheDriveIsWholeOrUnfinished) {
    const fs::path installed = hd / "KWODEMOS" / "QENDEMO";
    int offered = 0, unfinished = 0;
    for (uint32_t k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        installtest::ResetInstallerProgramState();
        fs::remove_all(hd);
        fs::create_directories(hd);
        PutMarker("C:\\KWODEMOS\\QENDEMO", true);
        RunOptions options;
        options.script = "3s type i\n3.5s type i\n4s key press Enter\n4.4s fail C rename " + std::to_string(k) +
                         " crash\n4.5s key press Enter\n7s capture message\n7.5s key press Enter\n8s type e\n"
                         "8.5s type e\n";
        const RunResult stopped = Run(options);
        EXPECT_NE(stopped.at.at("message").group, 0) << "the stop is reported";
        EXPECT_EQ(stopped.code, INST_RESULT_EXIT);

        installtest::ResetInstallerProgramState();
        options.script = "3s capture start\n3.5s type e\n4s type e\n";
        const RunResult next = Run(options);
        if (next.at.at("start").choice == "Do you want to play Vornax CD Demo") {
            ++offered;
            EXPECT_EQ(HostBytes(hd / "QENDEMO.CD"), "C:\\KWODEMOS\\QENDEMO");
            EXPECT_EQ(HostBytes(installed / "DEMO.KPL"), installtest::PilotFile());
            const std::string readMe = HostBytes(installed / "READ.ME");
            EXPECT_EQ(readMe, HostBytes(CdFolder() / "READ.ME"));
            continue;
        }
        ++unfinished;
        EXPECT_EQ(next.at.at("start").choice, "");
        EXPECT_FALSE(fs::exists(hd / "QENDEMO.CD"));
        EXPECT_EQ(HostBytes(hd / "QENDEMO.$$$"), "C:\\KWODEMOS\\QENDEMO");
        installtest::ResetInstallerProgramState();
        options.script = Timed({"type i", "key press Enter", "key press Enter"}, 500) +
                         "18s capture message\n18.5s key press Enter\n19s type e\n19.5s type e\n";
        const RunResult finish = Run(options);
        EXPECT_EQ(finish.at.at("message").group, 17);
        EXPECT_EQ(Tree(hd), (std::vector<std::string>{"KWODEMOS/", "KWODEMOS/QENDEMO/", "KWODEMOS/QENDEMO/DEMO.KPL",
                                                      "KWODEMOS/QENDEMO/KALIX.INI", "KWODEMOS/QENDEMO/READ.ME",
                                                      "QENDEMO.CD"}));
        EXPECT_EQ(HostBytes(installed / "DEMO.KPL"), installtest::PilotFile());
        EXPECT_EQ(HostBytes(installed / "READ.ME"), HostBytes(CdFolder() / "READ.ME"));
    }
    EXPECT_GT(unfinished, 0) << "a stop while the files were replaced";
    EXPECT_GT(offered, 0) << "a stop after the marker was back";
}

// Installing again into the recorded folder keeps the player's pilot and
// puts back the rest (a sound set-up the player deleted, the read-me).
TEST_F(Install, AReinstallKeepsTheChangedPilot) {
    PutMarker("C:\\KWODEMOS\\QENDEMO", true);
    const fs::path installed = hd / "KWODEMOS" / "QENDEMO";
    PutHostFile(installed / "DEMO.KPL", installtest::PilotFile(true));
    fs::remove(installed / "KALIX.INI");
    RunOptions options;
    // Without its sound set-up the install is not offered to play: the start
    // says that the set-up is missing, and Install Demo suggests the folder.
    options.script = Timed({"key press Enter", "type i", "key press Enter", "key press Enter"}, 500) +
                     "18s capture done\n18.5s key press Enter\n19s type e\n19.5s type e\n";
    const RunResult run = Run(options);
    EXPECT_EQ(run.at.at("done").group, 17);
    EXPECT_EQ(HostBytes(installed / "DEMO.KPL"), installtest::PilotFile(true));
    EXPECT_EQ(HostBytes(installed / "READ.ME"), HostBytes(CdFolder() / "READ.ME"));
    EXPECT_TRUE(fs::exists(installed / "KALIX.INI"));
    EXPECT_EQ(HostBytes(hd / "QENDEMO.CD"), "C:\\KWODEMOS\\QENDEMO");

    // Its read-me deleted by the player, the recorded folder is still the
    // install: Install Demo puts the read-me back and keeps the pilot.
    fs::remove(installed / "READ.ME");
    int16_t group = -1;
    RunBoxes(RunOptions{}, [&] {
        group = InstallQuietly(INSTALL_KIND_DEMO, "C:\\KWODEMOS\\QENDEMO").group;
        return 0;
    });
    EXPECT_EQ(group, 17);
    EXPECT_EQ(HostBytes(installed / "READ.ME"), HostBytes(CdFolder() / "READ.ME"));
    EXPECT_EQ(HostBytes(installed / "DEMO.KPL"), installtest::PilotFile(true));
}

TEST_F(Install, InstallDemoNeedsTheInstallerOnTheCd) {
    fs::create_directories(hd / "QENDEMO" / "RESOURCE");
    fs::copy_file(CdFolder() / "RESOURCE" / "INSTALL.PQD", hd / "QENDEMO" / "RESOURCE" / "INSTALL.PQD");
    RunOptions options;
    options.cwd = "C:\\QENDEMO";
    options.script = Timed({"type i", "capture message", "key press Enter", "type e"}, 500);
    const RunResult run = Run(options);
    EXPECT_EQ(run.at.at("message").group, 18);
    EXPECT_EQ(run.code, INST_RESULT_EXIT);
    EXPECT_FALSE(fs::exists(hd / "QENDEMO.CD"));
}

// ---------------------------------------------------------------- kinds 2 and 3

// The handlers of the two kinds without a button, on the whole demo CD, into
// the recorded folder (which holds a CDROM.CFG): the data folders made and
// filled, the programs and data copied, cdrom.cfg deleted, install.cfg
// written with the kind the game then reads.
TEST_F(Install, TheRecommendedAndMaximumInstalls) {
    struct Row {
        int16_t kind;
        XInputTickFn handler;
        const char* config;
        uint8_t gameKind;
    };
    const Row rows[] = {{INSTALL_KIND_RECOMMENDED, OnRecommendedInstall, "1\r\n", 1},
                        {INSTALL_KIND_MAXIMUM, OnMaximumInstall, "2\r\n", 2}};
    const fs::path cd = CdFolder(CdFiles::Full);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        installtest::ResetInstallerProgramState();
        fs::remove_all(hd);
        fs::create_directories(hd);
        PutMarker("C:\\GAMES\\FULL", true);
        const fs::path installed = hd / "GAMES" / "FULL";
        fs::copy_file(cd / "DEMO.KPL", installed / "DEMO.KPL", fs::copy_options::overwrite_existing);
        fs::copy_file(cd / "READ.ME", installed / "READ.ME", fs::copy_options::overwrite_existing);
        PutHostFile(installed / "CDROM.CFG", "cd");
        RunOptions options;
        options.cdFiles = CdFiles::Full;
        options.prepare = [](pc::Machine& m) {
            m.dos().setCdSpeed('D', pc::Dos::kFastCd);
            m.dos().setFreeSpace('C', 200'000'000);
        };
        options.script = Timed({"capture dialog", "key press Enter", "key press Enter"}, 500) +
                         "16s capture done\n16.5s key press Enter\n";
        uint8_t gameKind = 0;
        const RunResult run = RunBoxes(options, [&] {
            RunningFromCd = 1;
            XRect r{};
            XRectSet(&r, 0, 0, 10, 10);
            XInputNode* item = XBtnPushCreate(nullptr, &r, 0, nullptr, "", row.kind);
            XInpAttrSetActivated(item);
            row.handler(item, 0);
            XInputDestroyTree(item);
            pc::chdir("C:\\GAMES\\FULL");
            unsigned drives = 0;
            pc::dosSetDrive(3, &drives);
            gameKind = ReadInstallConfig();
            return 0;
        });
        EXPECT_EQ(run.at.at("dialog").group, row.kind);
        EXPECT_EQ(run.at.at("done").group, 17);
        const int folders = row.kind == INSTALL_KIND_MAXIMUM ? 7 : 6;
        const char* const names[] = {"RESOURCE", "MISSION", "CP320", "CP640", "RES320", "RES640", "ASTREAM"};
        for (int k = 0; k < 7; ++k) {
            SCOPED_TRACE(names[k]);
            if (k < folders) {
                EXPECT_EQ(Tree(installed / names[k]), Tree(cd / names[k]));
                EXPECT_FALSE(Tree(installed / names[k]).empty());
            } else {
                EXPECT_FALSE(fs::exists(installed / names[k]));
            }
        }
        for (const char* name : {"KALIX.EXE", "TINY.FNT", "MICRO64.FNT", "STRINGS.DAT", "VGA.PAC", "DEMO.KPL",
                                 "READ.ME"}) {
            EXPECT_EQ(HostBytes(installed / name), HostBytes(cd / name)) << name;
        }
        EXPECT_FALSE(fs::exists(installed / "CDROM.CFG"));
        EXPECT_EQ(HostBytes(installed / "INSTALL.CFG"), row.config);
        EXPECT_EQ(gameKind, row.gameKind);
        EXPECT_TRUE(fs::exists(installed / "KALIX.INI"));
    }
}

// The CD taken out at each of its reads during Install Demo: the player is
// asked for it, never told that the hard disk is full. FAIL takes back what
// was copied and says so (30, the disk as it was), unless the copies were
// all in place already, when the install is recorded and the sound set-up
// says that it did not finish; RETRY with the CD back goes on to a whole
// install.

TEST_F(Install, TheCdOutDuringTheInstallIsAskedFor) {
    installtest::CdPromptAnswer& cd = installtest::TheCdPromptAnswer();
    RunOptions options;
    options.tickLimit = 250 * 3600;
    const std::string path = "C:\\KWODEMOS\\QENDEMO";
    const fs::path folder = hd / "KWODEMOS" / "QENDEMO";
    int failed = 0, retried = 0;
    const RunResult run = RunBoxes(options, [&] {
        RunningFromCd = 1;
        CdDriveLetter = 'd';
        cd.machine = machine;
        SetCdPrompt(installtest::AnswerTheCdPrompt);
        const uint32_t first = machine->dos().faultCalls('D', pc::DosFault::CdRead);
        EXPECT_EQ(InstallQuietly(INSTALL_KIND_DEMO, path.c_str()).group, 17);
        const uint32_t reads = machine->dos().faultCalls('D', pc::DosFault::CdRead) - first;
        for (uint32_t k = 1; k <= reads; ++k) {
            for (const bool retry : {false, true}) {
                SCOPED_TRACE("the CD out at read " + std::to_string(k) + (retry ? ", RETRY" : ", FAIL"));
                fs::remove_all(hd);
                fs::create_directories(hd);
                ResetFileOpsState();
                cd.asked = 0;
                cd.retry = retry;
                machine->dos().failNth('D', pc::DosFault::CdRead, k);
                const InstallOutcome outcome = InstallQuietly(INSTALL_KIND_DEMO, path.c_str());
                machine->dos().failNth('D', pc::DosFault::CdRead, 0);
                machine->dos().setMedium('D', true);
                // Asked for once, unless the CD went out under the sound
                // set-up program itself (loading its bundle), which then did
                // not finish, and says so.
                const bool setupsOwnRead = cd.asked == 0 && outcome.group == 0 && outcome.setup == SOUND_SETUP_FAILED;
                if (!setupsOwnRead) {
                    EXPECT_EQ(cd.asked, 1) << "asked for the CD once";
                }
                const bool whole = HostBytes(hd / "QENDEMO.CD") == path &&
                                   HostBytes(folder / "READ.ME") == HostBytes(CdFolder() / "READ.ME") &&
                                   HostBytes(folder / "DEMO.KPL") == HostBytes(CdFolder() / "DEMO.KPL");
                if (retry && !setupsOwnRead) {
                    ++retried;
                    EXPECT_EQ(outcome.group, 17);
                    EXPECT_TRUE(whole && fs::exists(folder / "KALIX.INI"));
                } else if (outcome.group == INSTALL_NO_CD) {
                    ++failed;
                    EXPECT_TRUE(Tree(hd).empty()) << testing::PrintToString(Tree(hd));
                } else {
                    EXPECT_EQ(outcome.group, 0);
                    EXPECT_EQ(outcome.setup, SOUND_SETUP_FAILED);
                    EXPECT_TRUE(whole) << "recorded only once whole";
                    EXPECT_FALSE(fs::exists(folder / "KALIX.INI"));
                }
                if (HasFailure()) return 0;
            }
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0);
    EXPECT_GT(failed, 2) << "the CD out during the copies";
    EXPECT_GT(retried, 2);
}

}  // namespace
