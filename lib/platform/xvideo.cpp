#include "lib/platform/xvideo.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lib/platform/xblit.h"
#include "lib/platform/xfile.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmemhdl.h"

namespace {

constexpr uint16_t kVgaMode = 0x13;
constexpr int16_t kVgaWidth = 320;
constexpr int16_t kVgaHeight = 200;
constexpr uint32_t kVgaWindow = 0xA0000;
constexpr int32_t kWindowBytes = 0x10000;
constexpr uint16_t kVbeOk = 0x004F;
constexpr uint16_t kLinearFrameBuffer = 0x4000;
constexpr uint32_t kModeInfoBytes = 256;
constexpr uint8_t kRetraceBit = 0x08;

XVideoScreen InitialScreen() {
    XVideoScreen s{};
    s.width = kVgaWidth;
    s.height = kVgaHeight;
    s.bytesPerLine = kVgaWidth;
    s.rect = XRect{0, 0, kVgaHeight, kVgaWidth};
    return s;
}

XVideoScreen xvideo = InitialScreen();

// A rectangle in 32 bits, so that placing one far across the 16-bit range
// cannot wrap.
struct Span {
    int32_t left, top, right, bottom;
    bool empty() const { return left >= right || top >= bottom; }
};

Span SpanOf(const XRect& r) { return Span{r.left, r.top, r.right, r.bottom}; }

Span Intersect(const Span& a, const Span& b) {
    return Span{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool Contains(const Span& outer, const Span& inner) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom && inner.left <= inner.right && inner.top <= inner.bottom;
}

Span WholeBitmap(const XBitmap& bm) { return Span{0, 0, bm.width, bm.height}; }

bool Present(const void* p) {
    XLIB_CHECK("XVIDEO", XERR_POINTER, p != nullptr, 1);
    return p != nullptr;
}

// A bitmap whose pixel area does not lie inside its handle is never touched
// (check 7).
bool PixelsInHandle(const XBitmap& bm) {
    XLIB_CHECK("XVIDEO", XERR_HANDLE, bm.data != 0, 1);
    if (bm.data == 0) return false;
    const int64_t end = static_cast<int64_t>(bm.offset) + static_cast<int64_t>(bm.width) * bm.height;
    const bool fits = bm.offset >= 0 && bm.width >= 0 && bm.height >= 0 && end <= XMemHdlSize(bm.data);
    XLIB_CHECK("XVIDEO", XERR_BOUNDS, fits, 1);
    return fits;
}

// ------------------------------------------------------------------ BIOS calls

void BiosSetMode(uint8_t mode) {
    pc::Regs regs;
    regs.setAx(mode);
    pc::int86(0x10, regs);
}

// Interrupt n in real mode through DPMI 0300h with the module's registers,
// which the caller filled after clearing them.
bool RealModeInterrupt(uint8_t n) {
    pc::Regs regs;
    regs.setAx(0x0300);
    regs.setBl(n);
    regs.ptr = &xvideo.realMode;
    pc::int86(0x31, regs);
    return !regs.carry();
}

pc::RealModeCall& FreshRealMode() {
    xvideo.realMode = pc::RealModeCall{};
    return xvideo.realMode;
}

// A VBE function with ES:DI at a block of DOS memory; its answer in AX, or
// 0 when the real-mode call itself failed.
uint16_t VbeBufferCall(uint16_t function, uint16_t cx, uint32_t address) {
    pc::RealModeCall& rm = FreshRealMode();
    rm.eax = function;
    rm.ecx = cx;
    rm.es = static_cast<uint16_t>((address / 16) & 0xF000);
    rm.edi = address & 0xFFFF;
    if (!RealModeInterrupt(0x10)) return 0;
    return static_cast<uint16_t>(rm.eax & 0xFFFF);
}

// The controller information counts only with the full answer 004Fh; the
// mode set and the mode information are taken as done when AL is 4Fh.
bool VbeAnswered(uint16_t ax) { return (ax & 0xFF) == (kVbeOk & 0xFF); }

void TakeVgaDefaults() {
    xvideo.vbeModeActive = 0;
    xvideo.width = kVgaWidth;
    xvideo.height = kVgaHeight;
    xvideo.bytesPerLine = kVgaWidth;
}

void DecodeModeInfo(XVideoModeInfo& info) {
    const uint8_t* b = info.raw;
    const auto word = [b](int32_t at) { return XFileBufGetWord(b, &at); };
    info.winAAttributes = b[2];
    info.winBAttributes = b[3];
    info.winGranularity = word(4);
    info.winASegment = word(8);
    info.winBSegment = word(10);
    info.bytesPerScanLine = word(16);
    info.xResolution = word(18);
    info.yResolution = word(20);
}

// A screen the library can address: sizes that fit its 16-bit rectangles
// and scan lines that hold a whole row.
bool Addressable(const XVideoModeInfo& info) {
    constexpr uint16_t kMax = 0x7FFF;
    return info.xResolution >= 1 && info.xResolution <= kMax && info.yResolution >= 1 &&
           info.yResolution <= kMax && info.bytesPerScanLine >= info.xResolution && info.bytesPerScanLine <= kMax;
}

// 4F01h for the mode into the module's copy; true when it was read.
bool ReadModeInfo(uint16_t mode) {
    uint32_t block = XVideoDosAlloc(kModeInfoBytes);
    if (block == 0) return false;
    bool read = false;
    const uint8_t* buffer = pc::linear(block, kModeInfoBytes);
    if (buffer != nullptr && VbeAnswered(VbeBufferCall(0x4F01, mode, block))) {
        XVideoModeInfo info{};
        std::memcpy(info.raw, buffer, kModeInfoBytes);
        DecodeModeInfo(info);
        if (Addressable(info)) {
            xvideo.modeInfo = info;
            read = true;
        }
    }
    XVideoDosFree(&block);
    return read;
}

// ------------------------------------------------------------------ banked access

struct Window {
    uint8_t number;
    uint8_t* base;
    int32_t bankSize;
};

// The window a transfer goes through: in a VBE mode window A when it is
// supported and allows the direction, else window B when it does; nothing
// when neither does.
bool ChooseWindow(int16_t direction, Window& window) {
    if (xvideo.vbeModeActive == 0) {
        window = Window{XVIDEO_WINDOW_A, pc::linear(kVgaWindow, kWindowBytes), kWindowBytes};
        return window.base != nullptr;
    }
    const XVideoModeInfo& info = xvideo.modeInfo;
    const uint8_t need = direction != XVIDEO_READ ? 0x05 : 0x03;
    uint16_t segment = 0;
    if ((info.winAAttributes & need) == need) {
        window.number = XVIDEO_WINDOW_A;
        segment = info.winASegment;
    } else if ((info.winBAttributes & need) == need) {
        window.number = XVIDEO_WINDOW_B;
        segment = info.winBSegment;
    } else {
        return false;
    }
    // A granularity of 0 counts as 64 KB; a bank never reaches past the window.
    const int32_t granularity = info.winGranularity == 0 ? 64 : std::min<int32_t>(info.winGranularity, 64);
    window.bankSize = granularity * 1024;
    window.base = pc::linear(static_cast<uint32_t>(segment) * 16, kWindowBytes);
    return window.base != nullptr;
}

// The rows a banked row loop touches in a bank: from `first` on, `count`
// of them (what is left of the rectangle, of which the bank holds the first
// part, or fewer).
struct TouchedRows {
    int32_t first;
    int32_t count;
};

// Every row of the rectangle from `row` on.
struct AllRows {
    TouchedRows operator()(int32_t row, int32_t, int32_t rows) const { return TouchedRows{row, rows - row}; }
};

// Selects a bank for the runs of a banked row loop, telling the card first
// which bytes of its window they touch: the rows `touched` gives for the
// bank, those from `row` up to `end` (the first row that begins past the
// bank), cut to the bank (every byte of them written when `writesAll`).
template <typename Touched>
void SelectRowsBank(const Window& window, uint16_t bank, int32_t screenX, int32_t screenY, int32_t width,
                    int32_t row, int32_t rows, bool writesAll, const Touched& touched) {
    if (xvideo.vbeModeActive != 0) {
        const int64_t pitch = xvideo.bytesPerLine;
        const int64_t bankEnd = (int64_t{bank} + 1) * window.bankSize;
        const int64_t end = std::min<int64_t>(rows, (bankEnd - screenX + pitch - 1) / pitch - screenY);
        const TouchedRows t = touched(row, static_cast<int32_t>(std::max<int64_t>(end, row)), rows);
        const int64_t offset = (int64_t{screenY} + t.first) * pitch + screenX - int64_t{bank} * window.bankSize;
        pc::windowRows(window.number, static_cast<int32_t>(std::clamp<int64_t>(offset, INT32_MIN, INT32_MAX)),
                       static_cast<uint32_t>(width), static_cast<uint32_t>(pitch), static_cast<uint32_t>(t.count),
                       static_cast<uint32_t>(window.bankSize), writesAll);
    }
    XVideoSetBank(window.number, bank);
}

// The banked row loop: `rows` rows of `width` bytes at (screenX, screenY),
// handed to `run` in runs that each lie inside one bank, as (screen address,
// column and row of the run within the rectangle, run width, run rows).
// `writesAll`: the runs write every byte of their rows and read none;
// `touched` narrows the rows the runs touch in each bank (AllRows).
template <typename Run, typename Touched = AllRows>
bool BankedRows(int32_t screenX, int32_t screenY, int32_t width, int32_t rows, int16_t direction, bool writesAll,
                Run run, const Touched& touched = AllRows{}) {
    Window window{};
    if (!ChooseWindow(direction, window)) return false;
    const int64_t pitch = xvideo.bytesPerLine;
    const int64_t bankSize = window.bankSize;
    if (pitch < 1 || pitch > bankSize) return false;

    const int64_t start = screenY * pitch;
    uint16_t bank = static_cast<uint16_t>(start / bankSize);
    int64_t within = start % bankSize;  // the next row's start inside the bank
    SelectRowsBank(window, bank, screenX, screenY, width, 0, rows, writesAll, touched);
    int32_t row = 0;
    while (row < rows) {
        const int64_t whole = (bankSize - within) / pitch;
        const int32_t left = rows - row;
        if (whole >= left) {
            run(window.base + within + screenX, 0, row, width, left);
            break;
        }
        if (whole > 0) {
            run(window.base + within + screenX, 0, row, width, static_cast<int32_t>(whole));
            row += static_cast<int32_t>(whole);
            within += whole * pitch;
        }
        // The bank ends `boundary` bytes into the next row.
        const int64_t boundary = bankSize - within;
        ++bank;
        if (boundary == 0) {
            SelectRowsBank(window, bank, screenX, screenY, width, row, rows, writesAll, touched);
            within = 0;
            continue;
        }
        if (screenX < boundary) {
            const int64_t before = std::min<int64_t>(width, boundary - screenX);
            run(window.base + within + screenX, 0, row, static_cast<int32_t>(before), 1);
        }
        SelectRowsBank(window, bank, screenX, screenY, width, row, rows, writesAll, touched);
        if (screenX + width > boundary) {
            const int64_t from = std::max<int64_t>(screenX, boundary);
            run(window.base + (from - boundary), static_cast<int32_t>(from - screenX), row,
                static_cast<int32_t>(screenX + width - from), 1);
        }
        ++row;
        within = pitch - boundary;
    }
    XVideoSetBank(window.number, 0);
    return true;
}

// The checks of a row loop: the rectangle inside the bitmap, its place
// inside the screen, the pixels inside their handle.
bool RowsAllowed(const XBitmap& bm, const Span& r, int32_t screenX, int32_t screenY) {
    const Span placed{screenX, screenY, screenX + (r.right - r.left), screenY + (r.bottom - r.top)};
    const bool inside = Contains(WholeBitmap(bm), r) && Contains(SpanOf(xvideo.rect), placed);
    XLIB_CHECK("XVIDEO", XERR_BOUNDS, inside, 1);
    return inside && PixelsInHandle(bm);
}

std::ptrdiff_t PixelOffset(const XBitmap& bm, int32_t x, int32_t y) {
    return static_cast<std::ptrdiff_t>(y) * bm.width + x;
}

// The clip step: r is clipped to the bitmap's clip, placed so that its
// top-left corner lands at (screenX, screenY), clipped to the screen and
// shrunk by what the screen took. False when nothing is left.
bool ClipToScreen(const XBitmap& bm, const Span& r, int32_t screenX, int32_t screenY, XRect& from, int16_t& toX,
                  int16_t& toY) {
    const Span clipped = Intersect(Intersect(r, SpanOf(bm.clip)), WholeBitmap(bm));
    if (clipped.empty()) return false;
    const int32_t dx = screenX - r.left;
    const int32_t dy = screenY - r.top;
    const Span placed{clipped.left + dx, clipped.top + dy, clipped.right + dx, clipped.bottom + dy};
    const Span shown = Intersect(placed, SpanOf(xvideo.rect));
    if (shown.empty()) return false;
    // Both lie inside 16-bit rectangles now.
    from = XRect{static_cast<int16_t>(clipped.top + (shown.top - placed.top)),
                 static_cast<int16_t>(clipped.left + (shown.left - placed.left)),
                 static_cast<int16_t>(clipped.bottom - (placed.bottom - shown.bottom)),
                 static_cast<int16_t>(clipped.right - (placed.right - shown.right))};
    toX = static_cast<int16_t>(shown.left);
    toY = static_cast<int16_t>(shown.top);
    return true;
}

int16_t Transfer(XBitmap* bm, const Span& r, int32_t screenX, int32_t screenY, int16_t direction) {
    if (!Present(bm)) return 0;
    XRect from{};
    int16_t x = 0, y = 0;
    if (!ClipToScreen(*bm, r, screenX, screenY, from, x, y)) return 0;
    return XVideoTransferRows(bm, &from, x, y, direction);
}

bool SameSize(const XBitmap& image, const XBitmap& shadow) {
    const bool same = image.width == shadow.width && image.height == shadow.height;
    XLIB_CHECK("XVIDEO", XERR_BOUNDS, same, 1);
    return same;
}

}  // namespace

// ------------------------------------------------------------------ modes

int16_t XVideoInit(uint16_t mode) {
    pc::Regs regs;
    regs.setAh(0x0F);
    pc::int86(0x10, regs);
    xvideo.savedMode = regs.al();

    xvideo.vbePresent = 0;
    uint32_t block = XVideoDosAlloc(kModeInfoBytes);
    if (block != 0) {
        if (VbeBufferCall(0x4F00, 0, block) == kVbeOk) xvideo.vbePresent = 1;
        XVideoDosFree(&block);
    }
    return XVideoSetMode(mode);
}

void XVideoRestoreMode() { BiosSetMode(static_cast<uint8_t>(xvideo.savedMode)); }

int16_t XVideoSetMode(uint16_t mode) { return XVideoSetModeEx(mode, 0); }

int16_t XVideoSetModeEx(uint16_t mode, int16_t linearFlag) {
    int16_t result = 0;
    if (xvideo.vbePresent == 0 || mode == kVgaMode) {
        BiosSetMode(kVgaMode);
        TakeVgaDefaults();
    } else {
        pc::Regs regs;
        regs.setAx(0x4F02);
        regs.setBx(static_cast<uint16_t>(linearFlag != 0 ? mode | kLinearFrameBuffer : mode));
        pc::int86(0x10, regs);
        if (!VbeAnswered(regs.ax())) {
            // Refused: no mode was set, and none is set here.
            TakeVgaDefaults();
        } else if (ReadModeInfo(mode)) {
            xvideo.vbeModeActive = 1;
            xvideo.width = static_cast<int16_t>(xvideo.modeInfo.xResolution);
            xvideo.height = static_cast<int16_t>(xvideo.modeInfo.yResolution);
            xvideo.bytesPerLine = static_cast<int16_t>(xvideo.modeInfo.bytesPerScanLine);
            result = 1;
        } else {
            // The mode is set but cannot be addressed without its
            // information: back to the mode the defaults describe.
            BiosSetMode(kVgaMode);
            TakeVgaDefaults();
        }
    }
    xvideo.rect = XRect{0, 0, xvideo.height, xvideo.width};
    XIoSetBounds(&xvideo.rect);
    return result;
}

const XVideoModeInfo* XVideoGetModeInfo() { return &xvideo.modeInfo; }

const XVideoScreen* XVideoGetScreen() { return &xvideo; }

void XVideoSetBank(uint8_t window, uint16_t bank) {
    if (xvideo.vbeModeActive == 0) return;
    pc::Regs regs;
    regs.setAx(0x4F05);
    regs.setBx(window);
    regs.setDx(bank);
    pc::int86(0x10, regs);
}

// ------------------------------------------------------------------ DAC

void XVideoWaitRetrace() {
    while ((pc::inp(0x3DA) & kRetraceBit) != 0) {
    }
    while ((pc::inp(0x3DA) & kRetraceBit) == 0) {
    }
}

void XVideoSetDac(int16_t, int16_t first, int16_t count, const uint8_t* colours) {
    if (count <= 0 || !Present(colours)) return;
    XVideoWaitRetrace();
    // The timer callback writes the DAC too (the flight's colour blink):
    // with interrupts on it could move the write index in the middle of the
    // upload, and the rest of the colours would land on the wrong entries.
    const bool interrupts = pc::interruptsEnabled();
    pc::disable();
    pc::outp(0x3C8, static_cast<uint8_t>(first));
    const int32_t bytes = static_cast<int32_t>(count) * 3;
    for (int32_t i = 0; i < bytes; ++i) pc::outp(0x3C9, colours[i]);
    if (interrupts) pc::enable();
}

// ------------------------------------------------------------------ rectangles

int16_t XVideoShowRect(XBitmap* bm, const XRect* r, int16_t x, int16_t y) {
    if (!Present(r)) return 0;
    return Transfer(bm, SpanOf(*r), x, y, XVIDEO_WRITE);
}

int16_t XVideoShowBitmap(XBitmap* bm, int16_t x, int16_t y) {
    if (!Present(bm)) return 0;
    const XRect& clip = bm->clip;
    return Transfer(bm, SpanOf(clip), x - clip.left, y - clip.top, XVIDEO_WRITE);
}

int16_t XVideoGrabRect(XBitmap* bm, const XRect* screenRect, int16_t x, int16_t y) {
    if (!Present(screenRect)) return 0;
    const XRect& s = *screenRect;
    const Span r{x, y, x + (s.right - s.left), y + (s.bottom - s.top)};
    return Transfer(bm, r, s.left, s.top, XVIDEO_READ);
}

int16_t XVideoTransferRect(XBitmap* bm, const XRect* bitmapRect, int16_t screenX, int16_t screenY,
                           int16_t direction) {
    if (!Present(bitmapRect)) return 0;
    return Transfer(bm, SpanOf(*bitmapRect), screenX, screenY, direction);
}

int16_t XVideoTransferRows(XBitmap* bm, const XRect* bitmapRect, int16_t screenX, int16_t screenY,
                           int16_t direction) {
    if (!Present(bm) || !Present(bitmapRect)) return 0;
    const Span r = SpanOf(*bitmapRect);
    if (!RowsAllowed(*bm, r, screenX, screenY) || r.empty()) return 0;
    uint8_t* pixels = XBmLock(bm);
    if (pixels == nullptr) return 0;
    uint8_t* first = pixels + PixelOffset(*bm, r.left, r.top);
    const int32_t pitch = xvideo.bytesPerLine;
    const bool writesAll = direction != XVIDEO_READ && bm->transparent == 0;
    const bool copied = BankedRows(
        screenX, screenY, r.right - r.left, r.bottom - r.top, direction, writesAll,
        [&](uint8_t* screen, int32_t column, int32_t row, int32_t width, int32_t rows) {
            XVideoCopyRows(bm, screen, first + PixelOffset(*bm, column, row), pitch, bm->width, width, rows,
                           direction);
        });
    XBmUnlock(bm);
    return copied ? 1 : 0;
}

void XVideoCopyRows(const XBitmap* bm, uint8_t* screen, uint8_t* bitmap, int32_t bytesPerLine, int32_t bitmapWidth,
                    int32_t rowWidth, int32_t rows, int16_t direction) {
    if (!Present(bm)) return;
    const bool writing = direction != XVIDEO_READ;
    const uint8_t* source = writing ? bitmap : screen;
    uint8_t* destination = writing ? screen : bitmap;
    const int32_t sourceStride = writing ? bitmapWidth : bytesPerLine;
    const int32_t destinationStride = writing ? bytesPerLine : bitmapWidth;
    if (bm->transparent != 0) {
        XBlitCopyTransparent(rowWidth, rows, sourceStride, destinationStride, source, destination);
    } else {
        XBlitCopy(rowWidth, rows, sourceStride, destinationStride, source, destination);
    }
}

// ------------------------------------------------------------------ changed bytes

int16_t XVideoShowChanged(XBitmap* image, XBitmap* shadow, const XRect* r, int16_t x, int16_t y) {
    return XVideoShowChangedRect(image, shadow, r, x, y);
}

int16_t XVideoShowChangedRect(XBitmap* image, XBitmap* shadow, const XRect* r, int16_t x, int16_t y) {
    if (!Present(image) || !Present(shadow) || !Present(r)) return 0;
    if (!SameSize(*image, *shadow)) return 0;
    XRect from{};
    int16_t toX = 0, toY = 0;
    if (!ClipToScreen(*image, SpanOf(*r), x, y, from, toX, toY)) return 0;
    return XVideoShowChangedRows(image, shadow, &from, toX, toY);
}

int16_t XVideoShowChangedRows(XBitmap* image, XBitmap* shadow, const XRect* imageRect, int16_t screenX,
                              int16_t screenY) {
    if (!Present(image) || !Present(shadow) || !Present(imageRect)) return 0;
    const Span r = SpanOf(*imageRect);
    if (!SameSize(*image, *shadow) || !RowsAllowed(*image, r, screenX, screenY) || !PixelsInHandle(*shadow) ||
        r.empty())
        return 0;
    uint8_t* imagePixels = XBmLock(image);
    if (imagePixels == nullptr) return 0;
    uint8_t* shadowPixels = XBmLock(shadow);
    if (shadowPixels == nullptr) {
        XBmUnlock(image);
        return 0;
    }
    const std::ptrdiff_t first = PixelOffset(*image, r.left, r.top);
    const int32_t pitch = xvideo.bytesPerLine;
    const int32_t width = r.right - r.left;
    // In each bank only the rows where image and shadow differ are written.
    const auto changedRows = [&](int32_t row, int32_t end, int32_t) {
        const auto differs = [&](int32_t y) {
            const std::ptrdiff_t at = first + PixelOffset(*image, 0, y);
            return std::memcmp(imagePixels + at, shadowPixels + at, static_cast<size_t>(width)) != 0;
        };
        int32_t from = row, to = end;
        while (from < to && !differs(from)) ++from;
        while (to > from && !differs(to - 1)) --to;
        return TouchedRows{from, to - from};
    };
    const bool copied = BankedRows(
        screenX, screenY, width, r.bottom - r.top, XVIDEO_WRITE, false,
        [&](uint8_t* screen, int32_t column, int32_t row, int32_t runWidth, int32_t rows) {
            const std::ptrdiff_t at = first + PixelOffset(*image, column, row);
            XBlitSetChangedScreen(screen, pitch);
            XBlitCopyChanged(rows, image->width, runWidth, imagePixels + at, shadowPixels + at);
        },
        changedRows);
    XBmUnlock(shadow);
    XBmUnlock(image);
    return copied ? 1 : 0;
}

// ------------------------------------------------------------------ DOS memory

uint32_t XVideoDosAlloc(int32_t bytes) {
    const int64_t paragraphs = (static_cast<int64_t>(bytes) + 15) / 16;
    if (bytes <= 0 || paragraphs > 0xFFFF) return 0;
    pc::RealModeCall& rm = FreshRealMode();
    rm.eax = 0x4800;
    rm.ebx = static_cast<uint32_t>(paragraphs);
    if (!RealModeInterrupt(0x21) || (rm.flags & 1) != 0) return 0;
    return (rm.eax & 0xFFFF) * 16u;
}

void XVideoDosFree(const uint32_t* address) {
    if (address == nullptr || *address == 0) return;
    pc::RealModeCall& rm = FreshRealMode();
    rm.eax = 0x4900;
    rm.es = static_cast<uint16_t>(*address / 16);
    RealModeInterrupt(0x21);
}

void XVideoResetState() { xvideo = InitialScreen(); }
