// The music driver's synthesiser: 32 voices on eight enveloped timbres
// (the program of a part, modulo 8), integer arithmetic only, so that the
// same notes always give the same samples.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

constexpr int kKxSynthVoices = 32;
constexpr int kKxTimbres = 8;
constexpr int kKxSynthParts = 16;
// Players of sequences that can sound at once (the owners of voices).
constexpr int kKxSynthOwners = 8;

// Gains of one part of one player, Q15 (32768 = full).
struct KxPartGain {
    int32_t left = 0, right = 0;
};

class KxSynth {
public:
    KxSynth();
    void reset();
    void noteOn(int owner, int part, int key, int velocity, int program);
    void noteOff(int owner, int part, int key);
    // Every note of the owner (or of all owners) goes into its release.
    void releaseOwner(int owner);
    void releaseAll();
    // Every note of the owner stops at once.
    void cutOwner(int owner);
    // Adds n stereo frames (interleaved) into mix; a voice's gain moves from
    // its gain of the call before to gains[owner][part] over the frames.
    void render(int32_t* mix, size_t n, const KxPartGain (*gains)[kKxSynthParts]);
    int activeVoices() const;
    uint64_t steals() const { return steals_; }

private:
    enum class Stage : uint8_t { Off, Attack, Decay, Sustain, Release };
    struct Voice {
        Stage stage = Stage::Off;
        uint8_t owner = 0, part = 0, key = 0, timbre = 0;
        int32_t velocity = 0;   // Q15
        uint32_t phase = 0, increment = 0;
        int32_t level = 0;      // Q24
        int32_t lastLeft = 0, lastRight = 0;
        uint16_t noise = 1;
        uint64_t serial = 0;
    };
    int allocate();
    int32_t wave(Voice& v) const;
    bool stepEnvelope(Voice& v) const;

    Voice voices_[kKxSynthVoices];
    uint64_t serial_ = 0;
    uint64_t steals_ = 0;
};

}  // namespace pc
