// The options page of the pilot's computer and the pilot file page's two
// switches: the value a press gives each kind of control at its edges, the
// grid's controls each changed by presses inside it alone, and the
// controls as drawn.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/front/frontopts.h"
#include "game/front/optpage.h"
#include "lib/present/xpaint.h"
#include "tests/front/computer_fixture.h"

namespace {

class OptionsPageTest : public fronttest::ComputerFixture {
protected:
    // Screens are read as rows of 320 palette indices, so the byte for column x of row y sits at y
    // * 320 + x; for example, (196, 26) is byte 8516.
    static uint8_t At(const std::vector<uint8_t>& screen, int x, int y) { return screen[size_t(y) * 320 + size_t(x)]; }
};

// XRect's members go top, left, bottom, right, but the tables below give x before y; this helper
// takes left, top, right, bottom and reorders them.
constexpr XRect Rect(int16_t left, int16_t top, int16_t right, int16_t bottom) { return XRect{top, left, bottom, right}; }

// The eleven options and the display choice, as numbers.
std::array<int32_t, 12> Values(const FrontOptions& o) {
    // The array order sets the indices both tests use: musicOn 0, effectsOn 1, speechOn 2, the
    // three volumes 3 to 5, captions 6, cutScenes 7, difficulty 8, backup 9, revert 10, display
    // 11. Field's numbers and the expected list of changed fields both index into it, so
    // reordering it breaks them.
    return {o.musicOn,   o.effectsOn,          o.speechOn,         o.musicVolume, o.effectsVolume, o.speechVolume,
            o.captions,  o.cutScenes,          o.difficulty,       o.backupBeforeMission, o.revertAfterDeath,
            o.displayChoice};
}

TEST_F(OptionsPageTest, APressGivesTheValueOfItsPlaceInTheControl) {
    // Each number is that option's index in Values, so want[row.field] lands on the option the row
    // sets.
    enum Field { MusicOn = 0, MusicVolume = 3, CutScenes = 7, Difficulty = 8, Backup = 9, Revert = 10, Display = 11 };
    // Each row sets one option to `before`, presses at (x, y) and expects `after`. filePage sends
    // the press to the pilot file page instead of the options page.
    struct Row {
        const char* what;
        Field field;
        int32_t before;
        int16_t x, y;
        int32_t after;
        bool filePage = false;
    };
    // Traced from the rows: on a switch from 143, the left half gives 1, and the middle (168)
    // already gives 0. On the slider from 196, a press gives (x - 196) / 4, so 200 gives 1 and 264
    // gives 17, held to 16. On the three-way choice from 175, the thirds are 175 to 204, 205 to
    // 234, and 235 on.
    const Row rows[] = {
        {"switch: its left edge", MusicOn, 0, 143, 30, 1},
        {"switch: its middle", MusicOn, 1, 168, 30, 0},
        {"switch: left of its middle", CutScenes, 0, 239, 77, 1},
        {"switch: its right edge", CutScenes, 1, 264, 77, 0},
        {"slider: its first pixel", MusicVolume, 9, 196, 30, 0},
        {"slider: its fifth pixel", MusicVolume, 0, 200, 30, 1},
        {"slider: its right edge (17 cut to 16)", MusicVolume, 0, 264, 30, 16},
        {"three-way: last of the first third", Difficulty, 2, 204, 105, 0},
        {"three-way: first of the middle", Difficulty, 0, 205, 105, 1},
        {"three-way: last of the middle", Difficulty, 0, 234, 105, 1},
        {"three-way: first of the last third", Difficulty, 0, 235, 105, 2},
        {"two-way: its middle", Display, 0, 215, 120, 1},
        {"two-way: left of its middle", Display, 1, 214, 120, 0},
        {"file page: backup switch", Backup, 0, 215, 30, 1, true},
        {"file page: backup switch's middle", Backup, 1, 240, 30, 0, true},
        {"file page: revert switch", Revert, 0, 239, 45, 1, true},
        {"file page: revert switch's middle", Revert, 1, 240, 53, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A default FrontOptions with only the row's field changed, so every other value stays at
        // its default and should be left alone.
        FrontOptions o;
        switch (row.field) {
        case MusicOn: o.musicOn = int16_t(row.before); break;
        case MusicVolume: o.musicVolume = int16_t(row.before); break;
        case CutScenes: o.cutScenes = int16_t(row.before); break;
        case Difficulty: o.difficulty = int16_t(row.before); break;
        case Backup: o.backupBeforeMission = int16_t(row.before); break;
        case Revert: o.revertAfterDeath = int16_t(row.before); break;
        case Display: o.displayChoice = row.before; break;
        }
        // The click handlers read and change this global, not a copy passed in.
        CurrentFrontOptions = o;
        // If the run fails, the test stops here and no values are compared.
        ASSERT_TRUE(Runs([&] {
            if (row.filePage) {
                PilotFileSwitchClick(row.x, row.y);
            } else {
                OptionsPageClick(row.x, row.y);
            }
        }));
        // Besides the row's own field, every other option must come out as it went in.
        auto want = Values(o);
        want[row.field] = row.after;
        EXPECT_EQ(Values(CurrentFrontOptions), want);
    }
}

TEST_F(OptionsPageTest, EachControlOfTheGridIsChangedByPressesInsideItAlone) {
    // Values that a press in the middle of any control changes.
    FrontOptions start;
    // Each value is one that a middle press changes. A switch's middle (168) is on its right half,
    // which gives 0, so the switches start at 1. The slider's middle (230) gives (230 - 196) / 4 =
    // 8, so the volumes start at 0.
    start.musicOn = start.effectsOn = start.speechOn = start.captions = start.cutScenes = 1;
    start.musicVolume = start.effectsVolume = start.speechVolume = 0;
    start.difficulty = 0;
    start.displayChoice = 0;
    // The grid goes row by row: music, effects and speech, each a switch then a slider. Below them
    // are two switches at x 215, then the three-way choice at y 101 and the two-way choice at y
    // 116. The backup and revert options are not on this page.
    const XRect controls[] = {
        Rect(143, 26, 193, 38), Rect(196, 26, 265, 38), Rect(143, 41, 193, 53), Rect(196, 41, 265, 53),
        Rect(143, 56, 193, 68), Rect(196, 56, 265, 68), Rect(215, 71, 265, 83), Rect(215, 86, 265, 98),
        Rect(175, 101, 265, 113), Rect(165, 116, 265, 128),
    };
    std::vector<size_t> changed;
    for (const XRect& r : controls) {
        CurrentFrontOptions = start;
        // The centre uses integer halving; for the three-way choice it is (175 + 265) / 2 = 220,
        // in the middle third, so the value goes from 0 to 1.
        ASSERT_TRUE(Runs([&] { OptionsPageClick(int16_t((r.left + r.right) / 2), int16_t((r.top + r.bottom) / 2)); }));
        const auto before = Values(start), after = Values(CurrentFrontOptions);
        std::vector<size_t> fields;
        for (size_t k = 0; k < before.size(); ++k)
            if (before[k] != after[k]) fields.push_back(k);
        // A press that changed two options, or none, would show a control reaching past its own
        // rectangle.
        ASSERT_EQ(fields.size(), 1u) << "the control at " << r.left << ", " << r.top;
        changed.push_back(fields[0]);
    }
    // The switch at y 71 is cut scenes (7) and the one at y 86 is captions (6), the reverse of
    // their order in Values.
    EXPECT_EQ(changed, (std::vector<size_t>{0, 3, 1, 4, 2, 5, 7, 6, 8, 11})) << "each control its own option";

    // Labels and the gaps between the controls change nothing.
    CurrentFrontOptions = start;
    // Each point lies just outside a control. For example, x 194 falls between a switch ending at
    // 193 and a slider at 196, y 39 between rows ending at 38 and starting at 41, x 213 left of
    // 215, and y 25 above the top row.
    ASSERT_TRUE(Runs([] {
        for (const auto& [x, y] : std::vector<std::pair<int16_t, int16_t>>{
                 {100, 30}, {194, 30}, {141, 60}, {200, 39}, {150, 120}, {240, 15}, {213, 75}, {266, 30}, {143, 25}})
            OptionsPageClick(x, y);
    }));
    EXPECT_EQ(Values(CurrentFrontOptions), Values(start));
}

TEST_F(OptionsPageTest, ControlsAreDrawnInsideTheirFrames) {
    const XRect slider = Rect(196, 26, 265, 38);
    // The value 5 should draw five bars and no more.
    const std::vector<uint8_t> five = Drawn([&] { DrawOptionControl(OptionControlKind::Slider, slider, 5); });
    // The frame, the inside in 16, then five bars outlined in 14 from
    // x = 199 on, 4 pixels apart, from row 28 to row 35.
    EXPECT_EQ(At(five, 196, 26), kOptionFrameColour);
    EXPECT_EQ(At(five, 264, 37), kOptionFrameColour);
    EXPECT_EQ(At(five, 197, 27), kOptionSliderColour);
    EXPECT_EQ(At(five, 198, 30), kOptionSliderColour) << "the bars start one pixel in";
    for (int k = 0; k < 5; ++k) {
        // Bar k starts at 199 + 4k, with three columns of bar and one of gap; bar 4 spans 215 to
        // 217.
        const int left = 199 + 4 * k;
        SCOPED_TRACE("bar " + std::to_string(k));
        for (int x = left; x < left + 3; ++x) {
            EXPECT_EQ(At(five, x, 28), kOptionControlTextColour);
            EXPECT_EQ(At(five, x, 35), kOptionControlTextColour);
        }
        EXPECT_EQ(At(five, left, 31), kOptionControlTextColour);
        // The middle column at row 31 keeps the fill, so a bar is an outline, not a solid block.
        EXPECT_EQ(At(five, left + 1, 31), kOptionSliderColour) << "outlined, not filled";
        EXPECT_EQ(At(five, left + 2, 31), kOptionControlTextColour);
        EXPECT_EQ(At(five, left + 3, 31), kOptionSliderColour);
    }
    // Column 219 is where a sixth bar would begin. From there to 262, row 28 must stay fill, so no
    // bars are drawn past the value.
    for (int x = 219; x < 263; ++x) EXPECT_EQ(At(five, x, 28), kOptionSliderColour) << x;

    // A switch: the chosen half in 38, the other in 0, each with its label
    // in 14.
    const XRect toggle = Rect(143, 26, 193, 38);
    for (int value : {1, 0}) {
        SCOPED_TRACE(value);
        // Over a canvas of 7, so that a half filled with 0 shows.
        const std::vector<uint8_t> s = Drawn([&] {
            XPaintFillRect(&toggle, 7);
            DrawOptionControl(OptionControlKind::Switch, toggle, value);
        });
        int chosen = 0, other = 0, label = 0, stray = 0;
        // The scan stays one pixel inside the frame, and 168 splits the two halves, the same
        // border the press test found.
        for (int y = 27; y < 37; ++y)
            for (int x = 144; x < 192; ++x) {
                const bool leftHalf = x < 168;
                const uint8_t v = At(s, x, y);
                // Value 1 fills the left half, matching a left-half press giving 1.
                const bool inChosen = leftHalf == (value == 1);
                if (v == kOptionControlTextColour) ++label;
                else if (v == (inChosen ? kOptionFrameColour : 0)) ++(inChosen ? chosen : other);
                else ++stray;
            }
        // Each half inside the frame is 24 by 10 = 240 pixels, so more than 150 means most of each
        // half is fill and not label.
        EXPECT_GT(chosen, 150);
        EXPECT_GT(other, 150);
        EXPECT_GT(label, 10) << "the halves are labelled";
        EXPECT_EQ(stray, 0);
    }
}

// Each part of a choice keeps its word to itself: no word reaches the
// column on either side of a border between two parts, so that the words
// read apart ("Easy", the middle word and "Hard" in thirds of 30 pixels).
TEST_F(OptionsPageTest, TheWordsOfAChoiceStayInsideTheirParts) {
    struct Row {
        const char* what;
        OptionControlKind kind;
        XRect r;
        std::vector<int16_t> borders;
    };
    // The borders come from the controls' widths: 143 + 25 = 168, 175 + 30 and 175 + 60 give 205
    // and 235, and 165 + 50 = 215.
    const Row rows[] = {
        {"switch", OptionControlKind::Switch, Rect(143, 26, 193, 38), {168}},
        {"three-way choice", OptionControlKind::ThreeWay, Rect(175, 101, 265, 113), {205, 235}},
        {"two-way choice", OptionControlKind::TwoWay, Rect(165, 116, 265, 128), {215}},
    };
    for (const Row& row : rows) {
        for (int32_t value : {0, 1, 2}) {
            // Only the three-way choice has a value 2.
            if (value == 2 && row.kind != OptionControlKind::ThreeWay) continue;
            SCOPED_TRACE(std::string(row.what) + ", value " + std::to_string(value));
            const std::vector<uint8_t> s = Drawn([&] { DrawOptionControl(row.kind, row.r, value); });
            int words = 0, touching = 0;
            for (int y = row.r.top + 1; y < row.r.bottom - 1; ++y) {
                for (int x = row.r.left + 1; x < row.r.right - 1; ++x) {
                    if (At(s, x, y) != kOptionControlTextColour) continue;
                    ++words;
                    // A word pixel in the column just left of a border, or on the border itself,
                    // counts as touching.
                    for (int16_t border : row.borders)
                        if (x == border - 1 || x == border) ++touching;
                }
            }
            // More than 20 word pixels means the word was drawn at all, so a zero in the touching
            // count below means something.
            EXPECT_GT(words, 20);
            EXPECT_EQ(touching, 0);
        }
    }
}

}  // namespace
