// Explosions, debris and space dust: the dust slot examined next, where a
// member of a flight group is placed, the debris that breaks off a dying
// object and the dust pass of the frame.
#pragma once

#include <cstdint>

constexpr uint16_t FirstDustSlot = 112;

// 112..119; 112 after the mission reset.
extern uint16_t NextDustSlot;

// Where craft or static object `number` of flight group `group` is placed,
// into ObjectPos: the group's current waypoint, for a grid of static objects
// the object's grid place, for a single static object waypoint 0, for a
// craft after the first its formation place beside `leaderSlot` (none for
// a leader that is not a craft slot, e.g. 0xFFFF); z raised by half the
// shape's size word.
void GetGroupMemberPosition(uint16_t group, uint16_t number, uint16_t leaderSlot);

// Breaks detachable parts off the object in the slot; with `single` set, at
// most one.
void SpawnDebris(uint16_t slot, uint8_t single);
// One debris piece of component c (0-based) of the object in the slot: the
// whole slot copied into a class-11 slot as object type 89 showing that
// component; its slot, or 0xFFFF.
uint16_t SpawnDebrisPiece(uint16_t slot, uint16_t c);
// A blast object (types 133, 134) that continues a destroyed object's
// flight; its slot, or 0xFFFF.
uint16_t SpawnWreckage(uint16_t slot);
// Moves the space-dust particles around the viewer (once per frame while the
// space-dust option is on).
void UpdateSpaceDust();

// Puts the dust slot back as the program starts (tests call it first).
void ResetExplodeState();
