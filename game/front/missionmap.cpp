#include "game/front/missionmap.h"

#include "lib/platform/notyet.h"
#include "lib/platform/xlib.h"

ScreenId RunMissionMap(ShellRecord* shell) {
    NOT_YET_BUILT();
    (void)shell;
    const ScreenId id = GetCurrentScreen();
    const ScreenId next = id == 123 ? ScreenId{122} : id == 133 || id == 134 ? ScreenId{132} : ScreenId{180};
    // As a screen ends: its answer is the library result.
    XLibSetResult(next);
    return next;
}
