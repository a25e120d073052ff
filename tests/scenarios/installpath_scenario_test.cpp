// The installer's whole path from the demo CD to the game, run as a user
// would through the launcher's stand-in (scripts/run-installer), headless,
// with the real programs: the read-me, Install Demo with its path dialog,
// progress box and sound set-up, PLAY and the hand-over to the game; a
// second run that uninstalls; the same path at 320 x 200; "/norun"; and an
// install on a second hard disk that the game then plays from. Then the
// launcher's exit code after the game, with stand-ins for the programs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pc/capture.h"
#include "pc/textscreen.h"
#include "tests/scenarios/flyrun_program.h"
#include "tests/support/democache.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"

namespace fs = std::filesystem;

namespace {

// The installer's first run on an empty hard disk: the menu, the read-me
// (first page, a page down, OKAY), Install Demo with the suggested folder
// (Enter ends the editing, Enter presses CONTINUE), the progress box while
// the files are copied, the sound set-up's question on the text screen
// (Enter answers yes), message 17, then Exit Install and PLAY. Each step
// waits with room on the virtual clock: the copying shows from about 0.15
// to 0.4 s after CONTINUE, the question from 0.7 s until it is answered.
const char* const kFirstRun =
    "2s capture menu\n"
    "2.4s type v\n"
    "3.4s capture readme\n"
    "3.6s key press PgDn\n"
    "4.4s capture readme-pgdn\n"
    "4.6s type o\n"
    "5.4s type i\n"
    "6.4s capture path\n"
    "6.6s key press Enter\n"
    "7s key press Enter\n"
    "7.2s capture progress\n"
    "9s capture setup\n"
    "9.2s key press Enter\n"
    "10.2s capture installed\n"
    "10.4s type o\n"
    "11s type e\n"
    "12s capture play\n"
    "12.4s type p\n";

// The captures of the first run, in its order.
const std::vector<std::string> kFirstRunScreens = {"menu",     "readme", "readme-pgdn", "path",
                                                    "progress", "setup",  "installed",   "play"};

// The set-up program's question, as its own test pins it.
const char* const kSetupQuestionHash = "e6398562972cafbc";

// The first run's path onto the second hard disk E:: Down selects E: in
// the drive list (the field's drive becomes E:), Y answers the set-up,
// OKAY, Exit Install and PLAY.
const char* const kInstallOnE =
    "2s capture menu\n"
    "2.4s type i\n"
    "3.4s capture path\n"
    "3.6s key press Down\n"
    "4s capture path-e\n"
    "4.2s key press Enter\n"
    "4.6s key press Enter\n"
    "7s capture setup\n"
    "7.2s type y\n"
    "8.2s capture installed\n"
    "8.4s type o\n"
    "9s type e\n"
    "10s capture play\n"
    "10.4s type p\n";

// The game started from the CD: Enter skips the opening to the briefing
// room, which shows from about 20 s (the CD's speed model); Esc opens the
// pilot's computer (about 26 s), whose Quit, confirmed, ends the game as a
// player ends it.
const char* const kGameToQuit =
    "2s key press Enter\n"
    "21s capture room\n"
    "21500ms key press Esc\n"
    "27s capture computer\n"
    "27100ms mouse move -1000 -1000\n"
    "27150ms mouse move 124 181\n"
    "27250ms mouse down 1\n"
    "27350ms mouse up 1\n"
    "29s capture quitting\n"
    "29100ms mouse move -1000 -1000\n"
    "29150ms mouse move 178 100\n"
    "29250ms mouse down 1\n"
    "29350ms mouse up 1\n";

// The briefing room with the demo pilot, as the game's own scenario pins
// it.
const char* const kBriefingRoomHash = "c44165fa070eb2ea";

struct Screen {
    std::string hash;
    int32_t width = 0, height = 0;
};

struct LauncherRun {
    scenario::ProgramRun run;
    std::map<std::string, Screen> screens;  // by capture name
};

class InstallerPath : public ProgramStateTest {
protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        ASSERT_TRUE(fs::exists(Binary("orvinst")));
        hd = scratch.path / "hd";
        fs::create_directories(hd);
    }

    static std::string Binary(const char* name) { return std::string(ORVIK_BINARY_DIR) + "/" + name; }

    // The demo data set, copied once for the test program from the
    // process's demo cache (read-only as the CD; each run's captures are
    // removed before the next).
    static const fs::path& Demo() {
        static const fs::path demo = [] {
            const fs::path root = fs::temp_directory_path() / ("orvik-installpath-" + std::to_string(getpid()));
            tools::DemoTree tree = tools::DemoTreeCreate(root);
            demo_cache::Build(tree);
            return root;
        }();
        return demo;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(fs::temp_directory_path() / ("orvik-installpath-" + std::to_string(getpid())), ec);
    }

    // The launcher without a display on the test's hard disk, with the
    // script and the arguments (no script: the launcher's own tour on its
    // own hard disk); the captures by name (the game's at its exit as
    // "exit").
    LauncherRun Launch(const std::string& keys, const std::string& arguments = "") {
        const fs::path captures = Demo() / "installer";
        fs::remove_all(captures);
        std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(ORVIK_SOURCE_DIR) +
                              "/scripts/run-installer " + ORVIK_BINARY_DIR + " " + Demo().string();
        if (!keys.empty()) {
            const fs::path script = scratch.path / "keys.txt";
            std::ofstream(script) << keys;
            command += " --hd=" + hd.string() + " --script=" + script.string();
        }
        LauncherRun result;
        result.run = scenario::RunCommand(command + " " + arguments);
        // The host's "capture NAME HASH" lines (standard error, which may
        // meet a line of the program's output that has not ended).
        const std::string& output = result.run.output;
        for (size_t at = output.find("capture "); at != std::string::npos; at = output.find("capture ", at + 1)) {
            std::istringstream words(output.substr(at + 8, output.find('\n', at) - at - 8));
            std::string name, hash, more;
            if (!(words >> name >> hash) || (words >> more) || hash.size() != 16 ||
                hash.find_first_not_of("0123456789abcdef") != std::string::npos)
                continue;
            Screen& screen = result.screens[name];
            screen.hash = hash;
            pc::Image image;
            // The game's capture at its exit is the launcher's game.png.
            const std::string file = name == "exit" ? "game.png" : name + ".png";
            if (pc::readPng((captures / file).string(), image)) {
                screen.width = image.width;
                screen.height = image.height;
            }
        }
        return result;
    }

    // The first run: checks its screens at the display's size and returns
    // the run.
    LauncherRun FirstRun(bool lowRes) {
        LauncherRun first = Launch(kFirstRun, lowRes ? "/320" : "");
        EXPECT_NE(first.run.output.find("run-installer: exit code 98: starting the game\n"), std::string::npos)
            << first.run.output;
        std::set<std::string> hashes;
        for (const std::string& name : kFirstRunScreens) {
            SCOPED_TRACE(name);
            EXPECT_EQ(first.screens.count(name), 1u) << first.run.output;
            if (first.screens.count(name) == 0) continue;
            const Screen& screen = first.screens.at(name);
            hashes.insert(screen.hash);
            if (name == "setup") {
                EXPECT_EQ(screen.hash, kSetupQuestionHash) << "the set-up's question on the text screen";
                EXPECT_EQ(screen.width, pc::TextScreen::kWidth);
            } else {
                EXPECT_EQ(screen.width, lowRes ? 320 : 640);
                EXPECT_EQ(screen.height, lowRes ? 200 : 480);
            }
        }
        EXPECT_EQ(hashes.size(), kFirstRunScreens.size()) << "each step shows a screen of its own";
        return first;
    }

    // The launcher's hand-over line: the game's command line.
    static std::string HandOver(const std::string& output) {
        const std::string mark = "starting the game\n";
        const size_t at = output.find(mark);
        if (at == std::string::npos) return "";
        const std::string rest = output.substr(at + mark.size());
        return rest.substr(0, rest.find('\n'));
    }

    ScratchDir scratch;
    fs::path hd;
};

// 1. The first run installs the demo into the suggested folder and hands
// over to the game in the CD's folder with the game's token.
TEST_F(InstallerPath, TheFirstRunInstallsAndHandsOverToTheGame) {
    const LauncherRun first = FirstRun(false);
    for (const char* file : {"QENDEMO.CD", "KWODEMOS/QENDEMO/DEMO.KPL", "KWODEMOS/QENDEMO/READ.ME",
                             "KWODEMOS/QENDEMO/KALIX.INI"})
        EXPECT_TRUE(fs::exists(hd / file)) << file;
    const std::string command = HandOver(first.run.output);
    for (const std::string& part :
         {std::string("/orvik "), "--drive=C:" + hd.string(), "--drive=D:" + (Demo() / "d").string() + ":cd",
          std::string("--cwd=D:\\QENDEMO"), std::string(" /LAUNCHED")})
        EXPECT_NE(command.find(part), std::string::npos) << part << " in " << command;
}

// 2. The game starts from the install: neither "no install folder" (2) nor
// "no CD" (3), its sound from the KALIX.INI the set-up wrote, its token
// accepted, and a screen of its own at the end.
TEST_F(InstallerPath, TheGameStartsFromTheInstall) {
    ASSERT_TRUE(fs::exists(Binary("orvik")));
    const LauncherRun first = FirstRun(false);
    const std::string& output = first.run.output;
    EXPECT_EQ(output.find("has not been built"), std::string::npos) << output;
    EXPECT_NE(first.run.code, 2) << output;
    EXPECT_NE(first.run.code, 3) << output;
    EXPECT_EQ(output.find("Kalix error code"), std::string::npos) << output;
    EXPECT_EQ(output.find("You must run QEN.EXE for the game."), std::string::npos) << output;
    ASSERT_EQ(first.screens.count("exit"), 1u) << output;
    EXPECT_NE(first.screens.at("exit").width, 0) << "game.png was written";
    EXPECT_NE(first.screens.at("exit").width, pc::TextScreen::kWidth) << "the game's first screen, not text";
}

// 3. A second run on the same hard disk asks first whether to play; INSTALL
// goes to the menu, where Uninstall Demo suggests the recorded folder and
// CONTINUE removes it with its files and the marker. Only the empty parent
// stays. Exit Install then ends with 0.
TEST_F(InstallerPath, ASecondRunUninstalls) {
    FirstRun(false);
    const LauncherRun second = Launch(
        "2s capture prompt\n"
        "2.4s type i\n"
        "3.4s capture menu\n"
        "3.6s type u\n"
        "4.6s capture path\n"
        "4.8s key press Enter\n"
        "5.2s key press Enter\n"
        "7s capture uninstalled\n"
        "7.4s type e\n");
    EXPECT_EQ(second.run.code, 0) << second.run.output;
    EXPECT_EQ(second.run.output.find("run-installer:"), std::string::npos) << "a quiet end" << second.run.output;
    for (const char* name : {"prompt", "menu", "path", "uninstalled"})
        ASSERT_EQ(second.screens.count(name), 1u) << name << "\n" << second.run.output;
    const std::set<std::string> hashes = {second.screens.at("prompt").hash, second.screens.at("menu").hash,
                                          second.screens.at("path").hash};
    EXPECT_EQ(hashes.size(), 3u) << "the prompt, the menu and the path dialog";
    EXPECT_EQ(second.screens.at("uninstalled").hash, second.screens.at("menu").hash)
        << "run from the CD, a successful uninstall goes back to the menu without a message";
    EXPECT_FALSE(fs::exists(hd / "QENDEMO.CD"));
    EXPECT_FALSE(fs::exists(hd / "KWODEMOS" / "QENDEMO"));
    ASSERT_TRUE(fs::is_directory(hd / "KWODEMOS"));
    EXPECT_TRUE(fs::is_empty(hd / "KWODEMOS"));
}

// 4. The first run's path at 320 x 200: every screen at scale 2.
TEST_F(InstallerPath, TheFirstRunAt320x200) {
    FirstRun(true);
    EXPECT_TRUE(fs::exists(hd / "KWODEMOS" / "QENDEMO" / "KALIX.INI"));
}

// 5. "/norun" after an install: no prompt at the start (e is Exit Install,
// not the prompt's EXIT), and Exit Install still offers PLAY.
TEST_F(InstallerPath, NoRunSkipsThePromptButExitStillOffersPlay) {
    FirstRun(false);
    const LauncherRun norun = Launch(
        "2s capture menu\n"
        "2.4s type e\n"
        "3.4s capture play\n"
        "3.8s type p\n",
        "/norun");
    EXPECT_NE(norun.run.output.find("run-installer: exit code 98: starting the game\n"), std::string::npos)
        << norun.run.output;
    ASSERT_EQ(norun.screens.count("menu"), 1u);
    ASSERT_EQ(norun.screens.count("play"), 1u);
    EXPECT_NE(norun.screens.at("menu").hash, norun.screens.at("play").hash);
}

// 6. Installed on the second hard disk E: (a drive given to the launcher),
// PLAY starts the game on the same drives: it finds the folder the marker
// names on E:, comes to its first screen past the opening, the briefing
// room, and ends by its own Quit (the game's exit code 1), after which the
// launcher ends quietly with 0, with neither a message nor an error code.
TEST_F(InstallerPath, AnInstallOnASecondDiskPlays) {
    ASSERT_TRUE(fs::exists(Binary("orvik")));
    const fs::path second = scratch.path / "e";
    fs::create_directories(second);
    const fs::path game = scratch.path / "game.txt";
    std::ofstream(game) << kGameToQuit;
    const std::string captures = (Demo() / "installer").string();
    const LauncherRun run = Launch(kInstallOnE, "--drive=E:" + second.string() + " --game --stop-ticks=10000 --script=" +
                                                    game.string() + " --capture-dir=" + captures);
    const std::string& output = run.run.output;
    for (const char* file : {"KWODEMOS/QENDEMO/DEMO.KPL", "KWODEMOS/QENDEMO/READ.ME", "KWODEMOS/QENDEMO/KALIX.INI"})
        EXPECT_TRUE(fs::exists(second / file)) << file;
    EXPECT_FALSE(fs::exists(hd / "KWODEMOS")) << "nothing on C: but the marker";
    const std::string command = HandOver(output);
    EXPECT_NE(command.find("--drive=E:" + second.string() + " "), std::string::npos) << command;
    EXPECT_NE(command.find("--drive=C:" + hd.string() + " "), std::string::npos) << command;

    EXPECT_EQ(output.find("ERROR #"), std::string::npos) << output;
    EXPECT_EQ(output.find("Kalix error code"), std::string::npos) << output;
    ASSERT_EQ(run.screens.count("room"), 1u) << output;
    EXPECT_EQ(run.screens.at("room").hash, kBriefingRoomHash);
    EXPECT_NE(run.screens.at("room").width, pc::TextScreen::kWidth) << "a screen of the game, not the text screen";
    // The game ends in text mode after its Quit; the tick limit (also exit
    // code 0) would leave a screen of the game.
    ASSERT_EQ(run.screens.count("exit"), 1u) << output;
    EXPECT_EQ(run.screens.at("exit").width, pc::TextScreen::kWidth) << "ended by the game's Quit";
    EXPECT_EQ(run.run.code, 0) << output;
    EXPECT_EQ(output.find("run-installer: exit code 1"), std::string::npos) << output;
}

// The launcher's own tour (make installer without a display) walks the
// same path on its emptied hard disk and leaves a capture of each step.
TEST_F(InstallerPath, TheTourWalksTheWholePath) {
    fs::create_directories(Demo() / "hd-tour");
    const LauncherRun tour = Launch("");
    EXPECT_NE(tour.run.output.find("run-installer: exit code 98: starting the game\n"), std::string::npos)
        << tour.run.output;
    std::vector<std::string> screens = kFirstRunScreens;
    screens.push_back("described");
    for (const std::string& name : screens) {
        ASSERT_EQ(tour.screens.count(name), 1u) << name << "\n" << tour.run.output;
        EXPECT_NE(tour.screens.at(name).width, 0) << name << ".png was written";
    }
    EXPECT_EQ(tour.screens.at("setup").hash, kSetupQuestionHash);
    EXPECT_TRUE(fs::exists(Demo() / "hd-tour" / "KWODEMOS" / "QENDEMO" / "KALIX.INI"));
    fs::remove_all(Demo() / "hd-tour");
}

// A stand-in program of the release folder: a shell script that ends with
// `code`.
void PutStandIn(const fs::path& file, int code) {
    std::ofstream(file) << "#!/bin/sh\nexit " << code << "\n";
    fs::permissions(file, fs::perms::owner_all);
}

// The launcher (run-installer, after PLAY) and scripts/run-program end
// after the game alike, headless: the game's normal end (1 after its Quit,
// or 0) quietly with 0, any other code passed on, a sanitizer build's
// report (23) named. The installer's stand-in ends with PLAY (98), the
// game's with the row's code.
TEST(LauncherExit, TheGamesCodeAsTheScriptsEnd) {
    struct Row {
        const char* script;
        int game, code;
        const char* said;  // a line the script prints
    };
    const Row rows[] = {
        {"run-installer", 1, 0, "run-installer: exit code 98: starting the game\n"},
        {"run-installer", 0, 0, "run-installer: exit code 98: starting the game\n"},
        {"run-installer", 3, 3, "run-installer: exit code 98: starting the game\n"},
        {"run-installer", 23, 23, "run-installer: exit code 23: the sanitizer build's report"},
        {"run-program", 1, 0, "run-program: the game ended with exit code 1\n"},
        {"run-program", 0, 0, "run-program: the game ended with exit code 0\n"},
        {"run-program", 3, 3, "run-program: the game ended with exit code 3\n"},
        {"run-program", 23, 23, "run-program: exit code 23: the sanitizer build's report"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.script) + ", the game's exit code " + std::to_string(row.game));
        ScratchDir scratch;
        const fs::path release = scratch.path / "release";
        fs::create_directories(release);
        PutStandIn(release / "orvinst", 98);
        PutStandIn(release / "orvik", row.game);
        const scenario::ProgramRun run =
            scenario::RunCommand("env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(ORVIK_SOURCE_DIR) + "/scripts/" +
                                 row.script + " " + release.string() + " " + (scratch.path / "demo").string());
        EXPECT_EQ(run.code, row.code) << run.output;
        EXPECT_NE(run.output.find(row.said), std::string::npos) << row.said << " in:\n" << run.output;
        EXPECT_EQ(run.output.find("the sanitizer build's report") != std::string::npos, row.game == 23) << run.output;
        EXPECT_EQ(run.output.find("has not been built"), std::string::npos) << run.output;
    }
}

}  // namespace
