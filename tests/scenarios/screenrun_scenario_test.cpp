// The development program screenrun run as a whole, headless, on the demo
// data: its refusal of a state the game does not run, its result line, a
// screen entered without the launcher's token, the training and combat
// screens as they show; with /REGISTER, the pilot registration screen in the
// demo pilot's place (its roster beside other programs' files); and the
// main menu's doors through the training and combat screens and flights and
// back to Quit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pc/capture.h"
#include "tests/scenarios/flyrun_program.h"
#include "tests/scenarios/program_fixture.h"
#include "tests/support/democache.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_register.h"
#include "tools/lib/pilotrec.h"

namespace fs = std::filesystem;

namespace {

class ScreenrunScenario : public ScreenrunTreeTest {
protected:
    // screenrun with /REGISTER and the script, with these host options; its
    // captures go to `captures` (made here).
    scenario::ProgramRun Register(const std::string& events, const std::string& options, const fs::path& captures) {
        const fs::path script = scratch.path / "register.txt";
        std::ofstream(script) << events;
        fs::create_directories(captures);
        return scenario::RunTool("screenrun", "--backend=headless " + options + " --cwd=C:\\\\QENDEMO --drive=C:" +
                                                  tree.c.string() + " --drive=D:" + tree.d.string() +
                                                  ":cd --script=" + script.string() +
                                                  " --capture-dir=" + captures.string() + " /REGISTER");
    }
};

// What the settled screens show, by the hashes of their captures ("capture
// NAME HASH" lines), where no comparison with the same screen entered
// another way stands for them. They change with the demo's art: re-pin
// from a run's output.
// The doors' way.
const std::map<std::string, std::string> kDoorsScreenHashes = {
    {"results", "76c5469e9abfa12b"},       // the training results
    {"combatagain", "c97697d3ad41bfa2"},   // the combat screen, "Previous choice" hovered, its arrow released
    {"combatmap", "dff0b64ec883f35d"},     // the mission map before the flight
    {"pagesets", "95f637ad36d2ac57"},      // its next page set
    {"combatresults", "34c7212d14c9c949"}, // the combat results
    {"computer", "dbd1013e2cb85eb8"},      // the pilot's computer over the main menu
    {"quit", "b9306faf473ffd49"},          // its question before Quit
};
// The training and combat screens entered directly, four seconds in.
const std::map<std::string, std::string> kEnteredScreenHashes = {
    {"121", "da8bf6d9174527b0"},
    {"131", "470315921fb08293"},
};
// The registration: the roster, then the name typed in its field; a listed
// pilot's name typed, with the delete button.
const std::map<std::string, std::string> kRegistrationScreenHashes = {
    {"roster", "3320f47d18f813f0"},
    {"typed", "a6cc3c36f0ed3b73"},
};
const char* const kListedPilotHash = "b7b93927bbd54d3d";

struct Box {
    int left, top, right, bottom;
};

// The picture's pixels with the boxes blacked out.
std::vector<uint8_t> Outside(const pc::Image& image, std::initializer_list<Box> boxes) {
    std::vector<uint8_t> rgb = image.rgb;
    for (const Box& b : boxes)
        for (int y = b.top; y < b.bottom && y < image.height; ++y)
            for (int x = b.left; x < b.right && x < image.width; ++x)
                for (int c = 0; c < 3; ++c) rgb[(static_cast<size_t>(y) * image.width + x) * 3 + c] = 0;
    return rgb;
}

TEST_F(ScreenrunScenario, ArgumentsResultAndAScreenEntered) {
    const std::string both = "--drive=C:" + tree.c.string() + " --drive=D:" + tree.d.string() + ":cd";
    const std::string shot = (scratch.path / "screen.png").string();
    struct Row {
        const char* what;
        std::string arguments;
        int code;
        std::string output;  // what the program printed, whole
    };
    const Row rows[] = {
        {"a state without a screen", both + " 999", 1, "screenrun: 999 is not a state the game runs\n"},
        {"not a number", both + " 12a", 1, "screenrun: 12a is not a state the game runs\n"},
        {"no CD: the game's result", "--drive=C:" + tree.c.string() + " 121", 3, "result 3\n"},
        // Two seconds in; the tick limit's exit code is 0.
        {"the combat screen, without the token", both + " --stop-ticks=500 --capture-at-exit=" + shot + " 131 /320", 0,
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const scenario::ProgramRun run =
            scenario::RunTool("screenrun", "--backend=headless --cwd=C:\\\\QENDEMO " + row.arguments);
        EXPECT_EQ(run.code, row.code) << run.output;
        if (!row.output.empty()) {
            EXPECT_NE(run.output.find(row.output), std::string::npos) << run.output;
        }
    }
    EXPECT_TRUE(fs::exists(shot));
}

TEST_F(ScreenrunScenario, TheTrainingAndCombatScreensEntered) {
    struct Row {
        const char* screen;
        Box display;  // the description's text and rules over the stars
        Box model;    // the craft model, shaded
    };
    // Four seconds in: the course's or the mission's description.
    const Row rows[] = {
        {"121", {62, 6, 254, 116}, {85, 131, 182, 178}},
        {"131", {59, 2, 262, 115}, {146, 130, 247, 179}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.screen);
        const std::string shot = (scratch.path / (std::string(row.screen) + ".png")).string();
        const scenario::ProgramRun run = scenario::RunTool(
            "screenrun", "--backend=headless --cwd=C:\\\\QENDEMO --drive=C:" + tree.c.string() + " --drive=D:" +
                             tree.d.string() + ":cd --stop-ticks=1000 --capture-at-exit=" + shot + " " + row.screen);
        EXPECT_EQ(run.code, 0) << run.output;
        pc::Image image;
        ASSERT_TRUE(pc::readPng(shot, image)) << run.output;
        ASSERT_EQ(image.width, 320);
        ASSERT_EQ(image.height, 200);
        auto pixel = [&image](int x, int y) {
            const size_t at = (static_cast<size_t>(y) * 320 + static_cast<size_t>(x)) * 3;
            return (image.rgb[at] << 16) | (image.rgb[at + 1] << 8) | image.rgb[at + 2];
        };
        auto colours = [&](const Box& b) {
            std::set<int> seen;
            for (int y = b.top; y < b.bottom; ++y)
                for (int x = b.left; x < b.right; ++x) seen.insert(pixel(x, y));
            return seen.size();
        };
        EXPECT_GT(colours(Box{0, 0, 320, 200}), 24u) << "not blank";
        EXPECT_GT(colours(row.display), 4u) << "the display's text and rules";
        EXPECT_GT(colours(row.model), 4u) << "the craft model, shaded";
        EXPECT_EQ(scenario::OutputValue(run.output, "capture exit "), kEnteredScreenHashes.at(row.screen));
    }
}

TEST_F(ScreenrunScenario, ANewPilotRegisteredLeadsToTheMainMenu) {
    // The screen takes a key a frame, and the name is typed faster, its
    // doubled letters too; typing moves the pointer onto the enter button.
    const fs::path captures = scratch.path / "captures";
    const scenario::ProgramRun run = Register("2s capture roster\n"
                                              "2.2s type hannah\n"
                                              "3.2s capture typed\n"
                                              "3.4s mouse down 1\n"
                                              "3.8s mouse up 1\n"
                                              "5.5s capture menu\n",
                                              "--stop-ticks=1500", captures);
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(fs::exists(tree.install / "HANNAH.KPL")) << run.output;

    std::vector<std::vector<uint8_t>> shots;
    for (const char* name : {"roster", "typed", "menu"}) {
        SCOPED_TRACE(name);
        pc::Image image;
        ASSERT_TRUE(pc::readPng((captures / (std::string(name) + ".png")).string(), image)) << run.output;
        EXPECT_EQ(image.width, 320);
        std::set<uint32_t> colours;
        for (size_t at = 0; at + 2 < image.rgb.size(); at += 3)
            colours.insert((uint32_t{image.rgb[at]} << 16) | (uint32_t{image.rgb[at + 1]} << 8) | image.rgb[at + 2]);
        EXPECT_GT(colours.size(), 1u) << "not blank";
        if (!shots.empty()) {
            EXPECT_NE(image.rgb, shots.back()) << "a change from the capture before";
        }
        shots.push_back(image.rgb);
    }
    // The main menu as screenrun shows it without the registration.
    const fs::path menu = scratch.path / "menu.png";
    const scenario::ProgramRun plain = scenario::RunTool(
        "screenrun", "--backend=headless --cwd=C:\\\\QENDEMO --drive=C:" + tree.c.string() + " --drive=D:" +
                         tree.d.string() + ":cd --stop-ticks=500 --capture-at-exit=" + menu.string());
    pc::Image image;
    ASSERT_TRUE(pc::readPng(menu.string(), image)) << plain.output;
    EXPECT_EQ(image.rgb, shots.back()) << "the main menu";
    for (const auto& [name, hash] : kRegistrationScreenHashes)
        EXPECT_EQ(scenario::OutputValue(run.output, "capture " + name + " "), hash) << name;
}

// A listed pilot's name typed selects him, and the delete button shows
// beside the status panel (148,189-200,198) until the screen ends, drawn
// whole over the backdrop. The voice line of the screen starts after the
// screen's music did (whose start, with no music before, stops every
// sound) and plays on beside it.
TEST_F(ScreenrunScenario, TheRegistrationShowsTheDeleteButtonAndSpeaksOverItsMusic) {
    const fs::path captures = scratch.path / "captures";
    const scenario::ProgramRun run =
        Register("2s capture roster\n2.2s type demo\n3.2s capture selected\n3.8s capture later\n",
                 "--sound-trace --stop-ticks=1000", captures);
    std::map<std::string, pc::Image> shots;
    for (const char* name : {"roster", "selected", "later"}) {
        ASSERT_TRUE(pc::readPng((captures / (std::string(name) + ".png")).string(), shots[name])) << run.output;
    }
    // The delete button's place, and the screen around it.
    const auto pixels = [](const pc::Image& image, const Box& box) {
        std::vector<uint8_t> out;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                for (int c = 0; c < 3; ++c) out.push_back(image.rgb[(static_cast<size_t>(y) * image.width + x) * 3 + c]);
        return out;
    };
    const Box button{148, 189, 200, 198};
    EXPECT_NE(pixels(shots["selected"], button), pixels(shots["roster"], button)) << "the button drawn";
    EXPECT_EQ(pixels(shots["later"], button), pixels(shots["selected"], button)) << "and kept";
    EXPECT_EQ(scenario::OutputValue(run.output, "capture selected "), kListedPilotHash);

    // The sound trace: the music's sequence starts (a sound set to class 4),
    // then the voice line (class 2, speech); both then play.
    std::vector<std::string> lines;
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("kalix: ", 0) == 0) lines.push_back(line.substr(7));
    const auto first = [&](const std::string& part, size_t from = 0) {
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(part) != std::string::npos) return i;
        return lines.size();
    };
    const size_t music = first(", 1024, 4, 0)");
    const size_t voice = first(", 1024, 2, 0)");
    ASSERT_LT(music, lines.size()) << run.output;
    ASSERT_LT(voice, lines.size()) << run.output;
    EXPECT_GT(voice, music) << "the voice after the music started";
    EXPECT_EQ(first("StopAll", voice), lines.size()) << "nothing stops it";
    const size_t service = first("service ", voice);
    ASSERT_LT(service, lines.size());
    EXPECT_NE(lines[service].find("sounds 2"), std::string::npos) << lines[service];
}

// Another program's files under the earlier copy names of a pilot's save,
// of a pilot file's size (notes of 5,000 bytes of text, 3,856 bytes of
// data), beside a pilot's save that a stop left between its renames: the
// roster shows the pilot, finished, and nothing of the other files, as it
// shows the pilot's file alone; the other files stay as they were.
TEST_F(ScreenrunScenario, TheRosterListsAnInterruptedSaveAndNoOtherProgramsFiles) {
    const PilotRecord newer = tools::DemoRosterPilot(0, 4), older = tools::DemoRosterPilot(0, 1);
    const std::vector<uint8_t> pilotFile = tools::PilotFileBytes(newer, older);
    const auto put = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(tree.install / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    const auto bytesOf = [&](const char* name) {
        std::ifstream in(tree.install / name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string line = "Wing meeting moved to Tuesday. Bring the convoy charts.\r\n";
    std::vector<uint8_t> notes(5000), data(kPilotFileSize);
    for (size_t i = 0; i < notes.size(); ++i) notes[i] = static_cast<uint8_t>(line[i % line.size()]);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);

    // The roster as the demo lists it, then with the pilot's file alone.
    const auto roster = [&](const char* name) {
        const fs::path captures = scratch.path / name;
        const scenario::ProgramRun run = Register("2s capture roster\n", "--stop-ticks=1000", captures);
        pc::Image image;
        EXPECT_TRUE(pc::readPng((captures / "roster.png").string(), image)) << run.output;
        return image;
    };
    const pc::Image demo = roster("demo");
    put("ACE.KPL", pilotFile);
    const pc::Image alone = roster("alone");
    // The name field's cursor blinks by the frame count, which the files'
    // work may move.
    const Box field{75, 176, 127, 186};
    ASSERT_NE(Outside(alone, {field}), Outside(demo, {field})) << "the pilot listed";

    fs::remove(tree.install / "ACE.KPL");
    put("ACE.NEW", pilotFile);
    put("ACE.OLD", tools::PilotFileBytes(older, older));
    put("NOTES.OLD", notes);
    put("VGA.NEW", data);
    EXPECT_EQ(Outside(roster("beside"), {field}), Outside(alone, {field})) << "the same roster";
    EXPECT_EQ(bytesOf("ACE.KPL"), pilotFile) << "the save finished";
    EXPECT_FALSE(fs::exists(tree.install / "ACE.NEW"));
    EXPECT_FALSE(fs::exists(tree.install / "ACE.OLD"));
    EXPECT_EQ(bytesOf("NOTES.OLD"), notes);
    EXPECT_EQ(bytesOf("VGA.NEW"), data);
    EXPECT_FALSE(fs::exists(tree.install / "NOTES.KPL"));
    EXPECT_FALSE(fs::exists(tree.install / "VGA.KPL"));
}

// The main menu waiting with its doors: the training door, its scene, the
// training screen (a craft and a level step, the high scores and the
// preview flight by clicks on the display), the launch, the training
// course flown until q and Space leave it, the training results, back to
// the training screen and back to the main menu; the combat door likewise
// through the combat screen, the mission map and its page sets, the combat
// flight and its results; then Esc, Quit and Yes end the game with result
// 1. Each screen captured: none blank, each unlike the one before. The way
// back from each flight's results ends on the screen as entered directly
// (the display, on its own counter, left out; on the training screen the
// radar's idle animation too); the main menu is the same each time; the
// other settled screens show their pinned pictures.
TEST_F(ScreenrunScenario, TheTrainingAndCombatDoorsThroughTheFlightsAndBack) {
    std::string script;
    std::vector<std::string> shots;
    auto at = [&](int ms, const std::string& command) { script += std::to_string(ms) + "ms " + command + "\n"; };
    auto shot = [&](int ms, const std::string& name) {
        at(ms, "capture " + name);
        shots.push_back(name);
    };
    auto click = [&](int ms, int x, int y) {
        at(ms, "mouse at " + std::to_string(x) + " " + std::to_string(y));
        at(ms + 100, "mouse down 1");
        at(ms + 200, "mouse up 1");
    };
    shot(1500, "menu");
    click(1600, 63, 111);  // the training door
    shot(2500, "scene");
    shot(6000, "training");
    click(6100, 227, 146);  // next craft
    click(6500, 201, 162);  // level down
    click(6800, 158, 60);   // the display: the high scores
    shot(7500, "scores");
    click(7600, 158, 60);  // the preview flight
    shot(8500, "preview");
    click(8600, 221, 192);  // launch
    shot(12000, "course");
    at(23000, "type q");
    at(23300, "key press Space");
    shot(25000, "results");
    click(25100, 276, 183);  // back to the simulator
    shot(28000, "trainingagain");
    click(28100, 64, 190);  // out
    shot(31000, "menuagain");
    // The combat door: the choices stepped there and back, the mission map
    // before the flight and its page sets, the flight, its results.
    const int c = 31000;
    click(c + 100, 149, 96);
    shot(c + 1000, "combatscene");
    shot(c + 6000, "combat");
    click(c + 6100, 135, 149);  // next choice
    click(c + 6500, 43, 149);   // previous choice
    shot(c + 7000, "combatagain");
    click(c + 7100, 267, 150);  // launch
    shot(c + 10000, "combatmap");
    click(c + 10100, 160, 183);  // the page sets
    shot(c + 11000, "pagesets");
    click(c + 11100, 241, 183);  // fly
    shot(c + 22000, "combatflight");
    at(c + 24000, "type q");
    at(c + 24300, "key press Space");
    at(c + 26500, "key press Enter");  // leaves the closing goals page
    shot(c + 29000, "combatresults");
    click(c + 29100, 276, 183);  // back to the choices
    shot(c + 32000, "combatback");
    click(c + 32100, 24, 188);  // out
    shot(c + 35000, "menulast");
    at(c + 35100, "key press Esc");
    shot(c + 36000, "computer");
    click(c + 36100, 124, 181);  // Quit
    shot(c + 37000, "quit");
    click(c + 37100, 178, 100);  // Yes

    const fs::path folder = scratch.path / "doors";
    fs::create_directories(folder);
    std::ofstream(folder / "script.txt") << script;
    const scenario::ProgramRun run = scenario::RunTool(
        "screenrun", "--backend=headless --cwd=C:\\\\QENDEMO --drive=C:" + tree.c.string() + " --drive=D:" +
                         tree.d.string() + ":cd --stop-ticks=20000 --script=" + (folder / "script.txt").string() +
                         " --capture-dir=" + folder.string() + " 110");
    EXPECT_EQ(run.code, 1) << run.output;
    EXPECT_NE(run.output.find("result 1\n"), std::string::npos) << run.output;

    pc::Image before;
    for (const std::string& name : shots) {
        SCOPED_TRACE(name);
        pc::Image image;
        std::string error;
        ASSERT_TRUE(pc::readPng((folder / (name + ".png")).string(), image, &error)) << error << run.output;
        std::set<uint32_t> colours;
        for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
            colours.insert(uint32_t{image.rgb[i]} << 16 | uint32_t{image.rgb[i + 1]} << 8 | image.rgb[i + 2]);
        EXPECT_GT(colours.size(), 8u) << "not blank";
        EXPECT_FALSE(image.width == before.width && image.rgb == before.rgb) << "unlike the screen before";
        before = image;
    }
    for (const auto& [name, hash] : kDoorsScreenHashes)
        EXPECT_EQ(scenario::OutputValue(run.output, "capture " + name + " "), hash) << name;

    // The training and combat screens entered directly, four seconds in.
    auto direct = [&](const std::string& id) {
        const std::string shot = (folder / ("direct" + id + ".png")).string();
        const scenario::ProgramRun entered = scenario::RunTool(
            "screenrun", "--backend=headless --cwd=C:\\\\QENDEMO --drive=C:" + tree.c.string() + " --drive=D:" +
                             tree.d.string() + ":cd --stop-ticks=1000 --capture-at-exit=" + shot + " " + id);
        pc::Image image;
        EXPECT_TRUE(pc::readPng(shot, image)) << entered.output;
        return image;
    };
    auto shotOf = [&](const std::string& name) {
        pc::Image image;
        EXPECT_TRUE(pc::readPng((folder / (name + ".png")).string(), image)) << name;
        return image;
    };
    const Box trainingDisplay{62, 6, 254, 116}, radar{264, 128, 312, 168}, combatDisplay{59, 2, 262, 115};
    EXPECT_EQ(Outside(shotOf("trainingagain"), {trainingDisplay, radar}),
              Outside(direct("121"), {trainingDisplay, radar}))
        << "the training screen after its results";
    EXPECT_EQ(Outside(shotOf("combatback"), {combatDisplay}), Outside(direct("131"), {combatDisplay}))
        << "the combat screen after its results: the room, the arrows and the plates";
    const pc::Image menu = shotOf("menu");
    EXPECT_EQ(shotOf("menuagain").rgb, menu.rgb);
    EXPECT_EQ(shotOf("menulast").rgb, menu.rgb);
}

}  // namespace
