// Craft and object motion: the attitude controllers and speed of every
// craft (UpdateCraftMotion), and the movement of all 120 slots
// (UpdateObjects): lifetimes and their expiry, spin, movement along the
// forward axis, the pending shifts of docking and launching, carried objects
// and the steering of homing warheads.
//
// Every per-second rate becomes a per-frame step by a division by FrameRate
// (game/flight/missionflight.h); FrameTicks and FrameRate are set before
// these passes run. Pitch runs from 0 (straight up) through 0x4000 (level)
// to 0x8000 (straight down); heading and roll are free angles.
#pragma once

#include <array>
#include <cstdint>

#include "game/render/fixmath.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"

constexpr uint16_t MaxSpeed = 3600;
constexpr int32_t WorldLimit = 0x1000000;  // positions saturate at +-WorldLimit

// Homing: the group base of each warhead type (the other types 0), and the
// turn rate (Angle16 per second) and acceleration (speed units per second)
// by group base + homing level (1..6).
constexpr uint8_t MaxHomingLevel = 6;
constexpr uint16_t HomingTableSize = 35;
extern const std::array<uint8_t, ObjectTypeCount> HomingGroup;
extern const std::array<uint16_t, HomingTableSize> HomingTurnRate;
extern const std::array<uint16_t, HomingTableSize> HomingAcceleration;
// Nonzero for the warhead types: such a projectile explodes when its
// lifetime ends; any other projectile is simply gone.
extern const std::array<uint8_t, ObjectTypeCount> WarheadKind;

// The displacement MoveObject adds.
extern WorldVec MoveDelta;
// The player's eye offset in world space, recomputed at the start of every
// UpdateObjects, and the one of the frame before (the camera reads both).
extern WorldVec ViewpointOffset;
extern WorldVec PreviousViewpointOffset;

// One pass over craft slots 0..31.
void UpdateCraftMotion();
// Changes a craft's speed toward `target`; mode 1 also slows down.
void ApproachSpeed(uint16_t slot, uint16_t target, uint8_t mode, Frac16 throttle);
// Add or subtract a per-second amount, scaled to this frame; the speed
// fraction carries. Speeds stay within 0..MaxSpeed.
void AccelerateObject(uint16_t slot, uint16_t perSecond);
void DecelerateObject(uint16_t slot, uint16_t perSecond);
// One step of a craft's descent command.
void UpdateDescent(uint16_t slot);

// One pass over all 120 slots.
void UpdateObjects();
// Adds MoveDelta to the slot's position, each coordinate held within
// +-WorldLimit.
void MoveObject(uint16_t slot);

// The motion outputs as at program start (tests call it first).
void ResetMotionState();
