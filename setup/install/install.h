// Install and uninstall: what the menu's Install Demo and Uninstall Demo
// buttons do (and the handlers of the two install kinds that have no
// button in this edition). Each acts once per activation of its button.
//
// Results are message groups (0 success): 6 the marker cannot be written,
// 7 invalid path, 8 the path is another program's directory, 9 no match,
// a failed copy or not enough space, 11 aborted by the user, 12 uninstall
// path invalid, 13 an earlier installation elsewhere, 15 uninstall aborted,
// 16 reserved path, 17 install successful, 18 install options need the
// installer to run from the CD, 27 uninstall successful, 29 uninstalled
// with the folder kept for files the demo did not put there; and 30 and 31
// the CD could not be read, so nothing was installed or deleted, 32 the
// path holds no install (its record alone went), 33 a file of the demo's
// cannot be deleted and nothing was, 34 a file could not be deleted after
// others were, 36 and 37 the CD could not be read after the install had
// put the CD's pilot in place of a damaged pilot file (kept aside, over an
// older copy kept so) or an empty one, which stays so (33, 34, 36 and 37
// name the file: SetMessageSubject), 38 the CD could not be read and the
// drive did not let the install undo all it had done.
//
// What is the demo's is told by the CD's copies (demofiles.h), so Install
// and Uninstall make sure the CD can be read before they check, write or
// delete anything: while it cannot they ask for it, and when it stays out
// they end with nothing changed (30, 31). A CD read that fails during an
// install's copy asks for the CD too: RETRY goes on, FAIL takes back what
// the install copied (a reinstall's marker goes back in place, and the
// records of no install it cleared are written back) and ends with 30; a
// pilot file the game could not read that the CD's pilot had replaced
// already stays so, and is told instead (36, 37). Each step of that way
// back is checked (the marker's rename is tried twice, as at the install's
// end): where one still fails, the install is unfinished and says so (38),
// and Install Demo finishes it.
//
// The path the dialog returns is put into its canonical form at once
// (CanonicalDosPath: the drive letter in upper case, "\" between the
// directories, no empty, "." or ".." components); the marker records that
// form, and paths are compared without regard to case. The marker follows
// the files: an install writes the pending marker first (marker.h) and puts
// it in place as the marker once its last file is, so that only a finished
// install is recorded. An install that fails removes what it made (its
// files, its directories and the pending marker); an abort by the user, or
// a drive that stops taking changes, keeps what was copied with the pending
// marker. A later install into that folder fills it and clears what the
// stop left, keeping the pending marker until it is done, whatever stops
// it; an install elsewhere is refused while that folder exists; an
// uninstall removes the directory the marker records, or the one the
// pending marker records. A reinstall into the recorded folder turns the
// marker into the pending marker while it replaces files, and back when it
// ends with every file in place, so that a drive that stops on the way
// leaves an unfinished install.
//
// A marker is input from the disk and may name a folder of the user's: only
// a line in the installer's own form counts (IsMarkerLine), an install goes
// into the recorded or pending folder only while it holds nothing but the
// demo's, and an uninstall deletes only what is the demo's (demofiles.h),
// keeping the folder with anything else.
//
// The kinds: 1 Install Demo copies "*.KPL" and "READ.ME" into the path; 2
// Recommended Install makes the six data directories and copies the
// programs, fonts, data, palettes, pilots, read-me and the data
// directories' files, deletes cdrom.cfg and copies instrec.cfg to
// install.cfg; 3 Maximum Install also makes and fills ASTREAM and copies
// instmax.cfg. Pilot files (*.KPL) are copied only where the path has none
// of that name, so that a reinstall keeps the player's career.
#pragma once

#include <cstdint>
#include <string>

#include "setup/install/demofiles.h"
#include "setup/install/soundset.h"

struct XInputNode;

constexpr int16_t INSTALL_KIND_DEMO = 1;
constexpr int16_t INSTALL_KIND_RECOMMENDED = 2;
constexpr int16_t INSTALL_KIND_MAXIMUM = 3;
// The headings of the uninstall dialogs.
constexpr int16_t UNINSTALL_HEADING = 4;
constexpr int16_t MINIMUM_UNINSTALL_HEADING = 5;
// The message of an uninstall that kept the folder for files of the user's.
constexpr int16_t UNINSTALL_FOLDER_KEPT = 29;
constexpr int16_t INSTALL_NO_CD = 30;
constexpr int16_t UNINSTALL_NO_CD = 31;
constexpr int16_t UNINSTALL_NO_INSTALL_THERE = 32;
constexpr int16_t UNINSTALL_NOTHING_DELETED = 33;
constexpr int16_t UNINSTALL_UNFINISHED = 34;
// The start's word when the install lacks its sound configuration.
constexpr int16_t SOUND_SETUP_MISSING = 35;
// The CD could not be read after the install had put the CD's pilot in
// place of a damaged pilot file (its bytes kept as the subject) or of an
// empty one (the subject).
constexpr int16_t INSTALL_NO_CD_PILOT_KEPT = 36;
constexpr int16_t INSTALL_NO_CD_EMPTY_PILOT_REPLACED = 37;
// The CD could not be read, and the drive did not let the install undo
// all it had done: the install is unfinished.
constexpr int16_t INSTALL_NO_CD_UNFINISHED = 38;

// The CD prompt (CdPrompt, SetCdPrompt) is demofiles.h's.
// The longest install path: the game builds "<path>\kalix.ini" in 64
// characters.
constexpr size_t kLongestInstallPath = 53;
// A drive gets the marker only with more free bytes than these.
constexpr int32_t kMarkerDriveFreeBytes = 2048;

int16_t OnInstallDemo(XInputNode* node, int32_t frame);
int16_t OnRecommendedInstall(XInputNode* node, int32_t frame);
int16_t OnMaximumInstall(XInputNode* node, int32_t frame);
int16_t OnUninstallDemo(XInputNode* node, int32_t frame);

// Uninstall Demo's button looks for the CD first where it was not found
// (LookForCd), then runs UninstallDemo and ends as EndOfUninstall says.
// What the menu does after Uninstall Demo ended with `result`: the message
// group it shows (0 none) and whether it then activates Exit Install. A
// result other than 0 and 29 is shown as it is. After an uninstall that
// removed the install, an installer that runs from the hard disk shows 27
// (29 where the folder was kept) and ends; one that runs from the CD
// (looked for again as Install Demo looks for it, CheckRunningFromCd)
// shows 29 where the folder was kept, else nothing, and stays.
struct UninstallEnding {
    int16_t group = 0;
    bool exits = false;
};
UninstallEnding EndOfUninstall(int16_t result);

// Whether an install option can run from where the installer runs: 0 from
// the CD (looked for again when it was not found), and from a CD drive
// whose disc is out (the install then asks for the CD as it does whenever
// the CD is out); 18 from the hard disk.
int16_t CheckRunningFromCd();
// The install of a kind into the typed path after its dialog: the checks,
// the files, the sound set-up and the message. The message group shown, 17
// on success; 0 when the set-up's message or box said how it ended.
int16_t InstallAtPath(int16_t kind, const char* typed);
// The same without the message: its group (0 when the set-up's outcome is
// to be told in its place) and the set-up's outcome.
struct InstallOutcome {
    int16_t group = 0;
    SoundSetupOutcome setup = SOUND_SETUP_NO_INSTALL;
};
InstallOutcome InstallQuietly(int16_t kind, const char* typed);

// The path rules on a canonical path: 0, 7 (a name of more than 8
// characters between "\" and ".", a character after the drive that no DOS
// name holds, such as the ":" of a second drive, a blank or a wildcard, the
// root, or more than 53 characters),
// 16 (QEN.CD in a root), 13 (the marker, or the pending marker of an
// install that stopped, records another directory that still exists) or 8
// (an existing directory that holds anything and is not the recorded or the
// unfinished one, or that one holding anything not the demo's).
int16_t CheckInstallPath(const char* path);
// 9 when the path's drive has fewer free bytes than required, else 0.
int16_t CheckFreeSpace(int32_t required, const char* path);
// Makes the path's directories (7 when it cannot) and readies the pending
// marker where the marker is to go: the pending marker of an install into
// the path that stopped before its end is kept as it is; the marker that
// records the path becomes the pending marker until the reinstall ends
// (`reinstall` then true; 6 when it cannot be renamed); otherwise the
// pending marker is written on the first drive from C: with more than 2048
// bytes free when there is no marker (6 when none qualifies or it cannot be
// written whole), or on the marker's drive when it records another path. 0;
// `markerDrive` receives the pending marker's drive letter (upper case), 0
// when there is none.
int16_t PrepareInstallDirectory(const char* path, char* markerDrive, bool* reinstall = nullptr);
// Puts the pending marker of that drive in place as the marker, over one
// that records another path: 0, or 6. Nothing for drive 0.
int16_t PlaceInstallMarker(char drive);
// The install of a kind: 0 or a message group.
int16_t InstallDemoFiles(const char* path);
int16_t InstallRecommendedFiles(const char* path);
int16_t InstallMaximumFiles(const char* path);

// The path dialog with the heading, then UninstallPath; 15 after CANCEL.
int16_t UninstallDemo(int16_t heading);
// The minimum uninstall (heading 5): the same, keeping the directory, the
// pilot files and the marker. No menu item calls it in this edition.
int16_t MinimumUninstall(int16_t heading);
// Removes the installation at the typed path: 12 unless it is the
// directory the marker or the pending marker records (not a root, compared
// without case); 31 when the CD stays out; 32 when the marker records a
// folder that holds no install, or the pending marker one that holds
// nothing of the demo's (that record goes alone); 33 when a file of the
// demo's there is read-only (found before anything is deleted: the install
// stays whole and recorded), and when a record that was all there was to
// remove cannot be deleted (it is named); 34 when a file, the folder or a
// record could not be deleted after others were (the record stays, pending,
// so that the next uninstall finishes); 15 aborted by the user; 0 when the directory and its
// record are gone, also when the directory was gone already (minimum: the
// data directories and the program's files; 12 for a missing directory);
// 29 when the demo's files and the record are gone and the directory stays
// with the files that are not the demo's. The records of no install (a
// pending marker of another folder, the copies a stopped write of one left)
// go only with the record of the folder, once the demo's files are gone.
int16_t UninstallPath(const char* typed, int16_t minimum);
