// The message box over a screen: hot keys of label pairs, Tab and Enter,
// the focus frame and the underlined hot keys as drawn, the screen below
// restored; and the CD prompt with its lines as shown, as the file layer's
// media callback, with the CD taken out and put back by the input script.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/front/msgbox.h"
#include "game/front/startenv.h"
#include "lib/platform/xfile.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xpaint.h"
#include "lib/present/xsndobj.h"
#include "tests/front/library_fixture.h"

namespace {

using Script = std::vector<std::pair<int, std::string>>;

// The buttons of a box with two, in the middle of the 320 x 200 canvas:
// 7 pixels in from the lower corners of the box at (85, 75, 235, 125).
constexpr XRect kButton1{111, 92, 122, 132};
constexpr XRect kButton2{111, 188, 122, 228};

std::vector<int> soundCalls;
int32_t RecordSound(int16_t operation, XSoundObject*, int16_t, int16_t) {
    soundCalls.push_back(operation);
    return 0;
}

class MessageBoxTest : public fronttest::LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        Start();
        LoadShellResources();
        soundCalls.clear();
        // A box that never closes ends the run instead of hanging the test.
        machine->stopAfterTicks(250 * 60, kStopped);
        ASSERT_TRUE(Runs([] {
            XSndObjSetDriver(RecordSound);
            // A screen to cover: stripes shown whole.
            for (int16_t y = 0; y < 200; y += 10) {
                XRect stripe{y, 0, static_cast<int16_t>(y + 5), 320};
                XPaintFillRect(&stripe, static_cast<int16_t>(40 + y / 10));
            }
            XCanvasShow(1);
        }));
    }

    // Runs the box with the script of keys; its answer.
    int16_t Box(const char* label1, const char* label2, const Script& keys) {
        ScriptFromNow(keys);
        int16_t answer = -9;
        EXPECT_TRUE(Runs([&] { answer = ShowMessageBox("First line", "Second line", label1, label2); }));
        return answer;
    }

    // The screen at the script's "capture" events while the box runs.
    void CaptureAtEvents() {
        machine->onScriptEvent = [this](const pc::ScriptEvent&) { captures.push_back(Screen()); };
    }
    // Pixels of the colour inside the rectangle of a capture.
    static int Count(const std::vector<uint8_t>& screen, XRect r, uint16_t colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += screen[size_t(y) * 320 + size_t(x)] == colour ? 1 : 0;
        return n;
    }

    static constexpr int kStopped = 99;
    std::vector<std::vector<uint8_t>> captures;
};

TEST_F(MessageBoxTest, TheSecondHotKeyIsTheFirstLetterUnlikeTheFirstLabelsFirst) {
    struct Row {
        const char* label1;
        const char* label2;
        int16_t index;
    };
    const Row rows[] = {
        {"Retry", "Fail", 0},
        {"Save", "Skip", 1},   // starts like the first: its next letter
        {"Abc", "AAx", 2},     // compared with the first label's first letter
        {"Ok", "O", 1},        // a prefix of the first: runs out
        {"AA", "AA", 1},       // both run out together
        {"A", "AAx", 1},       // the first runs out: the position reached
        {"Go", "", 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SecondHotKeyIndex(row.label1, row.label2), row.index) << row.label1 << " / " << row.label2;
}

TEST_F(MessageBoxTest, KeysPressTheButtons) {
    struct Row {
        const char* what;
        const char* label2;  // null: one button
        Script keys;
        int16_t answer;
    };
    const Row rows[] = {
        {"r retries", "Fail", {{100, "key press r"}}, 1},
        {"f fails", "Fail", {{100, "key press f"}}, 2},
        {"R does nothing", "Fail", {{100, "type R"}, {300, "key press f"}}, 2},
        {"Enter presses the first", "Fail", {{100, "key press Enter"}}, 1},
        {"Tab, Enter presses the second", "Fail", {{100, "key press Tab"}, {300, "key press Enter"}}, 2},
        {"Tab twice comes back", "Fail", {{100, "key press Tab"}, {300, "key press Tab"}, {500, "key press Enter"}}, 1},
        {"one button: Tab stays", nullptr, {{100, "key press Tab"}, {300, "key press Enter"}}, 1},
        {"one button: its hot key", nullptr, {{100, "key press f"}, {300, "key press r"}}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Box("Retry", row.label2, row.keys), row.answer);
    }
    // The second hot key by the label rule.
    EXPECT_EQ(Box("Abc", "AAx", {{100, "key press a"}}), 1);
    EXPECT_EQ(Box("Abc", "AAx", {{100, "key press x"}}), 2);
    EXPECT_EQ(Box("Save", "Skip", {{100, "key press k"}}), 2);
}

TEST_F(MessageBoxTest, TheFocusFrameFollowsTabAndTheHotKeysAreUnderlined) {
    CaptureAtEvents();
    std::vector<uint8_t> before;
    ASSERT_TRUE(Runs([&] { before = Screen(); }));
    const int16_t answer = Box("Retry", "Fail",
                               {{100, "capture first"}, {150, "key press Tab"}, {300, "capture second"},
                                {400, "key press f"}});
    EXPECT_EQ(answer, 2);
    ASSERT_EQ(captures.size(), 2u);
    uint16_t focus = 0, outline = 0, underline = 0;
    ASSERT_TRUE(Runs([&] {
        focus = XRemapColour(12);
        outline = XRemapColour(0);
        underline = XRemapColour(36);
    }));
    ASSERT_NE(focus, outline);
    // The frame is the button's outer ring: 2 x 40 + 2 x 9 pixels.
    const int ring = 2 * 40 + 2 * 9;
    EXPECT_EQ(Count(captures[0], kButton1, focus), ring);
    EXPECT_EQ(Count(captures[0], kButton2, focus), 0);
    EXPECT_EQ(Count(captures[1], kButton1, focus), 0);
    EXPECT_EQ(Count(captures[1], kButton2, focus), ring);
    for (const XRect& button : {kButton1, kButton2})
        EXPECT_GT(Count(captures[0], button, underline), 0) << "the hot-key letter is underlined";
    std::vector<uint8_t> after;
    ASSERT_TRUE(Runs([&] { after = Screen(); }));
    EXPECT_EQ(after, before) << "the screen below comes back";
}

// ------------------------------------------------------------------ the CD prompt

class CdPromptTest : public MessageBoxTest {
protected:
    void SetUp() override {
        MessageBoxTest::SetUp();
        PutHostFile(tree.d / "DATA.BIN", "data");
        PutHostFile(tree.d / "PROBE.DAT", "probe");
        ASSERT_TRUE(Runs([] {
            pc::setVector(0x24, IgnoreCriticalError);
            XFileSetRetry(PromptReinsertCd, 'd', "\\probe.dat");
        }));
        machine->dos().setMedium('D', false);
    }

    // The screen's result code is set when the file operation fails; the
    // opened file or null, and the result code afterwards.
    pc::File* OpenAfter(const Script& script, int16_t* result) {
        ScriptFromNow(script);
        pc::File* file = nullptr;
        EXPECT_TRUE(Runs([&] {
            XLibSetResult(180);
            file = XFileOpen("D:\\DATA.BIN", "rb");
            *result = XLibGetResult();
            if (file != nullptr) XFileClose(file);
            XLibResetResult();
        }));
        return file;
    }
};

TEST_F(CdPromptTest, RetryTriesTheOperationAgainAndFailGivesUp) {
    struct Row {
        const char* what;
        Script script;
        bool opens;
        int prompts;
    };
    const Row rows[] = {
        {"the CD back, then Retry", {{100, "medium D: in"}, {200, "key press r"}}, true, 1},
        {"Fail", {{100, "key press f"}}, false, 1},
        {"Retry without the CD asks again",
         {{100, "key press r"}, {400, "medium D: in"}, {500, "key press r"}},
         true,
         2},
    };
    std::vector<uint8_t> before;
    ASSERT_TRUE(Runs([&] { before = Screen(); }));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        machine->dos().setMedium('D', false);
        soundCalls.clear();
        int16_t result = 0;
        EXPECT_EQ(OpenAfter(row.script, &result) != nullptr, row.opens);
        EXPECT_EQ(result, 180) << "the interrupted screen's result code";
        // Sound objects paused (operation 1) and resumed (2) once a prompt.
        const auto count = [&](int op) { return int(std::count(soundCalls.begin(), soundCalls.end(), op)); };
        EXPECT_EQ(count(1), row.prompts);
        EXPECT_EQ(count(2), row.prompts);
        std::vector<uint8_t> after;
        ASSERT_TRUE(Runs([&] { after = Screen(); }));
        EXPECT_EQ(after, before) << "the screen below";
    }
}

// The prompt's two lines as the player reads them: the box is the one with
// exactly these lines and labels ("CD" once, at the start of the second).
TEST_F(CdPromptTest, TheBoxAsksForTheCdInTwoLines) {
    CaptureAtEvents();
    int16_t result = 0;
    OpenAfter({{100, "capture prompt"}, {200, "key press f"}}, &result);
    ASSERT_EQ(captures.size(), 1u);
    const std::vector<uint8_t> prompt = captures[0];
    const auto boxWith = [&](const char* line1, const char* line2) {
        captures.clear();
        ScriptFromNow({{100, "capture box"}, {200, "key press f"}});
        EXPECT_TRUE(Runs([&] { ShowMessageBox(line1, line2, "Retry", "Fail"); }));
        return captures.size() == 1 ? captures[0] : std::vector<uint8_t>{};
    };
    EXPECT_EQ(prompt, boxWith("Please reinsert Vornax", "CD into CD-ROM drive."));
    // The capture tells the lines apart.
    EXPECT_NE(prompt, boxWith("Please reinsert Vornax CD", "CD into CD-ROM drive."));
}

}  // namespace
