/*
 * Synthesizes effect and speech clips sample by sample as 16-bit values in -30000..30000. Voc
 * wraps each clip into a single-block .voc with bits 8 at kSfxRate. SynthEffectVoc maps an effect
 * number to one generator and its parameters. The noise generators draw from a linear congruential
 * Noise seeded from the arguments, so the output depends on the arguments alone. SynthSpeechVoc
 * passes a sawtooth through two resonators whose frequencies glide toward new random targets on
 * each syllable.
 */
#include "tools/lib/sfxsynth.h"

#include <algorithm>
#include <cmath>

#include "tools/lib/voc.h"

namespace tools {

namespace {

struct Noise {
    uint32_t state;
    double Next() {
        // A linear congruential step modulo 2^32. The top 24 bits divided by 2^23, minus 1, give a
        // value in [-1, 1).
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

std::vector<int16_t> Samples(double seconds) {
    // The vector is zero-filled, and seconds * 8000 is truncated; for example, 0.22 s gives 1760
    // samples.
    return std::vector<int16_t>(static_cast<size_t>(seconds * kSfxRate));
}

// Clamping to ±1 before scaling makes loud sums clip instead of wrapping.
int16_t Clip(double v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 30000.0)); }

std::vector<uint8_t> Voc(const std::vector<int16_t>& samples) {
    VocBlock b;
    b.rate = kSfxRate;
    b.bits = 8;
    b.samples = samples;
    return VocEncode({b});
}

// A falling zap from f0 to f1.
std::vector<int16_t> Zap(double f0, double f1, double seconds) {
    std::vector<int16_t> s = Samples(seconds);
    double phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / s.size();
        // The phase adds the instantaneous frequency over the sample rate, giving a sweep from f0
        // to f1 that is linear in time and has no jumps. The amplitude falls linearly to 0.
        phase += (f0 + (f1 - f0) * t) / kSfxRate;
        const double square = std::fmod(phase, 1.0) < 0.5 ? 1.0 : -1.0;
        s[i] = Clip(0.8 * (1 - t) * (0.6 * square + 0.4 * std::sin(2 * M_PI * phase)));
    }
    return s;
}

// Low-passed noise that decays, with a rumble under it.
std::vector<int16_t> Blast(uint32_t seed, double seconds, double rumble, double smooth) {
    std::vector<int16_t> s = Samples(seconds);
    Noise n{seed};
    double lp = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / s.size();
        // A one-pole low pass; a smaller `smooth` gives darker noise (0.08 for effect 18, 0.5 for
        // 25..34).
        lp += smooth * (n.Next() - lp);
        // The envelope decays as e^-4t over the clip, with a 40-sample (5 ms) ramp-in.
        const double env = std::exp(-4.0 * t) * std::min(1.0, i / 40.0);
        s[i] = Clip(env * (1.6 * lp + 0.4 * std::sin(2 * M_PI * rumble * i / kSfxRate)));
    }
    return s;
}

// Beeps of frequency f, `on` of every `period` seconds.
std::vector<int16_t> Beeps(double f, double seconds, double period, double on) {
    std::vector<int16_t> s = Samples(seconds);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kSfxRate;
        // For effect 35 the tone sounds for 0.25 s of every 0.5 s.
        const bool sounding = std::fmod(t, period) < on;
        s[i] = sounding ? Clip(0.5 * std::sin(2 * M_PI * f * t)) : 0;
    }
    return s;
}

// Noise that swells and fades, its pitch falling as the craft passes.
std::vector<int16_t> Whoosh(uint32_t seed, double tone, double seconds) {
    std::vector<int16_t> s = Samples(seconds);
    Noise n{seed};
    double lp = 0, phase = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / s.size();
        lp += 0.15 * (n.Next() - lp);
        phase += tone * (1.3 - 0.6 * t) / kSfxRate;
        const double env = std::sin(M_PI * t);
        s[i] = Clip(env * env * (1.2 * lp + 0.35 * std::sin(2 * M_PI * phase)));
    }
    return s;
}

// A bell-like chime.
std::vector<int16_t> Chime(double f, double seconds) {
    std::vector<int16_t> s = Samples(seconds);
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kSfxRate;
        // The tone decays as e^-5t and carries a second partial at 2.7 f.
        s[i] = Clip(std::exp(-5.0 * t) * (0.5 * std::sin(2 * M_PI * f * t) + 0.25 * std::sin(2 * M_PI * 2.7 * f * t)));
    }
    return s;
}

}  // namespace

std::vector<uint8_t> SynthEffectVoc(int effect) {
    const uint32_t seed = 977u * static_cast<uint32_t>(effect) + 1;
    // Effect 4 sweeps from 1800 to 300 Hz, and effect 17 from 890 to 560 Hz.
    if (effect >= 4 && effect <= 17) return Voc(Zap(1800.0 - 70.0 * (effect - 4), 300.0 + 20.0 * (effect - 4), 0.22));
    if (effect == 18) return Voc(Blast(seed, 1.6, 45.0, 0.08));
    if (effect >= 19 && effect <= 24) return Voc(Blast(seed, 0.7 + 0.05 * (effect - 19), 60.0 + 8.0 * (effect - 19), 0.2));
    if (effect >= 25 && effect <= 34) return Voc(Blast(seed, 0.18, 120.0 + 25.0 * (effect - 25), 0.5));
    if (effect == 35) return Voc(Beeps(660.0, 2.0, 0.5, 0.25));
    if (effect == 36) return Voc(Beeps(990.0, 2.0, 0.25, 0.12));
    if (effect == 37) return Voc(Beeps(1200.0, 1.5, 0.3, 0.06));
    if (effect == 38) return Voc(Beeps(1600.0, 1.5, 0.1, 0.09));
    if (effect >= 39 && effect <= 41) return Voc(Beeps(1400.0 + 200.0 * (effect - 39), 0.12, 1.0, 0.08));
    if (effect >= 42 && effect <= 47) return Voc(Whoosh(seed, 90.0 + 25.0 * (effect - 42), 0.9));
    // Every number not matched above, not only 48..50, ends here; 48 gives 520 Hz and 50 gives 700
    // Hz.
    return Voc(Chime(520.0 + 90.0 * (effect - 48), 0.5));
}

std::vector<uint8_t> SynthSpeechVoc(uint32_t seed, int syllables) {
    const double syllable = 0.16;
    // Three syllables give 0.53 s, or 4240 samples. A count below 1 counts as 1.
    std::vector<int16_t> s = Samples(syllable * std::max(1, syllables) + 0.05);
    Noise n{seed * 2654435761u + 7};
    // The pitch is 110, 120, 130, 140 or 150 Hz, chosen by seed % 5.
    const double pitch = 110.0 + 40.0 * ((seed % 5) / 4.0);
    double phase = 0, f1 = 600, f2 = 1400, lp1 = 0, lp2 = 0, bp1 = 0, bp2 = 0;
    double targetF1 = 600, targetF2 = 1400;
    const size_t per = static_cast<size_t>(syllable * kSfxRate);
    for (size_t i = 0; i < s.size(); ++i) {
        // Every 1280 samples (0.16 s) new formant targets are drawn, F1 in 300..800 Hz and F2 in
        // 900..2300 Hz. Each frequency then glides 0.4% of the way to its target per sample.
        if (i % per == 0) {
            targetF1 = 300 + 500 * (n.Next() + 1) / 2;
            targetF2 = 900 + 1400 * (n.Next() + 1) / 2;
        }
        f1 += 0.004 * (targetF1 - f1);
        f2 += 0.004 * (targetF2 - f2);
        const double within = static_cast<double>(i % per) / per;
        // The pitch sags by 10% over each syllable.
        phase += pitch * (1.0 - 0.1 * within) / kSfxRate;
        const double buzz = 2.0 * std::fmod(phase, 1.0) - 1.0 + 0.1 * n.Next();
        // Two resonators (state-variable, one step a sample).
        const double k1 = 2 * std::sin(M_PI * f1 / kSfxRate), k2 = 2 * std::sin(M_PI * f2 / kSfxRate);
        // The band-pass states bp1 and bp2 are what is heard, and the 0.3 term damps each
        // resonator.
        lp1 += k1 * bp1;
        bp1 += k1 * (buzz - lp1 - 0.3 * bp1);
        lp2 += k2 * bp2;
        bp2 += k2 * (buzz - lp2 - 0.3 * bp2);
        // The last 400 samples (kSfxRate / 20) are silent. s.size() always exceeds 400 because the
        // clip lasts at least 0.21 s. Before that, a half-sine envelope shapes each syllable.
        const double env = i < s.size() - kSfxRate / 20 ? std::sin(M_PI * within) : 0.0;
        s[i] = Clip(0.35 * env * (bp1 + 0.6 * bp2));
    }
    return Voc(s);
}

}  // namespace tools
