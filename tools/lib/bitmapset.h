// Bitmap sets: the frames of a bitmap object type (explosions, dust, backdrop
// images), as a model bank entry holds them. The writer turns plain images
// into the set (header, frame table, frames with their colour tables, image
// headers and run-coded rows); the reader decodes a frame's rows back at
// natural size, independently of the renderer.
//
// Entry layout (offsets from its start, which is also the start of the set
// the flight keeps in memory; little-endian):
//   0 u32 a: the entry's size, where the palette indexes are written
//   4 u32 b: the colours of all frames (the bytes of that area)
//   12 u32 block colour table (0: none), 16 u32 frame table, 24 u32 frames,
//   44 u32 block bits per colour (0), 48 u32 block colours (0); 52 the frame
//   table (u32 offset per frame), then the frames.
// Frame: 4 u32 colour table (from the frame), 8 u32 image header, 12 u32
// palette indexes (where the load's remap writes them), 16 u16 width, 20 u16
// height, 32 u32 run format n, 36 u32 bits per colour (24), 40 u32 colours;
// at 48 the colour table (R, G, B, 0), then the image header (0 int16 origin
// x, 4 int16 origin y, 16 bytes) and the run data.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

constexpr int16_t kTransparent = -1;

struct BitmapImage {
    int32_t width = 0;
    int32_t height = 0;
    // The first stored pixel's place from the anchor (y upwards).
    int16_t originX = 0;
    int16_t originY = 0;
    // 8-bit R, G, B of each colour number (at most 256).
    std::vector<std::array<uint8_t, 3>> colours;
    // width x height colour numbers (below 64, the ones the renderer draws)
    // or kTransparent, in stored order: row 0 is the first stored row, the
    // lowest of the unturned image.
    std::vector<int16_t> pixels;
    // Length bits of a run code, 0..8.
    uint8_t runFormat = 4;
};

// The run data of an image: each row's gaps and runs, using the short codes
// of the format where the colour and length fit, colour base codes when that
// makes them fit, and long runs otherwise; 0xFF after the last row. Throws
// std::invalid_argument for a bad image (sizes, colour numbers of 64 and up,
// a format above 8, a row of more than 512 runs).
std::vector<uint8_t> EncodeBitmapRuns(const BitmapImage& image);

// The whole bank entry of a set of frames. Throws std::invalid_argument for
// no frames, more than 256 colours in a frame, or a bad image.
std::vector<uint8_t> BitmapSetEntry(const std::vector<BitmapImage>& frames);

// One frame read back from a set (or an entry): its fields and its pixels at
// natural size (a run of length L covers L + 1 pixels, the next run starting
// on its last one). Empty `error` when it decoded.
struct DecodedBitmap {
    int32_t width = 0;
    int32_t height = 0;
    int16_t originX = 0;
    int16_t originY = 0;
    uint32_t runFormat = 0;
    uint32_t colourCount = 0;
    std::vector<std::array<uint8_t, 3>> colours;
    std::vector<std::vector<int16_t>> rows;  // stored order, kTransparent where nothing is drawn
    std::string error;
};
DecodedBitmap DecodeBitmapFrame(const std::vector<uint8_t>& set, uint32_t frame);
// The frame count at byte 24 (0 when the set is shorter).
uint32_t BitmapSetFrameCount(const std::vector<uint8_t>& set);

}  // namespace tools
