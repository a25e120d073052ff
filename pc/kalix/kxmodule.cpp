/*
 * Checks module descriptors in two ways. kxBindModule checks a descriptor already in memory, where
 * the name field holds an address that is turned back into an offset within the image, and
 * kalixBind uses it to accept only the engine. kxReadModuleFile instead follows an LX file's
 * object and page tables to the first page of its first object, and reads the magic and class
 * stored there without loading anything.
 */
#include "pc/kalix/kxmodule.h"

#include <cctype>
#include <cstring>

#include "pc/kalix/kalix.h"
#include "pc/kalix/kxbytes.h"
#include "pc/kalix/kxengine.h"

namespace pc {

namespace {

// Name offsets below 20 are refused, because bytes 0..19 hold the magic, version, class and name
// field that the binder reads.
constexpr uint32_t kNameAt = 20;

// Compares without case and succeeds only when both strings end at the same place within `most`
// bytes; "Music.Drv" matches "MUSIC.DRV", but "MUSIC" against "MUSIC.DRV" fails at the fifth byte.
bool sameName(const char* a, const char* b, size_t most) {
    for (size_t i = 0; i < most; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) return false;
        if (x == 0) return true;
    }
    return false;
}

}  // namespace

bool kxBindModule(const void* image, const char* magic, const char* wantName, uint32_t& moduleClass) {
    if (image == nullptr) return false;
    const uint8_t* d = static_cast<const uint8_t*>(image);
    if (std::memcmp(d, magic, 8) != 0 || kxU32(d + 8) != kKxDescriptorVersion) return false;
    uint32_t field = kxU32(d + 16);
    // Subtracting the image's own address, cut to 32 bits, turns the stored address into an offset
    // inside the descriptor.
    uint32_t at = field - static_cast<uint32_t>(reinterpret_cast<uintptr_t>(image));
    if (at < kNameAt || at >= kKxDescriptorSize) return false;
    const char* name = reinterpret_cast<const char*>(d + at);
    size_t room = kKxDescriptorSize - at;
    // The name must end inside the descriptor and must not be empty, so sameName never reads past
    // it.
    if (std::memchr(name, 0, room) == nullptr || name[0] == 0) return false;
    if (wantName != nullptr && !sameName(name, wantName, room)) return false;
    moduleClass = kxU32(d + 12);
    return true;
}

KxEntry kalixBind(const void* image) {
    uint32_t moduleClass = 0;
    if (!kxBindModule(image, kKxEngineMagic, kKxEngineName, moduleClass) || moduleClass != KX_CLASS_ENGINE)
        return nullptr;
    return kalixEntry;
}

bool kxReadModuleFile(const uint8_t* data, size_t size, std::string& magic, uint32_t& moduleClass) {
    if (data == nullptr || size < 64) return false;
    uint64_t lx = kxU32(data + 60);
    // Reading at byte 60 needs at least 64 bytes, and the header must hold 0x84 bytes because
    // fields up to 0x83 are read.
    if (lx + 0x84 > size || data[lx] != 'L' || data[lx + 1] != 'X') return false;
    const uint8_t* h = data + lx;
    uint32_t shift = kxU32(h + 0x2C);
    uint64_t objects = kxU32(h + 0x44);
    uint64_t objectTable = lx + kxU32(h + 0x40);
    uint64_t pageTable = lx + kxU32(h + 0x48);
    uint64_t pagesAt = kxU32(h + 0x80);
    if (objects == 0 || shift >= 32 || objectTable + 24 > size) return false;
    uint64_t firstPage = kxU32(data + objectTable + 12);
    if (firstPage == 0 || kxU32(data + objectTable + 16) == 0) return false;
    // The first page number counts from 1 and each page-table entry is 8 bytes; 64-bit sums keep a
    // huge number from wrapping past the size check.
    uint64_t entry = pageTable + (firstPage - 1) * 8;
    if (entry + 8 > size) return false;
    // The page's file offset is the entry's value shifted by the page shift plus pagesAt; for
    // example, value 3 with shift 12 gives 12288 + pagesAt.
    uint64_t at = (uint64_t(kxU32(data + entry)) << shift) + pagesAt;
    uint64_t length = static_cast<uint64_t>(data[entry + 4] | (data[entry + 5] << 8));
    if (length < kKxDescriptorSize || at + kKxDescriptorSize > size) return false;
    const uint8_t* d = data + at;
    if (std::memcmp(d, kKxEngineMagic, 8) != 0 && std::memcmp(d, kKxDriverMagic, 8) != 0) return false;
    magic.assign(reinterpret_cast<const char*>(d), 8);
    moduleClass = kxU32(d + 12);
    return true;
}

}  // namespace pc
