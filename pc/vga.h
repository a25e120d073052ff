// The VGA/VESA display: video memory behind the windows at 0xA0000, the
// DAC, the input status register with its retrace, the CRTC, and the video
// BIOS (int 10h) with the VBE functions.
//
// Video memory is its own array. The windows the program sees are ordinary
// buffers in low memory at their segments (window A at 0xA000; window B at
// 0xB000 when the card is switched to a read-only window A). A writable
// window holds the bytes of video memory at its bank position itself: what
// the program writes there stays in the window until the window moves (a
// bank change to another position, a mode set) or the host looks at video
// memory (`syncWindows`, `memory()`), and then goes to video memory at the
// window's position. A bank change copies the window out and the new bank
// in, nothing more; a change to the position the window has already costs
// nothing. A window that is not writable is loaded anew with its bank's
// bytes at every bank change, mode set and sync (what the program wrote
// there is lost). Mode 13h maps video memory offset 0 at 0xA0000; a text
// mode maps no window.
//
// A program may say which rows of a window it touches until its next bank
// call (pc::windowRows; several hints before one bank call add up, and
// pc::windowBytes gives single bytes). The bank call that takes such a hint copies only
// those rows in (none when every byte will be written). When the rows are
// few, the window stays where it is: its own bytes under the rows go out
// to video memory first, and the next bank call copies the rows out to
// their bank and the window's own bytes back in (unless the next hinted
// bank call names the very same rows: then they go out to their bank and
// come in from the next one, and the window's own bytes stay put
// meanwhile). Otherwise the window goes
// out whole and moves, holding only the hinted rows of its new bank; from
// then on each hinted bank call copies out only the rows of the last hint,
// until a bank call without a hint loads the window whole. Anything else
// that looks at the window meanwhile (a sync, a mode set, an interrupt)
// first gives it its bank's bytes whole, and so does pc::windowWhole, by
// which a program ends a hinted period without a bank call. A bank call
// that fails drops the hint given for it.
//
// The host may write video memory through `memory()` between two calls of
// `syncWindows`: the first sync brings video memory up to date, the second
// loads the windows with what the host wrote, keeping the bytes the program
// wrote to a window meanwhile.
//
// Modes: 03h (80x25 text, the cells of pc/textscreen.h shown as a 720x400
// screen; a mode set clears them as it clears video memory) and 13h
// (320x200) through 00h or 4F02h; the VBE modes 100h (640x400), 101h
// (640x480), 103h (800x600) and 105h (1024x768), 8 bits per pixel,
// packed pixel, banked windows only (no linear frame buffer).
//
// VBE results: AX = 004Fh on success, 014Fh on failure; a card without VBE
// leaves AX untouched (AL is not 4Fh). A refused mode set (4F02h) or mode
// information (4F01h) answers `VgaOptions::refusalAx`: by default 0100h, a
// card that turns the request down outright (AL is not 4Fh); 014Fh is the
// card that reports the function supported but failed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/clock.h"
#include "pc/pc.h"
#include "pc/textscreen.h"

namespace pc {

class Machine;

// Switches for tests and odd cards; read at every call, set them before
// the mode set they should affect.
struct VgaOptions {
    bool vbe = true;               // the BIOS answers the VBE functions
    bool refuseSetMode = false;    // 4F02h fails
    bool failModeInfo = false;     // 4F01h fails
    uint16_t refusalAx = 0x0100;   // what a refused 4F01h or 4F02h answers in AX
    bool windowAReadOnly = false;  // window A readable only, window B writable at 0xB000
    uint16_t granularityKb = 64;   // window granularity: 64 or 4
    bool ignoreHints = false;      // pc::windowRows and pc::windowBytes are not taken (tests compare)
};

struct VgaCounters {
    uint64_t modeSets = 0;      // successful mode sets (00h and 4F02h)
    uint64_t bankCalls = 0;     // 4F05h calls of any kind
    uint64_t dacWrites = 0;     // bytes written to the DAC data port 0x3C9
    uint64_t statusReads = 0;   // reads of the input status port 0x3DA
    uint64_t retraceWaits = 0;  // reads of 0x3DA that found bit 3 set after one that found it clear
    uint64_t retraces = 0;      // retrace starts the clock has passed (machine updates seen)
};

// The part of a window a program says it touches between two bank calls
// (pc::windowRows).
struct VgaRows {
    int32_t offset = 0;  // of the first row in the window; negative when it began in the bank before
    uint32_t width = 0;
    uint32_t pitch = 0;
    uint32_t count = 0;
    uint32_t limit = 0;  // rows are cut to the window's first `limit` bytes
    bool whole = false;  // every byte written, none read
};

class Vga {
public:
    static constexpr uint32_t kMemorySize = 1u << 20;
    static constexpr uint32_t kWindowSize = 0x10000;
    static constexpr int64_t kRefreshHz = 70;
    // The vertical retrace lasts a twentieth of the frame.
    static constexpr int64_t kRetraceNanos = kNanosPerSecond / kRefreshHz / 20;
    // A scan line of the 449-line frame; display enable is off in its last fifth.
    static constexpr int64_t kLineNanos = kNanosPerSecond / kRefreshHz / 449;

    explicit Vga(Machine& machine);
    uint8_t inp(uint16_t port);
    void outp(uint16_t port, uint8_t value);
    void int10(Regs& regs);
    // The next retrace start while a back end is set (the presentation
    // points); otherwise never.
    int64_t nextEvent() const;
    void update(int64_t now);

    VgaOptions options;
    VgaCounters counters;

    // ---- what the screen shows (capture, back ends, tests)
    uint16_t mode() const { return mode_; }  // 0x03, 0x13 or a VBE mode number
    bool textMode() const { return mode_ == 0x03; }
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    uint32_t pitch() const { return pitch_; }  // displayed bytes per scan line
    // Writable access: from here to the next sync, the bytes a writable
    // window differs in from what it holds now count as the program's.
    uint8_t* memory();
    const uint8_t* memory() const { return memory_.data(); }
    // The cells of the text mode (kept, not shown, in a graphics mode).
    TextScreen& text() { return text_; }
    const TextScreen& text() const { return text_; }
    // The program's standard output: written to the text screen while a
    // text mode is set, and nowhere else.
    void writeText(const char* data, size_t n);
    // Whether the program wrote to the text screen since the last mode set
    // (or since power-on): what a window keeps showing when the program
    // ends there.
    bool textWritten() const { return textWritten_; }
    // 256 entries of red, green, blue, 6 bits each.
    const uint8_t* dac() const { return dac_; }
    // Window positions in bytes of video memory (0 = A, 1 = B).
    uint32_t windowPosition(int window) const { return position_[window & 1]; }
    // Brings video memory and the windows in step (see above).
    void syncWindows();
    // The rows the program will touch through a window from its next bank
    // call to the one after (pc::windowRows); hints before one bank call
    // add up.
    void hintRows(int window, const VgaRows& rows);
    // The program will touch the window anywhere until its next bank call
    // (pc::windowWhole): the window shows its bank whole.
    void wholeWindow(int window);
    // An interrupt handler is about to run: a hint not yet used is dropped,
    // and the window shows its bank whole again.
    void interrupted();

    // Retrace timing on the machine's clock.
    static int64_t frameStart(int64_t frame);
    static int64_t frameOf(int64_t time);
    static bool inRetrace(int64_t time);

private:
    struct Mapped {
        uint16_t segment;
        uint32_t position;
        bool readable;
        bool writable;
    };

    void setMode(uint16_t mode, bool clear);
    void vbe(Regs& regs);
    void vbeControllerInfo(Regs& regs);
    void vbeModeInfo(Regs& regs);
    void vbeSetMode(Regs& regs);
    void vbeWindow(Regs& regs);
    void vbeScanLine(Regs& regs);
    bool vbeModeActive() const { return mode_ >= 0x100; }
    uint8_t windowAttributes(int window) const;
    uint16_t windowSegment(int window) const;
    uint32_t granularity() const;
    bool setPitch(uint32_t pitch);
    uint8_t* buffer(Regs& regs, uint32_t length);
    void placeWindows();
    void flushWindow(int i);
    void flushWindows();
    void loadWindow(int i);
    void loadWindows();
    void moveWindow(int window, uint32_t position);
    using Pieces = std::vector<VgaRows>;
    static bool rowsPay(const Pieces& rows);
    void endRows();
    void endHeld();
    void hold(const Pieces& rows);
    void settle();
    template <typename Piece>
    static void forRows(const Pieces& rows, Piece piece);
    void rowsOut(const Pieces& rows, uint32_t position);
    void rowsIn(const Pieces& rows, uint32_t position, bool skipWhole);
    uint8_t status();
    void writeRom();

    Machine& machine_;
    std::vector<uint8_t> memory_;
    TextScreen text_;
    bool textWritten_ = false;
    uint16_t mode_ = 0x03;
    int32_t width_ = 720;
    int32_t height_ = 400;
    uint32_t pitch_ = 320;
    uint32_t position_[2] = {0, 0};
    Mapped mapped_[2] = {};
    int mappedCount_ = 0;
    // Set by the writable memory(): the writable windows' bytes at that
    // moment, so that a flush gives video memory only what the program
    // changed since.
    bool hostWrites_ = false;
    std::vector<uint8_t> snapshot_[2];
    // A hint for each window's next bank call; while `rowsMapped_`, the one
    // writable window holds the bytes at its mapped position but for the
    // hinted rows `rows_`, which hold those of the bank at `rowsBank_` (the
    // window's position as the program set it).
    bool hinted_[2] = {false, false};
    Pieces hint_[2];
    bool rowsMapped_ = false;
    uint32_t rowsBank_ = 0;
    Pieces rows_;
    // While `partial_`, the one writable window holds the bytes of its bank
    // (its mapped position, the one the program set) only in the hinted rows
    // `held_`; elsewhere it holds nothing of use until it is loaded whole.
    bool partial_ = false;
    Pieces held_;

    uint8_t dac_[768] = {};
    uint8_t dacWriteIndex_ = 0;
    uint8_t dacReadIndex_ = 0;
    int dacWriteComponent_ = 0;
    int dacReadComponent_ = 0;
    uint8_t dacLatch_[3] = {};
    bool dacReading_ = false;

    uint8_t crtcIndex_ = 0;
    uint8_t crtc_[256] = {};

    int lastStatusRetrace_ = -1;  // bit 3 at the last status read: -1 none yet
    int64_t lastFrame_ = 0;
};

}  // namespace pc
