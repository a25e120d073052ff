// Clearing the renderer's fixed-size work tables: copies of a 128-byte
// block, which the compiler turns into plain vector stores. (A memset of
// these small fixed sizes becomes a string instruction whose start-up costs
// more than the clearing itself, and the tables are cleared for every mesh.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr size_t kFillBlockBytes = 128;

// A block of one byte value.
struct FillBlock {
    alignas(16) uint8_t bytes[kFillBlockBytes];
};
constexpr FillBlock MakeFillBlock(uint8_t value) {
    FillBlock b{};
    for (uint8_t& v : b.bytes) v = value;
    return b;
}
inline constexpr FillBlock kZeroBlock = MakeFillBlock(0x00);
inline constexpr FillBlock kOnesBlock = MakeFillBlock(0xFF);  // int32 -1 in every element

// Every byte of `table` from the block (its size a multiple of the block's).
template <typename T, size_t N>
inline void FillFromBlock(T (&table)[N], const FillBlock& block) {
    static_assert(sizeof table % kFillBlockBytes == 0);
    auto* bytes = reinterpret_cast<unsigned char*>(table);
    for (size_t at = 0; at < sizeof table; at += kFillBlockBytes) std::memcpy(bytes + at, block.bytes, kFillBlockBytes);
}
