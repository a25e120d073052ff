// What of a folder is the demo's, so that an uninstall deletes only that
// and an install never goes into a folder that holds anything else; and
// whether a folder is an install at all. The rule is stated here once;
// the comments at the functions below and in demofiles.cpp point to it.
//
// All of it is told with the demo's source folder (the CD's) readable:
// without it nothing is proven, and the callers ask for the CD first.
//
// The demo's files. In a proven folder (below): the files the game, its
// sound set-up and the installer write there (game/flight/installnames.h:
// a written name whatever the file holds, a pilot file under any name, an
// earlier save copy reading as a pilot's whole file, a damaged pilot set
// aside when the pilot file of its stem reads as one); every file under a
// name the source holds (an edited read-me, a damaged pilot) and a damaged
// pilot set aside for one of the source's pilots ("DEMO.BAD", whatever
// stands beside it; a directory of that name is not a file); the files
// byte-equal to the source's copies and the copy's leftovers; and its data
// directories with the files in them under the source's names and the
// leftovers. In any other folder only the files byte-equal to the source's
// copies are the demo's (the data directories' too, each directory only
// where such files are), with the copy's leftovers where the folder and
// its data directories hold nothing else (a copy that stopped). Whatever
// record names it, a folder of the user's keeps its options.cfg, its
// kalix.ini, its own pilot files, its own folders and every other file.
//
// The predicates, each answering its own question:
//
//   predicate                what it answers / requires                     callers
//   SourceReadable           the source's read-me opens and reads           EnsureSourceReadable, the proof,
//                                                                           FilesInPlace, Install's copy, Uninstall
//   NamedByRecord            a record in the installer's form (the marker   HoldsOnlyDemosFiles; StateOfRecord
//                            or the pending marker) names the folder        and Uninstall pass Named themselves
//   PilotInPlace,            the game reads a pilot there (the one judge,   a Named folder's pilot half, Install-
//   JudgePilotFile           the game's own reader takes it): the file,     FilesInPlace, Install's copy (a pilot
//   (game/flight/pilot.h)    else the copy of a save stopped between its    the game reads stays, a damaged one
//                            renames that the game reads in its place,      is kept as <pilot>.BAD), the game's
//                            holding both records                           load and saves
//   ClassifyInstallName,     whose a file under one of the demo's names     ClassifyFolder (each entry and an
//   ReadsAsPilotFile         is (installnames.h; a pilot file: one or two   unnamed folder's pilot half), the
//   (game/flight)            records, each reading as a pilot's record)     game's roster
//   ClassifyFolder .proven   the read-me byte-equal (or under a copy's      StateOfRecord, HoldsOnlyDemosFiles,
//                            leftover name) and a source pilot, or its      Uninstall
//                            save copy, ReadsAsPilotFile; in a Named
//                            folder either half, the pilot's PilotInPlace
//   ClassifyFolder .foreign  what is not the demo's (above)                 HoldsOnlyDemosFiles, Uninstall
//   InstallFilesInPlace      every source pilot PilotInPlace, the read-me   StateOfRecord (the start, PLAY, the
//                            byte-equal, the data directories' files,       set-up, the suggestion, 13), the
//                            no copy's old target set aside                 install's end, IsInstallFolder
//   StateOfRecord            what a record names: Install (in place),       marker.h, Install's check, Uninstall
//                            Unfinished (pending), Changed (proven, not
//                            in place), OnlyDemos, NoInstall, Gone, None
//   HoldsOnlyDemosFiles      nothing but the demo's files                   Install's check (8)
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
// Whether a record in the installer's form names the folder.
enum class FolderRecord : uint8_t { None, Named };
FolderRecord NamedByRecord(const std::string& folder);
// Whether telling a folder apart shows "Checking" and the path in the
// progress box for each file compared with the source.
enum class CheckProgress : uint8_t { Quiet, Shown };
// Tells the folder's entries apart (the demo's files, above).
FolderContents ClassifyFolder(const std::string& folder, const std::string& source, FolderRecord record,
                              CheckProgress progress = CheckProgress::Quiet);

// What a record (the marker, or the pending marker) names, told from the
// disk (the table above): Gone, an install in place, an unfinished install
// (a pending marker's folder that is empty, holds only the demo's files or
// files of the install's own set), the player's install Changed (which
// Install repairs and Uninstall removes), OnlyDemos, NoInstall; None
// without a line in the installer's form. Only an install counts for the
// marker; the pending marker counts while its folder is gone, an install or
// unfinished.
enum class RecordState : uint8_t { None, Gone, Install, Unfinished, Changed, OnlyDemos, NoInstall };
RecordState StateOfRecord(const std::string& path, bool pending);

// Every entry of the folder is the demo's (the table above; true for a
// folder that is missing or empty).
bool HoldsOnlyDemosFiles(const std::string& folder, const std::string& source);

// Every file an install of the kind puts into the folder is in place (the
// table above); `folders` is the number of data directories of the kind (0
// for Install Demo). Without the source readable, false.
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
// `keptUnlisted`, when given, is set where a data directory stayed that
// lists nothing on a drive that takes changes: it holds what DOS cannot
// list, and stays with it.
int16_t DeleteDemosFiles(const std::string& folder, const FolderContents& contents, int16_t show, bool dataOnly,
                         std::string* stayed = nullptr, bool* keptUnlisted = nullptr);
