#include "tools/lib/presentstart.h"

#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/platform/xtimer.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xactanim.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfade.h"
#include "lib/present/xfont.h"
#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "lib/present/xview.h"

namespace tools {

void StartPresentation(XMemPools* pools, int32_t blockBytes, uint16_t mode) {
    XLibStart();
    XMemStartup(pools, 32768, 16384, blockBytes, 1);
    XMemInit(pools);
    XVideoInit(mode);
    XTimerInstall(nullptr);
    XIoInit();
    XResInit();
    XPalInit();
    XRemapInit();
    XFadeInit();
    XCursorInit();
    XDirtyInit(64);
    const XVideoScreen* screen = XVideoGetScreen();
    XCanvasInit(8192, screen->width, screen->height, 1);
    XActorInit();
    XActAnimInit();
    XActDeltInit();
    XActCustInit();
    XFontInit();
    XViewInit();
    XCanvasClear();
    XIoFlush();
    XRect whole{};
    XCanvasGetRect(&whole);
    XDirtyAddFull(&whole);
    XDirtySetTwoPage();
    XDirtyUseFull();
}

void StopPresentation(XMemPools* pools) {
    XViewShutdown();
    XFontShutdown();
    XActCustShutdown();
    XActDeltShutdown();
    XActAnimShutdown();
    XActorShutdown();
    XCanvasShutdown();
    XDirtyShutdown();
    XCursorShutdown();
    XFadeShutdown();
    XRemapShutdown();
    XPalShutdown();
    XResShutdown();
    XIoShutdown();
    XTimerRemove();
    XVideoRestoreMode();
    XMemShutdown();
    XMemRelease(pools);
}

}  // namespace tools
