// XSTREAM: CD read-ahead streaming and drive calibration.
//
// A caller queues the stream files it will need (paths on the stream drive,
// without the drive letter and colon). A small machine, stepped from the
// timer's frame pacer, reads the queued files one 8 KB block at a time into
// a ring of 8 KB scratch handles, one block per interval (the drive's speed
// factor in ticks, 3 for a hard disk), so that no frame is held up by more
// than one read. The write slot never steps onto the read slot: at most
// slots - 1 blocks lie ahead of the consumer, and unread data is never
// overwritten. Every file starts on a slot of its own; its last (short)
// block ends it and the next queued file is opened.
//
// The consumer starts a queued file (`XStreamStart`), which reads ahead
// synchronously up to the read-ahead amount, and then takes its bytes from
// the ring (`XStreamRead`). Waiting reads step the pacer until the bytes are
// there, the file has ended, or the ring is full without them (the
// consumer would have to free slots first): they never hang. Waits and
// background reads need the timer installed.
//
// Calibration times the drive once with counter 2 of the interval timer as
// a stopwatch: the timer ticks an 8 KB block takes (the speed factor, 0 to
// 9) and the bytes the drive delivers per tick (1 to 8202; above 8192 the
// byte-clock corrections are skipped). The result is kept in cdrom.cfg in
// the current directory ("%hd %ld\n"); a file whose values do not both
// parse within those ranges is measured again and rewritten.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"

// Machine states.
constexpr int16_t XSTREAM_OPEN_NEXT = 0;
constexpr int16_t XSTREAM_START_TIMING = 1;
constexpr int16_t XSTREAM_READING = 2;
constexpr int16_t XSTREAM_RING_FULL = 3;
constexpr int16_t XSTREAM_PAUSE = 4;
constexpr int16_t XSTREAM_SHUT_DOWN = 5;

// The measured drive speed, kept in the current directory (the install
// folder).
constexpr const char* XSTREAM_CONFIG_FILE = "cdrom.cfg";
constexpr int32_t XSTREAM_BLOCK = 8192;
// Entry names hold at most 63 characters and their terminator.
constexpr int32_t XSTREAM_NAME_SIZE = 64;
// Bytes per tick above this: no byte-clock corrections.
constexpr int32_t XSTREAM_MAX_CORRECTED_RATE = 8192;
// What XStreamRead answers when fewer bytes are buffered than asked.
constexpr uint32_t XSTREAM_NOT_READY = 0xFFFFFFFFu;

// One queued stream file. It is kept in a memory handle of
// XSTREAM_ENTRY_SIZE bytes, its fields one after another in this order
// without gaps, little-endian.
struct XStreamEntry {
    char name[XSTREAM_NAME_SIZE];  // path after the drive letter and colon, terminated
    uint16_t firstSlot;            // ring slot its data begins in
    int32_t buffered;              // bytes in the ring not yet handed out
    uint8_t endOfFile;             // its last block has been read
    uint8_t opened;
    XHandle next;                  // 0 at the end of the queue
};
constexpr int32_t XSTREAM_ENTRY_SIZE = 74;

// Sets the drive letter; takes the speed factor and bytes per tick from
// cdrom.cfg, or measures the drive on the test file (opened read-only) and
// writes cdrom.cfg. A test file that cannot be used gives 9 and 4096 and
// writes nothing.
void XStreamCalibrate(char driveLetter, const char* testFilePath);

// Direct: the streams lie on a hard disk (blocks 3 ticks apart, no
// byte-clock corrections).
void XStreamSetSource(uint8_t direct, char driveLetter);
uint8_t XStreamGetDirect();

// Builds a ring of ringBytes / 8192 slots (a ring already built is shut down
// first); read-ahead = min(ringBytes, readAheadBytes) / 8192 blocks. 1, or 0
// with nothing kept when a handle cannot be had or the ring is below one
// slot.
int16_t XStreamInit(int32_t ringBytes, int32_t readAheadBytes);
// Frees the ring and the queue, closes the open file; state 5. Nothing
// without a ring.
void XStreamShutdown();

// Appends an entry: 1, or 0 when the module is off, the name has 64
// characters or more, or no handle can be had.
int16_t XStreamQueueFile(const char* name);
// Removes the first entry: 1, or 0 when the module is off or nothing is queued.
int16_t XStreamDropHead();
// Makes the queued entry of that name the one the consumer reads (the
// entries before it are removed) and reads ahead. 0 when the module is off,
// the name is not queued up to the entry being read in the background, or
// the file cannot be opened. Starting the entry already started keeps its
// read position. The read-ahead waits for timer ticks: without the timer
// installed that is check 14 (the entry is started without it).
int16_t XStreamStart(const char* name);
// Copies n bytes of the first entry's data into the destination handle at
// the offset. Returns n; what is left when the file has ended and fewer are
// buffered; XSTREAM_NOT_READY when fewer are buffered and the file has not
// ended (nothing copied). 0 when the module is off, n exceeds the ring, or
// offset + n does not fit the destination; XSTREAM_NOT_READY too while the
// first entry is not the one started (XStreamStart sets the read position).
// With wait, first steps the pacer until the bytes are there, the file has
// ended, or the ring is full without them (then XSTREAM_NOT_READY); a wait
// without the timer installed fails check 14 (XSTREAM_NOT_READY).
uint32_t XStreamRead(XHandle destination, int32_t offset, uint32_t n, int16_t wait);

// One background step, from the timer's frame pacer: returns the bytes the
// step adds to the byte clock.
int32_t XStreamStep(int32_t* totalTicks, uint16_t* frameTicks);

// A foreground read of n bytes (the file layer reports chunks of 4096 bytes
// and more): takes the pending ticks into the pacer and adds to the byte
// clock the part of n those ticks do not cover; returns it (0 when the rate
// is above 8192 bytes per tick).
int32_t XStreamAccountRead(int32_t n);

int16_t XStreamGetState();

// The drive's measured speed: bytes it delivers per timer tick (8192 until
// the drive is measured). The timer's interrupt handler adds it to the byte
// clock on every tick; the pacer divides the bytes read by it.
int32_t& XStreamBytesPerTick();

// What the module holds, for tests and diagnostics.
struct XStreamView {
    uint8_t on;
    int16_t state;
    int16_t speedFactor;
    int16_t interval;
    char driveLetter;
    int32_t slots;
    int32_t readAheadBlocks;
    uint16_t writeSlot;
    uint16_t readSlot;
    int32_t readOffset;
    int16_t queued;   // entries in the queue
    int16_t current;  // position of the entry read in the background, -1 none
    uint8_t fileOpen;
};
XStreamView XStreamViewForTest();
// The queued entry at that position (0 = the head): 1, or 0 when there is none.
int16_t XStreamEntryForTest(int16_t index, XStreamEntry* out);

// Puts the stream module's settings and ring (none) back as the program starts (tests call it first).
void XStreamResetState();
