// Combat on model components and static objects: the craft-type index of an
// object type and the drawing of static objects.
#pragma once

#include <cstdint>

// The craft type an object type stands for; 255 for a type that is not a
// craft or does not exist.
uint8_t GetCraftTypeIndex(uint16_t objectType);

// Adds static object n to the scene; its orientation and view position are
// current.
void DrawStaticObject(uint16_t n);
