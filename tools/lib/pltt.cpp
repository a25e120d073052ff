/*
 * Encodes a palette into the PLTT resource bytes. PlttEncode checks the whole palette first and
 * writes only when every check passes, so a refusal leaves `out` untouched. PlttBytes wraps it for
 * palettes built in code and turns a refusal into an exception.
 */
#include "tools/lib/pltt.h"

#include <stdexcept>

#include "tools/lib/lebytes.h"

namespace tools {

bool PlttEncode(const Pltt& palette, std::vector<uint8_t>& out, std::string& error) {
    const size_t n = palette.colours.size();
    // The range must be non-empty and end by entry 255: first 250 with 6 colours ends at 255 and
    // passes, while 7 colours would not.
    if (n == 0 || palette.first + n > 256) {
        error = "PLTT: " + std::to_string(n) + " colours from entry " + std::to_string(palette.first) +
                " do not fit entries 0 to 255";
        return false;
    }
    if (palette.cycles.size() > PLTT_MAX_CYCLES) {
        error = "PLTT: " + std::to_string(palette.cycles.size()) + " cycles, at most 4";
        return false;
    }
    for (size_t i = 0; i < n; ++i) {
        const PlttColour& c = palette.colours[i];
        if (c.red > 63 || c.green > 63 || c.blue > 63) {
            error = "PLTT: entry " + std::to_string(palette.first + i) + " has a component above 63";
            return false;
        }
    }
    for (const PlttCycle& cycle : palette.cycles) {
        if (cycle.rate == 0) {
            error = "PLTT: a cycle rate of 0";
            return false;
        }
    }
    out.clear();
    PutU8(out, palette.first);
    // The last index, e.g. first 16 with 16 colours stores 31.
    PutU8(out, static_cast<uint8_t>(palette.first + n - 1));
    for (const PlttColour& c : palette.colours) {
        // Each 6-bit component is stored times 4 (63 becomes 252) so that the readers' shift right
        // by 2 gives it back.
        PutU8(out, static_cast<uint8_t>(c.red * 4));
        PutU8(out, static_cast<uint8_t>(c.green * 4));
        PutU8(out, static_cast<uint8_t>(c.blue * 4));
    }
    PutU8(out, static_cast<uint8_t>(palette.cycles.size()));
    for (const PlttCycle& cycle : palette.cycles) {
        PutU16(out, cycle.rate);
        PutU8(out, cycle.a);
        PutU8(out, cycle.b);
    }
    return true;
}

std::vector<uint8_t> PlttBytes(const Pltt& palette) {
    std::vector<uint8_t> out;
    std::string error;
    if (!PlttEncode(palette, out, error)) throw std::runtime_error(error);
    return out;
}

}  // namespace tools
