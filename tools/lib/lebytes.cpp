#include "tools/lib/lebytes.h"

namespace tools {

void PutU8(std::vector<uint8_t>& out, uint8_t value) { out.push_back(value); }

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    PutU16(out, static_cast<uint16_t>(value & 0xFFFF));
    PutU16(out, static_cast<uint16_t>(value >> 16));
}

void PutBytes(std::vector<uint8_t>& out, const void* bytes, size_t n) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), p, p + n);
}

void SetU16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    SetU16(out, at, static_cast<uint16_t>(value & 0xFFFF));
    SetU16(out, at + 2, static_cast<uint16_t>(value >> 16));
}

uint16_t GetU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

uint32_t GetU32(const uint8_t* at) {
    return static_cast<uint32_t>(GetU16(at)) | (static_cast<uint32_t>(GetU16(at + 2)) << 16);
}

int16_t GetI16(const uint8_t* at) { return static_cast<int16_t>(GetU16(at)); }

}  // namespace tools
