/*
 * Builds the byte images of the cockpit files. EncodeRleSprite and EncodeWindowMask turn pixel
 * grids into row-by-row run codes. EncodeViewBank puts a picture, a mask and a converted palette
 * into a headerless PQD container, and EncodeImageList joins finished sprites. EncodeCockpitLayout
 * fills a zeroed buffer of fixed size at the offsets of the layout record. Bad input throws
 * std::invalid_argument.
 */
#include "tools/lib/cockpit.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "tools/lib/pqd.h"

namespace tools {

namespace {

// Overwrites two bytes at a fixed offset, low byte first; the buffer must already reach at + 1.
void PutU16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Copies at most limit characters and stops at the NUL; later bytes keep their value, zero in the
// layout buffer, so a limit one below the field size leaves a terminator.
void PutName(std::vector<uint8_t>& out, size_t at, const char* name, size_t limit) {
    for (size_t i = 0; i < limit && name[i] != 0; ++i) out[at + i] = static_cast<uint8_t>(name[i]);
}

// One mask run in the image coding of the screen width.
void PutMaskRun(std::vector<uint8_t>& out, int32_t run, bool wide) {
    if (run < 1) throw std::invalid_argument("a mask run must be positive");
    if (run < 256) {
        out.push_back(static_cast<uint8_t>(run));
    } else if (!wide) {
        if (run > 511) throw std::invalid_argument("a mask run of a 320-wide screen is at most 511");
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(run - 256));
    } else if (run < 511) {
        // 0, 0 starts the longest runs: 256 has no coding on wide screens.
        if (run == 256) throw std::invalid_argument("a mask run of 256 cannot be coded on a 640-wide screen");
        // On wide screens 257..510 is coded as 0 then run - 256, so the second byte is 1..254.
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(run - 256));
    } else if (run == 511) {
        // 511 takes the one second-byte value left over, 255.
        out.push_back(0);
        out.push_back(255);
    } else {
        if (run > 767) throw std::invalid_argument("a mask run is at most 767");
        // 512..767 is coded as 0, 0 then run - 512: 600 becomes 0, 0, 88.
        out.push_back(0);
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(run - 512));
    }
}

}  // namespace

std::vector<uint8_t> EncodeRleSprite(int32_t width, int32_t height, const std::vector<uint8_t>& pixels,
                                     uint8_t skip) {
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height)
        throw std::invalid_argument("picture size does not match its pixels");
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels.data() + static_cast<size_t>(y) * width;
        // Trailing skipped pixels need no codes.
        int32_t last = width;
        while (last > 0 && row[last - 1] == skip) --last;
        // Codes stop at last, so a row made only of skipped pixels writes nothing but its end
        // byte.
        for (int32_t x = 0; x < last;) {
            const uint8_t c = row[x];
            if (c == 255) throw std::invalid_argument("colour 255 cannot be drawn by an image");
            int32_t n = 1;
            while (x + n < last && row[x + n] == c && n < 255) ++n;
            // The short code c * 4 + (n - 1) holds up to four pixels of colour 0..62 other than
            // skip: three pixels of colour 10 give 42. Its largest value, 251, stays below the
            // control bytes 253..255.
            if (n <= 4 && c <= 62 && c != skip) {
                out.push_back(static_cast<uint8_t>(c * 4 + (n - 1)));  // colour base stays 0
            } else {
                // Otherwise 253, length - 1, colour, for runs of up to 255; a skip colour inside
                // the row is always written this way.
                out.push_back(253);
                out.push_back(static_cast<uint8_t>(n - 1));
                out.push_back(c);
            }
            x += n;
        }
        // 254 ends a row, 255 ends the last row and the sprite, the end byte that EncodeImageList
        // checks for.
        out.push_back(y + 1 < height ? 254 : 255);
    }
    return out;
}

std::vector<uint8_t> EncodeCockpitLayout(const CockpitLayout& layout) {
    // Anything left unset stays 0, including the byte after each name and caption.
    std::vector<uint8_t> out(kCockpitLayoutBytes, 0);
    for (uint16_t v = 0; v < kCockpitViews; ++v) {
        // View record: kind at 0, name from 1, x, y, width, height and vertical offset as u16 at
        // 10 to 18, caption from 20.
        const size_t at = size_t{v} * kCockpitViewBytes;
        const CockpitViewDef& view = layout.views[v];
        out[at] = view.kind;
        PutName(out, at + 1, view.name, kCockpitNameBytes - 1);
        PutU16(out, at + 10, view.x);
        PutU16(out, at + 12, view.y);
        PutU16(out, at + 14, view.width);
        PutU16(out, at + 16, view.height);
        // The signed offset is stored as its 16-bit two's-complement pattern.
        PutU16(out, at + 18, static_cast<uint16_t>(view.verticalOffset));
        PutName(out, at + 20, view.caption, kCockpitCaptionBytes - 1);
    }
    for (uint16_t i = 0; i < kCockpitIndicators; ++i) {
        const size_t at = size_t{kCockpitIndicatorsAt} + size_t{i} * kCockpitIndicatorBytes;
        const CockpitIndicator& slot = layout.indicators[i];
        PutU16(out, at, slot.x);
        PutU16(out, at + 2, slot.y);
        out[at + 4] = slot.imageBase;
        out[at + 5] = slot.colour;
    }
    PutName(out, kCockpitPanelNameAt, layout.panelName, kCockpitNameBytes - 1);
    // The two counts come right after the whole panel name field.
    out[kCockpitPanelNameAt + kCockpitNameBytes] = layout.countA;
    out[kCockpitPanelNameAt + kCockpitNameBytes + 1] = layout.countB;
    return out;
}

std::vector<uint8_t> EncodeWindowMask(int32_t width, int32_t height, const std::vector<uint8_t>& open, bool wide) {
    // A height of 0 is accepted and gives an empty mask.
    if (width <= 0 || height < 0 || open.size() != static_cast<size_t>(width) * height)
        throw std::invalid_argument("mask size does not match its flags");
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = open.data() + static_cast<size_t>(y) * width;
        // Each row opens with its first pixel's state, 1 open and 0xFF closed, and then alternates
        // runs of equal state: open, open, closed writes 1, 2, 1.
        out.push_back(row[0] != 0 ? 1 : 0xFF);
        for (int32_t x = 0; x < width;) {
            int32_t n = 1;
            while (x + n < width && (row[x + n] != 0) == (row[x] != 0)) ++n;
            PutMaskRun(out, n, wide);
            x += n;
        }
    }
    return out;
}

std::vector<uint8_t> EncodeViewBank(const char* name, const std::vector<uint8_t>& picture,
                                    const std::vector<uint8_t>& mask,
                                    const std::array<std::array<uint8_t, 3>, 64>& palette) {
    // The bytes 0 and 63 come before the 64 entries' 192 component bytes.
    std::vector<uint8_t> colours = {0, 63};
    for (const auto& rgb : palette)
        for (uint8_t c : rgb) colours.push_back(static_cast<uint8_t>((c & 63) << 2));
    PqdContainer bank;
    // Three resources of the same name, in the order picture, mask, palette; an encoding error is
    // rethrown as std::invalid_argument.
    PqdAdd(bank, "PICT", name, picture);
    PqdAdd(bank, "MASK", name, mask);
    PqdAdd(bank, "PLTT", name, colours);
    std::vector<uint8_t> out;
    std::string error;
    if (!PqdEncode(bank, PqdForm::Headerless, out, error)) throw std::invalid_argument(error);
    return out;
}

std::vector<uint8_t> EncodeImageList(const std::vector<std::vector<uint8_t>>& images) {
    std::vector<uint8_t> out;
    for (const std::vector<uint8_t>& image : images) {
        // The list is a plain concatenation, so each image must carry its own closing 255.
        if (image.empty() || image.back() != 255) throw std::invalid_argument("an image must end with 255");
        out.insert(out.end(), image.begin(), image.end());
    }
    return out;
}

}  // namespace tools
