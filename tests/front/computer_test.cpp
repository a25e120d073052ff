// The pilot's computer: opening and leaving (palette, sound, the options
// file, the results), the tabs, the medal entries and the medal page, the
// sleeve, the service record, the pilot file page's backup and restore, and
// missing art.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/front/comppages.h"
#include "game/front/frontopts.h"
#include "game/sound/kalix.h"
#include "lib/platform/xio.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xpaint.h"
#include "lib/present/xremap.h"
#include "pc/kalix/kalix.h"
#include "tests/front/computer_fixture.h"

namespace {

using fronttest::ComputerFixture;

// Where the computer's parts are.
struct Point {
    int x, y;
};
constexpr Point kTab[4] = {{175, 167}, {209, 167}, {242, 167}, {275, 167}};
constexpr Point kDone{124, 155};
constexpr Point kQuit{124, 181};
constexpr Point kYes{178, 100};
constexpr Point kNo{218, 100};
constexpr Point kBackup{135, 65};
constexpr Point kRestore{225, 65};
// XRect fields run top, left, bottom, right, as the stripes in SetUp and the box copy in the last
// test read them, so this box spans rows 75 to 125 and columns 85 to 235 of the 320-wide screen.
constexpr XRect kBox{75, 85, 125, 235};  // the message box in the middle of the screen
// The service record's clip window: rows 7 to 117, columns 86 to 273. The expected drawing in the
// service record test clips to it, so text drawn past its edges is cut the same way in both
// drawings.
constexpr XRect kWindow{7, 86, 117, 273};

// The volume each group of the music engine was last given.
std::map<intptr_t, intptr_t> g_volumes;
// Installed as the music engine's entry by SetUp. It keeps only group-volume operations that carry
// at least a group and a volume (args[0] and args[1]) and answers 0 to every operation.
intptr_t RecordVolumes(int32_t op, const intptr_t* args, int32_t count) {
    if (op == pc::KX_OP_GROUP_VOLUME && count >= 2) g_volumes[args[0]] = args[1];
    return 0;
}

class ComputerTest : public ComputerFixture {
protected:
    // Each test starts with an empty volume map and this recorder installed, then paints a striped
    // screen. Other tests compare that screen before and after the computer to check that it comes
    // back.
    void SetUp() override {
        ComputerFixture::SetUp();
        g_volumes.clear();
        KxSetEntry(RecordVolumes);
        // A screen under the computer: stripes, shown.
        ASSERT_TRUE(Runs([] {
            // Twenty stripes, one every 10 rows, each 5 rows tall, in colours 70 to 89. For
            // example, y = 30 fills rows 30 to 35 with colour 73.
            for (int16_t y = 0; y < 200; y += 10) {
                const XRect stripe{y, 0, static_cast<int16_t>(y + 5), 320};
                XPaintFillRect(&stripe, static_cast<int16_t>(70 + y / 10));
            }
            // The stripes are made visible before the computer opens, so that Screen() in a test
            // returns them rather than an empty canvas.
            XCanvasShow(1);
        }));
    }
    void TearDown() override {
        // The recorder is removed before the fixture's own teardown.
        KxSetEntry(nullptr);
        ComputerFixture::TearDown();
    }

    // Script helpers, one step every 400 ms from `at` on.
    struct Steps {
        Script script;
        int at = 300;
        Steps& Click(Point p) {
            ComputerFixture::Click(script, at, p.x, p.y);
            at += 400;
            return *this;
        }
        Steps& Key(const char* key) {
            ComputerFixture::Key(script, at, key);
            at += 400;
            return *this;
        }
        // Raw commands go to the script unchanged. The tests use them for screen captures
        // ("capture ..."), stick input ("stick 0 down 1"), held keys and armed write failures
        // ("fail C write 1").
        Steps& Event(const std::string& command) {
            script.push_back({at, command});
            at += 100;
            return *this;
        }
        Steps& Hover(Point p) {
            MoveTo(script, at, p.x, p.y);
            at += 400;
            return *this;
        }
    };

    // The current palette's 256 entries.
    std::vector<uint8_t> Palette() {
        std::vector<uint8_t> out;
        EXPECT_TRUE(Runs([&] {
            for (int16_t k = 0; k < 256; ++k) {
                uint8_t r = 0, g = 0, b = 0;
                XPalGetEntry(XPalGetCurrent(), &r, &g, &b, k);
                out.insert(out.end(), {r, g, b});
            }
        }));
        return out;
    }

    // The encoder's bytes are copied into a vector so they compare directly with Bytes() of the
    // options file.
    std::vector<uint8_t> Encoded(const FrontOptions& o) {
        const auto bytes = EncodeFrontOptions(o);
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }

    // A record of the pilot "ACE" whose file's backup copy differs from it.
    static PilotRecord Record(uint8_t rank, uint32_t score) {
        PilotRecord r = NewPilotRecord();
        r.rank = rank;
        r.scoreTotal = score;
        r.difficulty = 1;
        return r;
    }
    // Copy 0 is read from the start of the file and copy 1 from kPilotRecordSize bytes in, with
    // the length shortened to match. The tests treat copy 0 as the pilot and copy 1 as his backup.
    PilotRecord FileRecord(const std::string& name, int copy) {
        const std::vector<uint8_t> bytes = Bytes(name);
        PilotRecord r;
        EXPECT_TRUE(ReadRecord(bytes.data() + copy * kPilotRecordSize, bytes.size() - copy * kPilotRecordSize, r));
        return r;
    }
};

// ------------------------------------------------------------------ opening and leaving

TEST_F(ComputerTest, EscLeavesAsDoneDoesWithTheScreenPaletteAndSoundAsBefore) {
    const std::vector<uint8_t> screen = Screen();
    const std::vector<uint8_t> palette = Palette();
    CaptureAtEvents();
    Steps steps;
    steps.Event("capture open").Key("Esc");
    // A result of -1 means the computer returned without naming another screen.
    EXPECT_EQ(Run(steps.script), -1) << "the screen goes on";
    ASSERT_EQ(captures.size(), 1u);
    EXPECT_NE(captures[0], screen) << "the computer was shown";
    EXPECT_EQ(Palette(), palette) << "the palette comes back entry for entry";
    EXPECT_EQ(Screen(), screen) << "and the screen under it";
    EXPECT_EQ(sounds(), (std::vector<int>{XSNDOBJ_OP_PAUSE_ALL, XSNDOBJ_OP_RESUME_ALL}));
    EXPECT_EQ(Bytes("FOPTION.CFG"), Encoded(FrontOptions{})) << "Esc saves the options as Done does";
}

TEST_F(ComputerTest, DoneWritesTheChangedOptionsAndAppliesTheVolumes) {
    Steps steps;
    // Only the music slider and the cut-scenes switch change, so every other field of the expected
    // options keeps FrontOptions' defaults.
    steps.Click({212, 30})   // the music slider at 4
        .Click({250, 77})    // cut-scenes off
        .Click({250, 120})   // 640 x 480 stays
        .Click(kDone);
    EXPECT_EQ(Run(steps.script), -1);
    FrontOptions want;
    want.musicVolume = 4;
    want.cutScenes = 0;
    EXPECT_EQ(CurrentFrontOptions, want);
    EXPECT_EQ(Bytes("FOPTION.CFG"), Encoded(want));
    // The music group gets its slider value turned into an engine volume, while the speech group,
    // whose slider was not touched, is expected at 127.
    EXPECT_EQ(g_volumes[pc::KX_VOLUME_MUSIC], 31) << "4 x 8 - 1";
    EXPECT_EQ(g_volumes[pc::KX_VOLUME_SPEECH], 127);
}

TEST_F(ComputerTest, QuitAsksFirstAndWritesNothing) {
    // Each row pairs an answer to the Quit prompt with the run's result and whether the options
    // file exists afterwards.
    struct Row {
        const char* what;
        bool confirm;
        ScreenId result;
        bool written;
    };
    const Row rows[] = {
        {"Quit, yes: the game ends", true, 0, false},
        {"Quit, no: the computer stays open until Esc", false, -1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The file, the options and the recorded sounds are reset per row, so the second row
        // cannot see the first row's file or slider change.
        std::filesystem::remove(Host("FOPTION.CFG"));
        CurrentFrontOptions = FrontOptions{};
        sounds().clear();
        Steps steps;
        // The slider click comes before Quit, so both rows can show that the option changed in
        // memory even where nothing reaches the file.
        steps.Click({212, 30}).Click(kQuit).Click(row.confirm ? kYes : kNo).Key("Esc");
        EXPECT_EQ(Run(steps.script), row.result);
        // Yes ends the game with result 0 and leaves the file unwritten. No returns to the
        // computer, whose Esc then writes the file as Done would.
        EXPECT_EQ(CurrentFrontOptions.musicVolume, 4) << "the options changed in place";
        EXPECT_EQ(std::filesystem::exists(Host("FOPTION.CFG")), row.written);
        EXPECT_EQ(sounds(), (std::vector<int>{XSNDOBJ_OP_PAUSE_ALL, XSNDOBJ_OP_RESUME_ALL}));
    }
}

// Alt is held down around the C press by separate key-down and key-up events rather than by a
// single Key step.
TEST_F(ComputerTest, AltCCalibratesAStickInStickModeWithTheSoundResumedMeanwhile) {
    using Ops = std::vector<int>;
    const Ops plain{XSNDOBJ_OP_PAUSE_ALL, XSNDOBJ_OP_RESUME_ALL};
    // Without a stick the key does nothing.
    Steps none;
    // With no stick connected, the shortcut produces nothing beyond the computer's own pause and
    // resume.
    none.Event("key down Alt").Event("key press C").Event("key up Alt").Key("Esc");
    EXPECT_EQ(Run(none.script), -1);
    EXPECT_EQ(sounds(), plain);

    ConnectStick();
    // The stick is connected and enabled first; enabling must report 1, or the rest of the test
    // would only repeat the no-stick case.
    ASSERT_TRUE(Runs([] { ASSERT_EQ(XIoEnableJoystick(), 1); }));
    sounds().clear();
    Steps stick;
    stick.Event("key down Alt").Event("key press C").Event("key up Alt");
    // Four rounds, each pressing and releasing button 1 and then setting the stick to 300, 300,
    // give the calibration prompt its input.
    for (int press = 0; press < 4; ++press) stick.Event("stick 0 down 1").Event("stick 0 up 1").Event("stick 0 pos 300 300");
    stick.Key("Esc");
    EXPECT_EQ(Run(stick.script), -1);
    // Calibration resumes the sound for its prompt, and the prompt pauses and resumes on its own.
    // The computer then pauses again until it closes, six operations in all.
    EXPECT_EQ(sounds(), (Ops{XSNDOBJ_OP_PAUSE_ALL,                          // the computer opens
                             XSNDOBJ_OP_RESUME_ALL,                         // around the prompt
                             XSNDOBJ_OP_PAUSE_ALL, XSNDOBJ_OP_RESUME_ALL,   // the prompt's own
                             XSNDOBJ_OP_PAUSE_ALL,                          // the computer again
                             XSNDOBJ_OP_RESUME_ALL}));                      // and its end
}

TEST_F(ComputerTest, DoneGivesTheCurrentResultOr110AfterARestore) {
    // Each row sets the screen the computer is opened from, whether a restore is done and whether
    // it fails, and the result Done must then give.
    struct Row {
        const char* what;
        ScreenId screen;
        bool restore;
        bool fails;
        ScreenId result;
    };
    const Row rows[] = {
        {"no restore", 180, false, false, -1},
        {"a restore in the briefing room", 180, true, false, 110},
        {"a restore in the debrief", 190, true, false, 110},
        {"a restore on state 100", 100, true, false, -1},
        {"a restore on state 101", 101, true, false, -1},
        {"a restore that fails", 180, true, true, -1},
    };
    // The two records differ in rank and score, so a restore is visible both in memory and in copy
    // 0 of the file.
    const PilotRecord current = Record(3, 90000), backup = Record(1, 30000);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        UsePilot(current, backup);
        // A file of 100 zero bytes replaces the pilot file, so the restore has no readable record
        // to take.
        if (row.fails) Put("ACE.KPL", std::vector<uint8_t>(100, 0));
        // The file's bytes before the run, to prove that a failed restore writes nothing.
        const std::vector<uint8_t> file = Bytes("ACE.KPL");
        shell.current = row.screen;
        captures.clear();
        CaptureAtEvents();
        Steps steps;
        if (row.restore) {
            // The capture comes after the restore's Yes, and in the failing row before O closes
            // the message box.
            steps.Click(kTab[2]).Click(kRestore).Click(kYes).Event("capture after");
            if (row.fails) steps.Key("O");
        }
        steps.Click(kDone);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(steps.script), row.result);
        const std::string said = testing::internal::GetCapturedStderr();
        // Rows without a restore take no capture, so only their result is checked.
        if (!row.restore) continue;
        ASSERT_EQ(captures.size(), 1u);
        uint16_t face = 0;
        // Colour 3 as remapped is the message box's face colour. More than 1000 pixels of it
        // inside kBox is taken as the box being drawn.
        ASSERT_TRUE(Runs([&] { face = XRemapColour(3); }));
        if (row.fails) {
            EXPECT_GT(Count(captures[0], kBox, uint8_t(face)), 1000) << "a message box says so";
            EXPECT_EQ(CurrentPilotRecord, current) << "nothing restored";
            EXPECT_EQ(Bytes("ACE.KPL"), file) << "nothing written";
            EXPECT_EQ(PilotComputer.pilotChanged, 0);
            // Standard error must name the file, written as "ACE.kpl".
            EXPECT_NE(said.find("ACE.kpl"), std::string::npos) << said;
        } else {
            EXPECT_EQ(Count(captures[0], kBox, uint8_t(face)), 0) << "no message box";
            EXPECT_EQ(CurrentPilotRecord, backup);
            EXPECT_EQ(FileRecord("ACE.KPL", 0), backup) << "the backup is the current copy";
        }
    }
}

TEST_F(ComputerTest, MissingArtKeepsTheComputerShut) {
    // Each row either deletes an art file outright or rewrites it without one resource, given by
    // its type and name.
    struct Row {
        const char* what;
        const char* file;
        const char* type;  // null: the file is missing
        const char* name;
        const char* said;
    };
    const Row rows[] = {
        {"no COMPUTER.PQD", "COMPUTER.PQD", nullptr, nullptr, "RESOURCE\\COMPUTER.PQD: missing"},
        {"no AWARDS.PQD", "AWARDS.PQD", nullptr, nullptr, "RESOURCE\\AWARDS.PQD: missing"},
        {"no sleeve marks", "COMPUTER.PQD", "ANIM", "tattoo", "RESOURCE\\COMPUTER.PQD: ANIM \"tattoo\" missing"},
        {"no computer palette", "COMPUTER.PQD", "PLTT", "computr", "RESOURCE\\COMPUTER.PQD: PLTT \"computr\" missing"},
        {"no coins", "AWARDS.PQD", "ANIM", "coins", "RESOURCE\\AWARDS.PQD: ANIM \"coins\" missing"},
        {"no award palette", "AWARDS.PQD", "PLTT", "slvrpal", "RESOURCE\\AWARDS.PQD: PLTT \"slvrpal\" missing"},
    };
    const std::vector<uint8_t> palette = Palette();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The demo art is rewritten at the start of each row, so a file or resource removed by the
        // previous row is back.
        tools::DemoWriteComputer(tree);
        const auto path = tree.install / "RESOURCE" / row.file;
        if (row.type == nullptr) {
            std::filesystem::remove(path);
        } else {
            tools::PqdContainer c = std::string(row.file) == "COMPUTER.PQD" ? tools::DemoComputerContainer()
                                                                           : tools::DemoAwardsContainer();
            // Every resource matching both the row's type and name is dropped, and the rest of the
            // container is written back in directory form.
            std::erase_if(c.resources, [&](const tools::PqdResource& r) { return r.type == row.type && r.name == row.name; });
            tools::DemoWritePqd(tree, path, c, tools::PqdForm::Directory, "less");
        }
        sounds().clear();
        testing::internal::CaptureStderr();
        // The empty script means the computer must return at once, since nothing in the script
        // would close it.
        EXPECT_EQ(Run({}), -1) << "Esc does nothing";
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(row.said), std::string::npos) << said;
        EXPECT_EQ(Palette(), palette);
        // No file is written, neither options nor pilot.
        EXPECT_EQ(Names(), std::vector<std::string>{}) << "nothing written";
        // Sound is still paused and resumed once, even though the computer never opens.
        EXPECT_EQ(sounds(), (std::vector<int>{XSNDOBJ_OP_PAUSE_ALL, XSNDOBJ_OP_RESUME_ALL}));
    }
}

// ------------------------------------------------------------------ tabs and medal entries

TEST_F(ComputerTest, WithoutAPilotOnlyTheOptionsTabIsAvailable) {
    // Capture 0 is taken before any click. Each of the three captures after it follows a click on
    // tabs 0, 1 and 2.
    CaptureAtEvents();
    Steps steps;
    steps.Event("capture options");
    for (int tab = 0; tab < 3; ++tab) steps.Click(kTab[tab]).Event("capture tab");
    steps.Key("Esc");
    EXPECT_EQ(Run(steps.script), -1);
    ASSERT_EQ(captures.size(), 4u);
    // Because capture 0 comes first, capture k follows the click on tab k - 1.
    for (size_t k = 1; k < captures.size(); ++k) EXPECT_EQ(captures[k], captures[0]) << "tab " << k - 1 << " does nothing";
    // The labels: (left + 1, bottom - 6) in font slot 1.
    for (int tab = 0; tab < 4; ++tab) {
        // The label band spans rows 182 to 188 and the columns from 14 left of the tab's centre to
        // 15 right of it. For tab 0, at x 175, that is columns 161 to 190.
        const XRect label{182, int16_t(kTab[tab].x - 14), 188, int16_t(kTab[tab].x + 15)};
        EXPECT_EQ(Count(captures[0], label, 20) > 0, tab < 3) << "unavailable labels in colour 20, tab " << tab;
        // Without a pilot the options tab, tab 3, is the current page, so it alone shows colour 14
        // and the other three show 20.
        EXPECT_EQ(Count(captures[0], label, 14) > 0, tab == 3) << "the current page's in 14, tab " << tab;
    }
}

TEST_F(ComputerTest, MedalEntriesComeFromTheRecord) {
    // Each row fills a new record and lists, in order, the medal entries (kind, index, countA,
    // countB) it must produce.
    struct Row {
        const char* what;
        void (*fill)(PilotRecord&);
        std::vector<MedalEntry> entries;
    };
    const Row rows[] = {
        {"a new pilot", [](PilotRecord&) {}, {{MedalDecorations, 1, 0, 0}}},
        {"craft with 1, 2, 4 and 6 completed combat missions",
         [](PilotRecord& r) {
             r.combatWon[0][3] = 1;
             r.combatWon[1][0] = r.combatWon[1][7] = 1;
             for (int m = 0; m < 4; ++m) r.combatWon[2][m] = 1;
             for (int m = 0; m < 6; ++m) r.combatWon[11][m + 2] = 1;
             // Craft 0 has one win and craft 4 only a best score, and neither appears in the
             // expected list. Two wins give craft 1 an entry with countA 0, while four and six
             // wins both give countA 2.
             r.combatBest[4][0] = 900;  // a score without a completed mission
         },
         {{MedalDecorations, 1, 0, 0}, {MedalCraft, 1, 0, 0}, {MedalCraft, 2, 2, 0}, {MedalCraft, 11, 2, 0}}},
        {"tours",
         [](PilotRecord& r) {
             r.tourStatus[0] = TourComplete;
             r.tourStatus[2] = TourOpen;
             // Tour 2 is open with three missions flown, and no entry is expected for it.
             r.tourMissions[2] = 3;
             r.tourStatus[5] = TourOpen;
             // The four set bits of 0b10110001 show up as tour 5's countA of 4, and the one bit of
             // 0b10 as its countB of 1.
             r.secondaryMask[5] = 0b10110001;
             r.bonusMask[5] = 0b10;
             // Tour 19 has no status set, yet its eight bonus bits still give it an entry with
             // countB 8.
             r.bonusMask[19] = 0xFF;
         },
         {{MedalDecorations, 1, 0, 0}, {MedalTour, 0, 0, 0}, {MedalTour, 5, 4, 1}, {MedalTour, 19, 0, 8}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PilotRecord r = NewPilotRecord();
        row.fill(r);
        UsePilot(r);
        ASSERT_TRUE(Runs([] { BuildMedalEntries(); }));
        ASSERT_EQ(PilotComputer.medalCount, int16_t(row.entries.size()));
        for (size_t k = 0; k < row.entries.size(); ++k) {
            const MedalEntry& got = PilotComputer.medals[k];
            const MedalEntry& want = row.entries[k];
            EXPECT_EQ((std::vector<int>{got.kind, got.index, got.countA, got.countB}),
                      (std::vector<int>{want.kind, want.index, want.countA, want.countB}))
                << "entry " << k;
        }
        // Building the list also resets the selected entry to the first.
        EXPECT_EQ(PilotComputer.currentMedal, 0);
    }

    // A full career: every craft and every tour.
    PilotRecord full = NewPilotRecord();
    // All craft with every mission won and every tour complete must fill the list exactly to
    // kMedalEntryMax.
    for (auto& craft : full.combatWon) std::fill(std::begin(craft), std::end(craft), uint8_t{1});
    std::fill(std::begin(full.tourStatus), std::end(full.tourStatus), uint8_t{TourComplete});
    UsePilot(full);
    ASSERT_TRUE(Runs([] { BuildMedalEntries(); }));
    EXPECT_EQ(PilotComputer.medalCount, kMedalEntryMax);

    // The demo pilot.
    ASSERT_TRUE(Runs([] {
        // The demo pilot yields only the decorations entry.
        CreateDemoPilot();
        BuildMedalEntries();
    }));
    EXPECT_EQ(PilotComputer.medalCount, 1);
}

TEST_F(ComputerTest, ATourEntryShowsItsCoinsAndTheHoveredColumnItsGoals) {
    PilotRecord r = NewPilotRecord();
    r.tourStatus[2] = TourComplete;
    r.secondaryMask[2] = 0b111;    // A = 3
    r.bonusMask[2] = 0b11111;      // B = 5
    r.tourStatus[3] = TourComplete;
    r.secondaryMask[3] = 0b1;      // A = 1, B = 0
    UsePilot(r);
    // Entry 0 is the decorations. Tours follow in index order, so tour 2 is entry 1 and tour 3 is
    // entry 2.
    OpenArt();
    // The coin columns span rows 37 to 103: the left one covers columns 92 to 132, and the right
    // one 223 to 263.
    const XRect left{37, 92, 103, 132}, right{37, 223, 103, 263};
    // Selecting the medals page and the entry is done inside the run, and the drawn computer's
    // pixels of one coin colour inside the column are counted.
    auto coinPixels = [&](int entry, const XRect& column, uint8_t colour) {
        EXPECT_TRUE(Runs([&] {
            SelectComputerPage(ComputerMedalsPage);
            PilotComputer.currentMedal = int16_t(entry);
        }));
        return Count(DrawnComputer(), column, colour);
    };
    // Entry 2 has exactly one secondary coin, so its pixel count is the size of one coin. It must
    // exceed 20 so the multiples below are not met by nothing.
    const int one = coinPixels(2, left, tools::kDemoCoinColours[2]);
    ASSERT_GT(one, 20);
    EXPECT_EQ(coinPixels(2, right, tools::kDemoCoinColours[0]), 0) << "no bonus goals, no coins";
    // Three coins draw exactly three times one coin's pixels, so the coins cannot overlap.
    EXPECT_EQ(coinPixels(1, left, tools::kDemoCoinColours[2]), 3 * one);
    EXPECT_EQ(coinPixels(1, right, tools::kDemoCoinColours[0]), 5 * one) << "four to a column, then a second";

    // Hovering a column with coins names its goals; one without does not.
    struct Hover {
        int entry;
        int x, y;
        int16_t column;
    };
    // The pointer at x 180 lies between the columns. At 240, 90 over entry 2, the right column has
    // no coins, so it is not counted as hovered.
    for (const Hover& h : {Hover{1, 100, 50, 1}, Hover{1, 240, 90, 2}, Hover{1, 180, 50, 0}, Hover{2, 240, 90, 0},
                           Hover{2, 100, 50, 1}}) {
        ASSERT_TRUE(Runs([&] {
            PilotComputer.currentMedal = int16_t(h.entry);
            const XRect whole{0, 0, 200, 320};
            // The pointer is passed straight to the input routine with the whole screen as both
            // rectangles, without running a script.
            ComputerInput(PilotComputer.root, &whole, &whole, 0, 0, 0, int16_t(h.x), int16_t(h.y));
        }));
        EXPECT_EQ(PilotComputer.hoveredColumn, h.column) << h.entry << " at " << h.x << ", " << h.y;
    }
}

TEST_F(ComputerTest, TheAwardSetFollowsTheBattleTexts) {
    struct Row {
        // Each row names the first later battle text written, the award set file written with it
        // and the set the art must then load.
        const char* what;
        int firstBattle;  // 0: none
        int file;         // the award set file written
        int16_t set;
    };
    const Row rows[] = {
        {"no later battles", 0, 0, 0},
        {"battles 8 to 10", 8, 1, 1},
        {"battles 11 to 13", 11, 2, 2},
        {"battles 8 to 10 without their file", 8, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // All battle texts and award set files are removed before each row, so a previous row's
        // files cannot pick the set.
        for (int n = 8; n <= 13; ++n) std::filesystem::remove(tree.install / "RESOURCE" / ("BATTLE" + std::to_string(n) + ".PQD"));
        for (int n = 1; n <= 2; ++n) std::filesystem::remove(tree.install / "RESOURCE" / ("AWARDS" + std::to_string(n) + ".PQD"));
        if (row.firstBattle != 0) {
            AddAwardSet(row.firstBattle, row.file);
        } else {
            // With no later battles, the craft texts are reloaded so none remain from the row
            // before.
            ASSERT_TRUE(Runs([] { LoadCraftTexts(); }));
        }
        OpenArt();
        EXPECT_EQ(PilotComputer.art.set, row.set);
        // Set 0 loads neither badges nor marks. The last row writes the battle texts with file 0,
        // and without their own award file it gets set 0 as well.
        EXPECT_EQ(PilotComputer.art.setBadges != nullptr, row.set != 0);
        EXPECT_EQ(PilotComputer.art.setMarks != nullptr, row.set != 0);
        CloseArt();
    }
}

// ------------------------------------------------------------------ the sleeve

TEST_F(ComputerTest, TheSleeveSlidesOutWhileThePointerRestsInTheLowerLeftCorner) {
    // The order of the frames matters: each frame starts from the offset the one before it left.
    OpenArt();
    struct Frame {
        int x, y;
        int16_t offset;
    };
    const Frame frames[] = {
        {76, 88, 60},  {40, 199, 120}, {0, 150, 120},  // in the corner: out by 60 a frame
        {77, 150, 60}, {40, 87, 0},    {200, 20, 0},   // outside it: back by 60 a frame
    };
    const XRect whole{0, 0, 200, 320};
    for (const Frame& f : frames) {
        ASSERT_TRUE(Runs([&] {
            ComputerInput(PilotComputer.root, &whole, &whole, 0, 0, 0, int16_t(f.x), int16_t(f.y));
            // One tick per frame moves the sleeve one step toward out or in, after the pointer
            // position is given.
            ComputerTick(PilotComputer.root, 5);
        }));
        EXPECT_EQ(ComputerSleeveOffset(), f.offset) << f.x << ", " << f.y;
    }
}

TEST_F(ComputerTest, TheSleeveShowsTheMarksOfTheSecretOrderLevel) {
    // Battles 8 to 10 with award set file 1 are written so that the "comptat2" marks are loaded.
    AddAwardSet(8, 1);
    struct Row {
        uint8_t level;
        std::vector<int> marks;     // "tattoo" cels
        std::vector<int> setMarks;  // "comptat2" cels
    };
    // Level 1 shows tattoo cel 0 alone, and level 4 cels 2 and 3. From level 7 on, tattoo cels 2
    // to 5 stay, and the set's cels 0, then 0 to 2 at level 9, are added.
    const Row rows[] = {
        {0, {}, {}},
        {1, {0}, {}},
        {4, {2, 3}, {}},
        {7, {2, 3, 4, 5}, {0}},
        {9, {2, 3, 4, 5}, {0, 1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.level));
        PilotRecord r = NewPilotRecord();
        r.orderLevel = row.level;
        UsePilot(r);
        OpenArt();
        const std::vector<uint8_t> screen = DrawnComputer();
        // The arm spans rows 80 to 160 and columns 0 to 80. Each cel is recognised by its own demo
        // colour.
        const XRect arm{80, 0, 160, 80};
        for (int cel = 0; cel < 6; ++cel) {
            const bool mark = std::find(row.marks.begin(), row.marks.end(), cel) != row.marks.end();
            const bool setMark = std::find(row.setMarks.begin(), row.setMarks.end(), cel) != row.setMarks.end();
            EXPECT_EQ(Count(screen, arm, tools::kDemoMarkColours[cel]) > 0, mark) << "tattoo cel " << cel;
            EXPECT_EQ(Count(screen, arm, tools::kDemoSetMarkColours[cel]) > 0, setMark) << "comptat2 cel " << cel;
        }
        CloseArt();
    }
}

TEST_F(ComputerTest, TheOrderPanelShowsWhileTheSleeveIsOutAndTheLevelIsNotZero) {
    struct Row {
        int16_t offset;
        uint8_t level;
        bool panel;
    };
    const XRect panel{80, 60, 104, 260};
    // Neither the sleeve out at level 0 nor level 3 with the sleeve in shows the panel. Offset 60
    // is enough once the level is not 0.
    for (const Row& row : {Row{0, 0, false}, Row{120, 0, false}, Row{0, 3, false}, Row{60, 3, true}, Row{120, 9, true}}) {
        PilotRecord r = NewPilotRecord();
        r.orderLevel = row.level;
        UsePilot(r);
        OpenArt();
        // The root's actionFlag is set directly to the row's offset, so no frames are run to slide
        // the sleeve.
        PilotComputer.root->actionFlag = row.offset;
        const std::vector<uint8_t> screen = DrawnComputer();
        // The panel band spans rows 80 to 104 and columns 60 to 260. More than 2000 pixels of
        // colour 1 there count as the panel.
        EXPECT_EQ(Count(screen, panel, 1) > 2000, row.panel) << row.offset << ", level " << int(row.level);
        CloseArt();
    }
}

// ------------------------------------------------------------------ the service record

TEST_F(ComputerTest, TheServiceRecordShowsThePilotsFiguresAndKills) {
    PilotRecord r = NewPilotRecord();
    r.rank = 2;
    r.scoreTotal = 1200;
    r.bestRating = 300;
    // Five laser hits with no shots fired are expected to read "5 of 0 (0%)".
    r.laserHits = 5;   // and no shots
    r.warheadsFired = 4;
    // Seven warhead hits from four fired are expected to read "7 of 7 (100%)", with the shots
    // raised to the hits.
    r.warheadHits = 7;  // more hits than shots
    r.kills[3] = 2;
    r.kills[10] = 1;
    r.kills[68] = 9;
    // "Craft destroyed" shows this total of 15, while the kill list shows only the three types, 12
    // kills in all.
    r.totalKills = 15;  // three more than the types
    r.craftLost = 2;
    UsePilot(r);
    OpenArt();
    char names[3][64];
    ASSERT_TRUE(Runs([&] {
        // The kill lines use the names the game itself gives for types 3, 10 and 68, so the
        // expected text follows whatever those are.
        GetCraftTypeName(names[0], sizeof names[0], 3);
        GetCraftTypeName(names[1], sizeof names[1], 10);
        GetCraftTypeName(names[2], sizeof names[2], 68);
        UpdateServiceRecordPages();
    }));
    EXPECT_EQ(PilotComputer.recordPageCount, 2) << "120 pixels of the pilot, 40 of kills";
    struct Text {
        const char* text;
        int x, y;
    };
    // The lines of each page as they should read, and its rules.
    const std::vector<Text> pages[2] = {
        {{"Lieutenant ACE", 86, 7},
         {"Total score: 1200    Rating: 300", 86, 17},
         {"Laser hits: 5 of 0 (0%)", 86, 27},
         {"Warhead hits: 7 of 7 (100%)", 86, 37},
         {"Craft destroyed: 15", 86, 47},
         {"Craft captured: 0", 86, 57},
         {"Times lost: 2", 86, 67}},
        {{"Kills", 86, 17},
         {names[0], 94, 27},
         {"2", 243, 27},
         {names[1], 94, 37},
         {"1", 243, 37},
         {names[2], 94, 47},
         {"9", 243, 47}},
    };
    // The row of each page's rule: 16 under the pilot's name and 26 under "Kills".
    const int rules[2] = {16, 26};
    for (int page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        PilotComputer.recordPage = int16_t(page);
        const std::vector<uint8_t> drawn = Drawn([] {
            const XRect whole{0, 0, 200, 320};
            DrawServiceRecord(&whole);
        });
        // The expected page is drawn with the same font calls and rule, clipped to the window, and
        // must match the service record pixel for pixel.
        const std::vector<uint8_t> want = Drawn([&] {
            XCanvasSetClip(&kWindow);
            for (const Text& t : pages[page]) XFontDrawAt(t.text, int16_t(t.x), int16_t(t.y), 0, 15);
            XPaintHLine(96, int16_t(rules[page]), 167, 38);
        });
        EXPECT_EQ(drawn, want);
    }
}

TEST_F(ComputerTest, TheServiceRecordIsPagedByItsHeightAndThePagesWrap) {
    // Each row fills a new record and gives the height in pixels the service record must measure.
    struct Row {
        const char* what;
        void (*fill)(PilotRecord&);
        int32_t height;
    };
    // The rows show the measure: 130 for the pilot and the kills heading, 10 per kill line, 10
    // more for a second heading after eleven lines, and 100 per craft or tour section.
    const Row rows[] = {
        {"a new pilot: the pilot and the kills' heading", [](PilotRecord&) {}, 130},
        {"eleven kinds of kills under one heading",
         [](PilotRecord& r) {
             for (int t = 0; t < 11; ++t) r.kills[t] = 1;
         },
         240},
        {"twelve kinds: a second heading",
         [](PilotRecord& r) {
             for (int t = 0; t < 12; ++t) r.kills[t] = 1;
         },
         260},
        {"a craft with a training score: a section of 100",
         [](PilotRecord& r) { r.trainingBest[0] = 500; }, 230},
        {"a craft without its text is left out", [](PilotRecord& r) { r.trainingBest[3] = 500; }, 130},
        {"an open tour and its scores",
         [](PilotRecord& r) {
             r.tourStatus[1] = TourOpen;
             r.tourMissions[1] = 4;
             for (int m = 0; m < 4; ++m) r.tourBest[1][m] = 1000;
         },
         230},
        {"two craft and a tour",
         [](PilotRecord& r) {
             r.combatBest[1][2] = 70;
             r.combatBest[5][0] = 80;
             r.tourStatus[0] = TourComplete;
             r.tourBest[0][0] = 10;
         },
         430},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PilotRecord r = NewPilotRecord();
        row.fill(r);
        UsePilot(r);
        int32_t height = 0;
        ASSERT_TRUE(Runs([&] {
            height = MeasureServiceRecord();
            UpdateServiceRecordPages();
        }));
        EXPECT_EQ(height, row.height);
        // The page count is the height divided by 110, rounded up: 130 gives 2, 240 gives 3 and
        // 430 gives 4.
        EXPECT_EQ(PilotComputer.recordPageCount, (row.height + 109) / 110) << "every line on a page";
    }

    // Next and previous wrap round the pages.
    OpenArt();
    // The last row's pilot, two craft and a tour measuring 430, is still in use, which is why four
    // pages are asserted.
    ASSERT_TRUE(Runs([] { SelectComputerPage(ComputerRecordPage); }));
    ASSERT_EQ(PilotComputer.recordPageCount, 4);
    std::vector<int> pages;
    auto press = [&](XInputNode* button) {
        ASSERT_TRUE(Runs([&] {
            // Each press activates the button and runs one tick of its handler.
            XInpAttrSetActivated(button);
            ComputerPageButtonTick(button, 9);
        }));
        pages.push_back(PilotComputer.recordPage);
    };
    for (int k = 0; k < 4; ++k) press(PilotComputer.nextButton);
    press(PilotComputer.previousButton);
    // Four presses of next go 1, 2, 3 and wrap to 0, and previous from 0 wraps to 3.
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 0, 3}));
}

// ------------------------------------------------------------------ the pilot file page

TEST_F(ComputerTest, BackupAndRestoreWorkOnThePilotFile) {
    PilotRecord current = Record(4, 260000), backup = Record(1, 25000);
    // With two wins in craft 2, the backup carries one craft medal on top of the decorations.
    backup.combatWon[2][0] = backup.combatWon[2][1] = 1;  // a craft medal
    UsePilot(current, backup);
    Steps keep;
    keep.Click(kTab[2]).Click(kBackup).Click(kYes).Click(kDone);
    // A visit's start reads the rank shown for the backup from copy 1 of the file.
    ASSERT_TRUE(Runs([] { ResetComputerVisit(); }));
    EXPECT_EQ(PilotComputer.backupRank, 1) << "read from the file's backup copy";
    EXPECT_EQ(Run(keep.script), -1);
    // Backing up writes the current pilot over copy 1 and updates the backup's rank and score,
    // without marking the pilot changed.
    EXPECT_EQ(FileRecord("ACE.KPL", 1), current) << "the backup copy is the pilot as he is";
    EXPECT_EQ(PilotComputer.backupRank, 4);
    EXPECT_EQ(PilotComputer.backupScore, 260000u);
    EXPECT_EQ(PilotComputer.pilotChanged, 0);

    UsePilot(current, backup);
    Steps restore;
    restore.Click(kTab[2]).Click(kRestore).Click(kYes).Click(kDone);
    // A restore makes Done return 110, even though the computer is opened from the fixture's
    // default screen here.
    EXPECT_EQ(Run(restore.script), 110);
    EXPECT_EQ(CurrentPilotRecord, backup);
    EXPECT_EQ(FileRecord("ACE.KPL", 0), backup);
    // The medal entries are rebuilt for the restored pilot: the decorations plus the craft medal.
    EXPECT_EQ(PilotComputer.medalCount, 2) << "the entries of the restored pilot";
    EXPECT_EQ(PilotComputer.pilotChanged, 1);

    // Declined, nothing happens.
    UsePilot(current, backup);
    const std::vector<uint8_t> file = Bytes("ACE.KPL");
    Steps declined;
    // No to both restore and backup must leave the file byte for byte as it was and the pilot in
    // memory unchanged.
    declined.Click(kTab[2]).Click(kRestore).Click(kNo).Click(kBackup).Click(kNo).Click(kDone);
    EXPECT_EQ(Run(declined.script), -1);
    EXPECT_EQ(Bytes("ACE.KPL"), file);
    EXPECT_EQ(CurrentPilotRecord, current);
}

TEST_F(ComputerTest, TheBackupButtonIsAbsentWhileThePilotIsNotActive) {
    // Outcome 0 alone shows the backup button on the file page. Restore shows for every outcome,
    // and neither shows on the options page.
    for (uint8_t outcome : {0, 1, 2}) {
        PilotRecord r = NewPilotRecord();
        r.lastOutcome = outcome;
        UsePilot(r);
        OpenArt();
        ASSERT_TRUE(Runs([] { SelectComputerPage(ComputerFilePage); }));
        EXPECT_EQ(XInpAttrIsShown(PilotComputer.backupButton) != 0, outcome == 0) << int(outcome);
        EXPECT_NE(XInpAttrIsShown(PilotComputer.restoreButton), 0);
        ASSERT_TRUE(Runs([] { SelectComputerPage(ComputerOptionsPage); }));
        EXPECT_EQ(XInpAttrIsShown(PilotComputer.backupButton), 0);
        EXPECT_EQ(XInpAttrIsShown(PilotComputer.restoreButton), 0);
        CloseArt();
    }
}

TEST_F(ComputerTest, ABackupThatCannotBeWrittenChangesNothingAndSaysSo) {
    const PilotRecord current = Record(4, 260000), backup = Record(1, 25000);
    UsePilot(current, backup);
    const std::vector<uint8_t> file = Bytes("ACE.KPL");
    CaptureAtEvents();
    Steps steps;
    // The write failure is armed after the tab is opened and before the backup is confirmed. The
    // box is captured, and O closes it before Done.
    steps.Click(kTab[2]).Event("fail C write 1").Click(kBackup).Click(kYes).Event("capture box").Key("O").Click(kDone);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run(steps.script), -1);
    // Standard error is taken only to keep it out of the test output.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(Bytes("ACE.KPL"), file);
    // The backup rank and score shown stay those read from copy 1 before the failed write.
    EXPECT_EQ(PilotComputer.backupRank, 1) << "the backup shown stays";
    EXPECT_EQ(PilotComputer.backupScore, 25000u);
    ASSERT_EQ(captures.size(), 1u);
    uint16_t face = 0;
    ASSERT_TRUE(Runs([&] { face = XRemapColour(3); }));
    EXPECT_GT(Count(captures[0], kBox, uint8_t(face)), 1000) << "the message box";
}

// A restore whose write fails leaves the pilot as he was (Done then saves
// him so) and says that the file could not be written: the box a backup
// that cannot be written shows, not the one of a file that cannot be read.
TEST_F(ComputerTest, ARestoreThatCannotBeWrittenChangesNothingAndSaysSo) {
    const PilotRecord current = Record(3, 90000), backup = Record(1, 30000);
    // Copies the rows and columns of kBox out of a 320-wide screen, so two message boxes can be
    // compared without the rest of the screen.
    const auto box = [](const std::vector<uint8_t>& screen) {
        std::vector<uint8_t> out;
        for (int y = kBox.top; y < kBox.bottom; ++y)
            out.insert(out.end(), screen.begin() + y * 320 + kBox.left, screen.begin() + y * 320 + kBox.right);
        return out;
    };
    CaptureAtEvents();
    struct Row {
        const char* what;
        bool restore;
        bool readable;
    };
    // The first two rows fail on writing, and the third cuts the file to a single record so the
    // restore fails on reading instead.
    const Row rows[] = {
        {"a backup that cannot be written", false, true},
        {"a restore that cannot be written", true, true},
        {"a restore that cannot read the file", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        UsePilot(current, backup);
        if (!row.readable) {
            std::vector<uint8_t> cut = Bytes("ACE.KPL");
            cut.resize(kPilotRecordSize);
            Put("ACE.KPL", cut);
        }
        const std::vector<uint8_t> file = Bytes("ACE.KPL");
        Steps steps;
        steps.Click(kTab[2]);
        // A write failure is armed only for the readable rows. The cut file already fails the
        // restore.
        if (row.readable) steps.Event("fail C write 1");
        steps.Click(row.restore ? kRestore : kBackup).Click(kYes);
        steps.Event("capture box").Key("O").Click(kDone);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(steps.script), -1) << "the pilot was not restored: the screen goes on";
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(PilotComputer.pilotChanged, 0);
        EXPECT_EQ(CurrentPilotRecord, current);
        EXPECT_EQ(Bytes("ACE.KPL"), file);
        // The write failure count for 'C' is set back to 0 before the save below, which has to
        // write.
        machine->dos().failNth('C', pc::DosFault::Write, 0);
        if (row.readable) {
            // The next save keeps the pilot as he is.
            ASSERT_TRUE(Runs([] { SaveCurrentPilot(); }));
            // After the failed restore, a save writes the pilot as he was to copy 0 and keeps the
            // old backup in copy 1.
            EXPECT_EQ(FileRecord("ACE.KPL", 0), current);
            EXPECT_EQ(FileRecord("ACE.KPL", 1), backup);
        }
    }
    // Captures are not cleared between rows, so they hold one box per row in row order.
    ASSERT_EQ(captures.size(), 3u);
    EXPECT_EQ(box(captures[1]), box(captures[0])) << "\"The pilot file could not be written.\"";
    EXPECT_NE(box(captures[2]), box(captures[1])) << "\"The pilot file could not be read.\"";
}

}  // namespace
