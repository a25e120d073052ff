#include "setup/install/instmain.h"

#include <string>
#include <vector>

#include "game/front/hooks.h"
#include "game/front/libstart.h"
#include "game/front/shell.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xres.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xactanim.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcursor.h"
#include "lib/present/xfont.h"
#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "lib/present/xstyle.h"
#include "lib/present/xview.h"
#include "pc/glyphart.h"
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

// ---------------------------------------------------------------- the installer's own fonts and palette

// The fonts of slots 0 and 1: their resource names, and the installer's
// own stand-ins, drawn from the glyph art the data tools draw "font8" and
// "font6" from (codes 32 to 126, the rows below the height folded into
// its last row).
struct FontSlot {
    const char* name;
    const char* (*art)(int32_t c);
    uint16_t height;
    int32_t spaceWidth;
};
const char* Art5x7(int32_t c) { return pc::GlyphArt5x7(c, false); }
const FontSlot kFontSlots[2] = {{"font8", Art5x7, 8, 3}, {"font6", pc::GlyphArt3x5, 6, 2}};
constexpr uint16_t kBuiltInFirst = 32;
constexpr uint16_t kBuiltInCount = 95;

// The stand-in each slot holds; none while it holds the resource's font or
// nothing.
XFont* builtInFonts[2] = {};

bool FontFromFile(int16_t slot) {
    const XFont* font = XFontGetSlot(slot);
    return font != nullptr && font != builtInFonts[slot];
}

// The font's widths and one-byte glyph rows, most significant bit leftmost.
void PutBuiltInGlyphs(const FontSlot& from, uint8_t* widths, uint8_t* glyphs) {
    for (uint16_t k = 0; k < kBuiltInCount; ++k) {
        const pc::GlyphBitmap glyph = pc::GlyphParse(from.art(kBuiltInFirst + k), from.spaceWidth + 1);
        widths[k] = static_cast<uint8_t>(glyph.rows.empty() ? from.spaceWidth : glyph.width);
        uint8_t* rows = glyphs + k * from.height;
        for (size_t y = 0; y < glyph.rows.size(); ++y)
            for (size_t x = 0; x < glyph.rows[y].size() && x < 8; ++x)
                if (glyph.rows[y][x] == '#')
                    rows[y < from.height ? y : from.height - 1u] |= static_cast<uint8_t>(0x80 >> x);
    }
}

// The installer's own font in the empty slot; nothing when memory is short.
void PutBuiltInFont(int16_t slot) {
    const FontSlot& from = kFontSlots[slot];
    XFont* font = XFontCreate(slot);
    if (font == nullptr) return;
    font->first = kBuiltInFirst;
    font->count = kBuiltInCount;
    font->cellWidth = 8;
    font->height = from.height;
    font->bytesPerGlyph = from.height;
    font->widths = XMemHdlAllocZero(kBuiltInCount, XMEM_TYPE_ANY);
    font->glyphs = XMemHdlAllocZero(kBuiltInCount * from.height, XMEM_TYPE_ANY);
    if (font->widths == 0 || font->glyphs == 0) {
        XFontFreeSlot(slot);
        return;
    }
    PutBuiltInGlyphs(from, static_cast<uint8_t*>(XMemHdlLock(font->widths)),
                     static_cast<uint8_t*>(XMemHdlLock(font->glyphs)));
    XMemHdlUnlock(font->widths);
    XMemHdlUnlock(font->glyphs);
    builtInFonts[slot] = font;
}

// The slot's font from the open resource file, the installer's own when it
// cannot be read; slot 0 selected, with its alternate colour.
void LoadFont(int16_t slot, bool fileOpen) {
    if (FontFromFile(slot)) return;
    if (fileOpen) {
        XFontFreeSlot(slot);
        builtInFonts[slot] = nullptr;
        XFontLoad(kFontSlots[slot].name, slot);
    }
    if (XFontGetSlot(slot) == nullptr) PutBuiltInFont(slot);
    if (slot == 0 && XFontGetSlot(0) != nullptr) {
        XFontSelect(0);
        XFontSetAltColour(0, kAltColour);
    }
}

// The installer's own palette for the entries of "standard" (0 to 127): the
// VGA's sixteen text colours (the pointer's outline 2 and body 15 among
// them), then logical colours 0 to 36 at their reference colours, the rest
// black.
constexpr int16_t kStandardEntries = 128;
constexpr int16_t kBuiltInReferences = 16;
constexpr uint8_t kTextColours[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                         {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                         {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                         {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};

void ShowBuiltInPalette() {
    XPalette* palette = XPalCreate(0, kStandardEntries);
    if (palette == nullptr) return;
    XPalFill(palette, 0, 0, 0, 0, kStandardEntries);
    for (int16_t k = 0; k < 16; ++k)
        XPalSetEntry(palette, kTextColours[k][0], kTextColours[k][1], kTextColours[k][2], k);
    XRemapPutReferences(palette, kBuiltInReferences);
    XPalShow(palette);
    XPalFree(palette);
}

// The palettes, the background and the dialog pieces from the open
// resource file, each one that is not loaded yet.
void LoadPicturesFromFile() {
    if (InstallerStandardPalette == nullptr) InstallerStandardPalette = XPalLoad("standard");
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
}

}  // namespace

void ShowInstallerPalettes() {
    if (InstallerStandardPalette != nullptr) XPalShow(InstallerStandardPalette);
    else ShowBuiltInPalette();
    if (InstallerBackPalette != nullptr) XPalShow(InstallerBackPalette);
    XRemapBuild();
}

// Fonts, palettes, background and the dialog pieces from "install.pqd",
// each one that is not loaded yet (the fonts also where the installer's own
// stand in for them); the installer's own fonts and palette stand in for
// what cannot be read.
void LoadInstallerResources() {
    // The CD taken out in the middle of a read leaves that resource
    // unloaded, as one that could not be opened, rather than ending the
    // installer: its own stand in for it until the CD is back.
    const int16_t level = XLibGetCheckLevel();
    XLibSetCheckLevel(0);
    XResFile* file = InstallerResourcesMissing() ? OpenResourceFile("install.pqd") : nullptr;
    for (int16_t slot = 0; slot < 2; ++slot) LoadFont(slot, file != nullptr);
    if (file != nullptr) {
        LoadPicturesFromFile();
        XResCloseFile(file);
    }
    XLibSetCheckLevel(level);
    ShowInstallerPalettes();
}

bool InstallerResourcesMissing() {
    return !FontFromFile(0) || !FontFromFile(1) || InstallerStandardPalette == nullptr ||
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
    // The fonts went with the modules too.
    builtInFonts[0] = builtInFonts[1] = nullptr;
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
    builtInFonts[0] = builtInFonts[1] = nullptr;
    installerPools = XMemPools{};
}
