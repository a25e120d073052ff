// The film viewer started as the flight-only program starts it (flyrun
// /FILM) on the demo data set, headless, with keys from a script: the film
// plays at its own pace and in fast mode, the player takes the controls and
// flies on live, and the film is back at its start afterwards, paused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/scenarios/flyrun_program.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"

namespace fs = std::filesystem;

namespace {

class FilmRunScenario : public ProgramStateTest {
protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        ASSERT_TRUE(fs::exists(std::string(ORVIK_BINARY_DIR) + "/tools/flyrun"));
        tree = tools::DemoTreeCreate(scratch.path);
        tools::DemoBuild(tree);
        tools::DemoWriteFilms(tree);
    }

    // flyrun with the film option and `keys` as its input script, which
    // ends with Esc: the viewer leaves with mission state 16.
    scenario::ProgramRun Run(const std::string& film, const std::string& keys) {
        const fs::path script = scratch.path / "keys.txt";
        std::ofstream(script) << keys;
        const scenario::ProgramRun run = scenario::RunFlyrun(
            "--backend=headless --drive=C:" + tree.c.string() + " --drive=D:" + tree.d.string() +
            ":cd --cwd=C:\\\\QENDEMO --stop-ticks=60000 --script=" + script.string() + " /FILM:" + film);
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_EQ(scenario::OutputValue(run.output, "mission state "), "16") << run.output;
        return run;
    }

    // The hash of the capture `name`; "" when there was none.
    static std::string Capture(const scenario::ProgramRun& run, const std::string& name) {
        return scenario::OutputValue(run.output, "capture " + name + " ");
    }

    ScratchDir scratch;
    tools::DemoTree tree;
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

}  // namespace
