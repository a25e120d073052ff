// The engine's set-up program as the installer starts it: every answer to
// its question, and the cases in which it gives up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>
#include <unistd.h>

#include "pc/capture.h"
#include "pc/dos.h"
#include "pc/kalix/kxini.h"
#include "pc/kalix/kxsetup.h"
#include "pc/machine.h"
#include "pc/script.h"
#include "pc/vga.h"
#include "tools/lib/kxbundle.h"

namespace {

namespace fs = std::filesystem;

class SetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name includes the process id and the test's name, so concurrent runs and
        // earlier leftovers do not share files.
        root_ = fs::temp_directory_path() / ("orvik-kxsetup-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_ / "GAMES" / "DEMO");
    }
    void TearDown() override { fs::remove_all(root_); }

    // An encode failure's ASSERT returns only from this helper, not from the test, leaving no file
    // written.
    void PutBundle(const tools::KxBundle& bundle, const fs::path& where) {
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(tools::KxBundleEncode(bundle, bytes, error)) << error;
        std::ofstream out(where, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Runs the program as the installer does, with the script's keys.
    int Run(const std::string& script) {
        pc::MachineConfig config;
        config.echoStdout = false;
        pc::Machine machine(config);
        // The temporary root becomes C:, so the program's C:\GAMES\DEMO is root_/GAMES/DEMO on the
        // host.
        machine.dos().mount('C', root_.string(), pc::DriveKind::HardDisk);
        pc::Script s;
        std::string error;
        EXPECT_TRUE(pc::parseScript(script, s, error)) << error;
        machine.setScript(s);
        machine.registerProgram("kalix", pc::kalixSetupMain);
        // Each capture event of the script stores the screen's image hash and its text rows under
        // the event's text.
        machine.onScriptEvent = [&](const pc::ScriptEvent& event) {
            if (event.kind != pc::ScriptKind::Capture) return;
            Screen& screen = screens_[event.text];
            screen.hash = pc::imageHash(pc::captureScreen(machine));
            for (int32_t row = 0; row < pc::TextScreen::kRows; ++row)
                screen.rows.push_back(machine.vga().text().rowText(row));
        };
        int code = machine.run([] {
            // The second argument lists where to look for the bundle: "." (the current directory,
            // C:\) and then C:\GAMES\DEMO. The fourth is where the configuration is written.
            const char* argv[] = {"kalix.exe", ".;C:\\GAMES\\DEMO", "kalix.exe", "C:\\GAMES\\DEMO\\kalix.ini"};
            return pc::spawn("kalix.exe", 4, argv);
        });
        // Virtual machine time in nanoseconds, kept as seconds for the time limits of the tests.
        seconds_ = static_cast<double>(machine.now()) / 1e9;
        // Reset for each run, so that calling Run in a loop does not append one run's rows to
        // another's.
        screens_["end"] = Screen{};
        for (int32_t row = 0; row < pc::TextScreen::kRows; ++row)
            screens_["end"].rows.push_back(machine.vga().text().rowText(row));
        return code;
    }

    bool ReadIni(pc::KxIni& ini) {
        // The upper-case host name matches how the DOS layer creates new files from a lower-case
        // DOS name.
        std::ifstream in(root_ / "GAMES" / "DEMO" / "KALIX.INI", std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        // A missing file gives a failed stream and no bytes, so the result is false without
        // decoding.
        return in.good() || !bytes.empty() ? pc::kxIniDecode(bytes.data(), bytes.size(), ini, error) : false;
    }

    // The text screen at a capture event of the script, and at the end
    // ("end").
    struct Screen {
        std::string hash;
        std::vector<std::string> rows;
    };

    fs::path root_;
    double seconds_ = 0;
    std::map<std::string, Screen> screens_;
};

TEST_F(SetupTest, EachAnswerWritesItsConfiguration) {
    struct Row {
        const char* script;
        const char* second;
        double mostSeconds;
    };
    // Q is not an answer, so the N after it decides. With no key the program takes yes after 10 s,
    // hence that row's 11 s limit.
    const Row rows[] = {
        {"100ms key press Enter\n", "digital.drv", 1},
        {"100ms key press Y\n", "digital.drv", 1},
        {"100ms key press N\n", "", 1},
        {"100ms key press Q\n200ms key press N\n", "", 1},
        {"", "digital.drv", 11},  // no key: yes after 10 s
    };
    PutBundle(tools::KxDemoBundle(), root_ / "GAMES" / "DEMO" / "KALIX.EXE");
    for (const Row& r : rows) {
        // Removed before each row, so the checks read only what that run wrote.
        fs::remove(root_ / "GAMES" / "DEMO" / "KALIX.INI");
        ASSERT_EQ(Run(r.script), 0) << r.script;
        EXPECT_LT(seconds_, r.mostSeconds) << r.script;
        pc::KxIni ini;
        ASSERT_TRUE(ReadIni(ini)) << r.script;
        EXPECT_EQ(ini.first, "music.drv");
        EXPECT_EQ(ini.second, r.second) << r.script;
        ASSERT_EQ(ini.entries.size(), 3u) << "every driver of the bundle";
        EXPECT_EQ(ini.entries[2].name, "speaker.drv");
    }
    // seconds_ still holds the last row's run, the one with no key. It must have waited the full
    // 10 s.
    EXPECT_GE(seconds_, 10.0);
}

TEST_F(SetupTest, ABundleWithoutADigitalDriverAsksNothing) {
    tools::KxBundle b = tools::KxDemoBundle();
    // Drops the demo bundle's third file. With it gone the program asks nothing, ends in under a
    // second and writes no second driver.
    b.files.erase(b.files.begin() + 2);
    PutBundle(b, root_ / "KALIX.EXE");  // found through ".", the current directory
    ASSERT_EQ(Run(""), 0);
    EXPECT_LT(seconds_, 1.0);
    pc::KxIni ini;
    ASSERT_TRUE(ReadIni(ini));
    EXPECT_EQ(ini.second, "");
}

TEST_F(SetupTest, NoBundleOrNoMusicDriverEndsWithOne) {
    EXPECT_EQ(Run("100ms key press Enter\n"), 1);
    tools::KxBundle b = tools::KxDemoBundle();
    // Drops the bundle's second file, then the next case restores the files and changes only the
    // bundle's tag. Each case must end with code 1 and no configuration.
    b.files.erase(b.files.begin() + 1);
    PutBundle(b, root_ / "GAMES" / "DEMO" / "KALIX.EXE");
    EXPECT_EQ(Run("100ms key press Enter\n"), 1);
    b = tools::KxDemoBundle();
    b.tag = "KLIZ";
    PutBundle(b, root_ / "GAMES" / "DEMO" / "KALIX.EXE");
    EXPECT_EQ(Run("100ms key press Enter\n"), 1);
    EXPECT_FALSE(fs::exists(root_ / "GAMES" / "DEMO" / "KALIX.INI"));
}

// The question and the answer show on the text screen; the screen while
// it waits for the answer is pinned.
TEST_F(SetupTest, TheQuestionShowsOnTheTextScreen) {
    PutBundle(tools::KxDemoBundle(), root_ / "GAMES" / "DEMO" / "KALIX.EXE");
    // The capture at 50 ms comes before the key at 100 ms, so it shows the question still
    // unanswered.
    ASSERT_EQ(Run("50ms capture question\n100ms key press Enter\n"), 0);
    ASSERT_EQ(screens_.count("question"), 1u);
    const Screen& question = screens_.at("question");
    EXPECT_EQ(question.rows[0], "KALIX sound set-up");
    EXPECT_EQ(question.rows[1], "Music: music.drv");
    EXPECT_EQ(question.rows[2], "Digital sound effects and speech (Y/N)? [Y]");
    EXPECT_EQ(question.hash, "e6398562972cafbc");
    const Screen& answered = screens_.at("end");
    EXPECT_EQ(answered.rows[2], "Digital sound effects and speech (Y/N)? [Y] Y");
    EXPECT_EQ(answered.rows[3], "Digital sound: digital.drv");
    EXPECT_EQ(answered.rows[4], "Wrote C:\\GAMES\\DEMO\\kalix.ini.");
}

}  // namespace
