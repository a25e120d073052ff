// XRES: the registry of PQD containers, directory search, loading and
// resource streams. Opening, positioning and closing a container file is
// the revision's own (xres_game.cpp, xres_probe.cpp).
#include "lib/platform/xres.h"

#include <cstdio>  // SEEK_SET, SEEK_END
#include <cstring>

#include "lib/platform/xfile.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmemptr.h"

namespace {

const char* const kModule = "XRES";
// The first resource's data: the "RMAP" entry, then its own entry.
constexpr int64_t kDataStart = 2 * XRES_ENTRY_SIZE;

struct XResState {
    XResFile* head = nullptr;
    int16_t created = 0;
};

XResState xres;

bool PointerOk(const void* pointer) {
    XLIB_CHECK(kModule, XERR_POINTER, pointer != nullptr, 1);
    return pointer != nullptr;
}

bool FileOk(const XResFile* file) {
    if (!PointerOk(file)) return false;
    XLIB_CHECK3(kModule, XERR_POINTER, XMemPtrIsValid(file));
    // A record that is not a live block of the pool (one already closed) is
    // refused at every level: its stream and directory are stale.
    return XMemPtrIsValid(file) != 0;
}

bool NameOk(const char* name) {
    if (!PointerOk(name)) return false;
    XLIB_CHECK(kModule, XERR_STRING, name[0] != '\0', 1);
    return name[0] != '\0';
}

bool LengthOk(int32_t n) {
    XLIB_CHECK(kModule, XERR_BOUNDS, n > 0, 1);
    return n > 0;
}

// A 16-byte entry as it lies in the file, with the type converted.
XResEntry DecodeEntry(const uint8_t* bytes) {
    XResEntry entry{};
    int32_t at = 0;
    for (int i = 0; i < 4; ++i) {
        uint8_t letter = 0;
        XFileBufGetByteBounded(bytes, XRES_ENTRY_SIZE, &at, &letter);
        entry.type = (entry.type << 8) | letter;
    }
    XFileBufGetBounded(bytes, XRES_ENTRY_SIZE, entry.name, &at, sizeof entry.name);
    XFileBufGetLongBounded(bytes, XRES_ENTRY_SIZE, &at, &entry.size);
    return entry;
}

// The match without the argument checks, for the directory walks.
bool Matches(const XResEntry& entry, uint32_t type, const char* name) {
    if (entry.type != type) return false;
    for (size_t i = 0; i < sizeof entry.name; ++i) {
        if (name[i] == '\0') return entry.name[i] == '\0';
        if (entry.name[i] != name[i]) return false;
    }
    return true;
}

// Visits the entries of a file's directory with each one's data position
// until `visit` answers true; the index of that entry, or -1.
template <typename Visit>
int32_t WalkDirectory(const XResFile* file, Visit visit) {
    if (file->directory == 0) return -1;
    const auto* entries = static_cast<const uint8_t*>(XMemHdlLock(file->directory));
    if (entries == nullptr) return -1;
    int64_t position = kDataStart + int64_t{XRES_ENTRY_SIZE} * file->entryCount;
    int32_t found = -1;
    for (int32_t i = 0; i < file->entryCount; ++i) {
        XResEntry entry;
        std::memcpy(&entry, entries + int64_t{i} * XRES_ENTRY_SIZE, sizeof entry);
        if (visit(entry, position)) {
            found = i;
            break;
        }
        position += XRES_ENTRY_SIZE + int64_t{entry.size};
    }
    XMemHdlUnlock(file->directory);
    return found;
}

// Position and size of the resource's data when both fit 32-bit values.
bool LocateData(const XResFile* file, uint32_t type, const char* name, int64_t* position, int64_t* size) {
    const int32_t index = WalkDirectory(file, [&](const XResEntry& entry, int64_t at) {
        if (!Matches(entry, type, name)) return false;
        *position = at;
        *size = entry.size;
        return true;
    });
    return index >= 0 && *position <= INT32_MAX && *size <= INT32_MAX;
}

// The registered file holding the resource with its data inside the file,
// or null.
XResFile* FindReadable(uint32_t type, const char* name, int32_t* position, int32_t* size) {
    XResFile* file = XResFind(type, name);
    if (file == nullptr) return nullptr;
    int64_t at = 0, length = 0;
    if (!LocateData(file, type, name, &at, &length) || at + length > file->fileSize) return nullptr;
    *position = static_cast<int32_t>(at);
    *size = static_cast<int32_t>(length);
    return file;
}

// The container file opened and positioned at `position`, or null.
pc::File* OpenAt(const XResFile* file, int32_t position) {
    pc::File* stream = XResFileOpenStream(file->path);
    if (stream == nullptr) return nullptr;
    if (XResFileSeekStream(stream, position, SEEK_SET) == 0) {
        XResFileCloseStream(stream);
        return nullptr;
    }
    return stream;
}

void CloseResource(XResFile* file) {
    if (file->stream == nullptr) return;
    XResFileCloseStream(file->stream);
    file->stream = nullptr;
}

// The stream's length, its position left at the end; -1 when unknown.
int32_t StreamLength(pc::File* stream) {
    return XResFileSeekStream(stream, 0, SEEK_END) != 0 ? XFileTell(stream) : -1;
}

// Reads the directory from an open container into the record: false when
// it cannot be read.
bool LoadDirectory(XResFile* file, pc::File* stream) {
    uint8_t head[XRES_ENTRY_SIZE];
    if (XFileRead(stream, head, XRES_ENTRY_SIZE) == 0) return false;
    const XResEntry first = DecodeEntry(head);
    // Any other first record: a file without a directory.
    if (first.type != XRES_TYPE_RMAP || first.size == 0) return true;
    if (first.size > INT32_MAX) return false;
    const int32_t length = static_cast<int32_t>(first.size);
    const XHandle directory = XResStreamReadHandle(stream, length, XMEM_TYPE_ANY);
    if (directory == 0) return false;
    const int32_t count = length / XRES_ENTRY_SIZE;
    auto* entries = static_cast<uint8_t*>(XMemHdlLock(directory));
    for (int32_t i = 0; i < count; ++i) {
        const XResEntry entry = DecodeEntry(entries + int64_t{i} * XRES_ENTRY_SIZE);
        std::memcpy(entries + int64_t{i} * XRES_ENTRY_SIZE, &entry, sizeof entry);
    }
    XMemHdlUnlock(directory);
    // Data positions are checked against the file's length.
    const int32_t fileSize = StreamLength(stream);
    if (fileSize < 0) {
        XMemHdlFree(directory);
        return false;
    }
    file->directory = directory;
    file->entryCount = count;
    file->fileSize = fileSize;
    return true;
}

// A value from the record's open stream; 0 when none is open. A failed
// read is check 6.
template <typename T>
T ReadValue(XResFile* file, int16_t (*read)(pc::File*, T*)) {
    if (!FileOk(file) || file->stream == nullptr) return 0;
    T value = 0;
    const int16_t ok = read(file->stream, &value);
    XLIB_CHECK(kModule, XERR_RESOURCE, ok != 0, 1);
    return value;
}

void FreeRecord(XResFile* file) {
    if (file->directory != 0) XMemHdlFree(file->directory);
    if (file->path != nullptr) XMemPtrFree(file->path);
    XMemPtrFree(file);
}

}  // namespace

// ---------------------------------------------------------------- module

void XResInit() {
    XLIB_CHECK(kModule, XERR_CREATE_MODULE, xres.created == 0, 1);
    // Starting again would forget every registered file.
    if (xres.created != 0) return;
    xres.head = nullptr;
    xres.created = 1;
}

void XResShutdown() { xres.created = 0; }

// ---------------------------------------------------------------- registry

XResFile* XResOpenFile(const char* path) {
    XLIB_CHECK(kModule, XERR_NOT_CREATED, xres.created != 0, 1);
    if (xres.created == 0 || !NameOk(path)) return nullptr;
    const size_t length = std::strlen(path);
    if (length > XRES_PATH_MAX) return nullptr;
    auto* file = static_cast<XResFile*>(XMemPtrAllocZero(sizeof(XResFile)));
    if (file == nullptr) return nullptr;
    file->path = static_cast<char*>(XMemPtrDup(path, static_cast<uint16_t>(length + 1)));
    if (file->path == nullptr || XResReadDirectory(file) == 0) {
        FreeRecord(file);
        return nullptr;
    }
    file->next = xres.head;
    xres.head = file;
    return file;
}

void XResCloseFile(XResFile* file) {
    if (!FileOk(file)) return;
    XResFile** link = &xres.head;
    while (*link != nullptr && *link != file) {
        link = &(*link)->next;
        if (*link == xres.head) return;  // a circular registry: not found
    }
    if (*link == nullptr) return;
    *link = file->next;
    CloseResource(file);
    FreeRecord(file);
}

int16_t XResReadDirectory(XResFile* file) {
    if (!FileOk(file)) return 0;
    pc::File* stream = XResFileOpenStream(file->path);
    if (stream == nullptr) return 0;
    // Read again: the directory read before goes.
    if (file->directory != 0) XMemHdlFree(file->directory);
    file->directory = 0;
    file->entryCount = 0;
    file->fileSize = 0;
    const bool ok = LoadDirectory(file, stream);
    XResFileCloseStream(stream);
    return ok ? 1 : 0;
}

// ---------------------------------------------------------------- search

int16_t XResEntryMatch(const XResEntry* entry, uint32_t type, const char* name) {
    if (!PointerOk(entry) || !PointerOk(name)) return 0;
    return Matches(*entry, type, name) ? 1 : 0;
}

XResFile* XResFind(uint32_t type, const char* name) {
    if (!NameOk(name)) return nullptr;
    for (XResFile* file = xres.head; file != nullptr; file = file->next) {
        // A file without a directory holds nothing to find.
        if (XResFindInFile(file, type, name) != 0) return file;
        XLIB_CHECK(kModule, XERR_NOT_IN_LIST, file->next != xres.head, 1);
        if (file->next == xres.head) break;
    }
    return nullptr;
}

int16_t XResFindInFile(XResFile* file, uint32_t type, const char* name) {
    if (!FileOk(file) || !NameOk(name)) return 0;
    const int32_t index =
        WalkDirectory(file, [&](const XResEntry& entry, int64_t) { return Matches(entry, type, name); });
    return index >= 0 ? 1 : 0;
}

int16_t XResLocate(XResFile* file, uint32_t type, const char* name, int32_t* position, int32_t* size) {
    if (!PointerOk(position) || !PointerOk(size)) return 0;
    *position = 0;
    *size = 0;
    if (!FileOk(file) || !NameOk(name)) return 0;
    int64_t at = 0, length = 0;
    if (!LocateData(file, type, name, &at, &length)) return 0;
    *position = static_cast<int32_t>(at);
    *size = static_cast<int32_t>(length);
    return 1;
}

// ---------------------------------------------------------------- loading

XHandle XResLoad(uint32_t type, const char* name, uint16_t memoryType) {
    if (!NameOk(name)) return 0;
    int32_t position = 0, size = 0;
    const XResFile* file = FindReadable(type, name, &position, &size);
    if (file == nullptr || size == 0) return 0;
    pc::File* stream = OpenAt(file, position);
    if (stream == nullptr) return 0;
    const XHandle handle = XResStreamReadHandle(stream, size, memoryType);
    XResFileCloseStream(stream);
    return handle;
}

XResFile* XResOpen(uint32_t type, const char* name) {
    if (!NameOk(name)) return nullptr;
    int32_t position = 0, size = 0;
    XResFile* file = FindReadable(type, name, &position, &size);
    if (file == nullptr) return nullptr;
    CloseResource(file);
    file->stream = OpenAt(file, position);
    return file->stream != nullptr ? file : nullptr;
}

void XResClose(XResFile* file) {
    if (FileOk(file)) CloseResource(file);
}

// ---------------------------------------------------------------- resource streams

uint8_t XResReadByte(XResFile* file) { return ReadValue<uint8_t>(file, XFileReadByte); }
uint16_t XResReadWord(XResFile* file) { return ReadValue<uint16_t>(file, XFileReadWord); }
uint32_t XResReadLong(XResFile* file) { return ReadValue<uint32_t>(file, XFileReadLong); }

int16_t XResRead(XResFile* file, void* destination, int32_t n) {
    return FileOk(file) ? XResStreamRead(file->stream, destination, n) : 0;
}

XHandle XResReadHandle(XResFile* file, int32_t n, uint16_t memoryType) {
    return FileOk(file) ? XResStreamReadHandle(file->stream, n, memoryType) : 0;
}

int16_t XResStreamRead(pc::File* stream, void* destination, int32_t n) {
    XLIB_CHECK(kModule, XERR_FILE, stream != nullptr, 1);
    if (stream == nullptr || !PointerOk(destination) || !LengthOk(n)) return 0;
    return XFileRead(stream, destination, n);
}

XHandle XResStreamReadHandle(pc::File* stream, int32_t n, uint16_t memoryType) {
    XLIB_CHECK(kModule, XERR_FILE, stream != nullptr, 1);
    const bool typeOk =
        memoryType == XMEM_TYPE_ANY || memoryType == XMEM_TYPE_POOL1 || memoryType == XMEM_TYPE_POOL2;
    XLIB_CHECK(kModule, XERR_BOUNDS, typeOk, 1);
    if (stream == nullptr || !typeOk || !LengthOk(n)) return 0;
    // Every byte is read over: no fill needed.
    const XHandle handle = XMemHdlAllocRaw(n, memoryType);
    if (handle == 0) return 0;
    const int16_t ok = XFileRead(stream, XMemHdlLock(handle), n);
    XMemHdlUnlock(handle);
    if (ok != 0) return handle;
    XMemHdlFree(handle);
    return 0;
}

// ---------------------------------------------------------------- types

void XResTypeToString(uint32_t type, char* text) {
    XLIB_CHECK(kModule, XERR_STRING, text != nullptr, 1);
    if (text == nullptr) return;
    for (int i = 0; i < 4; ++i) text[i] = static_cast<char>(type >> (24 - 8 * i));
    text[4] = '\0';
}

void XResStringToType(uint32_t* type, const char* text) {
    if (!PointerOk(type)) return;
    const bool valid = text != nullptr && text[0] != '\0';
    XLIB_CHECK(kModule, XERR_STRING, valid, 1);
    if (!valid) return;
    uint32_t packed = 0;
    size_t i = 0;
    for (; i < 4 && text[i] != '\0'; ++i) packed = (packed << 8) | static_cast<uint8_t>(text[i]);
    *type = packed << (8 * (4 - i));
}

void XResResetState() { xres = XResState{}; }
