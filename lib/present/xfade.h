// XFADE: screen transitions: a finished canvas shown by a cut, a slide, a
// wipe or an opening, with the palette changing in step.
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"

// The show step of the canvas: the area shown, through the dirty
// rectangles or by the steps of a running transition.
void XFadeRun(const XRect* area, int16_t full);
// 1 while a due transition shows the screen itself rather than through the
// dirty-rectangle list.
int16_t XFadeNeedsDirect();
