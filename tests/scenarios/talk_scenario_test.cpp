// The briefing room's talking head in the game program orvik, headless on
// the demo data, as a player sees it: the officer clicked, the pointer on a
// question row, a question clicked, then another; the captures show the
// pointed row in its colour and each answer in the box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pc/capture.h"
#include "tests/scenarios/flyrun_program.h"
#include "tests/scenarios/program_fixture.h"
#include "tests/support/democache.h"
#include "tests/support/programstate.h"
#include "tests/tools/toolstest.h"
#include "tools/lib/demo.h"
#include "tools/lib/demo_present.h"

namespace fs = std::filesystem;

namespace {

// Colours of the standard palette that the talking head draws in.
constexpr int kAnswerColour = 9;
constexpr int kRowColour = 24;
constexpr int kHoverColour = 28;

// The answer box inside its outline, and the question list's first two
// rows (four questions and the exit row end at the screen's bottom) left
// of where the pointer rests on them.
struct Area {
    int left, top, right, bottom;
};
constexpr Area kBox{123, 7, 317, 115};
constexpr Area kFirstRow{180, 147, 250, 155};
constexpr Area kSecondRow{180, 157, 250, 165};

class TalkProgramScenario : public DemoProgramTest {
protected:
    TalkProgramScenario() : DemoProgramTest("orvik") {}

    pc::Image Capture(const std::string& name) {
        pc::Image image;
        std::string error;
        EXPECT_TRUE(pc::readPng((scratch.path / (name + ".png")).string(), image, &error)) << error;
        return image;
    }
    // How many pixels of the area show entry `index` of the standard palette.
    static int Count(const pc::Image& image, const Area& area, int index) {
        const tools::PlttColour c = tools::DemoStandardPalette().colours.at(size_t(index));
        int n = 0;
        for (int y = area.top; y < area.bottom && y < image.height; ++y) {
            for (int x = area.left; x < area.right && x < image.width; ++x) {
                const size_t at = size_t((y * image.width + x) * 3);
                n += image.rgb[at] == pc::dacTo8(c.red) && image.rgb[at + 1] == pc::dacTo8(c.green) &&
                     image.rgb[at + 2] == pc::dacTo8(c.blue);
            }
        }
        return n;
    }
    // How many pixels of the area differ between two captures.
    static int Differing(const pc::Image& a, const pc::Image& b, const Area& area) {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x) {
                const size_t at = size_t((y * a.width + x) * 3);
                n += a.rgb[at] != b.rgb[at] || a.rgb[at + 1] != b.rgb[at + 1] || a.rgb[at + 2] != b.rgb[at + 2];
            }
        return n;
    }

};

TEST_F(TalkProgramScenario, AQuestionClickedInTheBriefingRoomShowsItsAnswer) {
    // Enter skips the opening; the officer at (160, 96) opens his talking
    // head with the pointer on the first question.
    const std::string script =
        "2s key press Enter\n"
        "6100ms mouse at 160 96\n"
        "6600ms mouse down 1\n6700ms mouse up 1\n"
        "9s capture talk\n"
        "9100ms mouse at 260 162\n"
        "9800ms capture pointed\n"
        "9900ms mouse at 260 152\n"
        "10s mouse down 1\n10100ms mouse up 1\n"
        "13100ms capture answer\n"
        "13200ms mouse at 260 162\n"
        "13300ms mouse down 1\n13400ms mouse up 1\n"
        "16400ms capture second\n";
    std::ofstream(scratch.path / "script.txt") << script;
    const scenario::ProgramRun run = scenario::RunCommand(
        std::string(ORVIK_BINARY_DIR) + "/orvik --backend=headless --drive=C:" + tree.c.string() +
        " --drive=D:" + tree.d.string() + ":cd --cwd=C:\\\\QENDEMO --stop-ticks=4200 --script=" +
        (scratch.path / "script.txt").string() + " --capture-dir=" + scratch.path.string() + " /LAUNCHED");
    EXPECT_EQ(run.code, 0) << run.output;
    const pc::Image talk = Capture("talk"), pointed = Capture("pointed");
    const pc::Image answer = Capture("answer"), second = Capture("second");
    ASSERT_EQ(talk.width, 320);

    // The row under the pointer in the hover colour, the row it left in the
    // row colour.
    EXPECT_GT(Count(talk, kFirstRow, kHoverColour), 40);
    EXPECT_EQ(Count(talk, kSecondRow, kHoverColour), 0);
    EXPECT_GT(Count(pointed, kSecondRow, kHoverColour), 40) << "the highlight follows the pointer";
    EXPECT_EQ(Count(pointed, kFirstRow, kHoverColour), 0);
    EXPECT_GT(Count(pointed, kFirstRow, kRowColour), 40);

    // No answer before the click; three seconds after it the answer's lines
    // and footer in the box; another question, another answer.
    EXPECT_LT(Count(talk, kBox, kAnswerColour), 20);
    EXPECT_GT(Count(answer, kBox, kAnswerColour), 300) << "the answer in the box";
    EXPECT_GT(Count(second, kBox, kAnswerColour), 600);
    EXPECT_GT(Differing(answer, second, kBox), 600) << "the second answer in place of the first";
}

}  // namespace
