/*
 * Builds cockpit row-mask records: a state byte (0xFF or 0), then each run in one to three bytes.
 */
#include "tools/lib/rowmask.h"

#include <algorithm>

namespace tools {

void AppendMaskRun(std::vector<uint8_t>& out, int32_t length) {
    // Lengths are forced into 1..766 first. For example, 300 becomes 0, 45 and 600 becomes 0, 0,
    // 89.
    length = std::clamp(length, 1, 766);
    if (length <= 255) {
        out.push_back(uint8_t(length));
    } else if (length <= 510) {
        out.insert(out.end(), {0, uint8_t(length - 255)});
    } else {
        out.insert(out.end(), {0, 0, uint8_t(length - 511)});
    }
}

std::vector<uint8_t> MaskRow(bool startCovered, const std::vector<int32_t>& runs) {
    std::vector<uint8_t> out = {uint8_t(startCovered ? 0xFF : 0)};
    for (int32_t run : runs) AppendMaskRun(out, run);
    return out;
}

}  // namespace tools
