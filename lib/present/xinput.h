// XINPUT: input trees, the nodes of a screen that take the pointer and the
// keys, in the root list.
#pragma once

#include <cstdint>

// The view loop's per-frame calls on the root list: the input step
// (dispatch of the key and the pointer), the ticks of the shown and enabled
// nodes, and the draw pass.
void XInputStepAll(int32_t frame);
void XInputTickAll(int32_t frame);
void XInputDrawAll(int16_t redraw);
// Destroys every tree of the root list and empties it.
void XInputDestroyAll();
