#include "game/front/talk.h"

#include "lib/platform/notyet.h"
#include "lib/platform/xlib.h"

ScreenId RunTalkingHead(ShellRecord* shell) {
    NOT_YET_BUILT();
    (void)shell;
    const ScreenId id = GetCurrentScreen();
    const ScreenId next = id == 191 || id == 192 ? ScreenId{190} : ScreenId{180};
    // As a screen ends: its answer is the library result.
    XLibSetResult(next);
    return next;
}
