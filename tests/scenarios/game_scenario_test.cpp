// The game program orvik run as a whole, headless, on the demo data: the
// launcher's token and the start-up's exit codes and messages, and the
// opening scenes' music as the engine's trace and the captured sound show
// it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/scenarios/flyrun_program.h"
#include "tests/sound/wavfile.h"
#include "tests/support/democache.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"

namespace fs = std::filesystem;

namespace {

class GameProgramScenario : public ProgramStateTest {
protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        ASSERT_TRUE(fs::exists(std::string(ORVIK_BINARY_DIR) + "/orvik"));
        tree = tools::DemoTreeCreate(scratch.path);
        demo_cache::Build(tree);
    }

    // orvik headless in C:\QENDEMO with these drives and arguments.
    scenario::ProgramRun Orvik(const std::string& drives, const std::string& arguments) {
        return scenario::RunCommand(std::string(ORVIK_BINARY_DIR) + "/orvik --backend=headless " + drives +
                                    " --cwd=C:\\\\QENDEMO " + arguments);
    }
    std::string BothDrives() const {
        return "--drive=C:" + tree.c.string() + " --drive=D:" + tree.d.string() + ":cd";
    }

    ScratchDir scratch;
    tools::DemoTree tree;
};

TEST_F(GameProgramScenario, TheTokenAndTheStartUpsExitCodes) {
    struct Row {
        const char* what;
        bool cd, marker;
        std::string arguments;
        int code;
        std::string output;  // the start of what the program printed
    };
    const Row rows[] = {
        {"no token", true, true, "/320", 0, "You must run QEN.EXE for the game.\n"},
        {"no CD", false, true, "/LAUNCHED", 3, "ERROR #3:  You must insert Vornax CD into your cd-rom drive.\n"},
        {"no install marker", true, false, "/LAUNCHED", 2,
         "ERROR #2:  Some files may be missing or damaged.  Please reinstall the program\n"},
        // Four seconds into the first scene; the tick limit's exit code is 0.
        {"the token", true, true, "--stop-ticks=1000 --capture-at-exit=" + (scratch.path / "shot.png").string() +
                                      " /LAUNCHED",
         0, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (!row.marker) fs::remove(tree.c / "QENDEMO.CD");
        const std::string drives = row.cd ? BothDrives() : "--drive=C:" + tree.c.string();
        const scenario::ProgramRun run = Orvik(drives, row.arguments);
        EXPECT_EQ(run.code, row.code) << run.output;
        if (!row.output.empty()) {
            EXPECT_EQ(run.output.rfind(row.output, 0), 0u) << run.output;
        } else {
            EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
            EXPECT_TRUE(fs::exists(scratch.path / "shot.png"));
        }
        if (!row.marker) demo_cache::Build(tree);
    }
}

// The opening scenes' music in the engine's trace, in order: override 1
// with its cue 0 (the drone) on entering scene 6 and cue 1 (POINK) on its
// first frame, the title crawl's empty cue 3 (which stops the scene's
// music) and its title piece, the city piece of cue 5 on
// scene 10, the battle after the city piece's marker (cues 10 to 14), the
// training pod of the credits' cue 19, the main menu's state 2 forced when
// the override ends, and the launch scene's override 5 from the briefing
// room's state 13; the city's film speaks. The captured sound is heard in
// every second from the first scene on but the few between the empty cue
// and the title piece.
TEST_F(GameProgramScenario, TheOpeningScenesPlayTheirMusic) {
    const fs::path wav = scratch.path / "opening.wav";
    // 192 s: the whole opening chain, up to the launch scene.
    const scenario::ProgramRun run =
        Orvik(BothDrives(), "--sound-trace --audio-capture=" + wav.string() + " --stop-ticks=48000 /LAUNCHED");
    ASSERT_EQ(run.code, 0) << run.output.substr(0, 2000);

    const std::vector<std::string> inOrder = {
        "loading drone...",  "loading POINK...", "Sound Load ERR 2!...", "loading title...",
        "loading tocity...", "loading battle...", "Set trig 1...",       "loading trainpod...",
        "Force state...",    "Trans from state d...", "loading launch...",
    };
    size_t at = 0;
    std::vector<size_t> where;
    for (const std::string& line : inOrder) {
        const size_t found = run.output.find("kalix: debug: " + line + "\n", at);
        ASSERT_NE(found, std::string::npos) << "\"" << line << "\" after byte " << at;
        where.push_back(found);
        at = found + line.size();
    }
    // The city's film speaks: a sound put in the speech group (its group
    // parameter, 0x400, set to 2) between the city piece and the battle.
    const size_t speech = run.output.find(", 1024, 2, 0) -> 0\n", where[4]);
    EXPECT_LT(speech, where[5]);
    soundtest::WavFile sound;
    std::string error;
    ASSERT_TRUE(soundtest::ReadWav(wav.string(), sound, error)) << error;
    const std::vector<soundtest::SecondLoudness> seconds = soundtest::LoudnessBySecond(sound);
    ASSERT_GE(seconds.size(), 190u);
    std::vector<size_t> silent;
    for (size_t second = 1; second < 190; ++second)
        if (seconds[second].peak < 512) silent.push_back(second);
    // The crawl starts some 5.5 s in.
    ASSERT_FALSE(silent.empty());
    EXPECT_GE(silent.front(), 5u);
    EXPECT_LE(silent.size(), 3u) << ::testing::PrintToString(silent);
    EXPECT_EQ(silent.back() - silent.front() + 1, silent.size()) << ::testing::PrintToString(silent);
}

}  // namespace
