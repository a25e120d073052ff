// DOS memory blocks (int 21h 48h, 49h, 4Ah): conventional memory between
// segment 1000h and 9FFFh, handed out first fit in paragraphs of 16 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

namespace pc {

class DosMemory {
public:
    static constexpr uint16_t kFirstSegment = 0x1000;
    static constexpr uint16_t kEndSegment = 0xA000;  // first segment past the arena

    // Results are DOS error codes: 0, 8 (not enough memory: `largest` is the
    // biggest block that could be had) or 9 (no block at that segment).
    unsigned allocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest);
    unsigned release(uint16_t segment);
    unsigned resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest);
    uint16_t largestFree() const;
    size_t blocks() const { return blocks_.size(); }
    // While set, every allocation and every growth fails (largest 0).
    bool failing = false;

private:
    // Paragraphs free from `segment` up to the next block (or the arena's end).
    uint32_t gapAfter(uint32_t segment) const;
    std::map<uint16_t, uint16_t> blocks_;  // segment -> paragraphs
};

}  // namespace pc
