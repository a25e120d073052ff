// STRINGS.DAT, the flight's string table: a table of u32 offsets from the
// start of the file, one per slot and ended by an offset of 0, then the
// NUL-terminated texts in slot order. The flight reads the file whole into a
// buffer of 16,000 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

constexpr size_t kStringsFileLimit = 16000;

// The file for these texts, slot by slot from 0; false (with a message)
// when a text holds a NUL byte or the file would pass kStringsFileLimit.
bool StringsFileEncode(const std::vector<std::string>& texts, std::vector<uint8_t>& out, std::string& error);

// The texts of a file as the flight reads them: false (with a message) for
// a table without its 0, an offset outside the file or a text without its
// NUL.
bool StringsFileDecode(const std::vector<uint8_t>& bytes, std::vector<std::string>& texts, std::string& error);

}  // namespace tools
