// Fuzz target: the library's PLTT palette reader. The input is the data of
// a PLTT resource in a container on a drive of the stand-in PC; it is
// loaded, and a palette that loads is shown, cycled, stopped and freed.
// Input shorter than its own counts gives no palette; a last index below
// the first or more than 4 cycles end the program through check 7 of the
// palette module, and nothing else may. Nothing stays allocated or locked.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/driver/fuzzdrive.h"
#include "fuzz/driver/fuzzpqd.h"
#include "fuzz/driver/seeds.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xres.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/pltt.h"
#include "tools/lib/pqd.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFinished = 123;

struct Env {
    // Few status reads per retrace wait: every upload waits for one.
    FuzzDrive drive{"pltt", 200000};
    fs::path& root = drive.root;
    pc::Machine& machine = drive.machine;
    XMemPools pools{};

    Env() {
        XLibSetCheckLevel(3);
        XMemStartup(&pools, 8192, 8192, 0x100000, 1);
        XMemInit(&pools);
        XVideoInit(0x13);
        XResInit();
        XPalInit();
        XRemapInit();
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

// What the counts of the input ask for.
struct Expected {
    bool complete = false;   // every byte the counts name is there
    bool refused = false;    // last below first, or more than 4 cycles
};

Expected Expect(const uint8_t* data, size_t size) {
    Expected e;
    if (size < 2) return e;
    if (data[1] < data[0]) {
        e.refused = true;
        return e;
    }
    const size_t n = size_t(data[1] - data[0] + 1);
    if (size < 3 + 3 * n) return e;
    const size_t cycles = data[2 + 3 * n];
    if (cycles > 4) {
        e.refused = true;
        return e;
    }
    e.complete = size >= 3 + 3 * n + 4 * cycles;
    return e;
}

int Run(const uint8_t* data, size_t size, const Expected& expected) {
    XResFile* file = XResOpenFile("C:\\FUZZ.PQD");
    if (file == nullptr) std::abort();
    XPalette* p = XPalLoad("fuzz");
    if ((p != nullptr) != (expected.complete && size > 0)) std::abort();
    if (p != nullptr) {
        const size_t n = size_t(data[1] - data[0] + 1);
        if (p->first != data[0] || p->last != data[1] || p->count != int16_t(n) || p->cycleCount != data[2 + 3 * n])
            std::abort();
        for (int i = 0; i < p->cycleCount; ++i)
            if (p->cycles[i].low > p->cycles[i].high) std::abort();
        for (size_t i = 0; i < 3 * n; ++i) {
            uint8_t c[3];
            XPalGetEntry(p, &c[0], &c[1], &c[2], int16_t(data[0] + i / 3));
            if (c[i % 3] != data[2 + i] >> 2) std::abort();
        }
        XPalShow(p);
        XPalCycleStart(p);
        for (int32_t frame = 1; frame <= 6; ++frame) XPalCycleStepAt(frame);
        XPalCycleStopAll();
        XRemapBuild();
        if (XPalIsShown(p) == 0) std::abort();
        XPalFreeChain(XPalGetList());
    }
    XResCloseFile(file);
    return kFinished;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Env& env = TheEnv();
    if (!WriteFuzzContainer(env.root / "FUZZ.PQD", {"PLTT"}, std::vector<uint8_t>(data, data + size))) return 0;
    const Expected expected = Expect(data, size);
    const FuzzRun run(env.machine, [&] { return Run(data, size, expected); });
    // Only the two refusals may end the program, and only through check 7.
    CheckBoundsEnd(run, kFinished, expected.refused, "XPAL.C", XPAL_TYPE_PLTT);
    if (!run.gaveBack(env.machine) || XPalGetList() != nullptr) std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    tools::Pltt full;
    for (int i = 0; i < 256; ++i) full.colours.push_back({uint8_t(i & 63), uint8_t(i >> 2), uint8_t(63 - (i & 63))});
    full.cycles = {{4915, 10, 20}, {1229, 40, 30}, {64307, 100, 140}, {5000, 200, 200}};
    tools::Pltt partial;
    partial.first = 16;
    for (int i = 0; i < 16; ++i) partial.colours.push_back({uint8_t(i * 4), 0, uint8_t(i)});
    partial.cycles = {{4915, 31, 16}};
    // One entry with five cycles, and a last index below the first: refused.
    std::vector<uint8_t> five = {7, 7, 255, 3, 128, 5};
    const uint8_t cycle[] = {0x33, 0x13, 7, 7};
    for (int i = 0; i < 5; ++i)
        for (uint8_t b : cycle) five.push_back(b);
    return {tools::PlttBytes(full), tools::PlttBytes(partial), {7, 7, 255, 3, 128, 0}, five, {9, 8, 1, 2, 3, 0}};
}
