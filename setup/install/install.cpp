#include "setup/install/install.h"

#include <cstring>
#include <vector>

#include "game/flight/flightfile.h"
#include "game/flight/installnames.h"
#include "game/front/startenv.h"
#include "lib/present/xcursor.h"
#include "lib/present/xinpattr.h"
#include "pc/pc.h"
#include "setup/install/demofiles.h"
#include "setup/install/dialog.h"
#include "setup/install/fileops.h"
#include "setup/install/instmenu.h"
#include "setup/install/marker.h"
#include "setup/install/pathdlg.h"
#include "setup/install/soundset.h"

namespace {

// Message groups.
constexpr int16_t kMarkerFailed = 6;
constexpr int16_t kInvalidPath = 7;
constexpr int16_t kForeignDirectory = 8;
constexpr int16_t kCopyFailed = 9;
constexpr int16_t kUninstallInvalid = 12;
constexpr int16_t kEarlierInstall = 13;
constexpr int16_t kUninstallAborted = 15;
constexpr int16_t kReservedPath = 16;
constexpr int16_t kInstallDone = 17;
constexpr int16_t kNotFromCd = 18;
constexpr int16_t kUninstallDone = 27;
constexpr int16_t kFolderKept = UNINSTALL_FOLDER_KEPT;
constexpr int16_t kInstallNoCd = INSTALL_NO_CD;
constexpr int16_t kUninstallNoCd = UNINSTALL_NO_CD;
constexpr int16_t kNoInstallThere = UNINSTALL_NO_INSTALL_THERE;
constexpr int16_t kNothingDeleted = UNINSTALL_NOTHING_DELETED;
constexpr int16_t kUninstallUnfinished = UNINSTALL_UNFINISHED;

// DOS's answer for a drive whose medium is out.
constexpr unsigned kDriveNotReady = 21;

// The longest run of characters between "\" and ".".
constexpr int kLongestName = 8;

// What kinds 2 and 3 copy into the install directory.
constexpr const char* kProgramFiles[] = {"*.exe", "*.fnt", "*.dat", "*.pac", "*.kpl", kReadMeFileName};
// What the minimum uninstall deletes from it besides the data directories:
// the programs' files by extension and these names.
constexpr const char* kMinimumExtensions[] = {"EXE", "FNT", "DAT", "PAC"};
constexpr const char* kMinimumNames[] = {"CDROM.CFG", "INSTALL.CFG", kReadMeFileName};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsPilotWildcard(const char* wildcard) {
    const size_t length = std::strlen(wildcard);
    return length >= 4 && Lower(wildcard[length - 3]) == 'k' && Lower(wildcard[length - 2]) == 'p' &&
           Lower(wildcard[length - 1]) == 'l' && wildcard[length - 4] == '.';
}

bool IsMinimumFile(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) c = Upper(c);
    for (const char* exact : kMinimumNames)
        if (upper == exact) return true;
    const size_t dot = upper.rfind('.');
    if (dot == std::string::npos) return false;
    for (const char* extension : kMinimumExtensions)
        if (upper.compare(dot + 1, std::string::npos, extension) == 0) return true;
    return false;
}

// The directory holds any entry (hidden ones, files or directories).
bool HoldsAnything(const std::string& path) {
    pc::FindData find{};
    const std::string pattern = path + "\\*.*";
    bool found = false;
    for (unsigned r = pc::dosFindFirst(pattern.c_str(), pc::A_HIDDEN | pc::A_SYSTEM | pc::A_SUBDIR, &find); r == 0;
         r = pc::dosFindNext(&find)) {
        if (std::strcmp(find.name, ".") != 0 && std::strcmp(find.name, "..") != 0) {
            found = true;
            break;
        }
    }
    pc::dosFindClose(&find);
    return found;
}

// The directory lists a file, in it or in a directory below it: a
// directory that lists nothing (it may hold what DOS cannot list) does not
// count.
bool ListsAFile(const std::string& path) {
    pc::FindData find{};
    const std::string pattern = path + "\\*.*";
    std::vector<std::string> directories;
    bool found = false;
    for (unsigned r = pc::dosFindFirst(pattern.c_str(), pc::A_HIDDEN | pc::A_SYSTEM | pc::A_SUBDIR, &find);
         r == 0 && !found; r = pc::dosFindNext(&find)) {
        if (std::strcmp(find.name, ".") == 0 || std::strcmp(find.name, "..") == 0) continue;
        if ((find.attrib & pc::A_SUBDIR) != 0) directories.push_back(path + "\\" + find.name);
        else found = true;
    }
    pc::dosFindClose(&find);
    for (const std::string& directory : directories)
        if (!found) found = ListsAFile(directory);
    return found;
}

// The path the marker records, in canonical form; empty when there is no
// marker or its line is not a path.
std::string RecordedPath() {
    char line[kMarkerLineSize];
    ReadInstallMarker(line);
    std::string recorded;
    if (line[0] == 0 || !CanonicalDosPath(line, recorded)) return std::string();
    return recorded;
}

std::string MarkerPath(char letter) { return std::string(1, Upper(letter)) + ":\\" + kInstallMarkerFile; }
std::string PendingMarkerPath(char letter) { return std::string(1, Upper(letter)) + ":\\" + kPendingMarkerFile; }
std::string NewPendingMarkerPath(char letter) {
    return std::string(1, Upper(letter)) + ":\\" + kNewPendingMarkerFile;
}

// The path the pending marker records, in canonical form; empty when there
// is none.
std::string PendingPath() {
    char line[kMarkerLineSize];
    ReadPendingMarker(line);
    std::string pending;
    if (line[0] == 0 || !CanonicalDosPath(line, pending)) return std::string();
    return pending;
}

// An install into the path stopped before its end: the pending marker
// records it.
bool IsUnfinishedInstall(const std::string& path) {
    const std::string pending = PendingPath();
    return !pending.empty() && SameDosPath(pending, path);
}

// Where an install's pending marker is, and whether it was the marker of
// the folder being installed again.
struct PreparedMarker {
    char drive = 0;
    bool reinstall = false;
};

// The pending marker in the root of the drive with the path as its only
// line, written whole beside it and then renamed, so that a stop leaves it
// whole or not at all: 0, or 6 with nothing left. A file under the name it
// is written beside that could not be cleared stays as it is (6).
int16_t WritePendingMarker(char letter, const char* path) {
    const std::string marker = PendingMarkerPath(letter);
    const std::string fresh = NewPendingMarkerPath(letter);
    if (DosPathExists(fresh)) return kMarkerFailed;
    pc::File* file = pc::fopen(fresh.c_str(), "wb");
    if (file == nullptr) return kMarkerFailed;
    const size_t length = std::strlen(path);
    bool written = pc::fwrite(path, 1, length, file) == length;
    if (pc::fclose(file) != 0) written = false;
    // One that is no record (damaged, or of a folder that is gone) makes room.
    if (written) RemoveStaleRecord(marker.c_str(), fresh.c_str());
    if (!written || pc::rename(fresh.c_str(), marker.c_str()) != 0) {
        pc::remove(fresh.c_str());
        return kMarkerFailed;
    }
    RecordMadeRecord(marker.c_str());
    return 0;
}

// No root holds a copy of the pending marker that a stop left before its
// rename: it never recorded anything (the pending marker is in place before
// the install makes its first folder).
void ClearNewPendingMarkers() {
    unsigned current = 0, drives = 0;
    pc::dosGetDrive(&current);
    pc::dosSetDrive(current, &drives);
    for (unsigned drive = 2; drive < drives && drive < 26; ++drive) {
        const std::string fresh = NewPendingMarkerPath(static_cast<char>('A' + drive));
        unsigned attributes = 0;
        if (pc::dosGetFileAttr(fresh.c_str(), &attributes) == 0) RemoveStaleRecord(fresh.c_str());
    }
}

// Copies the matches of the wildcard from the demo's source as
// CopyMatchingFiles does; a copy that failed because the source cannot be
// read any more asks for the CD: RETRY copies again (a pilot file copied
// already is kept), FAIL ends with 30.
int16_t CopyFromSource(const char* wildcard, const char* destination, const std::string& path,
                       CopyPilots pilots = CopyPilots::Replace) {
    const std::string source = DemoSourceFolder(path);
    for (;;) {
        const int16_t result = CopyMatchingFiles(wildcard, destination, 1, pilots);
        if (result != kCopyFailed || SourceReadable(source)) return result;
        if (!EnsureSourceReadable(source)) return kInstallNoCd;
    }
}

// What a copy that stopped half-way left in a folder: its temporary file
// and the old target it set aside.
void ClearCopyLeftovers(const std::string& folder) {
    for (const char* name : {kCopyTemporaryName, kCopyAsideName}) pc::remove((folder + "\\" + name).c_str());
}

// The pending marker of an install into the path (PrepareInstallDirectory).
int16_t ReadyPendingMarker(const char* path, char* markerDrive, bool* reinstall) {
    // An install into this folder that stopped before its end: its pending
    // marker is the only record of the folder and stays as it is until this
    // install puts it in place.
    const char pending = FindPendingMarker();
    if (pending != 0 && IsUnfinishedInstall(path)) {
        *markerDrive = Upper(pending);
        return 0;
    }
    char letter = FindInstallMarker();
    if (letter != 0) {
        if (SameDosPath(RecordedPath(), path)) {
            // A reinstall: the marker is pending while files are replaced,
            // so that a stop on the way leaves an unfinished install rather
            // than one that is offered to play. A pending marker of a folder
            // that is gone makes room.
            // Where the pending marker's name is taken by something no
            // marker replaces (a directory of the user's), the marker stays
            // as it is: files are replaced whole, one by one.
            if (MarkerNameTaken(static_cast<unsigned>(Upper(letter) - 'A'))) return 0;
            if (pending != 0)
                RemoveStaleRecord(PendingMarkerPath(pending).c_str(), NewPendingMarkerPath(pending).c_str());
            if (pc::rename(MarkerPath(letter).c_str(), PendingMarkerPath(letter).c_str()) != 0) return kMarkerFailed;
            *markerDrive = Upper(letter);
            if (reinstall != nullptr) *reinstall = true;
            return 0;
        }
        // A marker that records another path (one deleted by hand, or no
        // install at all) is replaced on its drive, so that the game and
        // the set-up find this one; on a drive whose root holds a name of
        // the markers that no marker can replace, the new one goes elsewhere
        // and the old one with the install's stale records.
        if (MarkerNameTaken(static_cast<unsigned>(Upper(letter) - 'A'))) letter = 0;
    }
    if (letter == 0) {
        // The first drive with room whose root has no marker's name that the
        // marker could not replace (a directory, a read-only file).
        RefreshDriveTable();
        for (int16_t d = 2; d < 26 && letter == 0; ++d) {
            if (DriveSpace.usable[d] != 0 && DriveSpace.freeBytes[d] > kMarkerDriveFreeBytes &&
                !MarkerNameTaken(static_cast<unsigned>(d)))
                letter = static_cast<char>('A' + d);
        }
        if (letter == 0) return kMarkerFailed;
    }
    // A pending marker that is no record here (damaged, or of a folder that
    // is gone) goes.
    if (pending != 0 && Upper(pending) != Upper(letter))
        RemoveStaleRecord(PendingMarkerPath(pending).c_str(), NewPendingMarkerPath(pending).c_str());
    const int16_t result = WritePendingMarker(letter, path);
    if (result == 0) *markerDrive = Upper(letter);
    return result;
}

// What a copy that stopped half-way left is still in the folder or one of
// its first `folders` data directories.
bool CopyLeftoversStay(const std::string& path, int folders) {
    for (int k = -1; k < folders; ++k) {
        const std::string folder = k < 0 ? path : path + "\\" + kDataFolders[k];
        for (const char* name : {kCopyTemporaryName, kCopyAsideName}) {
            unsigned attributes = 0;
            if (pc::dosGetFileAttr((folder + "\\" + name).c_str(), &attributes) == 0) return true;
        }
    }
    return false;
}

// Ends an install: when its files are in place the marker follows them (a
// rename refused once is tried again), and what an earlier install into the
// folder left when it stopped goes (the folder's and those of its first
// `folders` data directories); a failure removes what the install made. An
// abort keeps the pending marker, so that the uninstall finds the folder. A
// reinstall that stopped short gets its marker back only when every file it
// replaced went back into place (each copy puts back the target it
// replaced, as far as the drive lets it); otherwise the marker stays
// pending, an unfinished install. After the CD stayed out each step back is
// checked: one that still fails leaves the install unfinished (38).
int16_t FinishInstall(int16_t result, const std::string& path, const PreparedMarker& marker, int folders) {
    // The marker's rename, tried again once when the drive refused it.
    const auto placeMarker = [&] {
        return PlaceInstallMarker(marker.drive) == 0 || PlaceInstallMarker(marker.drive) == 0 ? 0 : kMarkerFailed;
    };
    if (result == 0) result = placeMarker();
    const std::vector<ReplacedPilot> replaced = ReplacedPilots();
    const std::vector<RemovedRecord> removed = RemovedRecords();
    RecordMadeStop();
    bool undone = true;
    // The CD that stayed out takes back what this install copied, as a
    // failure does.
    if (result == kMarkerFailed || result == kInvalidPath || result == kCopyFailed || result == kInstallNoCd)
        undone = RemoveMade();
    // The install was whole before, and a copy puts back what it could not
    // replace: with the CD out the files' being there tells. The CD that
    // stayed out left every file whole, as it was or as the CD's: the
    // record goes back to what it was too.
    if (result != 0 && marker.reinstall && (result == kInstallNoCd || FilesInPlace(path, folders, true)) &&
        placeMarker() != 0)
        undone = false;
    // And so do the records that held no install, which it cleared.
    if (result == kInstallNoCd && !PutBackRecords(removed)) undone = false;
    if (result == kInstallNoCd && !undone) return INSTALL_NO_CD_UNFINISHED;
    if (result == kInstallNoCd && !replaced.empty()) {
        // What cannot be taken back is told: the pilot the CD's replaced
        // (the CD holds one).
        const ReplacedPilot& pilot = replaced.back();
        const bool kept = !pilot.keptAs.empty();
        SetMessageSubject((kept ? pilot.keptAs : pilot.path).c_str());
        result = kept ? INSTALL_NO_CD_PILOT_KEPT : INSTALL_NO_CD_EMPTY_PILOT_REPLACED;
    }
    if (result == 0) {
        ClearCopyLeftovers(path);
        for (int k = 0; k < folders; ++k) ClearCopyLeftovers(path + "\\" + kDataFolders[k]);
        ClearStaleRecords(path.c_str());
        // A leftover the drive would not let go keeps the install from being
        // whole: not a success, and the next install into the folder
        // finishes it.
        if (CopyLeftoversStay(path, folders)) result = kCopyFailed;
    }
    return result;
}

// Kinds 2 and 3.
int16_t InstallFullFiles(const char* path, bool maximum) {
    RecordMadeStart();
    PreparedMarker marker;
    int16_t result = PrepareInstallDirectory(path, &marker.drive, &marker.reinstall);
    const std::string base = path;
    const int folders = maximum ? kAllFolders : kRecommendedFolders;
    if (result == 0) {
        for (int k = 0; k < folders; ++k) MakeDirectoryPath((base + "\\" + kDataFolders[k]).c_str());
        for (const char* wildcard : kProgramFiles) {
            result = CopyFromSource(wildcard, path, base,
                                    IsPilotWildcard(wildcard) ? CopyPilots::KeepReadable : CopyPilots::Replace);
            if (result != 0) break;
        }
    }
    if (result == 0) {
        DeleteMatchingFiles((base + "\\cdrom.cfg").c_str(), 0);
        result = CopyFromSource(maximum ? "instmax.cfg" : "instrec.cfg", (base + "\\install.cfg").c_str(), base);
    }
    for (int k = 0; k < folders && result == 0; ++k) {
        const std::string source = std::string(kDataFolders[k]) + "\\*.*";
        result = CopyFromSource(source.c_str(), (base + "\\" + kDataFolders[k]).c_str(), base);
    }
    return FinishInstall(result, base, marker, folders);
}

// The current drive is a CD drive without its disc: the installer runs
// from the CD, which was taken out.
bool CurrentDriveLacksItsDisc() {
    unsigned drive = 0;
    pc::dosGetDrive(&drive);
    if (drive == 0 || !IsCdDrive(static_cast<uint16_t>(drive - 1))) return false;
    pc::FindData find{};
    const std::string root = std::string(1, static_cast<char>('A' + drive - 1)) + ":\\*.*";
    const unsigned result = pc::dosFindFirst(root.c_str(), pc::A_SUBDIR, &find);
    pc::dosFindClose(&find);
    return result == kDriveNotReady;
}

// The install of a kind from its menu item: the path dialog, then the rest.
void RunInstall(int16_t kind) {
    if (const int16_t group = CheckRunningFromCd()) {
        ShowMessageGroup(group);
        return;
    }
    std::string typed;
    if (RunPathDialog(typed, nullptr, kind) != 1) return;
    InstallAtPath(kind, typed.c_str());
}

// The names of the files in the folder and its data directories, in the
// order found.
std::vector<std::string> FilesOf(const std::string& folder) {
    std::vector<std::string> names, directories = {std::string()};
    for (const char* data : kDataFolders) directories.push_back(data);
    for (const std::string& directory : directories) {
        const std::string from = directory.empty() ? folder : folder + "\\" + directory;
        pc::FindData find{};
        for (unsigned r = pc::dosFindFirst((from + "\\*.*").c_str(), pc::A_NORMAL, &find); r == 0;
             r = pc::dosFindNext(&find))
            names.push_back(directory + "\\" + find.name);
        pc::dosFindClose(&find);
    }
    return names;
}

// The parent of a canonical path ("C:\A" for "C:\A\B", "C:\" for "C:\A").
std::string ParentOf(const std::string& path) {
    const size_t cut = path.find_last_of('\\');
    return cut <= 2 ? path.substr(0, 3) : path.substr(0, cut);
}

// Removes the directory: the current directory of its drive moves to its
// parent meanwhile, and comes back when it still exists.
void RemoveDirectory(const std::string& path) {
    const unsigned drive = static_cast<unsigned>(path[0] - 'A' + 1);
    char remembered[64] = "";
    const bool known = pc::dosGetCurDir(drive, remembered) == 0;
    pc::chdir(ParentOf(path).c_str());
    pc::rmdir(path.c_str());
    if (known) pc::chdir((path.substr(0, 3) + remembered).c_str());
}

}  // namespace

// ---------------------------------------------------------------- the menu's items

int16_t OnInstallDemo(XInputNode* node, int32_t frame) {
    (void)frame;
    if (XInpAttrTakeActivated(node) != 0) RunInstall(INSTALL_KIND_DEMO);
    return 1;
}

int16_t OnRecommendedInstall(XInputNode* node, int32_t frame) {
    (void)frame;
    if (XInpAttrTakeActivated(node) != 0) RunInstall(INSTALL_KIND_RECOMMENDED);
    return 1;
}

int16_t OnMaximumInstall(XInputNode* node, int32_t frame) {
    (void)frame;
    if (XInpAttrTakeActivated(node) != 0) RunInstall(INSTALL_KIND_MAXIMUM);
    return 1;
}

int16_t OnUninstallDemo(XInputNode* node, int32_t frame) {
    (void)frame;
    if (XInpAttrTakeActivated(node) == 0) return 1;
    // The CD may have come back since it was last looked for (FAIL at the
    // start's prompt): found, what could not be read from it is read
    // before the dialog, as Install Demo does.
    if (RunningFromCd == 0) LookForCd();
    const int16_t result = UninstallDemo(UNINSTALL_HEADING);
    if (XCursorIsVisible() == 0) XCursorShow();
    const UninstallEnding ending = EndOfUninstall(result);
    if (ending.group != 0) ShowMessageGroup(ending.group);
    if (ending.exits) ActivateMenuItem(INST_MENU_EXIT_INSTALL);
    return 1;
}

UninstallEnding EndOfUninstall(int16_t result) {
    if (result != 0 && result != kFolderKept) return {result, false};
    // The CD may have come back since it was last looked for (FAIL at the
    // start's prompt): the installer that runs from it stays.
    const bool fromHardDisk = CheckRunningFromCd() != 0;
    if (result == kFolderKept) return {kFolderKept, fromHardDisk};
    return {fromHardDisk ? kUninstallDone : int16_t{0}, fromHardDisk};
}

// ---------------------------------------------------------------- checks and steps

int16_t CheckRunningFromCd() {
    // The CD may have come back since it was last looked for.
    if (RunningFromCd == 0) LookForCd();
    return RunningFromCd != 0 || CurrentDriveLacksItsDisc() ? 0 : kNotFromCd;
}

int16_t InstallAtPath(int16_t kind, const char* typed) {
    const InstallOutcome outcome = InstallQuietly(kind, typed);
    // A set-up that did not finish says so in place of the success.
    if (outcome.group != 0) ShowMessageGroup(outcome.group);
    else TellSoundSetupOutcome(outcome.setup);
    return outcome.group;
}

InstallOutcome InstallQuietly(int16_t kind, const char* typed) {
    InstallOutcome outcome;
    std::string path;
    int16_t result = CanonicalDosPath(typed, path) ? 0 : kInvalidPath;
    // What is the demo's is told by the CD's copies: nothing is checked,
    // written or deleted without them.
    if (result == 0 && !EnsureSourceReadable(DemoSourceFolder(path))) result = kInstallNoCd;
    if (result == 0) result = CheckInstallPath(path.c_str());
    // The CD taken out while the folder was checked: asked for again, and
    // the check made again with it.
    while (result != kInvalidPath && result != kInstallNoCd && !SourceReadable(DemoSourceFolder(path))) {
        result = EnsureSourceReadable(DemoSourceFolder(path)) ? CheckInstallPath(path.c_str()) : kInstallNoCd;
    }
    if (result == 0) result = CheckFreeSpace(InstallRequirement[kind], path.c_str());
    if (result != 0) {
        outcome.group = result;
        return outcome;
    }
    const bool cursor = XCursorIsVisible() != 0;
    if (cursor) XCursorHide();
    if (kind == INSTALL_KIND_DEMO) result = InstallDemoFiles(path.c_str());
    if (kind == INSTALL_KIND_RECOMMENDED) result = InstallRecommendedFiles(path.c_str());
    if (kind == INSTALL_KIND_MAXIMUM) result = InstallMaximumFiles(path.c_str());
    if (cursor) XCursorShow();
    if (result != 0) {
        outcome.group = result;
        return outcome;
    }
    outcome.setup = RunSoundSetupQuietly();
    if (outcome.setup == SOUND_SETUP_DONE) outcome.group = kInstallDone;
    return outcome;
}

int16_t CheckInstallPath(const char* path) {
    int run = 0;
    for (const char* c = path; *c != 0; ++c) {
        const bool separator = *c == '\\' || *c == '.';
        run = separator ? 0 : run + 1;
        if (run > kLongestName) return kInvalidPath;
        // After the drive, only what a DOS name holds: a second drive typed
        // into the field ("C:\D:\GAMES") would make its folders elsewhere.
        if (c - path >= 2 && !separator && !IsDosNameChar(*c)) return kInvalidPath;
    }
    const size_t length = std::strlen(path);
    // A root could never be uninstalled, a longer path never start the game.
    if (length <= 3 || length > kLongestInstallPath) return kInvalidPath;
    std::string lower = path;
    for (char& c : lower) c = Lower(c);
    if (lower.size() == 9 && lower.compare(1, 8, ":\\qen.cd") == 0) return kReservedPath;
    // An install elsewhere: the marker's, or, while the marker records no
    // install, one that stopped in another folder that still exists (an
    // earlier installation as much as a finished one). A record of a folder
    // that holds no install is none.
    // The player's install whose files were changed is an install as much.
    const std::string recorded = RecordedPath();
    const RecordState recordedState = StateOfRecord(recorded, false);
    const bool installed = recordedState == RecordState::Install || recordedState == RecordState::Changed;
    if (installed && !SameDosPath(recorded, path)) return kEarlierInstall;
    const std::string pending = PendingPath();
    if (!installed && !pending.empty() && !SameDosPath(pending, path)) {
        const RecordState state = StateOfRecord(pending, true);
        if (state == RecordState::Install || state == RecordState::Unfinished) return kEarlierInstall;
    }
    // Another program's directory would be emptied by the uninstall: a
    // folder is filled only while it holds nothing but the demo's, recorded
    // or not (a marker is no proof that the folder is ours, and a folder of
    // the demo's whose marker was lost is installed into again).
    if (!IsDirectory(path) || !HoldsAnything(path)) return 0;
    return HoldsOnlyDemosFiles(path, DemoSourceFolder(path)) ? 0 : kForeignDirectory;
}

int16_t CheckFreeSpace(int32_t required, const char* path) {
    char letter = 0;
    if (path[0] != 0 && path[1] == ':') {
        letter = Upper(path[0]);
    } else {
        unsigned drive = 0;
        pc::dosGetDrive(&drive);
        letter = static_cast<char>('A' + drive - 1);
    }
    RefreshDriveTable();
    if (letter < 'A' || letter > 'Z') return kCopyFailed;
    return required > DriveSpace.freeBytes[letter - 'A'] ? kCopyFailed : 0;
}

int16_t PrepareInstallDirectory(const char* path, char* markerDrive, bool* reinstall) {
    *markerDrive = 0;
    if (reinstall != nullptr) *reinstall = false;
    ClearNewPendingMarkers();
    // The record comes first, so that a stop before it leaves nothing made.
    const int16_t result = ReadyPendingMarker(path, markerDrive, reinstall);
    if (result != 0) return result;
    return MakeDirectoryPath(path) != 0 ? kInvalidPath : 0;
}

int16_t PlaceInstallMarker(char drive) {
    if (drive == 0) return 0;
    const std::string marker = MarkerPath(drive);
    unsigned attributes = 0;
    if (pc::dosGetFileAttr(marker.c_str(), &attributes) == 0) pc::remove(marker.c_str());
    return pc::rename(PendingMarkerPath(drive).c_str(), marker.c_str()) == 0 ? 0 : kMarkerFailed;
}

int16_t InstallDemoFiles(const char* path) {
    RecordMadeStart();
    PreparedMarker marker;
    int16_t result = PrepareInstallDirectory(path, &marker.drive, &marker.reinstall);
    if (result == 0) result = CopyFromSource("*.KPL", path, path, CopyPilots::KeepReadable);
    if (result == 0) result = CopyFromSource(kReadMeFileName, path, path);
    return FinishInstall(result, path, marker, 0);
}

int16_t InstallRecommendedFiles(const char* path) { return InstallFullFiles(path, false); }

int16_t InstallMaximumFiles(const char* path) { return InstallFullFiles(path, true); }

// ---------------------------------------------------------------- uninstall

int16_t UninstallDemo(int16_t heading) {
    std::string typed;
    if (RunPathDialog(typed, nullptr, heading) != 1) return kUninstallAborted;
    if (XCursorIsVisible() != 0) XCursorHide();
    return UninstallPath(typed.c_str(), 0);
}

int16_t MinimumUninstall(int16_t heading) {
    std::string typed;
    if (RunPathDialog(typed, nullptr, heading) != 1) return kUninstallAborted;
    if (XCursorIsVisible() != 0) XCursorHide();
    return UninstallPath(typed.c_str(), 1);
}

int16_t UninstallPath(const char* typed, int16_t minimum) {
    std::string path;
    if (!CanonicalDosPath(typed, path) || path.size() <= 3) return kUninstallInvalid;
    // Checking is progress: the box shows from the first moment.
    DrawProgressBox(("Checking " + path).c_str());
    const std::string source = DemoSourceFolder(path);
    if (!EnsureSourceReadable(source)) return kUninstallNoCd;
    const char marker = FindInstallMarker();
    const bool recorded = marker != 0 && SameDosPath(RecordedPath(), path);
    // An install that stopped before its end is removed as well.
    char pending = FindPendingMarker();
    const bool unfinished = pending != 0 && IsUnfinishedInstall(path);
    if (!recorded && !unfinished) return kUninstallInvalid;
    if (minimum != 0) {
        if (!IsDirectory(path)) return kUninstallInvalid;
        const FolderContents contents = ClassifyFolder(path, source, FolderRecord::Named, CheckProgress::Shown);
        if (const int16_t result = DeleteDemosFiles(path, contents, 1, true)) return result;
        std::vector<std::string> program;
        for (const std::string& name : contents.shown)
            if (IsMinimumFile(name)) program.push_back(name);
        for (const std::string& name : contents.written)
            if (IsMinimumFile(name)) program.push_back(name);
        std::string stayed;
        const int16_t result = DeleteNamedFiles(path, program, 1, &stayed);
        if (result != kFileStayed) return result;
        SetMessageSubject((path + "\\" + stayed).c_str());
        return kUninstallUnfinished;
    }
    const std::string markerFile = MarkerPath(marker != 0 ? marker : 'C');
    // The records go last, once nothing of the demo is left in the folder:
    // false when one stays (the drive takes no more changes), its name in
    // the message's subject, and `removedRecord` whether one went before.
    bool turned = false;
    bool removedRecord = false;
    // Each record goes from the root of its own drive, with no abort
    // question: the files it recorded are gone already.
    const auto dropRecords = [&] {
        std::vector<std::string> records;
        if (unfinished || turned) records.push_back(PendingMarkerPath(pending));
        if (recorded && !turned) records.push_back(markerFile);
        for (const std::string& record : records) {
            if (DeleteNamedFiles(record.substr(0, 2), {record.substr(3)}, 0) != 0) {
                SetMessageSubject(record.c_str());
                return false;
            }
            removedRecord = true;
        }
        return true;
    };
    // The records of no install go only once the folder's own went, never
    // before the uninstall knows that it deletes: a pending marker of
    // another folder that the marker's turn into the pending marker would
    // have made room for, the copies of the pending marker that a stop left
    // before their rename, and the records of folders that hold no install.
    char stalePending = 0;
    const auto clearRecordsOfNoInstall = [&] {
        if (stalePending != 0) pc::remove(PendingMarkerPath(stalePending).c_str());
        ClearNewPendingMarkers();
        ClearStaleRecords(nullptr);
    };
    // Where nothing but a record was to go, a record that stays means that
    // nothing was removed, unless another record went before it.
    const auto dropRecordsAlone = [&](int16_t done) {
        if (dropRecords()) {
            clearRecordsOfNoInstall();
            return done;
        }
        return removedRecord ? kUninstallUnfinished : kNothingDeleted;
    };
    // A folder that is gone (an uninstall stopped before its marker went)
    // leaves only its record to remove.
    if (!IsDirectory(path)) return dropRecordsAlone(0);
    // What the folder holds, told apart with the CD; taken out meanwhile,
    // it is asked for again and the folder told apart again.
    RecordState state = StateOfRecord(path, unfinished);
    FolderContents contents = ClassifyFolder(path, source, FolderRecord::Named, CheckProgress::Shown);
    while (!SourceReadable(source)) {
        if (!EnsureSourceReadable(source)) return kUninstallNoCd;
        state = StateOfRecord(path, unfinished);
        contents = ClassifyFolder(path, source, FolderRecord::Named, CheckProgress::Shown);
    }
    // A marker that names no install (in place, or the player's changed
    // one), and a pending marker that names neither an install nor an
    // unfinished one, are no record: that record goes alone, and nothing in
    // the folder is touched.
    if (state != RecordState::Install && state != RecordState::Unfinished && state != RecordState::Changed)
        return dropRecordsAlone(kNoInstallThere);
    // A file of the demo's that cannot be deleted is found before anything
    // is: the install stays whole and recorded.
    const std::string locked = FirstUndeletableFile(path, contents);
    if (!locked.empty()) {
        SetMessageSubject((path + "\\" + locked).c_str());
        return kNothingDeleted;
    }
    // While files go the marker is the pending marker, so that an uninstall
    // that stops on the way leaves an unfinished install rather than one
    // that is offered to play; one that ends short puts the marker back
    // while the install is still whole.
    // (Where the pending marker's name is taken by something no marker
    // replaces, or a pending marker of another folder is there, which goes
    // only with the rest, the marker stays until the end: a folder whose
    // files went is no install in place, and is not offered either.)
    const bool turnable = recorded && !unfinished && !MarkerNameTaken(static_cast<unsigned>(Upper(marker) - 'A'));
    if (turnable) stalePending = pending;
    if (turnable && stalePending == 0) {
        if (pc::rename(markerFile.c_str(), PendingMarkerPath(marker).c_str()) != 0) {
            SetMessageSubject(markerFile.c_str());
            return kNothingDeleted;
        }
        pending = marker;
        turned = true;
    }
    const std::vector<std::string> before = FilesOf(path);
    const auto endShort = [&](int16_t result) {
        const bool untouched = FilesOf(path) == before;
        if (turned && untouched) pc::rename(PendingMarkerPath(marker).c_str(), markerFile.c_str());
        if (result == kFileStayed) return untouched ? kNothingDeleted : kUninstallUnfinished;
        return result;
    };
    std::string stayed;
    bool keptUnlisted = false;
    if (const int16_t result = DeleteDemosFiles(path, contents, 1, false, &stayed, &keptUnlisted)) {
        SetMessageSubject((path + "\\" + stayed).c_str());
        return endShort(result);
    }
    RemoveDirectory(path);
    // A folder that lists nothing more is asked to go once again (a drive
    // that refused once).
    if (IsDirectory(path) && !HoldsAnything(path)) RemoveDirectory(path);
    if (IsDirectory(path)) {
        // What is not the demo's stays with the folder, and the records go:
        // the files that are not the demo's, or, where the folder lists no
        // file (in it or in a data directory the drive would not remove)
        // and its drive still takes changes, what it holds that DOS cannot
        // see (a host file's long name; a data directory kept for such a
        // file was found to be on a drive that takes changes already). A
        // folder that did not go because its drive took no more changes
        // keeps its record, so that the next uninstall finishes.
        if (contents.foreign.empty() && (ListsAFile(path) || (!keptUnlisted && !FolderTakesChanges(path)))) {
            SetMessageSubject(path.c_str());
            return kUninstallUnfinished;
        }
        if (!dropRecords()) return kUninstallUnfinished;
        clearRecordsOfNoInstall();
        return kFolderKept;
    }
    if (!dropRecords()) return kUninstallUnfinished;
    clearRecordsOfNoInstall();
    return 0;
}
