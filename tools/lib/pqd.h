// PQD resource containers, built and read by the data tools.
//
// A container holds typed, named resources. Each resource is described by a
// 16-byte entry (little-endian):
//   0  4  type: four characters in reading order ("PLTT", "RAW ")
//   4  8  name: 1 to 8 characters, NUL-padded; exactly 8 have no terminator
//  12  4  u32 size of the resource's data
//
// Directory form: an "RMAP" entry whose size is the directory's length
// (16 x resource count), the directory (one entry per resource), then each
// resource as its own entry, identical to its directory entry, followed by
// its data. Headerless form: only the resources, entry and data, back to back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tools {

constexpr size_t PQD_ENTRY_SIZE = 16;
constexpr size_t PQD_TYPE_SIZE = 4;
constexpr size_t PQD_NAME_SIZE = 8;
// Data positions are signed 32-bit numbers in the readers.
constexpr uint64_t PQD_MAX_FILE_SIZE = 0x7FFFFFFF;

enum class PqdForm { Directory, Headerless };

struct PqdResource {
    std::string type;  // exactly 4 characters
    std::string name;  // 1 to 8 characters
    std::vector<uint8_t> data;
    bool operator==(const PqdResource&) const = default;
};

struct PqdContainer {
    std::vector<PqdResource> resources;
};

void PqdAdd(PqdContainer& container, const std::string& type, const std::string& name,
            std::vector<uint8_t> data);

// A type is 4 printable ASCII characters, a name 1 to 8 printable ASCII
// characters; false with a message otherwise.
bool PqdCheckType(const std::string& type, std::string& error);
bool PqdCheckName(const std::string& name, std::string& error);

// The container's bytes in the given form; false (with a message) for a bad
// type or name or a file that would pass PQD_MAX_FILE_SIZE.
bool PqdEncode(const PqdContainer& container, PqdForm form, std::vector<uint8_t>& out, std::string& error);

// Reads a whole container. Every size and position is checked against the
// bytes given; a malformed container gives false and a message, never a read
// outside them. In the directory form each resource's own entry must equal
// its directory entry, and nothing may follow the last resource.
bool PqdDecode(const uint8_t* bytes, size_t size, PqdForm form, PqdContainer& out, std::string& error);

// File position of the data of resource `index` (0-based).
uint64_t PqdDataPosition(const PqdContainer& container, PqdForm form, size_t index);

bool PqdWriteFile(const std::filesystem::path& path, const PqdContainer& container, PqdForm form,
                  std::string& error);
bool PqdReadFile(const std::filesystem::path& path, PqdForm form, PqdContainer& out, std::string& error);

// A type or name shown with unprintable bytes as \xNN.
std::string PqdPrintable(const std::string& text);

}  // namespace tools
