// The front-end shell on the demo data, on one machine with the sound engine
// and the front end started as the driver starts them: the Esc hook's
// conditions and the stick calibration before the pilot's computer, the
// cut-scene skip table with its music, the fade-out of a skipped scene,
// screenshots with the shown palette, and a shell resource file that lacks
// what the front end needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/front/driver.h"
#include "game/front/frontend.h"
#include "game/front/frontopts.h"
#include "game/front/screens.h"
#include "game/front/startenv.h"
#include "game/sound/gamesnd.h"
#include "game/sound/musicstate.h"
#include "lib/platform/xio.h"
#include "lib/platform/xjoy.h"
#include "lib/platform/xlib.h"
#include "lib/present/xdialog.h"
#include "lib/present/xfade.h"
#include "lib/present/xinput.h"
#include "lib/present/xview.h"
#include "pc/gameport.h"
#include "pc/mouse.h"
#include "tests/front/game_fixture.h"
#include "tests/support/checks.h"
#include "tools/lib/pqd.h"

namespace {

namespace fs = std::filesystem;

class FrontEndTest : public gametest::GameFixture {
protected:
    void TearDown() override {
        if (machine != nullptr && started) {
            EXPECT_TRUE(Runs([] {
                StopFrontEnd(0);
                ShutdownSoundSystem();
            }));
        }
        machine.reset();
        GameFixture::TearDown();
    }

    // The machine over the demo trees, in C:\QENDEMO; mouse and stick as
    // asked.
    void MakeMachine(bool mouse = true, bool stick = false) {
        machine = std::make_unique<pc::Machine>(QuietMachine());
        machine->mouse().present = mouse;
        if (stick) {
            machine->gamePort().hostConnected(0, true);
            machine->gamePort().setCounts(0, 300, 300);
        }
        machine->dos().mount('C', tree.c.string(), pc::DriveKind::HardDisk);
        machine->dos().mount('D', tree.d.string(), pc::DriveKind::Cd);
        machine->dos().setCdSpeed('D', pc::Dos::kFastCd);
    }

    // The driver's start-up up to the front end, as RunGame does it.
    void Start(bool mouse = true, bool stick = false) {
        MakeMachine(mouse, stick);
        started = true;
        ASSERT_TRUE(Runs([] {
            unsigned drives = 0;
            pc::dosSetDrive(3, &drives);
            ASSERT_EQ(pc::chdir("C:\\QENDEMO"), 0);
            Shell = &GameDriver.shell;
            XLibStart();
            ReadInstallConfig();
            GameDriver.streamDrive = 'd';
            ASSERT_NE(FindInstallDirectory(), 0);
            StartSoundSystem();
            EnterFrontSoundMode();
            ASSERT_EQ(XMemStartup(&GameDriver.pools, kGamePointerPoolBytes, kGameLinkTableBytes, kGameBlockBytes, 1), 1);
            StartFrontEnd(&GameDriver.pools, 0, 1);
        }));
    }

    bool Runs(const std::function<void()>& body) { return checktest::RunsToEnd(*machine, body); }

    // Script events at times from now, in milliseconds.
    void ScriptFromNow(const std::vector<std::pair<int, std::string>>& events) {
        std::string text;
        const int64_t now = machine->now();
        for (const auto& [ms, command] : events) text += std::to_string(now + ms * 1'000'000LL) + "ns " + command + "\n";
        pc::Script script;
        std::string error;
        ASSERT_TRUE(pc::parseScript(text, script, error)) << error;
        machine->setScript(script);
    }

    // The state as the driver runs it: entered, run, left; its next state.
    ScreenId RunState(ScreenId id) {
        ScreenId next = -1;
        EXPECT_TRUE(Runs([&] {
            EnterScreen(id);
            EXPECT_TRUE(RunScreen(id, &next));
            LeaveScreen(id);
        }));
        return next;
    }

    // Every pixel of the screen shows black.
    bool ScreenIsBlack() {
        const pc::IndexedFrame frame = pc::captureIndexed(*machine);
        for (uint8_t p : frame.pixels)
            if ((frame.palette[p] & 0xFFFFFF) != 0) return false;
        return true;
    }

    std::unique_ptr<pc::Machine> machine;
    bool started = false;
};

// ------------------------------------------------------------------ Esc

// What the frame hook saw: the Esc hook's answer and the stick's mode after
// each blocked Esc, in order (frame 0, a transition, a dialog).
struct EscapeProbe {
    std::vector<int16_t> answers;
    std::vector<int16_t> joystickModes;
    int32_t lastFrame = 0;
};
EscapeProbe probe;

void OnEscapeProbeFrame(int32_t frame) {
    probe.lastFrame = frame;
    auto blockedEscape = [] {
        probe.answers.push_back(OnShellEscape(27));
        probe.joystickModes.push_back(XIoJoystickMode());
    };
    if (frame == 0) blockedEscape();
    if (frame == 1) {
        XFadeStartScreen(2, 2, 0, 0, 1);
        blockedEscape();
        RunScreenTransition(0);
    }
    if (frame == 2) {
        const XRect rect{10, 10, 50, 50};
        XInputNode* root = XInputCreateChild(nullptr, &rect, 0, 0);
        XDialogPush(root);
        blockedEscape();
        XDialogPop(root);
        XInputDestroyTree(root);
    }
    // The Esc key comes at about frame 6; the calibration takes its time.
    if (XIoJoystickMode() != 0 || frame >= 60) XLibSetResult(kFirstState);
}

TEST_F(FrontEndTest, EscOpensThePilotsComputerOnlyWhenNothingElseRuns) {
    struct Row {
        const char* what;
        bool mouse, stick;
        int16_t joystickMode;  // after the Esc key
    };
    const Row rows[] = {
        {"no mouse, a stick: calibrated first", false, true, 1},
        {"a mouse and a stick", true, true, 0},
        {"no mouse, no stick", false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        Start(row.mouse, row.stick);
        probe = EscapeProbe{};
        // Esc, then the calibration's four presses at the centre and the
        // corners.
        ScriptFromNow({{500, "key press Esc"},
                       {700, "stick 0 down 1"}, {800, "stick 0 up 1"}, {850, "stick 0 pos 100 120"},
                       {1000, "stick 0 down 1"}, {1100, "stick 0 up 1"}, {1150, "stick 0 pos 900 800"},
                       {1300, "stick 0 down 1"}, {1400, "stick 0 up 1"}, {1450, "stick 0 pos 300 300"},
                       {1600, "stick 0 down 1"}, {1700, "stick 0 up 1"}});
        int16_t result = 0;
        ASSERT_TRUE(Runs([&] {
            EnterScreen(kFirstState);
            XViewSetFrameHook(OnEscapeProbeFrame);
            result = RunScreenLoop();
            XViewClearFrameHook();
        }));
        EXPECT_EQ(result, kFirstState) << "the pilot's computer let the screen go on";
        EXPECT_EQ(probe.answers, (std::vector<int16_t>{-1, -1, -1})) << "the screen's own result, unchanged";
        EXPECT_EQ(probe.joystickModes, (std::vector<int16_t>{0, 0, 0})) << "no stick switched on by a blocked Esc";
        EXPECT_EQ(XIoJoystickMode(), row.joystickMode);
        if (row.joystickMode != 0) {
            XJoyCalib c{};
            XJoyGetCalib(0, &c);
            EXPECT_NEAR(c.centreX + c.deltaMaxX, 900, 8) << "the calibration took the corners";
        }
    }
}

// ------------------------------------------------------------------ skipping

TEST_F(FrontEndTest, ScenesSkippedByTheOptionGiveTheirReplacementAndMusic) {
    struct Row {
        ScreenId id;
        int16_t cutScenes, setSkip;
        ScreenId expected;
        int16_t skipFlag;
        int16_t override, state;  // the music afterwards (state -1: not looked at)
    };
    const Row rows[] = {
        {270, 0, 1, 4, 1, 5, -1},  {270, 0, 0, 4, 0, 5, -1},  {120, 0, 1, 121, 1, 2, 5},
        {130, 0, 0, 131, 0, 3, 8}, {270, 1, 1, 270, 0, 0, -1}, {121, 0, 1, 121, 0, 0, -1},
        {4, 0, 1, 4, 0, 0, -1},    {6, 0, 1, 6, 0, 0, -1},
    };
    Start();
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.id << " option " << row.cutScenes << " set " << row.setSkip);
        ASSERT_TRUE(Runs([&] {
            CloseFrontSoundBanks();
            OpenFrontSoundBanks(1);  // no override, no state
            EnterScreen(180);
            CurrentFrontOptions.cutScenes = row.cutScenes;
            EXPECT_EQ(SkipCutScene(row.id, row.setSkip), row.expected);
            EXPECT_EQ(GetSkipFlag(), row.skipFlag);
            EXPECT_EQ(SetMusicOverride(-1), row.override);
            if (row.state >= 0) {
                EXPECT_EQ(SetMusicState(-1), row.state);
            }
        }));
    }
}

// A scene the player skips fades to black as it is left; one that ends by
// itself does not.
TEST_F(FrontEndTest, ASkippedSceneFadesOut) {
    Start();
    ScriptFromNow({{1000, "key press Space"}});
    EXPECT_EQ(RunState(kFirstState), 8);
    EXPECT_TRUE(ScreenIsBlack());

    ScriptFromNow({});
    EXPECT_EQ(RunState(kFirstState), 8);
    EXPECT_FALSE(ScreenIsBlack()) << "the film's last frame";
}

TEST_F(FrontEndTest, AltOInASceneWritesTheScreenWithTheShownPalette) {
    Start();
    std::vector<uint8_t> dac;
    ScriptFromNow({{1000, "key down Alt"}, {1020, "key press O"}, {1040, "key up Alt"}, {1200, "capture shot"}});
    machine->onScriptEvent = [&](const pc::ScriptEvent& event) {
        if (event.kind == pc::ScriptKind::Capture) dac.assign(machine->vga().dac(), machine->vga().dac() + 768);
    };
    ASSERT_TRUE(Runs([] { CurrentFrontOptions.cutScenes = 1; }));
    RunState(kFirstState);
    ASSERT_EQ(dac.size(), 768u);
    std::ifstream in(tree.install / "SCREEN0.PCX", std::ios::binary);
    const std::vector<uint8_t> pcx((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(pcx.size(), 128u + 769u) << "C:\\QENDEMO\\SCREEN0.PCX";
    EXPECT_EQ(pcx[pcx.size() - 769], 12);
    std::vector<uint8_t> expected(768);
    for (size_t i = 0; i < 768; ++i) expected[i] = static_cast<uint8_t>(dac[i] * 4);
    EXPECT_EQ(std::vector<uint8_t>(pcx.end() - 768, pcx.end()), expected);
    EXPECT_NE(std::count(expected.begin(), expected.end(), 0), 768) << "not a black palette";
}

// ------------------------------------------------------------------ start-up

TEST_F(FrontEndTest, AMissingShellResourceEndsTheGameNamingIt) {
    struct Row {
        const char* type;  // the resource taken out of DRAVON.PQD; null: the file
        const char* name;
        const char* message;
    };
    const Row rows[] = {
        {nullptr, nullptr, "The front end cannot start: RESOURCE\\DRAVON.PQD is missing.\n"},
        {"PLTT", "standard", "The front end cannot start: PLTT \"standard\" is missing from RESOURCE\\DRAVON.PQD.\n"},
        {"ANIM", "cursors", "The front end cannot start: ANIM \"cursors\" is missing from RESOURCE\\DRAVON.PQD.\n"},
        {"FONT", "font6", "The front end cannot start: FONT \"font6\" is missing from RESOURCE\\DRAVON.PQD.\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        TearDown();
        SetUp();
        const fs::path dravon = tree.install / "RESOURCE" / "DRAVON.PQD";
        if (row.type == nullptr) {
            fs::remove(dravon);
        } else {
            tools::PqdContainer pqd;
            std::string error;
            ASSERT_TRUE(tools::PqdReadFile(dravon, tools::PqdForm::Directory, pqd, error)) << error;
            std::erase_if(pqd.resources, [&](const tools::PqdResource& r) { return r.type == row.type && r.name == row.name; });
            tools::DemoWritePqd(tree, dravon, pqd, tools::PqdForm::Directory, "");
        }
        MakeMachine();
        int code = -1;
        code = machine->run([&] {
            unsigned drives = 0;
            pc::dosSetDrive(3, &drives);
            pc::chdir("C:\\QENDEMO");
            Shell = &GameDriver.shell;
            XLibStart();
            ReadInstallConfig();
            FindInstallDirectory();
            StartSoundSystem();
            XMemStartup(&GameDriver.pools, kGamePointerPoolBytes, kGameLinkTableBytes, kGameBlockBytes, 1);
            StartFrontEnd(&GameDriver.pools, 0, 1);
            return 5;
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(machine->stdoutText(), row.message) << "and no leak report";
    }
}

}  // namespace
