// Fuzz target: cels and ANIM resources. The input is taken as one cel:
// validated, and when valid drawn through every entry point (plain,
// clipped, mirrored, in silhouette, scaled), expanded and copied as a raw
// image; then as the data of a DELT and of an ANIM resource loaded by the
// actor types, whose frames are drawn. A DELT must load exactly when the
// cel is valid; nothing may be written outside the drawing clip, nor stay
// allocated or locked, and no check may end the program.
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
#include "lib/present/xactanim.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xactraw.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcel.h"
#include "lib/present/xdirty.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/cel.h"
#include "tools/lib/demo_present.h"
#include "tools/lib/pqd.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFinished = 123;
// The drawing clip: a margin of the canvas around it must stay untouched.
constexpr int16_t kClipLeft = 40, kClipTop = 30, kClipRight = 280, kClipBottom = 170;

struct Env {
    FuzzDrive drive{"cel"};
    fs::path& root = drive.root;
    pc::Machine& machine = drive.machine;
    XMemPools pools{};

    Env() {
        XMemStartup(&pools, 16384, 16384, 0x200000, 1);
        XMemInit(&pools);
        XVideoInit(0x13);
        XResInit();
        XDirtyInit(64);
        XCanvasInit(8192, 320, 200, 1);
        XActorInit();
        XActAnimInit();
        XActDeltInit();
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

const XRect kWhole{0, 0, 200, 320};

// The canvas outside the clip, to compare before and after drawing.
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

// Every way of drawing the actor's cel at a few places.
void DrawEveryWay(XActor* actor, XHandle cel) {
    static const int16_t places[][2] = {{160, 100}, {kClipLeft, kClipTop}, {kClipRight - 1, kClipBottom - 1},
                                        {-300, 50}, {30000, -30000}};
    static const int16_t scales[][2] = {{512, 256}, {128, 384}, {1, 5000}, {-256, 256}, {32767, 256}};
    for (const auto& at : places) {
        XActDeltDrawCel(cel, at[0], at[1], 1);
        XActDeltDrawCelSilhouette(cel, at[0], at[1], 7, 1);
        for (int16_t flip = 1; flip <= 3; ++flip) {
            XActorSetFlip(actor, flip & 1, flip & 2);
            XActDeltDrawCelFlipped(actor, cel, at[0], at[1], 1);
        }
        for (const auto& s : scales) {
            XActorSetScale(actor, s[0], s[1]);
            XActDeltDrawCelScaled(actor, cel, at[0], at[1], 1);
        }
        XActorSetScale(actor, 256, 256);
        XActorSetFlip(actor, 0, 0);
    }
    XDirtyPrepare();
    XRect r{};
    while (XDirtyNext(&r) != 0) {
    }
}

int Run(const uint8_t* data, size_t size) {
    const XRect clip{kClipTop, kClipLeft, kClipBottom, kClipRight};
    XCanvasSetClip(&clip);
    const std::vector<uint8_t> before = Outside();
    const int16_t valid = XCelValidateBytes(data, static_cast<int32_t>(size));
    if (valid != 0) {
        const XHandle cel = XMemHdlAllocCopy(data, static_cast<int32_t>(size), XMEM_TYPE_ANY);
        XActor* actor = XActDeltCreate(cel, &kWhole, 0, 0, 0);
        DrawEveryWay(actor, cel);
        XActorFree(actor);
        // A raw image where it fits in memory.
        XActor* raw = XActRawCreate(cel, &kWhole, 0, 0, 0);
        if (raw->cel != 0) {
            XActRawDraw(raw, &kWhole, &clip, 160, 100, 1);
            XActRawDraw(raw, &kWhole, &clip, -200, 300, 1);
            XMemHdlFree(raw->cel);
        } else {
            XMemHdlFree(cel);
        }
        XActorFree(raw);
    }
    XResFile* file = XResOpenFile("C:\\FUZZ.PQD");
    if (file == nullptr) std::abort();
    XActor* delt = XActDeltLoad("fuzz", &kWhole, 100, 100, 0);
    if ((delt != nullptr) != (valid != 0)) std::abort();
    if (delt != nullptr) XActorFree(delt);
    if (XActor* anim = XActAnimLoad("fuzz", &kWhole, 100, 100, 0); anim != nullptr) {
        for (int16_t frame = 0; frame < anim->celCount && frame < 64; ++frame) {
            XActorSetFrame(anim, frame, 0);
            XActorSetScale(anim, frame % 3 == 2 ? 384 : 256, 256);
            XActorSetFlip(anim, frame % 3 == 1, 0);
            XActAnimDraw(anim, &kWhole, &clip, 150, 90, 1);
        }
        XActorFree(anim);
    }
    XResCloseFile(file);
    XDirtyPrepare();
    XRect r{};
    while (XDirtyNext(&r) != 0) {
    }
    if (Outside() != before) std::abort();
    return kFinished;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Env& env = TheEnv();
    if (!WriteFuzzContainer(env.root / "FUZZ.PQD", {"DELT", "ANIM"}, std::vector<uint8_t>(data, data + size))) return 0;
    const FuzzRun run(env.machine, [&] { return Run(data, size); });
    if (run.code != kFinished || !run.gaveBack(env.machine) || XActorFirst() != nullptr) std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (const tools::DemoCel& cel : tools::DemoTestCels()) seeds.push_back(tools::DeltBytes(cel.picture, cel.options));
    seeds.push_back(tools::AnimBytes(tools::DemoTestFrames()));
    seeds.push_back(tools::AnimBytes(tools::DemoCursorFrames()));
    seeds.push_back(tools::CelEmptyBytes());
    // A cel with packets of no pixels and a packed span of none.
    seeds.push_back({0, 0, 0, 0, 3, 0, 1, 0, 1, 0, 0, 0, 1, 0, 9, 0, 0, 0, 1, 0, 0, 1, 9, 7, 5, 2, 6, 0, 0});
    return seeds;
}
