// LX modules for the music engine's bundle: the writer (objects, 4096-byte
// pages, internal 32-bit fix-ups, and damaged variants for the loader's
// tests), the engine's and drivers' modules, and a small loader that places
// a module in memory and applies its fix-ups, for tests and tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tools {

constexpr uint32_t LX_PAGE_SIZE = 4096;
constexpr uint32_t LX_READABLE = 0x0001;
constexpr uint32_t LX_WRITABLE = 0x0002;
constexpr uint32_t LX_EXECUTABLE = 0x0004;
constexpr uint32_t LX_HEADER_AT = 0x80;  // the LX header's offset in the module

struct LxObject {
    std::vector<uint8_t> data;  // its pages' bytes; the rest of the virtual size is zero
    uint32_t virtualSize = 0;
    uint32_t flags = LX_READABLE;
};

// A 32-bit internal fix-up: the 4 bytes at `offset` in object `object`
// (0-based) become the address of target object `targetObject` (1-based)
// plus `targetOffset`. A fix-up that runs into the next page also gets that
// page's record, whose source offset is negative (0xFFFE for 2 bytes back).
struct LxFixup {
    uint32_t object = 0;
    uint32_t offset = 0;
    uint8_t targetObject = 1;
    uint16_t targetOffset = 0;
};

// Damaged forms, each a reason for a loader to refuse the module.
enum class LxBreak {
    None,
    NotLx,                  // "LE" in place of "LX"
    TooManyObjects,         // 10 objects
    TooManyPages,           // 101 pages
    BigFixupPage,           // more than 4096 bytes of fix-up records on page 1
    SourceTypeZero,         // a record with source type bits 0-2 clear
    AdditiveTarget,         // target flag bit 2 without bit 5
    SourceList,             // source type bit 5
    TargetObjectOutOfRange, // target object past the object count
    PageOutsideModule,      // a page's data past the module's end
    HugeShift,              // page offset shift 32
};

struct LxModule {
    std::vector<LxObject> objects;
    std::vector<LxFixup> fixups;
    uint32_t pageShift = 0;
    LxBreak breakage = LxBreak::None;
};

bool LxEncode(const LxModule& module, std::vector<uint8_t>& out, std::string& error);

// The module of the engine ("kalix.eng", class 0) or of a driver: object 1
// (two pages) opens with the descriptor, whose name field a fix-up points
// at the name; its last bytes on page 1 hold a fix-up that runs into page
// 2; object 2 is data, object 3 has no pages. `objects` is 1..3.
LxModule KxModule(const std::string& name, bool engine, uint32_t moduleClass, int objects = 3);

// A module placed in memory with its fix-ups applied.
struct LxImage {
    std::unique_ptr<uint8_t[]> block;
    size_t size = 0;
    std::vector<uint32_t> objectOffsets;  // of each object in the block
    void* address() const { return block.get(); }
};
bool LxLoad(const std::vector<uint8_t>& module, LxImage& image, std::string& error);

}  // namespace tools
