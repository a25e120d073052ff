// The pilot's computer on a started library: the career data of the demo,
// the shell's palette and fonts, the game text and craft texts loaded, the
// computer's art in C:\QENDEMO\RESOURCE, a shell record on state 180, and a
// sound driver that records what the library asks of it. Helpers write
// pilot files with the tools' writer and script the pointer.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/front/computer.h"
#include "game/front/gametext.h"
#include "game/front/pilotfile.h"
#include "game/front/shell.h"
#include "lib/platform/xlib.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xsndobj.h"
#include "tests/front/career_fixture.h"
#include "tools/lib/demo_computer.h"
#include "tools/lib/pilotrec.h"
#include "tools/lib/text.h"

namespace fronttest {

class ComputerFixture : public CareerFixture {
protected:
    using Script = std::vector<std::pair<int, std::string>>;

    void SetUp() override {
        CareerFixture::SetUp();
        tools::DemoWriteComputer(tree);
        LoadShellResources();
        sounds().clear();
        shell = ShellRecord{};
        shell.current = 180;
        // A computer that never closes ends the run instead of hanging the test.
        machine->stopAfterTicks(250 * 120, kStopped);
        ASSERT_TRUE(Runs([this] {
            Shell = &shell;
            LoadGameText();
            LoadCraftTexts();
            XSndObjSetDriver(RecordSound);
            // Esc with a dialog open leaves the screen's result as it is,
            // as the shell's hook does.
            XLibSetQuitHook([](int32_t) { return XLibGetResult(); });
        }));
    }

    void TearDown() override {
        if (artOpen) CloseArt();
        if (started && !ended) {
            EXPECT_TRUE(Runs([] { XSndObjSetDriver(nullptr); }));
        }
        CareerFixture::TearDown();
    }

    // The operations the sound-object driver was asked for, in order.
    static std::vector<int>& sounds() {
        static std::vector<int> calls;
        return calls;
    }
    static int32_t RecordSound(int16_t operation, XSoundObject*, int16_t, int16_t) {
        sounds().push_back(operation);
        return 0;
    }

    // The pilot `name` with these records in its file, loaded as current.
    void UsePilot(const PilotRecord& current, const PilotRecord& backup, const char* name = "ACE") {
        Put(std::string(name) + ".KPL", tools::PilotFileBytes(current, backup));
        ASSERT_TRUE(Runs([name] { ASSERT_EQ(LoadPilot(name), 1); }));
    }
    void UsePilot(const PilotRecord& record) { UsePilot(record, record); }

    // Battle texts n..n + 2 in the resource folder, with an award set file
    // when `set` is 1 or 2; the craft texts loaded again.
    void AddAwardSet(int firstBattle, int set) {
        for (int battle = firstBattle; battle < firstBattle + 3; ++battle) {
            tools::PqdContainer c;
            tools::PqdAdd(c, "TEXT", "battle" + std::to_string(battle),
                          tools::TextBytes({{"Tour " + std::to_string(battle)}, {}, {}, {"DEMO"}}));
            tools::DemoWritePqd(tree, tree.install / "RESOURCE" / ("BATTLE" + std::to_string(battle) + ".PQD"), c,
                                tools::PqdForm::Directory, "battle text");
        }
        if (set != 0)
            tools::DemoWritePqd(tree, tree.install / "RESOURCE" / ("AWARDS" + std::to_string(set) + ".PQD"),
                                tools::DemoAwardSetContainer(set), tools::PqdForm::Directory, "award set");
        ASSERT_TRUE(Runs([] {
            FreeCraftTexts();
            LoadCraftTexts();
        }));
    }

    // Script steps: the pointer moved to (x, y) (from the top-left corner,
    // one mickey a pixel), a click of the left button there, a key.
    // The pointer reads the mouse's motion between polls: the way to the
    // corner is read before the way out of it.
    static void MoveTo(Script& s, int at, int x, int y) {
        s.push_back({at, "mouse move -1000 -1000"});
        s.push_back({at + 40, "mouse move " + std::to_string(x) + " " + std::to_string(y)});
    }
    static void Click(Script& s, int at, int x, int y) {
        MoveTo(s, at, x, y);
        s.push_back({at + 80, "mouse down 1"});
        s.push_back({at + 140, "mouse up 1"});
    }
    static void Key(Script& s, int at, const char* key) { s.push_back({at, std::string("key press ") + key}); }

    // Runs the computer with the script; its answer.
    ScreenId Run(const Script& script) {
        ScriptFromNow(script);
        ScreenId result = -99;
        EXPECT_TRUE(Runs([&] { result = RunPilotComputer(); }));
        return result;
    }

    // The screen at the script's "capture" events.
    void CaptureAtEvents() {
        machine->onScriptEvent = [this](const pc::ScriptEvent&) { captures.push_back(Screen()); };
    }

    static int Count(const std::vector<uint8_t>& screen, XRect r, uint8_t colour) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += screen[size_t(y) * 320 + size_t(x)] == colour ? 1 : 0;
        return n;
    }

    // The computer's art and tree as the opening makes them, without
    // running it; and their end.
    void OpenArt() {
        ASSERT_TRUE(Runs([] {
            ResetComputerVisit();
            ASSERT_TRUE(LoadComputerArt());
            ASSERT_NE(BuildComputerTree(), nullptr);
        }));
        artOpen = true;
    }
    void CloseArt() {
        artOpen = false;
        EXPECT_TRUE(Runs([] {
            DestroyComputerTree();
            FreeComputerArt();
        }));
    }

    // The canvas after `draw` ran on a cleared canvas, 320 x 200.
    std::vector<uint8_t> Drawn(const std::function<void()>& draw) {
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(Runs([&] {
            XCanvasResetClip();
            XCanvasClear();
            draw();
            const uint8_t* at = XCanvasActivePixels();
            for (int y = 0; y < 200; ++y, at += XCanvasActivePitch()) pixels.insert(pixels.end(), at, at + 320);
        }));
        return pixels;
    }
    // The whole computer drawn.
    std::vector<uint8_t> DrawnComputer() {
        return Drawn([] {
            const XRect whole{0, 0, 200, 320};
            ComputerDraw(PilotComputer.root, &whole, &whole, 1);
        });
    }

    static constexpr int kStopped = 99;
    bool artOpen = false;
    ShellRecord shell;
    std::vector<std::vector<uint8_t>> captures;
};

}  // namespace fronttest
