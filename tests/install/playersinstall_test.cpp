


// The player's own install, as the player leaves it: its read-me or its
// pilot deleted or changed, a save of the game stopped between its two
// renames, a file of the host's that DOS cannot list, and the user's
// folders that hold only names like the demo's data directories. Each is
// judged by what the test put where: the player's career (the newest whole
// save) is the pilot the game reads after every way back, and the user's
// files stay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/flight/pilot.h"
#include "game/flight/safesave.h"
#include "game/front/startenv.h"
#include "setup/install/demofiles.h"
#include "setup/install/install.h"
#include "setup/install/instmain.h"
#include "setup/install/marker.h"
#include "setup/install/soundset.h"
#include "tests/install/installer_fixture.h"

namespace {

namespace fs = std::filesystem;
using installtest::HostBytes;
using installtest::RunOptions;
using installtest::RunResult;
using installtest::Timed;
using installtest::Tree;

constexpr const char* kFolder = "C:\\KWODEMOS\\QENDEMO";
constexpr const char* kPilot = "DEMO.KPL";

class PlayersInstall : public installtest::InstallerFixture {
protected:
    void SetUp() override {
        InstallerFixture::SetUp();
        installed = hd / "KWODEMOS" / "QENDEMO";
    }

    fs::path CdFolder() { return Cd(true, true) / "QENDEMO"; }

    // An install a game was played in: the player's career in the pilot
    // file, the options, the sound configuration and the CD's read-me,
    // recorded by the marker; a file of the user's beside the folder.
    void PutPlayedInstall() {
        installtest::ResetInstallerProgramState();
        fs::remove_all(hd);
        fs::create_directories(hd);
        PutMarker(kFolder, true);
        PutHostFile(installed / kPilot, career);
        PutHostFile(installed / "OPTIONS.CFG", "the player's options");
        PutHostFile(hd / "KWODEMOS" / "BESIDE.TXT", "beside");
    }

    // The pilot the game reads from the folder, by its own reader, put back
    // as it was read; "<none>" when it reads none.
    std::string PilotTheGameReads() {
        std::string read = "<none>";
        InInstaller([&] {
            InstallDrive = 'c';
            std::snprintf(InstallDirectory, sizeof InstallDirectory, "%s", "KWODEMOS\\QENDEMO");
            ResetPilotFileState();
            if (ReadPilotFileState(kPilot) == PilotFileState::Read)
                read.assign(reinterpret_cast<const char*>(PilotFileBuffer), kPilotFileSize);
        });
        return read;
    }

    // Runs `body` on the installer's machine with the CD in.
    void InInstaller(const std::function<void()>& body) {
        RunBoxes(RunOptions{}, [&] {
            body();
            return 0;
        });
    }

    fs::path installed;
    const std::string career = installtest::PilotFile(true);
    const std::string fresh = installtest::PilotFile(false);
};

// The player deleted or edited the read-me, or deleted the pilot file to
// start over: the folder is still the install its marker names. Install
// Demo with the suggested path puts back what is missing and keeps the
// player's pilot, options and sound configuration; Uninstall Demo removes
// it all; neither touches the file beside it.
TEST_F(PlayersInstall, AChangedInstallIsRepairedOrRemoved) {
    struct Row {
        const char* what;
        std::function<void(const fs::path&)> change;
        bool pilotKept;
    };
    const Row rows[] = {
        {"the read-me deleted", [](const fs::path& f) { fs::remove(f / kReadMeFileName); }, true},
        {"the read-me edited", [](const fs::path& f) { PutHostFile(f / kReadMeFileName, "my own notes"); }, true},
        {"the pilot deleted", [](const fs::path& f) { fs::remove(f / kPilot); }, false},
        {"the pilot deleted, another pilot of the player's beside",
         [this](const fs::path& f) {
             fs::remove(f / kPilot);
             PutHostFile(f / "ACE.KPL", career);
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PutPlayedInstall();
        row.change(installed);
        char suggested[kMarkerLineSize] = "";
        InstallOutcome elsewhere, outcome;
        int16_t playable = 0;
        InInstaller([&] {
            GetSuggestedInstallPath(suggested);
            elsewhere = InstallQuietly(INSTALL_KIND_DEMO, "C:\\ELSE");
            outcome = InstallQuietly(INSTALL_KIND_DEMO, suggested);
            playable = IsDemoPlayable();
        });
        EXPECT_STREQ(suggested, kFolder);
        EXPECT_EQ(elsewhere.group, 13) << "an earlier installation";
        EXPECT_FALSE(fs::exists(hd / "ELSE"));
        EXPECT_EQ(outcome.group, 17);
        EXPECT_EQ(playable, 1);
        EXPECT_EQ(HostBytes(installed / kReadMeFileName), HostBytes(CdFolder() / kReadMeFileName));
        EXPECT_EQ(PilotTheGameReads(), row.pilotKept ? career : HostBytes(CdFolder() / kPilot));
        EXPECT_EQ(HostBytes(installed / "OPTIONS.CFG"), "the player's options");
        EXPECT_EQ(HostBytes(hd / "KWODEMOS" / "BESIDE.TXT"), "beside");

        PutPlayedInstall();
        row.change(installed);
        int16_t result = -1;
        InInstaller([&] { result = UninstallPath(kFolder, 0); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Tree(hd), (std::vector<std::string>{"KWODEMOS/", "KWODEMOS/BESIDE.TXT"}));
    }
}

// A save of the game stopped between its two renames leaves the newest
// save as DEMO.KPN beside DEMO.KPO, with no DEMO.KPL, and the game finishes
// it as it next reads the pilot. The installer takes that pair for the
// pilot as the game does: PLAY is offered, Install Demo copies no pilot
// over it, and the game then reads the newest whole save (the old copy
// where the new one is cut short); Uninstall removes all of it.
TEST_F(PlayersInstall, ASaveStoppedBetweenItsRenamesIsThePilot) {
    struct Row {
        const char* what;
        std::string newCopy, oldCopy;  // "" for none
        std::string read;              // what the game then reads
    };
    const Row rows[] = {
        {"a whole new copy beside the old one", career, fresh, career},
        {"a whole new copy alone", career, "", career},
        {"a new copy cut short beside the old one", career.substr(0, 100), fresh, fresh},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PutPlayedInstall();
        fs::remove(installed / kPilot);
        if (!row.newCopy.empty()) PutHostFile(installed / NewCopyName(kPilot), row.newCopy);
        if (!row.oldCopy.empty()) PutHostFile(installed / OldCopyName(kPilot), row.oldCopy);
        int16_t playableAtStart = 0, playableAfter = 0;
        InstallOutcome outcome;
        InInstaller([&] {
            playableAtStart = IsDemoPlayable();
            outcome = InstallQuietly(INSTALL_KIND_DEMO, kFolder);
            playableAfter = IsDemoPlayable();
        });
        EXPECT_EQ(playableAtStart, 1);
        EXPECT_EQ(outcome.group, 17);
        EXPECT_EQ(playableAfter, 1);
        EXPECT_FALSE(fs::exists(installed / kPilot)) << "no pilot was copied over the player's save";
        EXPECT_EQ(PilotTheGameReads(), row.read);

        PutPlayedInstall();
        fs::remove(installed / kPilot);
        if (!row.newCopy.empty()) PutHostFile(installed / NewCopyName(kPilot), row.newCopy);
        if (!row.oldCopy.empty()) PutHostFile(installed / OldCopyName(kPilot), row.oldCopy);
        int16_t result = -1;
        InInstaller([&] { result = UninstallPath(kFolder, 0); });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Tree(hd), (std::vector<std::string>{"KWODEMOS/", "KWODEMOS/BESIDE.TXT"}));
    }
}

// A host file whose name DOS cannot show (a long name, a desktop's dot
// file) keeps the folder: Uninstall removes the demo's files and names the
// folder that stayed; the next one, finding nothing of the demo's left,
// removes the record and says that the folder was kept; nothing is left to
// uninstall, and Install Demo goes on.
TEST_F(PlayersInstall, AFileDosCannotListKeepsTheFolderButNotTheRecord) {
    for (const char* name : {"my notes.txt", ".directory"}) {
        SCOPED_TRACE(name);
        PutPlayedInstall();
        PutHostFile(installed / name, "the host's own");
        int16_t first = -1, second = -1, third = -1, install = -1;
        InInstaller([&] {
            first = UninstallPath(kFolder, 0);
            second = UninstallPath(kFolder, 0);
            third = UninstallPath(kFolder, 0);
        });
        EXPECT_EQ(first, UNINSTALL_UNFINISHED);
        EXPECT_EQ(second, UNINSTALL_FOLDER_KEPT);
        EXPECT_EQ(third, 12) << "no record is left";
        EXPECT_EQ(Tree(hd), (std::vector<std::string>{"KWODEMOS/", "KWODEMOS/BESIDE.TXT", "KWODEMOS/QENDEMO/",
                                                      std::string("KWODEMOS/QENDEMO/") + name}));
        InInstaller([&] { install = InstallQuietly(INSTALL_KIND_DEMO, kDefaultInstallPath).group; });
        EXPECT_EQ(install, 17);
        EXPECT_EQ(HostBytes(installed / name), "the host's own");
    }
}

// A folder of the user's whose sub-folder is named like one of the demo's
// data directories, holding a file under the copy's working names or
// nothing at all, is not the demo's: Install Demo typed into it is
// refused, and a hand-made marker naming it lets Uninstall remove only the
// marker.
TEST_F(PlayersInstall, AUsersSubFolderNamedLikeADataDirectoryIsTheUsers) {
    struct Row {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;  // "" bytes: a folder
    };
    const Row rows[] = {
        {"the copy's working file in RESOURCE", {{"MINE/RESOURCE/ORVINST.$$$", "another program's"}}},
        {"the copy's set-aside file in CP320", {{"MINE/CP320/ORVINST.$$B", "another program's"}}},
        {"an empty RESOURCE", {{"MINE/RESOURCE", ""}}},
        {"an empty ASTREAM beside a file", {{"MINE/ASTREAM", ""}, {"MINE/NOTES.TXT", "notes"}}},
    };
    for (const Row& row : rows) {
        for (const bool marker : {false, true}) {
            SCOPED_TRACE(std::string(row.what) + (marker ? ", named by a marker" : ", typed"));
            installtest::ResetInstallerProgramState();
            fs::remove_all(hd);
            fs::create_directories(hd);
            for (const auto& [file, bytes] : row.files) {
                if (bytes.empty()) fs::create_directories(hd / file);
                else PutHostFile(hd / file, bytes);
            }
            if (marker) PutMarker("C:\\MINE", false);
            const std::vector<std::string> before = Tree(hd);
            int16_t result = -1;
            InInstaller([&] {
                result = marker ? UninstallPath("C:\\MINE", 0) : InstallQuietly(INSTALL_KIND_DEMO, "C:\\MINE").group;
            });
            std::vector<std::string> expected = before;
            if (marker) expected.erase(std::find(expected.begin(), expected.end(), "QENDEMO.CD"));
            EXPECT_EQ(result, marker ? UNINSTALL_NO_INSTALL_THERE : 8);
            EXPECT_EQ(Tree(hd), expected);
        }
    }
}

// The CD out as the installer starts (while it loads its pictures from it
// and looks for it), asked for by the start's check of the install, and
// back at the prompt's RETRY, or after FAIL: the CD is looked for again, so
// Install Demo opens its path dialog rather than saying that it needs the
// CD, and after RETRY the menu is drawn whole, backdrop and all, as it is
// when the CD was in all along.
TEST_F(PlayersInstall, TheCdBackAfterTheStartsPromptIsTheCdAgain) {
    const std::string script = "6s capture menu\n7.5s type i\n9s capture install\n9.5s key press Tab\n9.8s key press Tab\n10.1s key press Enter\n11s type e\n12s type e\n";
    const auto run = [&](const std::string& out, bool retry) {
        PutPlayedInstall();
        RunOptions options;
        options.args = {"/ILAUNCH", "/norun"};
        options.script = out.empty() ? script : out + " medium D out\n" + (retry ? "" : "3s medium D in\n") + script;
        options.prepare = [](pc::Machine& m) { installtest::TheCdPromptAnswer().machine = &m; };
        installtest::TheCdPromptAnswer().retry = retry;
        SetCdPrompt(installtest::AnswerTheCdPrompt);
        const RunResult result = Run(options);
        EXPECT_EQ(result.code, INST_RESULT_EXIT);
        return result;
    };
    const RunResult in = run("", false);
    EXPECT_EQ(in.at.at("install").group, INSTALL_KIND_DEMO);
    for (const char* out : {"700ms", "850ms", "1s"}) {
        for (const bool retry : {true, false}) {
            SCOPED_TRACE(std::string("out at ") + out + (retry ? ", back at RETRY" : ", FAIL, then back"));
            const RunResult back = run(out, retry);
            EXPECT_EQ(installtest::TheCdPromptAnswer().asked, 1);
            EXPECT_EQ(back.at.at("install").group, INSTALL_KIND_DEMO) << "the path dialog, not message 18";
            if (retry) {
                EXPECT_EQ(back.at.at("menu").hash, in.at.at("menu").hash);
            }
        }
    }
}

}  // namespace
