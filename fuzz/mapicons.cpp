// Fuzz target: the tactical map's icon files. Byte 0 picks the screen (bit
// 0: 640x480), byte 1 the size of the image memory (x 64 bytes, plus 1);
// the rest is the file. It is loaded as the map loads it, into the shared
// image table, and every icon of every block is drawn through the map's icon
// drawer into an off-screen buffer with guard bytes around it: each table
// entry lies in the image memory (or is the one-byte empty image), the
// memory is never written past, and nothing is drawn outside the buffer.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/driver/fuzzdrive.h"
#include "fuzz/driver/seeds.h"
#include "game/flight/flightglobals.h"
#include "game/flight/resources.h"
#include "game/flight/tacmap.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "tools/lib/mapicons.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFinished = 123;
constexpr uint8_t kGuard = 0xA5;
constexpr size_t kGuardBytes = 4096;

struct Env : FuzzDrive {
    Env() : FuzzDrive("mapicons") { fs::create_directories(root / "RESOURCE"); }
};

Env& TheEnv() {
    static Env env;
    return env;
}

bool Guarded(const std::vector<uint8_t>& v, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (v[i] != kGuard) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool wide = (data[0] & 1) != 0;
    Env& env = TheEnv();
    {
        std::ofstream out(env.root / "RESOURCE" / (wide ? "ICONS640.ICO" : "MAPICONS.ICO"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 2), std::streamsize(size - 2));
    }
    const size_t room = size_t(data[1]) * 64 + 1;
    std::vector<uint8_t> memory(room + kGuardBytes, kGuard);
    const int32_t width = wide ? 640 : 320, height = wide ? 480 : 200;
    std::vector<uint8_t> screen(kGuardBytes + size_t(width) * height + kGuardBytes, kGuard);
    const uint16_t count = static_cast<uint16_t>(kMapIconBlocks * MapIconsPerBlock(wide));
    const int code = env.machine.run([&] {
        pc::Machine::current().dos().selectDrive(2);
        pc::chdir("\\");
        FlightDisplay.currentMode = wide ? kFlightMode640 : kFlightMode320;
        InstallVideoDriver(wide ? VideoDriver640 : VideoDriver320);
        ImageWriteAddress = memory.data();
        ImageMemoryEnd = memory.data() + room;
        LoadImageList(MapIconFile(wide), 0, count, 0);
        SelectDrawTarget(screen.data() + kGuardBytes, width, height);
        for (uint16_t k = 0; k < count; ++k) {
            const int32_t x = (k * 37) % (width + 40) - 20, y = (k * 23) % (height + 40) - 20;
            DrawMapIcon(k, x, y);
        }
        SelectDrawTarget(nullptr, 0, 0);
        return kFinished;
    });
    if (code != kFinished || env.machine.dos().openFiles() != 0) std::abort();
    for (uint16_t k = 0; k < count; ++k) {
        const uint8_t* image = SharedImageTable[k];
        if (image == nullptr) std::abort();
        const bool inside = image >= memory.data() && image < memory.data() + room;
        if (!inside && *image != 0xFF) std::abort();
    }
    if (!Guarded(memory, room, memory.size())) std::abort();
    if (!Guarded(screen, 0, kGuardBytes) || !Guarded(screen, screen.size() - kGuardBytes, screen.size())) std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (bool wide : {false, true}) {
        std::vector<uint8_t> seed = {uint8_t(wide ? 1 : 0), 255};
        const std::vector<uint8_t> file = tools::EncodeMapIcons(wide);
        seed.insert(seed.end(), file.begin(), file.end());
        seeds.push_back(seed);
        seed[1] = 3;  // memory for a few icons only
        seeds.push_back(seed);
    }
    seeds.push_back({0, 10, 251, 7, 253, 4, 9, 254, 0x80, 0x40, 255, 252, 200, 1});
    return seeds;
}
