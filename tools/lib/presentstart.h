// The presentation library started for the development programs, the
// benchmarks and the fuzz targets as the programs start it: memory, video
// mode, timer, input, resources, then palettes, remap, transitions,
// cursor, dirty rectangles, the canvas of the screen's size, the actor
// types, fonts and the view, and a first frame shown whole on both pages.
#pragma once

#include <cstdint>

#include "lib/platform/xmem.h"

namespace tools {

// Memory pools of `blockBytes` (one block); video mode 0x13 or 0x101.
void StartPresentation(XMemPools* pools, int32_t blockBytes, uint16_t mode);
// The reverse order, ending with the memory manager's leak report; the
// pools are given back.
void StopPresentation(XMemPools* pools);

}  // namespace tools
