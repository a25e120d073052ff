// The player's tour: orvik headless as `make run` plays it without a
// display (scripts/run-program with scripts/orvik-tour.txt) on a demo tree
// of its own, from the first scene through the briefing room, the launch
// screen, the launch scene and a flight left by ejecting, the rescue and
// medical scenes and the debrief to the pilot's computer's Quit; and a
// flight left with q, Space and Enter, which comes straight back to the
// debrief. The scenes and the debrief are recognised against the same
// screens entered directly through tools/screenrun.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/flight/pilot.h"
#include "pc/capture.h"
#include "tests/scenarios/flyrun_program.h"
#include "tests/support/democache.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"

namespace fs = std::filesystem;

namespace {

const std::string kTourScript = std::string(ORVIK_SOURCE_DIR) + "/scripts/orvik-tour.txt";
// The captures of the tour taken in the flight; the others are the front
// end's.
const std::vector<std::string> kFlightCaptures = {"flight", "ejected", "goals"};

// What the tour's last settled screens show, by the hashes of their
// captures ("capture NAME HASH" lines). They change with the demo's art:
// re-pin from a run's output. (Its briefing room and launch screen are
// the game scenario's, pinned there.)
const std::map<std::string, std::string> kTourScreenHashes = {
    {"computer", "7a6db4814c1819ce"},  // the pilot's computer over the debrief
    {"quit", "b9306faf473ffd49"},      // its question before Quit
};

// What a program printed on each stream, and its exit code.
struct Streams {
    int code = -1;
    std::string out, err;
};

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names of the "capture NAME ..." lines of a text, in order.
std::vector<std::string> CaptureNames(const std::string& text) {
    std::vector<std::string> names;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first, second, name;
        words >> first >> second >> name;
        if (second == "capture") names.push_back(name);
        if (first == "capture") names.push_back(second);
    }
    return names;
}

bool Blank(const pc::Image& image) {
    for (size_t i = 3; i + 2 < image.rgb.size(); i += 3)
        if (image.rgb[i] != image.rgb[0] || image.rgb[i + 1] != image.rgb[1] || image.rgb[i + 2] != image.rgb[2])
            return false;
    return true;
}

// The first `rows` rows of a picture.
std::vector<uint8_t> Top(const pc::Image& image, int rows) {
    const size_t bytes = static_cast<size_t>(std::min(rows, image.height) * image.width * 3);
    return std::vector<uint8_t>(image.rgb.begin(), image.rgb.begin() + static_cast<std::ptrdiff_t>(bytes));
}

class PlayersTourScenario : public ProgramStateTest {
protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        ASSERT_TRUE(fs::exists(std::string(ORVIK_BINARY_DIR) + "/orvik"));
        ASSERT_TRUE(fs::exists(std::string(ORVIK_BINARY_DIR) + "/tools/screenrun"));
    }

    // A demo tree as the tools write it, in the scratch folder `name`.
    tools::DemoTree Tree(const std::string& name) {
        tools::DemoTree tree = tools::DemoTreeCreate(scratch.path / name);
        demo_cache::Build(tree);
        return tree;
    }

    // A host command without a display, its two streams apart.
    Streams Run(const std::string& command) {
        const fs::path err = scratch.path / "stderr.txt";
        const scenario::ProgramRun run =
            scenario::RunShell("env -u DISPLAY -u WAYLAND_DISPLAY " + command + " 2>" + err.string());
        return Streams{run.code, run.output, ReadText(err)};
    }

    // A program of the build headless on the tree's drives in C:\QENDEMO,
    // with the script and its captures in the folder `shots`.
    Streams Program(const std::string& program, const tools::DemoTree& tree, const std::string& script,
                    const fs::path& shots, const std::string& arguments) {
        const fs::path file = scratch.path / (shots.filename().string() + ".txt");
        std::ofstream(file) << script;
        fs::create_directories(shots);
        return Run(std::string(ORVIK_BINARY_DIR) + "/" + program + " --backend=headless --drive=C:" +
                   tree.c.string() + " --drive=D:" + tree.d.string() + ":cd --cwd=C:\\\\QENDEMO --script=" +
                   file.string() + " --capture-dir=" + shots.string() + " " + arguments);
    }

    // The screens entered directly: screenrun `id` with captures at the
    // script's times.
    void Reference(const std::string& id, const std::string& script, const std::string& ticks) {
        const Streams run = Program("tools/screenrun", Tree("screen" + id), script, scratch.path / "reference",
                                    "--stop-ticks=" + ticks + " " + id);
        EXPECT_EQ(run.err.find("not yet built"), std::string::npos) << run.err;
    }

    pc::Image Shot(const fs::path& folder, const std::string& name) {
        pc::Image image;
        std::string error;
        EXPECT_TRUE(pc::readPng((folder / (name + ".png")).string(), image, &error)) << name << ": " << error;
        return image;
    }

    std::vector<uint8_t> Bytes(const fs::path& file) {
        const std::string text = ReadText(file);
        return std::vector<uint8_t>(text.begin(), text.end());
    }

    ScratchDir scratch;
};

TEST_F(PlayersTourScenario, TheTourPlaysEveryScreenAndQuits) {
    // The tour as `make run` plays it.
    const tools::DemoTree tree = Tree("demo");
    const Streams tour = Run(std::string(ORVIK_SOURCE_DIR) + "/scripts/run-program " + ORVIK_BINARY_DIR + " " +
                             (scratch.path / "demo").string());
    // The same start, stopped in the launch scene: the pilot file as the
    // launch saved it.
    const tools::DemoTree launch = Tree("launch");
    Program("orvik", launch, ReadText(kTourScript), scratch.path / "launch-shots", "--stop-ticks=3000 /LAUNCHED");
    // The rescue scene and the medical bay, then the debrief, entered
    // directly.
    Reference("280", "4s capture rescued\n12s capture medical\n", "3100");
    Reference("190", "4s capture debrief\n", "1100");

    EXPECT_EQ(tour.code, 0) << tour.err;
    EXPECT_NE(tour.err.find("run-program: the game ended with exit code 1\n"), std::string::npos) << tour.err;
    EXPECT_EQ(tour.out.find("ERROR #"), std::string::npos) << tour.out;
    EXPECT_EQ(tour.err.find("not yet built"), std::string::npos) << tour.err;

    // A capture of every screen of the script, none blank, each unlike the
    // one before; the flight's in 640 x 480, the front end's in 320 x 200.
    const fs::path shots = scratch.path / "demo" / "orvik";
    // The game leaves graphics before it ends: no capture at the exit,
    // whose picture would be the cleared text screen.
    const std::vector<std::string> taken = CaptureNames(tour.err);
    ASSERT_EQ(taken, CaptureNames(ReadText(kTourScript)));
    EXPECT_FALSE(fs::exists(scratch.path / "demo" / "orvik.png"));
    pc::Image before;
    for (const std::string& name : taken) {
        SCOPED_TRACE(name);
        const pc::Image shot = Shot(shots, name);
        const bool flight = std::find(kFlightCaptures.begin(), kFlightCaptures.end(), name) != kFlightCaptures.end();
        EXPECT_EQ(shot.width, flight ? 640 : 320);
        EXPECT_EQ(shot.height, flight ? 480 : 200);
        EXPECT_FALSE(Blank(shot));
        EXPECT_TRUE(shot.width != before.width || shot.rgb != before.rgb) << "the same as the capture before";
        before = shot;
    }
    // After the ejection: the rescue (280) and the medical bay (231), whose
    // backdrops stand still above the crossing craft, then the debrief.
    const fs::path reference = scratch.path / "reference";
    EXPECT_EQ(Top(Shot(shots, "rescued"), 80), Top(Shot(reference, "rescued"), 80));
    EXPECT_EQ(Top(Shot(shots, "medical"), 80), Top(Shot(reference, "medical"), 80));
    EXPECT_EQ(Shot(shots, "debrief").rgb, Shot(reference, "debrief").rgb);
    for (const auto& [name, hash] : kTourScreenHashes)
        EXPECT_EQ(scenario::OutputValue(tour.err, "capture " + name + " "), hash) << name;

    // The mission was not won and the pilot came back: the pilot file holds
    // the record saved at the launch, in both its copies; the temporary copy
    // is gone and Quit wrote no options file.
    const std::vector<uint8_t> pilot = Bytes(tree.install / "DEMO.KPL");
    const std::vector<uint8_t> launched = Bytes(launch.install / "DEMO.KPL");
    ASSERT_EQ(pilot.size(), kPilotFileSize);
    ASSERT_EQ(launched.size(), kPilotFileSize);
    EXPECT_TRUE(fs::exists(launch.install / "__TEMP__.KPL")) << "the launch took the temporary copy";
    const auto record = [](const std::vector<uint8_t>& file, size_t k) {
        return std::vector<uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(k * kPilotRecordSize),
                                    file.begin() + static_cast<std::ptrdiff_t>((k + 1) * kPilotRecordSize));
    };
    EXPECT_EQ(record(pilot, 0), record(launched, 0));
    EXPECT_EQ(record(pilot, 0), record(pilot, 1));
    for (const auto& entry : fs::directory_iterator(tree.install)) {
        std::string name = entry.path().filename().string();
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_NE(name, "__TEMP__.KPL");
        EXPECT_NE(name, "FOPTION.CFG");
    }
}

TEST_F(PlayersTourScenario, AFlightLeftWithQComesBackToTheDebrief) {
    // The tour's way into the flight, then q, Space (leave the battle area)
    // and Enter (the closing goals page).
    const std::string tour = ReadText(kTourScript);
    const size_t flying = tour.find("23s capture flight\n");
    ASSERT_NE(flying, std::string::npos);
    const std::string script = tour.substr(0, flying) +
                               "23s capture flight\n24s key press Q\n25s key press Space\n26500ms capture goals\n"
                               "27s key press Enter\n30s capture debrief\n";
    const fs::path shots = scratch.path / "quit";
    const Streams run = Program("orvik", Tree("demo"), script, shots, "--stop-ticks=7750 /LAUNCHED");
    Reference("190", "4s capture debrief\n", "1100");

    EXPECT_EQ(run.out.find("ERROR #"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("not yet built"), std::string::npos) << run.err;
    const pc::Image goals = Shot(shots, "goals");
    EXPECT_EQ(goals.width, 640) << "still in the flight";
    // The debrief shown whole, as when entered directly.
    EXPECT_EQ(Shot(shots, "debrief").rgb, Shot(scratch.path / "reference", "debrief").rgb);
}

}  // namespace
