// The install marker as the installer reads it: the text file "QENDEMO.CD"
// in the root of a hard disk, whose first line is the install path as the
// user chose it (drive letter, colon, backslash, directories), written
// without a line end. The installer finds it on the first drive from C: up
// to the last drive DOS reports on which it exists with the attributes
// none or archive only, the game's own rule.
//
// A marker is input from the disk: its line counts only in the form the
// installer writes (IsMarkerLine), on a drive that is no CD drive. Any
// other line is a damaged marker, read as an empty line: no record, and
// never a place to write or delete.
#pragma once

#include <cstdint>

// The marker file's name in the root of its drive.
constexpr const char* kInstallMarkerFile = "QENDEMO.CD";
// The marker of an install under way: the same line under this name, in the
// root of the drive that is to get the marker. The install writes it before
// its first file and renames it to the marker after its last one, so that
// an install that stops in between (a drive that takes no more changes)
// leaves no marker, only this record of the folder it was filling.
constexpr const char* kPendingMarkerFile = "QENDEMO.$$$";
// The pending marker is written whole under this name beside it first and
// then renamed, so that a stop never leaves a part of its line.
constexpr const char* kNewPendingMarkerFile = "QENDEMO.$$N";
// The pilot files an installed folder holds.
constexpr const char* kPilotFilePattern = "*.KPL";
// The path suggested when no marker records one.
constexpr const char* kDefaultInstallPath = "C:\\KWODEMOS\\QENDEMO";
// The strings the readers fill: at most 99 characters and the terminator.
constexpr int16_t kMarkerLineSize = 100;

// A character a DOS file or directory name may hold.
bool IsDosNameChar(char c);
// The line is an install path as the installer writes it: an upper-case
// drive letter from C:, ":\", then one or more directory names, each of 1
// to 8 characters a DOS name holds with at most one "." and an extension of
// at most 3 (no empty name, "." or ".."), one "\" between them, at most 53
// characters in all, and not the reserved "QEN.CD" in the root.
bool IsMarkerLine(const char* line);


// The lower-case letter of the drive that holds the marker, or 0.
char FindInstallMarker();
// The marker's first line without its line end (a carriage return before
// it goes too), at most 99 characters, into `path` (kMarkerLineSize
// bytes); empty when there is no marker, it cannot be opened or its line is
// not a marker line.
void ReadInstallMarker(char* path);
// 1 when the marker records a path that exists, is a directory and holds a
// pilot file that reads as a pilot's records (the install puts the marker in
// place after its last file).
int16_t IsDemoInstalled();
// The pending marker's drive (lower case, by the marker's rule) or 0, and
// its line as ReadInstallMarker reads the marker's.
char FindPendingMarker();
void ReadPendingMarker(char* path);
// The path the marker records; without one, the path the pending marker
// records (the folder of an install that stopped); else the default
// install path. `path` holds kMarkerLineSize bytes.
void GetSuggestedInstallPath(char* path);
