// Sound effects and speech-like clips of the flight, made in code as 8-bit
// .voc sounds at 8,000 Hz (the same numbers give the same bytes).
//
// Effects by number (the flight's sound slots):
//   4..17   weapon fire (zaps, each pitch its own)   18      the large blast
//   19..24  explosions and impacts                   25..34  hits and clunks
//   35, 36  warning tones (low, high)                37, 38  lock tones (seeking, held)
//   39..41  cockpit blips                            42..47  fly-by whooshes
//   48..50  chimes
// Speech-like clips: a voiced buzz through moving formants, one syllable per
// beat; the same seed gives the same clip.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

constexpr uint32_t kSfxRate = 8000;

std::vector<uint8_t> SynthEffectVoc(int effect);
std::vector<uint8_t> SynthSpeechVoc(uint32_t seed, int syllables);

}  // namespace tools
