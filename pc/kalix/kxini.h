// kalix.ini, the driver configuration the set-up program writes and the
// game's loader reads: a 32-byte header (first driver's name, 14 bytes;
// second driver's name, 14 bytes, empty for none; entry count, 32-bit),
// then one 46-byte entry per driver (its module name, 14 bytes,
// NUL-terminated; 32 bytes of settings that the engine gets untouched).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

constexpr size_t kKxIniHeaderSize = 32;
constexpr size_t kKxIniEntrySize = 46;
constexpr size_t kKxIniNameSize = 14;
constexpr size_t kKxIniSettingsSize = 32;

struct KxIniEntry {
    std::string name;
    std::array<uint8_t, kKxIniSettingsSize> settings{};
};

struct KxIni {
    std::string first, second;
    std::vector<KxIniEntry> entries;
};

// Names longer than 13 characters are cut.
std::vector<uint8_t> kxIniEncode(const KxIni& ini);
bool kxIniDecode(const uint8_t* data, size_t size, KxIni& out, std::string& error);

// Settings for a driver of the class (KX_CLASS_): port, interrupt and DMA
// channel as a card of that kind would have them (the engine's output
// follows the host's options, not these).
std::array<uint8_t, kKxIniSettingsSize> kxIniDefaultSettings(uint32_t moduleClass);

}  // namespace pc
