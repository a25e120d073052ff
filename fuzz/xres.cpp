// Fuzz target: the library's PQD reader. The input becomes a container file
// on a drive of the stand-in PC; it is registered, every name of its
// directory is found, located, loaded and opened as a stream. Bad input may
// be refused or read as nothing, but never ends the program through a
// check, and whatever loads must be the file's bytes at the located place.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/driver/fuzzdrive.h"
#include "fuzz/driver/fuzzpqd.h"
#include "fuzz/driver/seeds.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xres.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/pqd.h"

namespace {

namespace fs = std::filesystem;

// Entries looked at per input: enough to reach every kind of entry.
constexpr int32_t kMostEntries = 64;
constexpr int kFinished = 123;

// One machine and memory manager for the whole run; C: is a host folder of
// our own that holds the input's file.
struct Env {
    FuzzDrive drive{"xres"};
    fs::path& root = drive.root;
    pc::Machine& machine = drive.machine;
    XMemPools pools{};

    Env() {
        XLibSetCheckLevel(3);
        XMemStartup(&pools, 4096, 8192, 0x100000, 1);
        XMemInit(&pools);
        XResInit();
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

// Loads, opens and reads the resource of one directory entry.
void Exercise(XResFile* file, const XResEntry& entry, const uint8_t* data, size_t size) {
    char name[9] = {};
    std::memcpy(name, entry.name, sizeof entry.name);
    if (name[0] == '\0') return;  // an empty name is a caller's mistake (check 8)
    if (XResFindInFile(file, entry.type, name) == 0 || XResFind(entry.type, name) != file) std::abort();
    int32_t position = 0, length = 0;
    const bool located = XResLocate(file, entry.type, name, &position, &length) != 0;

    const XHandle handle = XResLoad(entry.type, name, XMEM_TYPE_ANY);
    if (handle != 0) {
        // Only a located resource that lies inside the file loads, whole.
        if (!located || length <= 0 || uint64_t(position) + uint64_t(length) > size ||
            XMemHdlSize(handle) < length)
            std::abort();
        const bool same = std::memcmp(XMemHdlLock(handle), data + position, static_cast<size_t>(length)) == 0;
        XMemHdlUnlock(handle);
        XMemHdlFree(handle);
        if (!same) std::abort();
    }

    if (XResOpen(entry.type, name) == file) {
        uint8_t first[8];
        const int32_t n = length < 8 ? length : 8;
        if (n > 0 && (!located || uint64_t(position) + uint64_t(n) > size || XResRead(file, first, n) == 0 ||
                      std::memcmp(first, data + position, size_t(n)) != 0))
            std::abort();
        XResClose(file);
    }
}

int Run(const uint8_t* data, size_t size) {
    XResFile* file = XResOpenFile("C:\\FUZZ.PQD");
    if (file == nullptr) return kFinished;
    const int32_t count = file->entryCount < kMostEntries ? file->entryCount : kMostEntries;
    for (int32_t i = 0; i < count && file->directory != 0; ++i) {
        XResEntry entry;
        std::memcpy(&entry, static_cast<const uint8_t*>(XMemHdlLock(file->directory)) + 16 * i, sizeof entry);
        XMemHdlUnlock(file->directory);
        Exercise(file, entry, data, size);
    }
    XResCloseFile(file);
    return kFinished;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Env& env = TheEnv();
    {
        std::ofstream out(env.root / "FUZZ.PQD", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const FuzzRun run(env.machine, [&] { return Run(data, size); });
    if (run.code != kFinished) std::abort();  // a check ended it
    // Everything registered, loaded or opened was given back.
    if (!run.gaveBack(env.machine)) std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    tools::PqdContainer a;
    tools::PqdAdd(a, "PLTT", "PAL", std::vector<uint8_t>(768, 7));
    tools::PqdAdd(a, "FONT", "EIGHTCHR", std::vector<uint8_t>(40, 1));
    tools::PqdAdd(a, "RAW ", "E", {});
    tools::PqdAdd(a, "PLTT", "PAL", {9, 9});  // shadowed by the first
    tools::PqdAdd(a, "TEXT", "T", {'h', 'i'});
    std::vector<std::vector<uint8_t>> seeds;
    for (tools::PqdForm form : {tools::PqdForm::Directory, tools::PqdForm::Headerless}) {
        for (const tools::PqdContainer& c : {a, tools::PqdContainer{}}) {
            std::vector<uint8_t> bytes;
            std::string error;
            tools::PqdEncode(c, form, bytes, error);
            seeds.push_back(bytes);
        }
    }
    return seeds;
}
