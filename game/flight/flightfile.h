// The flight's file layer: opening with a few silent retries and then the
// disk-error box, reading with retries, writing, closing, the files of the
// install directory, and the fatal exit with a text of the string table.
//
// Every open fills a FlightFile of the caller's, and the reads, writes and
// the close take it, so that several files can be open at once. A file's
// name stays with it for the fatal report of a read that cannot complete.
//
// Retries:
//   open   4 tries; then, when the caller allows the box, the disk-error box:
//          R (or r) 4 more tries, F (or f) fatal text 1 with the file's name,
//          any other key the box again.
//   read   15 reads, each asking for the bytes still missing and appending
//          them at the end of what has arrived (the stream's error state is
//          cleared before each retry, so a short read loses nothing); then
//          the box: R 5 more reads, F fatal text 1 (ReadFileWithRetry) or a
//          0 result (ReadFileOrFail).
//
// Install-directory files: the path is the install drive letter, ":\", the
// install directory, "\" and the name (game/front/startenv.h). A name that
// is empty, holds a path separator, a colon or "..", or makes the path
// longer than kFlightPathSize - 1 characters counts as a missing file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/pc.h"

constexpr size_t kFlightPathSize = 128;
constexpr size_t kFatalMessageSize = 128;  // with its newline and terminator

struct FlightFile {
    pc::File* stream = nullptr;   // null while closed
    char name[kFlightPathSize] = {};
};

// The name of the file last opened (cut to kFlightPathSize - 1
// characters); the fatal report of a missing file prints it.
extern char FlightPathBuffer[kFlightPathSize];

// Opens `name` (relative to the current directory, the data directory)
// with a run-time mode ("rb", "wb"): 1 opened, 0 not.
int16_t OpenFileWithRetry(FlightFile& file, const char* name, const char* mode, int16_t prompt);
// Opens a file of the install directory once: 1 opened; 0 not, or the
// fatal exit when `must` is nonzero.
int16_t OpenFlightInstallFile(FlightFile& file, const char* name, const char* mode, int16_t must);
// Removes a file of the install directory; the result is not reported.
void DeleteFlightInstallFile(const char* name);
// Renames a file of the install directory (the new name must be free): 1
// renamed, 0 not.
int16_t RenameFlightInstallFile(const char* from, const char* to);
// Whether a file of the install directory is there: 1 yes, 0 no (or the
// name is refused), -1 when the disk cannot tell.
int16_t FlightInstallFileThere(const char* name);
// The same for any DOS path (a file or a directory): 1, 0 or -1.
int16_t DosPathThere(const std::string& path);
// Something is at the DOS path (DosPathThere answers 1).
bool DosPathExists(const std::string& path);
// The size of the file at the DOS path as its directory lists it (hidden,
// system and read-only files too); -1 when it is not there.
int64_t ListedFileSize(const std::string& path);
// The install path of a name into `path` (kFlightPathSize bytes); false
// when the name is refused, no install drive is known or the path is too
// long.
bool BuildFlightInstallPath(const char* name, char* path);
// Nonzero when the file had an error, closing it failed or it was not
// open. The file is closed afterwards.
int16_t CloseFileChecked(FlightFile& file);

// The length of an open file in bytes (the read position is kept); -1
// when it cannot be measured.
int64_t FlightFileLength(FlightFile& file);

// `count` once all elementSize x count bytes have arrived.
size_t ReadFileWithRetry(FlightFile& file, void* buffer, size_t elementSize, size_t count);
size_t ReadFileOrFail(FlightFile& file, void* buffer, size_t elementSize, size_t count);
// `count`, or 0 when fewer elements were written.
size_t WriteFileChecked(FlightFile& file, const void* buffer, size_t elementSize, size_t count);

// The disk-error box, drawn in the large flight font over the middle of the
// view: a frame of colour 249 around a black box with the texts of slots 17
// and 18. Waits for one key (unbuffered console read) and returns it. The
// screen rows under the box, the text state and FlightLoading are as they
// were afterwards; FlightLoading is 1 while the box shows.
char ShowDiskErrorPrompt();

// Ends the program with fatal text k (0 not enough memory; 1 a file missing,
// followed by FlightPathBuffer and a newline) through FatalExit. Any other
// k is taken as 0. Text and name are cut so that the message, its newline
// and terminator fit kFatalMessageSize bytes; the name keeps up to half of
// that room whatever the text's length.
[[noreturn]] void FatalFlightError(uint8_t k);

// Puts the path buffer back as the program starts (tests call it first).
void ResetFlightFileState();
