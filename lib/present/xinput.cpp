// XINPUT: the root list of input trees (no tree is built yet: the list
// stays empty).
#include "lib/present/xinput.h"

#include "lib/platform/notyet.h"

void XInputStepAll(int32_t) { NOT_YET_BUILT(); }

void XInputTickAll(int32_t) { NOT_YET_BUILT(); }

void XInputDrawAll(int16_t) { NOT_YET_BUILT(); }

void XInputDestroyAll() { NOT_YET_BUILT(); }
