// The audio ring between the engine and the sound device, and the SDL
// device playing it through SDL's disk and dummy drivers (no sound card).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "pc/audio.h"
#include "pc/sdl/sdlaudio.h"

namespace {

std::vector<int16_t> Ramp(size_t frames, int start = 1) {
    std::vector<int16_t> s(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        s[2 * i] = static_cast<int16_t>(start + static_cast<int>(i % 30000));
        s[2 * i + 1] = static_cast<int16_t>(-s[2 * i]);
    }
    return s;
}

TEST(AudioRing, UnderrunPlaysSilenceAndIsCounted) {
    pc::AudioRing ring(1024);
    std::vector<int16_t> in = Ramp(100);
    ring.push(in.data(), 100);
    std::vector<int16_t> out(2 * 150, 7);
    ring.pop(out.data(), 150);
    EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
    for (size_t i = 200; i < 300; ++i) ASSERT_EQ(out[i], 0) << i;
    EXPECT_EQ(ring.underrunFrames(), 50u);
    EXPECT_EQ(ring.droppedFrames(), 0u);
}

TEST(AudioRing, MoreThanTheLatencyBoundDropsTheOldest) {
    pc::AudioRing ring(pc::kAudioRate);
    std::vector<int16_t> in = Ramp(10000);
    ring.push(in.data(), 10000);
    std::vector<int16_t> out(2 * 10);
    ring.pop(out.data(), 10);
    size_t dropped = 10000 - pc::kAudioMostLatencyFrames;
    EXPECT_EQ(ring.droppedFrames(), dropped);
    EXPECT_EQ(out[0], in[2 * dropped]);
    EXPECT_EQ(ring.waiting(), pc::kAudioMostLatencyFrames - 10);
    // With nobody reading, frames past the ring's room are dropped.
    pc::AudioRing small(16);
    small.push(in.data(), 20);
    EXPECT_EQ(small.droppedFrames(), 4u);
    EXPECT_EQ(small.waiting(), 16u);
}

// SDL reads its drivers from the process's environment, which these cases
// change: each runs in a process of its own.
class SdlAudioOwnProcess : public ::testing::Test {
protected:
    void SetUp() override { saved_ = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : ""; }
    void TearDown() override {
        if (saved_.empty()) {
            unsetenv("SDL_AUDIODRIVER");
        } else {
            setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
        }
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
    }
    std::string saved_;
};

TEST_F(SdlAudioOwnProcess, TheDiskDriverWritesWhatTheRingHeld) {
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("orvik-sdlaudio-" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    pc::AudioOut out;
    std::vector<int16_t> in = Ramp(4000);
    out.ring().push(in.data(), 4000);
    std::string error;
    std::unique_ptr<pc::AudioDevice> device = pc::openSdlAudio(out.ring(), error);
    ASSERT_NE(device, nullptr) << error;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A callback that finds the ring empty comes after the one that took the
    // ramp's last frames, and the driver writes each buffer before it asks
    // for the next: waiting for it (not for a fixed time) keeps the test
    // sound on a loaded machine.
    while ((out.ring().waiting() > 0 || out.ring().underrunFrames() == 0) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    device.reset();
    std::ifstream raw(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    // The device may play a few buffers of silence before its first call
    // for data (it opens paused); the ramp follows them whole.
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    auto first = std::find_if(samples.begin(), samples.end(), [](int16_t v) { return v != 0; });
    const size_t lead = static_cast<size_t>(first - samples.begin());
    ASSERT_EQ(lead % 2, 0u) << "the ramp starts on a whole frame";
    ASSERT_GE(samples.size() - lead, in.size());
    std::vector<int16_t> written(first, first + static_cast<long>(in.size()));
    EXPECT_EQ(written, in);
    EXPECT_GT(out.ring().underrunFrames(), 0u) << "after the ramp the device plays silence";
}

TEST_F(SdlAudioOwnProcess, TheDummyDriverNeedsNoSoundCard) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    pc::AudioOut out;
    std::string error;
    out.setDevice(pc::openSdlAudio(out.ring(), error));
    ASSERT_TRUE(out.hasDevice()) << error;
    std::vector<int16_t> in = Ramp(441);
    for (int i = 0; i < 20; ++i) out.write(in.data(), 441);
    EXPECT_EQ(out.framesWritten, 20u * 441);
    out.setDevice(nullptr);
}

}  // namespace
