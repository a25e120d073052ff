/*
 * Keeps DOS memory blocks in an ordered map from segment to size and serves requests by walking
 * the gaps between consecutive blocks, starting at kFirstSegment. allocate takes the first gap
 * that is large enough, and resize grows or shrinks a block in place, but only within the gap up
 * to the next block. largestFree reports the widest gap for refused requests.
 */
#include "pc/dosmem.h"

#include <algorithm>

namespace pc {

namespace {

// A block of 0 paragraphs still takes a place of its own.
uint32_t occupied(uint16_t paragraphs) { return paragraphs == 0 ? 1u : paragraphs; }

uint16_t clamp16(uint32_t v) { return static_cast<uint16_t>(std::min<uint32_t>(v, 0xFFFF)); }

}  // namespace

uint32_t DosMemory::gapAfter(uint32_t segment) const {
    // upper_bound gives the first block starting after `segment`, so for a block's own segment the
    // gap runs from its start to its successor and includes the block's current size.
    auto next = blocks_.upper_bound(static_cast<uint16_t>(segment));
    uint32_t end = next == blocks_.end() ? kEndSegment : next->first;
    return end > segment ? end - segment : 0;
}

uint16_t DosMemory::largestFree() const {
    uint32_t best = 0;
    uint32_t at = kFirstSegment;
    for (const auto& [segment, paragraphs] : blocks_) {
        best = std::max(best, segment - at);
        at = segment + occupied(paragraphs);
    }
    best = std::max(best, kEndSegment - at);
    return clamp16(best);
}

unsigned DosMemory::allocate(uint16_t paragraphs, uint16_t& segment, uint16_t& largest) {
    largest = 0;
    if (failing) return 8;
    uint32_t at = kFirstSegment;
    for (const auto& [start, size] : blocks_) {
        if (start - at >= occupied(paragraphs)) break;
        at = start + occupied(size);
    }
    // `at` can equal kEndSegment when the last block ends exactly at the arena's end; then no gap
    // is left and the request fails.
    if (gapAfter(at) < occupied(paragraphs) || at >= kEndSegment) {
        largest = largestFree();
        return 8;
    }
    segment = static_cast<uint16_t>(at);
    blocks_[segment] = paragraphs;
    return 0;
}

unsigned DosMemory::release(uint16_t segment) {
    return blocks_.erase(segment) == 1 ? 0 : 9;
}

unsigned DosMemory::resize(uint16_t segment, uint16_t paragraphs, uint16_t& largest) {
    largest = 0;
    auto it = blocks_.find(segment);
    if (it == blocks_.end()) return 9;
    // Only growth is refused while `failing` is set; shrinking or keeping the same size still
    // succeeds.
    if (paragraphs > it->second && failing) {
        largest = it->second;
        return 8;
    }
    uint32_t room = gapAfter(segment);
    // Example: a block at 1000h with the next block at 1100h has room 100h; asking for 120h fails
    // with largest 100h, while asking for 0 still needs one paragraph.
    if (occupied(paragraphs) > room) {
        largest = clamp16(room);
        return 8;
    }
    it->second = paragraphs;
    return 0;
}

}  // namespace pc
