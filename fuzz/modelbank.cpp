// Fuzz target: the flight's model bank reader and the hardpoint scan. The
// first byte of the input picks the bank (SPECIES, SPECIES2, SPECIES3), the
// rest becomes that bank in RES320\ of the data directory; the other two
// banks are empty. Every object type is wanted. A bank may load or end the
// flight through its fatal path with a text, never crash, read outside its
// buffers, stop at the disk-error box, or leave a lock or a file behind.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/driver/fuzzdrive.h"
#include "fuzz/driver/seeds.h"
#include "tools/lib/demo_flightsound.h"
#include "game/flight/flightglobals.h"
#include "game/flight/resources.h"
#include "game/render/ftext.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/mission.h"
#include "game/sim/types.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xvideo.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/flightfont.h"
#include "tools/lib/modelbank.h"
#include "tools/lib/strings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFinished = 7;
constexpr int kStopped = 99;  // the disk-error box waited for a key
const char* const kBanks[3] = {"SPECIES.PQD", "SPECIES2.PQD", "SPECIES3.PQD"};

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A bank with an empty directory.
const std::vector<uint8_t> kEmptyBank = {'R', 'M', 'A', 'P', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

void WantEverything() {
    ResetTypeTables();
    for (ObjectTypeRow& row : ObjectType) {
        if ((row.useByte & UseModelBank) != 0) row.flags |= TypeNeeded;
    }
    TrainingFlight = 1;
}

// One machine, memory manager and started flight for the whole run; C: is
// a host folder of our own that holds the data directory QENDEMO.
struct Env {
    FuzzDrive drive{"modelbank"};
    fs::path& root = drive.root;
    pc::Machine& machine = drive.machine;
    XMemPools pools{};
    int16_t handles = 0;

    Env() {
        const fs::path data = root / "QENDEMO";
        std::vector<std::string> texts(700, "text");
        std::vector<uint8_t> strings;
        std::string error;
        tools::StringsFileEncode(texts, strings, error);
        Write(data / "STRINGS.DAT", strings);
        Write(data / "TINY.FNT", tools::FlightFontFile(tools::FlightFont::Tiny));
        Write(data / "MICRO.FNT", tools::FlightFontFile(tools::FlightFont::Micro));
        for (const char* bank : kBanks) Write(data / "RES320" / bank, kEmptyBank);
        tools::DemoTree tree{root, root / "CD", data, root / "CD" / "QENDEMO", {}};
        fs::create_directories(tree.install / "RESOURCE");
        fs::create_directories(tree.cd / "RESOURCE");
        tools::DemoWriteFlightSound(tree);
        machine.stopAfterTicks(1ull << 40, kStopped);
        XLibSetCheckLevel(1);
        XMemStartup(&pools, 20480, 20480, 0x400000, 2);
        XMemInit(&pools);
        const int code = machine.run([] {
            XVideoInit(0x13);
            SetupFlightDisplay();
            SelectVideoDriver(3);
            ActiveVideoDriver.reset();
            pc::Machine::current().dos().selectDrive(2);
            pc::chdir("\\QENDEMO");
            LoadFlightResources();
            return kFinished;
        });
        if (code != kFinished) std::abort();
        handles = XMemHandleCount;
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

// Frees the shapes the run loaded, each shared handle once.
void FreeShapes() {
    for (uint16_t t = 0; t < ObjectTypeCount; ++t) {
        const XHandle shape = ObjectType[t].shapeHandle;
        bool earlier = shape == 0;
        for (uint16_t u = 0; u < t && !earlier; ++u) earlier = ObjectType[u].shapeHandle == shape;
        if (!earlier) XMemHdlFree(shape);
    }
    for (ObjectTypeRow& row : ObjectType) row.shapeHandle = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Env& env = TheEnv();
    const int bank = size > 0 ? data[0] % 3 : 0;
    for (int b = 0; b < 3; ++b) {
        const std::vector<uint8_t> bytes = b == bank && size > 0 ? std::vector<uint8_t>(data + 1, data + size)
                                                                 : kEmptyBank;
        Write(env.root / "QENDEMO" / "RES320" / kBanks[b], bytes);
    }
    WantEverything();
    env.machine.clearStdout();
    const int code = env.machine.run([] {
        LoadModelBanks();
        return kFinished;
    });
    // Loaded, or ended through the fatal path with its text.
    if (code != kFinished && !(code == 0 && env.machine.stdoutText().rfind("text", 0) == 0)) std::abort();
    FreeShapes();
    if (XMemLockCount != 7 || XMemHandleCount != env.handles || env.machine.dos().openFiles() != 0) std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (uint8_t b = 0; b < 3; ++b) {
        std::vector<uint8_t> bytes;
        std::string error;
        tools::PqdEncode(tools::ModelBankContainer(b, false), tools::PqdForm::Directory, bytes, error);
        bytes.insert(bytes.begin(), b);
        seeds.push_back(bytes);
    }
    return seeds;
}
