// DOS names and paths: the 8.3 rule, wildcard patterns and the turning of a
// DOS path ("C:\DIR\FILE.EXT", "..\X", "D:NAME") into a drive and the
// components of an absolute path. Pure rules: no host access.
//
// Drives are 0-based here (0 = A:).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

// An absolute DOS path: a drive and its upper-case 8.3 components from the
// root (none for the root itself).
struct DosName {
    int drive = -1;
    std::vector<std::string> parts;
    // "C:\DIR\FILE.EXT"; "C:\" for the root.
    std::string text() const;
    // "DIR\FILE.EXT" (no drive, no leading backslash), as int 21h 47h gives it.
    std::string relativeText() const;
};

// Longest absolute path below the drive ("DIR\SUB\FILE.EXT") a name may have,
// and the longest a directory may have so that it can be made current (the
// current directory must fit the 64-byte buffer of int 21h 47h).
constexpr size_t kMaxDosPath = 76;
constexpr size_t kMaxDosDir = 63;

// A character DOS allows in a file name.
bool dosNameChar(char c);
// True when `name` is a plain 8.3 name: 1 to 8 name characters, optionally a
// dot and 1 to 3 extension characters, nothing else. Case does not matter.
bool fitsDosName(std::string_view name);
std::string dosUpper(std::string_view text);
bool hasWildcards(std::string_view text);

// A wildcard pattern in the 11-character form DOS matches with: 8 name and
// 3 extension characters, space padded, '?' matching any character.
// "*" fills the rest of its field with '?' (characters after it in that field
// are ignored), so "*.*" matches everything, "*" and "*." only names without
// an extension.
struct DosPattern {
    char field[11];
};
bool makeDosPattern(std::string_view text, DosPattern& pattern);
// `name` is an 8.3 name, "." or "..".
bool matchDosPattern(const DosPattern& pattern, std::string_view name);

// Splits an optional "X:" from the front of a path. drive: 0-based, -1 when
// the path names none. False when the two characters before ':' are not a
// letter and the colon.
bool splitDosDrive(std::string_view path, int& drive, std::string_view& rest);

// Applies `rest` (absolute when it starts with '\' or '/', else relative to
// `base`) and gives the upper-case components of the absolute path. "." is
// skipped, ".." goes up but never above the root, empty components are
// skipped. A component that does not fit 8.3 makes the path invalid
// (never cut down to something else): returns 3 (path not found), else 0.
unsigned normaliseDosPath(const std::vector<std::string>& base, std::string_view rest,
                          std::vector<std::string>& parts);

}  // namespace pc
