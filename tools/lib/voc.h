// Writer of digital sounds in the .voc block layout (the reader and the
// layout are in pc/kalix/kxvoc.h): blocks 1 (8-bit at a rate code), 2 (more
// samples), 3 (silence) and 9 (8- or 16-bit at any rate), ended by block 0.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

struct VocBlock {
    uint8_t type = 9;         // 1, 2, 3 or 9
    uint32_t rate = 11'025;   // block 9; blocks 1 and 3 use the nearest rate code
    uint8_t bits = 16;        // block 9: 8 or 16; blocks 1 and 2 of an 8-bit sound: 8
    std::vector<int16_t> samples;  // 8-bit blocks keep the high byte
    uint32_t silence = 0;     // block 3: samples of silence, 1..65536
};

// Without `terminate` the last block is not followed by block 0 (a file
// cut off while it is streamed).
std::vector<uint8_t> VocEncode(const std::vector<VocBlock>& blocks, bool terminate = true);
// One block 9 of 16-bit samples.
std::vector<uint8_t> VocEncode16(uint32_t rate, const std::vector<int16_t>& samples);

}  // namespace tools
