// The 8-character names of the library's records (palettes, actors, sound
// objects): stored lower-cased and NUL-padded, not terminated when 8 long,
// and compared without case.
#pragma once

#include <cstddef>

namespace xname {

constexpr size_t kLength = 8;

inline char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Up to 8 characters of the name, A to Z lower-cased, the rest NUL; a
// none name stores an empty one.
inline void Store(char (&stored)[kLength], const char* name) {
    size_t i = 0;
    for (; name != nullptr && i < kLength && name[i] != '\0'; ++i) stored[i] = Lower(name[i]);
    for (; i < kLength; ++i) stored[i] = '\0';
}

// The stored name equals the given one, whose characters are lower-cased:
// at most 8 characters are compared, and a given name shorter than 8 must
// end where the stored one does.
inline bool Matches(const char (&stored)[kLength], const char* name) {
    if (name == nullptr) return false;
    for (size_t i = 0; i < kLength; ++i) {
        if (name[i] == '\0') return stored[i] == '\0';
        if (stored[i] != Lower(name[i])) return false;
    }
    return true;
}

}  // namespace xname
