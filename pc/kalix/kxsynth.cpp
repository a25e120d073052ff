/*
 * Mixes voices in fixed point at 44,100 samples a second. noteOn picks a voice (a free one, else
 * the quietest releasing one, else the oldest) and starts its envelope. For each voice and sample,
 * render then steps the envelope, reads the timbre's wave at the 32-bit phase, and adds the scaled
 * sample into stereo frames while ramping the part gain. Envelope steps, a sine table and per-key
 * phase increments are built once in function-local statics, which the constructor touches. A
 * voice's level is Q24 with 1 << 24 as full; velocity and gains are Q15.
 */
#include "pc/kalix/kxsynth.h"

#include <array>
#include <cmath>

namespace pc {

namespace {

constexpr int32_t kFull = 1 << 24;
constexpr int32_t kRate = 44'100;

enum Wave : uint8_t { Sine, Triangle, Saw, Square, Pulse, Noise, Organ };

struct Timbre {
    Wave wave;
    int32_t attackMs, decayMs;
    int32_t sustainPercent;
    int32_t releaseMs;
};

// piano, organ, strings, bass, pluck, lead, bell, drum
constexpr Timbre kTimbres[kKxTimbres] = {
    {Triangle, 2, 400, 25, 200}, {Organ, 10, 50, 90, 80}, {Saw, 120, 300, 70, 400}, {Square, 3, 250, 50, 80},
    {Saw, 1, 300, 0, 100},       {Pulse, 5, 100, 70, 150}, {Sine, 1, 1200, 0, 600}, {Noise, 1, 120, 0, 50},
};

struct Steps {
    int32_t attack, decay, sustain, release;
};

// Gives the per-sample step that crosses `span` in `ms` milliseconds, using at least one sample
// and a step of at least 1; a 2 ms attack is 88 samples, so 16,777,216 / 88 = 190,650 per sample.
int32_t perSample(int32_t span, int32_t ms) {
    int32_t samples = ms * kRate / 1000;
    if (samples < 1) samples = 1;
    int32_t s = span / samples;
    return s < 1 ? 1 : s;
}

const std::array<Steps, kKxTimbres>& steps() {
    static const std::array<Steps, kKxTimbres> table = [] {
        std::array<Steps, kKxTimbres> t{};
        for (int i = 0; i < kKxTimbres; ++i) {
            const Timbre& b = kTimbres[i];
            // Sustain becomes a Q24 level, so 25 percent gives 4,194,304; the decay then covers
            // only the span from full down to it.
            int32_t sustain = static_cast<int32_t>(int64_t(kFull) * b.sustainPercent / 100);
            t[i] = {perSample(kFull, b.attackMs), perSample(kFull - sustain, b.decayMs), sustain,
                    perSample(kFull, b.releaseMs)};
        }
        return t;
    }();
    return table;
}

const std::array<int16_t, 1024>& sineTable() {
    static const std::array<int16_t, 1024> table = [] {
        std::array<int16_t, 1024> t{};
        for (int i = 0; i < 1024; ++i)
            t[i] = static_cast<int16_t>(std::lround(32767.0 * std::sin(6.283185307179586 * i / 1024.0)));
        return t;
    }();
    return table;
}

const std::array<uint32_t, 128>& increments() {
    static const std::array<uint32_t, 128> table = [] {
        std::array<uint32_t, 128> t{};
        for (int k = 0; k < 128; ++k) {
            // Equal-tempered pitch with key 69 at 440 Hz, turned into a phase step per sample: 440
            // × 2^32 / 44,100 ≈ 42,852,281.
            double hz = 440.0 * std::pow(2.0, (k - 69) / 12.0);
            t[k] = static_cast<uint32_t>(std::llround(hz * 4294967296.0 / kRate));
        }
        return t;
    }();
    return table;
}

}  // namespace

KxSynth::KxSynth() {
    // Build the tables before the first note, not inside a service call.
    (void)steps();
    (void)sineTable();
    (void)increments();
}

void KxSynth::reset() {
    for (Voice& v : voices_) v = Voice{};
    serial_ = 0;
    steals_ = 0;
}

int KxSynth::allocate() {
    int best = -1;
    // A free voice is always taken first; a steal is counted only when every voice is sounding.
    for (int i = 0; i < kKxSynthVoices; ++i)
        if (voices_[i].stage == Stage::Off) return i;
    ++steals_;
    // The quietest note in its release, else the oldest note.
    for (int i = 0; i < kKxSynthVoices; ++i) {
        if (voices_[i].stage != Stage::Release) continue;
        if (best < 0 || voices_[i].level < voices_[best].level) best = i;
    }
    if (best >= 0) return best;
    // With no voice in release, the smallest serial, meaning the earliest noteOn, is replaced.
    best = 0;
    for (int i = 1; i < kKxSynthVoices; ++i)
        if (voices_[i].serial < voices_[best].serial) best = i;
    return best;
}

void KxSynth::noteOn(int owner, int part, int key, int velocity, int program) {
    if (owner < 0 || owner >= kKxSynthOwners || part < 0 || part >= kKxSynthParts || key < 0 || key > 127) return;
    // The same key of the same part sounds once.
    noteOff(owner, part, key);
    Voice& v = voices_[allocate()];
    v = Voice{};
    v.stage = Stage::Attack;
    v.owner = static_cast<uint8_t>(owner);
    v.part = static_cast<uint8_t>(part);
    v.key = static_cast<uint8_t>(key);
    v.timbre = static_cast<uint8_t>(program % kKxTimbres);
    // Velocity 127 maps to 32,768, which is Q15 full.
    v.velocity = velocity * 32768 / 127;
    v.increment = increments()[key];
    // The seed depends on the key and is never zero, because key × 131 is at most 16,637, below
    // 0xACE1; a zero seed would stall the shift register.
    v.noise = static_cast<uint16_t>(0xACE1u ^ (key * 131u));
    // serial_ grows with each noteOn, which gives allocate its age order.
    v.serial = ++serial_;
    v.lastLeft = -1;  // take the part's gain at the first render
}

void KxSynth::noteOff(int owner, int part, int key) {
    for (Voice& v : voices_)
        if (v.stage != Stage::Off && v.stage != Stage::Release && v.owner == owner && v.part == part && v.key == key)
            v.stage = Stage::Release;
}

void KxSynth::releaseOwner(int owner) {
    for (Voice& v : voices_)
        if (v.stage != Stage::Off && v.owner == owner) v.stage = Stage::Release;
}

void KxSynth::releaseAll() {
    for (Voice& v : voices_)
        if (v.stage != Stage::Off) v.stage = Stage::Release;
}

// Every voice of the owner goes straight to Off with no release, so it adds nothing from the next
// render on.
void KxSynth::cutOwner(int owner) {
    for (Voice& v : voices_)
        if (v.owner == owner) v.stage = Stage::Off;
}

int KxSynth::activeVoices() const {
    int n = 0;
    for (const Voice& v : voices_) n += v.stage != Stage::Off;
    return n;
}

int32_t KxSynth::wave(Voice& v) const {
    uint32_t p = v.phase;
    switch (kTimbres[v.timbre].wave) {
    case Sine: return sineTable()[p >> 22];
    case Triangle: {
        int32_t x = static_cast<int32_t>(p >> 16);  // 0..65535
        // The wave rises from -32768 to 32766 over the first half-cycle and falls from 32767 to
        // -32767 over the second.
        return x < 32768 ? x * 2 - 32768 : 98303 - x * 2;
    }
    case Saw: return (static_cast<int32_t>(p >> 16) - 32768) / 2;
    case Square: return p < 0x80000000u ? 12000 : -12000;
    // High for the first quarter of the cycle, where Square is high for half.
    case Pulse: return p < 0x40000000u ? 12000 : -12000;
    case Noise: {
        // A 16-bit shift register with taps at bits 0, 2, 3 and 5; it steps once per sample
        // whatever the key, so pitch does not change the noise.
        uint16_t bit = static_cast<uint16_t>(((v.noise >> 0) ^ (v.noise >> 2) ^ (v.noise >> 3) ^ (v.noise >> 5)) & 1);
        v.noise = static_cast<uint16_t>((v.noise >> 1) | (bit << 15));
        return (static_cast<int32_t>(v.noise) - 32768) / 2;
    }
    // The fundamental is weighted twice, plus the octave (p * 2 wraps twice per cycle), then
    // divided by 3 to stay in range.
    case Organ: return (sineTable()[p >> 22] * 2 + sineTable()[(p * 2) >> 22]) / 3;
    }
    return 0;
}

// One sample of the envelope; false when the voice has ended.
bool KxSynth::stepEnvelope(Voice& v) const {
    const Steps& s = steps()[v.timbre];
    switch (v.stage) {
    case Stage::Attack:
        v.level += s.attack;
        if (v.level >= kFull) {
            v.level = kFull;
            v.stage = Stage::Decay;
        }
        return true;
    case Stage::Decay:
        v.level -= s.decay;
        if (v.level <= s.sustain) {
            v.level = s.sustain;
            // A timbre with 0 percent sustain ends at the bottom of its decay, with no release.
            v.stage = s.sustain > 0 ? Stage::Sustain : Stage::Off;
        }
        return v.stage != Stage::Off;
    case Stage::Sustain: return true;
    case Stage::Release:
        // Release starts from the current level but uses the step sized for full scale, so a note
        // released while quiet ends sooner.
        v.level -= s.release;
        if (v.level <= 0) {
            v.level = 0;
            v.stage = Stage::Off;
            return false;
        }
        return true;
    case Stage::Off: return false;
    }
    return false;
}

void KxSynth::render(int32_t* mix, size_t n, const KxPartGain (*gains)[kKxSynthParts]) {
    // n is the divisor of the gain ramps below.
    if (n == 0) return;
    for (Voice& v : voices_) {
        if (v.stage == Stage::Off) continue;
        const KxPartGain& g = gains[v.owner][v.part];
        // noteOn marks a new voice with -1, so it starts at its target gain instead of ramping up
        // from 0.
        if (v.lastLeft < 0) {
            v.lastLeft = g.left;
            v.lastRight = g.right;
        }
        int64_t left = int64_t(v.lastLeft) << 16, right = int64_t(v.lastRight) << 16;
        // The gain ramps in 16.16 fixed point: going from 0 to 32,768 over 512 frames steps
        // 4,194,304, which is 64 a frame.
        int64_t stepLeft = ((int64_t(g.left) - v.lastLeft) << 16) / static_cast<int64_t>(n);
        int64_t stepRight = ((int64_t(g.right) - v.lastRight) << 16) / static_cast<int64_t>(n);
        for (size_t i = 0; i < n; ++i) {
            // A voice that ends mid-buffer stops adding, but its last gains are still updated
            // below.
            if (!stepEnvelope(v)) break;
            int32_t s = wave(v);
            v.phase += v.increment;
            // level Q24 -> Q15; velocity Q15; a quarter of full scale per voice.
            int32_t x = static_cast<int32_t>((int64_t(s) * (v.level >> 9)) >> 15);
            // A full-scale sine sample of 32,767 at full level and velocity 127 gives x = 32,767
            // on the line above and 8,191 here; full gain then adds 8,191 to each channel.
            x = static_cast<int32_t>((int64_t(x) * v.velocity) >> 17);
            mix[2 * i] += static_cast<int32_t>((x * (left >> 16)) >> 15);
            mix[2 * i + 1] += static_cast<int32_t>((x * (right >> 16)) >> 15);
            left += stepLeft;
            right += stepRight;
        }
        // The next call's ramp begins where this one ended.
        v.lastLeft = g.left;
        v.lastRight = g.right;
    }
}

}  // namespace pc
