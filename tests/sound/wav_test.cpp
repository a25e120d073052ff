// The host's WAV capture read back: the samples the writer was given, in
// order, behind a header of 16-bit stereo PCM at 44,100 Hz whose sizes
// match the file; a path that cannot be written is reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pc/audio.h"
#include "tests/sound/wavfile.h"
#include "tests/tools/toolstest.h"

namespace {

using soundtest::ReadWav;
using soundtest::WavFile;

// Each row writes a fresh capture to the same path, so the file-size check at the end only passes
// if every capture replaces what the row before it left; after the rows, a path whose folder was
// never made is tried.
TEST(WavCaptureTest, WhatIsWrittenReadsBackWithAMatchingHeader) {
    ScratchDir scratch;
    struct Row {
        const char* what;
        // Each inner vector is one write call, so its length must be even: the frame count passed
        // is half the number of samples.
        std::vector<std::vector<int16_t>> writes;  // stereo frames, interleaved
        bool throughOutput;                       // through the machine's audio output
    };
    const std::vector<Row> rows = {
        {"no frames", {}, false},
        {"the extremes of both channels", {{0, -1, INT16_MAX, INT16_MIN, 1, -2}}, false},
        {"several writes and an empty one", {{10, 20}, {}, {-30, 40, 50, -60}, {7, 8}}, false},
        {"through the audio output", {{100, -100, 200, -200}, {300, -300}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = (scratch.path / "capture.wav").string();
        std::vector<int16_t> written;
        std::string error;
        if (row.throughOutput) {
            pc::AudioOut out;
            ASSERT_TRUE(out.startCapture(path, error)) << error;
            // For {100, -100, 200, -200} the output is given 2 stereo frames; an empty write
            // passes 0 frames.
            for (const auto& w : row.writes) out.write(w.data(), w.size() / 2);
            EXPECT_TRUE(out.stopCapture());
        } else {
            pc::WavWriter writer;
            ASSERT_TRUE(writer.open(path, error)) << error;
            for (const auto& w : row.writes) writer.write(w.data(), w.size() / 2);
            EXPECT_TRUE(writer.close());
            EXPECT_FALSE(writer.isOpen());
        }
        // The expected samples are every write joined in order; an empty write adds nothing, and
        // "no frames" expects an empty data chunk.
        for (const auto& w : row.writes) written.insert(written.end(), w.begin(), w.end());

        WavFile wav;
        ASSERT_TRUE(ReadWav(path, wav, error)) << error;
        EXPECT_EQ(wav.samples, written);
        EXPECT_EQ(wav.format, 1) << "PCM";
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.rate, pc::kAudioRate);
        EXPECT_EQ(wav.bitsPerSample, 16);
        // 2 channels of 2-byte samples make 4 bytes a frame, so the byte rate is the sample rate
        // times 4.
        EXPECT_EQ(wav.blockAlign, 4);
        EXPECT_EQ(wav.byteRate, pc::kAudioRate * 4);
        // The size is in bytes: the extremes row's 6 samples give 12.
        EXPECT_EQ(wav.dataSize, written.size() * 2);
        // Counted from after the 8-byte RIFF header: the 4-byte WAVE tag, a fmt chunk of 8 + 16
        // bytes and the 8-byte data chunk header make 36.
        EXPECT_EQ(wav.riffSize, 36 + wav.dataSize);
        // The file holds a 44-byte header and the samples, nothing after them; "no frames" gives a
        // 44-byte file.
        EXPECT_EQ(std::filesystem::file_size(path), 44 + wav.dataSize);
    }

    pc::WavWriter writer;
    std::string error;
    // No folder named "missing" is made under the scratch folder, so the open must fail.
    const std::string nowhere = (scratch.path / "missing" / "capture.wav").string();
    EXPECT_FALSE(writer.open(nowhere, error));
    // The reason must name the path that could not be written.
    EXPECT_NE(error.find(nowhere), std::string::npos) << error;
    // A writer that never opened still reports success on close.
    EXPECT_TRUE(writer.close()) << "nothing open: nothing to complete";
}

}  // namespace
