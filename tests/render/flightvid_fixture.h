// A machine with the flight display set up, for the tests of the flight
// video drivers, the display set-up, the star field and the flight text;
// and a plain model of a screen that the tests draw their expectations into.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/render/ftext.h"
#include "game/render/spanedge.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xvideo.h"
#include "pc/capture.h"
#include "pc/machine.h"
#include "pc/vga.h"
#include "tests/support/programstate.h"

// What a screen should hold: width x height bytes, writes outside ignored.
struct ScreenModel {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> px;

    ScreenModel(int32_t w, int32_t h, uint8_t fill = 0) : width(w), height(h), px(size_t(w) * h, fill) {}
    void Set(int64_t x, int64_t y, uint8_t c) {
        if (x >= 0 && x < width && y >= 0 && y < height) px[size_t(y) * width + size_t(x)] = c;
    }
    uint8_t At(int32_t x, int32_t y) const { return px[size_t(y) * width + size_t(x)]; }
};

// The first differing pixel of two screens, for failure messages.
inline std::string FirstDifference(const std::vector<uint8_t>& got, const ScreenModel& want) {
    if (got.size() != want.px.size()) return "sizes differ";
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want.px[i])
            return "at (" + std::to_string(i % size_t(want.width)) + ", " + std::to_string(i / size_t(want.width)) +
                   "): got " + std::to_string(got[i]) + ", want " + std::to_string(want.px[i]);
    }
    return "equal";
}

class FlightVideoTest : public ::testing::Test {
public:
    void SetUp() override {
        ResetProgramState();
        pc::MachineConfig config;
        config.echoStdout = false;
        machine.reset();  // one machine at a time
        machine = std::make_unique<pc::Machine>(config);
        XLibSetCheckLevel(1);
        FlightDisplay = FlightDisplayRecord{};
        FlightText = FlightTextState{};
        FlightPalette = FlightPaletteRecord{};
        ResetVesaBanks();
        VerticalViewOffset = 0;
        ViewBackgroundColor = 251;
        ViewRedrawFlag = 0;
    }

    // Runs flight code as the program; the program's exit code.
    int Run(const std::function<void()>& body) {
        return machine->run([&] {
            body();
            return 0;
        });
    }

    // Mode 13h or 101h with the card's window granularity, the driver
    // selected and reset, the text window the whole screen.
    void Display(uint16_t mode, uint16_t granularityKb = 64) {
        machine->vga().options.granularityKb = granularityKb;
        Run([&] {
            XVideoInit(0x13);
            FlightDisplay.requestedMode = mode;
            SetupFlightDisplay();
            SelectVideoDriver(3);
            ActiveVideoDriver.reset();
            SetTextWindow(0, 0, static_cast<int16_t>(FlightScreen.width), static_cast<int16_t>(FlightScreen.height));
        });
    }

    // The screen as it shows, one byte a pixel.
    std::vector<uint8_t> Screen() { return pc::captureIndexed(*machine).pixels; }

    // Fills the whole screen with one colour through the driver.
    void FillScreen(uint8_t colour) {
        Run([&] {
            FlightText.background = colour;
            ActiveVideoDriver.clearWindow();
        });
    }

    std::unique_ptr<pc::Machine> machine;
};
