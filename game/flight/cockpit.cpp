/*
 * Loads the player's cockpit and switches the screen between its views. The 1589-byte .INT layout
 * is decoded into PlayerCockpit, and each view's .PQD bank (picture, window mask, palette) is read
 * into memory running from CockpitLoadPosition to CockpitLoadEnd. That memory is either a locked
 * XMem handle or the scratch part of the work buffer below FlightViewport.rowMaskOffset; row masks
 * are built from that offset upward, so a bank and a mask never overlap. The layout must be loaded
 * before LoadCockpitViewBanks, because the banks use each view's name and kind. SwitchCockpitView
 * uses both, plus CockpitView, to skip the repaint when the same source view is already on screen.
 * ReleaseCockpitMemory undoes the bank and panel locks, and ResetCockpitState returns the globals
 * to their start values.
 */
#include "game/flight/cockpit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/flight/filmplay.h"
#include "game/flight/flightfile.h"
#include "game/flight/flightglobals.h"
#include "game/flight/instruments.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/resources.h"
#include "game/render/frame.h"
#include "game/render/ftext.h"
#include "game/render/spanedge.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "lib/platform/lebytes.h"
#include "lib/platform/xmemhdl.h"
#include "pc/pc.h"

CockpitLayout PlayerCockpit;
uint8_t PlayerCockpitLoaded = 0;
CockpitViewRecord CockpitView;
// LoadViewBankSized advances this by each resource's data size; CockpitLoadEnd bounds the room
// check for the next resource.
uint8_t* CockpitLoadPosition = nullptr;
uint8_t* CockpitLoadEnd = nullptr;

namespace {

// The entry header's last 4 bytes, at offset 12, hold the little-endian data size.
constexpr int32_t kResourceHeaderBytes = 16;
// 194 bytes: 2 leading bytes, then 64 RGB triplets; a third resource smaller than this is
// rejected.
constexpr int32_t kPaletteBytes = 2 + 64 * 3;
// In this order: panel picture, window mask, palette.
constexpr int32_t kBankResources = 3;
constexpr uint8_t kUnlitColour = 64;
constexpr uint8_t kCaptionBackground = 64;
constexpr uint8_t kCaptionColour = 67;

// 1 while the panel image handle is locked for the images in the table.
uint8_t PanelImagesLocked = 0;

// Copies at most `limit` characters of a NUL-padded field and terminates.
void CopyName(char* out, const uint8_t* field, int32_t limit) {
    // `out` must hold limit + 1 bytes; callers pass kCockpitNameBytes - 1, so at most 8 characters
    // and the terminator fit a 9-byte array.
    int32_t n = 0;
    while (n < limit && field[n] != 0) {
        out[n] = static_cast<char>(field[n]);
        ++n;
    }
    out[n] = 0;
}

// Any mode other than the 640 mode counts as 320 wide, which changes how ReadImageRun decodes long
// runs.
bool Mode320() { return FlightDisplay.currentMode != kFlightMode640; }

// folder + name + extension into `out` (kFlightPathSize bytes).
void CockpitPath(char* out, const char* name, const char* extension) {
    // %.8s keeps at most 8 characters of the name, and snprintf cuts and terminates the whole path
    // at kFlightPathSize.
    std::snprintf(out, kFlightPathSize, "%s%.8s%s", CockpitFolder, name, extension);
}

// Gives the length and rewinds, so the reads that follow start at byte 0; -1 when the seek to the
// end fails.
long FileLength(FlightFile& file) {
    if (pc::fseek(file.stream, 0, SEEK_END) != 0) return -1;
    const long length = pc::ftell(file.stream);
    pc::fseek(file.stream, 0, SEEK_SET);
    return length;
}

// A cockpit file the flight cannot use: fatal text 1 with its name.
[[noreturn]] void BadCockpitFile(FlightFile& file) {
    // The name is copied out before the close and put into FlightPathBuffer only afterwards, for
    // fatal text 1.
    char name[kFlightPathSize];
    std::memcpy(name, file.name, sizeof name);
    CloseFileChecked(file);
    std::memcpy(FlightPathBuffer, name, sizeof name);
    FatalFlightError(1);
}

// One mask run as the row mask writes it; false when it does not fit.
bool PutRun(uint8_t*& at, const uint8_t* end, int32_t run) {
    uint8_t bytes[3];
    int32_t n = 0;
    // Examples: run 200 writes 200; run 300 writes 0, 45; run 600 writes 0, 0, 89.
    if (run < 256) {
        bytes[n++] = static_cast<uint8_t>(run);
    } else if (run < 511) {
        bytes[n++] = 0;
        bytes[n++] = static_cast<uint8_t>(run - 255);
    } else {
        bytes[n++] = 0;
        bytes[n++] = 0;
        bytes[n++] = static_cast<uint8_t>(run - 511);
    }
    // Nothing is written unless every byte fits, so the caller only has to roll back to the row
    // start.
    if (end - at < n) return false;
    std::memcpy(at, bytes, static_cast<size_t>(n));
    at += n;
    return true;
}

// A covered row (start byte -1, one run of the width); false when it does
// not fit.
bool PutCoveredRow(uint8_t*& at, const uint8_t* end, int32_t width) {
    if (at == end) return false;
    *at++ = 0xFF;
    return PutRun(at, end, width);
}

// Reads one run of a window mask image: false at the image's end.
bool ReadImageRun(const uint8_t* image, int32_t bytes, int32_t& i, int32_t& run) {
    if (i >= bytes) return false;
    const uint8_t b = image[i++];
    if (b != 0) {
        run = b;
        return true;
    }
    // A 0 as the image's last byte gives false, and the row ends there.
    if (i >= bytes) return false;
    const uint8_t n = image[i++];
    // In 320 mode 0, n is always 256 + n. In 640 mode 0, 255 is 511 and 0, 0, m is 512 + m; for
    // example 0, 0, 5 gives 517.
    if (Mode320()) {
        run = 256 + n;
        return true;
    }
    if (n == 255) {
        run = 511;
    } else if (n != 0) {
        run = 256 + n;
    } else {
        if (i >= bytes) return false;
        run = 512 + image[i++];
    }
    return true;
}

// Reads view v's bank at the load position into `bank`'s addresses.
void ReadBankInto(CockpitViewBankRecord& bank, uint16_t v) {
    const uint8_t* pointers[kBankResources] = {};
    int32_t sizes[kBankResources] = {};
    // Each read moves CockpitLoadPosition, so the caller must point it and CockpitLoadEnd at free
    // memory first; the palette's size is not kept.
    LoadViewBankSized(PlayerCockpit.views[v].name, pointers, sizes, kBankResources);
    bank.picture = pointers[0];
    bank.mask = pointers[1];
    bank.palette = pointers[2];
    bank.pictureBytes = sizes[0];
    bank.maskBytes = sizes[1];
}

// The bank of view s for showing: its resources, from its handle or read
// into the scratch memory now.
CockpitViewBankRecord ShownBank(uint16_t s) {
    const CockpitViewBankRecord& bank = CockpitViewBanks[s];
    // The preloaded bank is used only when it has a handle and the banks are locked
    // (CockpitViewBanksLoaded); otherwise the bank is read from disk each time it is shown.
    if (bank.handle != 0 && CockpitViewBanksLoaded != 0) return bank;
    CockpitViewBankRecord scratch;
    CockpitScratchMemory(CockpitLoadPosition, CockpitLoadEnd);
    // Without a work buffer the record stays empty, with null picture, mask and palette.
    if (CockpitLoadPosition == nullptr) return scratch;
    ReadBankInto(scratch, s);
    return scratch;
}

void LoadPanelImages() {
    // Without a panel-images handle nothing is loaded and loadedPanel keeps its value, so the next
    // repaint tries again.
    if (FlightGlobals.handles.panelImages == 0) return;
    char path[kFlightPathSize];
    CockpitPath(path, PlayerCockpit.panelName, ".PNL");
    // Images A + B go in from index 0; DecodeCockpitLayout has kept this sum at or below
    // kCockpitImageLimit.
    LoadSharedImages(path, static_cast<uint16_t>(PlayerCockpit.countA + PlayerCockpit.countB));
    // Must follow LoadSharedImages, which sets loadedPanel to kNoPanel.
    CockpitView.loadedPanel = CockpitView.wantedPanel;
}

// View 17's caption in a box under indicator 33.
void DrawViewCaption() {
    SelectFlightFont(2);
    const int16_t middle = static_cast<int16_t>(FlightScreen.width / 2);
    // The box is 80 units wide, scaled: half is 40 in 320 mode and 60 otherwise, so on a 640-wide
    // screen it spans 260..380.
    const int16_t half = ScaleCoordinate(40);
    const int16_t top = static_cast<int16_t>(PlayerCockpit.indicators[kCaptionSlot].y);
    const int16_t bottom = static_cast<int16_t>(top + FlightText.lineHeight + 1);
    SetTextWindow(static_cast<int16_t>(middle - half), top, static_cast<int16_t>(middle + half), bottom);
    SetTextBackColor(kCaptionBackground);
    ActiveVideoDriver.clearWindow();
    SetTextColor(kCaptionColour);
    SetTextPos(static_cast<int16_t>(middle - half), top);
    // Keeps the caption index inside views[] while current is still 255.
    const uint8_t v = CockpitView.current < kCockpitViews ? CockpitView.current : 0;
    DrawFlightTextCentred(PlayerCockpit.views[v].caption);
}

}  // namespace

// ------------------------------------------------------------------ memory

uint8_t* CockpitRowMaskBuffer(int32_t& room) {
    uint8_t* work = FlightGlobals.buffers.workBuffer;
    const int64_t offset = FlightViewport.rowMaskOffset;
    room = 0;
    // Null and room 0 when there is no work buffer or the offset lies past the view buffer; with
    // 64000 buffer bytes and offset 60000, room is 4000.
    if (work == nullptr || offset >= FlightGlobals.viewBufferBytes) return nullptr;
    room = FlightGlobals.viewBufferBytes - static_cast<int32_t>(offset);
    return work + offset;
}

void CockpitScratchMemory(uint8_t*& start, uint8_t*& end) {
    uint8_t* work = FlightGlobals.buffers.workBuffer;
    // Scratch memory runs from the work buffer's start up to the row-mask offset, capped at the
    // buffer's size.
    const int64_t bytes = std::min<int64_t>(FlightViewport.rowMaskOffset, FlightGlobals.viewBufferBytes);
    start = work;
    end = work != nullptr ? work + bytes : nullptr;
}

// ------------------------------------------------------------------ layout

bool DecodeCockpitLayout(const uint8_t* bytes, int32_t size, int32_t viewWidth, int32_t viewHeight,
                         int32_t maskBytes, CockpitLayout& out) {
    // The decode goes into a local copy, and `out` is assigned only at the end, so a failed decode
    // leaves PlayerCockpit as it was.
    if (bytes == nullptr || size < kCockpitLayoutBytes) return false;
    CockpitLayout layout;
    for (uint16_t v = 0; v < kCockpitViews; ++v) {
        // Each view is 36 bytes: kind at 0, name at 1..9, x 10, y 12, width 14, height 16, offset
        // 18, caption 20..35.
        const uint8_t* at = bytes + v * kCockpitViewBytes;
        CockpitViewDef& view = layout.views[v];
        view.kind = at[0];
        CopyName(view.name, at + 1, kCockpitNameBytes - 1);
        view.x = LeU16(at + 10);
        view.y = LeU16(at + 12);
        view.width = LeU16(at + 14);
        view.height = LeU16(at + 16);
        view.verticalOffset = static_cast<int16_t>(LeU16(at + 18));
        CopyName(view.caption, at + 20, kCockpitCaptionBytes - 1);
        // Views of kind 0 and view 18 skip the window check; view 18 is checked below against the
        // whole view area.
        if (view.kind == 0 || v == kNoPanelView) continue;
        // The window must lie in the view area, and its full row mask (at
        // most 4 bytes a row) must fit the row-mask buffer.
        const bool fits = int32_t{view.x} + view.width <= viewWidth && int32_t{view.y} + view.height <= viewHeight &&
                          int64_t{view.height} * 4 <= maskBytes;
        if (!fits) return false;
    }
    for (uint16_t i = 0; i < kCockpitIndicators; ++i) {
        // Indicators start at byte 1008, 6 bytes each: x, y, then two single bytes.
        const uint8_t* at = bytes + kCockpitIndicatorsAt + i * kCockpitIndicatorBytes;
        layout.indicators[i] = {LeU16(at), LeU16(at + 2), at[4], at[5]};
    }
    CopyName(layout.panelName, bytes + kCockpitPanelNameAt, kCockpitNameBytes - 1);
    // The two counts are the bytes at 1587 and 1588, right after the 9-byte panel name.
    layout.countA = bytes[kCockpitPanelNameAt + kCockpitNameBytes];
    layout.countB = bytes[kCockpitPanelNameAt + kCockpitNameBytes + 1];
    if (layout.countA + layout.countB > kCockpitImageLimit) return false;
    // The view without a panel takes the whole view area.
    if (int64_t{viewHeight} * 4 > maskBytes) return false;
    out = layout;
    return true;
}

uint16_t CockpitKindSource(uint8_t kind, uint16_t v) {
    if (kind >= kViewKindShows) {
        // The low 6 bits give n: kind 197 gives view 5, and kind 190 gives 62, which is past the
        // last view and so becomes kCockpitViews.
        const uint16_t n = kind & 63;
        return n < kCockpitViews ? n : kCockpitViews;
    }
    // Kind 0 names no view; kinds 1..127 refer to the view itself.
    return kind == 0 ? kCockpitViews : v;
}

void LoadPlayerCockpit() {
    const CraftTypeRow* craft = GetCraftType(PlayerRefs.craftType);
    char base[kFlightPathSize];
    // For an unknown craft type the model name is empty, so the path is the folder alone and the
    // layout open is of folder + ".INT".
    CockpitPath(base, craft != nullptr ? craft->modelName : "", "");
    // Set before the layout load, so that the first switch finds loadedPanel different and loads
    // the panel images.
    CockpitView.wantedPanel = kPlayerPanel;
    LoadCockpitLayout(base);
    // Banks come after the layout because they read each view's kind and name from PlayerCockpit.
    LoadCockpitViewBanks();
    PlayerCockpitLoaded = 1;
}

void LoadCockpitLayout(const char* basePath) {
    char path[kFlightPathSize];
    std::snprintf(path, sizeof path, "%s.INT", basePath);
    FlightFile file;
    OpenFileWithRetry(file, path, "rb", 1);
    // An open that leaves the stream null ends the flight with the path in FlightPathBuffer.
    if (file.stream == nullptr) {
        std::memcpy(FlightPathBuffer, path, sizeof path);
        FatalFlightError(1);
    }
    uint8_t bytes[kCockpitLayoutBytes];
    // A file shorter than 1589 bytes is fatal; from a longer one only the first 1589 bytes are
    // read.
    if (FileLength(file) < kCockpitLayoutBytes) BadCockpitFile(file);
    ReadFileWithRetry(file, bytes, 1, sizeof bytes);
    int32_t room = 0;
    // Only the room is needed: each window's full row mask must fit it.
    CockpitRowMaskBuffer(room);
    if (!DecodeCockpitLayout(bytes, sizeof bytes, FlightScreen.width, FlightScreen.viewHeight, room, PlayerCockpit))
        BadCockpitFile(file);
    CloseFileChecked(file);
}

void LoadViewBank(const char* viewName, const uint8_t** pointers, int32_t count) {
    int32_t sizes[kBankResources] = {};
    // Capped because `sizes` has room for three entries; the sizes are then discarded.
    if (count > kBankResources) count = kBankResources;
    LoadViewBankSized(viewName, pointers, sizes, count);
}

void LoadViewBankSized(const char* viewName, const uint8_t** pointers, int32_t* sizes, int32_t count) {
    char path[kFlightPathSize];
    CockpitPath(path, viewName, ".PQD");
    FlightFile file;
    OpenFileWithRetry(file, path, "rb", 1);
    if (file.stream == nullptr) {
        std::memcpy(FlightPathBuffer, path, sizeof path);
        FatalFlightError(1);
    }
    // `left` counts the unread file bytes, so each header and its data must fit in both the file
    // and the load memory.
    int64_t left = FileLength(file);
    for (int32_t r = 0; r < count; ++r) {
        uint8_t header[kResourceHeaderBytes];
        if (left < kResourceHeaderBytes) BadCockpitFile(file);
        ReadFileWithRetry(file, header, 1, sizeof header);
        left -= kResourceHeaderBytes;
        const uint32_t size = LeU32(header + 12);
        const int64_t room = CockpitLoadEnd - CockpitLoadPosition;
        // A size larger than either the rest of the file or the room left ends the flight through
        // BadCockpitFile.
        if (size > left || int64_t{size} > room) BadCockpitFile(file);
        if (r == 2 && size < kPaletteBytes) BadCockpitFile(file);
        uint8_t* data = CockpitLoadPosition;
        if (size > 0) ReadFileWithRetry(file, data, 1, size);
        left -= size;
        CockpitLoadPosition += size;
        // The check uses the header's type, not the resource's position. Every byte, the 2 leading
        // ones included, is shifted right by 2, so 255 becomes 63; the pointer and size then skip
        // those 2 bytes.
        if (std::memcmp(header, "PLTT", 4) == 0 && size >= 2) {
            for (uint32_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(data[i] >> 2);
            pointers[r] = data + 2;
            sizes[r] = static_cast<int32_t>(size - 2);
        } else {
            pointers[r] = data;
            sizes[r] = static_cast<int32_t>(size);
        }
    }
    CloseFileChecked(file);
}

void LoadCockpitViewBanks() {
    // Earlier banks are unlocked and freed first, and the records are cleared.
    ReleaseCockpitMemory();
    for (uint16_t v = 0; v < kCockpitViews; ++v) {
        CockpitViewBankRecord& bank = CockpitViewBanks[v];
        bank = CockpitViewBankRecord{};
        const CockpitViewDef& view = PlayerCockpit.views[v];
        // Only kind 1 gets a handle; every other kind is read into scratch memory each time it is
        // shown.
        if (view.kind != kViewKindOwnBank) continue;
        char path[kFlightPathSize];
        CockpitPath(path, view.name, ".PQD");
        FlightFile file;
        // A missing file is skipped here, so the view has no handle and its bank is read from disk
        // when it is shown.
        if (OpenFileWithRetry(file, path, "rb", 0) == 0) continue;
        const long length = FileLength(file);
        CloseFileChecked(file);
        if (length <= 0 || length > 0x7FFFFFFF) continue;
        UnlockFlightBuffers();
        // The handle is as large as the whole file, headers included; only the data is stored, so
        // the room always suffices.
        bank.handle = XMemHdlAlloc(static_cast<int32_t>(length), XMEM_TYPE_ANY);
        LockFlightBuffers();
        if (bank.handle == 0) continue;
        CockpitLoadPosition = static_cast<uint8_t*>(XMemHdlLock(bank.handle));
        CockpitLoadEnd = CockpitLoadPosition + length;
        const uint8_t* pointers[kBankResources] = {};
        int32_t sizes[kBankResources] = {};
        // This first read fills the handle; the pointers are dropped, because the bank is unlocked
        // right after.
        LoadViewBankSized(view.name, pointers, sizes, kBankResources);
        XMemHdlUnlock(bank.handle);
    }
    // Later allocations may have moved the earlier banks: each is read
    // again at its address now, and stays locked for the flight.
    for (uint16_t v = 0; v < kCockpitViews; ++v) {
        CockpitViewBankRecord& bank = CockpitViewBanks[v];
        if (PlayerCockpit.views[v].kind != kViewKindOwnBank || bank.handle == 0) continue;
        CockpitLoadPosition = static_cast<uint8_t*>(XMemHdlLock(bank.handle));
        // The end comes from the handle's own size, not from the earlier file length.
        CockpitLoadEnd = CockpitLoadPosition + XMemHdlSize(bank.handle);
        ReadBankInto(bank, v);
    }
    // Set only after every bank is locked, which ShownBank and ReleaseCockpitMemory check.
    CockpitViewBanksLoaded = 1;
}

CockpitViewBankRecord ViewBankForShowing(uint16_t v) {
    if (v >= kCockpitViews) return CockpitViewBankRecord{};
    return ShownBank(v);
}

void ReleaseCockpitMemory() {
    // Banks are unlocked only while the flag says they are locked; freeing then runs for every
    // handle.
    if (CockpitViewBanksLoaded != 0) {
        for (CockpitViewBankRecord& bank : CockpitViewBanks)
            if (bank.handle != 0) XMemHdlUnlock(bank.handle);
        CockpitViewBanksLoaded = 0;
    }
    for (CockpitViewBankRecord& bank : CockpitViewBanks) {
        if (bank.handle != 0) XMemHdlFree(bank.handle);
        bank = CockpitViewBankRecord{};
    }
    if (PanelImagesLocked != 0) {
        XMemHdlUnlock(FlightGlobals.handles.panelImages);
        PanelImagesLocked = 0;
    }
    // Marks the panel as not loaded, so the next switch loads its images again.
    CockpitView.loadedPanel = kNoPanel;
}

// ------------------------------------------------------------------ views

void ResetCockpitView(uint16_t v) {
    // With current at 255, SelectCockpitView cannot skip v as already current. shown and
    // loadedPanel force a full repaint and a panel load.
    CockpitView.current = 255;
    CockpitView.currentCopy = 255;
    CockpitView.shown = kNoSourceView;
    CockpitView.loadedPanel = kNoPanel;
    // A v that names no view, outside film playback, falls back to view 18.
    if (SelectCockpitView(v) == 0 && FilmPlayback == 0) {
        // No cockpit to show (none loaded): the view without a panel.
        CockpitView.current = static_cast<uint8_t>(kNoPanelView);
        ShowViewWithoutPanel();
    }
    InitMessageArea();
}

uint16_t SelectCockpitView(uint16_t v) {
    if (v >= kCockpitViews) return 0;
    const uint8_t kind = PlayerCockpit.views[v].kind;
    // A kind that names no view (0, or 128/192 + n with n of 28 or more) is refused, and nothing
    // changes.
    if (CockpitKindSource(kind, v) >= kCockpitViews) return 0;
    // Returns 1 without any redraw when v is already current.
    if (v == CockpitView.current) return 1;
    CockpitView.current = static_cast<uint8_t>(v);
    CockpitView.currentCopy = static_cast<uint8_t>(v);
    // During film playback only the state changes; the screen is not switched.
    if (FilmPlayback == 0) SwitchCockpitView(v);
    return 1;
}

void SwitchCockpitView(uint16_t v) {
    if (v >= kCockpitViews) return;
    // s gives the bank (picture, mask, palette) and g gives the window. For v = 3 with kind 197: s
    // = 5, g = 3, mirrored.
    uint16_t s = v;
    uint16_t g = v;
    bool mirrored = false;
    const uint8_t kind = PlayerCockpit.views[v].kind;
    if (v != kNoPanelView && kind >= kViewKindMirrors) {
        s = CockpitKindSource(kind, v);
        mirrored = true;
        // A mirrored view never records a source as shown, so it repaints every time and so does
        // the next switch to its source.
        CockpitView.shown = kNoSourceView;
    } else if (v != kNoPanelView && kind >= kViewKindShows) {
        s = g = CockpitKindSource(kind, v);
    }
    // A 128/192 + n kind naming no view stops here, before anything is drawn.
    if (s >= kCockpitViews) return;

    if (s != CockpitView.shown) {
        // The palette stays black while the panel is redrawn; RefreshPalette below brings it back.
        BlackOutPalette();
        if (CockpitView.loadedPanel != CockpitView.wantedPanel) LoadPanelImages();
        if (v == kNoPanelView) {
            ShowViewWithoutPanel();
        } else {
            const CockpitViewBankRecord bank = ShownBank(s);
            const CockpitViewDef& window = PlayerCockpit.views[g];
            // Entries 0..63 come from the bank; a bank without a palette keeps the current
            // colours.
            if (bank.palette != nullptr) ActiveVideoDriver.setPaletteRange(bank.palette, 0, 64);
            // A mirrored picture is drawn from the right edge (width - 1) with the flip flag set.
            ActiveVideoDriver.drawRle(bank.picture, bank.pictureBytes, mirrored ? FlightScreen.width - 1 : 0, 0,
                                      kPanelTransparent, mirrored ? 1 : 0);
            // The viewport starts at the window's top-left corner, y * pitch + x bytes into the
            // screen.
            SetViewport(window.width, window.height, int32_t{window.y} * FlightScreen.pitch + window.x);
            int32_t room = 0;
            if (uint8_t* mask = CockpitRowMaskBuffer(room); mask != nullptr)
                BuildCockpitMask(bank.mask, bank.maskBytes, window.width, window.height, mirrored, mask, room);
            SetVerticalViewOffset(window.verticalOffset);
        }
        CockpitView.mirrored = mirrored ? 1 : 0;
        // Only an unmirrored panel view records its source, so showing another view that uses the
        // same source needs no repaint.
        CockpitView.shown = mirrored ? kNoSourceView : (v == kNoPanelView ? kNoPanelView : s);
    }

    // The instruments are drawn again on every switch, even when the panel was not repainted.
    RedrawCockpit();
    ViewRedrawFlag = 1;
    RefreshPalette();
    FrameTimingValid = 0;
    // Runs when the source view is 17, whether v is view 17 itself or a view of kind 128 + 17.
    if (s == kCaptionView) DrawViewCaption();
}

void ShowViewWithoutPanel() {
    // Clears the whole view area to colour 0, then gives the 3D scene all of it at offset 0 with
    // every row open.
    SetTextWindow(0, 0, static_cast<int16_t>(FlightScreen.width), static_cast<int16_t>(FlightScreen.viewHeight));
    SetTextBackColor(0);
    ActiveVideoDriver.clearWindow();
    SetViewport(FlightScreen.width, FlightScreen.viewHeight, 0);
    int32_t room = 0;
    if (uint8_t* mask = CockpitRowMaskBuffer(room); mask != nullptr)
        BuildFullMask(FlightViewport.width, FlightViewport.height, mask, room);
    SetVerticalViewOffset(0);
    ViewRedrawFlag = 1;
    RefreshPalette();
}

// ------------------------------------------------------------------ masks

int32_t BuildCockpitMask(const uint8_t* image, int32_t imageBytes, int32_t width, int32_t rows, bool mirrored,
                         uint8_t* out, int32_t room) {
    // Writes nothing without a buffer, room or width; a null image makes every row covered.
    if (out == nullptr || room <= 0 || width <= 0) return 0;
    if (image == nullptr) imageBytes = 0;
    uint8_t* at = out;
    const uint8_t* end = out + room;
    int32_t i = 0;
    // At most 1024 runs a row; runs beyond that are not read.
    int32_t runs[1024];
    for (int32_t row = 0; row < rows; ++row) {
        // Rows past the image's end are written as covered rows; a row that does not fit is rolled
        // back, and the loop stops.
        if (i >= imageBytes) {
            uint8_t* rowStart = at;
            if (PutCoveredRow(at, end, width)) continue;
            at = rowStart;
            break;
        }
        // A start byte of 0 or more means the first run is open.
        const int8_t start = static_cast<int8_t>(image[i++]);
        const bool openFirst = start >= 0;
        int32_t count = 0;
        int32_t sum = 0;
        int32_t run = 0;
        while (sum < width && ReadImageRun(image, imageBytes, i, run)) {
            if (sum + run > width) run = width - sum;  // a run past the width ends the row
            if (count == 1024) break;
            runs[count++] = run;
            sum += run;
        }
        if (sum < width) {
            // The image ended inside the row: the rest is covered.
            const bool nextOpen = openFirst == (count % 2 == 0);
            if (count > 0 && nextOpen) {
                runs[count - 1] += width - sum;
            } else if (count > 0) {
                // When the array is full, the rest of the row joins the last run.
                if (count == 1024) runs[count - 1] += width - sum;
                else runs[count++] = width - sum;
            }
        }
        uint8_t* rowStart = at;
        bool fits = at != end;
        if (count == 0) {
            fits = PutCoveredRow(at, end, width);
        } else {
            int8_t first = start;
            // Mirroring reverses the runs. With an even count the first and last runs differ, so
            // the start's sign flips (0 becomes -1, -128 becomes 127): start 5 over open/covered
            // becomes -5 over covered/open.
            if (mirrored && count % 2 == 0) {
                first = start == 0 ? int8_t{-1} : start == -128 ? int8_t{127} : static_cast<int8_t>(-start);
            }
            if (fits) *at++ = static_cast<uint8_t>(first);
            for (int32_t k = 0; k < count && fits; ++k) fits = PutRun(at, end, runs[mirrored ? count - 1 - k : k]);
        }
        // Rolling back leaves only whole rows in the buffer, and the returned byte count matches
        // them.
        if (!fits) {
            at = rowStart;
            break;
        }
    }
    return static_cast<int32_t>(at - out);
}

int32_t BuildFullMask(int32_t width, int32_t rows, uint8_t* out, int32_t room) {
    if (out == nullptr || room <= 0 || width <= 0) return 0;
    uint8_t* at = out;
    const uint8_t* end = out + room;
    for (int32_t row = 0; row < rows; ++row) {
        uint8_t* rowStart = at;
        if (at == end) break;
        *at++ = 1;
        if (!PutRun(at, end, width)) {
            at = rowStart;
            break;
        }
    }
    return static_cast<int32_t>(at - out);
}

// ------------------------------------------------------------------ numbers

int16_t ScaleCoordinate(int16_t v) {
    if (FlightDisplay.currentMode == kFlightMode320) return v;
    // 40 becomes 60; v / 2 truncates toward zero, so -3 becomes -4.
    return static_cast<int16_t>(v + v / 2);
}

void DrawNumber(uint16_t value, uint16_t digits, uint16_t forced) {
    // Positions beyond 5 are dropped, since kPowers has only five divisors.
    if (digits > 5) digits = 5;
    // The unlit case draws `digits` zeros in colour 64 without a background, then puts back the
    // foreground colour and opacity.
    if (value == 0xFFFF) {
        const uint8_t colour = FlightText.foreground;
        const uint8_t opaque = FlightText.opaque;
        SetTextColor(kUnlitColour);
        SetTextOpaque(0);
        for (uint16_t p = 0; p < digits; ++p) ActiveVideoDriver.glyph('0');
        FlightText.foreground = colour;
        SetTextOpaque(opaque);
        return;
    }
    static constexpr uint16_t kPowers[5] = {1, 10, 100, 1000, 10000};
    uint32_t rest = value;
    bool printed = false;
    // Goes from the highest position down: value 42, digits 4, forced 1 prints "  42"; 60000 in 4
    // digits gives quotient 60 at the top, printed as 9, so "9000".
    for (uint16_t position = digits; position >= 1; --position) {
        const uint32_t divisor = kPowers[position - 1];
        const uint32_t q = rest / divisor;
        rest %= divisor;
        // Once a digit has printed, later zero quotients print as '0' rather than blanks.
        if (!printed && position > forced && q == 0) {
            ActiveVideoDriver.glyph(' ');
            continue;
        }
        printed = true;
        ActiveVideoDriver.glyph(static_cast<uint8_t>('0' + (q > 9 ? 9 : q)));
    }
}

void LoadSharedImages(const char* path, uint16_t count, uint16_t first) {
    const XHandle handle = FlightGlobals.handles.panelImages;
    if (handle == 0) return;
    // The handle is locked only on the first call; later calls take its current address, so
    // ReleaseCockpitMemory unlocks it once.
    if (PanelImagesLocked == 0) {
        ImageWriteAddress = static_cast<uint8_t*>(XMemHdlLock(handle));
        PanelImagesLocked = 1;
    } else {
        ImageWriteAddress = const_cast<uint8_t*>(XMemHdlPeek(handle, nullptr));
    }
    // Images may be written from the handle's start up to its full size.
    ImageMemoryEnd = ImageWriteAddress != nullptr ? ImageWriteAddress + XMemHdlSize(handle) : nullptr;
    LoadImageList(path, first, count, 0);
    // Set to none; LoadPanelImages marks its own panel loaded afterwards.
    CockpitView.loadedPanel = kNoPanel;
}

void ResetCockpitState() {
    // Clears only the globals here, including the lock flag; CockpitViewBanks and the XMem handles
    // are not touched.
    PlayerCockpit = CockpitLayout{};
    PlayerCockpitLoaded = 0;
    CockpitView = CockpitViewRecord{};
    CockpitLoadPosition = nullptr;
    CockpitLoadEnd = nullptr;
    PanelImagesLocked = 0;
}
