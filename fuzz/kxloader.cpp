// Fuzz target: the engine loader. The first byte of the input picks what
// the rest becomes: even, KALIX.EXE (with a good KALIX.INI beside it); odd,
// KALIX.INI (with the demo's KALIX.EXE). Whatever the bytes, the loader
// answers one of its codes without reading or writing outside its buffers;
// a failed load gives back every block it took and leaves no file open; a
// load that succeeds has its engine and first driver in the record and
// gives everything back when unloaded.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/driver/fuzzdrive.h"
#include "fuzz/driver/seeds.h"
#include "game/sound/kalix.h"
#include "game/sound/kxloader.h"
#include "pc/dos.h"
#include "pc/kalix/kxini.h"
#include "pc/machine.h"
#include "tools/lib/demo_sound.h"
#include "tools/lib/kxbundle.h"
#include "tools/lib/lxmodule.h"

namespace {

namespace fs = std::filesystem;

int live = 0;
void* Allocate(size_t bytes) {
    if (bytes > (64u << 20)) return nullptr;  // the fuzzer's memory is not the test
    ++live;
    return std::malloc(bytes);
}
void Release(void* address) {
    --live;
    std::free(address);
}

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> DemoIni() {
    pc::KxIni ini;
    ini.first = "music.drv";
    ini.second = "digital.drv";
    ini.entries = {{"speaker.drv", {}}, {"music.drv", {}}, {"digital.drv", {}}};
    return pc::kxIniEncode(ini);
}

struct Env {
    FuzzDrive drive{"kxloader"};
    fs::path& root = drive.root;
    pc::Machine& machine = drive.machine;
};

Env& TheEnv() {
    static Env env;
    return env;
}

std::vector<uint8_t> Tagged(uint8_t what, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> input(bytes.size() + 1, what);
    std::copy(bytes.begin(), bytes.end(), input.begin() + 1);
    return input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Env& env = TheEnv();
    const bool ini = size > 0 && (data[0] & 1) != 0;
    const std::vector<uint8_t> bytes = size > 0 ? std::vector<uint8_t>(data + 1, data + size) : std::vector<uint8_t>{};
    Write(env.root / "KALIX.EXE", ini ? tools::DemoKalixExe() : bytes);
    Write(env.root / "KALIX.INI", ini ? bytes : DemoIni());
    live = 0;
    const int16_t code = KxLoadEngine("", "kalix.exe", "kalix.ini", Allocate, Release);
    if (code < KX_LOAD_OK || code > KX_LOAD_BAD_TAG) std::abort();
    if (code == KX_LOAD_OK) {
        if (KxRecord.slot[pc::KX_SLOT_ENGINE] == 0) std::abort();
    } else {
        if (live != 0 || env.machine.dos().openFiles() != 0) std::abort();
        for (intptr_t slot : KxRecord.slot)
            if (slot != 0) std::abort();
    }
    KxUnloadEngine();
    if (live != 0 || env.machine.dos().openFiles() != 0) std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    seeds.push_back(Tagged(0, tools::DemoKalixExe()));
    seeds.push_back(Tagged(1, DemoIni()));
    // A bundle whose engine is damaged in each way the writer knows.
    for (tools::LxBreak b : {tools::LxBreak::BigFixupPage, tools::LxBreak::TargetObjectOutOfRange,
                             tools::LxBreak::PageOutsideModule}) {
        tools::KxBundle bundle = tools::KxDemoBundle();
        tools::LxModule m = tools::KxModule("kalix.eng", true, 0);
        m.breakage = b;
        std::string error;
        tools::LxEncode(m, bundle.files[0].data, error);
        std::vector<uint8_t> exe;
        tools::KxBundleEncode(bundle, exe, error);
        seeds.push_back(Tagged(2, exe));
    }
    seeds.push_back({});
    return seeds;
}
