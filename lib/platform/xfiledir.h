// XFILEDIR: the program's current drive and directory, and sorted lists of
// files and subdirectories for file-choosing screens.
//
// The module remembers the drive and directory the program started in and
// goes back there at shut-down, wherever a screen moved to. Drives are
// numbered as the run-time numbers them (1 = A:); directories are held with
// their drive ("D:\", "C:\GAME").
//
// A list holds the entries of the current directory whose extension is one
// of the pattern's (".CLP", several in a row as ".CLP.RPY", ".*" for every
// file that has one), and the subdirectories when asked for ("." and ".."
// never), sorted directories first, then by name in byte order. With
// exactly one extension other than ".*" the names are kept without it.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"

constexpr int32_t XFILELIST_MAX_ENTRIES = 384;
constexpr int32_t XFILELIST_PATTERN = 34;  // 33 characters and the terminator
// A directory with its drive: "X:\", up to 63 characters below the root (as
// much as DOS lets a current directory have) and the terminator.
constexpr int32_t XFILEDIR_DIR_BYTES = 3 + 63 + 1;
constexpr int32_t XFILEDIR_NAME_BYTES = 16;  // at most 13 characters kept

struct XFileList {
    char pattern[XFILELIST_PATTERN];  // upper case
    XHandle entries;                  // XFILELIST_MAX_ENTRIES XFileListEntry records
    uint16_t entryCount;
    int16_t includeDirectories;       // 1: subdirectories are listed too
    uint16_t extensionCount;          // dots in the pattern
};

struct XFileListEntry {
    char name[13];  // 8.3, NUL-terminated; cut at the dot for a single extension
    uint8_t kind;   // 1 directory, 0 file
    uint16_t size;  // KB, rounded up; 0 for a directory
};
static_assert(sizeof(XFileListEntry) == 16);

// Module. XFileDirInit: check 12 when created. XFileDirShutdown goes back
// to the start drive and directory.
void XFileDirInit();
void XFileDirShutdown();
void XFileDirRestore();

// Check 14 when the module is not created; check 3 without memory for the
// entries. 0, or the failure of selecting the current drive or of setting
// the current directory.
int16_t XFileListCreate(XFileList* list, const char* pattern, int16_t includeDirectories);
void XFileListFree(XFileList* list);
void XFileListScan(XFileList* list);
// Sorted insertion into the locked entries; nothing when the list is full.
void XFileListInsert(XFileList* list, XFileListEntry* entries, const XFileListEntry* entry);

// Selects the drive: 1 when it did not become the current drive, 0 when it did.
int16_t XFileDirTryDrive(uint16_t drive);
// Makes the drive and its current directory current and rescans: 0. When
// the drive cannot be selected, the current drive is selected again and the
// answer is 1.
int16_t XFileDirSetDrive(XFileList* list, uint16_t drive);
// The same without rescanning.
int16_t XFileDirSelectDrive(XFileList* list, uint16_t drive);
uint16_t XFileDirGetDrive();
const char* XFileDirGetDir();
// Changes directory and rescans: 0, or the change's error code (the list
// is not rescanned then).
int16_t XFileDirSetDir(XFileList* list, const char* directory);
void XFileDirSetName(const char* name);
const char* XFileDirGetName();
// The current directory, a backslash unless it ends in one (or a slash) or
// is empty, and the selected name; valid until the next call.
const char* XFileDirFullPath();

// Puts the directory module's state (not created) back as the program starts (tests call it first).
void XFileDirResetState();
