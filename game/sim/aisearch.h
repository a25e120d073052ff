// The AI's target searches. All walk the craft slots 0..31 in slot order and
// then the 64 static objects in index order, keep the nearest candidate (a
// later one replaces it only when strictly nearer) and answer 0xFFFF when
// nothing qualifies. A static object is a candidate only when its object type
// is nonzero and has kind bit 0x02 (an AI target).
//
// A selection is two (kind, value) pairs of game/sim/goals.h joined by a
// join byte: 1 takes either pair, any other value needs both. The order
// wrappers search with the order's primary selection first and, when that
// finds nothing, with its secondary one. The searches read the disable mode,
// search flags and search point of the AI context, which their callers set.
#pragma once

#include <cstdint>

#include "game/sim/mission.h"

struct TargetSelection {
    uint8_t kind1 = 0;
    uint8_t value1 = 0;
    uint8_t join = 0;
    uint8_t kind2 = 0;
    uint8_t value2 = 0;
};
// An order's primary selection (kinds 3 and 4) and secondary one (kinds 1
// and 2).
TargetSelection PrimarySelection(const FlightGroupOrder& order);
TargetSelection SecondarySelection(const FlightGroupOrder& order);
// 0/1: the selection applied to an object (ObjectMatches) or a flight group
// (FlightGroupMatches).
uint8_t SelectionMatches(uint16_t id, const TargetSelection& selection);
uint8_t GroupSelectionMatches(uint16_t group, const TargetSelection& selection);

// Craft of other groups and static objects to attack.
uint16_t AttackSearch(const TargetSelection& selection);
// Craft escorting a group that matches; the one found also becomes the
// context craft's target.
uint16_t EscortSearch(const TargetSelection& selection);
// Craft attacking (or, for the player, having hit) a craft that matches.
uint16_t DefenceSearch(const TargetSelection& selection);
// The docking errands' search: craft and static objects to dock with that no
// other craft has claimed and that this craft has not handled yet.
uint16_t FindUnclaimedTarget(const TargetSelection& selection);

// A search with an order's primary selection and, when that finds nothing,
// with its secondary one: the one order in which every caller searches.
using SelectionSearch = uint16_t (*)(const TargetSelection&);
uint16_t SearchOrderSelections(SelectionSearch search, const FlightGroupOrder& order);

// The searches above with the selections of order k (0..2) of the context
// craft's group; 0xFFFF also when the order does not exist.
uint16_t FindAttackTarget(uint16_t k);
uint16_t FindEscortTarget(uint16_t k);
uint16_t FindDefenceTarget(uint16_t k);
uint16_t FindUnclaimedOrderTarget(uint16_t k);
uint8_t HasUnclaimedOrderTarget(uint16_t k);
// Whether order k has something left to fight: with range and crowding
// tests (search flags 0x07), and without them (0x02).
uint8_t OrderHasTarget(uint16_t k);
uint8_t OrderHasTargetLoose(uint16_t k);

// 0/1: whether fewer craft attack `id` than it may take at once, and the
// context craft may attack it at all (the player's wingmen leave alone what
// they were told to).
uint8_t TargetNotCrowded(uint16_t id);

// The turret search: the craft (in use, matching, valid; in disable mode
// still with working systems) and then the AI-target static objects that
// match, nearest to the search point by ApproxDistance (the largest offset
// component plus a quarter of each of the others); the nearest is answered
// when it is at most 0x10000 away, else 0xFFFF.
uint16_t NearestToMount(const TargetSelection& selection);
// The nearest craft or static object (from the context craft) of any flight
// group that matches the selection, or 0xFFFF. No side or validity test.
uint16_t ProtectedGroupSearch(const TargetSelection& selection);
// The flight group of a craft slot or static object; NoFlightGroup for
// anything else.
uint8_t ObjectFlightGroup(uint16_t id);
// A random component of kind 1 or 3 of a craft's model for a homing shot to
// aim at (one draw when there is any); 0 for an id that is not a craft slot
// or a model without such components.
uint16_t PickTargetComponent(uint16_t id);
