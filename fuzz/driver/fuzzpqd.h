// What the resource-file fuzz targets share: the input written as resources
// of a container file, and the run of the program that reads it, which must
// give back the memory manager's counts and the files as it found them.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xres.h"
#include "pc/dos.h"
#include "pc/machine.h"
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

// One run of a target's program on its machine, from a clear failure
// record, with the memory manager's counts taken before it.
struct FuzzRun {
    MemCounts before = MemCountsNow();
    int code;

    template <typename Program>
    FuzzRun(pc::Machine& machine, Program program) : code((XLibClearFailure(), machine.run(program))) {}

    // Every handle, pointer, lock and file the run took was given back.
    bool gaveBack(pc::Machine& machine) const { return MemCountsNow() == before && machine.dos().openFiles() == 0; }
};

// A loader may end the program only where the input asks for it
// (`mustEnd`), and then only through the bounds check of `module`; the
// container an ended load left open, found by its resource "fuzz" of
// `type`, is closed.
inline void CheckBoundsEnd(const FuzzRun& run, int finished, bool mustEnd, const char* module, uint32_t type) {
    if (run.code == finished) {
        if (mustEnd) std::abort();
        return;
    }
    const XLibFailure failure = XLibLastFailure();
    if (!mustEnd || failure.code != XERR_BOUNDS || std::strcmp(failure.module, module) != 0) std::abort();
    XResFile* file = XResFind(type, "fuzz");
    if (file != nullptr) XResCloseFile(file);
}
