// For the screenshot tests: a reference reader of the 8-bit PCX files the
// screenshot writer makes (header fields, the rows decoded by the PCX
// run-length rules, the palette), and the reading of a written file.
#pragma once

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The bytes of a file in a host folder, found by its name in any case;
// empty when there is none.
inline std::vector<uint8_t> ReadFileAnyCase(const std::filesystem::path& folder, const std::string& name) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string found = entry.path().filename().string();
        if (found.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size(); ++i) same = same && std::tolower(found[i]) == std::tolower(name[i]);
        if (!same) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return {};
}

struct DecodedPcx {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerLine = 0;
    std::vector<uint8_t> pixels;   // width x height
    std::vector<uint8_t> palette;  // 768 bytes as stored
    std::string error;             // empty when the file read well
};

inline DecodedPcx DecodePcx(const std::vector<uint8_t>& f) {
    DecodedPcx d;
    auto u16 = [&](size_t at) { return int32_t(f[at] | (f[at + 1] << 8)); };
    if (f.size() < 128 + 769) {
        d.error = "too short";
        return d;
    }
    if (f[0] != 10 || f[1] != 5 || f[2] != 1 || f[3] != 8 || f[65] != 1) {
        d.error = "not an 8-bit run-length PCX";
        return d;
    }
    d.width = u16(8) - u16(4) + 1;
    d.height = u16(10) - u16(6) + 1;
    d.bytesPerLine = u16(66);
    size_t at = 128;
    const size_t end = f.size() - 769;
    std::vector<uint8_t> line;
    for (int32_t y = 0; y < d.height; ++y) {
        line.clear();
        while (int32_t(line.size()) < d.bytesPerLine) {
            if (at >= end) {
                d.error = "rows run into the palette";
                return d;
            }
            const uint8_t b = f[at++];
            if (b >= 192) {
                if (at >= end) {
                    d.error = "run without its value";
                    return d;
                }
                line.insert(line.end(), size_t(b - 192), f[at++]);
            } else {
                line.push_back(b);
            }
        }
        if (int32_t(line.size()) != d.bytesPerLine) {
            d.error = "a run crosses the end of row " + std::to_string(y);
            return d;
        }
        d.pixels.insert(d.pixels.end(), line.begin(), line.begin() + d.width);
    }
    if (at != end) {
        d.error = "bytes between the rows and the palette";
        return d;
    }
    if (f[end] != 12) {
        d.error = "no palette marker";
        return d;
    }
    d.palette.assign(f.begin() + long(end) + 1, f.end());
    return d;
}
