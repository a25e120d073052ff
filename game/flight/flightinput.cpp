/*
 * Reads the keyboard, mouse and analogue stick into RawInput and then merges them into the control
 * words. Callers run PollInput before MixControls, and the dead-zone helpers change the mixed
 * words after both. The wait loops poll repeatedly and call pc::idle between polls. The
 * calibration screen draws a boxed prompt for each of four library calibration calls. On Esc it
 * puts back the calibration read at entry.
 */
#include "game/flight/flightinput.h"

#include <cstdlib>

#include "game/flight/strings.h"
#include "game/render/fixmath.h"
#include "game/render/ftext.h"
#include "game/render/viddrv.h"
#include "lib/platform/xio.h"
#include "lib/platform/xjoy.h"
#include "lib/platform/xmouse.h"
#include "lib/platform/xtimer.h"
#include "pc/pc.h"

uint16_t FlightKey = 0;
int16_t StickTurn = 0;
int16_t StickPitch = 0;
uint16_t ControlButtons = 0;
FlightRawInput RawInput;
int16_t JoystickInUse = 0;
int16_t MouseInUse = 0;
uint8_t ButtonTwoLatch = 0;
uint8_t NumLockRequest = 1;

namespace {

// Ctrl+F1 arrives as scan code 94, so TranslateKey gives 128 + 94 = 222. Ctrl+F2, scan code 95,
// gives 223. The latched button is bit value 2, the second button.
constexpr uint16_t kKeyLatchOn = 222;   // Ctrl+F1
constexpr uint16_t kKeyLatchOff = 223;  // Ctrl+F2
constexpr uint16_t kLatchedButton = 2;

// The BIOS keyboard flag byte (0040:0017) and its lock bits.
constexpr uint32_t kBiosKeyFlags = 0x417;
constexpr uint8_t kNumLockOn = 0x20;
constexpr uint8_t kCapsLockOn = 0x40;

// These limits keep the mixed axes inside int16: 191 x 128 = 24,448 and 127 x 64 = 8,128.
constexpr int16_t kMouseTurnLimit = 191;
constexpr int16_t kMousePitchLimit = 127;

// Calibration screen colours and prompts.
constexpr uint8_t kCalibScreenColour = 10;
constexpr uint8_t kCalibFrameColour = 74;
constexpr uint8_t kCalibBoxColour = 64;
constexpr uint8_t kCalibTextColour = 67;
constexpr uint8_t kCalibShadowColour = 65;
// Prompt i is drawn before step i runs, and slot 19 serves both centre steps.
constexpr uint16_t kCalibPrompts[4] = {19, 20, 21, 19};
void (*const kCalibSteps[4])(int16_t) = {XJoyCalibCentre, XJoyCalibTopLeft, XJoyCalibBottomRight, XJoyCalibCentre};

// A key of the console read (the character, or the scan code shifted left
// by 8 for an extended key) as a flight key.
uint16_t TranslateKey(uint16_t key) {
    // Characters pass through unchanged, and extended keys carry their scan code in the high byte.
    // For example Right (scan 77) gives 2 and F1 (scan 59) gives 187.
    if (key < 0x100) return key;
    const uint16_t scan = key >> 8;
    switch (scan) {
    case 75:   // Left
    case 115:  // Ctrl+Left
        return 1;
    case 77:   // Right
    case 116:  // Ctrl+Right
        return 2;
    case 72:   // Up
    case 141:  // Ctrl+Up
        return 3;
    case 80:   // Down
    case 145:  // Ctrl+Down
        return 4;
    // Every other scan code maps to 128 + scan, which is at most 383 and fits uint16.
    default: return static_cast<uint16_t>(128 + scan);
    }
}

// One key when the console has one waiting, else 0.
uint16_t ReadFlightKey() {
    // A key is read only when one waits, so a poll never blocks on the keyboard.
    if (XIoKeyWaiting() == 0) return 0;
    return TranslateKey(XIoReadKey());
}

// Clamps v to -limit..limit; for example 300 with limit 191 gives 191.
int16_t Limited(int16_t v, int16_t limit) {
    if (v > limit) return limit;
    if (v < -limit) return static_cast<int16_t>(-limit);
    return v;
}

// Zero when the magnitude is at most `zone`.
int16_t DeadZoned(int16_t v, int32_t zone) { return std::abs(int32_t{v}) <= zone ? 0 : v; }

void TextWindow(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    SetTextWindow(AsInt16(left), AsInt16(top), AsInt16(right), AsInt16(bottom));
}

// Waits for a button of stick 0; false when Esc was typed first. Other keys
// are dropped.
bool WaitStickButton() {
    for (;;) {
        int16_t x = 0;
        int16_t y = 0;
        // Only the stick's four button bits count, and the axis values are thrown away.
        if ((XJoyRead(&x, &y, 0) & 0x0F) != 0) return true;
        // Esc cancels the wait. Any other key is consumed here and lost to later polls.
        if (ReadFlightKey() == kFlightKeyEsc) return false;
        pc::idle();  // until the next tick or input
    }
}

}  // namespace

void ResetFlightInput() {
    FlightKey = 0;
    StickTurn = 0;
    StickPitch = 0;
    ControlButtons = 0;
    RawInput = FlightRawInput{};
    JoystickInUse = 0;
    MouseInUse = 0;
    ButtonTwoLatch = 0;
    NumLockRequest = 1;
}

uint16_t PollInput() {
    // Clearing both button words first means a device that is not in use reports no buttons.
    RawInput.stickButtons = 0;
    RawInput.mouseButtons = 0;
    if (JoystickInUse != 0) RawInput.stickButtons = XJoyRead(&RawInput.stickX, &RawInput.stickY, 0);
    if (MouseInUse != 0) {
        RawInput.mouseButtons = ReadMouse(nullptr, nullptr);
        int16_t horizontal = 0;
        int16_t vertical = 0;
        ReadMouseMotion(&horizontal, &vertical);
        RawInput.mouseDx = Limited(horizontal, kMouseTurnLimit);
        RawInput.mouseDy = Limited(vertical, kMousePitchLimit);
    }
    // When pc::linear gives no address, the lock bits are left alone and NumLockRequest stays set
    // for a later poll.
    if (uint8_t* flags = pc::linear(kBiosKeyFlags)) {
        *flags = static_cast<uint8_t>(*flags & ~kCapsLockOn);
        if (NumLockRequest != 0) {
            *flags = static_cast<uint8_t>(*flags | kNumLockOn);
            NumLockRequest = 0;
        }
    }
    RawInput.key = 0;
    // At most one key is taken per poll; further waiting keys stay queued for later polls.
    RawInput.key = ReadFlightKey();
    return RawInput.key;
}

// Mouse motion fills each axis first, and the stick fills only an axis still at 0. For example
// mouseDx 3 gives turn 384 and the stick's x is ignored; mouseDx 0 with stickX 100 gives 12,000.
// The buttons of both devices are ORed together.
void MixControls() {
    uint16_t buttons = 0;
    int32_t turn = 0;
    int32_t pitch = 0;
    if (MouseInUse != 0) {
        turn = RawInput.mouseDx * 128;
        pitch = RawInput.mouseDy * 64;
        buttons = RawInput.mouseButtons;
    }
    if (JoystickInUse != 0) {
        if (turn == 0) turn = RawInput.stickX * 120;
        if (pitch == 0) pitch = RawInput.stickY * 50;
        buttons = static_cast<uint16_t>(buttons | RawInput.stickButtons);
    }
    // The latch is checked on every mix, so it holds across polls until Ctrl+F2 arrives.
    if (RawInput.key == kKeyLatchOn) ButtonTwoLatch = 1;
    if (RawInput.key == kKeyLatchOff) ButtonTwoLatch = 0;
    if (ButtonTwoLatch != 0) buttons = static_cast<uint16_t>(buttons | kLatchedButton);
    FlightKey = RawInput.key;
    StickTurn = AsInt16(turn);
    StickPitch = AsInt16(pitch);
    ControlButtons = buttons;
}

void ApplySmallDeadZone() {
    StickTurn = DeadZoned(StickTurn, 64);
    StickPitch = DeadZoned(StickPitch, 24);
}

void PollWithLargeDeadZone() {
    PollInput();
    MixControls();
    // With the stick alone, stickX 17 gives 2,040 and becomes 0, while 18 gives 2,160 and stays.
    // For pitch, stickY 30 gives 1,500 and becomes 0, while 31 gives 1,550 and stays.
    StickTurn = DeadZoned(StickTurn, 2048);
    StickPitch = DeadZoned(StickPitch, 1536);
}

uint16_t WaitButtonsReleased() {
    uint16_t lastKey = 0;
    int32_t quietTicks = 0;
    XTimerTakeTicks();  // ticks from before the wait prove nothing
    for (;;) {
        PollWithLargeDeadZone();
        // Keys keep arriving while buttons are held; only the last one read is kept.
        if (RawInput.key != 0) lastKey = RawInput.key;
        const int16_t ticks = XTimerTakeTicks();
        // Any held button starts the quiet count again from 0.
        if (RawInput.stickButtons != 0 || RawInput.mouseButtons != 0) {
            quietTicks = 0;
        } else {
            quietTicks += ticks;
            if (quietTicks >= 2) return lastKey;
        }
        pc::idle();
    }
}

void DetectFlightInputDevices() {
    RawInput.stickButtons = 0;
    RawInput.mouseButtons = 0;
    JoystickInUse = 0;
    MouseInUse = 0;
    if (XIoJoystickPresent() != 0) JoystickInUse = 1;
    // The library's answer is stored as it is, so a present mouse may be -1 and not 1.
    MouseInUse = IsMousePresent();
    XJoySetSuppress(0);
}

void CalibrateJoystick() {
    // The text state and the stick calibration are saved first so both can be restored at the end.
    const FlightTextState savedText = FlightText;
    XJoyCalib before{};
    XJoyGetCalib(0, &before);

    const int32_t width = FlightScreen.width;
    const int32_t viewHeight = FlightScreen.viewHeight;
    TextWindow(0, 0, width, FlightScreen.height);
    SetTextBackColor(kCalibScreenColour);
    ActiveVideoDriver.clearWindow();
    SelectFlightFont(1);
    const int32_t lineHeight = FlightText.lineHeight;

    // With width 320, viewHeight 200 and lineHeight 8, the box runs from x 32 to 288 and from y 67
    // (100 - 8 - 25) to 83.
    const int32_t left = width / 10;
    const int32_t right = width - width / 10;
    const int32_t top = viewHeight / 2 - lineHeight - viewHeight / 8;
    const int32_t bottom = top + 2 * lineHeight;
    // The frame colour fills a rectangle one pixel larger, then the box colour is cleared inside
    // it, leaving a 1-pixel border.
    TextWindow(left - 1, top - 1, right + 1, bottom + 1);
    SetTextBackColor(kCalibFrameColour);
    ActiveVideoDriver.clearWindow();
    TextWindow(left, top, right, bottom);
    SetTextBackColor(kCalibBoxColour);
    ActiveVideoDriver.clearWindow();
    SetTextColor(kCalibTextColour);
    SetTextShadowColor(kCalibShadowColour);
    FlightText.shadow = 1;

    bool cancelled = false;
    for (int step = 0; step < 4 && !cancelled; ++step) {
        ActiveVideoDriver.clearWindow();
        SetTextPos(AsInt16(left + 1), AsInt16(top + lineHeight / 2));
        DrawFlightTextCentred(StringsFileText(kCalibPrompts[step]));
        // Esc typed before a button press cancels the screen before this step's calibration call
        // runs.
        if (!WaitStickButton()) {
            cancelled = true;
            break;
        }
        kCalibSteps[step](0);
        // Esc typed while waiting for release also cancels, even though this step's calibration
        // call already ran. The restore below undoes it.
        if (WaitButtonsReleased() == kFlightKeyEsc) cancelled = true;
    }
    if (cancelled) XJoySetCalib(0, &before);

    // The raw stick words are cleared so the next mix does not use readings taken during
    // calibration.
    RawInput.stickX = 0;
    RawInput.stickY = 0;
    RawInput.stickButtons = 0;
    FlightText = savedText;
}

uint16_t ReadMouse(int16_t* x, int16_t* y) {
    uint16_t buttons = 0;
    XMouseGetState(&buttons, x, y);
    return buttons;
}

void ReadMouseMotion(int16_t* horizontal, int16_t* vertical) { XMouseGetMotion(horizontal, vertical); }

int16_t IsMousePresent() { return XIoMousePresent(); }

// Previous 1 and now 0 gives 1. Previous 3 (both buttons) and now 0 gives 0. Previous 2 and now 1
// gives 0, because a button is still down.
uint16_t PageButtonReleased(uint16_t previous, uint16_t now) {
    const uint16_t before = previous & 0x0F;
    if ((now & 0x0F) != 0) return 0;
    return before == 1 || before == 2 ? before : 0;
}

uint16_t PollPageInput(uint16_t& previousButtons, bool menuStick) {
    PollInput();
    MixControls();
    if (menuStick) {
        ApplySmallDeadZone();
        // The small dead zone is applied before doubling, so pitch 24 still becomes 0 and 25
        // becomes 50.
        StickPitch = AsInt16(2 * int32_t{StickPitch});
    }
    const uint16_t released = PageButtonReleased(previousButtons, ControlButtons);
    // Stored after the comparison, so the next call compares against this poll.
    previousButtons = ControlButtons;
    return released;
}
