#include "game/front/logoscreen.h"

#include "lib/platform/notyet.h"
#include "lib/platform/xlib.h"

ScreenId RunLogoScreen(ShellRecord* shell) {
    NOT_YET_BUILT();
    (void)shell;
    const ScreenId next = 90;
    // As a screen ends: its answer is the library result.
    XLibSetResult(next);
    return next;
}
