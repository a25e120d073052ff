// Uninstalling the demo: only the directory the marker records goes, with
// its files, its data folders and the marker; every other path, an abort
// and a file that cannot be deleted leave things as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "setup/install/dialog.h"
#include "setup/install/install.h"
#include "setup/install/marker.h"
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
// the marker stays. A read-only file of the demo's is found before anything
// is deleted: 33 names it and the install stays whole and recorded. A file
// whose delete is refused after others went gives 34 naming it, and the
// folder stays recorded by the pending marker, which the next uninstall
// finishes.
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
        // The question comes at the first file, once the folder's files
        // were told apart from the CD's.
        options.script = "3s key press Enter\n6s capture question\n6.5s type y\n";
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
        EXPECT_EQ(result, UNINSTALL_NOTHING_DELETED);
        EXPECT_STREQ(MessageSubject(), "C:\\KWODEMOS\\QENDEMO\\DEMO.KPL");
        EXPECT_EQ(Tree(hd), before);
    }
    {
        SCOPED_TRACE("a delete refused after others");
        installtest::ResetInstallerProgramState();
        int16_t result = -1, again = -1;
        std::vector<std::string> stopped;
        RunBoxes(RunOptions{}, [&] {
            machine->dos().failNth('C', pc::DosFault::Delete, 2);
            result = UninstallPath("C:\\KWODEMOS\\QENDEMO", 0);
            stopped = Tree(hd);
            again = UninstallPath("C:\\KWODEMOS\\QENDEMO", 0);
            return 0;
        });
        EXPECT_EQ(result, UNINSTALL_UNFINISHED);
        EXPECT_NE(std::string(MessageSubject()).find("C:\\KWODEMOS\\QENDEMO\\"), std::string::npos);
        EXPECT_NE(std::find(stopped.begin(), stopped.end(), "QENDEMO.$$$"), stopped.end()) << "still recorded";
        EXPECT_EQ(again, 0);
        EXPECT_EQ(Tree(hd), kAfterUninstall);
    }
}

// Files the demo did not put into the folder stay there, with the folder;
// the demo's files and the marker go, and the player is told so (message
// 29 in place of the quiet end). A second uninstall finds no install.
TEST_F(Uninstall, FilesOfTheUsersKeepTheFolder) {
    PutHostFile(installed / "NOTES.TXT", "the player's notes");
    PutHostFile(installed / "RESOURCE" / "MINE.DAT", "the player's resource");
    PutHostFile(installed / "NOTES.OLD", "another program's notes, kept under a pilot copy's name");
    RunOptions options;
    options.script = Timed({"type i", "type u", "key press Enter", "key press Enter", "capture after", "key press Enter",
                            "type u", "key press Enter", "key press Enter", "capture again", "key press Enter",
                            "type e"},
                           1500);
    const RunResult run = Run(options);
    EXPECT_EQ(run.at.at("after").group, UNINSTALL_FOLDER_KEPT);
    EXPECT_EQ(run.at.at("again").group, 12);
    EXPECT_EQ(Tree(hd), (std::vector<std::string>{"KWODEMOS/", "KWODEMOS/BESIDE.TXT", "KWODEMOS/QENDEMO/",
                                                  "KWODEMOS/QENDEMO/NOTES.OLD", "KWODEMOS/QENDEMO/NOTES.TXT",
                                                  "KWODEMOS/QENDEMO/RESOURCE/", "KWODEMOS/QENDEMO/RESOURCE/MINE.DAT"}));
    EXPECT_EQ(run.code, INST_RESULT_EXIT);
}

// A record that names no install: the marker of a folder that never held
// the demo, or of one holding the user's files with a copy of a pilot file,
// goes alone with message 32, and nothing in the folder changes; the
// pending marker of a folder that holds nothing of the demo's likewise.
TEST_F(Uninstall, ARecordOfNoInstallGoesAlone) {
    struct Row {
        const char* what;
        const char* record;  // the file in C:'s root
        std::vector<std::string> files;  // below C:\GAMES
    };
    const Row rows[] = {
        {"a hand-made marker of a folder that never held the demo", "QENDEMO.CD", {"SAVE.DAT"}},
        {"a marker of the user's folder with a pilot file's copy", "QENDEMO.CD",
         {"SAVE.DAT", "READ.ME", "KALIX.INI", "ACE.KPL", "RESOURCE/R.DAT"}},
        {"a pending marker of the user's folder", "QENDEMO.$$$", {"SAVE.DAT", "KALIX.INI"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        installtest::ResetInstallerProgramState();
        fs::remove_all(hd);
        fs::create_directories(hd);
        for (const std::string& file : row.files)
            PutHostFile(hd / "GAMES" / file, file == "ACE.KPL" ? installtest::PilotFile(true) : "the user's " + file);
        PutHostFile(hd / row.record, "C:\\GAMES");
        const std::vector<std::string> folder = Tree(hd / "GAMES");
        int16_t result = -1, installed = -1;
        RunBoxes(RunOptions{}, [&] {
            installed = IsDemoInstalled();
            result = UninstallPath("C:\\GAMES", 0);
            return 0;
        });
        EXPECT_EQ(installed, 0) << "no install: no PLAY, no sound set-up";
        EXPECT_EQ(result, UNINSTALL_NO_INSTALL_THERE);
        EXPECT_FALSE(fs::exists(hd / row.record));
        EXPECT_EQ(Tree(hd / "GAMES"), folder);
        EXPECT_EQ(installtest::HostBytes(hd / "GAMES" / "SAVE.DAT"), "the user's SAVE.DAT");
    }
}

// The CD taken out at the menu: Uninstall Demo asks for it; FAIL ends with
// message 31 and nothing deleted; with the CD back, RETRY goes on and the
// install goes.
TEST_F(Uninstall, TheCdOutAsksForItAndChangesNothing) {
    const std::vector<std::string> before = Tree(hd);
    RunOptions options;
    options.script = Timed({"type i", "medium D out", "type u", "key press Enter", "key press Enter",
                            "capture asked", "type f", "capture failed", "key press Enter", "capture menu",
                            "type u", "key press Enter", "key press Enter", "capture again", "medium D in", "type r",
                            "capture done", "type e"},
                           1500);
    std::vector<std::string> afterFail;
    options.onCapture = [&](const std::string& name) {
        if (name == "menu") afterFail = Tree(hd);
    };
    const RunResult run = Run(options);
    EXPECT_EQ(run.at.at("asked").choice, "Please reinsert Vornax");
    EXPECT_EQ(run.at.at("failed").group, UNINSTALL_NO_CD);
    EXPECT_EQ(afterFail, before) << "nothing deleted";
    EXPECT_EQ(run.at.at("again").choice, "Please reinsert Vornax");
    EXPECT_EQ(Tree(hd), kAfterUninstall);
    EXPECT_EQ(run.code, INST_RESULT_EXIT);
}

// Uninstall Demo shows its box from its first moment: while it tells the
// folder's files from the CD's on a slow CD, the progress box is up and
// nothing is deleted yet.
TEST_F(Uninstall, TheBoxShowsWhileItChecks) {
    RunOptions options;
    options.onCapture = [&](const std::string& name) {
        if (name == "slow") machine->dos().setCdSpeed('D', pc::CdSpeed{8192, 0, 0});
    };
    // The uninstall then ends, and so does the installer.
    options.script = Timed({"type i", "capture menu", "type u", "key press Enter", "capture slow",
                            "key press Enter", "capture checking"},
                           300) +
                     "30s type e\n";
    std::vector<std::string> checking;
    const auto note = options.onCapture;
    options.onCapture = [&](const std::string& name) {
        note(name);
        if (name == "checking") checking = Tree(hd);
    };
    const RunResult run = Run(options);
    EXPECT_NE(std::find(checking.begin(), checking.end(), "KWODEMOS/QENDEMO/DEMO.KPL"), checking.end())
        << "still checking";
    EXPECT_EQ(run.code, INST_RESULT_EXIT);
    EXPECT_EQ(Tree(hd), kAfterUninstall);
    // The box: 100 to 540 across, 220 to 270 down.
    const auto& menu = run.at.at("menu").frame;
    const auto& box = run.at.at("checking").frame;
    int changed = 0;
    for (int y = 220; y < 270; ++y)
        for (int x = 100; x < 540; ++x) changed += menu.pixels[static_cast<size_t>(y) * menu.width + x] !=
                                                   box.pixels[static_cast<size_t>(y) * box.width + x];
    EXPECT_GT(changed, 1000) << "the progress box is up";
}

// The demo data set's own install (the disk the game plays) uninstalls
// clean, also after a film was played there (its working files).
TEST_F(Uninstall, TheGeneratedInstallUninstallsClean) {
    const fs::path cd = Cd(true, true, installtest::CdFiles::Full);
    fs::remove_all(hd);
    fs::copy(cd.parent_path() / "c", hd, fs::copy_options::recursive);
    for (const char* name : {"START.RPY", "INPUT.SPL"}) PutHostFile(hd / "QENDEMO" / name, "a film's working file");
    RunOptions options;
    options.cdFiles = installtest::CdFiles::Full;
    int16_t result = -1, installed = -1;
    RunBoxes(options, [&] {
        installed = IsDemoInstalled();
        result = UninstallPath("C:\\QENDEMO", 0);
        return 0;
    });
    EXPECT_EQ(installed, 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Tree(hd), std::vector<std::string>{});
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

// Where nothing but a record is to go (its folder is gone, or it names no
// install) and the drive refuses its delete once: message 33 names the
// record, and says that nothing was removed, since nothing was; the record
// stays for the next uninstall. Where one record went before the other
// stayed, 34 says that some went.
TEST_F(Uninstall, ARecordThatStaysAloneRemovedNothing) {
    struct Row {
        const char* what;
        bool folderThere;  // C:\GAMES holds the user's file
        bool pending;      // the pending marker names the folder too
        const char* stays;  // the record whose delete is refused
        int16_t result;
    };
    const Row rows[] = {
        {"the marker of a folder that is gone", false, false, "C:\\QENDEMO.CD", UNINSTALL_NOTHING_DELETED},
        {"the marker of the user's folder", true, false, "C:\\QENDEMO.CD", UNINSTALL_NOTHING_DELETED},
        {"both records of a folder that is gone, the marker stays", false, true, "C:\\QENDEMO.CD",
         UNINSTALL_UNFINISHED},
        {"both records of a folder that is gone, the pending one stays", false, true, "C:\\QENDEMO.$$$",
         UNINSTALL_NOTHING_DELETED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        installtest::ResetInstallerProgramState();
        fs::remove_all(hd);
        fs::create_directories(hd);
        PutHostFile(hd / "QENDEMO.CD", "C:\\GAMES");
        if (row.pending) PutHostFile(hd / "QENDEMO.$$$", "C:\\GAMES");
        if (row.folderThere) PutHostFile(hd / "GAMES" / "SAVE.DAT", "the user's");
        const std::vector<std::string> before = Tree(hd);
        int16_t result = -1;
        std::string subject;
        RunBoxes(RunOptions{}, [&] {
            // The records' deletes in order: the pending marker's first.
            const uint32_t k = row.pending && std::string(row.stays) == "C:\\QENDEMO.CD" ? 2 : 1;
            machine->dos().failNth('C', pc::DosFault::Delete, k);
            result = UninstallPath("C:\\GAMES", 0);
            machine->dos().failNth('C', pc::DosFault::Delete, 0);
            subject = MessageSubject();
            return 0;
        });
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(subject, row.stays);
        EXPECT_TRUE(fs::exists(hd / std::string(row.stays).substr(3))) << "the record named stays";
        if (row.result == UNINSTALL_NOTHING_DELETED) {
            EXPECT_EQ(Tree(hd), before) << "nothing removed";
        } else {
            EXPECT_LT(Tree(hd).size(), before.size()) << "a record went";
        }
    }
}

// A copy of an earlier naming of a pilot's save (".NEW", ".OLD") is the
// demo's only as a pilot's whole file, as the roster takes it: one of a
// single pilot record, under either name, is another program's and stays
// with the folder; one of both records goes with the install.
TEST_F(Uninstall, AnEarlierSaveCopyIsThePilotsOnlyWhole) {
    const std::string whole = installtest::PilotFile(true);
    const std::string one = whole.substr(0, whole.size() / 2);
    struct Row {
        const char* name;
        std::string bytes;
        bool stays;
    };
    const Row rows[] = {{"DEMO.NEW", one, true}, {"ACE.OLD", one, true}, {"DEMO.OLD", whole, false},
                        {"ACE.NEW", whole, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        installtest::ResetInstallerProgramState();
        fs::remove_all(hd);
        fs::create_directories(hd);
        PutInstallation();
        PutHostFile(installed / row.name, row.bytes);
        int16_t result = -1;
        RunBoxes(RunOptions{}, [&] {
            result = UninstallPath("C:\\KWODEMOS\\QENDEMO", 0);
            return 0;
        });
        EXPECT_EQ(result, row.stays ? UNINSTALL_FOLDER_KEPT : 0);
        EXPECT_EQ(fs::exists(installed / row.name), row.stays);
        if (row.stays) {
            EXPECT_EQ(Tree(installed), std::vector<std::string>{row.name});
        }
    }
}

}  // namespace
