// Frame capture: what the screen shows (the current mode's size, the rows of
// video memory at the displayed pitch from display start 0, seen through the
// DAC) as an indexed frame or an RGB image; PNG files and image hashes for
// tests and scripted runs; and the palette conversion the window back end
// uses for presentation. The only place libpng is used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

class Machine;

// An RGB image, 3 bytes per pixel (red, green, blue), rows top to bottom
// without padding.
struct Image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
};

// The screen as 8-bit pixels with the DAC at the moment of capture: each
// table entry is 0xFFRRGGBB (8-bit components). A text mode gives its
// cells drawn as pc/textscreen.h says, with the sixteen text colours in
// entries 0 to 15 of the table (the rest black).
struct IndexedFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // width x height, rows without padding
    uint32_t palette[256] = {};
};

// A 6-bit DAC component as an 8-bit one (the top bits repeated below).
constexpr uint8_t dacTo8(uint8_t v6) {
    return static_cast<uint8_t>(((v6 & 0x3F) << 2) | ((v6 & 0x3F) >> 4));
}

// The screen of the machine. Brings video memory up to date with the
// windows first.
IndexedFrame captureIndexed(Machine& machine);
Image captureScreen(Machine& machine);
Image toImage(const IndexedFrame& frame);

// Writes an 8-bit RGB PNG; false (with a reason in `error` when given) on
// failure. readPng reads any PNG back as 8-bit RGB.
bool writePng(const std::string& hostPath, const Image& image, std::string* error = nullptr);
bool readPng(const std::string& hostPath, Image& image, std::string* error = nullptr);

// A stable hash of the image (FNV-1a 64 over width, height and pixels) as
// 16 lower-case hex digits.
std::string imageHash(const Image& image);

// Presentation: 8-bit pixels through a 256-entry table into 32-bit pixels.
// Pitches count elements (bytes for the source, uint32_t for the target).
void convertPalette(const uint8_t* source, int32_t sourcePitch, int32_t width, int32_t height,
                    const uint32_t table[256], uint32_t* target, int32_t targetPitch);

}  // namespace pc
