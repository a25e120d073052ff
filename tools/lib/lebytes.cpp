/*
 * Thin wrappers that append little-endian integers to a byte vector, overwrite them in place, or
 * read them from a pointer, each delegating to the platform's byte helpers.
 */
#include "tools/lib/lebytes.h"

#include "lib/platform/lebytes.h"

namespace tools {

void PutU8(std::vector<uint8_t>& out, uint8_t value) { out.push_back(value); }

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    // Grows the vector first and then writes the two new bytes in place, so the write stays inside
    // the buffer.
    out.resize(out.size() + 2);
    LePutU16(out.data() + out.size() - 2, value);
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    out.resize(out.size() + 4);
    LePutU32(out.data() + out.size() - 4, value);
}

void PutBytes(std::vector<uint8_t>& out, const void* bytes, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), p, p + n);
}

void SetU16(std::vector<uint8_t>& out, size_t at, uint16_t value) { LePutU16(out.data() + at, value); }

void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t value) { LePutU32(out.data() + at, value); }

uint16_t GetU16(const uint8_t* at) { return LeU16(at); }

uint32_t GetU32(const uint8_t* at) { return LeU32(at); }

int16_t GetI16(const uint8_t* at) { return LeI16(at); }

}  // namespace tools
