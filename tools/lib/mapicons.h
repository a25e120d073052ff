// The tactical map's icon files (game/flight/tacmap.h): four blocks of
// icons in the panel image-list format, block 0 for side 0, 1 for sides 3
// and above, 2 for sides 1 and 4, 3 for side 2, each icon an RLE image of the
// size the map's tables give, transparent colour 0.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/demo.h"

namespace tools {

// The icon image of `icon` in `block` for a 640x480 (`wide`) or a
// 320-wide screen: width x height pixels, 0 where it is clear.
std::vector<uint8_t> MapIconPixels(uint8_t icon, uint16_t block, bool wide);
// The whole icon file: 4 x 64 images (wide) or 4 x 66.
std::vector<uint8_t> EncodeMapIcons(bool wide);

// RESOURCE\MAPICONS.ICO and RESOURCE\ICONS640.ICO in the installed tree and
// on the CD.
void DemoWriteMapIcons(DemoTree& tree);

}  // namespace tools
