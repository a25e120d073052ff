// Fuzz target: the cockpit's readers. The first input byte picks one:
//   0 a layout, decoded for both screens: an accepted layout has its
//     windows in the view area, its names and captions terminated and at
//     most 227 images;
//   1 a view bank, read from CP320\FUZZ.PQD into memory of a size the
//     second byte gives: it loads with every resource inside that memory
//     (the palette shifted to 6 bits) or ends the program through the
//     missing-file text, never otherwise;
//   2 a window mask image, built into a row mask of a width, row count,
//     mode and mirroring the next bytes give, with room the next byte
//     gives: nothing is written past the room, and the rows written decode
//     to whole rows of the width.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/driver/fuzzdrive.h"
#include "fuzz/driver/seeds.h"
#include "game/flight/cockpit.h"
#include "game/render/vesa.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "tools/lib/cockpit.h"
#include "tools/lib/demo_cockpit.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFinished = 123;

struct Env : FuzzDrive {
    Env() : FuzzDrive("cockpit") { fs::create_directories(root / "CP320"); }
};

Env& TheEnv() {
    static Env env;
    return env;
}

void Layout(const uint8_t* data, size_t size) {
    const int32_t screens[2][2] = {{320, 189}, {640, 455}};
    for (const auto& screen : screens) {
        CockpitLayout layout;
        if (!DecodeCockpitLayout(data, int32_t(size), screen[0], screen[1], 0x40000, layout)) continue;
        if (layout.countA + layout.countB > kCockpitImageLimit) std::abort();
        if (std::strlen(layout.panelName) > 8) std::abort();
        for (uint16_t v = 0; v < kCockpitViews; ++v) {
            const CockpitViewDef& view = layout.views[v];
            if (std::strlen(view.name) > 8 || std::strlen(view.caption) > 15) std::abort();
            if (view.kind == 0 || v == kNoPanelView) continue;
            if (view.x + view.width > screen[0] || view.y + view.height > screen[1]) std::abort();
        }
    }
}

void Bank(const uint8_t* data, size_t size) {
    if (size < 2) return;
    Env& env = TheEnv();
    {
        std::ofstream out(env.root / "CP320" / "FUZZ.PQD", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 2), std::streamsize(size - 2));
    }
    std::vector<uint8_t> memory(size_t(data[1]) * 64 + 1, 0);
    const uint8_t* pointers[3] = {};
    int32_t sizes[3] = {};
    const int code = env.machine.run([&] {
        pc::Machine::current().dos().selectDrive(2);
        pc::chdir("\\");
        std::memcpy(CockpitFolder, "CP320\\", sizeof CockpitFolder);
        CockpitLoadPosition = memory.data();
        CockpitLoadEnd = memory.data() + memory.size();
        LoadViewBankSized("FUZZ", pointers, sizes, 3);
        return kFinished;
    });
    if (env.machine.dos().openFiles() != 0) std::abort();
    if (code != kFinished) {
        if (env.machine.stdoutText().find("FUZZ.PQD") == std::string::npos) std::abort();
        env.machine.clearStdout();
        return;
    }
    for (int r = 0; r < 3; ++r) {
        const uint8_t* start = memory.data();
        if (pointers[r] < start || pointers[r] + sizes[r] > start + memory.size()) std::abort();
    }
    if (sizes[2] < 192) std::abort();
}

void Mask(const uint8_t* data, size_t size) {
    if (size < 6) return;
    const bool wide = (data[1] & 1) != 0;
    const bool mirrored = (data[1] & 2) != 0;
    const int32_t width = 1 + (data[2] | data[3] << 8) % (wide ? 640 : 320);
    const int32_t rows = 1 + data[4] % 64;
    const int32_t room = data[5] * 4;
    FlightDisplay.currentMode = wide ? kFlightMode640 : kFlightMode320;
    std::vector<uint8_t> out(size_t(room) + 1, 0xA5);
    const int32_t n = BuildCockpitMask(data + 6, int32_t(size - 6), width, rows, mirrored, out.data(), room);
    if (n < 0 || n > room || out[size_t(room)] != 0xA5) std::abort();
    // Every row written is whole: its runs add up to the width.
    int32_t i = 0;
    while (i < n) {
        ++i;
        int32_t sum = 0;
        while (sum < width) {
            if (i >= n) std::abort();
            int32_t run = out[size_t(i++)];
            if (run == 0) {
                if (i >= n) std::abort();
                run = out[size_t(i++)];
                if (run == 0) {
                    if (i >= n) std::abort();
                    run = 511 + out[size_t(i++)];
                } else {
                    run += 255;
                }
            }
            if (run == 0) std::abort();
            sum += run;
        }
        if (sum != width) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    switch (data[0] % 3) {
        case 0:
            Layout(data + 1, size - 1);
            break;
        case 1:
            Bank(data, size);
            break;
        default:
            Mask(data, size);
            break;
    }
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    std::vector<uint8_t> layout = {0};
    const std::vector<uint8_t> bytes = tools::EncodeCockpitLayout(tools::DemoCockpitLayout(false, false));
    layout.insert(layout.end(), bytes.begin(), bytes.end());
    seeds.push_back(layout);
    for (const tools::DemoCockpitFile& f : tools::DemoCockpitFiles(false)) {
        if (std::string(f.name) != "LEFT") continue;
        std::vector<uint8_t> bank = {1, 255};
        bank.insert(bank.end(), f.bytes.begin(), f.bytes.end());
        seeds.push_back(bank);
    }
    std::vector<uint8_t> open(40 * 3, 0);
    for (size_t i = 0; i < open.size(); ++i) open[i] = (i % 40 > 7 && i % 40 < 30) ? 1 : 0;
    std::vector<uint8_t> mask = {2, 2, 40, 0, 3, 64};
    const std::vector<uint8_t> image = tools::EncodeWindowMask(40, 3, open, false);
    mask.insert(mask.end(), image.begin(), image.end());
    seeds.push_back(mask);
    seeds.push_back({2, 1, 0x7F, 2, 10, 20, 1, 0, 255, 0, 0, 7, 0xFF, 0, 1});
    return seeds;
}
