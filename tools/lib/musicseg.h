// The composer of the flight's music segments, in the engine's sequence
// layout (pc/kalix/kxseq.h). Every segment the flight music director can
// load gets a short piece of its own, in the tempo and key of its mood:
//
//   moods 1 and 2   16 parts (the director switches parts by intensity)
//   moods 3..11     8 parts
//   stings          6 parts, one or two measures
//
// A segment of four measures is chunk 0 (measures 1 and 2) and the second
// half, which starts with a marker of type 2 (the director hands over there
// after a mood change) and ends with a marker of type 1 (the hand-over to the
// queued segment). In mood 1 the second half comes in six variants: hook
// points 128..133 at the end of chunk 0 jump to the variant of intensity
// 0..5, each going on into the shared last measure. "tro-04" sets the carry
// word in its first measure. Every segment stays within 8,192 bytes, the
// size of the flight's music cache slot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

constexpr size_t kMostSegmentBytes = 8192;
// Markers of a segment: the mid-segment one and the one at its end.
constexpr uint8_t kSegmentMidMarker = 1;
constexpr uint8_t kSegmentEndMarker = 2;
constexpr uint8_t kSegmentFirstHook = 128;
constexpr uint8_t kSegmentHooks = 6;

// The mood of a segment by its name's prefix: 1..11, 0 for a sting ("s-").
int MusicSegmentMood(const std::string& name);

// The segment's bytes; throws std::runtime_error when the writer refuses it.
std::vector<uint8_t> ComposeMusicSegment(const std::string& name);

}  // namespace tools
