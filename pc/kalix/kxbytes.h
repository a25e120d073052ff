// Little-endian reads for the engine's file readers; the caller has checked
// that the bytes are there.
#pragma once

#include <cstdint>

namespace pc {

inline uint16_t kxU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t kxU24(const uint8_t* p) { return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16); }
inline uint32_t kxU32(const uint8_t* p) { return kxU16(p) | (uint32_t(kxU16(p + 2)) << 16); }

}  // namespace pc
