// Flight input: the mix of mouse, stick and latch, the dead zones, the poll's
// limits and lock bits, the key codes from host key to flight key, the wait
// for released buttons and the calibration screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flight/flightinput.h"
#include "lib/platform/xjoy.h"
#include "lib/platform/xtimer.h"
#include "pc/gameport.h"
#include "pc/hostkeys.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "tests/flight/flightinput_fixture.h"
#include "tests/support/programstate.h"

namespace {

// Tests that set the flight's globals by hand and call the mixing and dead-zone steps directly,
// with no timer or input library started, unlike FlightInputTest.
class FlightControlsTest : public ProgramStateTest {};

TEST_F(FlightControlsTest, MixTakesTheMouseFirstTheStickForIdleAxesAndHoldsTheLatch) {
    struct Row {
        const char* what;
        int16_t mouseInUse, stickInUse;
        int16_t dx, dy;
        uint16_t mouseButtons;
        int16_t sx, sy;
        uint16_t stickButtons;
        uint16_t key;
        uint8_t latchBefore;
        int16_t turn, pitch;
        uint16_t buttons;
        uint8_t latchAfter;
    };
    // Mouse motion scales by 128 across and 64 up and down (10 gives 1280, -5 gives -320), and the
    // stick by 120 and 50 (115 gives 13800, -115 gives -5750). The stick fills only an axis the
    // mouse left at zero. Buttons are ORed (1|8 = 9), and a set latch adds 2 (12 gives 14). Key
    // 222 sets the latch and 223 clears it.
    const Row rows[] = {
        {"mouse and stick both moving: the mouse", -1, 1, 10, -5, 0, 100, 50, 0, 0, 0, 1280, -320, 0, 0},
        {"the mouse still across: the stick turns", -1, 1, 0, 7, 0, -115, 115, 0, 0, 0, -13800, 448, 0, 0},
        {"the mouse still: the stick both ways", -1, 1, 0, 0, 0, 115, -115, 0, 0, 0, 13800, -5750, 0, 0},
        {"a mouse jerk at the poll's limits", -1, 0, 191, -127, 0, 0, 0, 0, 0, 0, 24448, -8128, 0, 0},
        {"devices not in use are not read", 0, 0, 10, 10, 1, 50, 50, 1, 'a', 0, 0, 0, 0, 0},
        {"buttons of mouse and stick together", -1, 1, 0, 0, 1, 0, 0, 8, 0, 0, 0, 0, 9, 0},
        {"Ctrl+F1 latches button 2", 0, 0, 0, 0, 0, 0, 0, 0, 222, 0, 0, 0, 2, 1},
        {"the latch against the mouse's button 1", -1, 1, 3, 0, 1, 0, 0, 0, 0, 1, 384, 0, 3, 1},
        {"the latch against the stick's buttons", -1, 1, 0, 0, 0, 20, 0, 12, 'x', 1, 2400, 0, 14, 1},
        {"Ctrl+F2 releases it", -1, 1, 0, 0, 0, 0, 0, 0, 223, 1, 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        // Each row starts from the reset state and then sets the latch itself, so nothing left by
        // an earlier row can leak into the next.
        ResetFlightInput();  // every row from the start state
        MouseInUse = r.mouseInUse;
        JoystickInUse = r.stickInUse;
        // RawInput takes its fields in this order: key, stick x and y, stick buttons, mouse
        // buttons, mouse dx and dy. This is not the order of the Row.
        RawInput = {r.key, r.sx, r.sy, r.stickButtons, r.mouseButtons, r.dx, r.dy};
        ButtonTwoLatch = r.latchBefore;
        MixControls();
        EXPECT_EQ(StickTurn, r.turn) << r.what;
        EXPECT_EQ(StickPitch, r.pitch) << r.what;
        EXPECT_EQ(ControlButtons, r.buttons) << r.what;
        EXPECT_EQ(ButtonTwoLatch, r.latchAfter) << r.what;
        // The key passes through to FlightKey even when neither device is in use, as the row with
        // 'a' shows.
        EXPECT_EQ(FlightKey, r.key) << r.what;
    }
}

TEST_F(FlightControlsTest, SmallDeadZoneCutsUpTo64And24) {
    struct Row {
        int16_t turn, pitch, turnAfter, pitchAfter;
    };
    // Magnitudes of up to 64 across and 24 up and down become zero. Anything past them is kept
    // whole rather than reduced by the zone, and the int16 extremes pass through unchanged.
    const Row rows[] = {{64, 24, 0, 0},         {65, 25, 65, 25},           {-64, -24, 0, 0},
                        {-65, -25, -65, -25},   {2048, 1536, 2048, 1536},   {-32768, 32767, -32768, 32767}};
    for (const Row& r : rows) {
        StickTurn = r.turn;
        StickPitch = r.pitch;
        ApplySmallDeadZone();
        EXPECT_EQ(StickTurn, r.turnAfter) << r.turn;
        EXPECT_EQ(StickPitch, r.pitchAfter) << r.pitch;
    }
}

// With no stick connected, the poll reads only the mouse. The cut applies to the scaled values: 17
// counts give 17 x 128 = 2176 and are kept, while 16 give 2048 and are cut.
TEST_F(FlightInputTest, LargeDeadZoneCutsUpTo2048And1536FromTheMouse) {
    StartDevices(false);
    struct Row {
        int dx, dy;
        int16_t turn, pitch;
    };
    // Mouse counts x 128 and x 64: 16 and 24 counts give exactly 2048 and 1536.
    const Row rows[] = {{16, 24, 0, 0}, {17, 25, 2176, 1600}, {-16, -24, 0, 0}, {-17, -25, -2176, -1600}};
    for (const Row& r : rows) {
        // Each row queues new motion, and the poll that follows reads it.
        machine->mouse().hostMotion(r.dx, r.dy);
        Run([] { PollWithLargeDeadZone(); });
        EXPECT_EQ(StickTurn, r.turn) << r.dx;
        EXPECT_EQ(StickPitch, r.pitch) << r.dy;
    }
}

TEST_F(FlightInputTest, PollLimitsMouseCountsAndKeepsTheLockBits) {
    StartDevices(false);
    uint8_t* flags = nullptr;
    Run([&] {
        // The BIOS keyboard flag byte in low memory. In it, 0x40 is Caps Lock and 0x20 is Num
        // Lock.
        flags = pc::linear(0x417);
        *flags = 0x40;  // Caps Lock on, Num Lock off
        PollInput();
    });
    EXPECT_EQ(*flags, 0x20) << "Caps Lock cleared, Num Lock set by the first poll";

    // The host motion is larger than the poll allows, so it is clipped to 191 across and -127 up
    // and down.
    machine->mouse().hostMotion(500, -300);
    Run([&] {
        *flags = 0x40;
        PollInput();
        MixControls();
    });
    EXPECT_EQ(RawInput.mouseDx, 191);
    EXPECT_EQ(RawInput.mouseDy, -127);
    EXPECT_EQ(StickTurn, 191 * 128) << "a 500-count jerk turns at 191 x 128";
    EXPECT_EQ(StickPitch, -127 * 64);
    EXPECT_EQ(*flags, 0x00) << "Num Lock is set once per run; Caps Lock cleared on every poll";
}

// Host keys by USB usage through the window back end's mapping into the
// keyboard stand-in, read as the flight reads them.
TEST_F(FlightInputTest, HostKeysGiveTheFlightKeyCodes) {
    using namespace pc;
    // No stick is connected, so only the keyboard feeds PollInput.
    StartDevices(false);
    struct Row {
        const char* what;
        std::vector<int32_t> keys;  // held in order, released in reverse
        uint16_t flightKey;
    };
    std::vector<Row> rows = {
        {"Left", {kUsageLeft}, 1},
        {"Ctrl+Left (scan 115)", {kUsageLctrl, kUsageLeft}, 1},
        {"Right", {kUsageRight}, 2},
        {"Ctrl+Right (116)", {kUsageRctrl, kUsageRight}, 2},
        {"Up", {kUsageUp}, 3},
        {"Ctrl+Up (141)", {kUsageLctrl, kUsageUp}, 3},
        {"Down", {kUsageDown}, 4},
        {"Ctrl+Down (145)", {kUsageLctrl, kUsageDown}, 4},
        {"Ctrl+keypad 8", {kUsageLctrl, kUsageKp8}, 3},
        {"Ctrl+F1", {kUsageLctrl, kUsageF1}, 222},
        {"Ctrl+F2", {kUsageLctrl, kUsageF1 + 1}, 223},
        {"Alt+1", {kUsageLalt, kUsageDigit1}, 248},
        {"Enter", {kUsageReturn}, 13},
        {"Esc", {kUsageEscape}, 27},
        {"Space", {kUsageSpace}, ' '},
    };
    // F1 to F10 give 187 to 196, and with Shift they give 212 to 221. Ctrl+F1 and Ctrl+F2 follow
    // on at 222 and 223.
    for (int i = 0; i < 10; ++i) {
        rows.push_back({"F-key", {kUsageF1 + i}, static_cast<uint16_t>(187 + i)});
        rows.push_back({"Shift+F-key", {kUsageLshift, kUsageF1 + i}, static_cast<uint16_t>(212 + i)});
    }
    // Letters and codes pair by index, so Alt+E gives 146 and Alt+M gives 178.
    const char altLetters[] = "ETOPSDCVBM";
    const uint16_t altCodes[] = {146, 148, 152, 153, 159, 160, 174, 175, 176, 178};
    for (int i = 0; i < 10; ++i)
        rows.push_back({"Alt+letter", {kUsageLalt, kUsageA + (altLetters[i] - 'A')}, altCodes[i]});
    // Keypad digits: Num Lock is on after the first poll.
    const int32_t keypad[10] = {kUsageKp0, kUsageKp1, kUsageKp2, kUsageKp3, kUsageKp4,
                                kUsageKp5, kUsageKp6, kUsageKp7, kUsageKp8, kUsageKp9};
    // Keypad digits come back as ASCII '0' to '9' only because the first poll turned Num Lock on.
    for (int d = 0; d < 10; ++d) rows.push_back({"keypad digit", {keypad[d]}, static_cast<uint16_t>('0' + d)});
    // Letters stay lower case whatever the host's Caps Lock did.
    rows.push_back({"Caps Lock (no key)", {kUsageCapslock}, 0});
    rows.push_back({"a after Caps Lock", {kUsageA}, 'a'});
    rows.push_back({"Caps Lock again (no key)", {kUsageCapslock}, 0});
    rows.push_back({"z after Caps Lock", {kUsageZ}, 'z'});

    // This poll must come before the rows so that the keypad rows see Num Lock on.
    Run([] { PollInput(); });  // the first poll: Num Lock on
    for (const Row& r : rows) {
        uint16_t got = 0;
        uint16_t after = 0;
        Run([&] {
            // Every press and release is queued before polling, so the flight reads a finished
            // keystroke from the buffer.
            for (int32_t usage : r.keys) machine->keyboard().hostKey(hostKeySet1Code(usage), true);
            for (auto it = r.keys.rbegin(); it != r.keys.rend(); ++it)
                machine->keyboard().hostKey(hostKeySet1Code(*it), false);
            // The loop polls until some code arrives. The bound of 50 ends the rows that produce
            // no key at all.
            for (int poll = 0; poll < 50 && got == 0; ++poll) got = PollInput();
            after = PollInput();
        });
        EXPECT_EQ(got, r.flightKey) << r.what << " " << r.keys.back();
        EXPECT_EQ(after, 0) << r.what << ": one key, both stages read";
    }
}

// Waits until a timer tick has just been counted, so that script times from
// now fall at known places between ticks (a tick every 4.0 ms).
void SyncToTick() {
    // The first call throws away the ticks counted so far. The loop then idles until a fresh tick
    // lands, so the call returns just after a tick.
    XTimerTakeTicks();
    while (XTimerTakeTicks() == 0) pc::idle();
}

// WaitButtonsReleased returns only after two timer ticks with no button down. A press during that
// count starts it again, and it returns any key typed meanwhile.
TEST_F(FlightInputTest, WaitButtonsReleasedWantsTwoQuietTicksAndAPressRestartsTheCount) {
    StartDevices(true);
    struct Row {
        const char* what;
        std::vector<std::pair<double, std::string>> events;
        double lastRelease;  // ms
        uint16_t key;
    };
    // In the third row the tick at 4 ms is quiet, the press at 6 ms restarts the count, and after
    // the release at 21 the ticks at 24 and 28 end the wait at about 28 ms.
    const Row rows[] = {
        {"released at once", {}, 0, 0},
        {"stick button held", {{0, "stick 0 down 1"}, {9, "stick 0 up 1"}}, 9, 0},
        // One quiet tick (at 4 ms), then a press: the count starts again.
        {"a press inside the quiet count",
         {{0, "stick 0 down 2"}, {1, "stick 0 up 2"}, {6, "stick 0 down 2"}, {21, "stick 0 up 2"}}, 21, 0},
        {"the mouse's button, and a key meanwhile",
         {{0, "mouse down 1"}, {3, "key press Q"}, {13, "mouse up 1"}}, 13, 'q'},
    };
    for (const Row& r : rows) {
        double waited = 0;
        uint16_t key = 0;
        Run([&] {
            SyncToTick();
            ScriptFromNow(r.events);
            const int64_t start = pc::nowNanos();
            key = WaitButtonsReleased();
            waited = static_cast<double>(pc::nowNanos() - start) / 1e6;
        });
        // Two ticks after the last release (ticks at 4, 8, 12, ... ms).
        EXPECT_GT(waited, r.lastRelease + 4.0) << r.what;
        // After a release the first tick comes within 4 ms and the second 4 ms after it. With a
        // 0.5 ms margin the wait lands between release+4 and release+8.5.
        EXPECT_LT(waited, r.lastRelease + 8.5) << r.what;
        // The mouse row expects 'q' in lower case, typed while the button was held.
        EXPECT_EQ(key, r.key) << r.what;
    }
}

// ------------------------------------------------------------------ calibration

class CalibrationTest : public FlightInputTest {
public:
    void SetUp() override {
        FlightInputTest::SetUp();
        // The stick is connected and the mouse is absent, so only stick buttons and keys can
        // answer the prompts.
        StartDevices(true, false);
        FillScreen(0);
    }

    // The raw counts the library reads with the stick at (x, y).
    std::pair<int32_t, int32_t> CountsAt(int32_t x, int32_t y) {
        // The library's raw count for a position need not equal the count that was set. The tests
        // therefore compare the calibration with these read-back values, and the centre of 256 is
        // restored afterwards.
        machine->gamePort().setCounts(0, x, y);
        int32_t cx = 0, cy = 0;
        Run([&] { XJoyReadRaw(0, &cx, &cy); });
        machine->gamePort().setCounts(0, 256, 256);
        return {cx, cy};
    }

    XJoyCalib Calib() {
        XJoyCalib c{};
        Run([&] { XJoyGetCalib(0, &c); });
        return c;
    }
};

// The four steps, each taken by a press after a release.
const std::vector<std::pair<double, std::string>> kFourSteps = {
    {5, "capture step1"},
    {10, "stick 0 pos 250 260"}, {12, "stick 0 down 1"}, {20, "stick 0 up 1"},
    {40, "capture step2"},
    {45, "stick 0 pos 56 60"}, {50, "stick 0 down 1"}, {60, "stick 0 up 1"},
    {80, "capture step3"},
    {85, "stick 0 pos 456 470"}, {90, "stick 0 down 2"}, {100, "stick 0 up 2"},
    {120, "capture step4"},
    {125, "stick 0 pos 260 250"}, {130, "stick 0 down 1"}, {140, "stick 0 up 1"},
};

TEST_F(CalibrationTest, FourPromptsInOrderRecordTheStick) {
    // The steps are centre, top left, bottom right and centre again. The first centre is (250,260)
    // and the final one is (260,250), which tells the two apart in the stored result.
    const auto centre = CountsAt(260, 250);
    const auto topLeft = CountsAt(56, 60);
    const auto bottomRight = CountsAt(456, 470);
    const auto firstCentre = CountsAt(250, 260);
    ScriptFromNow(kFourSteps);
    Run([] { CalibrateJoystick(); });

    ASSERT_EQ(captures.size(), 4u);
    // Step four shows the same screen as step one, so each capture is taken before the step's
    // press.
    EXPECT_TRUE(captures["step1"] == captures["step4"]) << "the first prompt again";
    EXPECT_TRUE(captures["step1"] != captures["step2"]);
    EXPECT_TRUE(captures["step2"] != captures["step3"]);
    EXPECT_TRUE(captures["step1"] != captures["step3"]);

    // The screen: colour 10 around a frame of colour 74 around the box of
    // colour 64 (logical colours 74 and 64 show as 54 and 44).
    const std::vector<uint8_t>& s = captures["step1"];
    auto at = [&](int x, int y) { return s[static_cast<size_t>(y * 320 + x)]; };
    // With a line height of 9, top = 94 - 9 - 23 = 62 and bottom = 80. The frame sits one pixel
    // outside the box on the top and left and at the right and bottom edges themselves.
    const int lh = 9, left = 32, right = 288, top = 189 / 2 - lh - 189 / 8, bottom = top + 2 * lh;
    EXPECT_EQ(at(0, 0), 10);
    EXPECT_EQ(at(319, 199), 10);
    EXPECT_EQ(at(left - 2, top), 10);
    EXPECT_EQ(at(left - 1, top - 1), 54);
    EXPECT_EQ(at(right, bottom), 54);
    EXPECT_EQ(at(right + 1, bottom + 1), 10);
    EXPECT_EQ(at(left, top), 44);
    EXPECT_EQ(at(right - 1, bottom - 1), 44);
    int text = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) text += at(x, y) == 47 ? 1 : 0;
    EXPECT_GT(text, 50) << "the prompt in colour 67 (shown as 47)";

    const XJoyCalib c = Calib();
    // The centre comes from the final step. The deltas are measured from the first centre, so
    // deltaMinX is the first centre's x minus the top left's x.
    EXPECT_EQ(c.centreX, centre.first) << "the last step takes the centre again";
    EXPECT_EQ(c.centreY, centre.second);
    EXPECT_EQ(c.deltaMinX, firstCentre.first - topLeft.first);
    EXPECT_EQ(c.deltaMinY, firstCentre.second - topLeft.second);
    EXPECT_EQ(c.deltaMaxX, bottomRight.first - firstCentre.first);
    EXPECT_EQ(c.deltaMaxY, bottomRight.second - firstCentre.second);
    // After calibration the stick's raw input is left at zero.
    EXPECT_EQ(RawInput.stickX, 0);
    EXPECT_EQ(RawInput.stickY, 0);
    EXPECT_EQ(RawInput.stickButtons, 0);
}

// The stick moves to 100,100 while button 1 is still held. Because the next prompt waits for the
// release, that position must not become the top left.
TEST_F(CalibrationTest, AButtonHeldFromTheCentreStepIsNotTakenForTheNext) {
    const auto firstCentre = CountsAt(250, 260);
    const auto topLeft = CountsAt(56, 60);
    ScriptFromNow({
        {5, "capture prompt1"},
        {10, "stick 0 pos 250 260"}, {12, "stick 0 down 1"},
        {30, "stick 0 pos 100 100"},  // still held: not the top left
        {40, "capture held"},
        {70, "stick 0 up 1"},
        {90, "capture prompt2"},
        {95, "stick 0 pos 56 60"}, {100, "stick 0 down 1"}, {110, "stick 0 up 1"},
        {130, "stick 0 pos 456 470"}, {135, "stick 0 down 1"}, {145, "stick 0 up 1"},
        {165, "stick 0 pos 250 260"}, {170, "stick 0 down 1"}, {180, "stick 0 up 1"},
    });
    Run([] { CalibrateJoystick(); });
    EXPECT_TRUE(captures["held"] == captures["prompt1"]) << "the next prompt waits for the release";
    EXPECT_TRUE(captures["prompt2"] != captures["prompt1"]);
    const XJoyCalib c = Calib();
    // The top left is the position pressed after the release, not the position at which the stick
    // was held.
    EXPECT_EQ(c.deltaMinX, firstCentre.first - topLeft.first);
    EXPECT_EQ(c.deltaMinY, firstCentre.second - topLeft.second);
}

TEST_F(CalibrationTest, EscCancelsAndKeepsThePreviousCalibration) {
    struct Row {
        const char* what;
        std::vector<std::pair<double, std::string>> events;
    };
    const Row rows[] = {
        {"Esc at the first prompt", {{10, "key press Esc"}}},
        {"Esc at the third prompt",
         {{10, "stick 0 pos 250 260"}, {12, "stick 0 down 1"}, {20, "stick 0 up 1"},
          {45, "stick 0 pos 56 60"}, {50, "stick 0 down 1"}, {60, "stick 0 up 1"},
          {85, "key press Q"}, {90, "key press Esc"}}},
        {"Esc while the centre button is held",
         {{10, "stick 0 pos 250 260"}, {12, "stick 0 down 1"}, {15, "key press Esc"}, {30, "stick 0 up 1"}}},
    };
    for (const Row& r : rows) {
        // A custom calibration is set before each row, so the check shows that the cancel left it
        // in place.
        const XJoyCalib custom = {300, 280, 120, 110, 130, 140, 4, 0x01, 0x02};
        Run([&] { XJoySetCalib(0, &custom); });
        ScriptFromNow(r.events);
        const int64_t start = machine->now();
        Run([] { CalibrateJoystick(); });
        // 500 ms in nanoseconds. Esc must end the calibration well before the run's stop limit,
        // even while a button is held and without waiting for its release.
        EXPECT_LT(machine->now() - start, 500'000'000) << r.what << ": returns at once";
        const XJoyCalib c = Calib();
        EXPECT_EQ(c.centreX, 300) << r.what;
        EXPECT_EQ(c.centreY, 280) << r.what;
        EXPECT_EQ(c.deltaMinX, 120) << r.what;
        EXPECT_EQ(c.deltaMaxY, 140) << r.what;
        // Stick buttons held at the cancel do not remain in RawInput.
        EXPECT_EQ(RawInput.stickButtons, 0) << r.what;
    }
}

}  // namespace
