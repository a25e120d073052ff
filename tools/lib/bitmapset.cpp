/*
 * Builds and reads bitmap sets: each frame's pixels are run-length coded row by row, wrapped with
 * a palette and an origin into one set entry, and decoded back into rows of colour numbers.
 * EncodeBitmapRuns checks an image with CheckImage and passes its rows through a RowWriter.
 * BitmapSetEntry lays out a header, a table of frame offsets and one record per frame around those
 * codes. DecodeBitmapFrame follows the same offsets and codes in reverse. The codes are 0xFB (new
 * base colour), 0xFC (skip), 0xFD (long run), 0xFE (row end) and 0xFF (image end); any other byte
 * is a short run.
 */
#include "tools/lib/bitmapset.h"

#include <algorithm>
#include <stdexcept>

#include "tools/lib/lebytes.h"

namespace tools {

namespace {

// Byte sizes of the set header, each frame record and each image header; the field offsets written
// by BitmapSetEntry and read by DecodeBitmapFrame all lie inside them.
constexpr uint32_t kSetHeaderBytes = 52;
constexpr uint32_t kFrameRecordBytes = 48;
constexpr uint32_t kImageHeaderBytes = 16;
// Every Run call counts toward this limit, so a long run split into 255-pixel pieces uses several
// of them.
constexpr int32_t kMaxRunsPerRow = 512;

// One row of codes.
class RowWriter {
public:
    // The writer appends to a vector owned by the caller, which must outlive it; format_ is the
    // image's run format, 0 to 8 after CheckImage.
    RowWriter(std::vector<uint8_t>& out, uint8_t format) : out_(out), format_(format) {}

    // Example with format 4 and the row [T,3,3,3,T,5]: FC 1 moves to x=1; the run of three before
    // a gap advances 2 (short code 0x32 paints 1..3, position 3); FC 2 moves to x=5; the last run
    // advances 0 (code 0x50 paints 5); then FE.
    void Row(const int16_t* pixels, int32_t width) {
        first_ = true;
        base_ = 0;
        position_ = 0;
        runs_ = 0;
        for (int32_t x = 0; x < width;) {
            if (pixels[x] == kTransparent) {
                ++x;
                continue;
            }
            const int16_t colour = pixels[x];
            int32_t end = x;
            while (end < width && pixels[end] == colour) ++end;
            // A run covers one step more than it advances: before another run
            // it advances over all its pixels (the next run overwrites the
            // last), before a gap or the row end over all but the last.
            const bool runFollows = end < width && pixels[end] != kTransparent;
            // Gaps longer than 255 are split, so a gap of 300 becomes FC 255 followed by FC 45.
            for (int64_t gap = x - position_; gap > 0;) {
                const uint8_t g = static_cast<uint8_t>(std::min<int64_t>(gap, 255));
                Code({0xFC, g});
                gap -= g;
                position_ += g;
            }
            // A single pixel before a gap gives an advance of 0, which is still written as a run
            // of length 0; the decoder paints that as one pixel.
            int32_t advance = end - x - (runFollows ? 0 : 1);
            // Long runs are split into pieces that each repaint the previous piece's last pixel:
            // 300 pixels at the row end give an advance of 299, so lengths 255 and 44, with the
            // second piece starting on pixel 255.
            for (;;) {
                const int32_t piece = std::min(advance, 255);
                Run(static_cast<uint8_t>(piece), static_cast<uint8_t>(colour));
                position_ += piece;
                advance -= piece;
                if (advance == 0) break;
            }
            x = end;
        }
        // FE ends every row, even one that is empty or fully transparent.
        out_.push_back(0xFE);
    }

private:
    void Code(std::initializer_list<uint8_t> bytes) {
        out_.insert(out_.end(), bytes);
        first_ = false;
    }
    // A short code may not be 0xFB..0xFE, nor 0xFF where a row starts.
    bool Usable(uint32_t code, bool first) const { return code <= 0xFA || (code == 0xFF && !first); }

    // Tries three codes in order: a short code relative to the current base, then a base switch
    // (FB) followed by a bare length, then FD. With format 4 and base 0: colour 3 with length 2
    // gives 0x32; colour 20 gives 20<<4 = 320, which is too big, so FB 20 0 is written and then
    // 0x02; length 20 exceeds the mask 15, so FD 20 20 is written.
    void Run(uint8_t length, uint8_t colour) {
        if (++runs_ > kMaxRunsPerRow) throw std::invalid_argument("a row needs more than 512 runs");
        // With format 0 the mask is 0, so only length-0 runs can be short; with format 8, k<<8
        // fits in a byte only when k is 0.
        const uint32_t mask = (1u << format_) - 1;
        if (length <= mask) {
            // The difference wraps in 8 bits, matching the decoder's uint8 addition, so a colour
            // below the base can still be reached.
            const uint32_t k = static_cast<uint8_t>(colour - base_);
            const uint32_t code = (k << format_) | length;
            if ((k << format_) <= 0xFF && Usable(code, first_)) {
                Code({static_cast<uint8_t>(code)});
                return;
            }
            // After FB has been written the length byte is no longer the first code of the row,
            // hence false.
            if (Usable(length, false)) {
                // The second operand of FB is written as 0; DecodeBitmapFrame reads only the
                // first.
                Code({0xFB, colour, 0});
                base_ = colour;
                Code({length});
                return;
            }
        }
        Code({0xFD, length, colour});
    }

    // first_ marks that nothing has been written in the row yet, base_ is the colour that short
    // codes are relative to, and position_ tracks where the decoder will stand. Row resets all
    // four fields, so no code depends on an earlier row.
    std::vector<uint8_t>& out_;
    uint8_t format_;
    bool first_ = true;
    uint8_t base_ = 0;
    int64_t position_ = 0;
    int32_t runs_ = 0;
};

// Rejects what the 16-bit size fields or the codes cannot hold. Every colour number other than
// kTransparent must be 0..63 and must index an existing colour.
void CheckImage(const BitmapImage& image) {
    if (image.width < 0 || image.height < 0 || image.width > 0xFFFF || image.height > 0xFFFF)
        throw std::invalid_argument("an image size is outside 0..65535");
    if (image.pixels.size() != size_t(image.width) * size_t(image.height))
        throw std::invalid_argument("the pixels do not match the image size");
    if (image.runFormat > 8) throw std::invalid_argument("a run format is above 8");
    if (image.colours.size() > 256) throw std::invalid_argument("a frame has more than 256 colours");
    for (int16_t p : image.pixels) {
        if (p == kTransparent) continue;
        if (p < 0 || p >= 64) throw std::invalid_argument("a colour number is outside 0..63");
        if (size_t(p) >= image.colours.size()) throw std::invalid_argument("a colour number has no colour");
    }
}

}  // namespace

// Rows go out from top to bottom and are followed by a single 0xFF, so a zero-height image encodes
// as just that byte.
std::vector<uint8_t> EncodeBitmapRuns(const BitmapImage& image) {
    CheckImage(image);
    std::vector<uint8_t> out;
    RowWriter writer(out, image.runFormat);
    for (int32_t y = 0; y < image.height; ++y) writer.Row(image.pixels.data() + size_t(y) * image.width, image.width);
    out.push_back(0xFF);
    return out;
}

// Header fields: 0 entry size, 4 total colours, 16 table offset, 24 frame count. Each frame has a
// 48-byte record, its colours as four bytes with a zero last byte, a 16-byte image header holding
// the origin, and then its run codes. Checks throw std::invalid_argument.
std::vector<uint8_t> BitmapSetEntry(const std::vector<BitmapImage>& frames) {
    if (frames.empty()) throw std::invalid_argument("a set needs a frame");
    // The header and the frame table.
    std::vector<uint8_t> out(kSetHeaderBytes + 4 * frames.size(), 0);
    SetU32(out, 16, kSetHeaderBytes);
    SetU32(out, 24, static_cast<uint32_t>(frames.size()));
    const size_t table = kSetHeaderBytes;
    std::vector<size_t> paletteFields;
    uint32_t colours = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
        const BitmapImage& image = frames[f];
        const std::vector<uint8_t> runs = EncodeBitmapRuns(image);
        const size_t frame = out.size();
        SetU32(out, table + 4 * f, static_cast<uint32_t>(frame));
        out.resize(frame + kFrameRecordBytes, 0);
        const uint32_t count = static_cast<uint32_t>(image.colours.size());
        // The colour table follows the record directly, and the image header follows the colours:
        // with 3 colours it lies 48 + 12 = 60 bytes from the frame.
        SetU32(out, frame + 4, kFrameRecordBytes);
        SetU32(out, frame + 8, kFrameRecordBytes + 4 * count);
        // The field at +12 can only be filled once the entry's total size is known, so each
        // frame's offset is kept until then.
        paletteFields.push_back(frame);
        SetU16(out, frame + 16, static_cast<uint16_t>(image.width));
        SetU16(out, frame + 20, static_cast<uint16_t>(image.height));
        SetU32(out, frame + 32, image.runFormat);
        SetU32(out, frame + 36, 24);
        SetU32(out, frame + 40, count);
        for (const auto& c : image.colours) out.insert(out.end(), {c[0], c[1], c[2], 0});
        const size_t header = out.size();
        out.resize(header + kImageHeaderBytes, 0);
        SetU16(out, header, static_cast<uint16_t>(image.originX));
        SetU16(out, header + 4, static_cast<uint16_t>(image.originY));
        out.insert(out.end(), runs.begin(), runs.end());
        colours += count;
    }
    // The palette indexes go after the entry, frame after frame, where the
    // load's remap writes them.
    const uint32_t area = static_cast<uint32_t>(out.size());
    SetU32(out, 0, area);
    SetU32(out, 4, colours);
    uint32_t at = area;
    for (size_t f = 0; f < frames.size(); ++f) {
        // Each field is relative to its own frame. For two frames with 3 and 5 colours, frame 0
        // gets area minus its offset and frame 1 gets area + 3 minus its offset. No index bytes
        // are appended; the entry ends at area.
        SetU32(out, paletteFields[f] + 12, static_cast<uint32_t>(at - paletteFields[f]));
        at += static_cast<uint32_t>(frames[f].colours.size());
    }
    return out;
}

// Reading the count at 24 needs 28 bytes; a shorter set reports 0 frames, so every frame number is
// rejected.
uint32_t BitmapSetFrameCount(const std::vector<uint8_t>& set) { return set.size() < 28 ? 0 : GetU32(&set[24]); }

// On a failure it returns what was decoded so far with error set. Offsets are summed in 64 bits so
// a large 32-bit field cannot wrap past the size checks. Each row is as long as its last painted
// pixel, not the stored width: trailing transparency is not stored, and a blank row comes out
// empty.
DecodedBitmap DecodeBitmapFrame(const std::vector<uint8_t>& set, uint32_t n) {
    DecodedBitmap d;
    auto fits = [&](uint64_t at, uint64_t length) { return at + length <= set.size(); };
    if (n >= BitmapSetFrameCount(set)) {
        d.error = "no such frame";
        return d;
    }
    const uint64_t entry = uint64_t{GetU32(&set[16])} + 4ull * n;
    // Short-circuiting ensures the frame offset is read only after its four bytes are known to
    // fit; 44 bytes cover every record field up to the colour count at 40.
    if (!fits(entry, 4) || !fits(GetU32(&set[entry]), 44)) {
        d.error = "the frame lies outside the set";
        return d;
    }
    const uint64_t frame = GetU32(&set[entry]);
    const uint64_t colourTable = frame + GetU32(&set[frame + 4]);
    const uint64_t header = frame + GetU32(&set[frame + 8]);
    d.width = GetU16(&set[frame + 16]);
    d.height = GetU16(&set[frame + 20]);
    d.runFormat = GetU32(&set[frame + 32]);
    d.colourCount = GetU32(&set[frame + 40]);
    if (d.runFormat > 8 || d.colourCount > 256 || !fits(colourTable, 4ull * d.colourCount) || !fits(header, 16)) {
        d.error = "bad frame fields";
        return d;
    }
    for (uint32_t c = 0; c < d.colourCount; ++c) {
        const uint8_t* p = &set[colourTable + 4 * c];
        d.colours.push_back({p[0], p[1], p[2]});
    }
    d.originX = GetI16(&set[header]);
    d.originY = GetI16(&set[header + 4]);
    const uint32_t mask = (1u << d.runFormat) - 1;
    uint64_t at = header + 16;
    for (;;) {
        if (!fits(at, 1)) {
            d.error = "the run data ends inside the image";
            return d;
        }
        // 0xFF ends the image only where a row starts; inside a row it is a short code, as the
        // encoder's Usable allows.
        if (set[at] == 0xFF) break;
        std::vector<int16_t> row;
        int64_t position = 0;
        uint8_t base = 0;
        // A run of length L paints L+1 pixels from the current position and leaves the position on
        // the last one: from position 1, length 2 paints 1..3 and stops at 3.
        auto run = [&](uint32_t length, uint8_t colour) {
            const int64_t end = position + length;
            if (row.size() < size_t(end + 1)) row.resize(size_t(end + 1), kTransparent);
            for (int64_t x = position; x <= end; ++x) row[size_t(x)] = colour;
            position = end;
        };
        for (;;) {
            if (!fits(at, 1)) {
                d.error = "the run data ends inside a row";
                return d;
            }
            const uint8_t code = set[at];
            // The operands are counted and checked before any of them is read.
            const uint64_t operands = code == 0xFB || code == 0xFD ? 2 : code == 0xFC ? 1 : 0;
            if (!fits(at, 1 + operands)) {
                d.error = "a code is cut off";
                return d;
            }
            if (code == 0xFE) {
                ++at;
                break;
            }
            if (code == 0xFB) {
                base = set[at + 1];
            } else if (code == 0xFC) {
                position += set[at + 1];
            } else if (code == 0xFD) {
                run(set[at + 1], set[at + 2]);
            } else {
                // The colour wraps in 8 bits, mirroring the encoder's subtraction.
                run(code & mask, static_cast<uint8_t>(base + (code >> d.runFormat)));
            }
            at += 1 + operands;
        }
        d.rows.push_back(std::move(row));
    }
    return d;
}

}  // namespace tools
