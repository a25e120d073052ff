// The stored form of the object tables' records, as the film snapshot keeps
// them: fixed layouts, little-endian, every field at its fixed offset, spare
// bytes included (written as 0). Pointers are not stored: the 4 bytes of a
// slot's extension are written as 0 and ignored when read, the extension
// being derived from the slot index.
//
// A reader refuses a record that is too short or fails Validate, and leaves
// its output untouched.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/sim/objtable.h"

constexpr size_t ObjectSlotSize = 88;
constexpr size_t CraftStateSize = 538;
constexpr size_t ProjectileInfoSize = 8;
constexpr size_t StaticObjectSize = 18;

// Whether every value that indexes a table lies inside that table.
bool Validate(const ObjectSlot& slot);
bool Validate(const CraftState& craft);
bool Validate(const ProjectileInfo& info);
bool Validate(const StaticObject& object);

// Writes the record's stored form; false (nothing written) when `size` is
// below the record's size.
bool WriteRecord(const ObjectSlot& slot, uint8_t* out, size_t size);
bool WriteRecord(const CraftState& craft, uint8_t* out, size_t size);
bool WriteRecord(const ProjectileInfo& info, uint8_t* out, size_t size);
bool WriteRecord(const StaticObject& object, uint8_t* out, size_t size);

// Reads a stored record; false when `size` is below the record's size or the
// record fails Validate.
bool ReadRecord(const uint8_t* in, size_t size, ObjectSlot& slot);
bool ReadRecord(const uint8_t* in, size_t size, CraftState& craft);
bool ReadRecord(const uint8_t* in, size_t size, ProjectileInfo& info);
bool ReadRecord(const uint8_t* in, size_t size, StaticObject& object);
