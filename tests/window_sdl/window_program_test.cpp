// A program of this build run whole in a window on a virtual display of its
// own (Xvfb), driven by xdotool as a player would: the window it keeps on
// its last message, and the exit code it ends with. In the sanitizer build
// the program's exit also passes its leak check, with the system libraries'
// leaks left aside as the run scripts and ctest leave them
// (scripts/lsan.supp), so that the code is the program's. And the run
// scripts where no window can be opened, and with a sanitizer's report.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/tools/toolstest.h"
#include "tests/window_sdl/unserved_display.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_present.h"

namespace {

using Clock = std::chrono::steady_clock;

// A process started with /bin/sh -c, waited for or killed by its id.
class Process {
public:
    explicit Process(const std::string& command) {
        pid_ = fork();
        if (pid_ == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Process() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    // The exit code once it has ended; -1 while it still runs after
    // `patience`, or when a signal ended it.
    int waitFor(std::chrono::milliseconds patience) {
        const Clock::time_point end = Clock::now() + patience;
        for (;;) {
            int status = 0;
            if (!ended_ && waitpid(pid_, &status, WNOHANG) == pid_) {
                ended_ = true;
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (ended_) return code_;
            if (Clock::now() >= end) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    bool running() { return waitFor(std::chrono::milliseconds(0)) == -1 && !ended_; }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int code_ = -1;
};

// Xvfb on the first free display, which it names through a pipe; stopped
// with the object.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    // ":N", or "" when no server could be started.
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

bool onPath(const char* program) {
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The game started as its launcher starts it on a hard disk without its
// install folder: it ends at once on "ERROR #2 ..." with exit code 2, and
// its window keeps that message. The window stays until the player presses
// a key; then the game's process ends with the game's own code: in the
// sanitizer build no leak report turns it into another.
TEST(WindowProgram, AMessageClosedByAKeyEndsWithTheProgramsExitCode) {
    for (const char* tool : {"Xvfb", "xdotool"}) ASSERT_TRUE(onPath(tool)) << tool << " (scripts/install-deps installs it)";
    const std::string game = std::string(ORVIK_BINARY_DIR) + "/orvik";
    ASSERT_TRUE(std::filesystem::exists(game)) << game;
    ScratchDir scratch;
    std::filesystem::create_directories(scratch.path / "c");
    const std::filesystem::path output = scratch.path / "output.txt";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    const std::string x = "DISPLAY=" + display.name() + " ";

    const std::string leaks = "LSAN_OPTIONS=suppressions=" ORVIK_SOURCE_DIR "/scripts/lsan.supp ";
    Process orvik(x + leaks + game + " --backend=window --drive=C:" + (scratch.path / "c").string() +
                  " '--cwd=C:\\' /LAUNCHED >" + output.string() + " 2>&1");
    ASSERT_TRUE(orvik.started());
    const std::string ended = (scratch.path / "ended.txt").string();
    // One search at a time, again until a window is named: xdotool's own
    // --sync gives up on the first window that goes away while it walks the
    // tree (BadWindow), as the game's windows do while it starts and ends.
    ASSERT_EQ(std::system((x + "timeout 60 sh -c 'until xdotool search --limit 1 --name \"has ended\" >" + ended +
                           " 2>/dev/null && test -s " + ended + "; do sleep 0.1; done'")
                              .c_str()),
              0)
        << "no window said that the program has ended\n"
        << fileText(output);
    const std::string window = fileText(ended).substr(0, fileText(ended).find('\n'));
    ASSERT_FALSE(window.empty());
    EXPECT_TRUE(orvik.running()) << "the window closed by itself\n" << fileText(output);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(orvik.running()) << "the window closed without a key\n" << fileText(output);

    ASSERT_EQ(std::system((x + "xdotool windowfocus --sync " + window + " key space").c_str()), 0);
    const int code = orvik.waitFor(std::chrono::seconds(30));
    const std::string said = fileText(output);
    EXPECT_EQ(code, 2) << said;
    EXPECT_NE(said.find("ERROR #2:"), std::string::npos) << said;
    EXPECT_EQ(said.find("LeakSanitizer"), std::string::npos) << said;
}

// The run scripts with a display nobody serves, as a stale DISPLAY leaves
// them: the program says that no window could be opened and does not
// start, and the script runs it headless instead, so that the run ends by
// itself: the game on its message (the demo holds no install), the
// installer on its tour.
TEST(RunScripts, ADisplayNobodyServesGivesTheHeadlessRun) {
    struct Row {
        const char* script;
        const char* program;
        int code;
        const char* said;  // what the headless run shows
    };
    const Row rows[] = {
        {"run-program", "ORVIK.EXE", 2, "ERROR #2:"},
        {"run-installer", "ORVINST.EXE", 0, "capture menu "},
    };
    const std::string display = UnservedDisplay();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        ScratchDir scratch;
        tools::DemoTree tree = tools::DemoTreeCreate(scratch.path / "demo");
        tools::DemoWritePresent(tree);
        const std::filesystem::path output = scratch.path / "output.txt";
        Process run("env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=" + display + " " ORVIK_SOURCE_DIR "/scripts/" +
                    row.script + " " ORVIK_BINARY_DIR " " + (scratch.path / "demo").string() + " >" +
                    output.string() + " 2>&1");
        ASSERT_TRUE(run.started());
        const int code = run.waitFor(std::chrono::seconds(120));
        const std::string said = fileText(output);
        ASSERT_NE(code, -1) << "the run did not end\n" << said;
        EXPECT_EQ(code, row.code) << said;
        for (const std::string& words :
             {"host: no window could be opened: SDL reached no display (DISPLAY=" + display,
              "host: " + std::string(row.program) + " was not started (exit code 69)",
              std::string(row.script) + ": no window could be opened, running headless\n", std::string(row.said)})
            EXPECT_NE(said.find(words), std::string::npos) << words << " in:\n" << said;
        EXPECT_EQ(said.find("LeakSanitizer"), std::string::npos) << said;
    }
}

// A sanitizer's report ends the run scripts with its own exit code, which
// they name and pass on: never taken for the program's end (LeakSanitizer's
// default code, 1, is the game's normal end). A program of the sanitizer
// build that leaks on purpose stands in for the game and the installer;
// the scripts' own leak options alone are in force.
TEST(RunScripts, ALeakReportEndsTheRunWithItsOwnCode) {
    const std::filesystem::path leaker = std::string(ORVIK_BINARY_DIR) + "/leak_on_purpose";
    if (!std::filesystem::exists(leaker)) GTEST_SKIP() << "not a sanitizer build: no " << leaker;
    struct Row {
        const char* script;
        const char* program;  // the name it stands in for
        const char* said;
    };
    const Row rows[] = {
        {"run-program", "orvik", "run-program: the game ended with exit code 23\n"},
        {"run-installer", "orvinst", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        ScratchDir scratch;
        const std::filesystem::path release = scratch.path / "release";
        std::filesystem::create_directories(release);
        std::filesystem::create_symlink(leaker, release / row.program);
        tools::DemoTreeCreate(scratch.path / "demo");
        const std::filesystem::path output = scratch.path / "output.txt";
        Process run("env -u DISPLAY -u WAYLAND_DISPLAY -u LSAN_OPTIONS " ORVIK_SOURCE_DIR "/scripts/" +
                    std::string(row.script) + " " + release.string() + " " + (scratch.path / "demo").string() + " >" +
                    output.string() + " 2>&1");
        ASSERT_TRUE(run.started());
        const int code = run.waitFor(std::chrono::seconds(60));
        const std::string said = fileText(output);
        EXPECT_EQ(code, 23) << said;
        EXPECT_NE(said.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos) << said;
        EXPECT_NE(said.find(row.said), std::string::npos) << said;
        EXPECT_NE(said.find(std::string(row.script) + ": exit code 23: the sanitizer build's report"), std::string::npos)
            << said;
    }
}

}  // namespace
