// Writers of the cockpit files (game/flight/cockpit.h): the layout (.INT),
// the view banks (.PQD: panel picture, window mask, palette) and the panel
// image lists (.PNL), and the RLE sprites of the video drivers that the
// pictures and images are made of.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "game/flight/cockpit.h"

namespace tools {

// A width x height picture of colour numbers as an RLE sprite: pixels equal
// to `skip` are left out (runs of them only move on). Each row ends with
// 254 (the last with 255, the end). Throws std::invalid_argument for colour
// 255, which the image lists reserve for the end byte.
std::vector<uint8_t> EncodeRleSprite(int32_t width, int32_t height, const std::vector<uint8_t>& pixels,
                                     uint8_t skip);

// The 1,589 bytes of a layout (names and captions cut to 8 and 15
// characters).
std::vector<uint8_t> EncodeCockpitLayout(const CockpitLayout& layout);

// A window mask image: `open` holds width x height flags (1: the 3D scene
// shows). `wide` picks the long-run coding of 640-wide screens, which has
// no code for a run of exactly 256 (std::invalid_argument).
std::vector<uint8_t> EncodeWindowMask(int32_t width, int32_t height, const std::vector<uint8_t>& open, bool wide);

// A view bank: the picture, the mask image and palette entries 0..63
// (6-bit components, stored 8-bit) as three resources with entry headers
// and no directory; `name` names them.
std::vector<uint8_t> EncodeViewBank(const char* name, const std::vector<uint8_t>& picture,
                                    const std::vector<uint8_t>& mask,
                                    const std::array<std::array<uint8_t, 3>, 64>& palette);

// An image list: the sprites back to back (each already ends with 255).
std::vector<uint8_t> EncodeImageList(const std::vector<std::vector<uint8_t>>& images);

}  // namespace tools
