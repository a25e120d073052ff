// The streamed video format (.wrk): encoder and strictly checked decoder.
//
// File (little-endian): a 16-byte header whose i16 at offset 2 is the frame
// count (the other bytes are written as 0), then the frames one after
// another, each a u32 length n and n bytes of frame data. Frame data is one
// record per 8x8 block of the 320x200 picture, 1000 in all, row by row from
// the top left. A record starts with an i16 word c:
//   0x7FFE                  the block is unchanged
//   0x7FFD, i16 offset      copy the previous frame's block at that offset
//                           (counted in the 320-byte-wide picture)
//   0x7FFF, i16 offset, 8 mask bytes
//                           per row r, bit i (0 = left): clear copies the
//                           pixel from the previous frame at the offset, set
//                           keeps it
//   any other value         runs fill the 64 pixels in row order; c is the
//                           offset of copy runs. A run starts with a byte b:
//                           b even: literal, b/2 pixels follow;
//                           b&3 == 3: copy b/4 pixels at the offset;
//                           b == 1: fill, a count and a colour follow;
//                           otherwise: skip b/4 pixels (they stay).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

constexpr int WRK_WIDTH = 320;
constexpr int WRK_HEIGHT = 200;
constexpr size_t WRK_PICTURE_SIZE = 64000;
constexpr size_t WRK_HEADER_SIZE = 16;
constexpr size_t WRK_MAX_FRAME_SIZE = 128000;  // the player's frame buffer
constexpr int WRK_BLOCK_COUNT = 1000;
constexpr int WRK_MAX_FRAMES = 32767;
constexpr uint16_t WRK_OFFSET_COPY = 0x7FFD;
constexpr uint16_t WRK_UNCHANGED = 0x7FFE;
constexpr uint16_t WRK_MASKED_COPY = 0x7FFF;

// One 320x200 picture of 8-bit palette indices, row by row.
using WrkPicture = std::vector<uint8_t>;

// The codings the encoder may choose. Literal runs are always allowed, so
// every block can be coded whatever the set; restricting the set forces the
// remaining codings wherever they can code a block.
constexpr uint32_t WRK_USE_UNCHANGED = 1u << 0;
constexpr uint32_t WRK_USE_OFFSET_COPY = 1u << 1;
constexpr uint32_t WRK_USE_MASKED_COPY = 1u << 2;
constexpr uint32_t WRK_USE_COPY_RUNS = 1u << 3;
constexpr uint32_t WRK_USE_FILL_RUNS = 1u << 4;
constexpr uint32_t WRK_USE_SKIP_RUNS = 1u << 5;
constexpr uint32_t WRK_USE_ALL = 0x3F;

struct WrkEncodeOptions {
    uint32_t codings = WRK_USE_ALL;
    int searchRadius = 8;  // offsets searched: up to this many pixels each way (at most 64)
    size_t fileSize = 0;   // nonzero: grow the stream to exactly this many bytes
};

// What a decoder met, record by record and run by run.
struct WrkCounts {
    uint32_t unchangedBlocks = 0;
    uint32_t offsetCopyBlocks = 0;
    uint32_t maskedCopyBlocks = 0;
    uint32_t runBlocks = 0;
    uint32_t literalRuns = 0;
    uint32_t copyRuns = 0;
    uint32_t fillRuns = 0;
    uint32_t skipRuns = 0;
};

// The frame data (without its length) that turns `previous` into `picture`
// (64000 bytes each), choosing for every block the smallest allowed coding.
std::vector<uint8_t> WrkEncodeFrame(const uint8_t* previous, const uint8_t* picture,
                                    const WrkEncodeOptions& options);

// A whole stream of the pictures, the first coded against a black picture.
// false with a message for a picture that is not 64000 bytes, more than
// WRK_MAX_FRAMES pictures, or a file size that cannot be reached.
bool WrkEncodeStream(const std::vector<WrkPicture>& pictures, const WrkEncodeOptions& options,
                     std::vector<uint8_t>& out, std::string& error);

// Decodes one frame of `size` bytes. `output` holds the picture shown so far
// (normally equal to `reference`, the previous frame). Rejected, with a
// message and `output` untouched: a record or run cut off by the end of the
// data, runs that do not come to exactly 64 pixels, an offset that reaches
// outside the picture, bytes left after the 1000th block. Counts are added
// to `counts` when given.
bool WrkDecodeFrame(const uint8_t* reference, const uint8_t* data, size_t size, uint8_t* output,
                    WrkCounts* counts, std::string& error);

// Decodes a whole stream into its pictures. Also rejected: a header or frame
// length cut off, a frame longer than WRK_MAX_FRAME_SIZE, bytes after the
// last counted frame. A frame count of 0 or less is an empty video.
bool WrkDecodeStream(const uint8_t* bytes, size_t size, std::vector<WrkPicture>& pictures, WrkCounts* counts,
                     std::string& error);

}  // namespace tools
