// Projectile hits, damage and kill statistics. Every contact the collision
// scan finds ends here: ResolveProjectileHit turns a shot that struck a craft
// into an impact explosion; ApplyDamage is the one routine through which a
// craft loses shields, hull, systems, model components or its life,
// whatever hit it (shot, warhead, bump, static object); ConvertToExplosion
// turns any slot into an explosion; RecordKill and RecordShotHit keep the
// statistics the debriefing and the pilot record read.
#pragma once

#include <array>
#include <cstdint>

#include "game/sim/types.h"

// Kills by victim craft type and killer side (IFF 0..7).
extern std::array<std::array<uint8_t, 8>, CraftTypeCount> CraftKillCounters;
// Friendly craft the player destroyed this flight (the scoring reads it).
extern uint16_t PlayerFriendlyKills;
// The player's shield struck last (0 front, 1 rear), for the cockpit's flash.
extern uint8_t ShieldHitSide;

// The primary systems in the order hits take them (index 0..9): their mask
// bits, the messages that name them in message 24, their repair times in
// seconds.
constexpr uint16_t PrimarySystemCount = 10;
extern const std::array<uint16_t, PrimarySystemCount> PrimarySystemBits;
extern const std::array<uint16_t, PrimarySystemCount> PrimarySystemNames;
extern const std::array<uint16_t, PrimarySystemCount> PrimarySystemRepairTimes;
// The secondary system bits a random index 0..15 picks.
extern const std::array<uint16_t, 16> SecondarySystemBits;

// The attacker id of an anonymous hit, and the object type it counts as.
constexpr uint16_t AnonymousAttacker = 0xFFFF;

// A shot that struck a craft: statistics, attacker memory, the damage and
// the impact explosion at the contact point (its previous position +
// ContactOffset). `component` as TestSweptCollision answers it: 0xFFFF a box
// hit, else the 1-based model component struck.
void ResolveProjectileHit(uint16_t shot, uint16_t craft, uint16_t component);
// Deals the attacker's damage to a craft slot: model component, shields,
// systems (ion weapons) or hull, secondary systems and, at hull strength A,
// the destruction. `attacker` is a slot, 0x3800 + n for a static object or
// 0xFFFF; `rear` 1 for a hit on the player's rear. Answers 1 while the
// caller still owes the hit sound, 0 when this routine played one.
uint8_t ApplyDamage(uint16_t target, uint16_t component, uint16_t attacker, uint8_t rear);

// Makes the slot an explosion of object type `kind` (127..136): animation
// cursor 2, slot class 13, status 5, no size step, age, speed, lifetime,
// roll or spin, orientation stale; position, heading and pitch stay. Plays
// impact sound 19..22 (one random draw) at the slot. Nothing for a slot id
// outside the table.
void ConvertToExplosion(uint16_t slot, uint8_t kind);

// A kill for a craft slot `killer` (anything else credits nobody); `victim`
// is a craft slot or 0xFFFF for an unnamed kill.
void RecordKill(uint16_t killer, uint16_t victim);
// A hit of a shot fired by a craft slot, counted by the shot's weapon class.
void RecordShotHit(uint16_t shot);

// The player's forward row dotted with a slot's movement this frame (the
// low 16 bits of each difference; the sum clamped as a Unit15 product and
// shifted right by 15): negative when the slot moves against the player's
// heading. The player's orientation is brought up to date first.
int32_t PlayerForwardDot(uint16_t mover);


// Puts the kill counters back as the program starts (tests call it first).
void ResetDamageState();
