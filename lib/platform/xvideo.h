// XVIDEO: the display mode and the physical screen.
//
// Remembers the BIOS mode the program started in, finds out whether a VESA
// BIOS (VBE) is present, sets the 256-colour mode (13h, or a VBE mode such
// as 101h), uploads DAC entries in step with the vertical retrace and copies
// rectangles between bitmaps and the screen. In a VBE mode the screen is
// reached through a window into video memory that moves from bank to bank
// as a copy goes down the screen: every copy is split at bank boundaries,
// including a scan line that crosses one.
//
// VBE calls count as successful only when they answer AX = 004Fh. BIOS
// calls that need a buffer go through DPMI 0300h with a block of DOS memory.
// Without an active VBE mode the screen is 320x200, 320 bytes per line,
// behind the window at 0xA0000.
#pragma once

#include <cstdint>

#include "lib/platform/xbm.h"
#include "lib/platform/xrect.h"
#include "pc/pc.h"

// The VBE ModeInfoBlock of the active VBE mode: the 256 bytes as the BIOS
// gave them and the fields the library uses, read little-endian from them.
struct XVideoModeInfo {
    uint8_t raw[256];
    uint8_t winAAttributes;     // offset 2: bit 0 supported, bit 1 readable, bit 2 writable
    uint8_t winBAttributes;     // offset 3
    uint16_t winGranularity;    // offset 4, KB
    uint16_t winASegment;       // offset 8
    uint16_t winBSegment;       // offset 10
    uint16_t bytesPerScanLine;  // offset 16
    uint16_t xResolution;       // offset 18
    uint16_t yResolution;       // offset 20
};

// The module's state.
struct XVideoScreen {
    uint16_t savedMode;      // BIOS mode at XVideoInit (int 10h 0Fh, AL)
    int16_t vbePresent;      // 4F00h answered 004Fh at XVideoInit
    int16_t vbeModeActive;   // the last mode set is a VBE mode whose information was read
    int16_t width;
    int16_t height;
    int16_t bytesPerLine;
    XRect rect;              // (0, 0, width, height)
    XVideoModeInfo modeInfo;
    pc::RealModeCall realMode;  // registers of the DPMI real-mode calls
};

// Window numbers of XVideoSetBank.
constexpr uint8_t XVIDEO_WINDOW_A = 0;
constexpr uint8_t XVIDEO_WINDOW_B = 1;

// Transfer directions.
constexpr int16_t XVIDEO_READ = 0;
constexpr int16_t XVIDEO_WRITE = 1;

// Saves the current BIOS mode, looks for VBE (4F00h through DPMI with 256
// bytes of DOS memory; without DOS memory VBE counts as absent), then sets
// the mode; returns XVideoSetMode's answer.
int16_t XVideoInit(uint16_t mode);
// Sets the mode saved by XVideoInit again (int 10h 00h).
void XVideoRestoreMode();
int16_t XVideoSetMode(uint16_t mode);
// 1 only when a VBE mode was set and its mode information read. Mode 13h,
// or any mode without VBE, sets 13h; a VBE mode goes through 4F02h (bit 14
// asks for the linear frame buffer when `linearFlag` is set). A refused
// 4F02h sets nothing; when 4F02h works but the mode information cannot be
// read, mode 13h is set again. Both answer 0 with the 320x200 defaults. The
// screen rectangle and the input module's pointer bounds follow the mode.
int16_t XVideoSetModeEx(uint16_t mode, int16_t linearFlag);
const XVideoModeInfo* XVideoGetModeInfo();
const XVideoScreen* XVideoGetScreen();

// 4F05h: the window (0 A, 1 B) at `bank` granularity units; nothing unless
// a VBE mode is active.
void XVideoSetBank(uint8_t window, uint16_t bank);

// Waits for the start of the next vertical retrace: while one is under
// way, for its end first.
void XVideoWaitRetrace();
// Waits for the start of the next vertical retrace, then uploads `count`
// colours (red, green, blue, 6 bits each) from DAC entry `first` on. A count
// of 0 or less does nothing at all. The first argument is not used.
// Interrupts are held off from the index write to the last colour.
void XVideoSetDac(int16_t unused, int16_t first, int16_t count, const uint8_t* colours);

// Copies the rectangle of the bitmap to the screen with its top-left corner
// at (x, y), clipped to the bitmap's clip and to the screen; 1 when anything
// was copied.
int16_t XVideoShowRect(XBitmap* bm, const XRect* r, int16_t x, int16_t y);
// The bitmap's clip area with the clip's top-left corner at (x - clip left,
// y - clip top).
int16_t XVideoShowBitmap(XBitmap* bm, int16_t x, int16_t y);
// Copies the screen rectangle into the bitmap with its top-left corner at
// (x, y), clipped the same way.
int16_t XVideoGrabRect(XBitmap* bm, const XRect* screenRect, int16_t x, int16_t y);
// The clip step of all three: the bitmap rectangle is clipped to the
// bitmap's clip, placed with its top-left corner at (screenX, screenY),
// clipped to the screen and shrunk by what the screen took.
int16_t XVideoTransferRect(XBitmap* bm, const XRect* bitmapRect, int16_t screenX, int16_t screenY,
                           int16_t direction);
// The banked row loop of a rectangle that lies inside the bitmap and, at
// (screenX, screenY), inside the screen (check 7 otherwise); 1 when copied.
int16_t XVideoTransferRows(XBitmap* bm, const XRect* bitmapRect, int16_t screenX, int16_t screenY,
                           int16_t direction);
// One run of rows: writing copies bitmap to screen, reading screen to
// bitmap; a transparent bitmap skips source bytes of 0.
void XVideoCopyRows(const XBitmap* bm, uint8_t* screen, uint8_t* bitmap, int32_t bytesPerLine, int32_t bitmapWidth,
                    int32_t rowWidth, int32_t rows, int16_t direction);

// Like XVideoShowRect, but writes only the bytes of the image that differ
// from the shadow, and updates the shadow with them. The shadow must have
// the image's width and height (check 7).
int16_t XVideoShowChanged(XBitmap* image, XBitmap* shadow, const XRect* r, int16_t x, int16_t y);
int16_t XVideoShowChangedRect(XBitmap* image, XBitmap* shadow, const XRect* r, int16_t x, int16_t y);
int16_t XVideoShowChangedRows(XBitmap* image, XBitmap* shadow, const XRect* imageRect, int16_t screenX,
                              int16_t screenY);

// DOS memory through DPMI 0300h (int 21h 48h): the block's linear address
// (segment x 16), or 0 when there is none.
uint32_t XVideoDosAlloc(int32_t bytes);
// Frees the block at the address (int 21h 49h); 0 is ignored. The variable
// keeps its value.
void XVideoDosFree(const uint32_t* address);

// Puts the screen record (mode 13h, 320x200) back as the program starts (tests call it first).
void XVideoResetState();
