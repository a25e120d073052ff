#include "setup/install/instmain.h"

#include "game/front/hooks.h"
#include "game/front/libstart.h"
#include "game/front/shell.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xres.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xactanim.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcursor.h"
#include "lib/present/xfont.h"
#include "lib/present/xpal.h"
#include "lib/present/xstyle.h"
#include "lib/present/xview.h"
#include "setup/install/instmenu.h"

InstallerStateRecord* InstallerState = nullptr;
int16_t DisplayWidth = 640;
int16_t DisplayHeight = 480;
int16_t DisplayScale = 1;
uint8_t NoRunFlag = 0;
XPalette* InstallerStandardPalette = nullptr;
XPalette* InstallerBackPalette = nullptr;
XActor* InstallerBackground = nullptr;
XActor* InstallerIcons = nullptr;

namespace {

constexpr uint16_t kVesaMode = 0x101;
constexpr uint16_t kVgaMode = 0x13;
constexpr uint16_t kCanvasScratchBytes = 4096;
constexpr int16_t kAltColour = 51;
constexpr int16_t kBackgroundLayer = 32000;

XMemPools installerPools;

// The installer's differences from the game's start-up: its display, a
// timer without callback, and one canvas buffer with 4096 scratch bytes.
const LibraryStartup kInstallerStartup = {SetInstallerDisplay, nullptr, kCanvasScratchBytes, 0};

void FreeIcons() {
    if (InstallerIcons == nullptr) return;
    XStyleClearPieceActor();
    XActorFree(InstallerIcons);
    InstallerIcons = nullptr;
}

}  // namespace

// Fonts, palettes, background and the dialog pieces from "install.pqd",
// each one that is not loaded yet; nothing when it does not open.
void LoadInstallerResources() {
    if (!InstallerResourcesMissing()) return;
    XResFile* file = OpenResourceFile("install.pqd");
    if (file == nullptr) return;
    if (XFontGetSlot(0) == nullptr) {
        XFontLoad("font8", 0);
        if (XFontGetSlot(0) != nullptr) {
            XFontSelect(0);
            XFontSetAltColour(0, kAltColour);
        }
    }
    if (XFontGetSlot(1) == nullptr) XFontLoad("font6", 1);
    if (InstallerStandardPalette == nullptr) InstallerStandardPalette = XPalLoad("standard");
    if (InstallerStandardPalette != nullptr) XPalShow(InstallerStandardPalette);
    const bool high = DisplayHeight == 480;
    if (InstallerBackPalette == nullptr) InstallerBackPalette = XPalLoad(high ? "back" : "backlow");
    XRect whole{};
    XRectSet(&whole, 0, 0, DisplayWidth, DisplayHeight);
    if (InstallerBackground == nullptr)
        InstallerBackground = XActDeltLoad(high ? "back" : "backlow", &whole, 0, 0, kBackgroundLayer);
    if (InstallerIcons == nullptr) {
        InstallerIcons = XActAnimLoad("icons", &whole, 0, 0, kBackgroundLayer);
        if (InstallerIcons != nullptr) {
            XActorUnlink(InstallerIcons);
            XStyleSetPieceActor(InstallerIcons);
        }
    }
    if (InstallerBackPalette != nullptr) XPalShow(InstallerBackPalette);
    XResCloseFile(file);
}

bool InstallerResourcesMissing() {
    return XFontGetSlot(0) == nullptr || XFontGetSlot(1) == nullptr || InstallerStandardPalette == nullptr ||
           InstallerBackPalette == nullptr || InstallerBackground == nullptr || InstallerIcons == nullptr;
}

void SetInstallerDisplay() {
    if (DisplayHeight == 480) {
        if (XVideoInit(kVesaMode) == 1) return;
        XVideoRestoreMode();
        DisplayWidth = 320;
        DisplayHeight = 200;
    }
    XVideoInit(kVgaMode);
}

int16_t StartInstaller() {
    HookBreakVectors();
    XLibStart();
    XLibSetShutdown(OnInstallerFatalError);
    XMemStartup(&installerPools, kInstallerPointerPoolBytes, kInstallerLinkTableBytes, kInstallerBlockBytes,
                kInstallerBlockCount);
    if (XMemInit(&installerPools) == 0) {
        XMemRelease(&installerPools);
        RestoreBreakVectors();
        return 0;
    }
    StartLibraryModules(kInstallerStartup);
    XViewEraseAllOff();
    LoadInstallerResources();
    XCursorSetShape(0);
    XCanvasShadowEnable();
    return 1;
}

void StopInstaller() {
    XCanvasShadowDisable();
    // The rest is the fatal hook's shut-down.
    OnInstallerFatalError();
}

int16_t RunInstaller(int32_t firstState) {
    InstallerStateRecord record{firstState, 1, 0};
    InstallerState = &record;
    if (StartInstaller() == 0) {
        InstallerState = nullptr;
        return INST_RESULT_NO_MEMORY;
    }
    int16_t result = 0;
    int32_t state = firstState;
    bool stopPending = false;
    while (XLibStopped() == 0 && !stopPending) {
        EnterInstallerScreen(state);
        int32_t next = state;
        if (state == INST_STATE_MENU) {
            result = RunMainMenu();
            next = result;
        } else {
            stopPending = true;
        }
        LeaveInstallerScreen(state);
        state = next;
    }
    // The menu's view loop freed the palettes and the background.
    InstallerStandardPalette = InstallerBackPalette = nullptr;
    InstallerBackground = nullptr;
    StopInstaller();
    InstallerState = nullptr;
    return result;
}

void EnterInstallerScreen(int32_t state) {
    XLibClearQuitHook();
    XLibResetResult();
    if (InstallerState == nullptr) return;
    InstallerState->current = state;
    InstallerState->quit = 0;
}

void LeaveInstallerScreen(int32_t state) {
    if (InstallerState != nullptr) InstallerState->previous = state;
    XCanvasCopyToShadow();
}

void OnInstallerFatalError() {
    FreeIcons();
    StopLibraryModules();
    // The palettes and the background went with the modules.
    InstallerStandardPalette = InstallerBackPalette = nullptr;
    InstallerBackground = nullptr;
    XMemRelease(&installerPools);
    RestoreBreakVectors();
}

void ResetInstallerState() {
    InstallerState = nullptr;
    DisplayWidth = 640;
    DisplayHeight = 480;
    DisplayScale = 1;
    NoRunFlag = 0;
    InstallerStandardPalette = InstallerBackPalette = nullptr;
    InstallerBackground = InstallerIcons = nullptr;
    installerPools = XMemPools{};
}
