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

// `count` bytes of `value` from `to`: the short spans a row is made of in a
// few overlapping word stores, longer ones by memset.
inline void FillSpanBytes(uint8_t* to, uint8_t value, size_t count) {
    if (count >= 32) {
        std::memset(to, value, count);
        return;
    }
    const uint64_t word = uint64_t{value} * 0x0101010101010101u;
    if (count >= 16) {
        std::memcpy(to, &word, 8);
        std::memcpy(to + 8, &word, 8);
        std::memcpy(to + count - 16, &word, 8);
        std::memcpy(to + count - 8, &word, 8);
    } else if (count >= 8) {
        std::memcpy(to, &word, 8);
        std::memcpy(to + count - 8, &word, 8);
    } else if (count >= 4) {
        std::memcpy(to, &word, 4);
        std::memcpy(to + count - 4, &word, 4);
    } else {
        for (size_t i = 0; i < count; ++i) to[i] = value;
    }
}

// `count` bytes from `from` to `to` (not overlapping), the same way.
inline void CopySpanBytes(uint8_t* to, const uint8_t* from, size_t count) {
    if (count >= 32) {
        std::memcpy(to, from, count);
        return;
    }
    uint64_t a, b, c, d;
    if (count >= 16) {
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + 8, 8);
        std::memcpy(&c, from + count - 16, 8);
        std::memcpy(&d, from + count - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + 8, &b, 8);
        std::memcpy(to + count - 16, &c, 8);
        std::memcpy(to + count - 8, &d, 8);
    } else if (count >= 8) {
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + count - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + count - 8, &b, 8);
    } else {
        for (size_t i = 0; i < count; ++i) to[i] = from[i];
    }
}
