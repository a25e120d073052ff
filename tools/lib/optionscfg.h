// options.cfg, the in-flight options of the install directory: 15 bytes, no
// header: the values of options 0..13 in order, one byte each, then the
// brightness step 0..7.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tools {

constexpr size_t kOptionsCfgValues = 14;

std::vector<uint8_t> OptionsCfgFile(const std::array<uint8_t, kOptionsCfgValues>& values, uint8_t brightnessStep);
// The flight's defaults (what it takes when the file is missing).
std::vector<uint8_t> DefaultOptionsCfgFile();

}  // namespace tools
