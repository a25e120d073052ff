/*
 * Draws and packs the tactical map icons. MapIconPixels draws one of three figures per icon, in
 * its block's colour. EncodeMapIcons RLE-encodes every icon of every block, in block order, and
 * joins them into one image list. DemoWriteMapIcons writes both screen sizes into the installed
 * tree and the CD tree.
 */
#include "tools/lib/mapicons.h"

#include <cstdlib>
#include <string>

#include "game/flight/tacmap.h"
#include "tools/lib/cockpit.h"

namespace tools {

namespace {

// The colour of a block's icons: the radar's colours of the sides.
constexpr uint8_t kBlockColour[kMapIconBlocks] = {63, 209, 55, 51};
constexpr uint8_t kRim = 44;

}  // namespace

std::vector<uint8_t> MapIconPixels(uint8_t icon, uint16_t block, bool wide) {
    const int32_t w = MapIconWidth(icon, wide), h = MapIconHeight(icon, wide);
    std::vector<uint8_t> px(static_cast<size_t>(w) * h, 0);
    // Block numbers past the last wrap around by modulo.
    const uint8_t c = kBlockColour[block % kMapIconBlocks];
    auto set = [&](int32_t x, int32_t y, uint8_t v) {
        if (x >= 0 && y >= 0 && x < w && y < h) px[static_cast<size_t>(y) * w + x] = v;
    };
    // Three figures by icon number: a wedge pointing up, a diamond, a framed
    // block with a cross; each with a dark rim where it meets the clear.
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            bool in = false;
            // dx and dy are twice the distance from the centre, which keeps odd and even sizes in
            // integers: x 0 at width 5 gives 4.
            const int32_t dx = std::abs(2 * x + 1 - w), dy = std::abs(2 * y + 1 - h);
            switch (icon % 3) {
                // The allowed half-width grows linearly with y, so row 0 is the narrowest.
                case 0: in = dx * h <= (2 * y + 1) * w; break;
                // The diamond holds points whose scaled dx plus dy stay within the box, touching
                // the middle of each edge.
                case 1: in = dx * h + dy * w <= w * h; break;
                default: in = x == 0 || y == 0 || x == w - 1 || y == h - 1 || dx * h == dy * w || dx <= 1 || dy <= 1; break;
            }
            if (in) set(x, y, c);
        }
    }
    // Border pixels of the wedge and the diamond take the rim colour; the framed block keeps its
    // own colour on the frame.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (px[static_cast<size_t>(y) * w + x] == c && (x == 0 || y == 0 || x == w - 1 || y == h - 1) && icon % 3 != 2)
                set(x, y, kRim);
    return px;
}

std::vector<uint8_t> EncodeMapIcons(bool wide) {
    std::vector<std::vector<uint8_t>> images;
    for (uint16_t block = 0; block < kMapIconBlocks; ++block)
        for (uint16_t icon = 0; icon < MapIconsPerBlock(wide); ++icon) {
            const auto i = static_cast<uint8_t>(icon);
            images.push_back(EncodeRleSprite(MapIconWidth(i, wide), MapIconHeight(i, wide), MapIconPixels(i, block, wide), 0));
        }
    return EncodeImageList(images);
}

void DemoWriteMapIcons(DemoTree& tree) {
    for (const auto& root : {tree.install, tree.cd}) {
        DemoWrite(tree, root / "RESOURCE" / "MAPICONS.ICO", EncodeMapIcons(false), "tactical map icons, 4 x 66");
        DemoWrite(tree, root / "RESOURCE" / "ICONS640.ICO", EncodeMapIcons(true), "tactical map icons at 640x480, 4 x 64");
    }
}

}  // namespace tools
