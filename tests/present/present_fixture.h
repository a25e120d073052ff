// The test ground of the presentation library: a fresh stand-in PC with C:
// and D: on temporary folders, the platform modules started as the
// programs start them (memory, video mode 13h, timer, input, resources),
// then the presentation modules in the library's start-up order, as far as
// they are built. TearDown frees the film and palette lists (as the end of
// a screen does), stops everything in the reverse order and expects an
// empty leak report, unless a failed check ended the test's program.
//
// Each module that is built adds its init and shutdown to
// StartPresentModules and StopPresentModules (tools/lib/presentstart.cpp,
// which the development programs, benchmarks and fuzz targets share) at its
// place in the order, and its reset to ResetPresentState
// (tests/support/programstate.h):
//    9 XPalInit          10 XRemapInit         11 XFadeInit
//   12 XCursorInit       13 XDirtyInit(64)     14 XCanvasInit(8192, 320, 200, double-buffered)
//   15 XInputInit        16 XDialogInit        17 XBtnPushInit
//   18 XBtnStrInit       19 XBtnSldrInit       20 XBtnTextInit
//   21 XBtnChkInit       22 XActorInit         23 XActAnimInit
//   24 XActDeltInit      25 XActCustInit       26 XFontInit
//   27 XViewInit
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xres.h"
#include "lib/platform/xtimer.h"
#include "lib/platform/xupcall.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xactanim.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfade.h"
#include "lib/present/xfilm.h"
#include "lib/present/xfont.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "lib/present/xsndobj.h"
#include "lib/present/xview.h"
#include "pc/capture.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "tests/platform/xfile_fixture.h"
#include "tests/support/programstate.h"
#include "tools/lib/pqd.h"
#include "tools/lib/presentstart.h"

namespace presenttest {

struct Rgb {
    uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}

// What a box actor (PresentFixture::BoxActor) saw in its draw calls, kept in
// its extra bytes.
struct BoxLog {
    int16_t draws;       // calls of the draw callback
    int16_t painted;     // calls that painted (redraw nonzero)
    int16_t lastRedraw;  // the redraw value of the last call
    int16_t x, y;        // the screen position of the last call
    XRect screen, clip;  // the rectangles of the last call
};

inline BoxLog& Log(XActor* actor) { return *static_cast<BoxLog*>(XActorExtra(actor)); }

// A program-drawn actor: fills its screen rectangle, cut to the canvas
// clip the draw pass installed, with its colour when it must be drawn, and
// marks the visible part dirty.
inline int16_t DrawBox(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw) {
    BoxLog& log = Log(actor);
    ++log.draws;
    log.lastRedraw = redraw;
    log.x = x;
    log.y = y;
    log.screen = *screen;
    log.clip = *clip;
    if (redraw == 0) return 0;
    ++log.painted;
    XPaintFillRect(screen, XActorGetColour(actor));
    if (XActorGetMarkDirty(actor) != 0) XDirtyAdd(clip);
    return 1;
}

class PresentFixture : public ::testing::Test {
protected:
    static constexpr int kRanToEnd = 123;

    void SetUp() override {
        pc::MachineConfig config;
        config.echoStdout = false;
        machine = std::make_unique<pc::Machine>(config);
        drives.Mount(*machine);
        ForgetModules();
        ASSERT_EQ(XMemStartup(&pools, 16384, 16384, 0x100000, 1), 1);
        ASSERT_EQ(XMemInit(&pools), 1);
        XVideoInit(0x13);
        XTimerInstall(nullptr);
        XIoInit();
        XResInit();
        StartModules();
        machine->vga().counters = pc::VgaCounters{};
    }

    void TearDown() override {
        machine->clearStdout();
        machine->run([&] {
            XFilmFreeChain(XFilmGetList());
            XPalFreeChain(XPalGetList());
            for (XResFile* file : registered) XResCloseFile(file);
            StopModules();
            XResShutdown();
            XIoShutdown();
            XTimerRemove();
            XVideoRestoreMode();
            XMemShutdown();
            return 0;
        });
        if (!checkEnded) {
            const XLibFailure failure = XLibLastFailure();
            EXPECT_EQ(failure.code, 0) << "a check failed: " << (failure.module != nullptr ? failure.module : "")
                                       << " line " << failure.line;
            EXPECT_EQ(machine->stdoutText(), "") << "the leak report";
        }
        XMemRelease(&pools);
    }

    // ---- the presentation modules, in the start-up order (tools/lib/presentstart)
    void StartModules() { tools::StartPresentModules(); }
    void StopModules() { tools::StopPresentModules(); }
    // What an earlier test in this process left behind is forgotten.
    void ForgetModules() {
        // Whatever an earlier test left: its shut-down hook, a memory
        // manager still active after a program that was stopped, the
        // platform modules' state (a stick's calibration, the timer's, the
        // input's).
        ResetLibraryState();
        XLibSetCheckLevel(1);
        XLibClearFailure();
        XLibStart();
        XLibResetResult();
        XLibClearQuitHook();
        ResetPresentState();
    }

    // ---- programs and checks
    // Runs body as the program: the check that ended it, or code 0 when it
    // ran to its end.
    XLibFailure Ends(const std::function<void()>& body) {
        XLibClearFailure();
        const int code = machine->run([&] {
            body();
            return kRanToEnd;
        });
        if (code == kRanToEnd) return XLibFailure{0, nullptr, 0};
        checkEnded = true;
        return XLibLastFailure();
    }
    // body ends the program through the check `code` of `module`.
    void ExpectCheck(const char* what, int16_t code, const char* module, const std::function<void()>& body) {
        const XLibFailure failure = Ends(body);
        EXPECT_EQ(failure.code, code) << what;
        EXPECT_STREQ(failure.module != nullptr ? failure.module : "", module) << what;
    }

    // ---- actors
    // A listed box actor of that layer, colour and world rectangle, at the
    // rectangle's top-left, visible and active from view frame 0 (the
    // timeline's default).
    static XActor* BoxActor(int16_t layer, XRect world, int16_t colour) {
        XActor* a = XActorAlloc(sizeof(BoxLog));
        EXPECT_NE(a, nullptr);
        if (a == nullptr) return nullptr;
        XActorSetName(a, XACTOR_TAG_CUST, "box");
        XActorSetClip(a, &world);
        XActorSetPosition(a, world.left, world.top, 0, 0);
        XActorSetSize(a, static_cast<int16_t>(world.right - world.left), static_cast<int16_t>(world.bottom - world.top));
        XActorSetColours(a, colour, 0);
        XActorSetDrawFunc(a, DrawBox);
        XActorSetLayer(a, layer);
        XActorLink(a);
        return a;
    }
    // Small blocks in use now (a screen's teardown brings it back).
    static uint16_t LiveBlocks() { return XMemActiveHeader->livePointers; }

    // ---- resources
    // The container as C:\<name>, registered.
    XResFile* Register(const tools::PqdContainer& container, const std::string& name) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(tools::PqdEncode(container, tools::PqdForm::Directory, bytes, error)) << error;
        drives.Write("c/" + name, bytes);
        XResFile* file = XResOpenFile(("C:\\" + name).c_str());
        EXPECT_NE(file, nullptr) << name;
        if (file != nullptr) registered.push_back(file);
        return file;
    }
    // One resource in a container of its own, registered.
    XResFile* RegisterOne(const std::string& type, const std::string& name, const std::vector<uint8_t>& data) {
        tools::PqdContainer container;
        tools::PqdAdd(container, type, name, data);
        return Register(container, "R" + std::to_string(registered.size()) + ".PQD");
    }
    // One PLTT resource of that name in a container of its own.
    XResFile* RegisterPalette(const std::string& name, const std::vector<uint8_t>& pltt) {
        return RegisterOne("PLTT", name, pltt);
    }

    // ---- palettes and the DAC
    static Rgb Entry(const XPalette* palette, int16_t index) {
        Rgb c{};
        XPalGetEntry(palette, &c.red, &c.green, &c.blue, index);
        return c;
    }
    Rgb Dac(int index) const {
        const uint8_t* dac = machine->vga().dac();
        return Rgb{dac[3 * index], dac[3 * index + 1], dac[3 * index + 2]};
    }
    // DAC entries sent since the last call.
    uint64_t EntriesSent() {
        const uint64_t sent = machine->vga().counters.dacWrites / 3;
        machine->vga().counters.dacWrites = 0;
        return sent;
    }

    // ---- canvases and the screen
    // The bitmap's pixels, row after row.
    static std::vector<uint8_t> Pixels(const XBitmap* bitmap) {
        const uint8_t* p = XBmLock(bitmap);
        std::vector<uint8_t> bytes(p, p + size_t(bitmap->width) * size_t(bitmap->height));
        XBmUnlock(bitmap);
        return bytes;
    }
    // What the screen shows (the headless capture's pixels).
    std::vector<uint8_t> Screen() { return pc::captureIndexed(*machine).pixels; }
    // Writes a screen byte of mode 13h behind the library's back.
    void PokeScreen(int16_t x, int16_t y, uint8_t value) { machine->linear(0xA0000, 64000)[y * 320 + x] = value; }
    // A part of a bitmap as text, one line per row: '.' for 0, then 1 to 9
    // and a, b, c ... for 10 and above.
    static std::string Picture(const XBitmap* bitmap, XRect r) {
        const std::vector<uint8_t> bytes = Pixels(bitmap);
        std::string text;
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const uint8_t v = bytes[size_t(y) * size_t(bitmap->width) + size_t(x)];
                text += v == 0 ? '.' : v < 10 ? char('0' + v) : char('a' + (v - 10) % 26);
            }
            text += '\n';
        }
        return text;
    }
    // Rectangles are written left, top, right, bottom as in XRectSet.
    static XRect Rect(int16_t left, int16_t top, int16_t right, int16_t bottom) {
        return XRect{top, left, bottom, right};
    }
    // The rectangle, kept long enough to pass its address in a call.
    const XRect* P(XRect r) {
        held[heldNext % 8] = r;
        return &held[heldNext++ % 8];
    }

    xfiletest::Drives drives;
    std::unique_ptr<pc::Machine> machine;
    XMemPools pools{};
    std::vector<XResFile*> registered;
    bool checkEnded = false;
    XRect held[8] = {};
    int heldNext = 0;
};

}  // namespace presenttest
