#include "game/front/filmscreen.h"

#include "lib/platform/notyet.h"
#include "lib/platform/xlib.h"

ScreenId RunFilmScreen(ShellRecord* shell) {
    NOT_YET_BUILT();
    (void)shell;
    const ScreenId next = 110;
    // As a screen ends: its answer is the library result.
    XLibSetResult(next);
    return next;
}
