// XFONT: text drawing (no font is loaded yet: nothing is drawn).
#include "lib/present/xfont.h"

#include "lib/platform/notyet.h"

void XFontDrawAt(const char*, int16_t, int16_t, int16_t, int16_t) { NOT_YET_BUILT(); }
