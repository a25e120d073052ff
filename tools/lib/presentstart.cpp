/*
 * Starts and stops the presentation library for programs outside the game. StartPresentation
 * brings up the platform layer (library, memory pools, video mode, timer, I/O, resources) and then
 * StartPresentModules. StopPresentModules runs the module shutdowns in exactly the reverse order.
 * StopPresentation and StopPresentationLeavingScreen share one stop path, which differs only in
 * whether the video mode is restored.
 */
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
#include "lib/present/xbtnchk.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xbtnsldr.h"
#include "lib/present/xbtnstr.h"
#include "lib/present/xbtntext.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdialog.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfade.h"
#include "lib/present/xfont.h"
#include "lib/present/xinput.h"
#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "lib/present/xview.h"

namespace tools {

void StartPresentModules() {
    XPalInit();
    XRemapInit();
    XFadeInit();
    XCursorInit();
    XDirtyInit(64);
    // The canvas takes its size from the video mode, so XVideoInit must already have run when this
    // is called on its own.
    const XVideoScreen* screen = XVideoGetScreen();
    XCanvasInit(8192, screen->width, screen->height, 1);  // the game: 320 x 200
    XInputInit();
    XDialogInit();
    XBtnPushInit();
    XBtnStrInit();
    XBtnSldrInit();
    XBtnTextInit();
    XBtnChkInit();
    XActorInit();
    XActAnimInit();
    XActDeltInit();
    XActCustInit();
    XFontInit();
    XViewInit();
    // A cleared canvas, and a first frame shown whole on both pages.
    XCanvasClear();
    XIoFlush();
    // The whole canvas is marked dirty and drawn full on both pages, so the first frame replaces
    // whatever either page held.
    XRect whole{};
    XCanvasGetRect(&whole);
    XDirtyAddFull(&whole);
    XDirtySetTwoPage();
    XDirtyUseFull();
}

// Each shutdown mirrors its init in StartPresentModules, last started first stopped.
void StopPresentModules() {
    XViewShutdown();
    XFontShutdown();
    XActCustShutdown();
    XActDeltShutdown();
    XActAnimShutdown();
    XActorShutdown();
    XBtnChkShutdown();
    XBtnTextShutdown();
    XBtnSldrShutdown();
    XBtnStrShutdown();
    XBtnPushShutdown();
    XDialogShutdown();
    XInputShutdown();
    XCanvasShutdown();
    XDirtyShutdown();
    XCursorShutdown();
    XFadeShutdown();
    XRemapShutdown();
    XPalShutdown();
}

void StartPresentation(XMemPools* pools, int32_t blockBytes, uint16_t mode) {
    XLibStart();
    XMemStartup(pools, 32768, 16384, blockBytes, 1);
    XMemInit(pools);
    XVideoInit(mode);
    XTimerInstall(nullptr);
    XIoInit();
    XResInit();
    StartPresentModules();
}

namespace {

// Undoes StartPresentation in reverse order. The memory manager is shut down only after every
// module and platform service has stopped, and the pools are released last.
void Stop(XMemPools* pools, bool restoreMode) {
    StopPresentModules();
    XResShutdown();
    XIoShutdown();
    XTimerRemove();
    if (restoreMode) XVideoRestoreMode();
    XMemShutdown();
    XMemRelease(pools);
}

}  // namespace

void StopPresentation(XMemPools* pools) { Stop(pools, true); }

void StopPresentationLeavingScreen(XMemPools* pools) { Stop(pools, false); }

}  // namespace tools
