// The video frame decoder: every block record and run kind on a known
// previous picture, the frames it refuses (leaving the shown picture as it
// was), and agreement with the tools' strict decoder.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/front/video.h"
#include "tools/lib/demo_scenes.h"
#include "tools/lib/wrk.h"

namespace {

using Picture = std::vector<uint8_t>;

// Pictures are 320 pixels wide, which Origin splits into 40 blocks of 8 pixels to a row.
constexpr int kWidth = 320;

// The previous frame: every pixel differs from its neighbours in both
// directions, so a copy from the wrong place shows.
Picture Previous() {
    Picture p(kVideoPictureBytes);
    // Horizontal neighbours differ by 7. Vertical neighbours differ by 320 * 7 + 13 = 2253, which
    // is 205 modulo 256. So a copy shifted by one pixel or one row gives values unlike the right
    // ones.
    for (int i = 0; i < kVideoPictureBytes; ++i) p[size_t(i)] = uint8_t(i * 7 + i / kWidth * 13);
    return p;
}

// Block b sits in block row b / 40 and column b % 40. Block 41, for example, starts at 8 * 320 + 8
// = 2568.
int Origin(int block) { return block / 40 * 8 * kWidth + block % 40 * 8; }
// Pixel k of a block is taken row by row, 8 to a row. For example, k = 10 is row 1, column 2,
// which is 322 past the block's origin.
int Pixel(int k) { return k / 8 * kWidth + k % 8; }

// The low byte comes first. A negative value keeps its low 16 bits, so -3 is written as 0xFD 0xFF.
void Put16(std::vector<uint8_t>& out, int value) {
    out.push_back(uint8_t(value & 0xFF));
    out.push_back(uint8_t((value >> 8) & 0xFF));
}

// Frame data whose block `block` has this record, every other block unchanged.
std::vector<uint8_t> FrameWith(int block, const std::vector<uint8_t>& record) {
    std::vector<uint8_t> data;
    // Records follow block order. A block number that no block has, such as -1, gives a frame in
    // which every block is the unchanged word.
    for (int b = 0; b < kVideoBlocks; ++b) {
        if (b == block) {
            data.insert(data.end(), record.begin(), record.end());
        } else {
            Put16(data, kVideoUnchanged);
        }
    }
    return data;
}

// The 16-bit words come first, then the raw bytes, such as a masked copy's eight row masks.
std::vector<uint8_t> Record(std::initializer_list<int> words, std::initializer_list<int> bytes = {}) {
    std::vector<uint8_t> r;
    for (int w : words) Put16(r, w);
    for (int b : bytes) r.push_back(uint8_t(b));
    return r;
}

std::vector<uint8_t> Literal(int n, int first) {
    // As these tests write runs, a literal's header byte is twice its length, so its low bit is
    // clear, and its pixels follow. The header is one byte, so lengths past 64 such as 65 can
    // still be written.
    std::vector<uint8_t> r{uint8_t(2 * n)};
    for (int i = 0; i < n; ++i) r.push_back(uint8_t(first + i));
    return r;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

struct Decoded {
    int16_t result;
    Picture reference;
    Picture output;
};

// The spare picture holds an older frame: every pixel of it must be written.
Decoded Decode(const std::vector<uint8_t>& data) {
    // The output starts as 0xCC, not as the previous picture, so a pixel the decoder leaves
    // unwritten shows in the comparison.
    Decoded d{0, Previous(), Picture(kVideoPictureBytes, 0xCC)};
    // The decoder reads `reference` and writes `output`. The tests expect 1 for a frame it accepts
    // and 0 for one it refuses.
    d.result = DecodeStreamFrame(d.reference.data(), data.data(), int32_t(data.size()), d.output.data());
    return d;
}

// What the tools' decoder makes of the same frame.
bool ToolsDecode(const std::vector<uint8_t>& data, Picture& picture) {
    const Picture previous = Previous();
    // The output starts as the previous picture, so the comparison with the game decoder covers
    // all pixels.
    picture = previous;
    std::string error;
    return tools::WrkDecodeFrame(previous.data(), data.data(), data.size(), picture.data(), nullptr, error);
}

TEST(StreamFrameDecoder, EveryBlockRecordAndRunKind) {
    const Picture previous = Previous();
    const int inner = 41;  // column 1, row 1: room for copies from every side
    struct Row {
        const char* what;
        int block;
        std::vector<uint8_t> record;
        std::function<int(int k)> expected;  // pixel k of the block, from the previous picture's index
    };
    const auto at = [&previous](int index) { return int(previous[size_t(index)]); };
    // Block 41's origin is 2568. Minus that same offset, the copy in the third row reads block 0.
    const int o = Origin(inner);
    // Each byte is the mask for one row of the block.
    const uint8_t mixed[8] = {0xFF, 0x00, 0x0F, 0xF0, 0x55, 0xAA, 0x81, 0x7E};
    const std::vector<Row> rows = {
        {"unchanged leaves the shown pixels", inner, Record({kVideoUnchanged}),
         [&](int k) { return at(o + Pixel(k)); }},
        {"offset copy from one row down and a pixel right", inner, Record({kVideoOffsetCopy, 321}),
         [&](int k) { return at(o + Pixel(k) + 321); }},
        {"offset copy from the block up and left", inner, Record({kVideoOffsetCopy, -(8 * kWidth + 8)}),
         [&](int k) { return at(Pixel(k)); }},
        {"masked copy, mask 0x00: every pixel copied", inner,
         Record({kVideoMaskedCopy, -3}, {0, 0, 0, 0, 0, 0, 0, 0}), [&](int k) { return at(o + Pixel(k) - 3); }},
        {"masked copy, mask 0xFF: nothing copied", inner,
         Record({kVideoMaskedCopy, -3}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         [&](int k) { return at(o + Pixel(k)); }},
        {"masked copy, bit i of row r keeps pixel i", inner,
         Record({kVideoMaskedCopy, 2 * kWidth},
                {mixed[0], mixed[1], mixed[2], mixed[3], mixed[4], mixed[5], mixed[6], mixed[7]}),
         [&](int k) {
             // A set bit k % 8 in row k / 8's mask keeps the shown pixel, and a clear bit copies
             // from two rows down. For example, k = 16 is row 2 under mask 0x0F, bit 0 is set, so
             // the pixel is kept.
             const bool keep = (mixed[k / 8] >> (k % 8)) & 1;
             return at(o + Pixel(k) + (keep ? 0 : 2 * kWidth));
         }},
        {"one literal run of 64 pixels", 0, Join({Record({0}), Literal(64, 100)}),
         [](int k) { return 100 + k; }},
        {"literal across a row, empty fill, fill, skip, copy run", inner,
         // c = 5: the offset of the copy run. Literal 10 (rows 0 and 1),
         // fill of 0 (three bytes, no pixel), fill 20 of colour 9, skip 3,
         // copy 31 pixels from 5 to the right.
         Join({Record({5}), Literal(10, 200), {1, 0, 77}, {1, 20, 9}, {3 * 4 + 1}, {31 * 4 + 3}}),
         [&](int k) {
             // The runs come to 10 + 0 + 20 + 3 + 31 = 64 pixels. They cover k 0–9, then 10–29,
             // then 30–32, then 33–63.
             if (k < 10) return 200 + k;
             if (k < 30) return 9;
             if (k < 33) return at(o + Pixel(k));
             return at(o + Pixel(k) + 5);
         }},
        {"copy runs at a negative offset, the longest first", inner,
         Join({Record({-kWidth - 1}), {63 * 4 + 3}, {1 * 4 + 3}}), [&](int k) { return at(o + Pixel(k) - kWidth - 1); }},
        {"empty literal and copy runs, then a skip of the longest kind", inner,
         Join({Record({-30000}), {0}, {3}, {63 * 4 + 1}, {1, 1, 4}}),
         [&](int k) { return k < 63 ? at(o + Pixel(k)) : 4; }},
        {"the last block copies its own place", kVideoBlocks - 1, Record({kVideoOffsetCopy, 0}),
         [&](int k) { return at(Origin(kVideoBlocks - 1) + Pixel(k)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<uint8_t> data = FrameWith(row.block, row.record);
        const Decoded d = Decode(data);
        ASSERT_EQ(d.result, 1);
        Picture expected = previous;
        // Only the tested block's 64 pixels may differ from the previous picture; every other
        // block was coded unchanged.
        for (int k = 0; k < 64; ++k) expected[size_t(Origin(row.block) + Pixel(k))] = uint8_t(row.expected(k));
        EXPECT_EQ(d.output, expected);
        // The decoder must not write into the picture it copies from.
        EXPECT_EQ(d.reference, previous);
        Picture tools;
        ASSERT_TRUE(ToolsDecode(data, tools));
        EXPECT_EQ(tools, d.output) << "the tools' decoder agrees";
    }
}

TEST(StreamFrameDecoder, MalformedFramesAreRefused) {
    // The whole frame is made only of unchanged words, two bytes for each block, so it is one that
    // would be accepted.
    const std::vector<uint8_t> whole = FrameWith(-1, {});
    // `cut` drops the last n bytes.
    const auto cut = [](const std::vector<uint8_t>& data, ptrdiff_t n) {
        return std::vector<uint8_t>(data.begin(), data.end() - n);
    };
    struct Row {
        const char* what;
        std::vector<uint8_t> data;
    };
    // Each row breaks one rule. Here are the edge cases: 60 + 5 and 2 + 63 both exceed 64. Cutting
    // 65 bytes leaves the last block with no runs at all. The copy runs read index -1, or one row
    // and one block past the last block.
    const std::vector<Row> rows = {
        {"no data", {}},
        {"the last record cut off", cut(whole, 1)},
        {"a byte after the last block", Join({whole, {0}})},
        {"a literal run of 65 pixels", FrameWith(0, Join({Record({0}), Literal(65, 0)}))},
        {"runs that come to 65 pixels", FrameWith(0, Join({Record({0}), Literal(60, 0), {1, 5, 3}}))},
        {"a skip past the block", FrameWith(0, Join({Record({0}), Literal(2, 0), {63 * 4 + 1}}))},
        {"a copy run past the block", FrameWith(0, Join({Record({0}), Literal(2, 0), {63 * 4 + 3}}))},
        {"a literal run cut off by the end", cut(FrameWith(kVideoBlocks - 1, Join({Record({0}), Literal(64, 0)})), 1)},
        {"a fill run cut off by the end", Join({FrameWith(kVideoBlocks - 1, Join({Record({0}), Literal(63, 0)})), {1, 1}})},
        {"runs that stop short at the end", cut(FrameWith(kVideoBlocks - 1, Join({Record({0}), Literal(64, 0)})), 65)},
        {"an offset copy from before the picture", FrameWith(0, Record({kVideoOffsetCopy, -1}))},
        {"an offset copy from past the picture", FrameWith(kVideoBlocks - 1, Record({kVideoOffsetCopy, 1}))},
        {"a masked copy from outside, even keeping every pixel",
         FrameWith(0, Record({kVideoMaskedCopy, -kWidth}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}))},
        {"a masked copy cut off", cut(FrameWith(kVideoBlocks - 1, Record({kVideoMaskedCopy, 0}, {0, 0, 0, 0, 0, 0, 0, 0})), 1)},
        {"a copy run from before the picture", FrameWith(0, Join({Record({-1}), {1 * 4 + 3}, {1, 63, 0}}))},
        {"a copy run from past the picture",
         FrameWith(kVideoBlocks - 1, Join({Record({7 * kWidth + 8}), Literal(63, 0), {1 * 4 + 3}}))},
    };
    const Picture previous = Previous();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Decoded d = Decode(row.data);
        // A refused frame gives 0 and leaves the reference as it was. The output is not checked.
        EXPECT_EQ(d.result, 0);
        EXPECT_EQ(d.reference, previous);
        Picture tools;
        EXPECT_FALSE(ToolsDecode(row.data, tools)) << "the tools' decoder refuses it too";
    }
}

TEST(StreamFrameDecoder, DecodesWhatTheEncoderWritesFrameAfterFrame) {
    // A moving square over bands, coded with each subset of codings: the
    // decoder follows the encoder through the frames.
    std::vector<tools::WrkPicture> pictures;
    tools::WrkPicture p(kVideoPictureBytes);
    for (int f = 0; f < 4; ++f) {
        // The background is bands 10 rows high, with the value 32 plus the band number.
        for (int i = 0; i < kVideoPictureBytes; ++i) p[size_t(i)] = uint8_t(32 + i / kWidth / 10);
        // A 40 × 40 square moves 3 pixels right and 1 down each frame.
        for (int y = 50; y < 90; ++y)
            for (int x = 0; x < 40; ++x) p[size_t((y + f) * kWidth + x + 30 + 3 * f)] = uint8_t(x * y);
        // Row 150 carries 40 pixels whose values change every frame.
        for (int i = 0; i < 40; ++i) p[size_t(150 * kWidth + 200 + i)] = uint8_t(f * 40 + i);
        pictures.push_back(p);
    }
    // The coding sets run from all of them down to none of these flags.
    for (uint32_t codings : {tools::WRK_USE_ALL, tools::WRK_USE_MASKED_COPY, tools::WRK_USE_COPY_RUNS,
                             tools::WRK_USE_FILL_RUNS | tools::WRK_USE_SKIP_RUNS, 0u}) {
        SCOPED_TRACE(codings);
        tools::WrkEncodeOptions options;
        options.codings = codings;
        options.searchRadius = 3;
        // The two pictures change places after each frame, as the player's do.
        Picture shown(kVideoPictureBytes, 0), spare(kVideoPictureBytes, 0), previous(kVideoPictureBytes, 0);
        for (const tools::WrkPicture& picture : pictures) {
            const std::vector<uint8_t> data = tools::WrkEncodeFrame(previous.data(), picture.data(), options);
            // Each frame decodes from `shown` into `spare`. The swap then makes the new picture
            // the reference for the next frame, just as `previous = picture` does for the encoder.
            ASSERT_EQ(DecodeStreamFrame(shown.data(), data.data(), int32_t(data.size()), spare.data()), 1);
            EXPECT_EQ(spare, picture);
            std::swap(shown, spare);
            previous = picture;
        }
    }
}

}  // namespace

namespace {

// The demo's cut-scene videos: each as long as its scene's film, with every
// block and run coding, and the game's decoder shows the pictures they were
// made from, as the tools' strict decoder does.
TEST(StreamFrameDecoder, DemoVideosDecodeToTheirPictures) {
    for (const tools::DemoSceneVideo& video : tools::DemoSceneVideos()) {
        SCOPED_TRACE(video.file);
        // The length stays -1 when no film names the video, so the comparison below fails.
        int filmLength = -1;
        for (const tools::DemoSceneFilm& film : tools::DemoSceneFilms())
            if (film.video != nullptr && std::string(film.video) == video.file) filmLength = film.length;
        EXPECT_EQ(video.frames, filmLength);

        const std::vector<tools::WrkPicture> pictures = tools::DemoSceneVideoPictures(video);
        const std::vector<uint8_t> stream = tools::DemoSceneVideoStream(video, pictures);
        std::vector<tools::WrkPicture> strict;
        tools::WrkCounts n;
        std::string error;
        // The tools' decoder checks the whole stream and counts each block and run coding it
        // meets.
        ASSERT_TRUE(tools::WrkDecodeStream(stream.data(), stream.size(), strict, &n, error)) << error;
        EXPECT_EQ(strict, pictures);
        // Every one of the seven codings must appear at least once in each video.
        EXPECT_GT(n.unchangedBlocks, 0u);
        EXPECT_GT(n.offsetCopyBlocks, 0u);
        EXPECT_GT(n.maskedCopyBlocks, 0u);
        EXPECT_GT(n.literalRuns, 0u);
        EXPECT_GT(n.copyRuns, 0u);
        EXPECT_GT(n.fillRuns, 0u);
        EXPECT_GT(n.skipRuns, 0u);

        // Bytes 2 and 3 of the header hold the frame count, low byte first.
        ASSERT_EQ(int(stream[2] | stream[3] << 8), video.frames);
        Picture shown(kVideoPictureBytes, 0), spare(kVideoPictureBytes, 0);
        // Each frame after the header is a 32-bit little-endian length followed by that many
        // bytes.
        size_t at = kVideoHeaderBytes;
        for (int f = 0; f < video.frames; ++f) {
            ASSERT_LE(at + 4, stream.size());
            // The top byte is widened to uint32_t before its shift. A byte of 0x80 or more shifted
            // left 24 as an int would not fit in an int.
            const uint32_t length = stream[at] | stream[at + 1] << 8 | stream[at + 2] << 16 | uint32_t(stream[at + 3]) << 24;
            at += 4;
            // A length over the frame limit stops the test before the decoder is called.
            ASSERT_LE(length, uint32_t(kVideoFrameBytes));
            ASSERT_EQ(DecodeStreamFrame(shown.data(), stream.data() + at, int32_t(length), spare.data()), 1) << f;
            at += length;
            // After the swap, `shown` holds the frame just decoded. It is compared with its
            // picture and then used as the next frame's reference.
            std::swap(shown, spare);
            ASSERT_EQ(shown, pictures[size_t(f)]) << "frame " << f;
        }
        // The frames must use up the stream exactly, with no bytes left over.
        EXPECT_EQ(at, stream.size());
    }
}

}  // namespace
