// The engine loader: the bundle inside KALIX.EXE, the driver configuration
// KALIX.INI and the engine's LX modules.
//
// The bundle: the 16-bit word at offset 18 of the file, times 16, is the
// offset H of a 56-byte header ("KLIX", the directory's offset from H, the
// signed entry count, the newest and the oldest host build accepted as
// 20-character build texts "hh:mm:ss Mon dd yyyy"), followed somewhere by
// the directory of 20-byte entries (8-character base name, 3-character
// extension, one byte unused, the data's offset from H and its size).
//
// KALIX.INI: a 32-byte header (the first and the second driver's names, 14
// characters each; the entry count, 32-bit signed), then 46-byte entries that
// open with a module name; the rest of an entry is the driver's settings,
// passed to the engine untouched.
//
// A module is loaded into one block from the host's allocator, its objects
// placed in order and its internal 32-bit fix-ups applied; nothing is run.
// Modules are refused (no module) unless they keep to: at most 9 objects and
// 100 pages, at most 4096 bytes of fix-up records per page, a page shift
// below 32, object pages inside the module's page table, every read inside
// the bundle entry, and fix-ups of source type 7 with target flags 0 whose
// target object exists and whose 4 bytes lie inside the block.
//
// All records are read little-endian. Files are opened by the search-path
// rule (see KxSearchOpen).
#pragma once

#include <cstddef>
#include <cstdint>

#include "pc/pc.h"

using KxAllocate = void* (*)(size_t bytes);
using KxRelease = void (*)(void* address);

// Results of KxLoadEngine and KxOpenBundle.
enum : int16_t {
    KX_LOAD_OK = 0,
    KX_LOAD_NO_CONFIG = 1,
    KX_LOAD_NO_ENGINE = 2,
    KX_LOAD_NO_DRIVER1 = 3,
    KX_LOAD_NO_DRIVER2 = 4,
    KX_LOAD_NO_BUNDLE = 5,
    KX_LOAD_NO_MEMORY = 6,  // also a negative entry count or a directory past the file's end
    KX_LOAD_TOO_OLD = 7,    // host build older than the bundle's oldest
    KX_LOAD_TOO_NEW = 8,    // host build newer than the bundle's newest
    KX_LOAD_BAD_TAG = 9,
};

constexpr size_t kKxBuildTextSize = 20;
constexpr size_t kKxDriverEntrySize = 46;
// The build of this program, as the bundle's window is checked against it.
extern const char kKxHostBuild[kKxBuildTextSize + 1];

// Clears KxRecord, opens the bundle and the configuration and loads the
// engine and the configured drivers into slots 7 to 11. 0 or a KX_LOAD_
// code. A failure gives back everything the attempt took (memory, files), so
// that another attempt starts clean; after success the bundle, the modules
// and the entry copies stay for the run.
int16_t KxLoadEngine(const char* searchPath, const char* bundleName, const char* configName, KxAllocate allocate,
                     KxRelease release);
// Opens the bundle and checks its tag and build window: 0, or 5 to 9.
int16_t KxOpenBundle(const char* hostBuild, const char* searchPath, const char* bundleName, KxAllocate allocate,
                     KxRelease release);
// Loads the bundle entry of that name as an LX module: its block's address
// (the first object's), or null.
void* KxLoadModule(const char* name);

// Bundle entries as files: the handle is the entry's index + 1, or -1 when
// no entry of that name exists. With no bundle open they are plain files
// (run-time streams by handle).
int32_t KxHandleOpen(const char* name);
// Origin 0 start, 1 current, 2 end (the entry's size). The new position, or
// -1 (nothing changes) when it would fall before the start or the handle is
// not open.
int64_t KxHandleSeek(int32_t handle, int64_t offset, int32_t origin);
// n when all n bytes were read; 0 when they could not all be read (an entry
// is never read past its end), the position then stays.
int32_t KxHandleRead(int32_t handle, void* buffer, int32_t n);
void KxHandleClose(int32_t handle);

// The build-date value of a 20-character build text: ((yyyy - 1994) x 372 +
// month x 31 + dd) x 65536 + hh x 3600 + mm x 60 + ss, unsigned 32-bit; 0
// for a text without ':' at 2 and 5 and blanks at 8, 12 and 15.
uint32_t KxBuildValue(const char* text);

// The search-path rule for files: with a null or empty search path the name
// itself; else each element of the path (from after its first '=', split at
// ';') followed by '\' (left out after '\' or '/') and the name. The first
// that opens; null when none does.
pc::File* KxSearchOpen(const char* searchPath, const char* name);

// Releases what the loader holds (modules, directory, entry states) through
// the release routine given to KxLoadEngine and closes the bundle.
void KxUnloadEngine();
// Forgets the loader's state without pc calls; memory it holds is given
// back through its release routine (tests call it first).
void ResetKxLoaderState();
