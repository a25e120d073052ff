// The content of the demo data set's model bank entries: the demo model
// (tools/lib/demo_craft.h) of every object type whose shape is a polygon
// model (the bitmap sets are in tools/lib/demo_bitmaps.h). The bank writer
// (tools/lib/modelbank.h) calls it for each model entry and does nothing else
// with the content.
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
// The same entry of the copy the craft previews show (DemoPreviewModel):
// small craft marked with the large scale's shift, so that the blueprint
// reads their length.
std::vector<uint8_t> DemoPreviewModelEntry(uint16_t objectType);

}  // namespace tools
