#include "game/front/credits.h"

#include "game/front/career.h"
#include "lib/platform/notyet.h"
#include "lib/platform/xlib.h"

ScreenId RunCredits(ShellRecord* shell) {
    NOT_YET_BUILT();
    (void)shell;
    const ScreenId next = GetCurrentScreen() == 91 ? PopScreen() : ScreenId{100};
    // As a screen ends: its answer is the library result.
    XLibSetResult(next);
    return next;
}
