/*
 * Starts and stops the front end and brackets every screen. Start-up loads the shell's resource
 * file, palette, two actors and two fonts; the palette and actors are then taken off the lists
 * that each screen's clean-up frees, and StopFrontEnd frees them at the end. The flags started and
 * resourcesKept record whether start-up ran and whether that removal happened, so that shut-down
 * undoes only what was done. EnterScreen and LeaveScreen set the Esc hook, music, captions and
 * skip fade around each state. The Esc hook, the cut-scene skip table and the screenshot hook are
 * also here.
 */
#include "game/front/frontend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/front/captions.h"
#include "game/front/career.h"
#include "game/front/computer.h"
#include "game/front/driver.h"
#include "game/front/frontopts.h"
#include "game/front/gametext.h"
#include "game/front/libstart.h"
#include "game/front/msgbox.h"
#include "game/front/pcx.h"
#include "game/front/resdlg.h"
#include "game/front/startenv.h"
#include "game/sound/musicstate.h"
#include "game/sound/sndbank.h"
#include "lib/platform/xfile.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xactanim.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdialog.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfade.h"
#include "lib/present/xfont.h"
#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "lib/present/xstyle.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"

namespace {

constexpr const char* kShellFile = "dravon.pqd";
constexpr ScreenId kFilmScreen = 140;
constexpr ScreenId kFilmViewer = 290;
constexpr ScreenId kLaunchScene = 270;
constexpr int16_t kFrontFramePeriod = 20;
constexpr XRect kWholeScreen{0, 0, 200, 320};  // top, left, bottom, right

// The scenes the cut-scene option skips, and what comes instead.
struct SkippedScene {
    ScreenId id;
    ScreenId replacement;
};
// The {0, 0} entry ends the table, and SkipCutScene's loop stops on it.
constexpr SkippedScene kSkippedScenes[] = {{120, 121}, {130, 131}, {270, 4}, {0, 0}};

// Lets StopFrontEnd do nothing unless StartFrontEnd ran.
bool started = false;
// The shell's palette and actors are off the screens' lists (start-up step
// 12 ran).
bool resourcesKept = false;

// A resource of the shell that is missing ends the game, naming it.
[[noreturn]] void MissingShellResource(const char* type, const char* name) {
    char message[128];
    // A null type means the resource file itself could not be opened. The message goes through
    // snprintf, so a long name is cut to fit 128 bytes.
    if (type == nullptr) {
        std::snprintf(message, sizeof message, "The front end cannot start: RESOURCE\\DRAVON.PQD is missing.\n");
    } else {
        std::snprintf(message, sizeof message,
                      "The front end cannot start: %s \"%s\" is missing from RESOURCE\\DRAVON.PQD.\n", type, name);
    }
    FatalExit(message);
}

// Returns the loaded pointer unchanged; a null pointer ends the game, so callers never see null.
template <typename Loaded>
Loaded* Need(Loaded* loaded, const char* type, const char* name) {
    if (loaded == nullptr) MissingShellResource(type, name);
    return loaded;
}

void ClearScreen() {
    XCanvasClear();
    XCanvasShowRect(&kWholeScreen);
}

bool IsFlightOrViewer(ScreenId id) { return id == 2 || id == 3 || id == 4 || id == kFilmViewer; }

}  // namespace

void StartFrontEnd(XMemPools* pools, int16_t bankFlag, int16_t musicFlag) {
    started = true;
    StartLibrary(pools);
    XCanvasSetScreenshotHook(WriteScreenshotHook);
    // Coming from the film screen, the screen is not cleared and the palette is not blacked.
    if (GetCurrentScreen() != kFilmScreen) {
        XCanvasClear();
        XPalSetColourRange(0, 0, 0, 0, 0);
        XCanvasShowRect(&kWholeScreen);
    }
    if (bankFlag == 0) OpenFrontSoundBanks(musicFlag);
    LoadCraftTexts();
    LoadGameText();
    XTimerSetFramePeriod(kFrontFramePeriod);
    if (XCursorIsVisible() != 0) XCursorHide();

    ShellRecord& shell = *Shell;
    // Each load is checked as it happens, so a missing resource stops start-up before the later
    // loads.
    shell.resourceFile = Need(OpenResourceFile(kShellFile), nullptr, kShellFile);
    shell.palette = Need(XPalLoad("standard"), "PLTT", "standard");
    XRect canvas{};
    XCanvasGetRect(&canvas);
    shell.icons = Need(XActAnimLoad("icons", &canvas, 0, 0, 0), "ANIM", "icons");
    shell.cursors = Need(XActAnimLoad("cursors", &canvas, 0, 0, 0), "ANIM", "cursors");
    shell.font8Slot = 0;
    // A font load counts as failed unless it returns exactly 1.
    if (XFontLoad("font8", shell.font8Slot) != 1) MissingShellResource("FONT", "font8");
    shell.font6Slot = 1;
    if (XFontLoad("font6", shell.font6Slot) != 1) MissingShellResource("FONT", "font6");
    XFontSelect(0);

    XPalShow(shell.palette);
    XRemapBuild();
    XIoFlush();
    XCanvasGetRect(&canvas);
    XDirtyAddFull(&canvas);
    XDirtySetTwoPage();
    XDirtyUseFull();

    // Off the lists that every screen's clean-up frees.
    resourcesKept = true;
    XPalRemove(shell.palette);
    XActorUnlink(shell.icons);
    // The icons serve as the style's piece actor; StopFrontEnd clears that link before freeing the
    // icons.
    XStyleSetPieceActor(shell.icons);
    XActorUnlink(shell.cursors);

    XCanvasShadowEnable();
    XCursorSetShape(XCURSOR_ARROW);
    LoadFrontOptions();
    XFileSetRetry(PromptReinsertCd, GameDriver.streamDrive, kCdProbePath);
}

void StopFrontEnd(int16_t keepBanks) {
    if (!started) return;
    started = false;
    // The flag is read and cleared first; when removal never happened, the palette is taken off
    // the list before it is freed.
    const bool kept = resourcesKept;
    resourcesKept = false;
    XCanvasShadowDisable();
    if (Shell != nullptr) {
        ShellRecord& shell = *Shell;
        // A start-up that ended early left the palette on the list.
        if (shell.palette != nullptr && !kept) XPalRemove(shell.palette);
        if (shell.palette != nullptr) XPalFree(shell.palette);
        if (shell.icons != nullptr) {
            XStyleClearPieceActor();
            XActorFree(shell.icons);
        }
        if (shell.cursors != nullptr) XActorFree(shell.cursors);
        if (shell.resourceFile != nullptr) XResCloseFile(shell.resourceFile);
        // The pointers are cleared so later code finds no stale resources.
        shell.palette = nullptr;
        shell.icons = nullptr;
        shell.cursors = nullptr;
        shell.resourceFile = nullptr;
    }
    FreeGameText();
    FreeCraftTexts();
    if (keepBanks == 0) CloseFrontSoundBanks();
    if (GetCurrentScreen() != kFilmViewer) ClearScreen();
    StopLibrary();
}

void EnterScreen(ScreenId id) {
    // The previous quit hook is cleared and the result reset before the shell's Esc hook is
    // installed.
    XLibClearQuitHook();
    XLibResetResult();
    XLibSetQuitHook(OnShellEscape);
    if (Shell != nullptr) {
        Shell->current = id;
        Shell->skip = 0;
    }
    SelectScreenMusicCues(id);
    StartScreenCaptions(id);
}

void LeaveScreen(ScreenId id) {
    StopScreenCaptions(id);
    ScreenId next = XLibGetResult();
    // Unless the launch scene is the one being left, a flight or the film viewer as the next state
    // gets the launch scene's music. For example, leaving 140 with result 290 picks music as if
    // going to 270.
    if (id != kLaunchScene && IsFlightOrViewer(next)) next = kLaunchScene;
    LeaveScreenMusic(id, next);
    if (Shell != nullptr) Shell->previous = id;
    // Fades out only when the player skipped.
    if (GetSkipFlag() != 0) FadeOutScreen();
    XCanvasCopyToShadow();
}

int16_t OnShellEscape(int32_t key) {
    (void)key;
    const int16_t result = XLibGetResult();
    // Esc returns the current result unchanged while a dialog is open, a fade runs, or the view is
    // on frame 0.
    if (XDialogIsOpen() != 0 || XFadeRunning() != 0 || XViewGetFrame() == 0) return result;
    if (XIoMousePresent() == 0 && XIoEnableJoystick() != 0) XJoyCalRun(0);
    if (ResourceDialogOnEscape()) RunResourceDialog();
    // The pilot's computer's answer becomes the hook's return value.
    return RunPilotComputer();
}

void FadeOutScreen() {
    XViewAddErase();
    // The fade is started and then run at once by the transition.
    XFadeStartScreen(2, 2, 0, 0, 1);
    RunScreenTransition(0);
}

void RunScreenTransition(int16_t fullShow) {
    // The canvas's show runs the pending transition over the whole canvas
    // inside the cursor's show brackets.
    XCanvasShow(fullShow);
}

ScreenId SkipCutScene(ScreenId id, int16_t setSkip) {
    // A nonzero option means cut-scenes are shown, so no scene is skipped.
    if (CurrentFrontOptions.cutScenes != 0) return id;
    for (const SkippedScene* s = kSkippedScenes; s->id != 0; ++s) {
        if (s->id != id) continue;
        if (setSkip != 0) SetSkipFlag();
        ApplyScreenMusicEntry(id);
        return s->replacement;
    }
    return id;
}

void WriteScreenshotHook(uint8_t* pixels, int16_t width, int16_t height, XPalette* palette) {
    // The palette's entries at their places in a whole table; the entries it
    // does not hold stay black.
    uint8_t colours[768] = {};
    const uint8_t* table = nullptr;
    // The palette is used only when it has colour data and its range lies within 256 entries.
    if (palette != nullptr && palette->colours != 0 && palette->first >= 0 && palette->count > 0 &&
        palette->first + palette->count <= 256) {
        if (const auto* locked = static_cast<const uint8_t*>(XMemHdlLock(palette->colours)); locked != nullptr) {
            // The copy never reads past the handle's size, and lands at the palette's first entry.
            // For example, first 16 with count 32 fills bytes 48 to 143.
            const int32_t bytes = std::min<int32_t>(3 * palette->count, XMemHdlSize(palette->colours));
            std::memcpy(colours + 3 * palette->first, locked, static_cast<size_t>(bytes));
            XMemHdlUnlock(palette->colours);
            table = colours;
        }
    }
    // When there is no usable palette or the lock fails, the table stays null.
    WritePcxScreenshot(pixels, width, height, table);
}

// Clears both flags without freeing anything.
void ResetFrontEndState() {
    started = false;
    resourcesKept = false;
}
