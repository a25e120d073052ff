// XRES: PQD resource containers.
//
// A PQD file holds typed, named resources with a directory at the front.
// Every record is a 16-byte entry, little-endian on disc:
//   0  4  type: four letters in reading order ("RMAP", "PLTT", "RAW ")
//   4  8  name: up to 8 characters, NUL-padded (8 characters: no terminator)
//  12  4  u32 size of the data that belongs to the record
// The file starts with an "RMAP" entry whose size is the directory's length
// (16 x entry count), then the directory (one entry per resource), then for
// each resource in directory order its own 16-byte entry and its data. The
// data of resource i starts at 32 + 16 x count + the sum over every earlier
// resource j of (16 + size of j); the per-resource entries are never read.
//
// In memory a type is a 32-bit number with the first letter in the high
// byte ("RMAP" is 0x524D4150).
//
// The registry keeps the open containers newest first, so a later file
// shadows an earlier one. A registered file whose first record is not
// "RMAP" has no directory and is passed over by searches; an "RMAP" of size
// 0 is an empty container. A resource whose data does not lie inside the
// file (or beyond 32-bit positions) cannot be loaded or opened.
//
// Checks (level 1 unless said): null pointers 9 (a live pool block at level
// 3 for an XResFile), empty names and texts 8, zero lengths 7.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/platform/xmemhdl.h"
#include "pc/pc.h"

// A directory entry as the library holds it: the type converted.
struct XResEntry {
    uint32_t type;
    char name[8];
    uint32_t size;
};
static_assert(sizeof(XResEntry) == 16);

constexpr int32_t XRES_ENTRY_SIZE = 16;
// The longest path a registered file's record keeps (its pool block holds
// 256 bytes); a longer path is not registered.
constexpr size_t XRES_PATH_MAX = 255;
constexpr uint32_t XRES_TYPE_RMAP = 0x524D4150;

// A registered container (a pointer pool block).
struct XResFile {
    XResFile* next;      // next (older) registration; null at the end
    char* path;          // as given at registration (a pointer pool block)
    pc::File* stream;    // the resource open for reading in this file, or null
    XHandle directory;   // XResEntry records; 0 when the file has none
    int32_t entryCount;  // directory length / 16
    int32_t fileSize;    // bytes in the file when it was registered
};

// Module. XResInit: check 12 when created. XResShutdown only marks the
// module as not created: registered files stay registered.
void XResInit();
void XResShutdown();

// Registers a container (check 14 when not created): the record, or null
// when it cannot be had or the file cannot be opened or its directory read.
XResFile* XResOpenFile(const char* path);
// Unregisters and frees a record, closing its open resource; a record not
// in the registry is left alone.
void XResCloseFile(XResFile* file);

// The newest registered file whose directory holds the resource, or null.
XResFile* XResFind(uint32_t type, const char* name);
// 1 when the file's directory holds the resource (0 without a directory).
int16_t XResFindInFile(XResFile* file, uint32_t type, const char* name);
// 1 with the data's position and size; else 0 with both 0.
int16_t XResLocate(XResFile* file, uint32_t type, const char* name, int32_t* position, int32_t* size);

// The resource read whole into a new handle of the memory type (0, 0x1000
// or 0x2000); 0 when not found, not openable, empty or not readable.
XHandle XResLoad(uint32_t type, const char* name, uint16_t memoryType);

// Opens the resource as its file's stream, closing the one open before in
// that file: the file, or null. XResClose closes it.
XResFile* XResOpen(uint32_t type, const char* name);
void XResClose(XResFile* file);
// From the open stream (values little-endian); a failed read is check 6;
// 0 when no stream is open.
uint8_t XResReadByte(XResFile* file);
uint16_t XResReadWord(XResFile* file);
uint32_t XResReadLong(XResFile* file);
int16_t XResRead(XResFile* file, void* destination, int32_t n);
XHandle XResReadHandle(XResFile* file, int32_t n, uint16_t memoryType);

// The same on any stream (a null stream is check 4). XResStreamReadHandle
// gives a new handle of n bytes, or 0 (the handle freed again) when the
// read fails.
int16_t XResStreamRead(pc::File* stream, void* destination, int32_t n);
XHandle XResStreamReadHandle(pc::File* stream, int32_t n, uint16_t memoryType);

// Loads the record's directory: 1, or 0 when the file cannot be opened or
// its directory read.
int16_t XResReadDirectory(XResFile* file);
// 1 when the entry has the type and the name: compared byte for byte for
// at most 8 characters; a name that ends earlier must end there in the
// entry too; a longer name matches on its first 8.
int16_t XResEntryMatch(const XResEntry* entry, uint32_t type, const char* name);

// "PLTT" and a NUL (5 bytes) for 0x504C5454.
void XResTypeToString(uint32_t type, char* text);
// The first four characters, the first in the high byte; a shorter text is
// padded with 0.
void XResStringToType(uint32_t* type, const char* text);

// ---------------------------------------------------------------- the two revisions
// How container files are opened, positioned and closed: through XFILE in
// the game (xres_game.cpp), with the run-time's calls in the probe
// (xres_probe.cpp). Seek: 1 on success.
pc::File* XResFileOpenStream(const char* path);
int16_t XResFileSeekStream(pc::File* stream, int32_t offset, int16_t origin);
void XResFileCloseStream(pc::File* stream);

// Puts the resource module's state (not created, no files) back as the program starts (tests call it first).
void XResResetState();
