// The .wrk encoder and decoder: hand-made frames against the format's
// rules, round trips for every coding, malformed frames and streams.
#include <gtest/gtest.h>

#include "tests/tools/toolstest.h"
#include "tools/lib/lebytes.h"
#include "tools/lib/wrk.h"

namespace {

using tools::WrkCounts;
using tools::WrkPicture;

// The tests assume 40 blocks of 8 by 8 pixels across a row and 25 block rows, which makes 1000
// blocks; At, the "column 39, row 24" messages and the 1000-block frames all rest on this.
constexpr int W = tools::WRK_WIDTH;

// Mixes the three coordinates into one byte with wrapping unsigned multiplies and xor-shifts, so a
// picture is reproducible from (x, y, z) alone and neighbouring pixels seldom match, which keeps
// unchanged blocks and fills from appearing by chance.
uint8_t Noise(int x, int y, int z) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(z) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<uint8_t>(h ^ (h >> 16));
}

// A whole picture of Noise. Different z give pictures that differ almost everywhere, so a frame
// from Pattern(1) to Pattern(2) has nearly every block changed.
WrkPicture Pattern(int z) {
    WrkPicture p(tools::WRK_PICTURE_SIZE);
    for (int i = 0; i < 64000; ++i) {
        p[static_cast<size_t>(i)] = Noise(i % W, i / W, z);
    }
    return p;
}

// Frame data: the records given for the first blocks, then unchanged blocks.
std::vector<uint8_t> Frame(const std::vector<std::vector<uint8_t>>& first, int blocks = 1000) {
    std::vector<uint8_t> data;
    for (int b = 0; b < blocks; ++b) {
        if (b < static_cast<int>(first.size())) {
            data.insert(data.end(), first[static_cast<size_t>(b)].begin(), first[static_cast<size_t>(b)].end());
        } else {
            // Each remaining block takes one two-byte unchanged word, so Frame({}) is 2000 bytes
            // and Frame({}, 999) stops one block short of a full picture.
            tools::PutU16(data, tools::WRK_UNCHANGED);
        }
    }
    return data;
}

// Written low byte first, as the raw {0xFD, 0x7F} rows show; negative values wrap, so Word(-1) is
// 0xFFFF and Word(-320) is the 16-bit two's complement of -320.
std::vector<uint8_t> Word(int value) {
    std::vector<uint8_t> bytes;
    tools::PutU16(bytes, static_cast<uint16_t>(value));
    return bytes;
}

std::vector<uint8_t> Join(std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// Decodes a frame that must be accepted; its counts.
WrkCounts DecodeAccepted(const WrkPicture& reference, const std::vector<uint8_t>& frame, WrkPicture& output) {
    WrkCounts counts;
    std::string error;
    EXPECT_TRUE(tools::WrkDecodeFrame(reference.data(), frame.data(), frame.size(), output.data(), &counts, error))
        << error;
    return counts;
}

// Picture index of pixel k (row-major, 0 to 63) of a block. Block 41 is block column 1, block row
// 1, and k = 9 is its row 1, column 1, so At(41, 9) is row 9, column 9: 9 * W + 9.
int At(int block, int k) { return (block / 40) * 8 * W + (block % 40) * 8 + (k / 8) * W + k % 8; }

TEST(Wrk, DecodesEachCodingAsTheFormatDefinesIt) {
    const WrkPicture reference = Pattern(1);
    const WrkPicture shown = Pattern(2);  // what the output held before the frame
    // In a masked copy, bit k % 8 of byte k / 8 set keeps the pixel already shown; a clear bit
    // copies it. So row 0 (0x00) is copied whole, row 1 (0xFF) is kept whole, and row 2 (0x01)
    // keeps only its leftmost pixel.
    std::vector<uint8_t> masks = {0x00, 0xFF, 0x01, 0xAA, 0xAA, 0xAA, 0xAA, 0x80};
    std::vector<uint8_t> frame = Frame({
        // block 0: the previous frame's block one row down and one pixel right
        Join({Word(0x7FFD), Word(321)}),
        // block 1: masked copy of the block to its right
        Join({Word(0x7FFF), Word(8), masks}),
        // block 2: runs copying from two rows down: literal 3, copy 6 (over
        // the row's end), fill of 0 pixels, fill 10, skip 5, literal of 0
        // pixels, skip 40
        Join({Word(640), {6, 9, 8, 7}, {6 * 4 + 3}, {1, 0, 5}, {1, 10, 44}, {5 * 4 + 1}, {0}, {40 * 4 + 1}}),
        // block 3: 0xFFFF is offset -1 for copy runs, not a masked copy
        Join({Word(0xFFFF), {63 * 4 + 3}, {1 * 4 + 3}}),
    });
    // Anything the frame does not write must keep the old output; block 2's skips and the pixels
    // after its last run rely on this.
    WrkPicture expected = shown;
    for (int k = 0; k < 64; ++k) {
        expected[static_cast<size_t>(At(0, k))] = reference[static_cast<size_t>(At(0, k) + 321)];
        // Offset and masked copies read the reference (the previous frame), never the output being
        // written, so the expected values are taken from `reference`.
        bool keep = (masks[static_cast<size_t>(k / 8)] >> (k % 8)) & 1;
        if (!keep) {
            expected[static_cast<size_t>(At(1, k))] = reference[static_cast<size_t>(At(1, k) + 8)];
        }
        // Block 3's first pixel reads the reference's last pixel of block 2. Because reads come
        // from the reference, block 2's new values do not change it.
        expected[static_cast<size_t>(At(3, k))] = reference[static_cast<size_t>(At(3, k) - 1)];
    }
    const uint8_t literal[3] = {9, 8, 7};
    for (int k = 0; k < 64; ++k) {
        size_t at = static_cast<size_t>(At(2, k));
        // Block 2's runs cover 3 + 6 + 0 + 10 + 5 + 0 + 40 = 64 pixels: k 0 to 2 literal, 3 to 8
        // copied from two rows down, 9 to 18 filled with 44, and the rest skipped.
        if (k < 3) {
            expected[at] = literal[k];
        } else if (k < 9) {
            expected[at] = reference[at + 640];
        } else if (k < 19) {
            expected[at] = 44;
        }
    }
    WrkPicture output = shown;
    WrkCounts counts = DecodeAccepted(reference, frame, output);
    EXPECT_EQ(output, expected);
    // Blocks 4 to 999 are the 996 unchanged ones. Blocks 2 and 3 are the two run blocks.
    // Zero-length runs are still counted: the literal and the fill of 0 pixels each add one.
    EXPECT_EQ(counts.unchangedBlocks, 996u);
    EXPECT_EQ(counts.offsetCopyBlocks, 1u);
    EXPECT_EQ(counts.maskedCopyBlocks, 1u);
    EXPECT_EQ(counts.runBlocks, 2u);
    EXPECT_EQ(counts.literalRuns, 2u);
    EXPECT_EQ(counts.copyRuns, 3u);
    EXPECT_EQ(counts.fillRuns, 2u);
    EXPECT_EQ(counts.skipRuns, 2u);
}

TEST(Wrk, RejectsMalformedFramesAndLeavesTheOutputAlone) {
    // Run bytes as these rows build them: n * 2 is a literal of n pixels, n * 4 + 3 a copy run of
    // n, n * 4 + 1 a skip of n, and a lone 1 a fill whose count and colour follow. "fill past 64"
    // is skip 63, then a fill of 2.
    const Malformed rows[] = {
        {"no data", {}, "block 0 (column 0, row 0, record at byte 0): its record is cut off"},
        {"999 blocks", Frame({}, 999), "block 999 (column 39, row 24"},
        {"half a word", {0xFE}, "its record is cut off"},
        {"offset copy cut off", {0xFD, 0x7F, 0x00}, "its record is cut off"},
        {"masked copy cut off", Join({Word(0x7FFF), Word(8), {0, 0, 0}}), "its record is cut off"},
        {"runs cut off", Word(0), "its runs are cut off"},
        {"literal cut off", Join({Word(0), {128}, std::vector<uint8_t>(10, 1)}), "literal run of 64 pixels is cut off"},
        {"fill cut off", Join({Word(0), {1, 64}}), "fill run is cut off"},
        {"literal of 65", Frame({Join({Word(0), {130}, std::vector<uint8_t>(65, 1)})}), "more than 64 pixels"},
        {"fill past 64", Frame({Join({Word(0), {63 * 4 + 1}, {1, 2, 9}})}), "more than 64 pixels"},
        {"copy past 64", Frame({Join({Word(0), {63 * 4 + 3}, {2 * 4 + 3}})}), "more than 64 pixels"},
        {"offset copy before the picture", Frame({Join({Word(0x7FFD), Word(-1)})}), "offset -1 reaches outside"},
        {"offset copy after the picture", Join({Frame({}, 999), Word(0x7FFD), Word(1)}), "block 999"},
        {"masked copy above the picture",
         Frame({Join({Word(0x7FFF), Word(-320), std::vector<uint8_t>(8, 0xFF)})}),
         "offset -320 reaches outside"},
        {"copy run above the picture", Frame({Join({Word(-320), {1 * 4 + 3}, {63 * 4 + 1}})}),
         "a copy run at offset -320 reaches outside"},
        {"copy run below the picture", Join({Frame({}, 999), Word(320), {63 * 4 + 1}, {1 * 4 + 3}}),
         "reaches outside"},
        {"bytes after block 999", Join({Frame({}), {0}}), "1 bytes follow the last block"},
    };
    const WrkPicture reference = Pattern(1);
    const WrkPicture shown = Pattern(2);
    // Every row starts from the same shown picture, so one row's partial writes could not hide
    // another's.
    for (const Malformed& row : rows) {
        WrkPicture output = shown;
        WrkCounts counts;
        std::string error;
        EXPECT_FALSE(tools::WrkDecodeFrame(reference.data(), row.bytes.data(), row.bytes.size(), output.data(),
                                           &counts, error))
            << row.what;
        EXPECT_NE(error.find(row.reason), std::string::npos) << row.what << ": " << error;
        // A rejected frame must leave the output as it was and report no counts, even when earlier
        // blocks of the frame were valid.
        EXPECT_EQ(output, shown) << row.what;
        EXPECT_EQ(counts.unchangedBlocks, 0u) << row.what;
    }
}

// Three frames whose changes call for every coding: a textured square moved
// by (5, 3); a noise patch in which every other pixel takes the pixel at
// (5, 3) from it; blocks whose upper half moves alike; solid blocks in a new
// colour; fresh noise; blocks with a few pixels changed.
std::vector<WrkPicture> Scene() {
    std::vector<WrkPicture> frames;
    // Only rows 0 to 63 hold noise. The rest stays 0 in every frame, so most blocks are unchanged
    // after the first picture.
    WrkPicture p(tools::WRK_PICTURE_SIZE, 0);
    auto set = [&p](int x, int y, uint8_t v) { p[static_cast<size_t>(y * W + x)] = v; };
    auto get = [](const WrkPicture& q, int x, int y) { return q[static_cast<size_t>(y * W + x)]; };
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < W; ++x) {
            set(x, y, Noise(x, y, 0));
        }
    }
    frames.push_back(p);
    for (int f = 1; f < 3; ++f) {
        // The new pixels are read from this copy of the frame before. The moved and masked squares
        // read from an area that this frame also writes, so reading `p` would mix old and new
        // values.
        const WrkPicture last = p;
        // Each square is 16 by 16 pixels at rows 16 to 31, covering four aligned blocks, so each
        // region is coded on its own.
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                set(16 + x, 16 + y, get(last, 21 + x, 19 + y));                                        // moved
                set(48 + x, 16 + y, ((x + y) % 2) ? get(last, 48 + x, 16 + y) : get(last, 53 + x, 19 + y));  // masked
                set(80 + x, 16 + y, (y % 8 < 4) ? get(last, 85 + x, 19 + y) : get(last, 80 + x, 16 + y));    // half
                set(112 + x, 16 + y, static_cast<uint8_t>(f * 40 + y / 8));                             // solid
                set(144 + x, 16 + y, Noise(x, y, f + 10));                                               // fresh
                // This changes roughly one pixel in eleven, leaving long unchanged stretches
                // between them for skip runs.
                if ((x * 7 + y * 3) % 11 == 0) {
                    set(176 + x, 16 + y, static_cast<uint8_t>(get(last, 176 + x, 16 + y) + 1));          // a few
                }
            }
        }
        frames.push_back(p);
    }
    return frames;
}

struct Coded {
    std::vector<uint8_t> stream;
    WrkCounts counts;
};

Coded EncodeAndCheck(const std::vector<WrkPicture>& pictures, const tools::WrkEncodeOptions& options) {
    Coded coded;
    std::string error;
    // The stream is decoded again and must give back exactly the same pictures. The counts
    // returned are the decoder's, so they report which codings the stream really holds.
    EXPECT_TRUE(tools::WrkEncodeStream(pictures, options, coded.stream, error)) << error;
    std::vector<WrkPicture> back;
    EXPECT_TRUE(tools::WrkDecodeStream(coded.stream.data(), coded.stream.size(), back, &coded.counts, error))
        << error;
    EXPECT_TRUE(back == pictures) << "the stream does not decode to its pictures";
    return coded;
}

TEST(Wrk, EveryForcedCodingAndTheAutomaticChoiceDecodeToThePictures) {
    using namespace tools;
    const std::vector<WrkPicture> scene = Scene();
    struct Row {
        const char* what;
        uint32_t codings;
    };
    const Row rows[] = {
        {"all", WRK_USE_ALL},
        {"literal runs only", 0},
        {"unchanged", WRK_USE_UNCHANGED},
        {"offset copy", WRK_USE_OFFSET_COPY},
        {"masked copy", WRK_USE_MASKED_COPY},
        {"copy runs", WRK_USE_COPY_RUNS},
        {"fill runs", WRK_USE_FILL_RUNS},
        {"skip runs", WRK_USE_SKIP_RUNS},
    };
    // The "all" row comes first, so `automatic` is set before any restricted row is compared with
    // it.
    size_t automatic = 0;
    for (const Row& row : rows) {
        WrkEncodeOptions options;
        options.codings = row.codings;
        Coded coded = EncodeAndCheck(scene, options);
        const WrkCounts& n = coded.counts;
        // Each coding is used exactly when it is allowed.
        const std::pair<uint32_t, uint32_t> uses[] = {
            {WRK_USE_UNCHANGED, n.unchangedBlocks}, {WRK_USE_OFFSET_COPY, n.offsetCopyBlocks},
            {WRK_USE_MASKED_COPY, n.maskedCopyBlocks}, {WRK_USE_COPY_RUNS, n.copyRuns},
            {WRK_USE_FILL_RUNS, n.fillRuns},           {WRK_USE_SKIP_RUNS, n.skipRuns},
        };
        // Each coding must appear exactly when its bit is allowed, so the scene has to give every
        // coding somewhere to be used.
        for (const auto& [coding, count] : uses) {
            EXPECT_EQ(count > 0, (row.codings & coding) != 0) << row.what << ": coding " << coding << " used "
                                                                << count << " times";
        }
        // Literal runs cannot be turned off, and the fresh noise square can only be coded with
        // them.
        EXPECT_GT(n.literalRuns, 0u) << row.what;
        if (row.codings == WRK_USE_ALL) {
            automatic = coded.stream.size();
        } else {
            EXPECT_LE(automatic, coded.stream.size()) << row.what << ": the automatic choice is larger";
        }
    }
}

TEST(Wrk, FramesTakeTheSmallestCoding) {
    WrkPicture black(tools::WRK_PICTURE_SIZE, 0);
    WrkPicture solid(tools::WRK_PICTURE_SIZE, 0);
    for (size_t i = 0; i < solid.size(); ++i) {
        // Colour is block row * 40 + block column, cut to 8 bits, so blocks 0, 256, 512 and 768
        // get colour 0 and match the black reference.
        solid[i] = static_cast<uint8_t>(i / W / 8 * 40 + i % W / 8);  // one colour per block
    }
    const WrkPicture noise = Pattern(3);
    tools::WrkEncodeOptions all;
    tools::WrkEncodeOptions literalOnly;
    literalOnly.codings = 0;
    EXPECT_EQ(tools::WrkEncodeFrame(black.data(), black.data(), all).size(), 2000u);  // 0x7FFE each
    // A 64-pixel fill each (2 + 3 bytes), but for blocks 0, 256, 512 and 768 of colour 0.
    EXPECT_EQ(tools::WrkEncodeFrame(black.data(), solid.data(), all).size(), 996u * 5 + 4 * 2);
    // Noise makes every block a single 64-pixel literal: 2 bytes of header, 1 run byte and 64
    // pixels, times 1000 blocks.
    EXPECT_EQ(tools::WrkEncodeFrame(black.data(), noise.data(), literalOnly).size(), 67000u);  // 2 + 1 + 64 each
    // Shifted one row down: every block but the top row copies its upper neighbour.
    WrkPicture down(tools::WRK_PICTURE_SIZE, 0);
    // Row 0 of `down` stays black. Every other row is the noise's row above it.
    std::copy(noise.begin(), noise.end() - W, down.begin() + W);
    std::vector<uint8_t> frame = tools::WrkEncodeFrame(noise.data(), down.data(), all);
    WrkPicture output = noise;
    // Only the 40 blocks of the top row cannot copy from the row above; the other 960 are offset
    // copies.
    EXPECT_EQ(DecodeAccepted(noise, frame, output).offsetCopyBlocks, 960u);
    EXPECT_EQ(output, down);
}

TEST(Wrk, StreamHeaderAndFrameLengths) {
    const std::vector<WrkPicture> scene = Scene();
    Coded coded = EncodeAndCheck(scene, {});
    const std::vector<uint8_t>& s = coded.stream;
    ASSERT_GE(s.size(), 16u);
    // Bytes 2 and 3 hold the frame count as a signed 16-bit value. Every other header byte must be
    // zero.
    EXPECT_EQ(tools::GetI16(s.data() + 2), 3);
    for (size_t i : {0, 1, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
        EXPECT_EQ(s[i], 0) << i;
    }
    size_t at = 16;
    for (int f = 0; f < 3; ++f) {
        ASSERT_LE(at + 4, s.size());
        // Each frame is a 4-byte length followed by that many bytes. Stepping over the three
        // frames must land exactly on the end of the file, with nothing left over.
        at += 4 + tools::GetU32(s.data() + at);
    }
    EXPECT_EQ(at, s.size());
}

TEST(Wrk, RejectsMalformedStreams) {
    const std::vector<uint8_t> good = EncodeAndCheck({Pattern(4), Pattern(4)}, {}).stream;
    // Frame 0's length, read from the first 4 bytes after the 16-byte header.
    const size_t first = tools::GetU32(good.data() + 16);
    auto edited = [&good](size_t at, std::vector<uint8_t> with) { return Edited(good, at, with); };
    const Malformed rows[] = {
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 15), "the header needs 16"},
        {"no frames", std::vector<uint8_t>(good.begin(), good.begin() + 16), "frame 0 (at byte 16): its length is cut off"},
        {"one frame", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(20 + first)),
         "frame 1"},
        {"length too large", edited(16, {0x01, 0xF4, 0x01, 0x00}), "its length 128001 passes 128000"},
        {"length past the end", edited(16, {0x00, 0xF4, 0x01, 0x00}), "run past the end of the file"},
        {"length one short", edited(16, {static_cast<uint8_t>((first - 1) & 0xFF), static_cast<uint8_t>((first - 1) >> 8)}),
         "frame 0"},
        {"bytes after the last frame", Edited(good, good.size(), {0}), "1 bytes follow the last frame"},
        {"a bad block", edited(20, {0xFD, 0x7F, 0xFF, 0xFF}), "frame 0 (at byte 16): block 0"},
    };
    // Every stream row must be rejected with its words in the message; the partly decoded pictures
    // are not examined.
    for (const Malformed& row : rows) {
        std::vector<WrkPicture> pictures;
        std::string error;
        EXPECT_FALSE(tools::WrkDecodeStream(row.bytes.data(), row.bytes.size(), pictures, nullptr, error))
            << row.what;
        EXPECT_NE(error.find(row.reason), std::string::npos) << row.what << ": " << error;
    }
    // A count of 0 or below is a video without frames.
    for (uint8_t high : {0x00, 0xFF}) {
        std::vector<uint8_t> empty(16, 0);
        empty[2] = high;
        empty[3] = high;
        // This starts with one picture, so the test also checks that decoding clears the pictures
        // left from before.
        std::vector<WrkPicture> pictures(1);
        std::string error;
        EXPECT_TRUE(tools::WrkDecodeStream(empty.data(), empty.size(), pictures, nullptr, error)) << error;
        EXPECT_TRUE(pictures.empty());
    }
}

TEST(Wrk, StreamsGrowToAnExactFileSize) {
    const std::vector<WrkPicture> scene = Scene();
    const size_t natural = EncodeAndCheck(scene, {}).stream.size();
    // Odd and larger extras are included, so the encoder must be able to reach every exact size
    // from the natural size upward, not only steps of some fixed unit.
    for (size_t extra : {0, 1, 2, 3, 63, 64, 65, 66, 129, 5000}) {
        tools::WrkEncodeOptions options;
        options.fileSize = natural + extra;
        EXPECT_EQ(EncodeAndCheck(scene, options).stream.size(), natural + extra) << extra;
    }
    tools::WrkEncodeOptions options;
    std::vector<uint8_t> stream;
    std::string error;
    // A size below the natural encoding cannot be reached and is refused.
    options.fileSize = natural - 1;
    EXPECT_FALSE(tools::WrkEncodeStream(scene, options, stream, error));
    EXPECT_NE(error.find("more than the"), std::string::npos) << error;
    // Noise alone leaves no unchanged block to spell out at length.
    const std::vector<WrkPicture> noise = {Pattern(5)};
    const size_t noiseSize = EncodeAndCheck(noise, {}).stream.size();
    options.fileSize = noiseSize + 1;
    EXPECT_EQ(EncodeAndCheck(noise, options).stream.size(), noiseSize + 1);
    // With a single frame of noise, one extra byte can still be taken up but two cannot.
    options.fileSize = noiseSize + 2;
    EXPECT_FALSE(tools::WrkEncodeStream(noise, options, stream, error));
    EXPECT_NE(error.find("too few unchanged blocks"), std::string::npos) << error;
}

TEST(Wrk, EncoderRefusesPicturesOfTheWrongSize) {
    std::vector<uint8_t> stream;
    std::string error;
    // The error names the offending picture's index and its byte count.
    EXPECT_FALSE(tools::WrkEncodeStream({Pattern(1), WrkPicture(63999)}, {}, stream, error));
    EXPECT_NE(error.find("picture 1 has 63999 bytes"), std::string::npos) << error;
}

}  // namespace
