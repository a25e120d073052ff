// Little-endian byte serialisation for the data tools, over the library's
// byte readers and writers (lib/platform/lebytes.h): every file format is
// written and read byte by byte, never by copying host records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

void PutU8(std::vector<uint8_t>& out, uint8_t value);
void PutU16(std::vector<uint8_t>& out, uint16_t value);
void PutU32(std::vector<uint8_t>& out, uint32_t value);
void PutBytes(std::vector<uint8_t>& out, const void* bytes, size_t n);

// Over bytes already written (the caller has checked that 2 or 4 bytes are
// there from `at`).
void SetU16(std::vector<uint8_t>& out, size_t at, uint16_t value);
void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t value);

// The caller has checked that 2 or 4 bytes are there.
uint16_t GetU16(const uint8_t* at);
uint32_t GetU32(const uint8_t* at);
int16_t GetI16(const uint8_t* at);

}  // namespace tools
