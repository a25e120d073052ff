// Run-length cels (the images of ANIM, DELT and RAW actors) and the DELT and
// ANIM resources, written by the data tools.
//
// A cel (little-endian): left, top, right, bottom (signed 16-bit, right and
// bottom inclusive, relative to the origin), then spans, then a head of 0.
// A span: head m (n = m >> 1 pixels, bit 0 set: packed), dx, dy (signed),
// then n pixel bytes or, packed, packets until their counts make exactly n:
// byte b with bit 0 set is a run of b >> 1 pixels of the value that follows,
// with bit 0 clear b >> 1 literal bytes follow. Spans lie inside the bounds
// in rows that never go up.
//
// DELT resource: one cel. ANIM resource: u16 frame count, then per frame a
// signed 32-bit size and that many bytes of cel (size 0: no cel).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// An indexed image whose pixel (0, 0) lies at (left, top) relative to the
// cel's origin; the cel's bounds are the image's box.
struct CelPicture {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width x height, row by row
};

// A picture of that size filled with 0, its pixel (0, 0) at (left, top).
CelPicture CelBlank(int width, int height, int left = 0, int top = 0);
// Pixel (x, y) of the picture set to the colour; nothing outside it.
void CelPut(CelPicture& picture, int x, int y, int colour);

enum class CelPacking {
    Smaller,   // each span packed when that is shorter
    Packed,    // every span packed
    Unpacked,  // no span packed
};

struct CelOptions {
    int transparent = 0;  // the key no span covers (0 to 255), or -1: none
    CelPacking packing = CelPacking::Smaller;
};

// One span as written: its pixels, packed or not.
struct CelSpan {
    int dx = 0;
    int dy = 0;
    std::vector<uint8_t> pixels;
    bool packed = false;
};

// Spans, at most this long (a head holds n in 15 bits).
constexpr int CEL_MAX_SPAN = 32767;

// The packets of a packed span: runs of three or more equal pixels as
// runs, the rest as literals, none longer than 127.
std::vector<uint8_t> CelPackPixels(const std::vector<uint8_t>& pixels);

// A cel of exactly these bounds and spans (in the order given); false with
// a message for a span outside the bounds, rows going up, more than 32767
// pixels or no pixels in a span, or bounds outside 16 bits.
bool CelFromSpans(int left, int top, int right, int bottom, const std::vector<CelSpan>& spans,
                  std::vector<uint8_t>& out, std::string& error);

// The picture as a cel: each row's pixels other than the key, in spans
// broken at the key's gaps (and after 32767 pixels); false with a message
// for a picture whose pixel count is not width x height, an empty or
// too large box, or a bad key.
bool CelEncode(const CelPicture& picture, const CelOptions& options, std::vector<uint8_t>& out,
               std::string& error);
// The same, throwing std::runtime_error (for pictures made in code).
std::vector<uint8_t> CelBytes(const CelPicture& picture, const CelOptions& options = {});
// The empty frame of an animation: bounds -1, -1, -1, -1 and no span.
std::vector<uint8_t> CelEmptyBytes();

// DELT resource: the cel itself.
std::vector<uint8_t> DeltBytes(const CelPicture& picture, const CelOptions& options = {});
// ANIM resource of these frames' cels (an empty frame writes size 0);
// throws std::runtime_error for more than 65535 frames.
std::vector<uint8_t> AnimBytes(const std::vector<std::vector<uint8_t>>& frames);

}  // namespace tools
