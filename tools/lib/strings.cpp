#include "tools/lib/strings.h"

#include <cstring>

#include "tools/lib/lebytes.h"

namespace tools {

bool StringsFileEncode(const std::vector<std::string>& texts, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    size_t size = (texts.size() + 1) * 4;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].find('\0') != std::string::npos) {
            error = "slot " + std::to_string(i) + ": a text cannot hold a NUL byte";
            return false;
        }
        size += texts[i].size() + 1;
    }
    if (size > kStringsFileLimit) {
        error = "the texts take " + std::to_string(size) + " bytes; the flight reads at most " +
                std::to_string(kStringsFileLimit);
        return false;
    }
    uint32_t offset = static_cast<uint32_t>((texts.size() + 1) * 4);
    for (const std::string& text : texts) {
        PutU32(out, offset);
        offset += static_cast<uint32_t>(text.size() + 1);
    }
    PutU32(out, 0);
    for (const std::string& text : texts) {
        PutBytes(out, text.data(), text.size());
        PutU8(out, 0);
    }
    return true;
}

bool StringsFileDecode(const std::vector<uint8_t>& bytes, std::vector<std::string>& texts, std::string& error) {
    texts.clear();
    size_t count = 0;
    for (;; ++count) {
        if ((count + 1) * 4 > bytes.size()) {
            error = "the offset table has no terminating 0";
            return false;
        }
        if (GetU32(&bytes[count * 4]) == 0) break;
    }
    const size_t tableEnd = (count + 1) * 4;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t offset = GetU32(&bytes[i * 4]);
        if (offset < tableEnd || offset >= bytes.size()) {
            error = "slot " + std::to_string(i) + ": offset " + std::to_string(offset) + " lies outside the texts";
            return false;
        }
        const void* end = std::memchr(&bytes[offset], 0, bytes.size() - offset);
        if (end == nullptr) {
            error = "slot " + std::to_string(i) + ": the text has no terminating NUL";
            return false;
        }
        texts.emplace_back(reinterpret_cast<const char*>(&bytes[offset]));
    }
    return true;
}

}  // namespace tools
