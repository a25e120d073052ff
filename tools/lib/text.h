// TEXT resources: numbered groups of zero-terminated strings, written by the
// data tools.
//
// Layout (little-endian):
//   0       2      group count n
//   2       ...    n groups, one after another: a 16-bit byte length L,
//                  then L bytes: the group's strings, each ended by a 0,
//                  and a final empty string (one more 0), counted in L
// A group of "a" and "bc" is L = 6: 'a' 0 'b' 'c' 0 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

using TextGroup = std::vector<std::string>;

// The resource's bytes; false with a message for more than 65535 groups, a
// string that is empty or holds a 0 byte (either would end its group
// early), or a group longer than 65535 bytes.
bool TextEncode(const std::vector<TextGroup>& groups, std::vector<uint8_t>& out, std::string& error);
// The same, throwing std::runtime_error on bad groups (for texts made in code).
std::vector<uint8_t> TextBytes(const std::vector<TextGroup>& groups);

}  // namespace tools
