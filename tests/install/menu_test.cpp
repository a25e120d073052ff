// The installer's main menu run whole: keys, the pointer, "/norun", the play
// prompts of an installed demo, the unavailable Install Demo, and the
// screens pinned by hash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/install/install.h"
#include "tests/install/installer_fixture.h"

namespace {

using installtest::ColoursIn;
using installtest::kLabelWhite;
using installtest::RunOptions;
using installtest::RunResult;
using installtest::Snapshot;
using installtest::Timed;

class InstallerMenu : public installtest::InstallerFixture {};

struct KeyRow {
    const char* key;      // the script line before the capture
    const char* capture;  // its name, which says what the row shows
    int16_t focused;
    int16_t x, y;  // the pointer
};

// Runs the rows one after the other in one menu; each capture comes a frame
// or more after its keys.
void CheckKeyRows(const RunResult& run, const std::vector<KeyRow>& rows) {
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(row.capture);
        ASSERT_EQ(run.at.count(row.capture), 1u);
        const Snapshot& s = run.at.at(row.capture);
        EXPECT_EQ(s.focused, row.focused);
        // The pointer rests on the focused button, so the panel describes it.
        EXPECT_EQ(s.described, row.focused);
        EXPECT_EQ(s.x, row.x);
        EXPECT_EQ(s.y, row.y);
    }
}

std::vector<std::string> ScriptOf(const std::vector<KeyRow>& rows) {
    std::vector<std::string> events;
    for (const KeyRow& row : rows) {
        events.push_back(row.key);
        events.push_back(std::string("capture ") + row.capture);
    }
    return events;
}

TEST_F(InstallerMenu, KeysMoveTheFocusAndThePointerAtScale1) {
    const std::vector<KeyRow> rows = {
        {"key press Up", "up-wraps", INST_MENU_EXIT_INSTALL, 376, 254},
        {"key press Tab", "tab-wraps", INST_MENU_INSTALL_DEMO, 376, 179},
        {"key press Down", "down", INST_MENU_UNINSTALL_DEMO, 376, 193},
        {"key press Down", "down-skips", INST_MENU_SOUND_CARD, 376, 212},
        {"key press Up", "up", INST_MENU_UNINSTALL_DEMO, 376, 193},
        {"key press Up", "up-skips", INST_MENU_INSTALL_DEMO, 376, 179},
        {"key press Esc", "esc", INST_MENU_INSTALL_DEMO, 376, 179},
        {"type V", "shift-v", INST_MENU_INSTALL_DEMO, 376, 179},
        {"key press Tab", "tab", INST_MENU_UNINSTALL_DEMO, 376, 193},
        {"key press Tab", "tab-again", INST_MENU_SOUND_CARD, 376, 212},
        {"key press Tab", "bootdisk", INST_MENU_BOOTDISK, 376, 226},
    };
    std::vector<std::string> events = ScriptOf(rows);
    events.push_back("key press Enter");
    const RunResult run = Run({"/ILAUNCH"}, Timed(events));
    CheckKeyRows(run, rows);
    EXPECT_EQ(run.at.at("esc").hash, run.at.at("up-skips").hash);
    EXPECT_EQ(run.at.at("shift-v").hash, run.at.at("esc").hash);
    // Enter presses the focused button.
    EXPECT_EQ(run.code, INST_RESULT_BOOTDISK);
}

TEST_F(InstallerMenu, KeysMoveTheFocusAndThePointerAtScale2) {
    const std::vector<KeyRow> rows = {
        {"key press Tab", "tab", INST_MENU_UNINSTALL_DEMO, 198, 78},
        {"key press Up", "up", INST_MENU_INSTALL_DEMO, 198, 69},
        {"key press Up", "up-wraps", INST_MENU_EXIT_INSTALL, 198, 117},
        {"key press Down", "down-wraps", INST_MENU_INSTALL_DEMO, 198, 69},
    };
    std::vector<std::string> events = ScriptOf(rows);
    events.push_back("type c");
    const RunResult run = Run({"/320", "/ILAUNCH"}, Timed(events));
    CheckKeyRows(run, rows);
    EXPECT_EQ(run.code, INST_RESULT_BOOTDISK);
}

TEST_F(InstallerMenu, HotLettersEndTheMenu) {
    struct Row {
        const char* letter;
        int code;
    };
    for (const Row& row : {Row{"c", INST_RESULT_BOOTDISK}, Row{"e", INST_RESULT_EXIT}}) {
        SCOPED_TRACE(row.letter);
        installtest::ResetInstallerProgramState();
        EXPECT_EQ(Run({"/ILAUNCH"}, Timed({std::string("type ") + row.letter})).code, row.code);
    }
}

// With "/norun" an installed demo is not offered: the menu starts on Create
// Bootdisk with the pointer 2 pixels in from its top right corner.
TEST_F(InstallerMenu, NoRunStartsOnCreateBootdisk) {
    PutMarker("C:\\GAMES\\DEMO", true);
    const RunResult run = Run({"/norun", "/ILAUNCH"}, Timed({"capture start", "key press Enter"}));
    const Snapshot& s = run.at.at("start");
    EXPECT_EQ(s.focused, INST_MENU_BOOTDISK);
    EXPECT_EQ(s.described, INST_MENU_BOOTDISK);
    EXPECT_EQ(s.x, 378);
    EXPECT_EQ(s.y, 224);
    EXPECT_EQ(run.code, INST_RESULT_BOOTDISK);
}

TEST_F(InstallerMenu, ThePlayPromptOfAnInstalledDemo) {
    struct Row {
        const char* answer;
        int code;
        bool menu;  // the menu comes after the prompt
    };
    // After INSTALL the menu runs: "e" there asks again, and "e" exits.
    const Row rows[] = {{"type p", INST_RESULT_PLAY, false}, {"type e", INST_RESULT_EXIT, false},
                        {"type i", INST_RESULT_EXIT, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        installtest::ResetInstallerProgramState();
        PutMarker("C:\\GAMES\\DEMO", true);
        const RunResult run =
            Run({"/ILAUNCH"}, Timed({"capture prompt", row.answer, "capture after", "type e", "type e"}));
        EXPECT_EQ(run.code, row.code);
        // The prompt comes over the background before the menu's first
        // frame: neither the panel (its yellow frame) nor Install Demo (its
        // white label, above the box) has been drawn.
        const Snapshot& prompt = run.at.at("prompt");
        EXPECT_EQ(ColoursIn(prompt.frame, 30, 387, 610, 470).count(0xFFFFFF00), 0u);
        EXPECT_EQ(ColoursIn(prompt.frame, 261, 176, 379, 188).count(kLabelWhite), 0u);
        EXPECT_EQ(ColoursIn(prompt.frame, 170, 190, 470, 290).count(kLabelWhite), 1u) << "the box's texts";
        EXPECT_EQ(run.at.count("after"), row.menu ? 1u : 0u);
        if (row.menu) {
            EXPECT_EQ(run.at.at("after").focused, INST_MENU_INSTALL_DEMO);
        }
    }
}

TEST_F(InstallerMenu, NoPromptWithoutAnInstalledDemo) {
    struct Row {
        const char* what;
        bool folder;
        uint8_t attributes;
        bool pilot = true;  // the folder holds its pilot file
    };
    const Row rows[] = {
        {"the marker names a missing folder", false, 0},
        {"the folder holds no pilot file", true, 0, false},
        {"a hidden marker", true, pc::A_HIDDEN},
        {"a read-only marker", true, pc::A_RDONLY},
    };
    const std::string plainMenu = Run({"/ILAUNCH"}, Timed({"capture menu", "type e"})).at.at("menu").hash;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        installtest::ResetInstallerProgramState();
        PutMarker("C:\\GAMES\\DEMO", row.folder, row.attributes);
        if (!row.pilot) std::filesystem::remove(hd / "GAMES" / "DEMO" / "DEMO.KPL");
        // Exit Install asks nothing either.
        const RunResult run = Run({"/ILAUNCH"}, Timed({"capture menu", "type e"}));
        EXPECT_EQ(run.at.at("menu").hash, plainMenu);
        EXPECT_EQ(run.code, INST_RESULT_EXIT);
    }
}

// An install whose sound set-up did not finish (no KALIX.INI): the start
// says that the set-up is missing and that Set Up Sound Card completes the
// install, at both scales and also with "/norun"; no PLAY is offered, and
// after the box the menu is the plain one.
TEST_F(InstallerMenu, AnInstallWithoutItsSoundSetUpSaysSoAtTheStart) {
    for (const bool lowRes : {false, true}) {
        SCOPED_TRACE(lowRes ? "320 x 200" : "640 x 480");
        installtest::ResetInstallerProgramState();
        std::filesystem::remove_all(hd);
        std::filesystem::create_directories(hd);
        std::vector<std::string> args = {"/ILAUNCH"};
        if (lowRes) args.push_back("/320");
        const std::string plainMenu = Run(args, Timed({"capture menu", "type e"})).at.at("menu").hash;
        PutMarker("C:\\GAMES\\DEMO", true);
        std::filesystem::remove(hd / "GAMES" / "DEMO" / "KALIX.INI");
        const RunResult run = Run(args, Timed({"capture start", "key press Enter", "capture menu", "type e"}, 1000));
        EXPECT_EQ(run.at.at("start").group, SOUND_SETUP_MISSING);
        EXPECT_EQ(run.at.at("start").choice, "");
        EXPECT_EQ(run.at.at("menu").hash, plainMenu);
        EXPECT_EQ(run.code, INST_RESULT_EXIT) << "Exit Install offers no PLAY";
        args.push_back("/norun");
        installtest::ResetInstallerProgramState();
        EXPECT_EQ(Run(args, Timed({"capture start", "key press Enter", "type e"})).at.at("start").group,
                  SOUND_SETUP_MISSING);
    }
}

TEST_F(InstallerMenu, ExitInstallAsksToPlayAnInstalledDemo) {
    struct Row {
        const char* answer;
        int code;
        bool noRun;
    };
    // CANCEL keeps the menu, where "c" then ends it with 97. "/norun" leaves
    // out the prompt at the start only: Exit Install still offers PLAY.
    const Row rows[] = {{"type p", INST_RESULT_PLAY, false},
                        {"type e", INST_RESULT_EXIT, false},
                        {"type c", INST_RESULT_BOOTDISK, false},
                        {"type p", INST_RESULT_PLAY, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.answer) + (row.noRun ? " with /norun" : ""));
        installtest::ResetInstallerProgramState();
        PutMarker("C:\\GAMES\\DEMO", true);
        const std::vector<std::string> start =
            row.noRun ? std::vector<std::string>{"capture start"} : std::vector<std::string>{"type i"};
        std::vector<std::string> events = start;
        for (const char* e : {"type e", "capture prompt"}) events.push_back(e);
        events.push_back(row.answer);
        events.push_back("type c");
        const RunResult run = Run(row.noRun ? std::vector<std::string>{"/ILAUNCH", "/norun"}
                                            : std::vector<std::string>{"/ILAUNCH"},
                                  Timed(events));
        EXPECT_EQ(run.code, row.code);
        // The box borrows the focus for its first button.
        EXPECT_EQ(run.at.at("prompt").focused, 1);
    }
}

TEST_F(InstallerMenu, InstallDemoIsUnavailableOffTheCd) {
    struct Row {
        const char* what;
        std::string cwd;
        bool cdExtension, probeFile;
        bool available;
    };
    const Row rows[] = {
        {"run from the CD", "D:\\QENDEMO", true, true, true},
        {"run from the hard disk", "C:\\QENDEMO", true, true, false},
        {"no CD extension", "D:\\QENDEMO", false, true, false},
        {"no probe file on the CD", "D:\\QENDEMO", true, false, false},
    };
    // The installer's resources are read from the current directory's
    // RESOURCE folder: the hard disk gets a copy.
    std::filesystem::create_directories(hd / "QENDEMO" / "RESOURCE");
    std::filesystem::copy_file(Cd(true, true) / "QENDEMO" / "RESOURCE" / "INSTALL.PQD",
                               hd / "QENDEMO" / "RESOURCE" / "INSTALL.PQD");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        installtest::ResetInstallerProgramState();
        RunOptions options;
        options.cwd = row.cwd;
        options.cdExtension = row.cdExtension;
        options.probeFile = row.probeFile;
        options.script = Timed({"capture menu", "type e"});
        const RunResult run = Run(options);
        const pc::IndexedFrame& frame = run.at.at("menu").frame;
        // Install Demo's label in white, or in the darkest grey; Uninstall
        // Demo's always in white.
        EXPECT_EQ(ColoursIn(frame, 261, 176, 379, 188).count(kLabelWhite), row.available ? 1u : 0u);
        EXPECT_EQ(ColoursIn(frame, 261, 190, 379, 202).count(kLabelWhite), 1u);
        EXPECT_EQ(run.code, INST_RESULT_EXIT);
    }
}

// The screens as a person sees them, at both scales.
TEST_F(InstallerMenu, ScreensPinnedByHash) {
    struct Row {
        const char* scale;
        const char* menu;
        const char* described;
        const char* prompt;
        const char* greyed;
    };
    const Row rows[] = {
        {"/640", "5319356e20e5c394", "248d48b0a4dabb94", "cb0576c12b405a5d", "35099367c2d6e218"},
        {"/320", "f59b7f7293942f16", "1315641644ec9e51", "c043a45a12b42cc1", "7d2638cd80226c75"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scale);
        const std::vector<std::string> args = std::string(row.scale) == "/320"
                                                  ? std::vector<std::string>{"/320", "/ILAUNCH"}
                                                  : std::vector<std::string>{"/ILAUNCH"};
        installtest::ResetInstallerProgramState();
        const RunResult menu = Run(args, Timed({"capture menu", "key press Down", "key press Down", "capture described",
                                                "type e"}));
        EXPECT_EQ(menu.at.at("menu").hash, row.menu);
        EXPECT_EQ(menu.at.at("described").hash, row.described);

        installtest::ResetInstallerProgramState();
        PutMarker("C:\\GAMES\\DEMO", true);
        const RunResult prompt = Run(args, Timed({"capture prompt", "type e"}));
        EXPECT_EQ(prompt.at.at("prompt").hash, row.prompt);
        std::filesystem::remove(hd / "QENDEMO.CD");

        installtest::ResetInstallerProgramState();
        RunOptions options;
        options.args = args;
        options.probeFile = false;
        options.script = Timed({"capture greyed", "type e"});
        EXPECT_EQ(Run(options).at.at("greyed").hash, row.greyed);
    }
}

// Exit Install with the CD taken out at the menu: the player is asked for
// the CD before PLAY is offered; FAIL ends the installer without it, and
// with the CD back RETRY offers PLAY.
TEST_F(InstallerMenu, ExitInstallAsksForTheCdBeforePlay) {
    struct Row {
        std::vector<std::string> answer;
        int code;
    };
    const Row rows[] = {{{"type f"}, INST_RESULT_EXIT},
                        {{"medium D in", "type r", "capture play", "type p"}, INST_RESULT_PLAY}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer.front());
        installtest::ResetInstallerProgramState();
        PutMarker("C:\\GAMES\\DEMO", true);
        std::vector<std::string> events = {"type i", "medium D out", "type e", "capture asked"};
        events.insert(events.end(), row.answer.begin(), row.answer.end());
        events.push_back("type e");
        const RunResult run = Run({"/ILAUNCH"}, Timed(events, 500));
        EXPECT_EQ(run.at.at("asked").choice, "Please reinsert Vornax");
        if (row.code == INST_RESULT_PLAY) {
            EXPECT_EQ(run.at.at("play").choice, InstallerLine(INST_LINE_PLAY_QUESTION));
        }
        EXPECT_EQ(run.code, row.code);
    }
}

}  // namespace
