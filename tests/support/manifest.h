// Manifests (the strings and the game text) with one line changed: the line
// that starts with `key` and a space replaced by `line`, or dropped when
// `line` is empty.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

namespace manifest_test {

inline std::string WithLine(const std::string& manifest, uint16_t key, const std::string& line) {
    std::stringstream in(manifest);
    std::string out, l;
    const std::string prefix = std::to_string(key) + " ";
    while (std::getline(in, l)) {
        if (l.rfind(prefix, 0) == 0) {
            if (!line.empty()) out += line + "\n";
            continue;
        }
        out += l + "\n";
    }
    return out;
}

}  // namespace manifest_test
