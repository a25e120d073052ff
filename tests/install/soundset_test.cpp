// The sound set-up launch: nothing without an install path, the set-up
// program's four arguments, the display as it was afterwards, and the
// warning when the set-up could not finish.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/platform/xtimer.h"
#include "lib/present/xfont.h"
#include "pc/dos.h"
#include "setup/install/install.h"
#include "setup/install/instmenu.h"
#include "setup/install/soundset.h"
#include "tests/install/installer_fixture.h"

namespace {

namespace fs = std::filesystem;
using installtest::CdFiles;
using installtest::RunOptions;
using installtest::RunResult;

class SoundSetup : public installtest::InstallerFixture {};

TEST_F(SoundSetup, NothingStartsWithoutAnInstallPath) {
    struct Row {
        const char* what;
        const char* marker;  // none: no marker
    };
    for (const Row& row : {Row{"no marker", nullptr}, Row{"an empty marker line", ""}}) {
        SCOPED_TRACE(row.what);
        installtest::ResetInstallerProgramState();
        fs::remove(hd / "QENDEMO.CD");
        if (row.marker != nullptr) PutMarker(row.marker, false);
        RunOptions options;
        options.script = "3s capture message\n3.5s key press Enter\n4s key press Enter\n";
        SoundSetupOutcome outcome = SOUND_SETUP_DONE;
        const RunResult run = RunBoxes(options, [&] {
            outcome = RunSoundSetupProgram();
            return RunSoundCardSetup();
        });
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(outcome, SOUND_SETUP_NO_INSTALL);
        EXPECT_EQ(run.at.at("message").group, 10);
        EXPECT_TRUE(run.spawnLog.empty());
    }
}

// The program gets exactly its four arguments, as an array.
TEST_F(SoundSetup, TheSetUpProgramsArguments) {
    PutMarker("C:\\GAMES\\DEMO", true);
    std::vector<std::string> args;
    RunOptions options;
    options.prepare = [&](pc::Machine& m) {
        m.registerProgram("kalix", [&](int argc, const char* const* argv) {
            args.assign(argv, argv + argc);
            pc::File* ini = pc::fopen("C:\\GAMES\\DEMO\\KALIX.INI", "wb");
            pc::fclose(ini);
            return 0;
        });
    };
    SoundSetupOutcome outcome = SOUND_SETUP_NO_INSTALL;
    const RunResult run = RunBoxes(options, [&] {
        outcome = RunSoundSetupProgram();
        return 0;
    });
    EXPECT_EQ(outcome, SOUND_SETUP_DONE);
    EXPECT_EQ(args, (std::vector<std::string>{"kalix.exe", ".;C:\\GAMES\\DEMO", "kalix.exe",
                                              "C:\\GAMES\\DEMO\\kalix.ini"}));
    EXPECT_EQ(run.spawnLog, std::vector<std::string>{"kalix.exe kalix.exe .;C:\\GAMES\\DEMO kalix.exe "
                                                      "C:\\GAMES\\DEMO\\kalix.ini"});
}

// Set Up Sound Card from the menu: the screen is black in text mode while
// the set-up runs; afterwards the menu is back in its display mode, pixel
// for pixel, and the timer counts on from where it was.
TEST_F(SoundSetup, TheDisplayComesBack) {
    for (const bool lowRes : {false, true}) {
        SCOPED_TRACE(lowRes ? "320 x 200" : "640 x 480");
        installtest::ResetInstallerProgramState();
        PutMarker("C:\\GAMES\\DEMO", true);
        RunOptions options;
        if (lowRes) options.args = {"/320", "/ILAUNCH"};
        struct Timer {
            int16_t installed = 0;
            int32_t ticks = 0;
        };
        std::map<std::string, Timer> timer;
        options.onCapture = [&](const std::string& name) { timer[name] = Timer{XTimerInstalled(), XTimerTotalTicks()}; };
        // INSTALL at the play prompt, then Set Up Sound Card; its question
        // waits 10 s for the answer yes.
        options.script =
            "3s type i\n3.5s capture before\n4s type s\n8s capture during\n17s capture after\n17.5s type e\n18s type e\n";
        const RunResult run = Run(options);
        EXPECT_EQ(run.code, INST_RESULT_EXIT);
        EXPECT_TRUE(fs::exists(hd / "GAMES" / "DEMO" / "KALIX.INI"));
        const installtest::Snapshot& before = run.at.at("before");
        const installtest::Snapshot& during = run.at.at("during");
        const installtest::Snapshot& after = run.at.at("after");
        EXPECT_EQ(during.width, 720) << "text mode";
        EXPECT_EQ(after.width, before.width);
        EXPECT_EQ(after.height, before.height);
        EXPECT_EQ(after.hash, before.hash);
        EXPECT_EQ(after.group, 0) << "no message after the set-up";
        EXPECT_EQ(after.choice, "");
        EXPECT_EQ(timer["during"].installed, 0);
        EXPECT_EQ(timer["after"].installed, 1);
        EXPECT_GT(timer["after"].ticks, timer["before"].ticks);
    }
}

// After an install a set-up that cannot be started (no KALIX.EXE on the CD)
// or leaves no KALIX.INI shows our warning in place of message 17; the
// files and the marker stay.
TEST_F(SoundSetup, ASetUpThatDidNotFinish) {
    struct Row {
        const char* what;
        CdFiles cd;
        bool writesNothing;
    };
    for (const Row& row : {Row{"no KALIX.EXE", CdFiles::NoSetup, false},
                           Row{"a set-up that writes nothing", CdFiles::Installer, true}}) {
        SCOPED_TRACE(row.what);
        installtest::ResetInstallerProgramState();
        fs::remove_all(hd);
        fs::create_directories(hd);
        RunOptions options;
        options.cdFiles = row.cd;
        if (row.writesNothing) {
            options.prepare = [](pc::Machine& m) {
                m.registerProgram("kalix", [](int, const char* const*) { return 0; });
            };
        }
        options.script = "3s type i\n3.5s key press Enter\n4s key press Enter\n6s capture warning\n"
                         "6.5s key press Enter\n7s capture after\n7.5s type e\n8s type e\n";
        const RunResult run = Run(options);
        EXPECT_EQ(run.at.at("warning").choice, kSoundSetupFailedLine1);
        EXPECT_EQ(run.at.at("after").group, 0) << "no message 17";
        EXPECT_EQ(run.at.at("after").choice, "");
        EXPECT_EQ(run.spawnLog.size(), 1u);
        const fs::path installed = hd / "KWODEMOS" / "QENDEMO";
        for (const char* name : {"DEMO.KPL", "READ.ME"}) EXPECT_TRUE(fs::exists(installed / name)) << name;
        EXPECT_FALSE(fs::exists(installed / "KALIX.INI"));
        EXPECT_TRUE(fs::exists(hd / "QENDEMO.CD"));
        EXPECT_EQ(run.code, INST_RESULT_EXIT);
    }
}

// Both lines of the warning fit its box at both scales.
TEST_F(SoundSetup, TheWarningFitsItsBox) {
    for (const bool lowRes : {false, true}) {
        installtest::ResetInstallerProgramState();
        RunOptions options;
        options.lowRes = lowRes;
        int16_t widest = 0;
        RunBoxes(options, [&] {
            XFontSelect(static_cast<int16_t>(DisplayScale - 1));
            for (const char* line : {kSoundSetupFailedLine1, kSoundSetupFailedLine2})
                widest = std::max(widest, static_cast<int16_t>(XFontStringWidth(line)));
            return 0;
        });
        // The box is 300 pixels wide (150), its face 2 pixels inside.
        EXPECT_LT(widest, lowRes ? 150 - 8 : 300 - 16) << (lowRes ? "320 x 200" : "640 x 480");
        EXPECT_GT(widest, 0);
    }
}

// With the CD out, neither PLAY nor the set-up is decided without it: each
// asks for the CD first. FAIL offers no PLAY and runs no set-up (its box
// says that it did not finish), whatever the marker names; with the CD back
// an install gets both, and a folder of the user's (its own read-me and
// kalix.ini) neither.

TEST_F(SoundSetup, TheCdOutIsAskedForBeforePlayAndTheSetUp) {
    installtest::CdPromptAnswer& cd = installtest::TheCdPromptAnswer();
    struct Row {
        const char* what;
        bool install;
        bool retry;
        int16_t playable;
        SoundSetupOutcome outcome;
    };
    const Row rows[] = {
        {"an install, FAIL", true, false, 0, SOUND_SETUP_FAILED},
        {"an install, RETRY", true, true, 1, SOUND_SETUP_DONE},
        {"the user's folder, FAIL", false, false, 0, SOUND_SETUP_FAILED},
        {"the user's folder, RETRY", false, true, 0, SOUND_SETUP_NO_INSTALL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        installtest::ResetInstallerProgramState();
        fs::remove_all(hd);
        fs::create_directories(hd);
        PutMarker("C:\\GAMES", row.install);
        if (!row.install) {
            for (const char* name : {"READ.ME", "KALIX.INI", "SAVE.DAT"})
                PutHostFile(hd / "GAMES" / name, std::string("the user's ") + name);
        }
        const std::vector<std::string> before = installtest::Tree(hd);
        const std::string config = installtest::HostBytes(hd / "GAMES" / "KALIX.INI");
        int16_t playable = -1;
        int askedForPlay = 0;
        SoundSetupOutcome outcome = SOUND_SETUP_DONE;
        const RunResult run = RunBoxes(RunOptions{}, [&] {
            RunningFromCd = 1;
            CdDriveLetter = 'd';
            cd.machine = machine;
            SetCdPrompt(installtest::AnswerTheCdPrompt);
            cd.retry = row.retry;
            cd.asked = 0;
            machine->dos().setMedium('D', false);
            playable = IsDemoPlayable();
            askedForPlay = cd.asked;
            cd.asked = 0;
            machine->dos().setMedium('D', false);
            outcome = RunSoundSetupQuietly();
            return 0;
        });
        EXPECT_EQ(askedForPlay, 1);
        EXPECT_EQ(cd.asked, 1);
        EXPECT_EQ(playable, row.playable);
        EXPECT_EQ(outcome, row.outcome);
        EXPECT_EQ(run.spawnLog.size(), row.outcome == SOUND_SETUP_DONE ? 1u : 0u);
        if (row.outcome != SOUND_SETUP_DONE) {
            EXPECT_EQ(installtest::Tree(hd), before);
            EXPECT_EQ(installtest::HostBytes(hd / "GAMES" / "KALIX.INI"), config) << "nothing written";
        }
    }
}

}  // namespace
