#include "game/front/combatscreen.h"

#include "lib/platform/notyet.h"
#include "lib/platform/xlib.h"

ScreenId RunCombatScreen(ShellRecord* shell) {
    NOT_YET_BUILT();
    (void)shell;
    const ScreenId next = 110;
    // As a screen ends: its answer is the library result.
    XLibSetResult(next);
    return next;
}
