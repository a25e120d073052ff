// The content of the demo data set's model bank entries: the demo model
// (tools/lib/demo_craft.h) of every object type whose shape is a polygon
// model, and a placeholder frame set for every type whose shape is a set of
// bitmap frames. The bank writer (tools/lib/modelbank.h) calls these two
// functions for each entry and does nothing else with the content.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

// The whole bank entry of object type `objectType`'s model: the 16-bit word
// the loader drops, then the shape. Built from the type's base rows: the
// size word gives the type's radius back, and a craft's hardpoints give its
// weapon mounts, viewpoint and docking heights back. `large` for the
// 640x480 banks (levels of detail that reach twice as far).
std::vector<uint8_t> DemoModelEntry(uint16_t objectType, bool large);

// The whole bank entry of object type `objectType`'s frame set (colour
// variant `variant` of the planet, 0 for other types): u32 a (the offset of
// the palette-index area, the entry's own size), u32 b (the colours to
// remap), then the set: header, frame list, frames with their colour tables
// and run-coded images. One frame per frame number the animation sequences
// name, at least one.
std::vector<uint8_t> DemoFrameSetEntry(uint16_t objectType, uint8_t variant, bool large);

}  // namespace tools
