#include "game/front/titlecrawl.h"

#include "lib/platform/notyet.h"
#include "lib/platform/xlib.h"

ScreenId RunTitleCrawl(ShellRecord* shell) {
    NOT_YET_BUILT();
    (void)shell;
    const ScreenId next = 10;
    // As a screen ends: its answer is the library result.
    XLibSetResult(next);
    return next;
}
