// The machine's audio output: 16-bit stereo frames at 44,100 Hz, written by
// the music engine on every service call and handed to the sinks the host
// set up: a WAV capture, a sound device (pc/sdl/) fed through a ring, and,
// for tests, frames kept in memory. With no sink the frames go nowhere.
//
// The ring is lock-free with one producer (the program's thread) and one
// consumer (the device's callback, which only copies): a callback that finds
// less than it needs plays silence for the rest (an underrun), and one that
// finds more than 200 ms waiting drops the oldest frames first, so the
// sound never lags far behind the picture. Both are counted.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace pc {

constexpr uint32_t kAudioRate = 44'100;
constexpr size_t kAudioMostLatencyFrames = kAudioRate / 5;  // 200 ms

class AudioRing {
public:
    // Room for at least `frames` frames (rounded up to a power of two).
    explicit AudioRing(size_t frames = kAudioRate);
    // Producer: appends n frames (2n samples). Frames that find the ring
    // full (no consumer) are dropped and counted.
    void push(const int16_t* samples, size_t frames);
    // Consumer: fills n frames, dropping the oldest above the latency bound
    // first and playing silence on underrun.
    void pop(int16_t* samples, size_t frames);
    size_t waiting() const;
    uint64_t underrunFrames() const { return underrun_.load(std::memory_order_relaxed); }
    uint64_t droppedFrames() const { return dropped_.load(std::memory_order_relaxed); }
    size_t mostLatencyFrames = kAudioMostLatencyFrames;

private:
    std::vector<int16_t> buffer_;  // 2 samples a frame
    size_t mask_;                  // frames - 1
    std::atomic<uint64_t> head_{0};  // frames written (producer)
    std::atomic<uint64_t> tail_{0};  // frames read (consumer)
    std::atomic<uint64_t> underrun_{0};
    std::atomic<uint64_t> dropped_{0};
};

// A RIFF/WAVE file of 16-bit stereo PCM at 44,100 Hz; the sizes in its
// header are written when it is closed.
class WavWriter {
public:
    ~WavWriter();
    bool open(const std::string& path, std::string& error);
    void write(const int16_t* samples, size_t frames);
    bool close();
    bool isOpen() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
    uint64_t frames_ = 0;
    bool failed_ = false;
};

// A sound device that pulls from the ring while it is alive.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
};

class AudioOut {
public:
    ~AudioOut();
    // From the engine.
    void write(const int16_t* samples, size_t frames);

    bool startCapture(const std::string& path, std::string& error);
    bool stopCapture();  // false when the file could not be completed
    AudioRing& ring() { return ring_; }
    // The device pulls from ring() from now on; null closes it.
    void setDevice(std::unique_ptr<AudioDevice> device);
    bool hasDevice() const { return device_ != nullptr; }

    // For tests: every frame written from now on is kept in `kept`.
    void keep(bool on) { keep_ = on; }
    std::vector<int16_t> kept;
    uint64_t framesWritten = 0;

private:
    AudioRing ring_;
    std::unique_ptr<AudioDevice> device_;  // closed before the ring goes
    WavWriter capture_;
    bool keep_ = false;
};

}  // namespace pc
