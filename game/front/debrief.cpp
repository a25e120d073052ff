#include "game/front/debrief.h"

#include "lib/platform/notyet.h"
#include "lib/platform/xlib.h"

ScreenId RunDebrief(ShellRecord* shell) {
    NOT_YET_BUILT();
    (void)shell;
    const ScreenId next = 180;
    // As a screen ends: its answer is the library result.
    XLibSetResult(next);
    return next;
}
