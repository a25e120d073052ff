// Cockpit row masks as the span renderer reads them: one record per view
// row, a signed state byte (negative: the row begins covered) and run
// lengths alternating covered and visible, each coded as one byte (1..255),
// 0 and a byte (256..510) or 0, 0 and a byte (511..766).
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

// Appends one run length.
void AppendMaskRun(std::vector<uint8_t>& out, int32_t length);
// One row record: its runs, the first covered when `startCovered`.
std::vector<uint8_t> MaskRow(bool startCovered, const std::vector<int32_t>& runs);

}  // namespace tools
