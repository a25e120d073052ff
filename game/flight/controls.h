// The frame input step and the player's flight controls: the input of every
// frame (from the devices, or from the film during playback) with the keys it
// handles itself (pause, stick calibration, the version line, brightness),
// the stick buttons as fire, targeting and key commands, the flight control
// step that turns the stick into the craft's attitude and the stick-steered
// chase camera; the targeting operations (what is in the sights, cycling,
// selecting, the sight bracket, attackers), the wingman order and the camera
// follow-up of the view keys.
//
// Button words: the low four bits of ControlButtons are the buttons; bit
// value 1 is the first (fire), 2 the second (a short press targets, a long
// hold rolls), 4 and 8 the third and fourth. A four-button stick's hat
// reports 15, 11 and 7.
#pragma once

#include <array>
#include <cstdint>

#include "game/sim/objtable.h"

// The player's current target and the one the cockpit dropped last; 0xFFFF
// none.
extern uint16_t CurrentTarget;
extern uint16_t PreviousTarget;
// The target the wingmen ignore until the next attack order against it.
extern uint16_t IgnoreTarget;
// While set, the sight bracket and the target view's bracket are drawn.
extern uint8_t TargetIndicatorOn;

// ControlButtons of the previous frame; how long the second button has been
// held alone (flight ticks, stops at 65535).
extern uint16_t PrevButtons;
extern uint16_t Button2HeldTicks;
// A second button held at least this long rolls; a shorter press targets.
constexpr uint16_t kButton2RollTicks = 59;

// Roll mode (the second button held) of this frame and the smoothed stick.
extern uint8_t RollMode;
extern int16_t SmoothTurn;
extern int16_t SmoothPitch;
// The chase camera's zoom speed (32 at rest, at most 1024).
extern uint16_t ChaseZoomSpeed;

// The aim error of the last IsTargetInSights that got past its cone test,
// else 0xFFFF.
extern uint16_t AimError;

// ------------------------------------------------------------------ the frame

// The frame input step: the lost view object, the record of a film or the
// devices with the pause, calibration, version and brightness keys, the wait
// after an ejection, the buttons, then HandleFlightKey.
void ReadFrameInput();
// The last step of the key handler, every frame: the stick steers the chase
// camera (with its zoom on the buttons), or the craft: turn and pitch by the
// craft's rates, smoothed, roll mode with the throttle on the stick, turning
// banks the craft.
void ApplyFlightControls();
// Turns the slot's attitude by `pitchAmount` about its side axis and, unless
// in roll mode, by `turnAmount` about its up axis; the craft's pitch command,
// the slot's heading and roll take the angles of the turned axes.
void ApplyStickToOrientation(int16_t pitchAmount, int16_t turnAmount, CraftState* state, uint16_t slot);
// v x FrameTicks / 236: a per-second amount for this frame.
int32_t ScaleToFrameTicks(int32_t v);

// ------------------------------------------------------------------ targeting

// 1 when object `id` lies in the player's sights: ahead, within the cone,
// and aimed at within its size (strict 0 triples the tolerance, at least 9).
// Sets AimError when the cone test passes.
uint8_t IsTargetInSights(uint16_t id, uint8_t strict);
// The nearest targetable object in the sights; else the one aimed at most
// closely when that error is below 50; else 0xFFFF.
uint16_t FindTargetInSights();
// The next targetable object from `from` in the ring of slots 0..119 and
// static objects 0x3800..0x383F, stepping by `step` (+1 or -1; ids count as
// signed 16-bit values, so 0xFFFF is -1); 0xFFFF when a whole round found
// none.
uint16_t CycleTarget(uint16_t from, int16_t step);
// Makes `id` the current target (with its first selectable component, a lock
// started afresh, the target view following it and, in view 19, the new
// target announced); without a targeting system only the damaged reply.
void SelectTarget(uint16_t id);
// The bracket around a far target, drawn by the sprite list after the
// sprites while no film plays back, the marker is on and the player's
// forward view (0 or 19) is shown.
void DrawTargetBracket(uint16_t id);
// The nearest craft (exact distance) attacking `id`: its AI target is id, it
// is not disabled, flies an attack maneuver (12 or 23) and has status 0 or 6;
// 0xFFFF none.
uint16_t FindNearestAttacker(uint16_t id);
// 1 when the current target is a working craft of the player's flight group
// or of a group that takes the player's orders.
uint8_t CanOrderTarget();
// The player's wingmen take `target` as their order target (a holding one
// resumes its state first); the last of them replies with `text`, as a group
// when more than one took it. Nothing for a craft of the player's side.
void OrderWingmen(uint16_t target, uint16_t text);

// ------------------------------------------------------------------ views and energy

// The view follow-up of a camera key: an external view selects view 20 (the
// target view) or 18 and fills the chase ring with the camera's angles; back
// inside, the player's saved view and offsets return, another object is
// looked at from outside.
void ApplyCameraMode();
// Moves shield energy to side `to` from side `from` (0 front, 1 rear), up to
// the player's shield limit (ShieldLimit).
void MoveShieldEnergy(uint8_t to, uint8_t from);

// The target and control state as at program start (tests call it first).
void ResetControlsState();
