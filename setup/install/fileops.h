// The installer's file primitives: copy every file that matches a wildcard
// into a directory (or onto one file name) and delete every file that
// matches one, each with a progress box and an abort question; create a
// directory path level by level; and the table of the hard disks with
// their free space, which the path dialog lists.
//
// Drive numbers here are those of the run-time's drive calls
// (pc::dosGetDrive, pc::dosSetDrive, pc::dosGetDiskFree): A: is 1, C: is 3.
// The table itself is indexed by letter, A (0) to Z (25).
//
// Matching uses find first and find next with the attributes of normal
// files (no directories, hidden or system files); the listing is taken when
// the search begins.
//
// Nothing is left half-copied: each file goes into a temporary file in the
// target's directory ("ORVINST.$$$"), which then takes the target's name;
// an old target is set aside under a second name meanwhile and comes back
// when the new one cannot be put in place. A copy that fails removes its
// temporary file and leaves the old target as it was.
//
// The record of what was made: while it is on, every file that a copy
// created where none was, every directory that MakeDirectoryPath made and
// every file given to RecordMadeFile is noted by its full DOS path, so that
// a failed install can remove what it made and nothing else.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Free bytes and the usable flag per drive letter (A and B are never
// filled), the number of usable drives, and the selected drive letter
// (upper case; set by the path dialog's drive list).
struct DriveSpaceTable {
    int32_t freeBytes[26];
    uint8_t usable[26];
    int16_t count;
    char selected;
};
extern DriveSpaceTable DriveSpace;

// The size of the copy buffer and of each block copied.
constexpr int32_t kCopyBlockBytes = 32768;
// The files the copy makes beside its target while it works are
// kCopyTemporaryName and kCopyAsideName of the install folder's names
// (game/flight/installnames.h).

// Copies every match of the wildcard into the destination directory, or
// onto the destination as a file name when it is not a directory, with the
// date and time of each source. show 1: the progress box for each file and
// the abort question between files when a key was pressed (the key is
// taken first, so that it cannot answer the question). With
// CopyPilots::KeepReadable the matches are pilot files: a target the game
// reads as a pilot (PilotInPlace, game/flight/pilot.h: the file, or the
// copy of a save stopped between its renames that the game reads in its
// place) is left alone, and a damaged one under the target's name, unless
// it is empty, takes the name "<pilot>.BAD" (kPilotAsideExtension; an
// older one goes) before the copy takes the target's: its bytes are under
// one of the two names whenever the copy stops. 0; 9 for no match, a
// source or target that cannot be opened or made, a short read or write, a
// failed close, a damaged pilot that cannot be kept (the kept name held by
// a read-only file or a directory: the damaged file stays as it was) or a
// source that is its own target; 11
// aborted by the user. The view and the screen are redrawn whole
// afterwards.
enum class CopyPilots : uint8_t { Replace, KeepReadable };
int16_t CopyMatchingFiles(const char* wildcard, const char* destination, int16_t show,
                          CopyPilots pilots = CopyPilots::Replace);
// Deletes every match of the wildcard (failures are ignored), showing
// "Deleting " and the path for each with show 1. 0, also when nothing
// matches or the directory is missing; 15 aborted by the user.
int16_t DeleteMatchingFiles(const char* wildcard, int16_t show);
// The same for the matches `keep` does not claim (it gets the match's path
// and name): those are left alone.
int16_t DeleteMatchingFilesExcept(const char* wildcard, int16_t show,
                                  const std::function<bool(const std::string&, const std::string&)>& keep);
// Deletes the folder's files of these names (relative to it), in that
// order, also hidden ones, showing "Deleting " and the path for each with
// show 1 and asking whether to abort between files after a key. 0; 15
// aborted by the user; kFileStayed when a file is still there after its
// delete, its path relative to the folder in `stayed`, which ends it.
constexpr int16_t kFileStayed = 12;
int16_t DeleteNamedFiles(const std::string& folder, const std::vector<std::string>& names, int16_t show,
                         std::string* stayed = nullptr);
// The two files hold the same bytes; false when either cannot be read. The
// sizes are compared first, so that a file of another size costs no read.
bool SameFileBytes(const std::string& a, const std::string& b);
// Makes every directory of the path (existing ones are fine), relative to
// the path's drive and the current directory unless it starts at a root.
// 0, or 3 when a level cannot be entered. The current drive and its
// directory are always the same afterwards.
int16_t MakeDirectoryPath(const char* path);
// Fills the table for C: to Z: from the drives DOS lets the program select:
// usable with their free bytes (held at 0x7FFFFFFF at most), a drive with 0
// free bytes not. The number of usable drives.
int16_t RefreshDriveTable();

// The progress box with its line and "Press any key to abort.", drawn into
// the canvas and shown at once.
void DrawProgressBox(const char* line);

// A directory is at the path (what is there at all: DosPathExists,
// game/flight/flightfile.h).
bool IsDirectory(const std::string& path);
// The folder's drive takes changes: a file of the copy's working name is
// made in it and removed again (one that stays is a copy's leftover, the
// demo's); a step the drive refused once is tried again.
bool FolderTakesChanges(const std::string& path);

// The path as an absolute DOS path: the drive letter in upper case (the
// current drive when it names none), "/" read as "\", a relative path
// taken from the drive's current directory, empty and "." components
// dropped and ".." taking away the component before it; the components
// keep their case. False when ".." climbs above the root or the drive is
// not a letter.
bool CanonicalDosPath(const char* path, std::string& out);
// The two canonical paths name the same file or directory (case does not
// matter).
bool SameDosPath(const std::string& a, const std::string& b);

// The record of what was made (see above).
void RecordMadeStart();
void RecordMadeStop();
void RecordMadeFile(const char* path);
// A file that records what was made (the pending marker): removed last, and
// only when everything else could be.
void RecordMadeRecord(const char* path);
// A pilot file that a copy of pilots (CopyPilots::KeepReadable) put the
// source's pilot in place of while the record was on: damaged, its bytes
// kept under `keptAs` ("<pilot>.BAD"); empty, `keptAs` empty. Removing
// what was made does not take these back. Full DOS paths, in the order
// replaced.
struct ReplacedPilot {
    std::string path;
    std::string keptAs;
};
std::vector<ReplacedPilot> ReplacedPilots();
// Removes a record (a marker file in a root) that records no install here
// (damaged, of a folder that is gone, a stopped write's copy), which an
// install clears or needs the name of. While the record of what was made
// is on, its bytes are kept first, so that an install the CD ended can put
// it back as it was, and a file under the name that cannot be read whole
// (up to kLargestKeptRecord bytes) is not removed; `aside`, when given, is
// the name it is written under before it takes its own when it is put
// back. Whether it is gone (true also when there was none).
constexpr int32_t kLargestKeptRecord = 1 << 20;
bool RemoveStaleRecord(const char* path, const char* aside = nullptr);
struct RemovedRecord {
    std::string path;
    std::string aside;  // empty: written in place
    std::string bytes;
};
std::vector<RemovedRecord> RemovedRecords();
// Writes each of the records back whose name is free again, as it was:
// those with an aside name written whole beside and then renamed, then the
// others in place, each tried twice. Whether every one is back (false also
// where a name is taken).
bool PutBackRecords(const std::vector<RemovedRecord>& records);
// Removes what the record holds (files first, then the directories deepest
// first, each only when empty, then the records) and empties it: true when
// all of it is gone.
bool RemoveMade();

// Puts the table and the record back as the program starts (tests call it
// first).
void ResetFileOpsState();
