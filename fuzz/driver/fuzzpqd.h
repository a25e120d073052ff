// What the resource-file fuzz targets share: the input written as resources
// of a container file, and the memory manager's counts, which a run must
// give back as it found them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "lib/platform/xmem.h"
#include "tools/lib/pqd.h"

// Writes `path` as a container holding `data` once as a resource "fuzz" of
// each of `types`. False when the writer refuses the container.
inline bool WriteFuzzContainer(const std::filesystem::path& path, std::initializer_list<const char*> types,
                               const std::vector<uint8_t>& data) {
    tools::PqdContainer container;
    for (const char* type : types) tools::PqdAdd(container, type, "fuzz", data);
    std::string error;
    return tools::PqdWriteFile(path, container, tools::PqdForm::Directory, error);
}

// Handles, pointers and locks the memory manager holds.
struct MemCounts {
    int16_t handles;
    int16_t pointers;
    int16_t locks;
    bool operator==(const MemCounts&) const = default;
};

inline MemCounts MemCountsNow() { return {XMemHandleCount, XMemPointerCount, XMemLockCount}; }
