/*
 * Loads the sound engine and its drivers from a bundle file. KxOpenBundle reads the bundle's
 * header and directory into the one global loader state. After that, the KxHandle functions read
 * directory entries as files; with no bundle open they fall back to up to eight plain run-time
 * files. LoadLx builds a module in one block from the host's allocator: it reads the LX header,
 * places each object's pages and patches 32-bit fix-ups. KxLoadEngine runs these in order (bundle,
 * configuration, engine module, then the drivers named by the configuration) and publishes each
 * block and driver entry in KxRecord slots; any failure drops everything through DropAll.
 */
#include "game/sound/kxloader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/sound/kalix.h"
#include "lib/platform/lebytes.h"

// Turned into a number by KxBuildValue and compared with the bundle's oldest and newest build
// texts; KxOpenBundle succeeds only when it lies inside that window.
const char kKxHostBuild[kKxBuildTextSize + 1] = "12:36:18 Mar 10 1995";

namespace {

// Bytes read at H: the directory offset is at 8, the count at 12, the newest build text at 16 and
// the oldest at 36.
constexpr size_t kHeaderSize = 56;
// Each directory record holds the base at 0, the extension at 8, the data offset from H at 12 and
// the size at 16.
constexpr size_t kDirectoryEntrySize = 20;
constexpr size_t kConfigHeaderSize = 32;
constexpr size_t kConfigNameSize = 14;
// Longest search path KxSearchOpen examines; characters beyond it are ignored.
constexpr size_t kSearchPathMost = 256;
// Looked up in the bundle directory through KxHandleOpen, so it loads only while a bundle is
// active.
constexpr const char* kEngineModule = "kalix.eng";

// LX limits and layout.
constexpr size_t kLxHeaderSize = 172;
// These caps size the stack arrays of LoadLx and ApplyFixups; ReadLxHeader and ApplyFixups refuse
// a module that exceeds them.
constexpr uint32_t kMostObjects = 9;
constexpr uint32_t kMostPages = 100;
constexpr uint32_t kMostFixupBytes = 4096;
constexpr size_t kObjectEntrySize = 24;
constexpr size_t kPageEntrySize = 8;
// Layout of a record: source type, target flags, 16-bit source offset, 8-bit target object, 16-bit
// target offset.
constexpr size_t kFixupRecordSize = 7;
constexpr uint8_t kSourceOffset32 = 7;
// Cap on a module's summed object sizes, counting 15 alignment bytes for each object.
constexpr uint64_t kMostBlockBytes = 0x7FFFFFFF;
constexpr size_t kLeastBlock = pc::kKxDescriptorSize;  // the engine reads its descriptor there

// Run-time file slots: handles 1 to 8 map to slots 0 to 7.
constexpr int kRuntimeFiles = 8;

// Directory record in host form; offset has already had H added, so it is absolute in the file.
struct BundleEntry {
    char base[8];
    char extension[3];
    uint64_t offset;  // in the file
    uint32_t size;
};

// One state per entry, so opening the same name twice shares one position and one open flag.
struct EntryState {
    bool closed;
    int64_t position;
};

struct Module {
    uint8_t* block = nullptr;
    size_t size = 0;
};

// The allocate and release pair is stored before anything is taken and is used for every block the
// loader holds.
struct LoaderState {
    KxAllocate allocate = nullptr;
    KxRelease release = nullptr;
    // Decides whether the handle functions address bundle entries or run-time files.
    bool bundleActive = false;
    pc::File* bundle = nullptr;
    uint8_t* header = nullptr;
    BundleEntry* directory = nullptr;
    EntryState* states = nullptr;
    int32_t count = 0;
    char builds[3][kKxBuildTextSize + 1] = {};  // oldest, newest, host
    // Copies of the configured drivers' entries; their addresses are published in KxRecord, so
    // they live as long as the loader state.
    uint8_t driverEntries[2][kKxDriverEntrySize] = {};
    Module modules[3];  // engine, first driver, second driver
    pc::File* runtime[kRuntimeFiles] = {};
};
LoaderState loader;

// Null addresses and a missing release routine are skipped, so dropping state that was never
// allocated does nothing.
void Give(void* address) {
    if (address != nullptr && loader.release != nullptr) loader.release(address);
}

// Null when no allocator is set; callers report that as no memory.
void* Take(size_t bytes) { return loader.allocate == nullptr ? nullptr : loader.allocate(bytes); }

// Also zeroes size, so a released module reads as empty.
void ReleaseModule(Module& m) {
    Give(m.block);
    m = Module{};
}

// Gives back the bundle's header, directory and states; closes the bundle
// when `close` (false where the file belongs to a machine that is gone).
void DropBundle(bool close) {
    Give(loader.header);
    Give(loader.directory);
    Give(loader.states);
    loader.header = nullptr;
    loader.directory = nullptr;
    loader.states = nullptr;
    loader.count = 0;
    if (close && loader.bundle != nullptr) pc::fclose(loader.bundle);
    loader.bundle = nullptr;
    loader.bundleActive = false;
}

// Modules go before the bundle. Run-time file pointers are cleared in every case but closed only
// when close is true.
void DropAll(bool close) {
    for (Module& m : loader.modules) ReleaseModule(m);
    DropBundle(close);
    std::memset(loader.driverEntries, 0, sizeof loader.driverEntries);
    if (close)
        for (pc::File*& f : loader.runtime)
            if (f != nullptr) pc::fclose(f);
    for (pc::File*& f : loader.runtime) f = nullptr;
}

// Leaves the position at the end of the file, so callers seek before reading; -1 when the seek
// fails.
int64_t FileSize(pc::File* f) {
    if (pc::fseek(f, 0, SEEK_END) != 0) return -1;
    return pc::ftell(f);
}

// Seeks absolutely and succeeds only when all n bytes were read.
bool ReadFileAt(pc::File* f, uint64_t at, void* buffer, size_t n) {
    if (at > uint64_t(INT64_MAX)) return false;
    if (pc::fseek(f, static_cast<long>(at), SEEK_SET) != 0) return false;
    return pc::fread(buffer, 1, n, f) == n;
}

// Folds only ASCII capitals.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Fields of up to `size` characters, NUL-padded, equal without regard to case.
bool SameField(const char* a, const char* b, size_t size) {
    // A NUL stops the comparison once both fields agree up to it, so padding after it is not
    // compared. A field with no NUL compares all size characters.
    for (size_t i = 0; i < size; ++i) {
        if (Lower(a[i]) != Lower(b[i])) return false;
        if (a[i] == '\0') return true;
    }
    return true;
}

// The wanted base name (its last 8 characters) and extension (up to 3) of a
// path, NUL-padded.
void SplitName(const char* name, char base[8], char extension[3]) {
    // Names are reduced to the part after the last '\\', '/' or ':'. The base runs up to the first
    // dot after that: for "a.b.c" the base is "a" and the extension "b.c". A 12-character base
    // such as "longername12" keeps its last 8, "ername12".
    std::memset(base, 0, 8);
    std::memset(extension, 0, 3);
    const char* file = name;
    for (const char* p = name; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') file = p + 1;
    const char* dot = std::strchr(file, '.');
    size_t length = dot == nullptr ? std::strlen(file) : static_cast<size_t>(dot - file);
    const char* from = length > 8 ? file + (length - 8) : file;
    std::memcpy(base, from, std::min<size_t>(length, 8));
    if (dot != nullptr) std::memcpy(extension, dot + 1, strnlen(dot + 1, 3));
}

// Linear search in directory order that returns the first match's index. A base of '*' matches any
// base with the same extension; -1 when nothing matches, including when the count is 0.
int32_t FindEntry(const char* name) {
    char base[8], extension[3];
    SplitName(name, base, extension);
    if (base[0] == '\0') return -1;  // an empty name matches nothing
    for (int32_t i = 0; i < loader.count; ++i) {
        const BundleEntry& e = loader.directory[i];
        if (!SameField(e.extension, extension, 3)) continue;
        if (base[0] == '*' || SameField(e.base, base, 8)) return i;
    }
    return -1;
}

// Entry handles are index + 1, so the valid range is 1..count; a closed entry's handle is refused.
bool ValidEntryHandle(int32_t handle) {
    return loader.bundleActive && handle >= 1 && handle <= loader.count && !loader.states[handle - 1].closed;
}

pc::File* RuntimeFile(int32_t handle) {
    if (handle < 1 || handle > kRuntimeFiles) return nullptr;
    return loader.runtime[handle - 1];
}

// Reads n bytes at a position of an open handle.
bool ReadAt(int32_t handle, uint64_t at, void* buffer, size_t n) {
    // Bounded to INT32_MAX because KxHandleRead counts in int32_t. Going through the handle
    // functions keeps entry reads inside the entry's size.
    if (at > uint64_t(INT32_MAX) || n > size_t(INT32_MAX)) return false;
    if (KxHandleSeek(handle, static_cast<int64_t>(at), 0) < 0) return false;
    return KxHandleRead(handle, buffer, static_cast<int32_t>(n)) == static_cast<int32_t>(n);
}

// ------------------------------------------------------------------ LX modules

struct LxHeader {
    uint32_t pages, pageSize, shift, objects;
    uint64_t objectTable, pageTable, fixupPages, fixupRecords, dataPages;
};

// Reads the 32-bit LX header offset at file offset 60, then the header itself. Table offsets
// become absolute by adding that offset, while the data-pages offset at 0x80 is used as read. It
// fails unless the 'LX' tag and the object, page and shift limits hold; those limits let callers
// use fixed-size arrays.
bool ReadLxHeader(int32_t handle, LxHeader& h, uint64_t& at) {
    uint8_t word[4];
    if (!ReadAt(handle, 60, word, 4)) return false;
    at = LeU32(word);
    uint8_t b[kLxHeaderSize];
    if (!ReadAt(handle, at, b, sizeof b) || b[0] != 'L' || b[1] != 'X') return false;
    h.pages = LeU32(b + 0x14);
    h.pageSize = LeU32(b + 0x28);
    h.shift = LeU32(b + 0x2C);
    h.objectTable = at + LeU32(b + 0x40);
    h.objects = LeU32(b + 0x44);
    h.pageTable = at + LeU32(b + 0x48);
    h.fixupPages = at + LeU32(b + 0x68);
    h.fixupRecords = at + LeU32(b + 0x6C);
    h.dataPages = LeU32(b + 0x80);
    return h.objects >= 1 && h.objects <= kMostObjects && h.pages <= kMostPages && h.shift < 32;
}

// Read from entry offsets 0, 8, 12 and 16; pageIndex counts from 1.
struct LxObjectEntry {
    uint32_t virtualSize, flags, pageIndex, pageCount;
};

// Places the objects and reads their pages; the block's offset of every
// object and of every page that an object holds (-1 for none).
bool PlaceObjects(int32_t handle, const LxHeader& h, const LxObjectEntry* objects, Module& m, uint64_t* objectAt,
                  int64_t* pageAt) {
    uint64_t place = 0;
    for (uint32_t i = 0; i < h.objects; ++i) {
        const LxObjectEntry& o = objects[i];
        // Objects after the first with either low flag bit set start on a 16-byte boundary. For
        // example, a first object of 0x1234 bytes puts such a second object at 0x1240; LoadLx
        // reserved 15 spare bytes per object for this.
        if (i > 0 && (o.flags & 3) != 0) place = (place + 15) & ~uint64_t(15);
        objectAt[i] = place;
        // A pageIndex of 0, or a page run reaching past the page table, is refused; the 64-bit sum
        // keeps the check from wrapping.
        if (o.pageCount > 0 && (o.pageIndex == 0 || uint64_t(o.pageIndex) - 1 + o.pageCount > h.pages)) return false;
        uint64_t filled = 0;
        for (uint32_t k = 0; k < o.pageCount; ++k) {
            uint32_t p = o.pageIndex - 1 + k;
            uint8_t e[kPageEntrySize];
            if (!ReadAt(handle, h.pageTable + kPageEntrySize * p, e, sizeof e)) return false;
            // The page's file offset is its table word shifted by the page shift, plus the
            // data-pages offset.
            uint64_t from = (uint64_t(LeU32(e)) << h.shift) + h.dataPages;
            // Reads the page's 16-bit data size but never more than the object still lacks, so
            // pages cannot spill into the next object. Bytes no page covers stay zero from
            // LoadLx's memset.
            uint64_t n = std::min<uint64_t>(LeU16(e + 4), o.virtualSize - filled);
            pageAt[p] = static_cast<int64_t>(place + filled);
            if (n > 0 && !ReadAt(handle, from, m.block + place + filled, static_cast<size_t>(n))) return false;
            filled += n;
        }
        place += o.virtualSize;
    }
    return true;
}

// The fix-up page table holds pages + 1 offsets; page p's records lie between its entries p and p
// + 1 in the record table.
bool ApplyFixups(int32_t handle, const LxHeader& h, const uint64_t* objectAt, const int64_t* pageAt, Module& m) {
    uint8_t offsets[4 * (kMostPages + 1)];
    if (!ReadAt(handle, h.fixupPages, offsets, 4 * (size_t(h.pages) + 1))) return false;
    uint8_t records[kMostFixupBytes];
    // A target is the block's address taken to 32 bits, plus the target object's block offset,
    // plus the record's 16-bit target offset.
    const uint32_t base = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m.block));
    for (uint32_t p = 0; p < h.pages; ++p) {
        uint32_t from = LeU32(offsets + 4 * p), to = LeU32(offsets + 4 * (p + 1));
        if (to < from || to - from > kMostFixupBytes) return false;
        size_t bytes = to - from;
        if (bytes == 0) continue;
        if (!ReadAt(handle, h.fixupRecords + from, records, bytes)) return false;
        // Leftover bytes too few for a whole 7-byte record are skipped.
        for (size_t r = 0; r + kFixupRecordSize <= bytes; r += kFixupRecordSize) {
            const uint8_t* f = records + r;
            if (f[0] != kSourceOffset32 || f[1] != 0) return false;
            uint16_t source = LeU16(f + 2);
            if (source > h.pageSize) continue;  // the tail of a fix-up made on the page before
            uint8_t object = f[4];
            // The page must have been filled by an object; a pageAt of -1 means no object claims
            // it.
            if (object < 1 || object > h.objects || pageAt[p] < 0) return false;
            uint64_t where = uint64_t(pageAt[p]) + source;
            if (where + 4 > m.size) return false;
            uint32_t value = base + static_cast<uint32_t>(objectAt[object - 1]) + LeU16(f + 5);
            // Written little-endian one byte at a time, so the source offset needs no alignment.
            for (int b = 0; b < 4; ++b) m.block[where + b] = static_cast<uint8_t>(value >> (8 * b));
        }
    }
    return true;
}

// Object sizes are summed with 15 spare bytes each to cover the alignment PlaceObjects may add.
// The block is zeroed so gaps and short pages read as zero. On failure the block is left
// allocated, and LoadModuleInto releases it.
bool LoadLx(int32_t handle, Module& m) {
    LxHeader h{};
    uint64_t at = 0;
    if (!ReadLxHeader(handle, h, at)) return false;
    LxObjectEntry objects[kMostObjects];
    uint64_t total = 0;
    for (uint32_t i = 0; i < h.objects; ++i) {
        uint8_t e[kObjectEntrySize];
        if (!ReadAt(handle, h.objectTable + kObjectEntrySize * i, e, sizeof e)) return false;
        objects[i] = {LeU32(e), LeU32(e + 8), LeU32(e + 12), LeU32(e + 16)};
        total += uint64_t(objects[i].virtualSize) + 15;
    }
    if (total > kMostBlockBytes) return false;
    m.size = std::max<size_t>(static_cast<size_t>(total), kLeastBlock);
    m.block = static_cast<uint8_t*>(Take(m.size));
    if (m.block == nullptr) {
        m.size = 0;
        return false;
    }
    std::memset(m.block, 0, m.size);
    uint64_t objectAt[kMostObjects] = {};
    int64_t pageAt[kMostPages];
    std::fill(std::begin(pageAt), std::end(pageAt), -1);
    return PlaceObjects(handle, h, objects, m, objectAt, pageAt) && ApplyFixups(handle, h, objectAt, pageAt, m);
}

// Opens the name through KxHandleOpen, so with a bundle active it is looked up in the directory.
// The handle is closed on every path once opened.
bool LoadModuleInto(const char* name, Module& m) {
    ReleaseModule(m);  // a later entry of the same name replaces the earlier load
    int32_t handle = KxHandleOpen(name);
    if (handle < 0) return false;
    bool ok = LoadLx(handle, m);
    KxHandleClose(handle);
    if (!ok) ReleaseModule(m);
    return ok;
}

// ------------------------------------------------------------------ kalix.ini

bool ConfigNameIsPath(const char* name) { return std::strpbrk(name, ":/\\") != nullptr; }

// Compares an entry's module name with a driver name of the header, both
// within their 14-character fields; an empty name matches nothing.
bool SameDriver(const uint8_t* entry, const char* driver) {
    if (driver[0] == '\0') return false;
    return std::strncmp(reinterpret_cast<const char*>(entry), driver, kConfigNameSize) == 0;
}

// Reads entries after the 32-byte header and matches each entry's name with the header's two
// driver names. On a match it copies the entry, publishes the copy's address, loads the named
// module into that driver's Module and publishes the block, even when it is null. A short header
// means no drivers, and a short entry ends the scan. An entry matching both names goes to the
// first driver only; a repeated match loads the module again over the earlier one.
int16_t ReadDrivers(pc::File* config) {
    uint8_t header[kConfigHeaderSize];
    if (pc::fread(header, 1, sizeof header, config) != sizeof header) return KX_LOAD_OK;  // no entries
    char first[kConfigNameSize + 1] = {}, second[kConfigNameSize + 1] = {};
    std::memcpy(first, header, kConfigNameSize);
    std::memcpy(second, header + kConfigNameSize, kConfigNameSize);
    // Taken from header offset 28; a negative count reads no entries.
    int32_t count = static_cast<int32_t>(LeU32(header + 28));
    for (int32_t i = 0; i < count; ++i) {
        uint8_t entry[kKxDriverEntrySize];
        if (pc::fread(entry, 1, sizeof entry, config) != sizeof entry) break;
        char name[kConfigNameSize + 1] = {};
        std::memcpy(name, entry, kConfigNameSize);
        for (int d = 0; d < 2; ++d) {
            if (!SameDriver(entry, d == 0 ? first : second)) continue;
            std::memcpy(loader.driverEntries[d], entry, sizeof entry);
            KxRecord.slot[pc::KX_SLOT_DRIVER1_ENTRY + d] = reinterpret_cast<intptr_t>(loader.driverEntries[d]);
            Module& m = loader.modules[1 + d];
            bool ok = LoadModuleInto(name, m);
            KxRecord.slot[pc::KX_SLOT_DRIVER1 + d] = reinterpret_cast<intptr_t>(m.block);
            if (!ok) return d == 0 ? KX_LOAD_NO_DRIVER1 : KX_LOAD_NO_DRIVER2;
            break;
        }
    }
    return KX_LOAD_OK;
}

// Drops every module and file and clears KxRecord, so a failed load leaves nothing published.
int16_t Fail(int16_t code) {
    DropAll(true);
    KxRecord = pc::KxInitRecord{};
    return code;
}

}  // namespace

// Months are found by scanning Feb to Dec, so Jan and any unrecognised month both give 0. A year
// spans 372 = 12 x 31 day slots, so later texts give larger values. For example, year offset 1,
// month index 0, day 1 at 00:00:01 gives 373 x 65536 + 1 = 24444929.
uint32_t KxBuildValue(const char* t) {
    if (t[2] != ':' || t[5] != ':' || t[8] != ' ' || t[12] != ' ' || t[15] != ' ') return 0;
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    uint32_t month = 0;
    for (uint32_t m = 11; m >= 1; --m) {
        if (std::strncmp(t + 9, kMonths[m], 3) == 0) {
            month = m;
            break;
        }
    }
    auto digit = [&](int i) { return static_cast<uint32_t>(t[i] - '0'); };
    uint32_t year = digit(16) * 1000 + digit(17) * 100 + digit(18) * 10 + digit(19);
    uint32_t day = digit(13) * 10 + digit(14);
    uint32_t hours = digit(0) * 10 + digit(1), minutes = digit(3) * 10 + digit(4), seconds = digit(6) * 10 + digit(7);
    return ((year - 1994) * 372 + month * 31 + day) * 65536 + hours * 3600 + minutes * 60 + seconds;
}

// Only the text after the first '=' is the list. For example, "X=a;b/" tries "a\name", then
// "b/name"; an empty element gives "\name". Only the first 256 characters of the path are used.
pc::File* KxSearchOpen(const char* searchPath, const char* name) {
    if (name == nullptr) return nullptr;
    if (searchPath == nullptr || searchPath[0] == '\0') return pc::fopen(name, "rb");
    std::string list(searchPath, strnlen(searchPath, kSearchPathMost));
    size_t equals = list.find('=');
    if (equals != std::string::npos) list = list.substr(equals + 1);
    size_t start = 0;
    while (true) {
        size_t end = list.find(';', start);
        std::string element = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string path = element;
        if (path.empty() || (path.back() != '\\' && path.back() != '/')) path += '\\';
        path += name;
        if (pc::File* f = pc::fopen(path.c_str(), "rb")) return f;
        if (end == std::string::npos) return nullptr;
        start = end + 1;
    }
}

// Replaces any bundle already open but keeps loaded modules. H is the 16-bit word at 18 times 16;
// for example, a word of 64 gives 1024, and the 'KLIX' tag must lie there. The build window is
// checked before the directory is touched.
int16_t KxOpenBundle(const char* hostBuild, const char* searchPath, const char* bundleName, KxAllocate allocate,
                     KxRelease release) {
    DropBundle(true);
    loader.allocate = allocate;
    loader.release = release;
    loader.bundle = KxSearchOpen(searchPath, bundleName);
    if (loader.bundle == nullptr) return KX_LOAD_NO_BUNDLE;
    auto fail = [](int16_t code) {
        DropBundle(true);
        return code;
    };
    loader.header = static_cast<uint8_t*>(Take(kHeaderSize));
    if (loader.header == nullptr) return fail(KX_LOAD_NO_MEMORY);
    int64_t fileSize = FileSize(loader.bundle);
    uint8_t word[2];
    if (!ReadFileAt(loader.bundle, 18, word, 2)) return fail(KX_LOAD_BAD_TAG);
    const uint64_t h = uint64_t(LeU16(word)) * 16;
    if (!ReadFileAt(loader.bundle, h, loader.header, kHeaderSize) || std::memcmp(loader.header, "KLIX", 4) != 0)
        return fail(KX_LOAD_BAD_TAG);
    std::memset(loader.builds, 0, sizeof loader.builds);
    std::memcpy(loader.builds[0], loader.header + 36, kKxBuildTextSize);
    std::memcpy(loader.builds[1], loader.header + 16, kKxBuildTextSize);
    std::memcpy(loader.builds[2], hostBuild, strnlen(hostBuild, kKxBuildTextSize));
    const uint32_t oldest = KxBuildValue(loader.builds[0]);
    const uint32_t newest = KxBuildValue(loader.builds[1]);
    const uint32_t host = KxBuildValue(loader.builds[2]);
    if (host > newest) return fail(KX_LOAD_TOO_NEW);
    if (host < oldest) return fail(KX_LOAD_TOO_OLD);
    const int32_t count = static_cast<int32_t>(LeU32(loader.header + 12));
    const uint64_t directory = h + LeU32(loader.header + 8);
    if (count < 0 || fileSize < 0 || directory + kDirectoryEntrySize * uint64_t(count) > uint64_t(fileSize))
        return fail(KX_LOAD_NO_MEMORY);
    if (count > 0) {
        loader.directory = static_cast<BundleEntry*>(Take(sizeof(BundleEntry) * size_t(count)));
        if (loader.directory == nullptr) return fail(KX_LOAD_NO_MEMORY);
        for (int32_t i = 0; i < count; ++i) {
            uint8_t e[kDirectoryEntrySize];
            if (!ReadFileAt(loader.bundle, directory + kDirectoryEntrySize * uint64_t(i), e, sizeof e))
                return fail(KX_LOAD_NO_MEMORY);
            BundleEntry& d = loader.directory[i];
            std::memcpy(d.base, e, 8);
            std::memcpy(d.extension, e + 8, 3);
            d.offset = h + LeU32(e + 12);
            d.size = LeU32(e + 16);
        }
        loader.states = static_cast<EntryState*>(Take(sizeof(EntryState) * size_t(count)));
        if (loader.states == nullptr) return fail(KX_LOAD_NO_MEMORY);
        // Entries start closed; only KxHandleOpen opens them.
        for (int32_t i = 0; i < count; ++i) loader.states[i] = {true, 0};
    }
    // With a count of 0 no directory or states are allocated and every lookup fails, yet the
    // bundle is still active.
    loader.count = count;
    loader.bundleActive = true;
    return KX_LOAD_OK;
}

// The order matters: the bundle must be active before the engine module is opened, because
// LoadModuleInto reads through entry handles. The engine slot is published before any driver
// loads.
int16_t KxLoadEngine(const char* searchPath, const char* bundleName, const char* configName, KxAllocate allocate,
                     KxRelease release) {
    DropAll(true);
    KxRecord = pc::KxInitRecord{};
    loader.allocate = allocate;
    loader.release = release;
    if (int16_t code = KxOpenBundle(kKxHostBuild, searchPath, bundleName, allocate, release); code != KX_LOAD_OK)
        return Fail(code);
    if (configName == nullptr) return Fail(KX_LOAD_NO_CONFIG);
    // A name containing ':', '/' or '\\' is opened as given; a bare name goes through the search
    // path.
    pc::File* config = ConfigNameIsPath(configName) ? pc::fopen(configName, "rb") : KxSearchOpen(searchPath, configName);
    if (config == nullptr) return Fail(KX_LOAD_NO_CONFIG);
    if (!LoadModuleInto(kEngineModule, loader.modules[0])) {
        pc::fclose(config);
        return Fail(KX_LOAD_NO_ENGINE);
    }
    KxRecord.slot[pc::KX_SLOT_ENGINE] = reinterpret_cast<intptr_t>(loader.modules[0].block);
    int16_t code = ReadDrivers(config);
    pc::fclose(config);
    if (code != KX_LOAD_OK) return Fail(code);
    return KX_LOAD_OK;
}

void* KxLoadModule(const char* name) {
    // Modules loaded on their own are the caller's: given back with the release routine.
    Module m;
    // The Module is local, so the loader keeps no record of this block and DropAll never releases
    // it.
    if (name == nullptr || !LoadModuleInto(name, m)) return nullptr;
    return m.block;
}

// With a bundle active, the handle is the entry's index + 1, and reopening resets the position to
// 0. Otherwise the first free run-time slot takes the file; a failed open leaves the slot free,
// and -1 comes back when all eight slots are busy.
int32_t KxHandleOpen(const char* name) {
    if (name == nullptr) return -1;
    if (loader.bundleActive) {
        int32_t i = FindEntry(name);
        if (i < 0) return -1;
        loader.states[i] = {false, 0};
        return i + 1;
    }
    for (int i = 0; i < kRuntimeFiles; ++i) {
        if (loader.runtime[i] != nullptr) continue;
        loader.runtime[i] = pc::fopen(name, "rb");
        return loader.runtime[i] == nullptr ? -1 : i + 1;
    }
    return -1;
}

// Entry seeks check the result only against 0, so positions past the entry's end are accepted and
// fail later in KxHandleRead. For example, origin 2 with offset -4 on a 100-byte entry gives 96.
int64_t KxHandleSeek(int32_t handle, int64_t offset, int32_t origin) {
    if (loader.bundleActive) {
        if (!ValidEntryHandle(handle)) return -1;
        EntryState& s = loader.states[handle - 1];
        int64_t from = origin == 0 ? 0 : origin == 1 ? s.position : int64_t(loader.directory[handle - 1].size);
        if (origin < 0 || origin > 2 || offset < -from) return -1;
        s.position = from + offset;
        return s.position;
    }
    pc::File* f = RuntimeFile(handle);
    if (f == nullptr || origin < 0 || origin > 2) return -1;
    if (pc::fseek(f, static_cast<long>(offset), origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END) != 0)
        return -1;
    return pc::ftell(f);
}

int32_t KxHandleRead(int32_t handle, void* buffer, int32_t n) {
    if (n < 0 || buffer == nullptr) return 0;
    if (loader.bundleActive) {
        if (!ValidEntryHandle(handle)) return 0;
        EntryState& s = loader.states[handle - 1];
        const BundleEntry& e = loader.directory[handle - 1];
        if (s.position + n > int64_t(e.size)) return 0;
        if (!ReadFileAt(loader.bundle, e.offset + uint64_t(s.position), buffer, size_t(n))) return 0;
        s.position += n;
        return n;
    }
    pc::File* f = RuntimeFile(handle);
    if (f == nullptr) return 0;
    long at = pc::ftell(f);
    if (pc::fread(buffer, 1, size_t(n), f) == size_t(n)) return n;
    pc::fseek(f, at, SEEK_SET);
    return 0;
}

// Closing an entry only marks its state closed and leaves the bundle file open; closing a run-time
// file frees its slot.
void KxHandleClose(int32_t handle) {
    if (loader.bundleActive) {
        if (ValidEntryHandle(handle)) loader.states[handle - 1] = {true, 0};
        return;
    }
    if (pc::File* f = RuntimeFile(handle)) {
        pc::fclose(f);
        loader.runtime[handle - 1] = nullptr;
    }
}

// Clears the engine slot and every slot from the first driver through the second driver's entry.
void KxUnloadEngine() {
    DropAll(true);
    KxRecord.slot[pc::KX_SLOT_ENGINE] = 0;
    for (int s = pc::KX_SLOT_DRIVER1; s <= pc::KX_SLOT_DRIVER2_ENTRY; ++s) KxRecord.slot[s] = 0;
}

// The release routine runs for held memory, but no file is closed. The reset afterwards also
// forgets the allocate and release pair.
void ResetKxLoaderState() {
    DropAll(false);
    loader = LoaderState{};
}
