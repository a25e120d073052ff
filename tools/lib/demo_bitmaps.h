// The demo data set's bitmap sets: the frames of every object type whose
// shape is a set of bitmap frames, for the model banks (tools/lib/modelbank.h)
// of both resolutions. Sky images on the backdrop faces (114..126, and type
// 87's eight colour variants), explosions, blasts and flames (127..136),
// space dust (110..113) and the beacon light (82), a static object drawn as
// bitmap frames. Each set has one frame per frame number that the animation
// sequences name.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/bitmapset.h"

namespace tools {

// The frames of object type `objectType` (colour variant `variant` of the
// planet, 0 for other types); `large` for the 640x480 banks (twice the
// size). Throws std::invalid_argument for a type without bitmap frames.
std::vector<BitmapImage> DemoBitmapFrames(uint16_t objectType, uint8_t variant, bool large);

// The whole bank entry: BitmapSetEntry of the frames.
std::vector<uint8_t> DemoBitmapSetEntry(uint16_t objectType, uint8_t variant, bool large);

// How many frames of a bitmap type the animation sequences name (at least 1).
uint8_t DemoBitmapFrameCount(uint16_t objectType);

}  // namespace tools
