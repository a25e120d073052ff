/*
 * Writes the run-length cels and the DELT and ANIM resources laid out in cel.h. CelEncode cuts
 * each picture row into spans at the transparent key and chooses packing per span. It then hands
 * the spans to CelFromSpans, which checks them against the bounds and writes the bounds, span
 * heads and pixels; CelPackPixels supplies the packets of packed spans. CelBytes and DeltBytes
 * wrap CelEncode with an exception, AnimBytes only frames finished cels with their sizes, and
 * CelBlank and CelPut build pictures in code.
 */
#include "tools/lib/cel.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "tools/lib/lebytes.h"

namespace tools {

namespace {

// True when v lies in the signed 16-bit range that every bound and offset of a cel is stored in.
bool Fits16(int v) { return v >= INT16_MIN && v <= INT16_MAX; }

// Stores v as its two's-complement 16-bit pattern, so -1 becomes 0xFFFF; the callers keep v inside
// 16 bits.
void PutI16(std::vector<uint8_t>& out, int v) { PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(v))); }

}  // namespace

std::vector<uint8_t> CelPackPixels(const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> out;
    const size_t n = pixels.size();
    size_t literalStart = 0;
    // Emits the pending literals from literalStart up to end as packets of at most 127, each head
    // k << 1 with bit 0 clear; 200 pending pixels give head 254 with 127 bytes, then head 146 with
    // 73.
    auto flushLiterals = [&](size_t end) {
        while (literalStart < end) {
            const size_t k = std::min<size_t>(127, end - literalStart);
            out.push_back(static_cast<uint8_t>(k << 1));
            out.insert(out.end(), pixels.begin() + long(literalStart), pixels.begin() + long(literalStart + k));
            literalStart += k;
        }
    };
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 127 && pixels[i + run] == pixels[i]) ++run;
        // Only three or more equal pixels become a run packet; a pair stays among the literals, so
        // 3, 3, 4 packs as 6, 3, 3, 4.
        if (run >= 3) {
            // Pending literals go out before the run so packets keep pixel order; 5, 5, 5, 5, 7, 8
            // gives 9, 5 for the run, then 4, 7, 8 for the literal tail.
            flushLiterals(i);
            out.push_back(static_cast<uint8_t>((run << 1) | 1));
            out.push_back(pixels[i]);
            i += run;
            literalStart = i;
        } else {
            i += run;
        }
    }
    // Flushes the literals after the last run; an empty input yields no packets.
    flushLiterals(n);
    return out;
}

bool CelFromSpans(int left, int top, int right, int bottom, const std::vector<CelSpan>& spans,
                  std::vector<uint8_t>& out, std::string& error) {
    // Rejects bounds outside signed 16 bits, and also a right or bottom of 32767.
    if (!Fits16(left) || !Fits16(top) || !Fits16(right) || !Fits16(bottom) || right >= INT16_MAX ||
        bottom >= INT16_MAX) {
        error = "cel: bounds outside 16 bits";
        return false;
    }
    out.clear();
    for (int v : {left, top, right, bottom}) PutI16(out, v);
    // Spans may share a row but never move to a smaller dy than the span before, so this start
    // lets the first span take any row.
    int lastRow = INT16_MIN;
    for (const CelSpan& s : spans) {
        const int n = int(s.pixels.size());
        // A span of zero pixels would write head 0, which marks the cel's end, and more than 32767
        // pixels would not fit n << 1 in 16 bits.
        if (n == 0 || n > CEL_MAX_SPAN) {
            error = "cel: a span of " + std::to_string(n) + " pixels";
            return false;
        }
        if (s.dy < top || s.dy > bottom || s.dy < lastRow || s.dx < left || s.dx + n - 1 > right) {
            error = "cel: the span at (" + std::to_string(s.dx) + ", " + std::to_string(s.dy) +
                    ") lies outside the bounds or above the one before";
            return false;
        }
        lastRow = s.dy;
        // Head n << 1 with the packed flag in bit 0: a packed span of 5 pixels writes 11.
        PutU16(out, static_cast<uint16_t>((n << 1) | (s.packed ? 1 : 0)));
        PutI16(out, s.dx);
        PutI16(out, s.dy);
        if (s.packed) {
            const std::vector<uint8_t> packets = CelPackPixels(s.pixels);
            out.insert(out.end(), packets.begin(), packets.end());
        } else {
            out.insert(out.end(), s.pixels.begin(), s.pixels.end());
        }
    }
    // The head of 0 that closes the cel, written even when there are no spans.
    PutU16(out, 0);
    return true;
}

bool CelEncode(const CelPicture& picture, const CelOptions& options, std::vector<uint8_t>& out,
               std::string& error) {
    const int w = picture.width, h = picture.height;
    // Width and height must be positive and their product must equal the pixel count.
    if (w <= 0 || h <= 0 || size_t(w) * size_t(h) != picture.pixels.size()) {
        error = "cel: a picture of " + std::to_string(w) + " x " + std::to_string(h) + " with " +
                std::to_string(picture.pixels.size()) + " pixels";
        return false;
    }
    if (options.transparent < -1 || options.transparent > 255) {
        error = "cel: transparent key " + std::to_string(options.transparent);
        return false;
    }
    std::vector<CelSpan> spans;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = picture.pixels.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w;) {
            // A key of -1 never equals a byte, so then every pixel is covered by spans.
            if (row[x] == options.transparent) {
                ++x;
                continue;
            }
            CelSpan s;
            s.dx = picture.left + x;
            s.dy = picture.top + y;
            // A span stops at the key, at the row's end or at 32767 pixels; a longer stretch
            // continues in a new span at the next x.
            while (x < w && row[x] != options.transparent && int(s.pixels.size()) < CEL_MAX_SPAN)
                s.pixels.push_back(row[x++]);
            switch (options.packing) {
                case CelPacking::Packed: s.packed = true; break;
                case CelPacking::Unpacked: s.packed = false; break;
                // Packed only when the packets are strictly shorter than the raw bytes, so a tie
                // stays unpacked.
                case CelPacking::Smaller: s.packed = CelPackPixels(s.pixels).size() < s.pixels.size(); break;
            }
            spans.push_back(std::move(s));
        }
    }
    // The bounds are the picture's box with right and bottom inclusive: a 4 x 2 picture at (10,
    // 20) gets 10, 20, 13, 21.
    return CelFromSpans(picture.left, picture.top, picture.left + w - 1, picture.top + h - 1, spans, out, error);
}

std::vector<uint8_t> CelBytes(const CelPicture& picture, const CelOptions& options) {
    std::vector<uint8_t> out;
    std::string error;
    if (!CelEncode(picture, options, out, error)) throw std::runtime_error(error);
    return out;
}

// Ten bytes: four bounds of -1 (0xFFFF) and the closing head 0.
std::vector<uint8_t> CelEmptyBytes() {
    std::vector<uint8_t> out;
    for (int i = 0; i < 4; ++i) PutI16(out, -1);
    PutU16(out, 0);
    return out;
}

std::vector<uint8_t> DeltBytes(const CelPicture& picture, const CelOptions& options) {
    return CelBytes(picture, options);
}

// The count is a u16, hence the limit; each cel follows its u32 size, so an empty vector writes
// size 0 and no bytes.
std::vector<uint8_t> AnimBytes(const std::vector<std::vector<uint8_t>>& frames) {
    if (frames.size() > 65535) throw std::runtime_error("ANIM: more than 65535 frames");
    std::vector<uint8_t> out;
    PutU16(out, static_cast<uint16_t>(frames.size()));
    for (const std::vector<uint8_t>& cel : frames) {
        PutU32(out, static_cast<uint32_t>(cel.size()));
        out.insert(out.end(), cel.begin(), cel.end());
    }
    return out;
}

CelPicture CelBlank(int width, int height, int left, int top) {
    CelPicture p;
    p.left = left;
    p.top = top;
    p.width = width;
    p.height = height;
    // Every pixel starts as colour 0, the default key of CelOptions, so a blank picture encodes
    // with no spans.
    p.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return p;
}

void CelPut(CelPicture& picture, int x, int y, int colour) {
    // Coordinates outside the picture are ignored; the colour keeps only its low 8 bits.
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
    picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)] =
        static_cast<uint8_t>(colour);
}

}  // namespace tools
