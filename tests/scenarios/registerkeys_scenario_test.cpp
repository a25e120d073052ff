// The pilot registration screen (screenrun /REGISTER) typed into as a fast
// typist does: a doubled letter whose second press is still held when the
// screen reads the first stays two letters, in the name and in the pilot
// file made of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/scenarios/flyrun_program.h"
#include "tests/scenarios/program_fixture.h"

namespace fs = std::filesystem;

namespace {

class RegisterKeysScenario : public ScreenrunTreeTest {};

TEST_F(RegisterKeysScenario, ADoubledLetterHeldAtItsSecondPressStaysTwoLetters) {
    struct Row {
        const char* what;
        const char* keys;  // script lines from 2.2 s on
        const char* made;  // the pilot file made
        const char* lost;  // the one made when a letter is lost
    };
    const Row rows[] = {
        {"L, released 30 ms later, pressed again 20 ms later and held",
         "2.2s type wi\n2.2s key down l\n2.23s key up l\n2.25s key down l\n2.65s key up l\n", "WILL.KPL", "WIL.KPL"},
        {"Shift held, L tapped and pressed again",
         "2.2s key down lshift\n2.2s key down l\n2.23s key up l\n2.25s key down l\n2.65s key up l\n"
         "2.7s key up lshift\n",
         "LL.KPL", "L.KPL"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path script = scratch.path / "register.txt";
        // Typing moves the pointer onto the enter button; its click registers the pilot.
        std::ofstream(script) << row.keys << "3.4s mouse down 1\n3.8s mouse up 1\n";
        const scenario::ProgramRun run = scenario::RunTool(
            "screenrun", "--backend=headless --cwd=C:\\\\QENDEMO --drive=C:" + tree.c.string() + " --drive=D:" +
                             tree.d.string() + ":cd --stop-ticks=1500 --script=" + script.string() + " /REGISTER");
        EXPECT_EQ(run.code, 0) << run.output;
        EXPECT_TRUE(fs::exists(tree.install / row.made)) << run.output;
        EXPECT_FALSE(fs::exists(tree.install / row.lost));
    }
}

}  // namespace
