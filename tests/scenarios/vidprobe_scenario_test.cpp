// The probe as a whole program: the host entry, host options and the
// headless back end around it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/tools/toolstest.h"
#include "tests/support/programstate.h"

namespace fs = std::filesystem;

namespace {

// Runs the built vidprobe through the shell with all output discarded and returns its exit status,
// or -1 when the process ended without a normal exit, such as by a signal.
int runProbe(const std::string& arguments) {
    std::string command = std::string(ORVIK_BINARY_DIR) + "/vidprobe " + arguments + " >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class VidProbeScenario : public ProgramStateTest {};

TEST_F(VidProbeScenario, AnswersThroughItsExitCode) {
    ASSERT_TRUE(fs::exists(std::string(ORVIK_BINARY_DIR) + "/vidprobe"));
    ScratchDir scratch;
    const fs::path& dir = scratch.path;
    fs::create_directories(dir / "c");
    fs::path png = dir / "exit.png";
    std::string drive = "--drive=C:" + (dir / "c").string();
    // A headless run with a drive mapped to the scratch directory exits with 1 and still writes
    // the capture requested at exit.
    EXPECT_EQ(runProbe("--backend=headless " + drive + " --capture-at-exit=" + png.string()), 1);
    EXPECT_TRUE(fs::exists(png));
    EXPECT_EQ(runProbe("--help"), 0);
    // The teletype backend and a script path that does not exist both answer 2.
    EXPECT_EQ(runProbe("--backend=teletype"), 2);
    EXPECT_EQ(runProbe("--backend=headless --script=" + (dir / "missing.txt").string()), 2);
}

}  // namespace
