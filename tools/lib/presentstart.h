// The presentation library started for the development programs, the
// benchmarks and the fuzz targets as the programs start it: memory, video
// mode, timer, input, resources, then palettes, remap, transitions,
// cursor, dirty rectangles, the canvas of the screen's size, input trees,
// dialogs and the widgets, the actor types, fonts and the view, and a first frame
// shown whole on both pages.
#pragma once

#include <cstdint>

#include "lib/platform/xmem.h"

namespace tools {

// The presentation modules alone, in the library's start-up order (a
// module that is built adds its init here and its shutdown below), then the
// first frame's set-up: a cleared canvas shown whole on both pages.
void StartPresentModules();
void StopPresentModules();

// Memory pools of `blockBytes` (one block); video mode 0x13 or 0x101; then
// StartPresentModules.
void StartPresentation(XMemPools* pools, int32_t blockBytes, uint16_t mode);
// The reverse order, ending with the memory manager's leak report; the
// pools are given back.
void StopPresentation(XMemPools* pools);
// The same, but the video mode stays as it is: the last picture is still on
// the screen when the program ends.
void StopPresentationLeavingScreen(XMemPools* pools);

}  // namespace tools
