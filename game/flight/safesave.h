// Crash-safe saving of the files kept in the install directory (the pilot
// file, options.cfg, foption.cfg, the high-score files): a name, the bytes
// and their count.
//
// A save never writes over the only whole copy of what it replaces. It
// writes the new bytes to the file's new copy (every write and the close
// checked), renames the file to its old copy, renames the new copy to the
// file's name and removes the old copy. The first rename is the moment the
// new bytes take over: before it the file is the valid copy and a new copy
// beside it is what is left of a save that did not get that far; after it
// the whole new copy is.
//
// The two copies belong to one file only: their names keep the file's stem
// and take an extension made of the first two letters of the file's own
// and 'N' (new) or 'O' (old): "DEMO.kpl" saves through "DEMO.KPN" and
// "DEMO.KPO", "foption.cfg" through "FOPTION.CFN" and "FOPTION.CFO",
// "train.hgh" through "TRAIN.HGN" and "TRAIN.HGO". Files of different kinds
// that share a stem (a pilot named FOPTION or TRAIN) never share a copy.
//
// A save that stopped between its two renames leaves no file, a whole new
// copy and the old one. Every read and every save first finishes such a
// save (FinishInterruptedSave): a new copy of exactly the file's size
// becomes the file and the old copy goes; without one (something cut the
// new copy short afterwards) the old copy becomes the file again. So the
// file is there again for whoever looks for it by its name, and no save
// begins by cutting the newest whole copy short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// `name` with its extension replaced ("DEMO.kpl", ".BAD" -> "DEMO.BAD").
std::string SaveCopyName(const char* name, const char* extension);
// The names of a save's new and old copies of `name` (above).
std::string NewCopyName(const char* name);
std::string OldCopyName(const char* name);

// Completes a save of `name` (`size` bytes) that stopped between its two
// renames, as far as the disk lets it. A file that is there, or a disk that
// cannot tell, is left as it is.
void FinishInterruptedSave(const char* name, size_t size);

// Which copy finishes a save that stopped between its renames: the whole
// new copy when there is one of ours, else the old copy when it is ours.
enum class FinishingCopy : uint8_t { None, Fresh, Old };
FinishingCopy CopyThatFinishesSave(bool freshIsOurs, bool oldIsOurs);

// The same from copies named and judged by the caller: the whole new copy
// `fresh` (when `freshIsOurs`) becomes the file, the old copy then going,
// else the old copy `old` (when `oldIsOurs`) does (CopyThatFinishesSave).
// Nothing when the file is there.
void FinishSaveFromCopies(const char* name, const std::string& fresh, bool freshIsOurs, const std::string& old,
                          bool oldIsOurs);

// The length of the install directory's file `name`; -1 when it is not
// there or cannot be opened.
int64_t InstallCopyLength(const char* name);

// Writes `size` bytes of `data` as the install-directory file `name`, the
// crash-safe way above: 1 written; 0 when a step failed, the disk then
// holding the file as it was (or, when the machine stopped after the new
// copy was whole, that copy for the next read to finish).
int16_t SaveInstallFile(const char* name, const void* data, size_t size);
