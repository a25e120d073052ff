// Fuzz target: FONT resources. The input is the data of a FONT resource; it
// must load exactly when its header, tables and widths are usable, and a
// height of 23 or more may end the program, through check 7 of the font
// module, and nothing else may. A loaded font is measured and draws every
// byte value, with and without its shadow: clipped across the edges of a
// clip (the canvas outside the clip must stay as it was), through a
// scratch memory too small for the temporary, and unclipped into a small
// bitmap across its edges (the guard bytes after its pixels must stay as
// they were). Nothing stays allocated, locked or open.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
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
#include "lib/present/xcanvas.h"
#include "lib/present/xfont.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/font.h"
#include "tools/lib/pqd.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFinished = 123;
constexpr int16_t kClipLeft = 40, kClipTop = 30, kClipRight = 280, kClipBottom = 170;
constexpr int16_t kGuardBytes = 256;

struct Env {
    FuzzDrive drive{"font"};
    fs::path& root = drive.root;
    pc::Machine& machine = drive.machine;
    XMemPools pools{};

    Env() {
        XMemStartup(&pools, 16384, 16384, 0x200000, 1);
        XMemInit(&pools);
        XVideoInit(0x13);
        XResInit();
        XCanvasInit(8192, 320, 200, 1);
        XFontInit();
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

uint16_t Word(const uint8_t* data, size_t at) { return static_cast<uint16_t>(data[at] | data[at + 1] << 8); }

enum class Expect { Refused, Loads, EndsTheProgram };

Expect Expected(const uint8_t* data, size_t size) {
    if (size < 12) return Expect::Refused;
    const uint32_t first = Word(data, 0), count = Word(data, 2), cell = Word(data, 4), height = Word(data, 6);
    if (height > 22) return Expect::EndsTheProgram;
    const uint64_t perGlyph = uint64_t{height} * (cell / 8);
    if (count == 0 || cell == 0 || cell % 8 != 0 || height == 0 || first + count > 256 || perGlyph > 0xFFFF ||
        12 + count + count * perGlyph > size)
        return Expect::Refused;
    for (uint32_t i = 0; i < count; ++i)
        if (data[12 + i] > cell) return Expect::Refused;
    return Expect::Loads;
}

// The canvas outside the clip.
std::vector<uint8_t> Outside() {
    const XBitmap* front = XCanvasGetFront();
    const auto* p = static_cast<const uint8_t*>(XMemHdlLock(front->data));
    std::vector<uint8_t> out;
    for (int y = 0; y < front->height; ++y)
        for (int x = 0; x < front->width; ++x)
            if (x < kClipLeft || x >= kClipRight || y < kClipTop || y >= kClipBottom) out.push_back(p[y * 320 + x]);
    XMemHdlUnlock(front->data);
    return out;
}

// Every byte value once (control bytes included), and a short line.
std::vector<std::string> Strings() {
    std::string all;
    for (int k = 1; k < 256; ++k) all += static_cast<char>(k);
    return {all, "Ag\x02yQ\x01!", "", std::string(1, '\xFF')};
}

void DrawEveryWay() {
    static const int16_t places[][2] = {{100, 100}, {kClipLeft - 3, kClipTop - 2}, {kClipRight - 5, kClipBottom - 4},
                                        {-200, 60}, {30000, -30000}, {250, 165}};
    for (const std::string& s : Strings()) {
        XFontStringWidth(s.c_str());
        for (const auto& at : places) {
            XFontSetCursor(at[0], at[1]);
            XFontDrawString(s.c_str());
        }
    }
}

int Run(const uint8_t* data, Expect expected) {
    XResFile* file = XResOpenFile("C:\\FUZZ.PQD");
    if (file == nullptr) std::abort();
    const int16_t loaded = XFontLoad("fuzz", 0);
    if ((loaded == 1) != (expected == Expect::Loads)) std::abort();
    if (loaded == 1) {
        const XFont* font = XFontGetSlot(0);
        if (font->first != Word(data, 0) || font->count != Word(data, 2) || font->height != Word(data, 6)) std::abort();
        XFontSelect(0);
        const XRect clip{kClipTop, kClipLeft, kClipBottom, kClipRight};
        for (int16_t shadow = 0; shadow <= 1; ++shadow) {
            shadow != 0 ? XFontShadowOn(0) : XFontShadowOff(0);
            XFontSetColour(static_cast<int16_t>(shadow * 7));  // colour 0 too
            XCanvasSetClip(&clip);
            const std::vector<uint8_t> before = Outside();
            DrawEveryWay();
            // The same through a scratch memory of 48 bytes.
            XCanvasShutdown();
            XCanvasInit(48, 320, 200, 1);
            XCanvasSetClip(&clip);
            DrawEveryWay();
            XCanvasShutdown();
            XCanvasInit(8192, 320, 200, 1);
            if (Outside() != before) std::abort();
            // Unclipped into a small bitmap with guard bytes after it.
            XBitmap small{};
            if (XBmAllocScratch(&small, 24, 12, kGuardBytes) == 0) std::abort();
            uint8_t* p = XBmLock(&small);
            std::memset(p, 0xEE, 24 * 12 + kGuardBytes);
            XBmUnlock(&small);
            XCanvasPush(&small);
            for (const std::string& s : Strings()) {
                for (const auto& at : {std::pair<int16_t, int16_t>{20, 8}, {-5, -5}, {0, 11}, {-30000, 0}}) {
                    XFontSetCursor(at.first, at.second);
                    XFontRenderString(s.c_str());
                }
            }
            XCanvasPop();
            p = XBmLock(&small);
            for (int i = 0; i < kGuardBytes; ++i)
                if (p[24 * 12 + i] != 0xEE) std::abort();
            XBmUnlock(&small);
            XBmFree(&small);
        }
        XFontFreeSlot(0);
    }
    XResCloseFile(file);
    return kFinished;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Env& env = TheEnv();
    if (!WriteFuzzContainer(env.root / "FUZZ.PQD", {"FONT"}, std::vector<uint8_t>(data, data + size))) return 0;
    const Expect expected = Expected(data, size);
    const FuzzRun run(env.machine, [&] { return Run(data, expected); });
    // Only a height of 23 or more may end the program, through check 7.
    CheckBoundsEnd(run, kFinished, expected == Expect::EndsTheProgram, "XFONT.C", XFONT_TYPE_FONT);
    if (!run.gaveBack(env.machine) || XFontGetSlot(0) != nullptr) std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    tools::Font small;
    small.first = 1;
    small.cellWidth = 16;
    small.height = 3;
    small.inkBeyondWidth = true;
    small.glyphs = {{3, {"#.#.#.#.#", ".#"}}, {9, {"##########", "#", "#.........#"}}, {0, {"#"}}, {16, {"#"}}};
    std::vector<uint8_t> tall = tools::FontBytes(small);
    tall[6] = 23;
    std::vector<uint8_t> wide = tools::FontBytes(small);
    wide[12] = 17;
    return {tools::FontBytes(tools::DemoFont8()), tools::FontBytes(tools::DemoFont6()), tools::FontBytes(small), tall,
            wide};
}
