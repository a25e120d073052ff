// Little-endian numbers in bytes. Every stored format is read and written
// byte by byte through these, never by copying host records; the caller
// has checked that the 2 or 4 bytes are there.
#pragma once

#include <cstdint>

constexpr uint16_t LeU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
constexpr int16_t LeI16(const uint8_t* at) { return static_cast<int16_t>(LeU16(at)); }
constexpr uint32_t LeU32(const uint8_t* at) { return uint32_t{LeU16(at)} | uint32_t{LeU16(at + 2)} << 16; }
constexpr int32_t LeI32(const uint8_t* at) { return static_cast<int32_t>(LeU32(at)); }

constexpr void LePutU16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>(value >> 8);
}
constexpr void LePutU32(uint8_t* at, uint32_t value) {
    LePutU16(at, static_cast<uint16_t>(value & 0xFFFF));
    LePutU16(at + 2, static_cast<uint16_t>(value >> 16));
}
