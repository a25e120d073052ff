// The game program orvik run as a whole, headless, on the demo data: the
// launcher's token and the start-up's exit codes and messages, the
// opening scenes' music as the engine's trace and the captured sound show
// it, the way from the briefing room through the launch screen into the
// flight, and the pilot's computer opened with Esc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pc/capture.h"
#include "tests/scenarios/flyrun_program.h"
#include "tests/scenarios/program_fixture.h"
#include "tests/sound/wavfile.h"
#include "tests/support/democache.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"

namespace fs = std::filesystem;

namespace {

// What the settled screens show, by the hashes of their captures ("capture
// NAME HASH" lines), per run. They change with the demo's art: re-pin from
// a run's output.
struct PinnedScreen {
    const char* run;  // "computer", or the launch run "stepped" or "kept"
    const char* capture;
    const char* hash;
};
const PinnedScreen kGameScreenHashes[] = {
    {"computer", "options", "b1c0785ad75624af"},
    {"computer", "medals", "2c8f68893bd73406"},
    {"computer", "record", "c80615587ed6dfc4"},
    {"computer", "file", "45ec3eedb1a7af26"},
    {"computer", "changed", "0df23182b796cc93"},  // the music at 4, the cut-scenes off
    {"stepped", "room", "c44165fa070eb2ea"},      // the briefing room, the wall screen's caption
    {"stepped", "hover", "6d9e4eb68f333aa3"},     // launch's door open with its caption
    {"stepped", "launch", "76182d52e7d09eaa"},    // the launch screen, the default warhead (rockets)
    {"stepped", "chosen", "668cab27b8bc8c30"},    // the next warhead (missiles) and its description
    {"kept", "chosen", "599e2b415339e156"},       // the warhead kept
};

// The run's captures against their pinned pictures.
void ExpectPinnedScreens(const std::string& run, const std::string& output) {
    for (const PinnedScreen& pinned : kGameScreenHashes) {
        if (run != pinned.run) continue;
        EXPECT_EQ(scenario::OutputValue(output, std::string("capture ") + pinned.capture + " "), pinned.hash)
            << run << ": " << pinned.capture;
    }
}

class GameProgramScenario : public DemoProgramTest {
protected:
    GameProgramScenario() : DemoProgramTest("orvik") {}

    // orvik headless in C:\QENDEMO with these drives and arguments.
    scenario::ProgramRun Orvik(const std::string& drives, const std::string& arguments) {
        return scenario::RunCommand(std::string(ORVIK_BINARY_DIR) + "/orvik --backend=headless " + drives +
                                    " --cwd=C:\\\\QENDEMO " + arguments);
    }
    std::string BothDrives() const {
        return "--drive=C:" + tree.c.string() + " --drive=D:" + tree.d.string() + ":cd";
    }

    // orvik from the start with the script, headless for 32.8 s, its
    // captures in the scratch folder `name`.
    scenario::ProgramRun Scripted(const std::string& name, const std::string& script) {
        const fs::path folder = scratch.path / name;
        fs::create_directories(folder);
        std::ofstream(folder / "script.txt") << script;
        return Orvik(BothDrives(), "--sound-trace --stop-ticks=8200 --script=" + (folder / "script.txt").string() +
                                       " --capture-dir=" + folder.string() + " /LAUNCHED");
    }
    // The script: the click on the launch screen at (x, y) before launch.
    static std::string Script(const std::string& x, const std::string& y) {
        return "2s key press Enter\n"
               "6s capture room\n"
               "6100ms mouse at 210 128\n"
               "6500ms capture hover\n"
               "6600ms mouse down 1\n6700ms mouse up 1\n"
               "8s capture launch\n"
               "8100ms mouse at " + x + " " + y + "\n"
               "8200ms mouse down 1\n8300ms mouse up 1\n"
               "8500ms capture chosen\n"
               "8600ms mouse at 44 166\n"
               "8700ms mouse down 1\n8800ms mouse up 1\n"
               "9500ms capture scene\n"
               "30s capture flight\n"
               "30100ms key press W\n"
               "30500ms capture warhead\n";
    }

    pc::Image Capture(const std::string& run, const std::string& name) {
        pc::Image image;
        std::string error;
        EXPECT_TRUE(pc::readPng((scratch.path / run / (name + ".png")).string(), image, &error)) << error;
        return image;
    }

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

// The pilot's computer over the running screens. Esc in the first scene,
// before any pilot exists, shows only the options: its medal tab does
// nothing. Enter skips the opening; Esc on the first screen with the demo
// pilot (the launch scene, until the briefing room shows frames) shows the
// options page, then the medal page, the service record and the pilot file
// page, each a picture of its own. The music volume set to 4 and the
// cut-scenes off, Done writes foption.cfg; Esc again, Quit declined leaves
// the computer open and Quit confirmed ends the game with exit code 1. The
// next start applies the music volume of the file: 4 x 8 - 1.
TEST_F(GameProgramScenario, ThePilotsComputerChangesTheOptionsAndQuits) {
    std::string script;
    int at = 2000;  // ms
    auto step = [&](const std::string& command, int wait = 300) {
        script += std::to_string(at) + "ms " + command + "\n";
        at += wait;
    };
    // The pointer from the top-left corner to (x, y), one mickey a pixel.
    auto click = [&](int x, int y) {
        step("mouse move -1000 -1000", 50);
        step("mouse move " + std::to_string(x) + " " + std::to_string(y), 100);
        step("mouse down 1", 100);
        step("mouse up 1", 400);
    };
    const int tabs[4] = {175, 209, 242, 275};  // medals, service record, pilot file, options; y 167
    step("key press Esc", 700);
    step("capture nopilot");
    click(tabs[0], 167);
    step("capture nopilot-medals");
    step("key press Esc", 500);
    step("key press Enter", 1500);
    step("key press Esc", 700);
    const char* pages[] = {"options", "medals", "record", "file"};
    step("capture options");
    for (int tab = 0; tab < 3; ++tab) {
        click(tabs[tab], 167);
        step(std::string("capture ") + pages[tab + 1]);
    }
    click(tabs[3], 167);
    click(212, 30);  // the music slider: (212 - 196) / 4
    click(250, 77);  // cut-scenes off
    step("mouse move -1000 -1000");
    step("capture changed");
    click(124, 155);  // Done
    step("capture done", 500);
    step("key press Esc", 700);
    click(124, 181);  // Quit
    click(218, 100);  // No
    step("mouse move -1000 -1000");
    step("capture declined");
    click(124, 181);
    click(178, 100);  // Yes
    const fs::path scriptFile = scratch.path / "computer.txt";
    std::ofstream(scriptFile) << script;
    const fs::path shots = scratch.path / "shots";
    fs::create_directories(shots);

    const scenario::ProgramRun run = Orvik(BothDrives(), "--script=" + scriptFile.string() + " --capture-dir=" +
                                                             shots.string() + " --stop-ticks=20000 /LAUNCHED");
    EXPECT_EQ(run.code, 1) << run.output;
    auto shot = [&](const std::string& name) {
        pc::Image image;
        EXPECT_TRUE(pc::readPng((shots / (name + ".png")).string(), image)) << name;
        return image;
    };
    // The computer's window, clear of the pointer on the tabs.
    auto window = [](const pc::Image& image) {
        std::vector<uint8_t> rows;
        for (int y = 0; y < 120 && image.width == 320; ++y)
            rows.insert(rows.end(), image.rgb.begin() + (y * 320 + 86) * 3, image.rgb.begin() + (y * 320 + 273) * 3);
        return rows;
    };
    EXPECT_EQ(window(shot("nopilot-medals")), window(shot("nopilot"))) << "no medal page without a pilot";
    std::vector<uint8_t> before;
    for (const char* page : pages) {
        const std::vector<uint8_t> now = window(shot(page));
        ASSERT_FALSE(now.empty()) << page;
        EXPECT_NE(std::count(now.begin(), now.end(), now[0]), std::ssize(now)) << page << " is blank";
        EXPECT_NE(now, before) << page;
        before = now;
    }
    EXPECT_NE(window(shot("changed")), window(shot("options")));
    EXPECT_EQ(window(shot("declined")), window(shot("changed"))) << "the options page again after the question";
    ExpectPinnedScreens("computer", run.output);

    std::ifstream file(tree.install / "FOPTION.CFG", std::ios::binary);
    const std::vector<uint8_t> options((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(options.size(), 26u);
    EXPECT_EQ(options[6] | options[7] << 8, 4) << "the music volume";
    EXPECT_EQ(options[14] | options[15] << 8, 0) << "the cut-scenes";

    const scenario::ProgramRun next = Orvik(BothDrives(), "--sound-trace --stop-ticks=100 /LAUNCHED");
    const size_t volume = next.output.find("kalix: GroupVolume(3, ");
    ASSERT_NE(volume, std::string::npos) << next.output.substr(0, 2000);
    EXPECT_EQ(next.output.compare(volume, 26, "kalix: GroupVolume(3, 31, "), 0) << next.output.substr(volume, 40);
}

// The opening scenes' music in the engine's trace, in order: override 1
// with its cue 0 (the drone) on entering scene 6 and cue 1 (POINK) on its
// first frame, the title crawl's empty cue 3 (which stops the scene's
// music) and its title piece, the city piece of cue 5 on
// scene 10, the battle after the city piece's marker (cues 10 to 14), the
// training pod of the credits' cue 19, the main menu's state 2 forced when
// the override ends, and the launch scene's override 5 from the briefing
// room's state 13 (launch clicked there and on the launch screen); the
// city's film speaks. The captured sound is heard in every second from the
// first scene on but the few between the empty cue and the title piece.
TEST_F(GameProgramScenario, TheOpeningScenesPlayTheirMusic) {
    const fs::path wav = scratch.path / "opening.wav";
    // The whole opening chain up to the briefing room (entered some 188 s in),
    // where launch is clicked, then launch on the launch screen: on to the
    // launch scene.
    const fs::path script = scratch.path / "opening.txt";
    std::ofstream(script) << "192s mouse at 210 128\n192500ms mouse down 1\n192600ms mouse up 1\n"
                             "194s mouse at 44 166\n194500ms mouse down 1\n194600ms mouse up 1\n";
    // The CD answers as fast as the hard disk, so that loading a piece costs
    // the clock nothing and the opening's pace is the screens' own.
    const scenario::ProgramRun run = Orvik(BothDrives(), "--fast-cd --sound-trace --audio-capture=" + wav.string() +
                                                             " --script=" + script.string() +
                                                             " --stop-ticks=50000 /LAUNCHED");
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

    // The title crawl enters with the empty cue, which stops the music, and
    // cues the title piece, which sounds from its first tick, at its view
    // frame 40. Frames last 20 timer ticks (1193182 / 4773 a second), so the
    // silence lasts 3.2 s at least. It may last longer by a frame (the cue
    // seen a frame late) and by the two palette fades run in one go, the
    // entry's in frame 0 (32 steps) and the stars' in frame 38 (16 steps),
    // each step after the first waiting for a 70 Hz retrace at most.
    constexpr double kTicksPerSecond = 1193182.0 / 4773;
    constexpr double kFrame = 20 / kTicksPerSecond;
    constexpr double kCueAt = 40 * kFrame;
    constexpr double kBackBy = kCueAt + kFrame + (32 + 16) / 70.0;
    // The longest stretch of 10 ms windows whose peak is below 512.
    const size_t window = size_t{sound.rate} * sound.channels / 100;
    ASSERT_GT(window, 0u);
    size_t gapFrom = 0, gapLength = 0, runFrom = 0, runLength = 0;
    for (size_t w = 100; w < 19000; ++w) {
        int peak = 0;
        for (size_t i = w * window; i < (w + 1) * window; ++i) peak = std::max(peak, std::abs(int{sound.samples[i]}));
        if (peak >= 512) {
            runLength = 0;
            continue;
        }
        if (runLength++ == 0) runFrom = w;
        if (runLength > gapLength) gapFrom = runFrom, gapLength = runLength;
    }
    const double gapStart = double(gapFrom) / 100, gap = double(gapLength) / 100;
    // The crawl starts some 5 s in.
    EXPECT_GE(gapStart, 5.0);
    EXPECT_GE(gap, kCueAt - 0.02) << "the title piece before its cue";
    EXPECT_LE(gap, kBackBy + 0.01) << "no title piece after its cue";
    // No other second of the opening is silent.
    for (size_t second = 1; second < 190; ++second)
        if (seconds[second].peak < 512) {
            EXPECT_GE(double(second), gapStart) << second;
            EXPECT_LE(double(second + 1), gapStart + gap + 0.01) << second;
        }
}

// From the briefing room to the flight, clicking by the screens' own
// coordinates: Enter skips the opening to the briefing room, launch opens
// its door and leads to the launch screen, a click steps the warhead (or
// falls beside the buttons), launch goes on through the launch scene into
// the flight, whose cockpit names the warhead the player chose.
TEST_F(GameProgramScenario, LaunchGoesThroughTheLaunchScreenWithTheChosenWarhead) {
    // The next warhead arrow (46..79, 82..94), or a click beside the buttons.
    const scenario::ProgramRun stepped = Scripted("stepped", Script("60", "88"));
    const scenario::ProgramRun kept = Scripted("kept", Script("150", "40"));
    for (const scenario::ProgramRun* run : {&stepped, &kept}) {
        ASSERT_EQ(run->code, 0) << run->output.substr(0, 2000);
        const std::string room = scenario::OutputValue(run->output, "capture room ");
        ASSERT_FALSE(room.empty()) << run->output.substr(0, 2000);
        EXPECT_NE(scenario::OutputValue(run->output, "capture hover "), room) << "the door and the caption";
        EXPECT_NE(scenario::OutputValue(run->output, "capture launch "), room);
        // The launch scene's music, then the flight.
        EXPECT_NE(run->output.find("kalix: debug: loading launch...\n"), std::string::npos);
    }
    EXPECT_EQ(scenario::OutputValue(stepped.output, "capture launch "),
              scenario::OutputValue(kept.output, "capture launch "));
    ExpectPinnedScreens("stepped", stepped.output);
    ExpectPinnedScreens("kept", kept.output);
    EXPECT_NE(scenario::OutputValue(stepped.output, "capture chosen "),
              scenario::OutputValue(kept.output, "capture chosen "));
    // The cockpit's message line after W, at the bottom of the 640 x 480
    // flight screen: "Selected: missiles." against "Selected: rockets.".
    const pc::Image a = Capture("stepped", "warhead");
    const pc::Image b = Capture("kept", "warhead");
    ASSERT_EQ(a.width, 640);
    ASSERT_EQ(b.width, 640);
    int differing = 0;
    for (int y = 456; y < 474; ++y)
        for (int x = 0; x < 300; ++x)
            for (int c = 0; c < 3; ++c)
                differing += a.rgb[size_t((y * a.width + x) * 3 + c)] != b.rgb[size_t((y * b.width + x) * 3 + c)];
    EXPECT_GT(differing, 50) << "the warhead's name";
}

}  // namespace
