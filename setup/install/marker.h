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
// 1 when the marker records a folder that holds an install in place
// (IsInstallFolder, demofiles.h; the install puts the marker in place after
// its last file). A marker that names anything else is no record.
int16_t IsDemoInstalled();
// Removes every marker and pending marker in the roots of the hard disks
// that is no record (its line not in the installer's form, or naming a
// folder that is gone or holds neither an install, nor an unfinished one,
// nor the demo's files alone), so that an install or uninstall leaves none
// of them behind; a record of `keep` stays. Files the marker's rule does
// not take (hidden, read-only, a directory) stay.
void ClearStaleRecords(const char* keep);
// The marker line and the path name the same folder.
bool SameMarkerPath(const char* line, const char* path);
// The root of the drive (counted from 0, 2 is C:) holds the marker's, the
// pending marker's or its new copy's name as something the marker's rule
// does not take (a directory, or a file with other attributes), which no
// marker can replace.
bool MarkerNameTaken(unsigned drive);
// The pending marker's drive (lower case, by the marker's rule) or 0, and
// its line as ReadInstallMarker reads the marker's.
char FindPendingMarker();
void ReadPendingMarker(char* path);
// The path the marker records when it holds an install; else the path the
// pending marker records when it is an unfinished install (the folder of an
// install or uninstall that stopped: empty, or holding the demo's files,
// not gone); else the
// marker's folder when it holds the demo's files and nothing else; else the
// default install path. `path` holds kMarkerLineSize bytes.
void GetSuggestedInstallPath(char* path);
