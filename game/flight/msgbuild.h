// The builders of recurring reports (each fills the message parameters and
// names, then calls ShowMessage) and the display names of objects.
//
// A craft is named by its craft type's display name (long) or short
// designation, its flight group's name and, in a group of more than one
// craft, its number in the group as a digit from '1'. `text` arguments are
// message numbers inserted at a '*'.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/sim/objtable.h"

// Arrival of flight group `group` of craft type `craftType`, with its count
// and its distance from the player in shown units (at least 1): messages
// 182 (one craft) and 183 for the player's side, else 45 and 46 coloured by
// the group's side. The distance is taken to the group's current waypoint,
// or for a group that comes through a mothership to its leading craft.
void AnnounceFlightGroup(uint16_t group, uint8_t craftType);
// A report about the craft of `slot` (its CraftState `craft`; null takes the
// slot's own): display name, group name, number in a group of more than one,
// `text`; messages 95 and 96, coloured by the craft's side.
void ReportCraftEvent(uint16_t slot, const CraftState* craft, uint16_t text);
// The same with the short designation and the side index left as it is:
// messages 120 and 121.
void ReportCraftNote(uint16_t slot, const CraftState* craft, uint16_t text);
// A reply of a craft (messages 111, 110) or of its whole group (message 205)
// followed by the radio speech that goes with it.
void ReportCraftOrGroup(uint16_t slot, const CraftState* craft, uint16_t text, uint8_t wholeGroup);

// The display name of object `id` into `buffer` (room for `size` bytes, the
// NUL included; never written past): a static object's type name and group
// name; a slot with a status other than 0 its type name (object types
// 143..154 and 70..84, others none); a craft its display name (`longForm`)
// or short designation, its group's name and, for a group of more than one
// craft, its number. Waypoints, free slots and unknown ids give "".
void GetObjectName(uint16_t id, uint8_t longForm, char* buffer, size_t size);
// The name an object type is shown by: a craft type's display name, the
// strings-file names of types 70..84 and 143..154; "" for any other type.
const char* ObjectTypeDisplayName(uint16_t objectType);
