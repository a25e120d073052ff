// The film viewer started as the flight-only program starts it (flyrun
// /FILM) on the demo data set, headless, with keys from a script: the film
// plays at its own pace and in fast mode on the 320x200 screen it is laid
// out for, the player takes the controls and flies on live, and the film is
// back at its start afterwards, paused. And filmrun, the presentation
// library's film player: its arguments, a film played once, for a number of
// frames or until Esc, and the film's last frame left on the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "pc/capture.h"
#include "tests/scenarios/flyrun_program.h"
#include "tests/scenarios/program_fixture.h"
#include "tests/support/democache.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"

namespace fs = std::filesystem;

namespace {

// The demo data set (with the demo films when `films`) in each test's own
// folder, written once per process, for `program`.
class DemoTreeScenario : public DemoProgramTest {
protected:
    DemoTreeScenario(const char* program, bool films) : DemoProgramTest(program, films) {}

    // The host options of a headless run on the demo data set.
    std::string Host() const {
        return "--backend=headless --drive=C:" + tree.c.string() + " --drive=D:" + tree.d.string() +
               ":cd --cwd=C:\\\\QENDEMO --stop-ticks=60000 ";
    }
};

class FilmRunScenario : public DemoTreeScenario {
protected:
    FilmRunScenario() : DemoTreeScenario("tools/flyrun", true) {}

    // flyrun with the film option and `keys` as its input script, which
    // ends with Esc: the viewer leaves with mission state 16.
    scenario::ProgramRun Run(const std::string& film, const std::string& keys, const std::string& options = "") {
        const fs::path script = scratch.path / "keys.txt";
        std::ofstream(script) << keys;
        const scenario::ProgramRun run =
            scenario::RunFlyrun(Host() + options + " --script=" + script.string() + " /FILM:" + film);
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_EQ(scenario::OutputValue(run.output, "mission state "), "16") << run.output;
        return run;
    }

    // The hash of the capture `name`; "" when there was none.
    static std::string Capture(const scenario::ProgramRun& run, const std::string& name) {
        return scenario::OutputValue(run.output, "capture " + name + " ");
    }
};

TEST_F(FilmRunScenario, TheFilmPlaysRunsFastAndEscLeaves) {
    const scenario::ProgramRun run = Run("FILM1",
                                         "2s capture start\n3s key press P\n4s capture played\n"
                                         "5s capture playing\n5.5s key press P\n6s key press A\n"
                                         "10s capture end\n11s key press Esc\n");
    ASSERT_NE(Capture(run, "start"), "") << run.output;
    // The film moves while it plays; fast mode runs it to its end.
    EXPECT_NE(Capture(run, "played"), Capture(run, "start"));
    EXPECT_NE(Capture(run, "playing"), Capture(run, "played"));
    EXPECT_NE(Capture(run, "end"), Capture(run, "playing"));
}

TEST_F(FilmRunScenario, TakingTheControlsFliesOnLiveThenTheFilmIsBackAtItsStart) {
    // A straight play: the picture two seconds into the film.
    const scenario::ProgramRun straight =
        Run("FILM2", "2s capture start\n3s key press P\n5s capture two\n6s key press Esc\n");
    const std::string start = Capture(straight, "start");
    ASSERT_NE(start, "") << straight.output;

    // Play, take the controls, leave the battle (q, then Space), and play
    // the film again from its start.
    const scenario::ProgramRun run = Run("FILM2",
                                         "3s key press P\n6s type s\n8s capture live\n9s type q\n"
                                         "9.3s key press Space\n12s capture back\n13s key press P\n"
                                         "15s capture again\n16s key press Esc\n");
    EXPECT_NE(Capture(run, "live"), "");
    EXPECT_NE(Capture(run, "live"), start) << "the live flight shows the cockpit";
    EXPECT_EQ(Capture(run, "back"), start) << "back at the film's start, paused";
    EXPECT_EQ(Capture(run, "again"), Capture(straight, "two")) << "the film plays as before";
}

// The viewer is laid out for 320x200, and the front end sets that mode for
// it: flyrun does the same and takes no other.
TEST_F(FilmRunScenario, TheViewerFillsItsOwnScreenOf320x200) {
    const fs::path captures = scratch.path / "captures";
    fs::create_directories(captures);
    const scenario::ProgramRun run =
        Run("FILM1", "2s capture start\n3s key press Esc\n", "--capture-dir=" + captures.string());
    pc::Image start;
    ASSERT_TRUE(pc::readPng((captures / "start.png").string(), start)) << run.output;
    EXPECT_EQ(start.width, 320);
    EXPECT_EQ(start.height, 200);

    const scenario::ProgramRun wide = scenario::RunFlyrun(Host() + "/FILM /640");
    EXPECT_EQ(wide.code, 1) << wide.output;
    EXPECT_NE(wide.output.find("unknown argument /640"), std::string::npos) << wide.output;
}

class FilmPlayerScenario : public DemoTreeScenario {
protected:
    FilmPlayerScenario() : DemoTreeScenario("tools/filmrun", false) {}

    scenario::ProgramRun Play(const std::string& arguments) { return scenario::RunTool("filmrun", Host() + arguments); }
    // The view frames the run reports; -1 when it reports none.
    static int Frames(const scenario::ProgramRun& run) {
        const std::string played = scenario::OutputValue(run.output, "filmrun: demo played for ");
        return played.empty() ? -1 : std::stoi(played);
    }
};

TEST_F(FilmPlayerScenario, ArgumentsItRefuses) {
    const std::string count = "filmrun: /frames= takes a count of 1 to 1000000";
    struct Row {
        const char* arguments;
        std::string says;
    };
    const Row rows[] = {
        {"/frames=0", count},
        {"/frames=", count},
        {"/frames=12x", count},
        {"/frames=-3", count},
        {"/frames=1000001", count},
        {"/loop", "usage: filmrun [NAME] [/file=PQD] [/frames=N] [/once]"},
        {"nosuch /once", "filmrun: no film nosuch in RESOURCE\\TEST.PQD"},
        {"/file=NONE.PQD /once", "filmrun: cannot open NONE.PQD"},
    };
    for (const Row& row : rows) {
        const scenario::ProgramRun run = Play(row.arguments);
        EXPECT_EQ(run.code, 1) << row.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(row.says), std::string::npos) << row.arguments << "\n" << run.output;
        EXPECT_EQ(Frames(run), -1) << row.arguments;
    }
}

// Played once, the film ends by itself on its last frame, which stays on
// the screen for the capture at the end; /frames=N ends after N frames; a
// plain run loops until Esc. Every call of the sound driver is printed.
TEST_F(FilmPlayerScenario, OnceForFramesOrUntilEscAndTheLastFrameStays) {
    const auto atExit = [&](const std::string& name) {
        return "--capture-at-exit=" + (scratch.path / name).string() + " ";
    };
    const scenario::ProgramRun once = Play(atExit("once.png") + "/once");
    ASSERT_EQ(once.code, 0) << once.output;
    const int frames = Frames(once);
    ASSERT_GT(frames, 10) << once.output;
    EXPECT_NE(once.output.find("\nsound "), std::string::npos) << once.output;
    pc::Image last;
    ASSERT_TRUE(pc::readPng((scratch.path / "once.png").string(), last));
    EXPECT_EQ(last.width, 320) << "the film's screen, not the text screen";
    EXPECT_EQ(last.height, 200);
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 2 < last.rgb.size(); i += 3)
        colours.insert(uint32_t{last.rgb[i]} << 16 | uint32_t{last.rgb[i + 1]} << 8 | last.rgb[i + 2]);
    EXPECT_GT(colours.size(), 4u) << "a picture of the film";

    // Ended by the count, the picture is the count's frame.
    const std::string lastFrame = scenario::OutputValue(once.output, "capture exit ");
    const scenario::ProgramRun five = Play(atExit("five.png") + "demo /frames=5");
    EXPECT_EQ(Frames(five), 5) << five.output;
    const std::string fifth = scenario::OutputValue(five.output, "capture exit ");
    EXPECT_NE(fifth, "");
    EXPECT_NE(fifth, lastFrame);

    const fs::path esc = scratch.path / "esc.txt";
    std::ofstream(esc) << "20s key press Esc\n";
    const scenario::ProgramRun looped = Play("--script=" + esc.string());
    EXPECT_EQ(looped.code, 0) << looped.output;
    EXPECT_GT(Frames(looped), 2 * frames) << "the film starts again at its end";
}

}  // namespace
