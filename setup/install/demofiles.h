// What of a folder is the demo's, so that an uninstall deletes only that
// and an install never goes into a folder that holds anything else; and
// whether a folder is an install at all.
//
// All of it is told with the demo's source folder (the CD's) readable:
// without it nothing is proven, and the callers ask for the CD first.
//
// A folder proves to hold the install's own file set when the source's
// read-me is there byte-equal (or, while the read-me's name is missing,
// under a copy's leftover name: a copy stopped between its renames) and a
// pilot file of one of the source's pilot names, or one of that pilot's
// save copies, reads as a pilot file: a whole install, its record lost or
// not, and every state a stop of the game's writers or of the installer's
// copy leaves in it. In a folder that a record in the installer's form
// names (the marker or the pending marker), either of the two proves it:
// the player's install whose read-me or pilot was deleted or changed. In a
// proven folder the demo's files are the ones the game, its sound set-up
// and the installer write there (game/flight/installnames.h): a written
// name whatever the file holds, a pilot file under any name, an earlier
// save copy reading as a pilot's whole file, a damaged pilot set aside when
// the pilot file of its stem reads as one; every file under a name the
// source holds (an edited read-me); the files byte-equal to the source's
// copies and the copy's leftovers; and its data directories with the files
// in them under the source's names and the leftovers. In any other folder
// only the files byte-equal to the source's copies are the demo's (the
// data directories' too, each directory only where such files are), with
// the copy's leftovers where the folder and its data directories hold
// nothing else (a copy that stopped): a folder of the user's keeps its
// options.cfg, its kalix.ini, its own pilot files and its own folders,
// whichever record names it.
//
// The predicates, each answering its own question:
//
//   predicate              requires                                   callers
//   ClassifyFolder .proven the read-me and a pilot (a recorded        StateOfRecord, Install's check,
//                          folder: either), told with the source      Uninstall
//   InstallFilesInPlace    every source pilot in place (the file, or  StateOfRecord (the start, PLAY,
//                          the save copy the game reads in its        the set-up, the suggestion, 13),
//                          place, reading as a pilot file) and the    the install's end
//                          read-me byte-equal
//   StateOfRecord          what a record names: Install (in place),   marker.h, Install, Uninstall
//                          Unfinished (pending), Changed (proven,
//                          not in place), OnlyDemos, NoInstall
//   HoldsOnlyDemosFiles    nothing but the demo's files (above)       Install's check (8)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The read-me the install copies from the CD, which the menu shows and the
// install's own file set holds.
constexpr const char* kReadMeFileName = "READ.ME";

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
// The source folder can be read: its read-me opens and reads.
bool SourceReadable(const std::string& source);
// Asked while the source cannot be read: true to look again, false to give
// up. The installer's own asks with the game's "Please reinsert" box, RETRY
// or FAIL; tests put theirs in place (null puts the box back).
using CdPrompt = bool (*)();
void SetCdPrompt(CdPrompt prompt);
// The source can be read, after asking for the CD while it cannot: false
// when the player gave up (or no source is known).
bool EnsureSourceReadable(const std::string& source);

// What a folder holds, told apart once (the names relative to the folder,
// "RESOURCE\X.DAT" for a data directory's file, upper case as listed).
struct FolderContents {
    std::vector<std::string> written;   // the demo's by the proof alone: deleted first
    std::vector<std::string> data;      // the data directories' files
    std::vector<std::string> shown;     // leftovers, the source's copies, then the proof: deleted last
    std::vector<std::string> foreign;   // anything else (a folder with a trailing "\")
    std::vector<std::string> dataFolders;  // the data directories that are the demo's
    bool proven = false;       // the folder holds the install's own file set
    bool installsOwn = false;  // proven, or a file equal to the source's copy is there
    bool anyDemos() const { return !written.empty() || !data.empty() || !shown.empty() || !dataFolders.empty(); }
};
// A record in the installer's form, the marker or the pending marker,
// names the folder.
bool NamedByRecord(const std::string& folder);
// Tells the folder's entries apart (`recorded`: a record names the folder);
// with show 1 the progress box says "Checking" and the path for each file
// compared with the source.
FolderContents ClassifyFolder(const std::string& folder, const std::string& source, bool recorded,
                              int16_t show = 0);

// What a record (the marker, or the pending marker) names, told from the
// disk: no record (no line in the installer's form), a folder that is gone,
// an install in place, an unfinished install (a pending marker's folder
// that is empty, holds only the demo's files or holds files of the
// install's own set), the player's install changed (a marker's folder
// proven to be the install's but not in place: its read-me or pilot
// deleted or changed, which Install repairs and Uninstall removes), a
// folder that holds the demo's files and nothing else but is not proven,
// or a folder that is no install at all. Only an install counts for the
// marker; the pending marker counts while its folder is gone, an install or
// unfinished.
enum class RecordState : uint8_t { None, Gone, Install, Unfinished, Changed, OnlyDemos, NoInstall };
RecordState StateOfRecord(const std::string& path, bool pending);

// Every entry of the folder is the demo's (true for a folder that is
// missing or empty), a record naming it or not.
bool HoldsOnlyDemosFiles(const std::string& folder, const std::string& source);

// Every file an install of the kind puts into the folder is there (the
// source's pilot files reading as pilot files, the read-me and, with data
// directories, the programs' files equal to the source's when the source can
// be read, else present), and no old file a copy set aside is left out of
// place. `folders` is the number of data directories of the kind (0 for
// Install Demo).
// Without the source readable, false.
bool InstallFilesInPlace(const std::string& path, int folders);
// The same, where the source out (or taken out meanwhile) leaves the files'
// being there to tell with `presenceWithoutSource`: for an install that was
// proven whole before a copy that puts back whatever it cannot replace.
bool FilesInPlace(const std::string& path, int folders, bool presenceWithoutSource);
// The folder exists and holds an install in place.
bool IsInstallFolder(const std::string& path);

// The first of the demo's files of the contents that cannot be deleted
// (read-only), relative to the folder; empty when every one can.
std::string FirstUndeletableFile(const std::string& folder, const FolderContents& contents);

// Deletes the demo's files of the contents, the written ones first, then the
// data directories' (each directory when it is then empty), then the ones
// that show the folder to be an install, so that what is left still shows
// it; "Deleting" and the path in the progress box with show 1. `dataOnly`
// deletes only the data directories'. 0; 15 when the user aborted;
// kFileStayed (fileops.h) when a file stayed, its path in `stayed`, which ends it.
int16_t DeleteDemosFiles(const std::string& folder, const FolderContents& contents, int16_t show, bool dataOnly,
                         std::string* stayed = nullptr);
