// XREMAP: the table of 37 logical colours and its build from the current
// palette.
#include "lib/present/xremap.h"

#include "lib/platform/xlib.h"
#include "lib/platform/xmemhdl.h"
#include "lib/present/xpal.h"

namespace {

const char* const kModule = "XREMAP.C";
constexpr int32_t kFarthest = 4095;

struct XRemapState {
    int16_t started = 0;
    uint16_t table[XREMAP_COLOURS] = {};
};

XRemapState xremap;

// The reference colour of a logical colour, 8-bit components.
void Reference(int32_t logical, int32_t rgb[3]) {
    // Each level shifted right by 2 gives the 6-bit value the build uses: 42 gives 10 and 255
    // gives 63.
    static const int32_t kLevels[6] = {42, 84, 126, 168, 210, 255};
    // Which components each hue lights: grey, red, green, blue, magenta, yellow.
    static const bool kHues[6][3] = {{true, true, true},   {true, false, false}, {false, true, false},
                                     {false, false, true}, {true, false, true},  {true, true, false}};
    rgb[0] = rgb[1] = rgb[2] = 0;
    if (logical == 0) return;
    // For 1 to 36 the hue is (logical - 1) / 6 and the level is (logical - 1) % 6. For 9 that is
    // hue 1 (red) at level 126, so (126, 0, 0). Numbers above 36 would index past kHues, so
    // callers keep to 0 to 36.
    const int32_t hue = (logical - 1) / 6, level = kLevels[(logical - 1) % 6];
    for (int c = 0; c < 3; ++c) rgb[c] = kHues[hue][c] ? level : 0;
}

}  // namespace

void XRemapInit() {
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xremap.started == 0)) return;
    xremap.started = 1;
}

void XRemapShutdown() {
    if (!XLIB_OK(kModule, XERR_NOT_CREATED, xremap.started != 0)) return;
    xremap.started = 0;
}

// Started drops to 0 and the table to zeros, so XRemapColour fails its started check until
// XRemapInit runs again.
void XRemapReset() { xremap = XRemapState{}; }

void XRemapBuild() {
    if (!XLIB_OK(kModule, XERR_NOT_CREATED, xremap.started != 0)) return;
    const XPalette* current = XPalGetCurrent();
    // Only a current palette with colour data, starting at entry 0 and holding all XPAL_ENTRIES
    // entries, is matched; otherwise the previous table stays.
    if (current == nullptr || current->colours == 0 || current->first != 0 || current->count != XPAL_ENTRIES) return;
    const auto* colours = static_cast<const uint8_t*>(XMemHdlLock(current->colours));
    if (colours == nullptr) return;
    // Squares by running sums: square(i) = square(i - 1) + 2i - 1.
    int32_t square[256];
    square[0] = 0;
    // For example square[3] = 4 + 5 = 9. The table reaches 255 because a difference pairs a
    // 0-to-63 reference with any byte of an entry.
    for (int32_t i = 1; i < 256; ++i) square[i] = square[i - 1] + 2 * i - 1;
    for (int32_t logical = 0; logical < XREMAP_COLOURS; ++logical) {
        int32_t rgb[3];
        Reference(logical, rgb);
        // This is the scale XRemapPutReferences writes, so entries it filled match their
        // references at distance 0.
        for (int32_t& c : rgb) c >>= 2;
        // An entry must come nearer than 4095 to replace the logical number itself as the answer.
        int32_t best = logical, bestDistance = kFarthest;
        for (int32_t k = 0; k < XPAL_ENTRIES; ++k) {
            const uint8_t* entry = colours + 3 * k;
            int32_t distance = 0;
            for (int c = 0; c < 3; ++c) {
                const int32_t d = rgb[c] - entry[c];
                distance += square[d < 0 ? -d : d];
            }
            // Strict less-than keeps the earliest of entries at equal distance.
            if (distance < bestDistance) {
                bestDistance = distance;
                best = k;
            }
        }
        xremap.table[logical] = static_cast<uint16_t>(best);
    }
    XMemHdlUnlock(current->colours);
}

void XRemapPutReferences(XPalette* palette, int16_t index) {
    // The second condition stops at the palette's end: with index XPAL_ENTRIES - 2 only logical 0
    // and 1 are written.
    for (int16_t logical = 0; logical < XREMAP_COLOURS && index + logical < XPAL_ENTRIES; ++logical) {
        int32_t rgb[3];
        Reference(logical, rgb);
        XPalSetEntry(palette, static_cast<int16_t>(rgb[0] >> 2), static_cast<int16_t>(rgb[1] >> 2),
                     static_cast<int16_t>(rgb[2] >> 2), static_cast<int16_t>(index + logical));
    }
}

uint16_t XRemapColour(int16_t logical) {
    if (!XLIB_OK(kModule, XERR_NOT_CREATED, xremap.started != 0)) return 0;
    // The cast turns negatives into large values (-1 becomes 65535), so one comparison rejects
    // them along with numbers above 36.
    if (!XLIB_OK(kModule, XERR_BOUNDS, static_cast<uint16_t>(logical) < XREMAP_COLOURS)) return 0;
    return xremap.table[logical];
}
