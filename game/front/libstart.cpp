#include "game/front/libstart.h"

#include <cstddef>

#include "game/front/hooks.h"
#include "game/sound/gamesnd.h"
#include "lib/platform/xfiledir.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmouse.h"
#include "lib/platform/xrect.h"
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

namespace {

constexpr uint16_t kVideoMode = 0x13;
constexpr int16_t kDirtyCapacity = 64;
constexpr uint16_t kCanvasScratchBytes = 8192;

// The arguments of the start-up under way.
const LibraryStartup* startup = &kGameLibraryStartup;

void StartCanvas() {
    const XVideoScreen* screen = XVideoGetScreen();
    XCanvasInit(startup->canvasScratchBytes, screen->width, screen->height, startup->canvasDoubleBuffer);
}

// The modules above the memory manager, in their start-up order; each
// comes down with its shut-down (the mouse has none) in the reverse order.
struct LibraryModule {
    void (*start)();
    void (*stop)();
};
constexpr LibraryModule kModules[] = {
    {[] { startup->setDisplay(); }, XVideoRestoreMode},
    {[] { XMouseReset(); }, nullptr},
    {[] { XTimerInstall(startup->timerCallback); }, XTimerRemove},
    {XIoInit, XIoShutdown},
    {XResInit, XResShutdown},
    {[] { XPalInit(); }, XPalShutdown},
    {XRemapInit, XRemapShutdown},
    {XFadeInit, XFadeShutdown},
    {XCursorInit, XCursorShutdown},
    {[] { XDirtyInit(kDirtyCapacity); }, XDirtyShutdown},
    {StartCanvas, XCanvasShutdown},
    {XInputInit, XInputShutdown},
    {XDialogInit, XDialogShutdown},
    {XBtnPushInit, XBtnPushShutdown},
    {XBtnStrInit, XBtnStrShutdown},
    {XBtnSldrInit, XBtnSldrShutdown},
    {XBtnTextInit, XBtnTextShutdown},
    {XBtnChkInit, XBtnChkShutdown},
    {XActorInit, XActorShutdown},
    {XActAnimInit, XActAnimShutdown},
    {XActDeltInit, XActDeltShutdown},
    {XActCustInit, XActCustShutdown},
    {XFontInit, XFontShutdown},
    {[] { XViewInit(); }, XViewShutdown},
    {XFileDirInit, XFileDirShutdown},
};

struct LibStartState {
    // The pools the memory manager runs on, given back by the fatal shutdown.
    XMemPools* pools = nullptr;
    bool memoryUp = false;
    // How many of kModules are up. The shut-down takes down only these, so
    // that a check failing part way through the start-up, or through the
    // shut-down itself, meets no module that is not running.
    size_t modulesUp = 0;
};

LibStartState libstart;

// Every module that is up, in the reverse of the start-up order, ending
// with the memory manager (its leak report).
void ShutdownModules() {
    while (libstart.modulesUp > 0) {
        const LibraryModule& module = kModules[--libstart.modulesUp];
        if (module.stop != nullptr) module.stop();
    }
    if (libstart.memoryUp) {
        libstart.memoryUp = false;
        XMemShutdown();
    }
}

}  // namespace

const LibraryStartup kGameLibraryStartup = {[] { XVideoInit(kVideoMode); }, SoundTimerCallback, kCanvasScratchBytes, 1};

bool StartLibrary(XMemPools* pools) {
    HookBreakVectors();
    libstart.pools = pools;
    XLibSetShutdown([] { OnFatalError(); });
    if (XMemInit(pools) == 0) return false;
    StartLibraryModules(kGameLibraryStartup);
    return true;
}

void StartLibraryModules(const LibraryStartup& arguments) {
    startup = &arguments;
    libstart.memoryUp = true;
    for (const LibraryModule& module : kModules) {
        module.start();
        ++libstart.modulesUp;
    }
    XCanvasClear();
    XIoFlush();
    // The first frame redraws the whole screen, on both pages.
    XRect whole{};
    XCanvasGetRect(&whole);
    XDirtyAddFull(&whole);
    XDirtySetTwoPage();
    XDirtyUseFull();
    startup = &kGameLibraryStartup;
}

void StopLibraryModules() { ShutdownModules(); }

void StopLibrary() {
    ShutdownModules();
    RestoreBreakVectors();
}

int16_t OnFatalError() {
    ShutdownModules();
    XMemRelease(libstart.pools);
    libstart.pools = nullptr;
    // The music engine is stopped while the break hooks are still in.
    ShutdownSoundSystem();
    RestoreBreakVectors();
    return 1;
}

void ResetLibStartState() {
    libstart = LibStartState{};
    startup = &kGameLibraryStartup;
}
