/*
 * Builds TEXT resources: TextEncode checks every group, then writes the group count and each group
 * as its 16-bit length and strings; TextBytes wraps it for texts made in code, turning a refused
 * group into an exception.
 */
#include "tools/lib/text.h"

#include <stdexcept>

#include "tools/lib/lebytes.h"

namespace tools {

bool TextEncode(const std::vector<TextGroup>& groups, std::vector<uint8_t>& out, std::string& error) {
    if (groups.size() > 0xFFFF) {
        error = "more than 65535 groups";
        return false;
    }
    out.clear();
    PutU16(out, uint16_t(groups.size()));
    for (size_t g = 0; g < groups.size(); ++g) {
        size_t length = 1;  // the final empty string
        for (const std::string& s : groups[g]) {
            if (s.empty() || s.find('\0') != std::string::npos) {
                error = "group " + std::to_string(g) + ": a string that is empty or holds a 0 byte";
                return false;
            }
            length += s.size() + 1;
        }
        if (length > 0xFFFF) {
            error = "group " + std::to_string(g) + " is longer than 65535 bytes";
            return false;
        }
        PutU16(out, uint16_t(length));
        // c_str() supplies each string's own 0, hence size() + 1 bytes; the PutU8 after the loop
        // then adds the group's final empty string.
        for (const std::string& s : groups[g]) PutBytes(out, s.c_str(), s.size() + 1);
        PutU8(out, 0);
    }
    return true;
}

std::vector<uint8_t> TextBytes(const std::vector<TextGroup>& groups) {
    std::vector<uint8_t> out;
    std::string error;
    if (!TextEncode(groups, out, error)) throw std::runtime_error("TEXT: " + error);
    return out;
}

}  // namespace tools
