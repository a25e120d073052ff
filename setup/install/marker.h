// The install marker as the installer reads it: the text file "QENDEMO.CD"
// in the root of a hard disk, whose first line is the install path as the
// user chose it (drive letter, colon, backslash, directories), written
// without a line end. The installer finds it on the first drive from C: up
// to the last drive DOS reports on which it exists with the attributes
// none or archive only, the game's own rule.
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
// The pilot files an installed folder holds.
constexpr const char* kPilotFilePattern = "*.KPL";
// The path suggested when no marker records one.
constexpr const char* kDefaultInstallPath = "C:\\KWODEMOS\\QENDEMO";
// The strings the readers fill: at most 99 characters and the terminator.
constexpr int16_t kMarkerLineSize = 100;

// The lower-case letter of the drive that holds the marker, or 0.
char FindInstallMarker();
// The marker's first line without its line end (a carriage return before
// it goes too), at most 99 characters, into `path` (kMarkerLineSize
// bytes); empty when there is no marker or it cannot be opened.
void ReadInstallMarker(char* path);
// 1 when the marker records a path that exists, is a directory and holds a
// pilot file (the install puts the marker in place after its last file).
int16_t IsDemoInstalled();
// The pending marker's drive (lower case, by the marker's rule) or 0, and
// its line as ReadInstallMarker reads the marker's.
char FindPendingMarker();
void ReadPendingMarker(char* path);
// The recorded path when it is a letter, ":", "\" and at least one more
// character; else the default install path. `path` holds kMarkerLineSize
// bytes.
void GetSuggestedInstallPath(char* path);
