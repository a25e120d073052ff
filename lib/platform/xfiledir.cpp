/*
 * Keeps the program's current drive and directory in one file-level state, alongside the drive and
 * directory it started in, which shutdown and restore go back to. A list gets an upper-cased
 * pattern and one handle holding a fixed array of entries; a scan locks that array, walks the
 * directory search, filters each result through TakeEntry and inserts the kept ones in sorted
 * order. Changing drive or directory updates the state and then rescans the list passed in.
 * XFileDirInit must run first: XFileListCreate refuses until it has. The selected name and the
 * full path live in static buffers.
 */
#include "lib/platform/xfiledir.h"

#include <algorithm>
#include <cstring>

#include "lib/platform/xlib.h"
#include "lib/platform/xtimer.h"
#include "lib/platform/xupcall.h"
#include "pc/pc.h"

namespace {

const char* const kModule = "XFILEDIR";
// 384 entries of 16 bytes: 6144 bytes, allocated once per list.
constexpr int32_t kEntriesBytes = XFILELIST_MAX_ENTRIES * static_cast<int32_t>(sizeof(XFileListEntry));
// Entry names keep at most 12 characters and a terminator; a selected name keeps up to 13 in its
// 16 bytes.
constexpr size_t kNameChars = 13;
// Bounds the length of a search result's name, so a name without a terminator cannot be read past
// its buffer.
constexpr size_t kFoundChars = sizeof(pc::FindData::name) - 1;
// The drive count the run-time reports is capped at 5.
constexpr uint16_t kMostDrives = 5;

// created guards Init; startDrive and startDir are where ReturnToStart goes; drive and dir are
// what lists are scanned in.
struct XFileDirState {
    int16_t created = 0;
    uint16_t startDrive = 0;
    char startDir[XFILEDIR_DIR_BYTES] = {};
    uint16_t drive = 0;
    char dir[XFILEDIR_DIR_BYTES] = {};
    uint16_t drives = 0;
    char name[XFILEDIR_NAME_BYTES] = {};
    // The longest directory, a backslash and the longest name.
    char fullPath[XFILEDIR_DIR_BYTES + 1 + kNameChars] = {};
};

XFileDirState xdir;

// Reports a null pointer through the check and hands the answer back so the caller can return at
// once.
bool PointerOk(const void* pointer) {
    XLIB_CHECK(kModule, XERR_POINTER, pointer != nullptr, 1);
    return pointer != nullptr;
}

// The current drive's current directory, "" when it cannot be had.
void ReadCurrentDir(char (&dir)[XFILEDIR_DIR_BYTES]) {
    if (pc::getcwd(dir, XFILEDIR_DIR_BYTES) == nullptr) dir[0] = '\0';
}

uint16_t CurrentDrive() {
    unsigned drive = 0;
    pc::dosGetDrive(&drive);
    return static_cast<uint16_t>(drive);
}

// Selects the drive: true when it became the current drive.
bool Select(uint16_t drive) { return XFileDirTryDrive(drive) == 0; }

// The directory is changed only when the start drive could be selected again; otherwise nothing
// moves.
void ReturnToStart() {
    if (Select(xdir.startDrive)) pc::chdir(xdir.startDir);
}

// True when one of the pattern's extensions (each from its dot to the next
// dot) equals `extension`.
bool PatternHolds(const char* pattern, const char* extension) {
    // Each part is compared with its leading dot. Example: pattern ".CLP.RPY", extension ".RPY":
    // the first part ".CLP" (4 characters) differs, the second runs to the end, ".RPY", and
    // matches. The comparison is case-sensitive.
    const size_t length = std::strlen(extension);
    for (const char* dot = std::strchr(pattern, '.'); dot != nullptr; dot = std::strchr(dot + 1, '.')) {
        const char* end = std::strchr(dot + 1, '.');
        const size_t part = end != nullptr ? static_cast<size_t>(end - dot) : std::strlen(dot);
        if (part == length && std::memcmp(dot, extension, length) == 0) return true;
    }
    return false;
}

// ".*" counts only as one of the pattern's own parts, so ".CLP.*" lists every file that has an
// extension.
bool Wildcard(const XFileList& list) { return PatternHolds(list.pattern, ".*"); }

// The list's entry for a search result; false when the list leaves it out.
bool TakeEntry(const XFileList& list, const pc::FindData& found, XFileListEntry* entry) {
    *entry = XFileListEntry{};
    // The entry is zeroed first, so the cut name stays terminated and a directory's size stays 0.
    const size_t length = strnlen(found.name, kFoundChars);
    std::memcpy(entry->name, found.name, std::min(length, kNameChars - 1));
    // Every name starting with a dot is dropped, which takes out "." and "..".
    if ((found.attrib & pc::A_SUBDIR) != 0) {
        entry->kind = 1;
        return list.includeDirectories != 0 && entry->name[0] != '.';
    }
    char* dot = std::strchr(entry->name, '.');
    // A file without a dot is never listed, not even with ".*".
    if (dot == nullptr || !(Wildcard(list) || PatternHolds(list.pattern, dot))) return false;
    // One extension: "SAVE.CLP" is kept as "SAVE".
    if (list.extensionCount == 1 && !Wildcard(list)) *dot = '\0';
    // Rounds up: 1025 bytes give 2, 0 bytes give 0; capped at 65535.
    const uint64_t kilobytes = (uint64_t{found.size} + 1023) / 1024;
    entry->size = static_cast<uint16_t>(std::min<uint64_t>(kilobytes, UINT16_MAX));
    return true;
}

// Selects the drive and makes it and its directory current: 0; when it
// cannot be selected, the current drive is selected again and the answer
// is 1 (the drive asked for did not become current), `changed` false.
int16_t ChangeDrive(uint16_t drive, bool* changed) {
    *changed = false;
    // On failure the module's own drive is selected again and its state is left as it was.
    if (!Select(drive)) {
        XFileDirTryDrive(xdir.drive);
        return 1;
    }
    xdir.drive = drive;
    ReadCurrentDir(xdir.dir);
    *changed = true;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- module

void XFileDirInit() {
    // The drive count comes from setting the current drive to itself.
    XLIB_CHECK(kModule, XERR_CREATE_MODULE, xdir.created == 0, 1);
    // Starting again would forget the drive and directory to return to.
    if (xdir.created != 0) return;
    xdir.drive = CurrentDrive();
    unsigned drives = 0;
    pc::dosSetDrive(xdir.drive, &drives);
    xdir.drives = static_cast<uint16_t>(std::min<unsigned>(drives, kMostDrives));
    ReadCurrentDir(xdir.dir);
    xdir.startDrive = xdir.drive;
    std::memcpy(xdir.startDir, xdir.dir, sizeof xdir.dir);
    xdir.created = 1;
}

// Does nothing when the module is not created.
void XFileDirShutdown() {
    if (xdir.created == 0) return;
    ReturnToStart();
    xdir.created = 0;
}

void XFileDirRestore() { ReturnToStart(); }

// ---------------------------------------------------------------- lists

int16_t XFileListCreate(XFileList* list, const char* pattern, int16_t includeDirectories) {
    // The list is zeroed before anything else, so the copied pattern is always terminated.
    XLIB_CHECK(kModule, XERR_NOT_CREATED, xdir.created != 0, 1);
    if (xdir.created == 0 || !PointerOk(list) || !PointerOk(pattern)) return 1;
    *list = XFileList{};
    list->entries = XMemHdlAlloc(kEntriesBytes, XMEM_TYPE_ANY);
    XLIB_CHECK(kModule, XERR_HANDLE_MEMORY, list->entries != 0, 1);
    if (list->entries == 0) return 1;
    for (size_t i = 0; i + 1 < sizeof list->pattern && pattern[i] != '\0'; ++i) {
        const char c = pattern[i];
        // At most 33 characters are taken, upper-cased.
        list->pattern[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    // Counted over the whole array; the zeros after the pattern add nothing.
    list->extensionCount = static_cast<uint16_t>(std::count(list->pattern, list->pattern + sizeof list->pattern, '.'));
    list->includeDirectories = includeDirectories;
    // The module's drive is selected again first, since another drive may be current by now.
    if (XFileDirTryDrive(xdir.drive) != 0) return 1;
    return XFileDirSetDir(list, xdir.dir);
}

void XFileListFree(XFileList* list) {
    if (!PointerOk(list)) return;
    if (list->entries != 0) XMemHdlFree(list->entries);
    list->entries = 0;
    list->entryCount = 0;
}

void XFileListScan(XFileList* list) {
    if (!PointerOk(list)) return;
    // The count is cleared first, so a scan that cannot run leaves an empty list.
    list->entryCount = 0;
    XLIB_CHECK(kModule, XERR_HANDLE, list->entries != 0, 1);
    if (list->entries == 0) return;
    auto* entries = static_cast<XFileListEntry*>(XMemHdlLock(list->entries));
    XUpcallCursorSetShape(1);
    pc::FindData found{};
    // Files and subdirectories alike come back from "*.*"; TakeEntry decides what is kept.
    for (unsigned result = pc::dosFindFirst("*.*", pc::A_SUBDIR, &found); result == 0;
         result = pc::dosFindNext(&found)) {
        // Keeps the pointer and the read-ahead alive during a long scan.
        XTimerUpdate();
        XFileListEntry entry;
        if (TakeEntry(*list, found, &entry)) XFileListInsert(list, entries, &entry);
    }
    pc::dosFindClose(&found);
    XMemHdlUnlock(list->entries);
    XUpcallCursorSetShape(0);
}

// Order: kind descending (directories first), then name ascending; an equal name goes after the
// existing one. Example: [dir A, file B, file D] and file C: the first loop passes the directory
// (at 1), the second passes B and stops at D (at 2), D moves up one.
void XFileListInsert(XFileList* list, XFileListEntry* entries, const XFileListEntry* entry) {
    if (!PointerOk(list) || !PointerOk(entries) || !PointerOk(entry)) return;
    const int32_t count = list->entryCount;
    if (count >= XFILELIST_MAX_ENTRIES) return;
    int32_t at = 0;
    while (at < count && entries[at].kind > entry->kind) ++at;
    while (at < count && entries[at].kind == entry->kind && std::strncmp(entry->name, entries[at].name, kNameChars) > 0)
        ++at;
    std::memmove(entries + at + 1, entries + at, static_cast<size_t>(count - at) * sizeof(XFileListEntry));
    entries[at] = *entry;
    list->entryCount = static_cast<uint16_t>(count + 1);
}

// ---------------------------------------------------------------- drive and directory

int16_t XFileDirTryDrive(uint16_t drive) {
    // Success is judged by reading the current drive back, not by the set call.
    unsigned drives = 0;
    pc::dosSetDrive(drive, &drives);
    return CurrentDrive() != drive ? 1 : 0;
}

// Rescans only when the drive changed; the answer is ChangeDrive's.
int16_t XFileDirSetDrive(XFileList* list, uint16_t drive) {
    if (!PointerOk(list)) return 1;
    bool changed = false;
    const int16_t result = ChangeDrive(drive, &changed);
    if (changed) XFileListScan(list);
    return result;
}

int16_t XFileDirSelectDrive(XFileList*, uint16_t drive) {
    bool changed = false;
    return ChangeDrive(drive, &changed);
}

uint16_t XFileDirGetDrive() { return xdir.drive; }
const char* XFileDirGetDir() { return xdir.dir; }

// On a chdir error the code is returned and neither the stored directory nor the list changes.
int16_t XFileDirSetDir(XFileList* list, const char* directory) {
    if (!PointerOk(list) || !PointerOk(directory)) return 1;
    const int error = pc::chdir(directory);
    if (error != 0) return static_cast<int16_t>(error);
    ReadCurrentDir(xdir.dir);
    XFileListScan(list);
    return 0;
}

// ---------------------------------------------------------------- selected name

void XFileDirSetName(const char* name) {
    // Zeroing first keeps the name terminated: up to 13 characters in 16 bytes.
    if (!PointerOk(name)) return;
    std::memset(xdir.name, 0, sizeof xdir.name);
    std::memcpy(xdir.name, name, strnlen(name, kNameChars));
}

const char* XFileDirGetName() { return xdir.name; }

// Example: "C:\GAME" and "SAVE.CLP" give "C:\GAME\SAVE.CLP"; "D:\" gives "D:\SAVE.CLP"; an empty
// directory gives the name alone.
const char* XFileDirFullPath() {
    const size_t length = std::strlen(xdir.dir);
    std::memcpy(xdir.fullPath, xdir.dir, length);
    size_t at = length;
    if (length > 0 && xdir.dir[length - 1] != '\\' && xdir.dir[length - 1] != '/') xdir.fullPath[at++] = '\\';
    std::memcpy(xdir.fullPath + at, xdir.name, std::strlen(xdir.name) + 1);
    return xdir.fullPath;
}

void XFileDirResetState() { xdir = XFileDirState{}; }
