// Flight input devices: the keyboard, the mouse and an analogue stick read
// once per poll and merged into one set of control words, the flight's dead
// zones, the waits on buttons, the device check at flight start and the
// stick calibration screen.
//
// Key codes (FlightKey): a plain key gives its character (1..255); an
// extended key (the console read gives 0, then the scan code) gives 128 +
// its scan code, except the arrows: Left and Ctrl+Left 1, Right and
// Ctrl+Right 2, Up and Ctrl+Up 3, Down and Ctrl+Down 4 (so F1 is 187,
// Ctrl+F1 222, Alt+B 176).
//
// Button words: 1 the first button, 2 the second; the stick's four button
// bits (XJoyRead) and the mouse's buttons share them.
#pragma once

#include <cstdint>

// Flight key codes the pages and the key handler share.
constexpr uint16_t kFlightKeyLeft = 1;
constexpr uint16_t kFlightKeyRight = 2;
constexpr uint16_t kFlightKeyUp = 3;
constexpr uint16_t kFlightKeyDown = 4;
constexpr uint16_t kFlightKeyEnter = 13;
constexpr uint16_t kFlightKeyEsc = 27;
constexpr uint16_t kFlightKeyF1 = 187;

// The control words, rewritten by every poll (MixControls).
extern uint16_t FlightKey;
extern int16_t StickTurn;   // positive to the right
extern int16_t StickPitch;
extern uint16_t ControlButtons;

// What the devices gave in the last poll.
struct FlightRawInput {
    uint16_t key = 0;           // the translated key, 0 when none
    int16_t stickX = 0;         // -115..115
    int16_t stickY = 0;
    uint16_t stickButtons = 0;  // 4 bits
    uint16_t mouseButtons = 0;
    int16_t mouseDx = 0;        // motion counts since the previous poll, -191..191
    int16_t mouseDy = 0;        // -127..127
};
extern FlightRawInput RawInput;

// Set at flight start (DetectFlightInputDevices): 1 with a stick; the
// library's mouse-present answer (-1 with a mouse).
extern int16_t JoystickInUse;
extern int16_t MouseInUse;

// While set, bit value 2 of ControlButtons is always on. Key 222 (Ctrl+F1)
// sets it, key 223 (Ctrl+F2) clears it; the mission reset clears it.
extern uint8_t ButtonTwoLatch;

// 1 at program start: the first poll switches Num Lock on, once per run.
extern uint8_t NumLockRequest;

// Program-start state: control and raw words 0, no devices, latch clear,
// Num Lock request set.
void ResetFlightInput();

// Reads the devices into RawInput: the stick (with JoystickInUse), the
// mouse buttons and motion (with MouseInUse), at most one key. Clears Caps
// Lock in the BIOS flag byte on every poll and sets Num Lock on the first.
// Returns the key (0 when none).
uint16_t PollInput();
// Fills the control words from RawInput: the mouse's axes win, the stick
// fills an axis the mouse leaves at 0 (mouse x 128 and x 64, stick x 120 and
// x 50); the buttons of both; the latch.
void MixControls();
// StickTurn with magnitude at most 64 and StickPitch at most 24 become 0.
void ApplySmallDeadZone();
// PollInput, MixControls, then StickTurn with magnitude at most 2048 and
// StickPitch at most 1536 become 0.
void PollWithLargeDeadZone();
// Polls (PollWithLargeDeadZone) until no stick and no mouse button has been
// down for 2 timer ticks (XTimerTakeTicks); a press starts the count again.
// Keys read meanwhile are dropped; the last of them is returned (0 when
// none).
uint16_t WaitButtonsReleased();
// At flight start: which devices the flight reads; lets the stick be read
// again (clears the library's suppress flag).
void DetectFlightInputDevices();

// The calibration screen of stick 0 over the whole screen: four prompts in
// a box (strings-file slots 19, 20, 21 and 19 again: centre, top left,
// bottom right, centre), each taken by a stick button pressed after all
// buttons were up. Esc during any step ends the screen and keeps the
// calibration the stick had before. The raw stick words are 0 afterwards;
// the caller redraws the screen.
void CalibrateJoystick();

// The mouse driver's buttons (the word) and position; its motion counts
// since the last call; the library's mouse-present answer.
uint16_t ReadMouse(int16_t* x, int16_t* y);
void ReadMouseMotion(int16_t* horizontal, int16_t* vertical);
int16_t IsMousePresent();

// The button of the pages' "on release" rule: 1 or 2 when the low four
// button bits were exactly that button and are now 0, else 0.
uint16_t PageButtonReleased(uint16_t previous, uint16_t now);
// One poll of a page's input: the devices read and mixed (a menu's stick
// with the small dead zone and its pitch doubled); the button released
// since the previous poll, whose buttons `previousButtons` then holds.
uint16_t PollPageInput(uint16_t& previousButtons, bool menuStick = false);
