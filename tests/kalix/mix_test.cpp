// What the engine renders: where notes begin, where a sound sits between
// the channels, how long a .voc plays, silence where the volumes say so, a
// streamed sound that waits for its data, and runs that repeat exactly.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/kalix/kxfixture.h"

namespace {

using namespace kxtest;

// `kFramesPerCall` comes to about 352.8. Audio advances in call-sized steps, so onsets are checked
// to within one call.
constexpr long kCall = 353;  // frames of one service call, rounded up

// One note on part 0 at the given beat (0.5 s a beat), a beat long.
std::vector<uint8_t> NoteAt(uint32_t beat, uint8_t program = 6) {
    // The note starts at tick 96 * beat, lasts 96 ticks, and the sequence ends two beats after its
    // start.
    tools::KxSeqSpec s;
    s.programs[0] = program;
    s.chunks.resize(1);
    tools::KxSeqNote(s.chunks[0], 96 * beat, 0, 69, 120, 96);
    tools::KxSeqEnd(s.chunks[0], 96 * (beat + 2));
    return Sequence(s);
}

using MixTest = KalixTest;

TEST_F(MixTest, ANoteSoundsFromItsBeat) {
    AddSound(1, NoteAt(1));
    ASSERT_EQ(Start(1), 0);
    Run(1.0);
    long onset = FirstLoud(Audio());
    // Beat 1 falls at 0.5 s, which is 22050 frames at 44100 Hz.
    EXPECT_GE(onset, 22050 - kCall);
    EXPECT_LE(onset, 22050 + kCall);
    // Over the first 4410 frames (0.1 s) the left channel must average more than 200 in magnitude.
    EXPECT_GT(Energy(Audio(), 0, onset, onset + 4410), 4410 * 200);
}

TEST_F(MixTest, PanPlacesADigitalSoundBetweenTheChannels) {
    struct Row {
        int pan;
        double leftShare;  // of the two channels' energy
    };
    for (Row r : {Row{0, 1.0}, Row{127, 0.0}, Row{64, 0.5}}) {
        // Each row boots afresh, so the energy measured covers only its own pan.
        Boot(true, true);
        AddSound(1, tools::VocEncode16(11025, Tone(11025)));
        ASSERT_EQ(Start(1), 0);
        ASSERT_EQ(Set(1, pc::KX_PARAM_PAN, r.pan), 0);
        Run(0.5);
        double left = static_cast<double>(Energy(Audio(), 0)), right = static_cast<double>(Energy(Audio(), 1));
        ASSERT_GT(left + right, 0) << "pan " << r.pan;
        EXPECT_NEAR(left / (left + right), r.leftShare, 0.02) << "pan " << r.pan;
    }
}

TEST_F(MixTest, AVocPlaysForItsLengthAndThenEnds) {
    // 0.5 s of tone, 0.25 s of silence (block 3), 0.25 s more at 8 bits.
    tools::VocBlock tone;
    tone.samples = Tone(5512);
    tools::VocBlock gap;
    gap.type = 3;
    gap.silence = 2756;
    tools::VocBlock eight;
    eight.bits = 8;
    eight.samples = Tone(2756);
    AddSound(1, tools::VocEncode({tone, gap, eight}));
    ASSERT_EQ(Start(1), 0);
    // The three blocks last 1.0 s in all, so the sound is still playing at 0.9 s and has ended by
    // 1.1 s.
    Run(0.9);
    EXPECT_TRUE(Playing(1));
    Run(0.2);
    EXPECT_FALSE(Playing(1));
    const auto& a = Audio();
    EXPECT_GT(Energy(a, 0, 0, 22000), 0);
    // The windows keep about 100 frames clear of each block boundary at 22050, 33075 and 44100.
    EXPECT_EQ(Energy(a, 0, 22100, 33000), 0) << "the silence block";
    EXPECT_GT(Energy(a, 0, 33200, 44000), 0);
    EXPECT_EQ(Energy(a, 0, 44200), 0) << "nothing after the end";
}

TEST_F(MixTest, VolumeZeroAnywhereIsSilence) {
    struct Row {
        const char* what;
        int group, master, music, soundVolume, part;
    };
    const Row rows[] = {
        {"sound volume", 3, 127, 127, 0, 127},
        {"master", 3, 0, 127, 127, 127},
        {"music group", 3, 127, 0, 127, 127},
        {"front-end music plays in the music group", 4, 127, 0, 127, 127},
        {"part enable", 3, 127, 127, 127, 0},
    };
    for (const Row& r : rows) {
        // Each row makes exactly one of the five volumes 0. With a threshold of 1, any nonzero
        // sample fails the row.
        Boot(true, true);
        AddSound(1, NoteAt(0, 1));
        ASSERT_EQ(Start(1), 0);
        Set(1, pc::KX_PARAM_GROUP, r.group);
        Set(1, pc::KX_PARAM_VOLUME, r.soundVolume);
        // `KX_PARAM_PART_ENABLE` without an offset is part 0, the part `NoteAt` plays on.
        Set(1, pc::KX_PARAM_PART_ENABLE, r.part);
        Op(pc::KX_OP_GROUP_VOLUME, {pc::KX_VOLUME_MASTER, r.master});
        Op(pc::KX_OP_GROUP_VOLUME, {pc::KX_VOLUME_MUSIC, r.music});
        Run(0.5);
        EXPECT_EQ(FirstLoud(Audio(), 0, 1), -1) << r.what;
    }
    // And the same note at full volume is heard.
    Boot(true, true);
    AddSound(1, NoteAt(0, 1));
    ASSERT_EQ(Start(1), 0);
    Run(0.5);
    EXPECT_GE(FirstLoud(Audio()), 0);
}

TEST_F(MixTest, AStreamedVocWaitsForItsDataAndEndsWhenStarved) {
    std::vector<uint8_t> voc = tools::VocEncode16(11025, Tone(11025 * 2));  // 2 s
    AddSound(1, voc);
    // 2756 samples of two bytes each are 0.25 s, so frames 11025 and on have no data yet.
    Reveal(1, 26 + 16 + 2 * 2756);  // header, block header, 0.25 s
    ASSERT_EQ(Start(1), 0);
    Run(0.5);
    EXPECT_TRUE(Playing(1));
    EXPECT_EQ(Energy(Audio(), 0, 11100, 22050), 0) << "past what arrived: silence";
    EXPECT_GT(Engine().starvedFrames(), 0u);
    Reveal(1, voc.size());
    size_t before = Audio().size() / 2;
    Run(0.25);
    EXPECT_GT(Energy(Audio(), 0, before, before + 11025), 0) << "it goes on where it stopped";
    // 5000 samples are fewer than have already played, so nothing new becomes available.
    Reveal(1, 26 + 16 + 2 * 5000);  // the host says less again: no more to play
    Run(1.9);
    EXPECT_TRUE(Playing(1));
    Run(0.2);
    // The sound ends only after about 2 s with no data, and that counts as one starvation end.
    EXPECT_FALSE(Playing(1)) << "2 s starved";
    EXPECT_EQ(Engine().starvationEnds(), 1u);
}

TEST_F(MixTest, PausedOnlyDecaysAndDigitalSoundsWait) {
    tools::KxSeqSpec s;
    s.programs[0] = 1;  // organ: sustains
    s.chunks.resize(1);
    tools::KxSeqNote(s.chunks[0], 0, 0, 69, 120, 96 * 8);
    tools::KxSeqEnd(s.chunks[0], 96 * 9);
    AddSound(1, Sequence(s));
    AddSound(2, tools::VocEncode16(11025, Tone(11025)));
    ASSERT_EQ(Start(1), 0);
    ASSERT_EQ(Start(2), 0);
    Run(0.2);
    Op(pc::KX_OP_PAUSE, {});
    // While paused, the organ note must decay to silence within 0.2 s (8820 frames), and its voice
    // must be freed.
    size_t at = Audio().size() / 2;
    Run(0.5);
    EXPECT_EQ(Engine().synthVoices(), 0) << "the note has died away";
    EXPECT_EQ(FirstLoud(Audio(), at + 8820, 1), -1);
    Op(pc::KX_OP_RESUME, {});
    // The .voc played 0.2 s before the pause, so 0.7 s more leaves it short of its 1 s and still
    // playing. Another 0.2 s ends it.
    Run(0.7);
    EXPECT_TRUE(Playing(2)) << "the .voc did not move while paused";
    Run(0.2);
    EXPECT_FALSE(Playing(2));
}

TEST_F(MixTest, TwoRunsRenderTheSameSamples) {
    auto render = [this]() {
        // Each render boots a new machine, so equal output means nothing carries over between
        // boots and nothing in the mix varies from run to run.
        Boot(true, true);
        tools::KxSeqSpec s;
        s.chunks.resize(1);
        // Each of the sixteen parts gets its own program and pitch, with starts staggered 12 ticks
        // apart.
        for (uint8_t part = 0; part < 16; ++part) {
            s.programs[part] = part;
            tools::KxSeqNote(s.chunks[0], part * 12u, part, static_cast<uint8_t>(40 + part * 3), 100, 60);
        }
        tools::KxSeqEnd(s.chunks[0], 384);
        AddSound(1, Sequence(s));
        AddSound(2, tools::VocEncode16(8000, Tone(4000)));
        Start(1);
        Start(2);
        Set(2, pc::KX_PARAM_PAN, 20);
        Op(pc::KX_OP_FADE_PARAM, {1, pc::KX_PARAM_VOLUME, 30, 50});
        Run(1.0);
        return Audio();
    };
    std::vector<int16_t> first = render();
    std::vector<int16_t> second = render();
    // The first render must contain sound, so the equality cannot pass on two silent buffers.
    ASSERT_GT(Energy(first, 0), 0);
    EXPECT_EQ(first, second);
}

}  // namespace
