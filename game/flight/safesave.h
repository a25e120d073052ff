// Crash-safe saving of the files the flight keeps in the install directory
// (the pilot file, options.cfg): a name, the bytes and their count.
//
// A save never writes over the only whole copy of what it replaces. It
// writes the new bytes to "<stem>.NEW" (every write and the close checked),
// renames the file to "<stem>.OLD", renames .NEW to the file's name and
// removes .OLD. The first rename is the moment the new bytes take over:
// before it the file is the valid copy and a .NEW beside it is what is left
// of a save that did not get that far; after it the whole .NEW is.
//
// A save that stopped between its two renames leaves no file, a whole .NEW
// and the .OLD. Every read and every save first finishes such a save
// (FinishInterruptedSave): a .NEW of exactly the file's size becomes the
// file and the .OLD goes; without one (something cut the .NEW short
// afterwards) the .OLD becomes the file again. So the file is there again
// for whoever looks for it by its name, and no save begins by cutting the
// newest whole copy short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The name of a save's copy: `name` with its extension replaced
// ("DEMO.kpl", ".NEW" -> "DEMO.NEW").
std::string SaveCopyName(const char* name, const char* extension);

// Completes a save of `name` (`size` bytes) that stopped between its two
// renames, as far as the disk lets it. A file that is there, or a disk that
// cannot tell, is left as it is.
void FinishInterruptedSave(const char* name, size_t size);

// Writes `size` bytes of `data` as the install-directory file `name`, the
// crash-safe way above: 1 written; 0 when a step failed, the disk then
// holding the file as it was (or, when the machine stopped after the new
// copy was whole, that copy for the next read to finish).
int16_t SaveInstallFile(const char* name, const void* data, size_t size);
