/*
 * Converts a driver-settings record between its struct form and bytes. The bytes hold a header of
 * two fixed-size names and an entry count, then for each entry a fixed-size name followed by a
 * settings block. kxIniEncode and kxIniDecode share the same name helpers, so a name written by
 * one reads back the same in the other. kxIniDefaultSettings builds a settings block for a module
 * class.
 */
#include "pc/kalix/kxini.h"

#include <cstring>

#include "pc/kalix/kalix.h"
#include "pc/kalix/kxbytes.h"

namespace pc {

namespace {

// Always writes kKxIniNameSize bytes but keeps at most kKxIniNameSize-1 characters, so the last
// byte is always 0 and longer names are cut.
void putName(std::vector<uint8_t>& out, const std::string& name) {
    for (size_t i = 0; i < kKxIniNameSize; ++i)
        out.push_back(i + 1 < kKxIniNameSize && i < name.size() ? static_cast<uint8_t>(name[i]) : 0);
}

// Stops at the first zero or after kKxIniNameSize bytes, so a field with no terminator is still
// read within bounds.
std::string getName(const uint8_t* p) {
    size_t n = 0;
    while (n < kKxIniNameSize && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace

std::vector<uint8_t> kxIniEncode(const KxIni& ini) {
    std::vector<uint8_t> out;
    putName(out, ini.first);
    putName(out, ini.second);
    uint32_t n = static_cast<uint32_t>(ini.entries.size());
    // The count goes out low byte first.
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(n >> (8 * b)));
    for (const KxIniEntry& e : ini.entries) {
        putName(out, e.name);
        out.insert(out.end(), e.settings.begin(), e.settings.end());
    }
    return out;
}

bool kxIniDecode(const uint8_t* data, size_t size, KxIni& out, std::string& error) {
    // Reset first so a failed decode leaves an empty record behind.
    out = KxIni{};
    if (data == nullptr || size < kKxIniHeaderSize) {
        error = "header cut short";
        return false;
    }
    out.first = getName(data);
    out.second = getName(data + kKxIniNameSize);
    int32_t count = static_cast<int32_t>(kxU32(data + 28));
    // Dividing the remaining bytes avoids overflowing count times entry size; bytes after the last
    // entry are accepted.
    if (count < 0 || static_cast<uint64_t>(count) > (size - kKxIniHeaderSize) / kKxIniEntrySize) {
        error = "entry count does not match the file";
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = data + kKxIniHeaderSize + kKxIniEntrySize * static_cast<size_t>(i);
        KxIniEntry e;
        e.name = getName(p);
        std::memcpy(e.settings.data(), p + kKxIniNameSize, kKxIniSettingsSize);
        out.entries.push_back(e);
    }
    return true;
}

std::array<uint8_t, kKxIniSettingsSize> kxIniDefaultSettings(uint32_t moduleClass) {
    std::array<uint8_t, kKxIniSettingsSize> s{};
    uint16_t port = 0;
    uint8_t irq = 0, dma = 0;
    switch (moduleClass) {
    case KX_CLASS_MUSIC: port = 0x388; break;
    case KX_CLASS_DIGITAL: port = 0x220, irq = 5, dma = 1; break;
    case KX_CLASS_SPEAKER: port = 0x61; break;
    default: break;
    }
    // The port is stored low byte first, so 0x220 gives 0x20 then 0x02; unknown classes leave
    // port, irq and dma at zero.
    s[0] = static_cast<uint8_t>(port);
    s[1] = static_cast<uint8_t>(port >> 8);
    s[2] = irq;
    s[3] = dma;
    s[4] = static_cast<uint8_t>(moduleClass);
    return s;
}

}  // namespace pc
