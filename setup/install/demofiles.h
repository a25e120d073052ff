// What of a folder is the demo's, so that an uninstall deletes only that
// and an install never goes into a folder that holds anything else.
//
// A file of the folder is the demo's when it is byte-equal to the copy of
// the same name in the demo's source folder (the CD's), when it is a pilot
// file that reads as a pilot's records (or a side copy a pilot save or the
// pilot screen leaves: .KPN, .KPO, .BAD of such a pilot, a .NEW or .OLD
// that reads as one), or when it is one of the files the installer, the
// sound set-up and the game write there (install.cfg and cdrom.cfg, the
// configurations of the install kinds, the copy's leftovers
// ORVINST.$$$ and ORVINST.$$B, kalix.ini with its copies KALIX.INN and
// KALIX.INO, options.cfg, foption.cfg, the high-score files *.hgh, their
// save copies, __temp__.kpl, the screenshots screen*.pcx). Those written
// files count only in a folder that shows it is an install: one that holds
// a pilot file, a file equal to the source's copy, a copy's leftover or a
// data directory with the source's copies.
// A subfolder is the demo's when it is one of the data directories of the
// large install kinds and holds only files equal to the source's copies in
// the directory of its name (or a copy's leftovers).
#pragma once

#include <cstdint>
#include <string>

// The data directories of the install kinds 2 and 3 (ASTREAM only for 3),
// in the order in which they are filled and emptied.
constexpr const char* kDataFolders[] = {"RESOURCE", "MISSION", "CP320", "CP640", "RES320", "RES640", "ASTREAM"};
constexpr int kRecommendedFolders = 6;
constexpr int kAllFolders = 7;

// Where the demo's files come from for an install or uninstall of the
// canonical path: the current directory (the installer's folder on the
// CD; also when no CD was found), or the CD's demo folder when the
// installer runs from the hard disk or from that very folder; with a
// trailing "\". Empty when neither is known.
std::string DemoSourceFolder(const std::string& folder);
// Every entry of the folder is the demo's (true for a folder that is
// missing or empty).
bool HoldsOnlyDemosFiles(const std::string& folder, const std::string& source);
// The folder's file of that name is the demo's.
bool IsDemosFile(const std::string& folder, const std::string& name, const std::string& source);
// Some entry of the folder is the demo's.
bool HoldsAnyDemosFile(const std::string& folder, const std::string& source);
// Deletes the demo's files of the folder's data directories (and each
// directory when it is then empty) and, unless `dataOnly`, of the folder;
// "Deleting" and the path in the progress box with show 1. The files that
// show the folder to be an install go last, and a file that cannot be
// deleted ends it there. 0; 15 when the user aborted; kDemosFileStayed
// when a file of the demo's stayed.
constexpr int16_t kDemosFileStayed = 12;
int16_t DeleteDemosFiles(const std::string& folder, const std::string& source, int16_t show, bool dataOnly);
