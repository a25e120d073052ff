/*
 * Carries the engine's 16-bit stereo frames to their sinks: a single-producer, single-consumer
 * ring, a WAV writer and an in-memory copy for tests. AudioOut::write fans each block out; the
 * ring is fed only while a device is set, the capture only while its file is open, and the copy
 * only while keeping is on. The ring counts frames with two ever-growing 64-bit indices, head for
 * the producer and tail for the consumer, and publishes them with release/acquire pairs. The WAV
 * writer puts a placeholder header first and rewrites it with the real sizes at close.
 */
#include "pc/audio.h"

#include <algorithm>
#include <cstring>

namespace pc {

// ------------------------------------------------------------------ ring

AudioRing::AudioRing(size_t frames) {
    // Capacity rounds up to a power of two so positions wrap with a mask: 44,100 frames give
    // 65,536 slots, 131,072 samples and mask 65,535.
    size_t n = 1;
    while (n < frames) n <<= 1;
    buffer_.assign(2 * n, 0);
    mask_ = n - 1;
}

size_t AudioRing::waiting() const {
    // Head and tail only grow, so their difference is the fill level even after the slot positions
    // have wrapped.
    return static_cast<size_t>(head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire));
}

void AudioRing::push(const int16_t* samples, size_t frames) {
    uint64_t head = head_.load(std::memory_order_relaxed);
    // Acquire on tail makes sure the consumer has finished reading any slot it has released before
    // this call writes to it.
    uint64_t tail = tail_.load(std::memory_order_acquire);
    size_t room = mask_ + 1 - static_cast<size_t>(head - tail);
    size_t n = std::min(frames, room);
    for (size_t i = 0; i < n; ++i) {
        size_t at = static_cast<size_t>((head + i) & mask_);
        buffer_[2 * at] = samples[2 * i];
        buffer_[2 * at + 1] = samples[2 * i + 1];
    }
    // The release store publishes the copied samples before the consumer can see the new head.
    head_.store(head + n, std::memory_order_release);
    // Only the first n frames go in; any beyond the free room are lost and counted.
    if (n < frames) dropped_.fetch_add(frames - n, std::memory_order_relaxed);
}

void AudioRing::pop(int16_t* samples, size_t frames) {
    uint64_t tail = tail_.load(std::memory_order_relaxed);
    uint64_t head = head_.load(std::memory_order_acquire);
    size_t waiting = static_cast<size_t>(head - tail);
    // With the default bound of 8,820 frames and 10,000 waiting, the oldest 1,180 are skipped
    // before copying.
    if (waiting > mostLatencyFrames) {
        size_t drop = waiting - mostLatencyFrames;
        tail += drop;
        waiting -= drop;
        dropped_.fetch_add(drop, std::memory_order_relaxed);
    }
    size_t n = std::min(frames, waiting);
    for (size_t i = 0; i < n; ++i) {
        size_t at = static_cast<size_t>((tail + i) & mask_);
        samples[2 * i] = buffer_[2 * at];
        samples[2 * i + 1] = buffer_[2 * at + 1];
    }
    // The release store hands the read slots back to the producer.
    tail_.store(tail + n, std::memory_order_release);
    if (n < frames) {
        std::memset(samples + 2 * n, 0, (frames - n) * 2 * sizeof(int16_t));
        underrun_.fetch_add(frames - n, std::memory_order_relaxed);
    }
}

// ------------------------------------------------------------------ WAV

namespace {

void putU16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void putU32(uint8_t* p, uint32_t v) {
    putU16(p, v & 0xFFFF);
    putU16(p + 2, v >> 16);
}

void wavHeader(uint8_t* h, uint64_t frames) {
    uint64_t bytes64 = frames * 4;
    // The data size is clamped so 36 plus it still fits the 32-bit RIFF size.
    uint32_t bytes = bytes64 > 0xFFFFFFFFull - 36 ? 0xFFFFFFFFu - 36 : static_cast<uint32_t>(bytes64);
    std::memcpy(h, "RIFF", 4);
    // RIFF size 36 + data bytes; fmt chunk 16 bytes, format 1, 2 channels, rate, byte rate rate x
    // 4, block align 4, 16 bits.
    putU32(h + 4, 36 + bytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    putU32(h + 16, 16);
    putU16(h + 20, 1);  // PCM
    putU16(h + 22, 2);
    putU32(h + 24, kAudioRate);
    putU32(h + 28, kAudioRate * 4);
    putU16(h + 32, 4);
    putU16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    putU32(h + 40, bytes);
}

}  // namespace

WavWriter::~WavWriter() { close(); }

bool WavWriter::open(const std::string& path, std::string& error) {
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        error = path + ": cannot be written";
        return false;
    }
    frames_ = 0;
    failed_ = false;
    uint8_t h[44];
    wavHeader(h, 0);
    // A failed header write does not fail open; it is kept in failed_ and reported by close.
    failed_ = std::fwrite(h, 1, sizeof h, file_) != sizeof h;
    return true;
}

void WavWriter::write(const int16_t* samples, size_t frames) {
    if (file_ == nullptr || frames == 0) return;
    std::vector<uint8_t> bytes(frames * 4);
    // Samples go out little-endian; the cast to uint16_t keeps the two's-complement bits of
    // negative samples.
    for (size_t i = 0; i < 2 * frames; ++i) putU16(&bytes[2 * i], static_cast<uint16_t>(samples[i]));
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    frames_ += frames;
}

bool WavWriter::close() {
    if (file_ == nullptr) return true;
    uint8_t h[44];
    wavHeader(h, frames_);
    // The header is rewritten with the final frame count only when every write succeeded; the file
    // is closed either way, and a failed close also gives false.
    bool ok = !failed_ && std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file_) == sizeof h;
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
}

// ------------------------------------------------------------------ output

AudioOut::~AudioOut() {
    // The device goes first, so its callback stops pulling before the capture is closed and the
    // ring member is destroyed.
    device_.reset();
    capture_.close();
}

void AudioOut::write(const int16_t* samples, size_t frames) {
    framesWritten += frames;
    // Without a device nothing drains the ring, so frames are not pushed at all rather than
    // filling it and being counted as dropped.
    if (device_ != nullptr) ring_.push(samples, frames);
    capture_.write(samples, frames);
    if (keep_) kept.insert(kept.end(), samples, samples + 2 * frames);
}

bool AudioOut::startCapture(const std::string& path, std::string& error) { return capture_.open(path, error); }

bool AudioOut::stopCapture() { return capture_.close(); }

void AudioOut::setDevice(std::unique_ptr<AudioDevice> device) {
    // The old device is destroyed before the new one is stored, so two devices never pull from the
    // ring at once.
    device_.reset();
    device_ = std::move(device);
}

}  // namespace pc
