// In-flight options: options.cfg read at flight start (missing, short, out
// of range), what the options set, the options page's keys and its save,
// the page on the screen, the detail presets and the sound levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/flight/options.h"
#include "game/render/frame.h"
#include "game/sound/kalix.h"
#include "pc/dos.h"
#include "pc/gameport.h"
#include "tests/flight/flightinput_fixture.h"
#include "tests/support/programstate.h"
#include "tools/lib/demo.h"
#include "tools/lib/hostfile.h"
#include "tools/lib/optionscfg.h"

namespace {

namespace fs = std::filesystem;
using Values = std::array<uint8_t, kOptionCount>;

// Fills the brightness step as the second member, 0 unless given.
OptionSettings Settings(Values values, uint8_t step = 0) { return {values, step}; }

class OptionsTest : public FlightInputTest {
public:
    // Writes the bytes as they stand, with no check of length or range, so the load sees exactly
    // the file a row describes.
    void WriteOptions(const std::vector<uint8_t>& bytes) {
        std::string error;
        ASSERT_TRUE(tools::WriteHostFile(OptionsFile(), bytes, error)) << error;
    }

    // A failed read gives an empty vector after the failed check, which then differs from any
    // expected file.
    std::vector<uint8_t> SavedOptions() {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(tools::ReadHostFile(OptionsFile(), bytes, error)) << error;
        return bytes;
    }

    void LoadOptions() {
        // The argument 1 runs the load done at flight start; RunPage passes 0 for the page itself.
        Run([] { RunOptionsScreen(1); });
    }

    // The page with keys typed from now; its result.
    int16_t RunPage(const std::vector<std::pair<double, std::string>>& events) {
        ScriptFromNow(events);
        int16_t result = 0;
        Run([&] { result = RunOptionsScreen(0); });
        return result;
    }
};

TEST_F(OptionsTest, OptionsFileAtFlightStart) {
    struct Row {
        const char* what;
        bool present;
        std::vector<uint8_t> bytes;
        OptionSettings want;
        uint16_t brightness;
    };
    // These are the values a missing or empty file leaves in force; several rows build their files
    // from them.
    const Values defaults = kDefaultOptionSettings.values;
    const Row rows[] = {
        {"missing: the defaults", false, {}, kDefaultOptionSettings, 256},
        {"every value in range",
         true,
         tools::OptionsCfgFile({0, 1, 2, 0, 1, 0, 1, 0, 1, 1, 1, 0, 16, 7}, 3),
         Settings({0, 1, 2, 0, 1, 0, 1, 0, 1, 1, 1, 0, 16, 7}, 3),
         448},
        {"step 9 is step 7", true, tools::OptionsCfgFile(defaults, 9), Settings(defaults, 7), 704},
        {"step 255 is step 7", true, tools::OptionsCfgFile(defaults, 255), Settings(defaults, 7), 704},
        {"values past their range take their defaults",
         true,
         tools::OptionsCfgFile({2, 3, 4, 0, 9, 0, 2, 2, 255, 2, 1, 17, 16, 200}, 1),
         Settings({1, 2, 3, 0, 1, 0, 1, 1, 1, 0, 1, 15, 16, 15}, 1),
         320},
        {"a short file: defaults for what is missing",
         true,
         {0, 0, 0, 0, 0},
         Settings({0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 15, 12, 15}, 0),
         256},
        {"an empty file", true, {}, kDefaultOptionSettings, 256},
        {"only the first 15 bytes count",
         true,
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 7, 7, 7},
         Settings({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2),
         384},
    };
    // Removing the file first makes the missing row truly missing, and 512 in BrightnessFactor
    // before each load shows whether the load set it. Brightness is 256 plus 64 per step: step 3
    // gives 448, step 7 gives 704. An 18-byte file yields values from its first 14 bytes and the
    // step 2 from byte 15; the trailing 7s are ignored.
    for (const Row& r : rows) {
        fs::remove(OptionsFile());
        if (r.present) WriteOptions(r.bytes);
        ResetFlightOptions();
        BrightnessFactor = 512;
        LoadOptions();
        EXPECT_EQ(CurrentOptionSettings(), r.want) << r.what;
        EXPECT_EQ(BrightnessFactor, r.brightness) << r.what;
        // The variables themselves never hold a value from outside the range.
        EXPECT_EQ(DetailBias, 8 + 4 * r.want.values[1]) << r.what;
        EXPECT_EQ(StarPointStep, 2 - r.want.values[7]) << r.what;
        EXPECT_EQ(CollisionDamageOption, r.want.values[8]) << r.what;
        EXPECT_EQ(EffectsVolume, r.want.values[11]) << r.what;
        EXPECT_EQ(VoiceVolume, r.want.values[13]) << r.what;
    }
}

TEST_F(OptionsTest, TheDemoDataStartsTheFlightWithTheDefaults) {
    tools::DemoTree tree;
    tree.c = dir.path / "c";
    tree.install = tree.c / "QENDEMO";
    tools::DemoWriteOptions(tree);
    // The demo writes a whole file, kOptionsFileSize bytes long.
    EXPECT_EQ(SavedOptions().size(), kOptionsFileSize);
    // Set to 2 first, so the 1 afterwards shows the load set it from option 7's default.
    StarPointStep = 2;
    LoadOptions();
    EXPECT_EQ(CurrentOptionSettings(), kDefaultOptionSettings);
    EXPECT_EQ(StarPointStep, 1);
}

TEST_F(OptionsTest, WhatEachOptionSets) {
    struct Row {
        Values values;
        uint8_t vertexLighting;
        uint16_t detailMode, detailBias, spark, optionTwo, markings;
        uint8_t backdrop, dust, cycling, pointStep, starCount, collisions, invulnerable, warheads;
        uint8_t effects, music, voice, effectsUnmuted, musicUnmuted;
    };
    const Row rows[] = {
        {{1, 2, 3, 1, 1, 1, 1, 1, 1, 0, 0, 15, 12, 15}, 64, 0xFFFF, 16, 16383, 4, 1, 1, 1, 1, 1, 50, 1, 0, 0, 15, 12,
         15, 30, 12},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0}, 0, 1, 8, 4095, 1, 0, 0, 0, 0, 2, 25, 0, 1, 1, 0, 0, 0, 0, 0},
        {{1, 1, 2, 0, 0, 1, 0, 1, 0, 0, 1, 0, 16, 3}, 64, 0, 12, 8191, 3, 0, 0, 1, 0, 1, 50, 0, 0, 1, 0, 16, 3, 3,
         16},
    };
    // Each row writes its values with step 0 and loads them. Option 1 at 2 gives detail mode
    // 0xFFFF and bias 16, at 0 gives 1 and 8, at 1 gives 0 and 12; option 7 at 1 gives 50 stars
    // and point step 1, at 0 gives 25 and 2.
    for (const Row& r : rows) {
        WriteOptions(tools::OptionsCfgFile(r.values, 0));
        LoadOptions();
        const std::string what = "option 1 = " + std::to_string(r.values[1]);
        EXPECT_EQ(VertexLightingSwitch, r.vertexLighting) << what;
        EXPECT_EQ(DetailMode, r.detailMode) << what;
        EXPECT_EQ(DetailBias, r.detailBias) << what;
        EXPECT_EQ(ComponentSparkThreshold, r.spark) << what;
        EXPECT_EQ(OptionTwoWord, r.optionTwo) << what;
        EXPECT_EQ(MarkingsSwitch, r.markings) << what;
        EXPECT_EQ(BackdropOption, r.backdrop) << what;
        EXPECT_EQ(SpaceDustOption, r.dust) << what;
        EXPECT_EQ(PaletteCyclingOption, r.cycling) << what;
        EXPECT_EQ(StarPointStep, r.pointStep) << what;
        EXPECT_EQ(StarCount, r.starCount) << what;
        EXPECT_EQ(CollisionDamageOption, r.collisions) << what;
        EXPECT_EQ(InvulnerabilityOption, r.invulnerable) << what;
        EXPECT_EQ(UnlimitedWarheadsOption, r.warheads) << what;
        EXPECT_EQ(EffectsVolume, r.effects) << what;
        EXPECT_EQ(MusicVolume, r.music) << what;
        EXPECT_EQ(VoiceVolume, r.voice) << what;
        // Only whether effects are unmuted is checked, not the value it holds.
        EXPECT_EQ(EffectsUnmuted != 0, r.effectsUnmuted != 0) << what;
        EXPECT_EQ(MusicUnmuted, r.musicUnmuted) << what;
    }
}

class OptionVolumesTest : public ProgramStateTest {};

TEST_F(OptionVolumesTest, GateLevelIsOptionTimesEightLessOneAndZeroMutes) {
    const std::pair<uint8_t, int32_t> rows[] = {{0, 0}, {1, 7}, {8, 63}, {15, 119}, {16, 127}};
    // Worked: option 8 gives 8 * 8 - 1 = 63 and 16 gives 127, while 0 gives 0 instead of -1.
    for (const auto& [option, level] : rows) EXPECT_EQ(OptionVolumeLevel(option), level) << int(option);
}

// The engine as the options see it: the group volumes set.
std::vector<std::pair<intptr_t, intptr_t>> volumeCalls;
// Records the group and level of each group volume call made with two arguments, and answers 0 to
// every call of any kind.
intptr_t RecordVolumes(int32_t op, const intptr_t* args, int32_t count) {
    if (op == pc::KX_OP_GROUP_VOLUME && count == 2) volumeCalls.push_back({args[0], args[1]});
    return 0;
}

TEST_F(OptionsTest, TheVolumesReachTheEngineGroups) {
    WriteOptions(tools::OptionsCfgFile({1, 2, 3, 0, 1, 0, 1, 0, 1, 0, 0, 0, 16, 8}, 0));
    volumeCalls.clear();
    // Installed only around the load and removed after it, so no later call is recorded.
    KxSetEntry(RecordVolumes);
    LoadOptions();
    KxSetEntry(nullptr);
    // Effects (group 1) 0, speech (2) 8, music (3) 16.
    const std::vector<std::pair<intptr_t, intptr_t>> want = {{1, 0}, {2, 63}, {3, 127}};
    // The whole list is compared, so the calls must come in group order 1, 2, 3 and no other group
    // volume call may happen during the load.
    EXPECT_EQ(volumeCalls, want);
}

TEST_F(OptionsTest, PageKeysChangeSaveAndApply) {
    struct Row {
        const char* what;
        OptionSettings start;
        bool stick;
        std::vector<std::string> keys;
        int16_t result;
        OptionSettings want;
    };
    // Starts from the defaults and overrides only the listed options and the step, so each row
    // names just what its keys change.
    auto with = [](std::vector<std::pair<int, uint8_t>> changes, uint8_t step = 0) {
        OptionSettings s = kDefaultOptionSettings;
        for (auto [i, v] : changes) s.values[static_cast<size_t>(i)] = v;
        s.brightnessStep = step;
        return s;
    };
    const OptionSettings d = kDefaultOptionSettings;
    const Row rows[] = {
        {"Right on an option with words leaves forward", d, false, {"Right"}, 1, d},
        {"Left on an option with words leaves backward", d, false, {"Left"}, -1, d},
        {"Esc leaves the pages", d, false, {"Esc"}, 2, d},
        {"q leaves the pages", d, false, {"Q"}, 2, d},
        {"Q leaves the pages", d, false, {"type Q"}, 2, d},
        {"option 1 wraps from 2 to 0", d, false, {"Down", "Enter", "Esc"}, 2, with({{1, 0}})},
        {"option 2 wraps from 3 to 0", d, false, {"Down", "Down", "Enter", "Esc"}, 2, with({{2, 0}})},
        {"Space, + and = raise; - lowers from 0 to the top",
         d, false, {"Space", "type +", "Equals", "Minus", "Minus", "Esc"}, 2, with({{0, 0}})},
        {"- from 0 wraps to the top", d, false,
         {"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Minus", "Esc"}, 2,
         with({{9, 1}})},
        {"a slider stops at 16 with Right", d, false, {"Up", "Up", "Up", "Right", "Right", "Right", "Esc"}, 2,
         with({{11, 16}})},
        {"a slider wraps to 0 with Enter and stops at 0 with Left", d, false,
         {"Up", "Up", "Up", "Right", "Enter", "Left", "Left", "Esc"}, 2, with({{11, 0}})},
        {"a slider takes Left and Right without leaving", d, false, {"Up", "Left", "Left", "Right", "Esc"}, 2,
         with({{13, 14}})},
        {"Up from the first wraps to the last; 2 and 8 move", d, false, {"Up", "2", "8", "Minus", "Esc"}, 2,
         with({{13, 14}})},
        {"Alt+B from 704 back to 256", with({}, 7), false, {"key down Alt", "B", "key up Alt", "Esc"}, 2,
         with({}, 0)},
        {"Alt+B from 256 to 320", d, false, {"key down Alt", "B", "key up Alt", "Esc"}, 2, with({}, 1)},
        {"stick button 1 moves down, button 2 raises, on release", d, true,
         {"stick 0 down 1", "stick 0 up 1", "stick 0 down 2", "stick 0 up 2", "Esc"}, 2, with({{1, 0}})},
        {"a stick button still held does nothing", d, true, {"stick 0 down 2", "Esc", "stick 0 up 2"}, 2, d},
    };
    // Each row starts from a file holding its start settings. Keys move the selection and change
    // the selected option: three Ups from option 0 wrap to 13, then 12, then 11; nine Downs reach
    // option 9; 2 and 8 move one row each way, leaving 13 for Minus to lower from 15 to 14.
    for (const Row& r : rows) {
        WriteOptions(tools::OptionsCfgFile(r.start.values, r.start.brightnessStep));
        LoadOptions();
        // Stick rows connect the stick on port 0 and mark it in use so its button events reach the
        // page; every other row has it off.
        JoystickInUse = r.stick ? 1 : 0;
        machine->gamePort().hostConnected(0, r.stick);
        EXPECT_EQ(RunPage(Keys(r.keys)), r.result) << r.what;
        EXPECT_EQ(CurrentOptionSettings(), r.want) << r.what;
        // Worked: the Alt+B row starting at step 7 (704) ends at step 0, so 256.
        EXPECT_EQ(BrightnessFactor, 256 + 64 * r.want.brightnessStep) << r.what;
        const auto bytes = EncodeOptionsFile(r.want);
        // Compared after the page returns, so the file must already hold the new settings when the
        // page closes.
        EXPECT_EQ(SavedOptions(), std::vector<uint8_t>(bytes.begin(), bytes.end())) << r.what << ": saved on leaving";
        // What was saved is what the next flight starts with.
        ResetFlightOptions();
        LoadOptions();
        EXPECT_EQ(CurrentOptionSettings(), r.want) << r.what << ": loaded again";
    }
}

TEST_F(OptionsTest, ASaveThatFailsIsSilentAndTheValuesStay) {
    LoadOptions();
    // A folder at the file's own path makes the save fail. Enter wraps option 0 from its default 1
    // to 0, and vertex lighting, 64 when option 0 is 1, drops to 0 though nothing was saved.
    fs::create_directories(OptionsFile());  // a folder where the file should be
    EXPECT_EQ(RunPage(Keys({"Enter", "Esc"})), 2);
    EXPECT_EQ(CurrentOptionSettings().values[0], 0);
    EXPECT_EQ(VertexLightingSwitch, 0);
}

// options.cfg is saved the crash-safe way: whatever write, close or rename
// fails, once or for good (the machine stopped there), the next flight
// starts with the old settings or the new ones, never from a file cut short.
TEST_F(OptionsTest, ASaveStoppedAtAnyPointKeepsWholeSettings) {
    // The old settings differ from the defaults in many places, so loading them is told apart from
    // a reset.
    const OptionSettings old = Settings({0, 1, 2, 0, 1, 0, 1, 0, 1, 1, 1, 3, 4, 5}, 2);
    OptionSettings changed = old;
    changed.values[0] = 1;  // Enter on the first option
    // The leftover files of an unfinished save are put beside the options file, in this folder.
    const fs::path folder = OptionsFile().parent_path();
    const auto put = [&](const char* name, const OptionSettings& settings) {
        std::string error;
        ASSERT_TRUE(tools::WriteHostFile(folder / name, tools::OptionsCfgFile(settings.values, settings.brightnessStep),
                                         error))
            << error;
    };

    // A save that stopped between its renames is finished as the next
    // flight starts.
    fs::remove(OptionsFile());
    put("OPTIONS.CFN", changed);
    put("OPTIONS.CFO", old);
    ResetFlightOptions();
    LoadOptions();
    EXPECT_EQ(CurrentOptionSettings(), changed);
    EXPECT_TRUE(fs::exists(OptionsFile()));
    EXPECT_FALSE(fs::exists(folder / "OPTIONS.CFN"));
    EXPECT_FALSE(fs::exists(folder / "OPTIONS.CFO"));

    // Two crash modes, three kinds and three counts make 18 runs, each from a folder holding only
    // the old file.
    for (bool crash : {false, true}) {
        for (const char* kind : {"write", "close", "rename"}) {
            for (int k = 1; k <= 3; ++k) {
                // The command names drive C, the kind of call that fails, a count k from 1 to 3,
                // and crash when the machine is to stop there.
                const std::string command = std::string("fail C ") + kind + " " + std::to_string(k) + (crash ? " crash" : "");
                for (const char* name : {"OPTIONS.CFG", "OPTIONS.CFN", "OPTIONS.CFO"}) fs::remove(folder / name);
                put("OPTIONS.CFG", old);
                ResetFlightOptions();
                LoadOptions();
                auto events = Keys({"Enter", "Esc"});
                events.insert(events.begin(), {5, command});
                EXPECT_EQ(RunPage(events), 2) << command;
                // Whether the save went through or not, the changed value holds for the rest of
                // this flight.
                EXPECT_EQ(CurrentOptionSettings(), changed) << command << ": in force either way";
                machine->dos().failNth('C', pc::DosFault::Write, 0);

                ResetFlightOptions();
                LoadOptions();
                const OptionSettings next = CurrentOptionSettings();
                EXPECT_TRUE(next == old || next == changed) << command;
                // A whole file of kOptionsFileSize bytes must exist after every reload, so nothing
                // cut short is left behind.
                EXPECT_EQ(SavedOptions().size(), kOptionsFileSize) << command;
            }
        }
    }
}

TEST_F(OptionsTest, RuleOptionsUsedStayRecordedForTheMission) {
    // Cleared first so only the load can set it; option 9 at 1 is the rule option under test.
    OptionsUsedFlag = 0;
    Values v = kDefaultOptionSettings.values;
    v[9] = 1;  // invulnerability
    WriteOptions(tools::OptionsCfgFile(v, 0));
    LoadOptions();
    EXPECT_NE(OptionsUsedFlag, 0);
    // Turned off again on the page: the mission keeps the record.
    std::vector<std::string> keys(9, "Down");
    keys.push_back("Enter");
    keys.push_back("Esc");
    EXPECT_EQ(RunPage(Keys(keys)), 2);
    EXPECT_EQ(InvulnerabilityOption, 0);
    EXPECT_NE(OptionsUsedFlag, 0);
}

TEST_F(OptionsTest, DetailPresetsSetThePictureOnly) {
    struct Row {
        uint8_t preset;
        uint16_t spark, optionTwo;
        uint8_t pointStep, starCount, backdrop, dust;
        uint16_t detailMode, detailBias, markings;
        uint8_t vertexLighting;
        Values pageShows;  // what the page reads back
    };
    const Values d = kDefaultOptionSettings.values;
    auto shown = [&](uint8_t v0, uint8_t v1, uint8_t v2, uint8_t v3, uint8_t v4, uint8_t v5, uint8_t v7) {
        Values v = d;
        v[0] = v0, v[1] = v1, v[2] = v2, v[3] = v3, v[4] = v4, v[5] = v5, v[7] = v7;
        return v;
    };
    const Row rows[] = {
        {0, 4096, 1, 2, 16, 0, 0, 1, 8, 0, 0, shown(0, 0, 0, 0, 0, 0, 0)},
        {1, 8192, 2, 1, 32, 0, 0, 1, 12, 0, 0, shown(0, 0, 1, 0, 0, 0, 1)},
        {2, 16384, 3, 1, 44, 0, 1, 0, 16, 1, 64, shown(1, 1, 2, 1, 0, 1, 1)},
        {3, 32767, 4, 1, 50, 1, 1, 0xFFFF, 16, 1, 64, shown(1, 2, 3, 1, 1, 1, 1)},
    };
    for (const Row& r : rows) {
        WriteOptions(tools::DefaultOptionsCfgFile());
        LoadOptions();
        // Both are cleared after the load, so the SunLightingFlag of 1 and the collision 0 seen
        // after the preset are its own work.
        CollisionDamageOption = 0;
        SunLightingFlag = 0;
        ApplyDetailPreset(r.preset);
        const std::string what = "preset " + std::to_string(r.preset);
        EXPECT_EQ(ComponentSparkThreshold, r.spark) << what;
        EXPECT_EQ(OptionTwoWord, r.optionTwo) << what;
        EXPECT_EQ(StarPointStep, r.pointStep) << what;
        EXPECT_EQ(StarCount, r.starCount) << what;
        EXPECT_EQ(BackdropOption, r.backdrop) << what;
        EXPECT_EQ(SpaceDustOption, r.dust) << what;
        EXPECT_EQ(DetailMode, r.detailMode) << what;
        EXPECT_EQ(DetailBias, r.detailBias) << what;
        EXPECT_EQ(MarkingsSwitch, r.markings) << what;
        EXPECT_EQ(VertexLightingSwitch, r.vertexLighting) << what;
        EXPECT_EQ(SunLightingFlag, 1) << what;
        EXPECT_EQ(CollisionDamageOption, 0) << what << ": other options untouched";
        EXPECT_EQ(EffectsVolume, 15) << what;
        EXPECT_EQ(SavedOptions(), tools::DefaultOptionsCfgFile()) << what << ": the file untouched";
        Values shows = r.pageShows;
        // The page shows option 8 as 0, following the collision setting cleared above.
        shows[8] = 0;
        EXPECT_EQ(CurrentOptionSettings().values, shows) << what;
        // Leaving the page recomputes the star count from option 7.
        EXPECT_EQ(RunPage(Keys({"Esc"})), 2) << what;
        // Preset 2 sets 44 stars, yet option 7 at 1 gives 50 once the page closes; preset 0, with
        // option 7 at 0, ends at 25.
        EXPECT_EQ(StarCount, shows[7] ? 50 : 25) << what;
    }
    const uint16_t spark = ComponentSparkThreshold;
    // With no preset 4, the spark threshold left by preset 3 stays as it was.
    ApplyDetailPreset(4);
    EXPECT_EQ(ComponentSparkThreshold, spark) << "no preset 4";
}

}  // namespace

namespace {

// The options page on the screen: group boxes, the selected row, sliders,
// and every row the same on every pass.
TEST_F(OptionsTest, PageOnTheScreen) {
    struct Row {
        uint16_t mode;
        int32_t width, height, top, bottom, pitch, half;
    };
    const Row rows[] = {{kFlightMode320, 320, 200, 21, 182, 11, 4}, {kFlightMode640, 640, 480, 51, 436, 23, 10}};
    for (const Row& r : rows) {
        // Each mode starts fresh and the page is drawn on a screen of colour 0, so pixels outside
        // the boxes read 0.
        Fresh(r.mode);
        LoadOptions();
        FillScreen(0);
        // Down then Up redraws the first two rows, and the capture after them must match the
        // first.
        RunPage(Keys({"capture first", "Down", "Up", "capture again", "Esc"}));
        const std::vector<uint8_t>& s = captures["first"];
        const std::string what = "width " + std::to_string(r.width);
        EXPECT_TRUE(s == captures["again"]) << what << ": a row redrawn looks as it did";
        auto at = [&](int32_t x, int32_t y) { return s[static_cast<size_t>(y * r.width + x)]; };
        // Row tops step by the pitch and by 2 more per group: at 320x200 option 4 of group 1
        // starts at 21 + 44 + 2 = 67.
        auto rowY = [&](int option, int group) { return r.top + option * r.pitch + 2 * group; };
        const int32_t edge = r.width - 3;  // inside the boxes, right of every text
        // Groups 0-3, 4-7, 8-10, 11-13 in colours 80, 72, 80, 72 (shown as 60, 52).
        EXPECT_EQ(at(edge, r.top - 1), 60) << what;
        EXPECT_EQ(at(edge, r.top), 50) << what << ": the selected row in colour 70";
        EXPECT_EQ(at(edge, rowY(1, 0) - 1), 60) << what << ": between rows";
        EXPECT_EQ(at(edge, rowY(1, 0)), 60) << what;
        EXPECT_EQ(at(edge, rowY(4, 1) - 1), 52) << what;
        EXPECT_EQ(at(edge, rowY(8, 2) - 1), 60) << what;
        EXPECT_EQ(at(edge, rowY(11, 3) - 1), 52) << what;
        EXPECT_EQ(at(edge, r.bottom - 1), 52) << what;
        EXPECT_EQ(at(edge, r.bottom), 0) << what << ": the last box ends at the bottom";
        EXPECT_EQ(at(edge, r.top - 2), 0) << what;
        // Columns 1 and width - 2 stay 0 down the whole page, so the boxes leave those columns
        // alone.
        for (int32_t y = r.top - 1; y < r.bottom; ++y) {
            EXPECT_EQ(at(1, y), 0) << what << " y " << y;
            EXPECT_EQ(at(r.width - 2, y), 0) << what << " y " << y;
        }
        // The sliders: blocks of colour 83 (shown as 63), one per volume step.
        const uint8_t volumes[3] = {15, 12, 15};
        for (int i = 0; i < 3; ++i) {
            // Halfway down the slider's row; the scan counts each start of a run of colour 63. At
            // 320x200, half 4, x runs from 252 to 315 and the frame sits at 251.
            const int32_t y = rowY(11 + i, 3) + r.pitch / 2 - 1;
            int blocks = 0;
            for (int32_t x = r.width - 17 * r.half; x < r.width - r.half; ++x)
                blocks += at(x, y) == 63 && at(x - 1, y) != 63 ? 1 : 0;
            EXPECT_EQ(blocks, volumes[i]) << what << " slider " << i;
            EXPECT_EQ(at(r.width - 17 * r.half - 1, y), 44) << what << ": the slider's frame";
        }
    }
}

}  // namespace
