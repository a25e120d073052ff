/*
 * Encodes and decodes .wrk frames. Each of the 1000 blocks gets its own record: unchanged if every
 * pixel matches the previous picture, otherwise the smallest of an optimal run split, a
 * whole-block offset copy, a masked copy, or runs whose copy runs read from one of the two offsets
 * that copy the most changed pixels, with offsets tried nearest first. Records are kept per block
 * until a stream is written, so Pad can grow it to an exact size. Decoding checks every record and
 * run against the end of the data and the picture's bounds, and writes into a work copy so a
 * rejected frame changes nothing.
 */
#include "tools/lib/wrk.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <tuple>

#include "tools/lib/lebytes.h"

namespace tools {

namespace {

// 40 blocks across and 25 down: block b sits in row b / 40, column b % 40.
constexpr int kBlockColumns = WRK_WIDTH / 8;
constexpr int kBlockPixels = 64;
// A copy or skip run's length is its byte divided by 4, so at most 255 / 4 = 63.
constexpr int kMaxShortRun = 63;  // copy and skip runs
constexpr int kMaxFill = 255;
// Offsets stay within 64 x 321 = 20544 bytes, far from the reserved words
// 0x7FFD..0x7FFF, so an offset is always a valid word of a run-coded block.
constexpr int kMaxSearchRadius = 64;

// Block 41 (row 1, column 1) starts at 1 * 8 * 320 + 1 * 8 = 2568.
int BlockOrigin(int block) { return (block / kBlockColumns) * 8 * WRK_WIDTH + (block % kBlockColumns) * 8; }

// Offset of pixel k (row order) of a block from the block's top-left pixel.
int PixelOffset(int k) { return (k >> 3) * WRK_WIDTH + (k & 7); }

bool Inside(long index) { return index >= 0 && index < static_cast<long>(WRK_PICTURE_SIZE); }

// Every pixel read lies between the first (offset 0) and the last (offset 7 * 320 + 7), so
// checking both ends covers the block; a horizontal offset may wrap into the next or previous row.
bool BlockInside(int origin, int offset) {
    return Inside(static_cast<long>(origin) + offset) && Inside(static_cast<long>(origin) + offset + PixelOffset(63));
}

// The three reserved first words; any other first word marks a run-coded block.
bool IsSpecial(uint16_t c) { return c == WRK_OFFSET_COPY || c == WRK_UNCHANGED || c == WRK_MASKED_COPY; }

// ---------------------------------------------------------------- encoder

enum class RunKind : uint8_t { Literal, Copy, Fill, Skip };

struct Run {
    RunKind kind;
    int length;
};

// A block's 64 pixels in row order; `previous` is the whole previous picture, indexed from
// `origin`.
struct Block {
    const uint8_t* previous;
    int origin;
    uint8_t pixels[kBlockPixels];
    bool same[kBlockPixels];  // equal to the previous frame's pixel at the same place
};

// The smallest split of the block into runs, copy runs taken from `offset`
// when `copy` is set; returns the record's size in bytes.
//
// cost[i], the fewest bytes for pixels i..63, never grows with i: dropping
// the first pixel of a split leaves a valid split that is no larger. So a
// skip, copy or fill run (whose size does not depend on its length) is best
// taken as long as it can go, and a literal run of 1 + n bytes ending before
// pixel j is best where j + cost[j] is least.
int ParseRuns(const Block& block, bool copy, int offset, uint32_t codings, std::vector<Run>& runs) {
    // How many pixels from k on are unchanged, match the copy source, or repeat pixel k's colour,
    // built from the end so each extends the next: pixels 60..63 of 5, 5, 5, 7 give colourRun 3,
    // 2, 1, 1.
    int sameRun[kBlockPixels + 1] = {};
    int matchRun[kBlockPixels + 1] = {};
    int colourRun[kBlockPixels + 1] = {};
    for (int k = kBlockPixels - 1; k >= 0; --k) {
        sameRun[k] = block.same[k] ? sameRun[k + 1] + 1 : 0;
        bool match = copy && block.previous[block.origin + PixelOffset(k) + offset] == block.pixels[k];
        matchRun[k] = match ? matchRun[k + 1] + 1 : 0;
        colourRun[k] = (k + 1 < kBlockPixels && block.pixels[k] == block.pixels[k + 1]) ? colourRun[k + 1] + 1 : 1;
    }
    int cost[kBlockPixels + 1];
    Run choice[kBlockPixels + 1];
    cost[kBlockPixels] = 0;
    int literalEnd = kBlockPixels;  // the j > i with the least j + cost[j]
    for (int i = kBlockPixels - 1; i >= 0; --i) {
        // Stepping i down adds j = i + 1 as a candidate end; a literal from i to j costs 1 + (j -
        // i) + cost[j], so the best j is independent of i and one running minimum serves every i.
        if (i + 1 + cost[i + 1] <= literalEnd + cost[literalEnd]) {
            literalEnd = i + 1;
        }
        int best = 1 + (literalEnd - i) + cost[literalEnd];
        choice[i] = {RunKind::Literal, literalEnd - i};
        auto consider = [&](RunKind kind, int length, int bytes) {
            // Length 0 means the kind cannot start at i; the strict < keeps the literal on a tie.
            if (length > 0 && bytes + cost[i + length] < best) {
                best = bytes + cost[i + length];
                choice[i] = {kind, length};
            }
        };
        if (codings & WRK_USE_FILL_RUNS) {
            // A fill costs 3 bytes (the 1, the count and the colour), whatever its length.
            consider(RunKind::Fill, std::min(kMaxFill, colourRun[i]), 3);
        }
        if (codings & WRK_USE_SKIP_RUNS) {
            consider(RunKind::Skip, std::min(kMaxShortRun, sameRun[i]), 1);
        }
        // No codings test is needed: with `copy` false every matchRun is 0, and a length of 0 is
        // refused.
        consider(RunKind::Copy, std::min(kMaxShortRun, matchRun[i]), 1);
        cost[i] = best;
    }
    runs.clear();
    // Follows the chosen runs from pixel 0; the lengths of each choice chain to exactly 64.
    for (int i = 0; i < kBlockPixels; i += choice[i].length) {
        runs.push_back(choice[i]);
    }
    // Adds the 2-byte first word to the run bytes.
    return 2 + cost[0];
}

// Run bytes: literal n is 2n followed by the pixels, copy n is 4n + 3, skip n is 4n + 1 and fill
// is 1, count, colour; a copy of 5 pixels is 23, and a skip's byte is at least 5, so it never
// meets the fill byte 1.
void PutRunRecord(std::vector<uint8_t>& out, const Block& block, uint16_t c, const std::vector<Run>& runs) {
    PutU16(out, c);
    int k = 0;
    for (const Run& run : runs) {
        switch (run.kind) {
        case RunKind::Literal:
            PutU8(out, static_cast<uint8_t>(run.length * 2));
            PutBytes(out, block.pixels + k, static_cast<size_t>(run.length));
            break;
        case RunKind::Copy:
            PutU8(out, static_cast<uint8_t>(run.length * 4 + 3));
            break;
        case RunKind::Fill:
            PutU8(out, 1);
            PutU8(out, static_cast<uint8_t>(run.length));
            PutU8(out, block.pixels[k]);
            break;
        case RunKind::Skip:
            PutU8(out, static_cast<uint8_t>(run.length * 4 + 1));
            break;
        }
        k += run.length;
    }
}

// Block offsets to search, nearest first.
std::vector<int> SearchOffsets(int radius) {
    radius = std::clamp(radius, 0, kMaxSearchRadius);
    std::vector<std::tuple<int, int, int>> order;
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            if (dx != 0 || dy != 0) {
                // Sorted by distance, then dy, then dx: radius 1 yields -320, -1, 1, 320, then
                // -321, -319, 319, 321.
                order.emplace_back(std::abs(dx) + std::abs(dy), dy, dx);
            }
        }
    }
    std::sort(order.begin(), order.end());
    std::vector<int> offsets;
    for (const auto& [distance, dy, dx] : order) {
        offsets.push_back(dy * WRK_WIDTH + dx);
    }
    return offsets;
}

enum class BlockCoding { Runs, OffsetCopy, MaskedCopy };

// Returns the record of block `index`. Sizes compared are whole records: 2 for unchanged, 4 for an
// offset copy, 12 for a masked copy, 2 plus the run bytes otherwise.
std::vector<uint8_t> EncodeBlock(const uint8_t* previous, const uint8_t* picture, int index,
                                 uint32_t codings, const std::vector<int>& offsets) {
    Block block;
    block.previous = previous;
    block.origin = BlockOrigin(index);
    bool unchanged = true;
    for (int k = 0; k < kBlockPixels; ++k) {
        int at = block.origin + PixelOffset(k);
        block.pixels[k] = picture[at];
        block.same[k] = picture[at] == previous[at];
        unchanged = unchanged && block.same[k];
    }
    std::vector<uint8_t> record;
    // Without WRK_USE_UNCHANGED an unchanged block falls through to runs, which may then be skips.
    if (unchanged && (codings & WRK_USE_UNCHANGED)) {
        PutU16(record, WRK_UNCHANGED);
        return record;
    }
    std::vector<Run> runs;
    std::vector<Run> bestRuns;
    // The baseline, with no copy runs; the copy-run offset word stays 0.
    int bestSize = ParseRuns(block, false, 0, codings, bestRuns);
    uint16_t runWord = 0;
    BlockCoding coding = BlockCoding::Runs;
    int blockOffset = 0;

    const uint32_t offsetCodings = WRK_USE_OFFSET_COPY | WRK_USE_MASKED_COPY | WRK_USE_COPY_RUNS;
    int top[2] = {0, 0};  // the offsets that copy the most changed pixels
    int topCount[2] = {0, 0};
    for (size_t i = 0; (codings & offsetCodings) && i < offsets.size(); ++i) {
        int o = offsets[i];
        // Offsets whose reads would leave the picture are never tried, so the encoder never writes
        // one that the decoder refuses.
        if (!BlockInside(block.origin, o)) {
            continue;
        }
        int matches = 0;
        int useful = 0;
        bool maskable = true;
        for (int k = 0; k < kBlockPixels; ++k) {
            bool match = previous[block.origin + PixelOffset(k) + o] == block.pixels[k];
            matches += match;
            useful += match && !block.same[k];
            maskable = maskable && (match || block.same[k]);
            // Once a changed, unmatched pixel rules out both whole-block copies, the scan stops if
            // matching every remaining pixel could not lift `useful` above the second best; the
            // partial counts cannot pass either whole-block test.
            if (!maskable && useful + (kBlockPixels - 1 - k) <= topCount[1]) {
                break;  // no whole-block copy, and too few pixels left to be a better copy-run offset
            }
        }
        if (matches == kBlockPixels && (codings & WRK_USE_OFFSET_COPY) && 4 < bestSize) {
            coding = BlockCoding::OffsetCopy;
            bestSize = 4;
            blockOffset = o;
            break;  // nothing but an unchanged block is smaller
        }
        // A masked copy needs every pixel to match at the offset or to be unchanged, which the
        // mask then keeps.
        if (maskable && (codings & WRK_USE_MASKED_COPY) && 12 < bestSize) {
            coding = BlockCoding::MaskedCopy;
            bestSize = 12;
            blockOffset = o;
        }
        // Keeps the two offsets with the most matched changed pixels; a tie keeps the one found
        // first, which is the nearer.
        if (useful > topCount[0]) {
            top[1] = top[0];
            topCount[1] = topCount[0];
            top[0] = o;
            topCount[0] = useful;
        } else if (useful > topCount[1]) {
            top[1] = o;
            topCount[1] = useful;
        }
    }
    // After an offset copy the runs are skipped: a run record needs at least two run bytes, since
    // one copy or skip covers at most 63 pixels, so it is at least 4 bytes and never less than the
    // copy's 4.
    if ((codings & WRK_USE_COPY_RUNS) && coding != BlockCoding::OffsetCopy) {
        for (int t = 0; t < 2; ++t) {
            if (topCount[t] > 0) {
                int size = ParseRuns(block, true, top[t], codings, runs);
                if (size < bestSize) {
                    bestSize = size;
                    bestRuns = runs;
                    coding = BlockCoding::Runs;
                    // A negative offset is stored in two's complement and read back as signed by
                    // the decoder.
                    runWord = static_cast<uint16_t>(top[t]);
                }
            }
        }
    }

    switch (coding) {
    case BlockCoding::OffsetCopy:
        PutU16(record, WRK_OFFSET_COPY);
        PutU16(record, static_cast<uint16_t>(blockOffset));
        break;
    case BlockCoding::MaskedCopy:
        PutU16(record, WRK_MASKED_COPY);
        PutU16(record, static_cast<uint16_t>(blockOffset));
        // Bits are set for unchanged pixels, so they are kept, and cleared for changed ones, which
        // the maskable test guarantees match at the offset; `!copy` only ever holds for pixels
        // that are also unchanged.
        for (int r = 0; r < 8; ++r) {
            uint8_t mask = 0;
            for (int i = 0; i < 8; ++i) {
                int k = r * 8 + i;
                bool copy = previous[block.origin + PixelOffset(k) + blockOffset] == block.pixels[k];
                if (block.same[k] || !copy) {
                    mask = static_cast<uint8_t>(mask | (1u << i));
                }
            }
            PutU8(record, mask);
        }
        break;
    case BlockCoding::Runs:
        PutRunRecord(record, block, runWord, bestRuns);
        break;
    }
    return record;
}

using FrameRecords = std::vector<std::vector<uint8_t>>;

FrameRecords EncodeRecords(const uint8_t* previous, const uint8_t* picture, const WrkEncodeOptions& options) {
    // The offset order is built once and shared by all 1000 blocks.
    std::vector<int> offsets = SearchOffsets(options.searchRadius);
    FrameRecords records;
    records.reserve(WRK_BLOCK_COUNT);
    for (int b = 0; b < WRK_BLOCK_COUNT; ++b) {
        records.push_back(EncodeBlock(previous, picture, b, options.codings, offsets));
    }
    return records;
}

// An unchanged block spelt out as k skip runs (2 <= k <= 64): k bytes more
// than its 2-byte record.
std::vector<uint8_t> SkipRecord(int k) {
    // First word 0: no copy runs follow, so the offset is never read. k = 3 gives 249 (a skip of
    // 62), then 5 and 5; k = 1 would need a skip of 64, more than a byte holds.
    std::vector<uint8_t> record;
    PutU16(record, 0);
    PutU8(record, static_cast<uint8_t>((kBlockPixels - (k - 1)) * 4 + 1));
    for (int i = 1; i < k; ++i) {
        PutU8(record, 4 + 1);
    }
    return record;
}

// Grows the frames by exactly `grow` bytes without changing what they decode to.
bool Pad(std::vector<FrameRecords>& frames, size_t grow, std::string& error) {
    // One byte can only be a literal of no pixels (the byte 0), put in front of the first
    // run-coded record's runs, which the decoder accepts as adding no pixels.
    if (grow == 1) {
        // A literal run of no pixels in front of a run-coded block's runs.
        for (FrameRecords& records : frames) {
            for (std::vector<uint8_t>& record : records) {
                if (!IsSpecial(GetU16(record.data()))) {
                    record.insert(record.begin() + 2, 0);
                    return true;
                }
            }
        }
    }
    // Works from the last frame back, spelling unchanged records as skips that add k bytes each. k
    // drops by one where it would leave exactly 1 byte, which no skip record can add: 65 becomes
    // 63, then 2.
    for (auto f = frames.rbegin(); f != frames.rend() && grow > 1; ++f) {
        for (std::vector<uint8_t>& record : *f) {
            if (grow > 1 && GetU16(record.data()) == WRK_UNCHANGED) {
                size_t k = std::min<size_t>(kBlockPixels, grow);
                if (grow - k == 1) {
                    --k;
                }
                record = SkipRecord(static_cast<int>(k));
                grow -= k;
            }
        }
    }
    // Also reached when one byte was asked for and no run-coded block exists, or when too few
    // unchanged blocks remain.
    if (grow != 0) {
        error = "the pictures leave too few unchanged blocks to grow the stream by " + std::to_string(grow) +
                " more bytes";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- decoder

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at;
    // Written as n <= size - at so that it cannot overflow; `at` never passes `size`, since it
    // only advances past bytes already checked.
    bool Has(size_t n) const { return n <= size - at; }
};

std::string BlockLabel(int b, size_t at) {
    return "block " + std::to_string(b) + " (column " + std::to_string(b % kBlockColumns) + ", row " +
           std::to_string(b / kBlockColumns) + ", record at byte " + std::to_string(at) + "): ";
}

// Decodes the runs of one run-coded block into `out`; false with the reason.
bool DecodeRuns(Reader& in, const uint8_t* reference, int origin, int offset, uint8_t* out, WrkCounts& counts,
                std::string& why) {
    int k = 0;
    while (k < kBlockPixels) {
        if (!in.Has(1)) {
            why = "its runs are cut off by the end of the frame data";
            return false;
        }
        uint8_t b = in.data[in.at++];
        int length;
        // Each length is found before any pixel is written, so a run that would pass pixel 64 is
        // refused before it writes.
        if ((b & 1) == 0) {
            length = b / 2;
            if (!in.Has(static_cast<size_t>(length))) {
                why = "a literal run of " + std::to_string(length) + " pixels is cut off by the end of the frame data";
                return false;
            }
        } else if (b == 1) {
            if (!in.Has(2)) {
                why = "a fill run is cut off by the end of the frame data";
                return false;
            }
            // The count is only peeked at here and consumed with the colour below. A count of 0,
            // like a literal of 0, adds no pixels and is accepted.
            length = in.data[in.at];
        } else {
            length = b / 4;
        }
        if (length > kBlockPixels - k) {
            why = "its runs come to more than 64 pixels";
            return false;
        }
        if ((b & 1) == 0) {
            for (int i = 0; i < length; ++i) {
                out[origin + PixelOffset(k + i)] = in.data[in.at++];
            }
            ++counts.literalRuns;
        } else if ((b & 3) == 3) {
            for (int i = 0; i < length; ++i) {
                // A run-coded block's word can be any other value, so each copied pixel is checked
                // against the picture on its own.
                long from = static_cast<long>(origin) + PixelOffset(k + i) + offset;
                if (!Inside(from)) {
                    why = "a copy run at offset " + std::to_string(offset) + " reaches outside the picture";
                    return false;
                }
                out[origin + PixelOffset(k + i)] = reference[from];
            }
            ++counts.copyRuns;
        } else if (b == 1) {
            uint8_t colour = in.data[in.at + 1];
            in.at += 2;
            for (int i = 0; i < length; ++i) {
                out[origin + PixelOffset(k + i)] = colour;
            }
            ++counts.fillRuns;
        } else {
            // A skipped pixel keeps what `out` already holds, the picture shown so far.
            ++counts.skipRuns;
        }
        k += length;
    }
    return true;
}

bool DecodeBlock(Reader& in, const uint8_t* reference, int origin, uint8_t* out, WrkCounts& counts,
                 std::string& why) {
    if (!in.Has(2)) {
        why = "its record is cut off by the end of the frame data";
        return false;
    }
    uint16_t c = GetU16(in.data + in.at);
    in.at += 2;
    if (c == WRK_UNCHANGED) {
        ++counts.unchangedBlocks;
        return true;
    }
    if (c != WRK_OFFSET_COPY && c != WRK_MASKED_COPY) {
        ++counts.runBlocks;
        // Read as signed: 0xFEC0 is -320, one row up.
        return DecodeRuns(in, reference, origin, static_cast<int16_t>(c), out, counts, why);
    }
    // An offset copy carries 2 more bytes (the offset); a masked copy carries 10 (the offset and 8
    // masks).
    size_t length = (c == WRK_OFFSET_COPY) ? 2 : 10;
    if (!in.Has(length)) {
        why = "its record is cut off by the end of the frame data";
        return false;
    }
    int offset = GetI16(in.data + in.at);
    if (!BlockInside(origin, offset)) {
        why = "its offset " + std::to_string(offset) + " reaches outside the picture";
        return false;
    }
    const uint8_t* masks = in.data + in.at + 2;
    for (int k = 0; k < kBlockPixels; ++k) {
        // An offset copy keeps nothing; a masked copy keeps pixel k where bit k % 8 of mask k / 8
        // is set.
        bool keep = (c == WRK_MASKED_COPY) && ((masks[k / 8] >> (k % 8)) & 1);
        if (!keep) {
            out[origin + PixelOffset(k)] = reference[origin + PixelOffset(k) + offset];
        }
    }
    // `at` moves past the record only once the block has been drawn.
    in.at += length;
    ++(c == WRK_OFFSET_COPY ? counts.offsetCopyBlocks : counts.maskedCopyBlocks);
    return true;
}

void AddCounts(WrkCounts& to, const WrkCounts& from) {
    to.unchangedBlocks += from.unchangedBlocks;
    to.offsetCopyBlocks += from.offsetCopyBlocks;
    to.maskedCopyBlocks += from.maskedCopyBlocks;
    to.runBlocks += from.runBlocks;
    to.literalRuns += from.literalRuns;
    to.copyRuns += from.copyRuns;
    to.fillRuns += from.fillRuns;
    to.skipRuns += from.skipRuns;
}

}  // namespace

std::vector<uint8_t> WrkEncodeFrame(const uint8_t* previous, const uint8_t* picture,
                                    const WrkEncodeOptions& options) {
    std::vector<uint8_t> frame;
    for (const std::vector<uint8_t>& record : EncodeRecords(previous, picture, options)) {
        PutBytes(frame, record.data(), record.size());
    }
    return frame;
}

bool WrkEncodeStream(const std::vector<WrkPicture>& pictures, const WrkEncodeOptions& options,
                     std::vector<uint8_t>& out, std::string& error) {
    // The decoder reads the count back as a signed 16-bit value, so 32767 is the most that decodes
    // as written.
    if (pictures.size() > static_cast<size_t>(WRK_MAX_FRAMES)) {
        error = std::to_string(pictures.size()) + " pictures are more than a stream can count";
        return false;
    }
    std::vector<FrameRecords> frames;
    // The first picture is coded against an all-zero picture, as the decoder starts from one.
    WrkPicture previous(WRK_PICTURE_SIZE, 0);
    size_t total = WRK_HEADER_SIZE;
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i].size() != WRK_PICTURE_SIZE) {
            error = "picture " + std::to_string(i) + " has " + std::to_string(pictures[i].size()) +
                    " bytes, not 64000";
            return false;
        }
        frames.push_back(EncodeRecords(previous.data(), pictures[i].data(), options));
        // Every coding reproduces the picture exactly, so the decoder's reference after this frame
        // equals this picture.
        previous = pictures[i];
        // 4 bytes for the frame's length word, plus its records.
        total += 4;
        for (const std::vector<uint8_t>& record : frames.back()) {
            total += record.size();
        }
    }
    if (options.fileSize != 0) {
        if (total > options.fileSize) {
            error = "the stream takes " + std::to_string(total) + " bytes, more than the " +
                    std::to_string(options.fileSize) + " asked for";
            return false;
        }
        // Padding follows the sizing, so the frame lengths written below include the added bytes.
        if (!Pad(frames, options.fileSize - total, error)) {
            return false;
        }
    }
    out.assign(WRK_HEADER_SIZE, 0);
    // The frame count goes little-endian into header bytes 2 and 3; the rest of the header stays
    // 0.
    out[2] = static_cast<uint8_t>(pictures.size() & 0xFF);
    out[3] = static_cast<uint8_t>(pictures.size() >> 8);
    for (const FrameRecords& records : frames) {
        size_t length = 0;
        for (const std::vector<uint8_t>& record : records) {
            length += record.size();
        }
        PutU32(out, static_cast<uint32_t>(length));
        for (const std::vector<uint8_t>& record : records) {
            PutBytes(out, record.data(), record.size());
        }
    }
    return true;
}

bool WrkDecodeFrame(const uint8_t* reference, const uint8_t* data, size_t size, uint8_t* output,
                    WrkCounts* counts, std::string& error) {
    // Starts from `output` so skipped and kept pixels keep what is shown; the result reaches
    // `output` only after the whole frame passes.
    WrkPicture work(output, output + WRK_PICTURE_SIZE);
    // Counts are gathered apart and added only when the frame decodes in full.
    WrkCounts met;
    Reader in{data, size, 0};
    for (int b = 0; b < WRK_BLOCK_COUNT; ++b) {
        size_t start = in.at;
        std::string why;
        if (!DecodeBlock(in, reference, BlockOrigin(b), work.data(), met, why)) {
            error = BlockLabel(b, start) + why;
            return false;
        }
    }
    // The 1000 records must fill the frame data exactly.
    if (in.at != size) {
        error = std::to_string(size - in.at) + " bytes follow the last block";
        return false;
    }
    std::memcpy(output, work.data(), WRK_PICTURE_SIZE);
    if (counts != nullptr) {
        AddCounts(*counts, met);
    }
    return true;
}

bool WrkDecodeStream(const uint8_t* bytes, size_t size, std::vector<WrkPicture>& pictures, WrkCounts* counts,
                     std::string& error) {
    pictures.clear();
    if (size < WRK_HEADER_SIZE) {
        error = "truncated: " + std::to_string(size) + " bytes, the header needs 16";
        return false;
    }
    // A count read as negative gives no frames.
    int frames = std::max<int>(0, GetI16(bytes + 2));
    WrkPicture reference(WRK_PICTURE_SIZE, 0);
    WrkPicture output(WRK_PICTURE_SIZE, 0);
    WrkCounts met;
    size_t at = WRK_HEADER_SIZE;
    for (int f = 0; f < frames; ++f) {
        std::string where = "frame " + std::to_string(f) + " (at byte " + std::to_string(at) + "): ";
        // `at` never passes `size`, so the subtraction cannot wrap.
        if (size - at < 4) {
            error = where + "its length is cut off by the end of the file";
            return false;
        }
        uint32_t length = GetU32(bytes + at);
        at += 4;
        // The length is checked against the player's buffer before it is checked against the file.
        if (length > WRK_MAX_FRAME_SIZE) {
            error = where + "its length " + std::to_string(length) + " passes " + std::to_string(WRK_MAX_FRAME_SIZE);
            return false;
        }
        if (length > size - at) {
            error = where + "its " + std::to_string(length) + " bytes run past the end of the file";
            return false;
        }
        if (!WrkDecodeFrame(reference.data(), bytes + at, length, output.data(), &met, error)) {
            error = where + error;
            return false;
        }
        at += length;
        // Each frame is decoded against the one before it; reference and output stay equal between
        // frames.
        reference = output;
        pictures.push_back(output);
    }
    if (at != size) {
        error = std::to_string(size - at) + " bytes follow the last frame";
        return false;
    }
    // Counts from a stream that fails part-way are never added.
    if (counts != nullptr) {
        AddCounts(*counts, met);
    }
    return true;
}

}  // namespace tools
