#include "pc/vga.h"

#include <algorithm>
#include <cstring>

#include "pc/backend.h"
#include "pc/machine.h"

namespace pc {

namespace {

struct VbeMode {
    uint16_t number;
    uint16_t width;
    uint16_t height;
};

constexpr VbeMode kVbeModes[] = {
    {0x100, 640, 400},
    {0x101, 640, 480},
    {0x103, 800, 600},
    {0x105, 1024, 768},
};

const VbeMode* findVbeMode(uint16_t number) {
    for (const VbeMode& m : kVbeModes)
        if (m.number == number) return &m;
    return nullptr;
}

constexpr uint16_t kVbeOk = 0x004F;
constexpr uint16_t kVbeFailed = 0x014F;

// The CRTC offset register counts 8-byte units in the 256-colour modes.
constexpr uint32_t kMaxPitch = 255 * 8;

// The video BIOS's own data (OEM strings, the mode list) at C000:0000,
// where the controller information points.
constexpr uint16_t kRomSegment = 0xC000;
constexpr uint16_t kRomOem = 0x00;
constexpr uint16_t kRomVendor = 0x20;
constexpr uint16_t kRomProduct = 0x40;
constexpr uint16_t kRomRevision = 0x60;
constexpr uint16_t kRomModeList = 0x80;

void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
    put16(p, static_cast<uint16_t>(v));
    put16(p + 2, static_cast<uint16_t>(v >> 16));
}

void putFar(uint8_t* p, uint16_t segment, uint16_t offset) {
    put16(p, offset);
    put16(p + 2, segment);
}

// One row between the window and video memory (never overlapping). Rows of
// a program's rectangles are often short: up to 64 bytes they are copied
// in two overlapping pieces of 32, 16, 8 or 4 bytes rather than by a call.
template <uint32_t N>
void copyEnds(uint8_t* __restrict to, const uint8_t* __restrict from, uint32_t n) {
    uint8_t head[N], tail[N];
    std::memcpy(head, from, N);
    std::memcpy(tail, from + n - N, N);
    std::memcpy(to, head, N);
    std::memcpy(to + n - N, tail, N);
}

void copyRow(uint8_t* __restrict to, const uint8_t* __restrict from, uint32_t n) {
    if (n > 64) {
        std::memcpy(to, from, n);
    } else if (n >= 32) {
        copyEnds<32>(to, from, n);
    } else if (n >= 16) {
        copyEnds<16>(to, from, n);
    } else if (n >= 8) {
        copyEnds<8>(to, from, n);
    } else if (n >= 4) {
        copyEnds<4>(to, from, n);
    } else {
        for (uint32_t k = 0; k < n; ++k) to[k] = from[k];
    }
}

}  // namespace

Vga::Vga(Machine& machine) : machine_(machine), memory_(kMemorySize, 0) {
    crtc_[0x13] = static_cast<uint8_t>(pitch_ / 8);
    writeRom();
}

// ------------------------------------------------------------------ retrace

int64_t Vga::frameOf(int64_t time) { return time * kRefreshHz / kNanosPerSecond; }

int64_t Vga::frameStart(int64_t frame) {
    return (frame * kNanosPerSecond + kRefreshHz - 1) / kRefreshHz;
}

bool Vga::inRetrace(int64_t time) { return time - frameStart(frameOf(time)) < kRetraceNanos; }

int64_t Vga::nextEvent() const {
    if (machine_.backend() == nullptr) return kNever;
    return frameStart(lastFrame_ + 1);
}

void Vga::update(int64_t now) {
    int64_t frame = frameOf(now);
    if (frame <= lastFrame_) return;
    counters.retraces += static_cast<uint64_t>(frame - lastFrame_);
    lastFrame_ = frame;
    if (Backend* backend = machine_.backend()) {
        syncWindows();
        backend->retrace(machine_);
    }
}

uint8_t Vga::status() {
    int64_t t = machine_.now();
    bool retrace = inRetrace(t);
    int64_t phase = (t - frameStart(frameOf(t))) % kLineNanos;
    bool blank = retrace || phase >= kLineNanos * 4 / 5;
    ++counters.statusReads;
    if (retrace && lastStatusRetrace_ == 0) ++counters.retraceWaits;
    lastStatusRetrace_ = retrace ? 1 : 0;
    return static_cast<uint8_t>((retrace ? 0x08 : 0) | (blank ? 0x01 : 0));
}

// ------------------------------------------------------------------ ports

uint8_t Vga::inp(uint16_t port) {
    switch (port) {
    case 0x3C6: return 0xFF;  // pixel mask
    case 0x3C7: return dacReading_ ? 0x03 : 0x00;
    case 0x3C8: return dacWriteIndex_;
    case 0x3C9: {
        uint8_t v = dac_[dacReadIndex_ * 3 + dacReadComponent_];
        if (++dacReadComponent_ == 3) {
            dacReadComponent_ = 0;
            ++dacReadIndex_;
        }
        return v;
    }
    case 0x3D4: return crtcIndex_;
    case 0x3D5: return crtc_[crtcIndex_];
    case 0x3DA: return status();
    default: return 0xFF;
    }
}

void Vga::outp(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x3C7:
        dacReadIndex_ = value;
        dacReadComponent_ = 0;
        dacReading_ = true;
        return;
    case 0x3C8:
        dacWriteIndex_ = value;
        dacWriteComponent_ = 0;
        dacReading_ = false;
        return;
    case 0x3C9:
        ++counters.dacWrites;
        dacLatch_[dacWriteComponent_] = static_cast<uint8_t>(value & 0x3F);
        if (++dacWriteComponent_ == 3) {
            std::memcpy(dac_ + dacWriteIndex_ * 3, dacLatch_, 3);
            dacWriteComponent_ = 0;
            ++dacWriteIndex_;
        }
        return;
    case 0x3D4: crtcIndex_ = value; return;
    case 0x3D5:
        crtc_[crtcIndex_] = value;
        if (crtcIndex_ == 0x13 && !textMode()) pitch_ = uint32_t(value) * 8;
        return;
    default: return;
    }
}

// ------------------------------------------------------------------ windows

uint8_t Vga::windowAttributes(int window) const {
    // Bit 0 supported, bit 1 readable, bit 2 writable.
    if (window == 0) return options.windowAReadOnly ? 0x03 : 0x07;
    return options.windowAReadOnly ? 0x05 : 0x00;
}

uint16_t Vga::windowSegment(int window) const {
    return window == 1 && options.windowAReadOnly ? 0xB000 : 0xA000;
}

uint32_t Vga::granularity() const {
    uint32_t kb = options.granularityKb;
    if (kb == 0 || kb > 64) kb = 64;
    return kb * 1024;
}

uint8_t* Vga::memory() {
    settle();
    if (!hostWrites_) {
        for (int i = 0; i < mappedCount_; ++i) {
            if (!mapped_[i].writable) continue;
            flushWindow(i);
            const uint8_t* window = machine_.linear(uint32_t(mapped_[i].segment) * 16, kWindowSize);
            snapshot_[i].assign(window, window + kWindowSize);
        }
        hostWrites_ = true;
    }
    return memory_.data();
}

void Vga::syncWindows() {
    settle();
    flushWindows();
    loadWindows();
}

void Vga::hintRows(int window, const VgaRows& rows) {
    if (window < 0 || window > 1 || options.ignoreHints) return;
    if (!hinted_[window]) hint_[window].clear();
    hinted_[window] = true;
    hint_[window].push_back(rows);
}

void Vga::wholeWindow(int window) {
    if (window < 0 || window > 1) return;
    settle();
}

void Vga::interrupted() {
    hinted_[0] = hinted_[1] = false;
    settle();
}

// Calls piece(start, length, whole) for each hinted row's part inside the
// window.
template <typename Piece>
void Vga::forRows(const Pieces& pieces, Piece piece) {
    for (const VgaRows& rows : pieces) {
        const int64_t end = std::min<int64_t>(rows.limit, kWindowSize);
        for (uint32_t r = 0; r < rows.count; ++r) {
            const int64_t start = int64_t{rows.offset} + int64_t{r} * rows.pitch;
            if (start >= end) break;
            const int64_t a = std::max<int64_t>(start, 0), b = std::min<int64_t>(start + rows.width, end);
            if (a < b) piece(static_cast<uint32_t>(a), static_cast<uint32_t>(b - a), rows.whole);
        }
    }
}

// The rows' bytes of the writable window to video memory at `position`
// (those past its end are lost).
void Vga::rowsOut(const Pieces& rows, uint32_t position) {
    const uint8_t* window = machine_.linear(uint32_t(mapped_[0].segment) * 16, kWindowSize);
    const uint32_t n = position < kMemorySize ? std::min(kWindowSize, kMemorySize - position) : 0;
    forRows(rows, [&](uint32_t a, uint32_t length, bool) {
        if (a < n) copyRow(memory_.data() + position + a, window + a, std::min(length, n - a));
    });
}

// The rows of the writable window loaded from video memory at `position`
// (FFh past its end), but for those the program writes whole when
// `skipWhole`.
void Vga::rowsIn(const Pieces& rows, uint32_t position, bool skipWhole) {
    uint8_t* window = machine_.linear(uint32_t(mapped_[0].segment) * 16, kWindowSize);
    const uint32_t n = position < kMemorySize ? std::min(kWindowSize, kMemorySize - position) : 0;
    forRows(rows, [&](uint32_t a, uint32_t length, bool whole) {
        if (whole && skipWhole) return;
        const uint32_t inside = a < n ? std::min(length, n - a) : 0;
        copyRow(window + a, memory_.data() + position + a, inside);
        if (inside < length) std::memset(window + a + inside, 0xFF, length - inside);
    });
}

// Whether hinted rows cost less kept beside the window's own bytes than
// moving the window for them. Beside the window, the window's bytes under
// the rows are copied out and back for each bank the program's rows pass
// through; a moved window copies its 64 KB out now and its new bank's
// 64 KB in when the program next leaves its hinted rows. The rows' full
// count (a program hints what is left of its rectangle, of which the bank
// holds the first part) tells how far the rows go on.
bool Vga::rowsPay(const Pieces& rows) {
    uint64_t bytes = 0;
    for (const VgaRows& r : rows) bytes += uint64_t{r.width} * r.count;
    return bytes <= kWindowSize;
}

namespace {

// The same rows of the window (whatever the program does with them).
bool sameRows(const std::vector<VgaRows>& a, const std::vector<VgaRows>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].offset != b[i].offset || a[i].width != b[i].width || a[i].pitch != b[i].pitch ||
            a[i].count != b[i].count || a[i].limit != b[i].limit)
            return false;
    }
    return true;
}

}  // namespace

// Ends hinted rows: they go to video memory at their bank, and the
// window's own bytes come back under them.
void Vga::endRows() {
    if (!rowsMapped_) return;
    rowsMapped_ = false;
    rowsOut(rows_, rowsBank_);
    rowsIn(rows_, mapped_[0].position, false);
}

// The window that holds only hinted rows of its bank: the rows go to video
// memory and the window is loaded with its bank whole.
void Vga::endHeld() {
    partial_ = false;
    rowsOut(held_, mapped_[0].position);
    loadWindow(0);
}

// The window at its position holds only these rows of its bank: loaded
// unless the program writes all of them.
void Vga::hold(const Pieces& rows) {
    partial_ = true;
    held_ = rows;
    rowsIn(rows, mapped_[0].position, true);
}

// Ends hinted rows, and the window shows its bank whole.
void Vga::settle() {
    if (partial_) {
        endHeld();
        return;
    }
    if (!rowsMapped_) return;
    endRows();
    flushWindow(0);
    mapped_[0].position = rowsBank_;
    loadWindow(0);
}

// The window's bytes to video memory at its position: all of them, or
// while the host may have written video memory, those the program changed.
void Vga::flushWindow(int i) {
    const Mapped& w = mapped_[i];
    const uint8_t* window = machine_.linear(uint32_t(w.segment) * 16, kWindowSize);
    const uint32_t n = w.position < kMemorySize ? std::min(kWindowSize, kMemorySize - w.position) : 0;
    uint8_t* __restrict to = memory_.data() + w.position;
    if (!hostWrites_) {
        if (n > 0) std::memcpy(to, window, n);
        return;
    }
    const uint8_t* __restrict from = window;
    const uint8_t* __restrict before = snapshot_[i].data();
    for (uint32_t k = 0; k < n; ++k) to[k] = from[k] != before[k] ? from[k] : to[k];
}

void Vga::flushWindows() {
    for (int i = 0; i < mappedCount_; ++i)
        if (mapped_[i].writable) flushWindow(i);
}

// The window's segment shows its bank's bytes, FFh past the end of video
// memory. Windows that share a segment show the bytes of the readable one.
void Vga::loadWindow(int i) {
    const Mapped* source = &mapped_[i];
    for (int j = 0; j < mappedCount_; ++j)
        if (mapped_[j].segment == source->segment && mapped_[j].readable && !source->readable) source = &mapped_[j];
    uint8_t* window = machine_.linear(uint32_t(source->segment) * 16, kWindowSize);
    uint32_t n = source->position < kMemorySize ? std::min(kWindowSize, kMemorySize - source->position) : 0;
    if (n > 0) std::memcpy(window, memory_.data() + source->position, n);
    std::memset(window + n, 0xFF, kWindowSize - n);
}

void Vga::placeWindows() {
    mappedCount_ = 0;
    if (mode_ == 0x13) {
        mapped_[mappedCount_++] = {0xA000, 0, true, true};
    } else if (vbeModeActive()) {
        for (int w = 0; w < 2; ++w) {
            uint8_t a = windowAttributes(w);
            if (a & 1) mapped_[mappedCount_++] = {windowSegment(w), position_[w], (a & 2) != 0, (a & 4) != 0};
        }
    }
}

// A bank change. With one writable window (the usual card), only its own
// bytes move, and only when its position changes; otherwise every window
// is brought in step as at a sync.
void Vga::moveWindow(int window, uint32_t position) {
    position_[window] = position;
    const bool hinted = hinted_[window];
    hinted_[window] = false;
    if (mappedCount_ == 1 && mapped_[0].writable && !hostWrites_) {
        if (partial_) {
            // Only the rows the program was told to touch can differ.
            rowsOut(held_, mapped_[0].position);
            mapped_[0].position = position;
            if (hinted) {
                hold(hint_[window]);
            } else {
                partial_ = false;
                loadWindow(0);
            }
            return;
        }
        const uint32_t home = mapped_[0].position;
        // Only a bank that shares no byte with the window's own bytes can
        // lie in it beside them.
        const uint32_t apart = position > home ? position - home : home - position;
        if (hinted && rowsMapped_ && apart >= kWindowSize && sameRows(rows_, hint_[window])) {
            // The same rows from another bank: under them the window's own
            // bytes are in video memory already and stay there.
            rowsOut(rows_, rowsBank_);
            rows_.swap(hint_[window]);
            rowsIn(rows_, position, true);
            rowsBank_ = position;
            return;
        }
        endRows();
        if (position == home) return;
        if (hinted) {
            if (apart >= kWindowSize && rowsPay(hint_[window])) {
                // The window's own bytes under the rows go to video memory;
                // the rest of it stays as it is until the window really moves.
                rows_.swap(hint_[window]);
                rowsOut(rows_, home);
                rowsIn(rows_, position, true);
                rowsBank_ = position;
                rowsMapped_ = true;
                return;
            }
            // The window moves but takes in only the hinted rows.
            flushWindow(0);
            mapped_[0].position = position;
            hold(hint_[window]);
            return;
        }
        flushWindow(0);
        mapped_[0].position = position;
        loadWindow(0);
        return;
    }
    settle();
    flushWindows();
    loadWindows();
}

void Vga::loadWindows() {
    placeWindows();
    for (int i = 0; i < mappedCount_; ++i) loadWindow(i);
    hostWrites_ = false;
}

// ------------------------------------------------------------------ modes

void Vga::setMode(uint16_t mode, bool clear) {
    settle();
    hinted_[0] = hinted_[1] = false;
    flushWindows();
    mode_ = mode;
    if (mode == 0x03) {
        width_ = 720;
        height_ = 400;
        pitch_ = 320;
    } else if (mode == 0x13) {
        width_ = 320;
        height_ = 200;
        pitch_ = 320;
    } else {
        const VbeMode* m = findVbeMode(mode);
        width_ = m->width;
        height_ = m->height;
        pitch_ = m->width;
    }
    crtc_[0x13] = static_cast<uint8_t>(pitch_ / 8);
    position_[0] = position_[1] = 0;
    textWritten_ = false;
    if (clear) {
        std::fill(memory_.begin(), memory_.end(), uint8_t(0));
        text_.clear();
    }
    loadWindows();
    ++counters.modeSets;
}

void Vga::writeText(const char* data, size_t n) {
    if (!textMode() || n == 0) return;
    text_.write(data, n);
    textWritten_ = true;
}

bool Vga::setPitch(uint32_t pitch) {
    if (pitch > kMaxPitch || uint64_t(pitch) * uint32_t(height_) > kMemorySize) return false;
    pitch_ = pitch;
    crtc_[0x13] = static_cast<uint8_t>(pitch / 8);
    return true;
}

// ------------------------------------------------------------------ video BIOS

void Vga::int10(Regs& regs) {
    switch (regs.ah()) {
    case 0x00: {  // set mode; bit 7 keeps video memory
        uint8_t mode = regs.al() & 0x7F;
        if (mode == 0x03 || mode == 0x13) setMode(mode, (regs.al() & 0x80) == 0);
        return;
    }
    case 0x0F:  // get mode: AL mode (FFh in a VBE mode), AH columns, BH page
        regs.setAl(vbeModeActive() ? 0xFF : static_cast<uint8_t>(mode_));
        regs.setAh(static_cast<uint8_t>(mode_ == 0x03 ? 80 : width_ / 8));
        regs.setBh(0);
        return;
    case 0x4F:
        if (options.vbe) vbe(regs);
        return;
    default:
        return;
    }
}

void Vga::vbe(Regs& regs) {
    switch (regs.al()) {
    case 0x00: vbeControllerInfo(regs); return;
    case 0x01: vbeModeInfo(regs); return;
    case 0x02: vbeSetMode(regs); return;
    case 0x03:
        regs.setBx(mode_);
        regs.setAx(kVbeOk);
        return;
    case 0x05: vbeWindow(regs); return;
    case 0x06: vbeScanLine(regs); return;
    default: return;  // not supported: AL stays what it was
    }
}

// The caller's buffer: a flat address in the program's memory, which must
// hold `length` bytes when it lies in the first megabyte.
uint8_t* Vga::buffer(Regs& regs, uint32_t length) {
    auto* p = static_cast<uint8_t*>(regs.ptr);
    if (p == nullptr) return nullptr;
    auto low = reinterpret_cast<uintptr_t>(machine_.lowMemory());
    auto end = low + Machine::kLowMemorySize;
    auto at = reinterpret_cast<uintptr_t>(p);
    if (at >= low && at < end && end - at < length) return nullptr;
    return p;
}

void Vga::writeRom() {
    uint8_t* rom = machine_.linear(uint32_t(kRomSegment) * 16, 0x100);
    std::memset(rom, 0, 0x100);
    std::strcpy(reinterpret_cast<char*>(rom + kRomOem), "VGA/VBE 1 MB");
    std::strcpy(reinterpret_cast<char*>(rom + kRomVendor), "STAND-IN PC");
    std::strcpy(reinterpret_cast<char*>(rom + kRomProduct), "VGA/VBE");
    std::strcpy(reinterpret_cast<char*>(rom + kRomRevision), "1.0");
    uint8_t* list = rom + kRomModeList;
    for (const VbeMode& m : kVbeModes) {
        put16(list, m.number);
        list += 2;
    }
    put16(list, 0xFFFF);
}

void Vga::vbeControllerInfo(Regs& regs) {
    uint8_t* b = buffer(regs, 256);
    if (b == nullptr) {
        regs.setAx(kVbeFailed);
        return;
    }
    writeRom();
    std::memset(b, 0, 256);
    std::memcpy(b, "VESA", 4);
    put16(b + 4, 0x0200);                       // version 2.0
    putFar(b + 6, kRomSegment, kRomOem);        // OEM string
    put32(b + 10, 0);                           // capabilities: 6-bit DAC, VGA compatible
    putFar(b + 14, kRomSegment, kRomModeList);  // mode list
    put16(b + 18, static_cast<uint16_t>(kMemorySize / 0x10000));  // memory in 64 KB units
    put16(b + 20, 0x0100);                      // OEM software revision
    putFar(b + 22, kRomSegment, kRomVendor);
    putFar(b + 26, kRomSegment, kRomProduct);
    putFar(b + 30, kRomSegment, kRomRevision);
    regs.setAx(kVbeOk);
}

void Vga::vbeModeInfo(Regs& regs) {
    const VbeMode* m = findVbeMode(regs.cx() & 0x3FFF);
    uint8_t* b = buffer(regs, 256);
    if (options.failModeInfo || m == nullptr || b == nullptr) {
        regs.setAx(options.refusalAx);
        return;
    }
    std::memset(b, 0, 256);
    put16(b + 0, 0x001B);  // supported, extended information, colour, graphics; windowed, no linear buffer
    b[2] = windowAttributes(0);
    b[3] = windowAttributes(1);
    put16(b + 4, static_cast<uint16_t>(granularity() / 1024));  // WinGranularity, KB
    put16(b + 6, kWindowSize / 1024);                           // WinSize, KB
    put16(b + 8, windowSegment(0));
    put16(b + 10, windowSegment(1));
    put32(b + 12, 0);  // WinFuncPtr: no direct window function; use 4F05h
    put16(b + 16, m->width);  // BytesPerScanLine
    put16(b + 18, m->width);
    put16(b + 20, m->height);
    b[22] = 8;   // character cell width
    b[23] = 16;  // character cell height
    b[24] = 1;   // memory planes
    b[25] = 8;   // bits per pixel
    b[26] = 1;   // banks
    b[27] = 4;   // memory model: packed pixel
    b[28] = 0;   // bank size
    b[29] = static_cast<uint8_t>(std::min<uint32_t>(255, kMemorySize / (uint32_t(m->width) * m->height) - 1));
    b[30] = 1;   // reserved, 1 as the standard asks
    regs.setAx(kVbeOk);
}

void Vga::vbeSetMode(Regs& regs) {
    uint16_t bx = regs.bx();
    uint16_t mode = bx & 0x1FF;
    // Bit 14 asks for the linear frame buffer, which this card does not have.
    if (options.refuseSetMode || (bx & 0x4000) != 0 || (mode != 0x03 && mode != 0x13 && findVbeMode(mode) == nullptr)) {
        regs.setAx(options.refusalAx);
        return;
    }
    setMode(mode, (bx & 0x8000) == 0);
    regs.setAx(kVbeOk);
}

void Vga::vbeWindow(Regs& regs) {
    ++counters.bankCalls;
    int window = regs.bl();
    if (!vbeModeActive() || window > 1 || (windowAttributes(window) & 1) == 0) {
        if (window <= 1) hinted_[window] = false;
        regs.setAx(kVbeFailed);
        return;
    }
    if (regs.bh() == 0) {
        uint32_t position = uint32_t(regs.dx()) * granularity();
        if (position >= kMemorySize) {
            // The hinted period ends here too: the window shows its bank whole.
            hinted_[window] = false;
            settle();
            regs.setAx(kVbeFailed);
            return;
        }
        moveWindow(window, position);
    } else if (regs.bh() == 1) {
        regs.setDx(static_cast<uint16_t>(position_[window] / granularity()));
    } else {
        hinted_[window] = false;
        regs.setAx(kVbeFailed);
        return;
    }
    regs.setAx(kVbeOk);
}

void Vga::vbeScanLine(Regs& regs) {
    if (!vbeModeActive()) {
        regs.setAx(kVbeFailed);
        return;
    }
    uint32_t maxPitch = std::min(kMaxPitch, kMemorySize / uint32_t(height_) / 8 * 8);
    switch (regs.bl()) {
    case 0:    // set in pixels
    case 2: {  // set in bytes (the same at 8 bits per pixel)
        uint32_t want = std::max<uint32_t>(regs.cx(), uint32_t(width_));
        if (!setPitch((want + 7) / 8 * 8)) {
            regs.setAx(kVbeFailed);
            return;
        }
        break;
    }
    case 1: break;
    case 3:
        regs.setBx(static_cast<uint16_t>(maxPitch));
        regs.setCx(static_cast<uint16_t>(maxPitch));
        regs.setAx(kVbeOk);
        return;
    default:
        regs.setAx(kVbeFailed);
        return;
    }
    regs.setBx(static_cast<uint16_t>(pitch_));
    regs.setCx(static_cast<uint16_t>(pitch_));
    regs.setDx(static_cast<uint16_t>(pitch_ == 0 ? 0 : std::min<uint32_t>(0xFFFF, kMemorySize / pitch_)));
    regs.setAx(kVbeOk);
}

}  // namespace pc
