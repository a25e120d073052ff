// The cockpit key handler: once per drawn frame the frame's key becomes at
// most one command (throttle, views and cameras, targeting, weapons and
// energy, wingman orders, prompts, the information pages, the hyperspace
// jump, ejection, frame skipping, detail, sound and the screenshot), then the
// flight control step runs. During film playback the recorded keys arrive
// here like live ones and change the flight the same way; the view and
// camera keys are skipped then.
//
// Commands that cannot be carried out answer on the message line: a system
// the craft lacks with message 172, a damaged one with 24 (naming the
// system), an order the target does not take with 175.
#pragma once

#include <array>
#include <cstdint>

// Key codes of the handler beyond the plain characters (128 + scan code).
constexpr uint16_t kKeyAltE = 146;
constexpr uint16_t kKeyAltT = 148;
constexpr uint16_t kKeyAltO = 152;
constexpr uint16_t kKeyAltP = 153;
constexpr uint16_t kKeyAltS = 159;
constexpr uint16_t kKeyAltD = 160;
constexpr uint16_t kKeyAltC = 174;
constexpr uint16_t kKeyAltV = 175;
constexpr uint16_t kKeyAltB = 176;
constexpr uint16_t kKeyAltM = 178;
constexpr uint16_t kKeyF2 = 188;
constexpr uint16_t kKeyF3 = 189;
constexpr uint16_t kKeyF4 = 190;
constexpr uint16_t kKeyF5 = 191;
constexpr uint16_t kKeyF8 = 194;
constexpr uint16_t kKeyF9 = 195;
constexpr uint16_t kKeyF10 = 196;
constexpr uint16_t kKeyShiftF5 = 216;
constexpr uint16_t kKeyShiftF9 = 220;
constexpr uint16_t kKeyShiftF10 = 221;
constexpr uint16_t kKeyAlt1 = 248;

// 0 or 8: the raised version of the cockpit's look directions (views n and
// n + 8 look the same way, level and raised).
extern uint8_t UpLookFlag;
// The cockpit view and view offsets saved when an external or target view
// is entered; ApplyCameraMode brings them back.
extern uint8_t SavedCockpitView;
extern uint16_t SavedViewPitchOffset;
extern uint16_t SavedViewTurnOffset;
// 0x400 while the target view is on, else 0; combined into the renderer's
// highlight word every frame.
extern uint16_t TargetMarkWord;
constexpr uint16_t kTargetViewMark = 0x400;
// Three remembered targets (0xFFFF empty), stored with Shift+F5..F7 and
// recalled with F5..F7 (the tactical map uses the same three).
extern std::array<uint16_t, 3> StoredTargets;
// Set when the player confirmed the reinforcement prompt.
extern uint8_t ReinforcementsRequested;

// The frame's key (FlightKey) as a command, then the flight control step.
void HandleFlightKey();
// Whether part `part` of the current shape is a component the player can
// aim at: not kinds 18 and 19; any part without a group, a part of group 1
// unless its kind is 1, else only the first part of its kind and group.
uint8_t IsPrimaryComponent(uint16_t part);

// The handler's state as at program start (tests call it first).
void ResetCockpitKeysState();
