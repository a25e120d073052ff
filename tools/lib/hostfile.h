// Whole-file reads and writes on the host for the data tools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

// false with a message naming the file when it cannot be read or written.
bool ReadHostFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error);
bool WriteHostFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace tools
