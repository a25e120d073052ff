// Uninstalling the demo: only the directory the marker records goes, with
// its files, its data folders and the marker; every other path, an abort
// and a file that cannot be deleted leave things as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "setup/install/install.h"
#include "tests/install/installer_fixture.h"

namespace {

namespace fs = std::filesystem;
using installtest::Timed;
using installtest::Tree;
using installtest::RunOptions;
using installtest::RunResult;
using installtest::Timed;

// What stays of C: after a complete uninstall.
const std::vector<std::string> kAfterUninstall = {"KWODEMOS/", "KWODEMOS/BESIDE.TXT"};

class Uninstall : public installtest::InstallerFixture {
protected:
    // An installation in C:\KWODEMOS\QENDEMO with a data folder of each
    // kind (the CD's files), and a file beside it.
    void SetUp() override {
        InstallerFixture::SetUp();
        PutInstallation();
    }
    void PutInstallation() {
        PutMarker("C:\\KWODEMOS\\QENDEMO", true);
        installed = hd / "KWODEMOS" / "QENDEMO";
        const fs::path cd = Cd(true, true) / "QENDEMO";
        for (const char* file : {"READ.ME", "RESOURCE/INSTALL.PQD", "ASTREAM/A.WRK"}) {
            fs::create_directories((installed / file).parent_path());
            fs::copy_file(cd / file, installed / file, fs::copy_options::overwrite_existing);
        }
        PutHostFile(installed / "KALIX.INI", "KALIX.INI");
        PutHostFile(hd / "KWODEMOS" / "BESIDE.TXT", "beside");
    }

    fs::path installed;
};

// From the CD the menu just comes back; from the hard disk message 27
// follows and Exit Install ends the installer (nothing is installed any
// more, so it asks nothing).
TEST_F(Uninstall, TheRecordedFolderGoes) {
    const std::vector<std::string> keys = {"type i", "capture menu", "type u", "capture dialog", "key press Enter",
                                           "key press Enter", "capture after"};
    std::vector<std::string> fromCd = keys, fromHardDisk = keys;
    fromCd.push_back("type e");
    for (const char* k : {"key press Enter", "capture late", "type e"}) fromHardDisk.push_back(k);
    {
        SCOPED_TRACE("from the CD");
        RunOptions options;
        options.script = Timed(fromCd, 1500);
        const RunResult run = Run(options);
        EXPECT_EQ(run.at.at("dialog").group, UNINSTALL_HEADING);
        EXPECT_EQ(run.at.at("after").group, 0);
        EXPECT_EQ(run.at.at("after").hash, run.at.at("menu").hash);
        EXPECT_EQ(Tree(hd), kAfterUninstall);
        EXPECT_EQ(run.code, INST_RESULT_EXIT);
    }
    {
        SCOPED_TRACE("from the hard disk");
        installtest::ResetInstallerProgramState();
        PutInstallation();
        fs::create_directories(hd / "RUN" / "RESOURCE");
        fs::copy_file(Cd(true, true) / "QENDEMO" / "RESOURCE" / "INSTALL.PQD", hd / "RUN" / "RESOURCE" / "INSTALL.PQD");
        RunOptions options;
        options.cwd = "C:\\RUN";
        options.script = Timed(fromHardDisk, 1500);
        const RunResult run = Run(options);
        EXPECT_EQ(run.at.at("after").group, 27);
        EXPECT_EQ(run.at.count("late"), 0u) << "Exit Install ended the installer";
        EXPECT_EQ(run.code, INST_RESULT_EXIT);
        std::vector<std::string> expected = kAfterUninstall;
        for (const char* entry : {"RUN/", "RUN/RESOURCE/", "RUN/RESOURCE/INSTALL.PQD"}) expected.push_back(entry);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Tree(hd), expected);
    }
}

// Any path but the recorded one gives 12 and deletes nothing; so does the
// recorded one without a marker. The recorded one in other letter case, or
// with a trailing backslash, is the recorded one.
TEST_F(Uninstall, OnlyTheRecordedPath) {
    fs::create_directories(hd / "OTHER");
    PutHostFile(hd / "OTHER" / "O.TXT", "other");
    struct Row {
        const char* what;
        const char* typed;
        bool marker;
        int16_t result;
    };
    const Row rows[] = {
        {"a root", "C:\\", true, 12},
        {"the parent", "C:\\KWODEMOS\\QENDEMO\\..", true, 12},
        {"another folder", "C:\\OTHER", true, 12},
        {"a missing folder", "C:\\MISSING", true, 12},
        {"above the root", "C:\\KWODEMOS\\..\\..\\QENDEMO", true, 12},
        {"another drive", "E:\\KWODEMOS\\QENDEMO", true, 12},
        {"no marker", "C:\\KWODEMOS\\QENDEMO", false, 12},
        {"the recorded folder, written otherwise", "c:\\kwodemos\\QENDEMO\\", true, 0},
    };
    std::vector<int16_t> results;
    std::vector<std::vector<std::string>> trees;
    const std::vector<std::string> before = Tree(hd);
    RunBoxes(RunOptions{}, [&] {
        for (const Row& row : rows) {
            if (!row.marker) fs::rename(hd / "QENDEMO.CD", hd / "KEPT.CD");
            results.push_back(UninstallPath(row.typed, 0));
            if (!row.marker) fs::rename(hd / "KEPT.CD", hd / "QENDEMO.CD");
            trees.push_back(Tree(hd));
        }
        return 0;
    });
    ASSERT_EQ(results.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(results[i], rows[i].result);
        if (rows[i].result != 0) {
            EXPECT_EQ(trees[i], before);
        }
    }
    EXPECT_EQ(trees.back(), (std::vector<std::string>{"KWODEMOS/", "KWODEMOS/BESIDE.TXT", "OTHER/", "OTHER/O.TXT"}));
}

// CANCEL and YES at the question give 15, and before the first file goes
// the marker stays; a file that cannot be deleted gives 12 and keeps the
// folder, recorded by the pending marker once other files went.
TEST_F(Uninstall, AbortsAndWhatCannotBeDeleted) {
    const std::vector<std::string> before = Tree(hd);
    {
        SCOPED_TRACE("CANCEL");
        RunOptions options;
        options.script = "3s key press Tab\n3.5s type a\n";
        int16_t result = -1;
        RunBoxes(options, [&] {
            result = UninstallDemo(UNINSTALL_HEADING);
            return 0;
        });
        EXPECT_EQ(result, 15);
        EXPECT_EQ(Tree(hd), before);
    }
    {
        SCOPED_TRACE("YES at the question");
        installtest::ResetInstallerProgramState();
        RunOptions options;
        options.script = "3s key press Enter\n3.5s capture question\n4s type y\n";
        int16_t result = -1;
        const RunResult run = RunBoxes(options, [&] {
            while (XIoKeyWaiting() == 0) pc::idle();
            result = UninstallPath("C:\\KWODEMOS\\QENDEMO", 0);
            return 0;
        });
        EXPECT_EQ(run.at.at("question").choice, "Do you wish to abort");
        EXPECT_EQ(result, 15);
        EXPECT_EQ(Tree(hd), before);
    }
    {
        SCOPED_TRACE("a read-only file");
        installtest::ResetInstallerProgramState();
        int16_t result = -1;
        RunBoxes(RunOptions{}, [&] {
            machine->dos().setAttributes("C:\\KWODEMOS\\QENDEMO\\DEMO.KPL", pc::A_RDONLY);
            result = UninstallPath("C:\\KWODEMOS\\QENDEMO", 0);
            return 0;
        });
        // The rest went: an unfinished install, which the next Install
        // Demo fills and the next Uninstall Demo removes.
        EXPECT_EQ(result, 12);
        EXPECT_EQ(Tree(hd), (std::vector<std::string>{"KWODEMOS/", "KWODEMOS/BESIDE.TXT", "KWODEMOS/QENDEMO/",
                                                      "KWODEMOS/QENDEMO/DEMO.KPL", "QENDEMO.$$$"}));
    }
}

// Files the demo did not put into the folder stay there, with the folder;
// the demo's files and the marker go, and the player is told so (message
// 29 in place of the quiet end). A second uninstall finds no install.
TEST_F(Uninstall, FilesOfTheUsersKeepTheFolder) {
    PutHostFile(installed / "NOTES.TXT", "the player's notes");
    PutHostFile(installed / "RESOURCE" / "MINE.DAT", "the player's resource");
    PutHostFile(installed / "READ.ME", "the player's read-me");
    RunOptions options;
    options.script = Timed({"type i", "type u", "key press Enter", "key press Enter", "capture after", "key press Enter",
                            "type u", "key press Enter", "key press Enter", "capture again", "key press Enter",
                            "type e"},
                           1500);
    const RunResult run = Run(options);
    EXPECT_EQ(run.at.at("after").group, UNINSTALL_FOLDER_KEPT);
    EXPECT_EQ(run.at.at("again").group, 12);
    EXPECT_EQ(Tree(hd), (std::vector<std::string>{"KWODEMOS/", "KWODEMOS/BESIDE.TXT", "KWODEMOS/QENDEMO/",
                                                  "KWODEMOS/QENDEMO/NOTES.TXT", "KWODEMOS/QENDEMO/READ.ME",
                                                  "KWODEMOS/QENDEMO/RESOURCE/", "KWODEMOS/QENDEMO/RESOURCE/MINE.DAT"}));
    EXPECT_EQ(installtest::HostBytes(installed / "READ.ME"), "the player's read-me");
    EXPECT_EQ(run.code, INST_RESULT_EXIT);
}

// The minimum uninstall empties the data folders and takes the program's
// files, and keeps the folder, the pilots, the sound configuration and the
// marker; it has the same guards.
TEST_F(Uninstall, TheMinimumUninstallKeepsThePilots) {
    const fs::path cd = Cd(true, true, installtest::CdFiles::Full) / "QENDEMO";
    for (const char* file : {"KALIX.EXE", "TINY.FNT", "STRINGS.DAT", "VGA.PAC", "READ.ME", "RESOURCE/INSTALL.PQD"})
        fs::copy_file(cd / file, installed / file, fs::copy_options::overwrite_existing);
    for (const char* file : {"CDROM.CFG", "INSTALL.CFG"}) PutHostFile(installed / file, file);
    PutHostFile(installed / "B.KPL", installtest::PilotFile(true));
    fs::create_directories(hd / "OTHER");
    RunOptions options;
    options.cdFiles = installtest::CdFiles::Full;
    options.script = "3s capture dialog\n3.5s key press Enter\n4s key press Enter\n";
    int16_t guarded = -1, result = -1;
    const RunResult run = RunBoxes(options, [&] {
        guarded = UninstallPath("C:\\OTHER", 1);
        result = MinimumUninstall(MINIMUM_UNINSTALL_HEADING);
        return 0;
    });
    EXPECT_EQ(guarded, 12);
    EXPECT_EQ(run.at.at("dialog").group, MINIMUM_UNINSTALL_HEADING);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Tree(hd), (std::vector<std::string>{"KWODEMOS/", "KWODEMOS/BESIDE.TXT", "KWODEMOS/QENDEMO/",
                                                  "KWODEMOS/QENDEMO/B.KPL", "KWODEMOS/QENDEMO/DEMO.KPL",
                                                  "KWODEMOS/QENDEMO/KALIX.INI", "OTHER/", "QENDEMO.CD"}));
}

}  // namespace
