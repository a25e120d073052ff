#include "lib/platform/xstream.h"

#include <algorithm>
#include <cstdio>  // SEEK_CUR, SEEK_END
#include <cstring>

#include "lib/platform/xfile.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xtimer.h"
#include "pc/pc.h"

namespace {

constexpr const char* kModule = "XSTREAM";
constexpr int16_t kMaxSpeedFactor = 9;
constexpr int32_t kNoCorrectionRate = XSTREAM_MAX_CORRECTED_RATE + 10;  // 8202
constexpr int16_t kDirectInterval = 3;
constexpr int16_t kFullPauseFactor = 8;
constexpr int32_t kMeasureBuffer = XSTREAM_BLOCK + 10;  // 8202
constexpr size_t kProbeRead = 64;
constexpr int32_t kTimerDivisor = 4773;  // stopwatch counts per timer tick
constexpr int32_t kTestPathMax = 253;

struct XStreamSettings {
    uint8_t on = 0;
    char driveLetter = 'd';
    int16_t speedFactor = 0;
    int32_t bytesPerTick = 8192;
    uint8_t direct = 0;
};

struct XStreamRing {
    int32_t slots = 0;
    int32_t readAheadBlocks = 0;
    int32_t ringBytes = 0;
    XHandle slotTable = 0;
    uint16_t writeSlot = 0;
    uint16_t readSlot = 0;
    int32_t readOffset = 0;
    XHandle queueHead = 0;
    XHandle current = 0;
    // The entry the consumer started: starting it again keeps its position.
    XHandle started = 0;
    pc::File* file = nullptr;
    int16_t state = XSTREAM_OPEN_NEXT;
    int32_t tickMark = 0;
    int16_t interval = 0;
};

XStreamSettings xstreamSettings;
XStreamRing xstream;

int32_t WrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Ticks taken from the timer go into the pacer's total and frame ticks.
void AddTicks(int32_t* totalTicks, uint16_t* frameTicks, int32_t ticks) {
    *totalTicks = WrappingAdd(*totalTicks, ticks);
    *frameTicks = static_cast<uint16_t>(std::clamp<int32_t>(*frameTicks + ticks, 0, UINT16_MAX));
}

int32_t TicksSince(int32_t totalTicks, int32_t mark) { return WrappingAdd(totalTicks, -mark); }

// Bytes of a read of `bytes` that `ticks` counted meanwhile do not cover
// (not below 0).
int32_t Uncovered(int32_t bytes, int32_t ticks) {
    int64_t part = static_cast<int64_t>(bytes) - static_cast<int64_t>(ticks) * xstreamSettings.bytesPerTick;
    return static_cast<int32_t>(std::max<int64_t>(part, 0));
}

// Whether reads correct the byte clock: not for a hard disk, not at rates
// above 8192 bytes a tick (nor at a rate that is no rate).
bool CorrectsByteClock() {
    return xstreamSettings.direct == 0 && xstreamSettings.bytesPerTick > 0 &&
           xstreamSettings.bytesPerTick <= XSTREAM_MAX_CORRECTED_RATE;
}

int16_t ReadingInterval() { return xstreamSettings.direct != 0 ? kDirectInterval : xstreamSettings.speedFactor; }

// ---------------------------------------------------------------- entries and slots

// An entry's fields lie one after another in its handle, little-endian.
static_assert(XSTREAM_NAME_SIZE + 2 + 4 + 1 + 1 + 2 == XSTREAM_ENTRY_SIZE);

XStreamEntry LoadEntry(XHandle handle) {
    XStreamEntry entry;
    const void* p = XMemHdlLock(handle);
    int32_t at = 0;
    XFileBufGet(p, entry.name, &at, XSTREAM_NAME_SIZE);
    entry.name[XSTREAM_NAME_SIZE - 1] = '\0';
    entry.firstSlot = XFileBufGetWord(p, &at);
    entry.buffered = static_cast<int32_t>(XFileBufGetLong(p, &at));
    entry.endOfFile = XFileBufGetByte(p, &at);
    entry.opened = XFileBufGetByte(p, &at);
    entry.next = static_cast<XHandle>(XFileBufGetWord(p, &at));
    XMemHdlUnlock(handle);
    return entry;
}

void StoreEntry(XHandle handle, const XStreamEntry& entry) {
    void* p = XMemHdlLock(handle);
    int32_t at = 0;
    XFileBufPut(p, entry.name, &at, XSTREAM_NAME_SIZE);
    XFileBufPutWord(p, &at, entry.firstSlot);
    XFileBufPutLong(p, &at, static_cast<uint32_t>(entry.buffered));
    XFileBufPutByte(p, &at, entry.endOfFile);
    XFileBufPutByte(p, &at, entry.opened);
    XFileBufPutWord(p, &at, entry.next);
    XMemHdlUnlock(handle);
}

// The slot table: one u16 handle per slot.
XHandle SlotHandle(int32_t slot) {
    int32_t at = slot * 2;
    const XHandle handle = static_cast<XHandle>(XFileBufGetWord(XMemHdlLock(xstream.slotTable), &at));
    XMemHdlUnlock(xstream.slotTable);
    return handle;
}

void SetSlotHandle(int32_t slot, XHandle handle) {
    int32_t at = slot * 2;
    XFileBufPutWord(XMemHdlLock(xstream.slotTable), &at, handle);
    XMemHdlUnlock(xstream.slotTable);
}

void CloseFile() {
    if (xstream.file != nullptr) pc::fclose(xstream.file);
    xstream.file = nullptr;
}

// Opens the drive letter, a colon and the entry's name as the open file
// (read-only), closing the previous one.
bool XStreamOpenEntry(const XStreamEntry& entry) {
    CloseFile();
    char path[2 + XSTREAM_NAME_SIZE + 1] = {};
    path[0] = xstreamSettings.driveLetter;
    path[1] = ':';
    std::strncpy(path + 2, entry.name, XSTREAM_NAME_SIZE);
    xstream.file = pc::fopen(path, "rb");
    return xstream.file != nullptr;
}

// The slot the next block goes into, or -1 when the ring is full: the write
// slot moves on by one but never onto the read slot.
int32_t XStreamNextSlot() {
    const uint16_t next = static_cast<uint16_t>((xstream.writeSlot + 1) % xstream.slots);
    if (next == xstream.readSlot) return -1;
    const int32_t slot = xstream.writeSlot;
    xstream.writeSlot = next;
    return slot;
}

// The current entry's last block was read: the next entry becomes current
// and is opened by the next step.
void EndCurrent(const XStreamEntry& entry) {
    xstream.current = entry.next;
    CloseFile();
    xstream.state = XSTREAM_OPEN_NEXT;
}

// Reads one block of the current entry into the next slot: the bytes read,
// or -1 when the ring is full.
int32_t XStreamReadBlock() {
    const int32_t slot = XStreamNextSlot();
    if (slot < 0) return -1;
    const XHandle handle = SlotHandle(slot);
    void* block = XMemHdlLock(handle);
    const size_t got =
        xstream.file != nullptr ? pc::fread(block, 1, static_cast<size_t>(XSTREAM_BLOCK), xstream.file) : 0;
    XMemHdlUnlock(handle);
    const int32_t n = static_cast<int32_t>(got);
    XStreamEntry entry = LoadEntry(xstream.current);
    entry.buffered += n;
    if (n < XSTREAM_BLOCK) entry.endOfFile = 1;
    StoreEntry(xstream.current, entry);
    if (n < XSTREAM_BLOCK) EndCurrent(entry);
    return n;
}

void XStreamAppend(XHandle handle) {
    if (xstream.queueHead == 0) {
        xstream.queueHead = handle;
        return;
    }
    XHandle last = xstream.queueHead;
    for (XStreamEntry e = LoadEntry(last); e.next != 0; e = LoadEntry(last)) last = e.next;
    XStreamEntry tail = LoadEntry(last);
    tail.next = handle;
    StoreEntry(last, tail);
}

// Unlinks and frees an entry; when it was the current entry, the next one
// becomes current and the machine opens it.
void XStreamRemove(XHandle handle) {
    const XStreamEntry entry = LoadEntry(handle);
    if (xstream.queueHead == handle) {
        xstream.queueHead = entry.next;
    } else {
        for (XHandle h = xstream.queueHead; h != 0;) {
            XStreamEntry e = LoadEntry(h);
            if (e.next == handle) {
                e.next = entry.next;
                StoreEntry(h, e);
                break;
            }
            h = e.next;
        }
    }
    if (xstream.started == handle) xstream.started = 0;
    if (xstream.current == handle) {
        xstream.current = entry.next;
        CloseFile();
        xstream.state = XSTREAM_OPEN_NEXT;
    }
    XMemHdlFree(handle);
}

void XStreamClearQueue() {
    while (xstream.queueHead != 0) {
        const XHandle next = LoadEntry(xstream.queueHead).next;
        XMemHdlFree(xstream.queueHead);
        xstream.queueHead = next;
    }
    xstream.current = 0;
    xstream.started = 0;
}

void FreeRing() {
    for (int32_t slot = 0; slot < xstream.slots; ++slot) {
        const XHandle handle = SlotHandle(slot);
        if (handle != 0) XMemHdlFree(handle);
    }
    XMemHdlFree(xstream.slotTable);
    xstream.slotTable = 0;
    xstream.slots = 0;
    xstream.ringBytes = 0;
    xstream.readAheadBlocks = 0;
}

// ---------------------------------------------------------------- the stopwatch

// Counter 2 of the interval timer, gated through port 0x61 bit 0 (the
// speaker stays off), counting down from 0xFFFF at 1,193,182 Hz; at most
// about 55 ms can be measured.
void SetGate(bool on) {
    const uint8_t kept = static_cast<uint8_t>(pc::inp(0x61) & 0x0C);
    pc::outp(0x61, static_cast<uint8_t>(kept | (on ? 0x01 : 0x00)));
}

void StopwatchStart() {
    SetGate(false);
    pc::outp(0x43, 0xB0);  // counter 2, low then high byte, mode 0
    pc::outp(0x42, 0xFF);
    pc::outp(0x42, 0xFF);
    pc::disable();
    SetGate(true);
}

// The counts since the start.
int32_t StopwatchStop() {
    SetGate(false);
    pc::enable();
    pc::outp(0x43, 0x80);  // latch counter 2
    const uint8_t low = pc::inp(0x42);
    const uint8_t high = pc::inp(0x42);
    return 0xFFFF - static_cast<int32_t>(low | (high << 8));
}

// The mean count of two empty start-stop pairs.
int32_t StopwatchOverhead() {
    StopwatchStart();
    const int32_t first = StopwatchStop();
    StopwatchStart();
    const int32_t second = StopwatchStop();
    return (first + second) / 2;
}

// The calibration's arithmetic in integers. A stopwatch count is 838.1 ns
// and a timer tick 4773 counts of 1,193,180 Hz, so a count is 0.0002095127
// ticks; both constants are taken as exact fractions (2095127 / 10^10 and
// 8381 / 10^10 s) and the quotients truncated toward zero, as a cast of
// the real-valued result does.

// Ticks an 8 KB block takes: summed counts x 0.0002095127 / the file's
// whole blocks (at least one), 0 to 9.
int16_t SpeedFactorOf(int64_t summedCounts, int32_t fileLength) {
    const int64_t blocks = fileLength / XSTREAM_BLOCK;
    const int64_t factor = summedCounts * 2'095'127 / (10'000'000'000LL * blocks);
    return static_cast<int16_t>(std::clamp<int64_t>(factor, 0, kMaxSpeedFactor));
}

// A read's length in timer ticks: counts x 838.1 ns x 1,193,180 / 4773
// ticks per second.
int64_t TicksOfCounts(int64_t counts) { return counts * 8381 * 1'193'180 / (10LL * 4773 * 1'000'000'000LL); }

// ---------------------------------------------------------------- cdrom.cfg

bool ReadConfig() {
    pc::File* file = pc::fopen(XSTREAM_CONFIG_FILE, "r");
    if (file == nullptr) return false;
    // Both fields are read as long so that a large value cannot wrap into
    // the accepted range.
    long speedFactor = -1;
    long bytesPerTick = 0;
    const bool parsed = pc::fscanf(file, "%ld", &speedFactor) == 1 && pc::fscanf(file, "%ld", &bytesPerTick) == 1;
    pc::fclose(file);
    if (!parsed || speedFactor < 0 || speedFactor > kMaxSpeedFactor || bytesPerTick < 1 ||
        bytesPerTick > kNoCorrectionRate) {
        return false;
    }
    xstreamSettings.speedFactor = static_cast<int16_t>(speedFactor);
    xstreamSettings.bytesPerTick = static_cast<int32_t>(bytesPerTick);
    return true;
}

void WriteConfig() {
    pc::File* file = pc::fopen(XSTREAM_CONFIG_FILE, "w");
    if (file == nullptr) return;
    pc::fprintf(file, "%hd %ld\n", static_cast<short>(xstreamSettings.speedFactor),
                static_cast<long>(xstreamSettings.bytesPerTick));
    pc::fclose(file);
}

// Times the drive on the open test file, reading through `buffer` (8202
// bytes); the file is reopened from `path` as needed. False when it cannot
// be reopened.
bool MeasureDrive(pc::File*& file, const char* path, uint8_t* buffer) {
    long end = -1;
    if (pc::fseek(file, 0, SEEK_END) == 0) end = pc::ftell(file);
    const int32_t length = static_cast<int32_t>(std::clamp<long>(end, XSTREAM_BLOCK, INT32_MAX));
    pc::fclose(file);
    file = pc::fopen(path, "rb");
    if (file == nullptr) return false;

    // Ticks per block: every 64-byte read of the file timed.
    int32_t overhead = StopwatchOverhead();
    pc::fread(buffer, 1, 1, file);
    int64_t summed = 0;
    for (;;) {
        StopwatchStart();
        const size_t got = pc::fread(buffer, 1, kProbeRead, file);
        summed += StopwatchStop() - overhead;
        if (got < kProbeRead) break;
    }
    xstreamSettings.speedFactor = SpeedFactorOf(summed, length);

    // Bytes per tick: one block read, after one block and a pause of the
    // speed factor in ticks.
    overhead = StopwatchOverhead();
    pc::fclose(file);
    file = pc::fopen(path, "rb");
    if (file == nullptr) return false;
    pc::fread(buffer, 1, static_cast<size_t>(XSTREAM_BLOCK), file);
    XTimerTakeTicks();
    // Every pair counts at least once on a running clock; the bound on the
    // pairs only keeps a clock that stands still from spinning for ever.
    const int64_t pauseCounts = static_cast<int64_t>(xstreamSettings.speedFactor) * kTimerDivisor;
    int64_t paused = 0;
    for (int64_t pairs = 0; paused < pauseCounts && pairs < pauseCounts; ++pairs) {
        StopwatchStart();
        paused += StopwatchStop();
    }
    StopwatchStart();
    pc::fread(buffer, 1, static_cast<size_t>(XSTREAM_BLOCK), file);
    const int64_t ticks = TicksOfCounts(StopwatchStop() - overhead);
    // The stopwatch holds at most 0xFFFF counts, about 13 ticks.
    xstreamSettings.bytesPerTick = ticks <= 0 ? kNoCorrectionRate : static_cast<int32_t>(XSTREAM_BLOCK / ticks);
    return true;
}

void UseDefaultSpeed() {
    xstreamSettings.speedFactor = kMaxSpeedFactor;
    xstreamSettings.bytesPerTick = 4096;
}

// The entry named `name` from the queue head up to and including the
// current entry (the whole queue when none is current); 0 when not there.
XHandle FindStartable(const char* name) {
    for (XHandle h = xstream.queueHead; h != 0;) {
        const XStreamEntry e = LoadEntry(h);
        if (std::strncmp(e.name, name, XSTREAM_NAME_SIZE) == 0) return h;
        if (h == xstream.current) break;
        h = e.next;
    }
    return 0;
}

// Whether a wait for ticks can end: without the timer no tick is ever
// counted (check 14).
bool TicksCounted() {
    XLIB_CHECK(kModule, XERR_NOT_CREATED, XTimerInstalled() != 0, 1);
    return XTimerInstalled() != 0;
}

// Waits until `interval` ticks have been counted; the ticks are taken and
// not given to the pacer. False when they never could be.
bool WaitTicks(int32_t interval) {
    int32_t counted = XTimerTakeTicks();
    if (counted < interval && !TicksCounted()) return false;
    while (counted < interval) {
        pc::idle();
        counted += XTimerTakeTicks();
    }
    return true;
}

// Reads the started entry ahead, block by block, while it is being read and
// holds fewer blocks than the read-ahead, its end is still ahead and the
// ring has room.
void ReadAhead(XHandle handle) {
    for (;;) {
        const XStreamEntry entry = LoadEntry(handle);
        if (handle != xstream.current || entry.endOfFile != 0 ||
            entry.buffered / XSTREAM_BLOCK >= xstream.readAheadBlocks) {
            return;
        }
        if (!WaitTicks(xstream.interval)) return;
        const int32_t n = XStreamReadBlock();
        if (n < 0) return;  // the ring is full
        const int32_t ticks = XTimerTakeTicks();
        if (CorrectsByteClock()) XTimerByteClock() = WrappingAdd(XTimerByteClock(), Uncovered(n, ticks));
    }
}

// Whether no block can be read before the consumer frees a slot.
bool RingFull() { return (xstream.writeSlot + 1) % xstream.slots == xstream.readSlot; }

// Copies n bytes from the read position into `out`, moving it on.
void CopyOut(uint8_t* out, int32_t n) {
    int32_t done = 0;
    while (done < n) {
        const int32_t piece = std::min(n - done, XSTREAM_BLOCK - xstream.readOffset);
        const XHandle handle = SlotHandle(xstream.readSlot);
        const uint8_t* block = static_cast<const uint8_t*>(XMemHdlLock(handle));
        std::memcpy(out + done, block + xstream.readOffset, static_cast<size_t>(piece));
        XMemHdlUnlock(handle);
        done += piece;
        xstream.readOffset += piece;
        if (xstream.readOffset == XSTREAM_BLOCK) {
            xstream.readSlot = static_cast<uint16_t>((xstream.readSlot + 1) % xstream.slots);
            xstream.readOffset = 0;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- calibration and source

void XStreamCalibrate(char driveLetter, const char* testFilePath) {
    xstreamSettings.driveLetter = driveLetter;
    if (ReadConfig()) return;
    XLIB_CHECK(kModule, XERR_POINTER, testFilePath != nullptr, 1);
    if (testFilePath == nullptr) return;
    const XHandle buffer = XMemHdlAlloc(kMeasureBuffer, XMEM_TYPE_ANY);
    if (buffer == 0) {
        UseDefaultSpeed();
        return;
    }
    // The drive letter, a colon and the path; a path too long for the name
    // cannot be opened.
    char path[2 + kTestPathMax + 1] = {};
    const size_t pathLength = std::strlen(testFilePath);
    pc::File* file = nullptr;
    if (pathLength <= static_cast<size_t>(kTestPathMax)) {
        path[0] = driveLetter;
        path[1] = ':';
        std::memcpy(path + 2, testFilePath, pathLength);
        file = pc::fopen(path, "rb");
    }
    bool measured = false;
    if (file != nullptr) {
        measured = MeasureDrive(file, path, static_cast<uint8_t*>(XMemHdlLock(buffer)));
        XMemHdlUnlock(buffer);
        if (file != nullptr) pc::fclose(file);
    }
    XMemHdlFree(buffer);
    if (!measured) {
        UseDefaultSpeed();
        return;
    }
    WriteConfig();
}

void XStreamSetSource(uint8_t direct, char driveLetter) {
    xstreamSettings.direct = direct;
    xstreamSettings.driveLetter = driveLetter;
}

uint8_t XStreamGetDirect() { return xstreamSettings.direct; }

// ---------------------------------------------------------------- ring

int16_t XStreamInit(int32_t ringBytes, int32_t readAheadBytes) {
    XStreamShutdown();
    const int32_t slots = ringBytes / XSTREAM_BLOCK;
    if (slots < 1 || slots > UINT16_MAX) return 0;
    const XHandle table = XMemHdlAllocZero(slots * 2, XMEM_TYPE_ANY);
    if (table == 0) return 0;
    xstream.slotTable = table;
    xstream.slots = slots;
    for (int32_t slot = 0; slot < slots; ++slot) {
        const XHandle handle = XMemHdlAlloc(XSTREAM_BLOCK, XMEM_TYPE_SCRATCH);
        if (handle == 0) {
            FreeRing();
            return 0;
        }
        SetSlotHandle(slot, handle);
    }
    xstream.ringBytes = slots * XSTREAM_BLOCK;
    xstream.readAheadBlocks = std::min(xstream.ringBytes, readAheadBytes) / XSTREAM_BLOCK;
    xstream.writeSlot = 0;
    xstream.readSlot = 0;
    xstream.readOffset = 0;
    xstream.queueHead = 0;
    xstream.current = 0;
    xstream.started = 0;
    xstream.file = nullptr;
    xstream.state = XSTREAM_OPEN_NEXT;
    xstream.tickMark = 0;
    xstream.interval = ReadingInterval();
    xstreamSettings.on = 1;
    return 1;
}

void XStreamShutdown() {
    if (xstream.slotTable == 0) return;
    FreeRing();
    CloseFile();
    XStreamClearQueue();
    xstream.state = XSTREAM_SHUT_DOWN;
    xstreamSettings.on = 0;
    xstream.interval = xstreamSettings.speedFactor;
}

// ---------------------------------------------------------------- queue

int16_t XStreamQueueFile(const char* name) {
    XLIB_CHECK(kModule, XERR_POINTER, name != nullptr, 1);
    if (name == nullptr || xstreamSettings.on == 0) return 0;
    if (std::strlen(name) >= static_cast<size_t>(XSTREAM_NAME_SIZE)) return 0;
    const XHandle handle = XMemHdlAlloc(XSTREAM_ENTRY_SIZE, XMEM_TYPE_ANY);
    if (handle == 0) return 0;
    XStreamEntry entry{};
    std::strncpy(entry.name, name, XSTREAM_NAME_SIZE - 1);
    StoreEntry(handle, entry);
    XStreamAppend(handle);
    if (xstream.current == 0) xstream.current = handle;
    return 1;
}

int16_t XStreamDropHead() {
    if (xstreamSettings.on == 0 || xstream.queueHead == 0) return 0;
    XStreamRemove(xstream.queueHead);
    return 1;
}

int16_t XStreamStart(const char* name) {
    XLIB_CHECK(kModule, XERR_POINTER, name != nullptr, 1);
    if (name == nullptr || xstreamSettings.on == 0) return 0;
    const XHandle handle = FindStartable(name);
    if (handle == 0) return 0;
    while (xstream.queueHead != handle) XStreamRemove(xstream.queueHead);
    if (xstream.started == handle) return 1;
    XStreamEntry entry = LoadEntry(handle);
    if (entry.endOfFile == 0 && entry.opened == 0) {
        if (!XStreamOpenEntry(entry)) return 0;
        xstream.state = XSTREAM_START_TIMING;
        entry.firstSlot = xstream.writeSlot;
        entry.endOfFile = 0;
        entry.opened = 1;
        StoreEntry(handle, entry);
    }
    xstream.readSlot = entry.firstSlot;
    xstream.readOffset = 0;
    xstream.started = handle;
    if (entry.endOfFile == 0) ReadAhead(handle);
    return 1;
}

uint32_t XStreamRead(XHandle destination, int32_t offset, uint32_t n, int16_t wait) {
    if (xstreamSettings.on == 0 || n > static_cast<uint32_t>(xstream.ringBytes)) return 0;
    const int64_t end = static_cast<int64_t>(offset) + n;
    if (offset < 0 || end > XMemHdlSize(destination)) return 0;
    const XHandle head = xstream.queueHead;
    if (head == 0) return 0;
    // The read position belongs to the started entry: a head that was never
    // started (the one before it dropped) has nothing to hand out yet.
    if (head != xstream.started) return XSTREAM_NOT_READY;
    const int32_t wanted = static_cast<int32_t>(n);
    XStreamEntry entry = LoadEntry(head);
    if (wait != 0 && entry.buffered < wanted && entry.endOfFile == 0 && !RingFull() && !TicksCounted())
        return XSTREAM_NOT_READY;
    if (wait != 0) {
        while (entry.buffered < wanted && entry.endOfFile == 0 && !RingFull()) {
            XTimerUpdate();
            if (xstream.queueHead != head) return XSTREAM_NOT_READY;  // dropped: it could not be opened
            entry = LoadEntry(head);
            if (entry.buffered < wanted && entry.endOfFile == 0) pc::idle();
        }
    }
    if (entry.buffered < wanted && entry.endOfFile == 0) return XSTREAM_NOT_READY;
    const int32_t count = std::min(entry.buffered, wanted);
    uint8_t* out = static_cast<uint8_t*>(XMemHdlLock(destination)) + offset;
    CopyOut(out, count);
    XMemHdlUnlock(destination);
    entry.buffered -= count;
    StoreEntry(head, entry);
    return static_cast<uint32_t>(count);
}

// ---------------------------------------------------------------- background

int32_t XStreamStep(int32_t* totalTicks, uint16_t* frameTicks) {
    switch (xstream.state) {
    case XSTREAM_OPEN_NEXT:
        if (xstream.current != 0) {
            XStreamEntry entry = LoadEntry(xstream.current);
            if (XStreamOpenEntry(entry)) {
                entry.firstSlot = xstream.writeSlot;
                entry.endOfFile = 0;
                entry.opened = 1;
                StoreEntry(xstream.current, entry);
                xstream.state = XSTREAM_START_TIMING;
            } else {
                XStreamRemove(xstream.current);
            }
        }
        return 0;
    case XSTREAM_START_TIMING:
        xstream.tickMark = *totalTicks;
        xstream.state = XSTREAM_READING;
        return 0;
    case XSTREAM_READING: {
        if (TicksSince(*totalTicks, xstream.tickMark) <= xstream.interval) return 0;
        AddTicks(totalTicks, frameTicks, XTimerTakeTicks());
        if (XStreamReadBlock() < 0) {
            xstream.state = XSTREAM_RING_FULL;
            return 0;
        }
        const int32_t ticks = XTimerTakeTicks();
        AddTicks(totalTicks, frameTicks, ticks);
        xstream.tickMark = *totalTicks;
        return CorrectsByteClock() ? Uncovered(XSTREAM_BLOCK, ticks) : 0;
    }
    case XSTREAM_RING_FULL:
        xstream.tickMark = *totalTicks;
        xstream.interval = static_cast<int16_t>(xstreamSettings.speedFactor * kFullPauseFactor);
        xstream.state = XSTREAM_PAUSE;
        return 0;
    case XSTREAM_PAUSE:
        if (TicksSince(*totalTicks, xstream.tickMark) <= xstream.interval) {
            // Keeps the drive busy while the consumer catches up.
            if (xstream.file != nullptr) pc::fseek(xstream.file, 0, SEEK_CUR);
        } else {
            xstream.tickMark = *totalTicks;
            xstream.interval = ReadingInterval();
            xstream.state = XSTREAM_READING;
        }
        return 0;
    default:
        return 0;
    }
}

int32_t XStreamAccountRead(int32_t n) {
    const int32_t ticks = XTimerAccountTicks();
    if (xstreamSettings.bytesPerTick <= 0 || xstreamSettings.bytesPerTick > XSTREAM_MAX_CORRECTED_RATE) return 0;
    const int32_t part = Uncovered(n, ticks);
    XTimerByteClock() = WrappingAdd(XTimerByteClock(), part);
    return part;
}

int16_t XStreamGetState() { return xstream.state; }

int32_t& XStreamBytesPerTick() { return xstreamSettings.bytesPerTick; }

XStreamView XStreamViewForTest() {
    XStreamView view{};
    view.on = xstreamSettings.on;
    view.state = xstream.state;
    view.speedFactor = xstreamSettings.speedFactor;
    view.interval = xstream.interval;
    view.driveLetter = xstreamSettings.driveLetter;
    view.slots = xstream.slots;
    view.readAheadBlocks = xstream.readAheadBlocks;
    view.writeSlot = xstream.writeSlot;
    view.readSlot = xstream.readSlot;
    view.readOffset = xstream.readOffset;
    view.current = -1;
    int16_t index = 0;
    for (XHandle h = xstream.queueHead; h != 0; h = LoadEntry(h).next, ++index) {
        if (h == xstream.current) view.current = index;
    }
    view.queued = index;
    view.fileOpen = xstream.file != nullptr ? 1 : 0;
    return view;
}

int16_t XStreamEntryForTest(int16_t index, XStreamEntry* out) {
    XHandle h = xstream.queueHead;
    for (int16_t i = 0; i < index && h != 0; ++i) h = LoadEntry(h).next;
    if (h == 0 || index < 0) return 0;
    *out = LoadEntry(h);
    return 1;
}

void XStreamResetState() {
    xstreamSettings = XStreamSettings{};
    xstream = XStreamRing{};
}
