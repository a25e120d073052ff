// XVIEW: the one view of the presentation library (viewports over the
// canvas, the frame counter and the state the view main loop keeps between
// frames).
#pragma once

#include <cstdint>

// The view frame counter: 0 when the view loop starts, one more after every
// frame that is not paused.
int32_t XViewGetFrame();
