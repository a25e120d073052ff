// The test ground of transitions and films: a back end that records, at
// every vertical retrace, what the screen shows and what the DAC holds, so
// that each step of a batch show can be looked at; palettes of known
// colours; and checks that end a program.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "lib/platform/xvideo.h"
#include "lib/present/xfade.h"
#include "lib/present/xpaint.h"
#include "pc/backend.h"
#include "tests/present/present_fixture.h"
#include "tests/support/checks.h"

namespace presenttest {

// What the screen and the DAC showed at one retrace.
struct Shot {
    std::vector<uint8_t> screen;
    std::array<uint8_t, 768> dac;
    uint8_t at(int x, int y) const { return screen[size_t(y) * 320 + size_t(x)]; }
    Rgb colour(int index) const { return Rgb{dac[3 * index], dac[3 * index + 1], dac[3 * index + 2]}; }
};

class RetraceRecorder : public pc::Backend {
public:
    void retrace(pc::Machine& machine) override {
        Shot shot;
        shot.screen = pc::captureIndexed(machine).pixels;
        const uint8_t* dac = machine.vga().dac();
        std::copy(dac, dac + 768, shot.dac.begin());
        shots.push_back(std::move(shot));
    }
    std::vector<Shot> shots;
};

// Colours of the two test palettes: entry i of A and of B.
inline Rgb ColourA(int i) { return Rgb{uint8_t(i % 64), uint8_t(63 - i % 64), 32}; }
inline Rgb ColourB(int i) { return Rgb{uint8_t(63 - i % 64), uint8_t((i * 3) % 64), 10}; }

// start + (end - start) x step / 256 toward zero, the palette fade's rule.
inline uint8_t Between(int start, int end, int step) { return uint8_t(start + (end - start) * step / 256); }
inline Rgb Between(Rgb a, Rgb b, int step) {
    return Rgb{Between(a.red, b.red, step), Between(a.green, b.green, step), Between(a.blue, b.blue, step)};
}

class FadeFixture : public PresentFixture {
protected:
    void TearDown() override {
        machine->setBackend(nullptr);
        PresentFixture::TearDown();
    }

    // Records every retrace from now on.
    void Record() {
        recorder.shots.clear();
        machine->setBackend(&recorder);
    }
    const std::vector<Shot>& Shots() const { return recorder.shots; }
    // Waits for the next retrace, so that the last step is recorded too.
    void RecordLast() { XVideoWaitRetrace(); }

    // A palette of entries 0 to 255 with the colours of `colour`.
    static XPalette* MakePalette(Rgb (*colour)(int)) {
        XPalette* p = XPalCreate(0, 256);
        for (int i = 0; i < 256; ++i) {
            const Rgb c = colour(i);
            XPalSetEntry(p, c.red, c.green, c.blue, int16_t(i));
        }
        return p;
    }
    // The screen shows palette A and the whole canvas in `colour`; then the
    // canvas is filled with `next` (not marked dirty).
    void ShowOldPicture(uint8_t colour, uint8_t next) {
        XPalette* a = MakePalette(ColourA);
        XPalShow(a);
        XPalFree(a);
        const XRect whole = Rect(0, 0, 320, 200);
        XPaintFillRect(&whole, colour);
        for (int i = 0; i < 3; ++i) {
            XDirtyAdd(&whole);
            XCanvasShow(0);
        }
        // Two shows without changes: the two-page list is empty again.
        XCanvasShow(0);
        XCanvasShow(0);
        XPaintFillRect(&whole, next);
    }
    // The target palette becomes B.
    static void TargetB() {
        XPalette* b = MakePalette(ColourB);
        XPalSetTarget(b);
        XPalFree(b);
    }

    // The body ends its program through check `code`.
    ::testing::AssertionResult EndsWith(int16_t code, const std::function<void()>& body) {
        checkEnded = true;
        return checktest::EndsWithCheck(*machine, code, body);
    }

    RetraceRecorder recorder;
};

}  // namespace presenttest
