// Reading the engine's bundle inside KALIX.EXE (the layout is written by
// tools/lib/kxbundle.h), as the set-up program and the player need it, and
// the search-path rule by which the bundle and kalix.ini are found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

struct KxBundleItem {
    std::string name;       // "kalix.eng", lower case as stored
    uint64_t offset = 0;    // in the file
    uint32_t size = 0;
};

struct KxBundleInfo {
    std::string newest, oldest;
    std::vector<KxBundleItem> items;
};

// Every entry checked to lie inside the file.
bool kxReadBundle(const std::vector<uint8_t>& file, KxBundleInfo& out, std::string& error);

// The names to try for `name` along a search path: with an empty path the
// name itself; else the path (its first 256 characters, from after its
// first "=" when it holds one) split at ";", each element followed by "\"
// and the name ("\" left out when the element ends in "\" or "/").
std::vector<std::string> kxSearchNames(const std::string& searchPath, const std::string& name);

}  // namespace pc
