#include "game/front/briefing.h"

#include "game/front/career.h"
#include "lib/platform/notyet.h"
#include "lib/platform/xlib.h"

ScreenId RunBriefingScreen(ShellRecord* shell) {
    NOT_YET_BUILT();
    (void)shell;
    const ScreenId next = Career.launchScene != 0 ? ScreenId{270} : ScreenId{4};
    // As a screen ends: its answer is the library result.
    XLibSetResult(next);
    return next;
}
