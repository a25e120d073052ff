// XFADE: screen transitions.
#include "lib/present/xfade.h"

#include "lib/platform/notyet.h"
#include "lib/present/xcanvas.h"

void XFadeRun(const XRect* area, int16_t full) {
    NOT_YET_BUILT();
    (void)full;
    XCanvasShowDirty(area);
}

int16_t XFadeNeedsDirect() {
    NOT_YET_BUILT();
    return 0;
}
