// The walk of the installer's disks: the operations run in-process through
// the install library on the stand-in drives (C: and E: hard disks, D: the
// CD), and each message, each PLAY and what is left at the end judged
// against the walk's own record of what it put where, read from the host
// files: the user's files (which must never change or go), the files the
// generator put as the demo's (which may stay or go), the player's career
// (the newest whole save of each pilot, which the game must read after
// every way back), and everything the demo's writers made since. Whether a
// folder holds a whole install is read here too, from the CD's copies and
// the pilot records, never asked of the installer: its own answers are
// what is judged. The judge calls no installer function that changes a
// disk: only its observers (the marker's line, the suggestion, whether
// PLAY is offered, the message's subject).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/flight/installnames.h"
#include "game/flight/pilot.h"
#include "game/flight/safesave.h"
#include "game/front/pilotfile.h"
#include "game/front/startenv.h"
#include "pc/dos.h"
#include "pc/kalix/kxini.h"
#include "pc/kalix/kxsetup.h"
#include "setup/install/demofiles.h"
#include "setup/install/dialog.h"
#include "setup/install/fileops.h"
#include "setup/install/install.h"
#include "setup/install/instmenu.h"
#include "setup/install/marker.h"
#include "setup/install/soundset.h"
#include "tests/install/installer_fixture.h"
#include "tests/support/writersnames.h"

namespace installwalk {

namespace fs = std::filesystem;
using installtest::HostBytes;
using installtest::RunOptions;
using installtest::Tree;

enum class Op { Install, InstallBesideUserFiles, Reinstall, Uninstall, SoundSetup };

inline const char* OpName(Op op) {
    switch (op) {
        case Op::Install: return "install on an empty disk";
        case Op::InstallBesideUserFiles: return "install beside the user's folder";
        case Op::Reinstall: return "reinstall over an install with an extra pilot";
        case Op::Uninstall: return "uninstall";
        case Op::SoundSetup: return "set up sound card";
    }
    return "";
}

inline bool Installs(Op op) { return op == Op::Install || op == Op::InstallBesideUserFiles || op == Op::Reinstall; }

// The results RunOp gives for the sound set-up's outcomes (message groups
// are below 100).
constexpr int kSetupOutcome = 100;
constexpr int kSetupDone = kSetupOutcome + SOUND_SETUP_DONE;
constexpr int kSetupFailed = kSetupOutcome + SOUND_SETUP_FAILED;
constexpr int kSetupNoInstall = kSetupOutcome + SOUND_SETUP_NO_INSTALL;
constexpr int kMarkerFailed = 6;
constexpr int kInvalidPath = 7;
constexpr int kForeignFolder = 8;
constexpr int kCopyFailed = 9;
constexpr int kNotRecordedPath = 12;
constexpr int kEarlierInstall = 13;
constexpr int kReservedPath = 16;
constexpr int kInstallDone = 17;
constexpr int kFolderKept = UNINSTALL_FOLDER_KEPT;

constexpr const char* kInstallFolder = ":\\KWODEMOS\\QENDEMO";

inline std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The file names as the stand-in DOS lists them (upper case).
inline std::string ReadMeName() { return Upper(kReadMeFileName); }
inline std::string DemoPilotName() { return Upper(DemoPilotFileName()); }
inline std::string SoundConfigName() { return Upper(kSoundConfigFile); }

// A pilot file of the user's under a name the CD does not hold.
constexpr const char* kUsersPilotFile = "ACE.KPL";

// The files the generator put as the user's (DOS path -> bytes).
using UserFiles = std::map<std::string, std::string>;

// The player's career: the newest whole save of each pilot, by the DOS
// path of its pilot file (upper case).
using Career = std::map<std::string, PilotRecord>;

// What the generator put where: the user's files (among them `hostOnly`,
// host files under names DOS cannot list, by their upper-case paths) and
// the user's folders that hold nothing (`folders`, each must stay); the
// files it put as the demo's (a copy of a CD file in a folder of the
// user's, say), by DOS path; the player's settings (`kept`: the demo's, so
// an uninstall removes them, but nothing else may change them); the
// player's career; and the bytes of the damaged pilot files the generator
// put under a pilot's name (`damaged`, by the DOS path of the pilot file:
// they stay under that name or as "<pilot>.BAD" until an uninstall removes
// them). Everything else on a disk was put there by the demo's writers.
struct Ledger {
    UserFiles user;
    std::set<std::string> demo;
    std::set<std::string> hostOnly;
    std::set<std::string> folders;
    UserFiles kept;
    Career career;
    UserFiles damaged;
};

// What the test did to an operation besides running it: the CD out as it
// began (the player answering FAIL), a read of the CD made to fail during
// it (the CD taken out there; the player answering FAIL or RETRY), and a
// call of a hard disk made to fail (reached, on that drive).
struct Trouble {
    bool cdOut = false;
    bool cdRead = false;
    bool cdFail = false;
    char stopped = 0;
    bool any() const { return cdOut || cdRead || stopped != 0; }
};

// The disks as the test reads them: every entry by its DOS path in upper
// case ("C:\GAMES\" for a folder), with the bytes of a file.
using Disk = std::map<std::string, std::string>;

// What the test saw before an operation, to judge its message by.
struct Before {
    Disk disk;
    std::string marker, pending;  // the records' lines, as the installer reads them
    bool wholeThere = false;      // the operation's folder held a whole install
    bool markerWhole = false;     // the marker named a whole install
    std::set<char> recordDrives;  // the drives that held a record, or would get the pending marker
    bool recordNameTaken = false; // a root holds a record's name as a folder, which no record replaces
    bool readOnlyInTheWay = false; // a read-only file stands where the install must put a file
};

// A pilot file as the game reads one: the length of both records at
// least; the game takes every stored record (it checks each value where it
// uses it). An empty file, one cut short and one of a single record are
// damaged.
inline bool ReadsAsPilot(const std::string& bytes) { return bytes.size() >= kPilotFileSize; }
// A pilot's file, whoever reads it (whose a file under a pilot's name is):
// one record or two and nothing else, each holding what the game keeps in
// every record it writes (a flown mission's temporary pilot holds one).
inline bool IsPilotsFile(const std::string& bytes) {
    if (bytes.size() != kPilotRecordSize && bytes.size() != kPilotFileSize) return false;
    for (size_t at = 0; at < bytes.size(); at += kPilotRecordSize)
        if (!IsPilotRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + at, kPilotRecordSize)) return false;
    return true;
}

// The forms of a pilot file the game's and other programs' writers, a
// stop or the player leave under a pilot's name: empty, cut short of a
// whole file, a single record (each damaged), and a whole file's length
// of something else (which the game reads as its pilot).
inline std::vector<std::pair<std::string, std::string>> PilotFileForms() {
    const std::vector<uint8_t> whole = tools::PilotFileBytes(tools::DemoPilotRecord(), tools::DemoPilotRecord());
    const std::string pilot(whole.begin(), whole.end());
    std::string text;
    while (text.size() < kPilotFileSize) text += "another program's notes\r\n";
    return {{"empty", ""},
            {"cut short", pilot.substr(0, kPilotRecordSize + kPilotRecordSize / 2)},
            {"of one record", pilot.substr(0, kPilotRecordSize)},
            {"of a whole file's length, not a pilot's", text.substr(0, kPilotFileSize)}};
}

// The current record of a pilot file's bytes, as the game reads it.
inline std::optional<PilotRecord> CurrentRecord(const std::string& bytes) {
    PilotRecord record;
    if (!ReadsAsPilot(bytes) ||
        !ReadRecord(reinterpret_cast<const uint8_t*>(bytes.data()), kPilotRecordSize, record))
        return std::nullopt;
    return record;
}

inline bool DecodesAsSoundConfig(const std::string& bytes) {
    pc::KxIni ini;
    std::string error;
    return bytes != "<none>" &&
           pc::kxIniDecode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), ini, error);
}

class WalkFixture : public installtest::InstallerFixture {
protected:
    void SetUp() override {
        InstallerFixture::SetUp();
        LastUninstallEnding() = UninstallEnding{};
        e = scratch.path / "e";
        fs::create_directories(e);
    }

    RunOptions Options() {
        RunOptions options;
        // Many runs of the operations in one: an hour of the timer.
        options.tickLimit = 250 * 3600;
        options.prepare = [this](pc::Machine& m) {
            m.dos().mount('E', e.string(), pc::DriveKind::HardDisk);
            m.dos().setCdSpeed('D', pc::Dos::kFastCd);
            // Too full for the marker, which then goes on E:.
            if (cFull) m.dos().setFreeSpace('C', 1024);
        };
        return options;
    }

    // The installer's state as a run of it starts; the player answers the
    // CD prompt with FAIL (RETRY puts the CD back first).
    void StartWalk() {
        RunningFromCd = 1;
        CdDriveLetter = 'd';
        installtest::TheCdPromptAnswer().machine = machine;
        installtest::TheCdPromptAnswer().retry = false;
        SetCdPrompt(installtest::AnswerTheCdPrompt);
    }

    // ------------------------------------------------------------ the disks

    // The host file of a DOS path on C: or E:.
    fs::path HostOf(const std::string& dos) const {
        std::string rest = dos.size() > 3 ? dos.substr(3) : std::string();
        for (char& c : rest)
            if (c == '\\') c = '/';
        return (Upper(dos.substr(0, 1)) == "E" ? e : hd) / rest;
    }
    fs::path CdFolder() { return Cd(true, true) / "QENDEMO"; }
    // The CD's files do not change: each is read once.
    const std::string& CdBytes(const std::string& name) {
        const auto known = cdBytes.find(name);
        if (known != cdBytes.end()) return known->second;
        return cdBytes[name] = HostBytes(CdFolder() / name);
    }
    // The CD's pilot files' names.
    const std::vector<std::string>& CdPilots() {
        if (cdPilots) return *cdPilots;
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(CdFolder())) {
            const std::string name = Upper(entry.path().filename().string());
            const std::string extension = Upper(kPilotFileExtension);
            if (name.size() > extension.size() &&
                name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
                names.push_back(name);
        }
        return *(cdPilots = names);
    }
    // The record of the CD's pilot file of that name.
    PilotRecord CdRecord(const std::string& name) { return CurrentRecord(CdBytes(name)).value_or(PilotRecord{}); }

    void Put(const UserFiles& files) {
        for (const auto& [path, bytes] : files) PutHostFile(HostOf(path), bytes);
    }
    void Clear() {
        for (const fs::path& root : {hd, e}) {
            fs::remove_all(root);
            fs::create_directories(root);
        }
    }
    // The disks as a copy, and back.
    void Keep(const fs::path& copy) {
        fs::remove_all(copy);
        fs::create_directories(copy);
        fs::copy(hd, copy / "c", fs::copy_options::recursive);
        fs::copy(e, copy / "e", fs::copy_options::recursive);
    }
    void Restore(const fs::path& copy) {
        for (const auto& [root, name] : {std::pair<fs::path, const char*>{hd, "c"}, {e, "e"}}) {
            fs::remove_all(root);
            fs::copy(copy / name, root, fs::copy_options::recursive);
        }
    }

    Disk Snapshot() {
        Disk all;
        for (const auto& [root, letter] : {std::pair<fs::path, char>{hd, 'C'}, {e, 'E'}})
            for (const std::string& entry : Tree(root)) {
                std::string dos = std::string(1, letter) + ":\\" + entry;
                for (char& c : dos)
                    if (c == '/') c = '\\';
                all[Upper(dos)] = entry.back() == '/' ? "" : HostBytes(root / entry);
            }
        return all;
    }
    // The entries that changed between two readings of the disks: gone,
    // changed or new.
    static std::vector<std::string> ChangedPaths(const Disk& before, const Disk& after) {
        std::vector<std::string> paths;
        for (const auto& [path, bytes] : before) {
            const auto now = after.find(path);
            if (now == after.end() || now->second != bytes) paths.push_back(path);
        }
        for (const auto& [path, bytes] : after)
            if (before.count(path) == 0) paths.push_back(path);
        return paths;
    }
    // The same, one line each.
    static std::string Changes(const Disk& before, const Disk& after) {
        std::string lines;
        for (const std::string& path : ChangedPaths(before, after)) {
            const char* const how = before.count(path) == 0  ? "  new: "
                                    : after.count(path) == 0 ? "  gone: "
                                                             : "  changed: ";
            lines += how + path + "\n";
        }
        return lines;
    }
    // The disk without the records in the roots (the marker, the pending
    // marker and its new copy).
    static Disk WithoutRecords(Disk disk) {
        for (const char* drive : {"C:\\", "E:\\"})
            for (const char* name : {kInstallMarkerFile, kPendingMarkerFile, kNewPendingMarkerFile})
                disk.erase(drive + Upper(name));
        return disk;
    }
    // The entries below a folder (DOS path without its "\").
    static Disk Below(const Disk& disk, const std::string& folder) {
        const std::string prefix = Upper(folder) + "\\";
        Disk below;
        for (const auto& [path, bytes] : disk)
            if (path.compare(0, prefix.size(), prefix) == 0 && path != prefix) below[path] = bytes;
        return below;
    }
    static bool IsBelow(const std::string& path, const std::string& folder) { return IsBelowFolder(path, folder); }

public:
    // The DOS path lies below the folder (any case).
    static bool IsBelowFolder(const std::string& path, const std::string& folder) {
        const std::string prefix = Upper(folder) + "\\";
        return Upper(path).compare(0, prefix.size(), prefix) == 0;
    }

protected:

    // ------------------------------------------------------------ the judge's readings

    // The pilot file the game reads under that name in the host folder, by
    // the save's own rule (safesave.h): the file when it is there; else its
    // new copy when it is whole (a save stopped between its renames), else
    // its old copy; else the earlier naming's new copy, then its old one,
    // where they are a pilot's whole file. "<none>" when there is none.
    static std::string PilotBytesAsTheGameReads(const fs::path& folder, const std::string& name) {
        std::map<std::string, std::string> files;
        for (const std::string& copy : PilotCopyNames(name))
            if (fs::exists(folder / copy)) files[copy] = HostBytes(folder / copy);
        return PilotBytesAmong(files, name);
    }
    // The names the game may read the pilot file `name` under, in its order
    // (upper case).
    static std::vector<std::string> PilotCopyNames(const std::string& name) {
        return {Upper(name), Upper(NewCopyName(name.c_str())), Upper(OldCopyName(name.c_str())),
                Upper(SaveCopyName(name.c_str(), kEarlierNewCopyExtension)),
                Upper(SaveCopyName(name.c_str(), kEarlierOldCopyExtension))};
    }
    // The same among a folder's files (by upper-case name).
    static std::string PilotBytesAmong(const std::map<std::string, std::string>& files, const std::string& name) {
        const std::vector<std::string> names = PilotCopyNames(name);
        const auto at = [&](size_t k) {
            const auto found = files.find(names[k]);
            return found == files.end() ? std::optional<std::string>() : std::optional<std::string>(found->second);
        };
        if (at(0)) return *at(0);
        if (at(1) && at(1)->size() == kPilotFileSize) return *at(1);
        if (at(2)) return *at(2);
        for (size_t k : {size_t{3}, size_t{4}})
            if (at(k) && at(k)->size() == kPilotFileSize && IsPilotsFile(*at(k))) return *at(k);
        return "<none>";
    }
    // The record the game reads for the pilot file at the DOS path.
    std::optional<PilotRecord> GameReads(const std::string& pilotPath) {
        const fs::path host = HostOf(pilotPath);
        return CurrentRecord(PilotBytesAsTheGameReads(host.parent_path(), host.filename().string()));
    }
    // A pilot of the install in place: what the game reads under its name
    // (its file; or the copy that finishes a save stopped between its
    // renames) reads as a pilot's.
    static bool GameReadsAPilot(const fs::path& folder, const std::string& name) {
        return ReadsAsPilot(PilotBytesAsTheGameReads(folder, name));
    }
    // A whole install by the test's own reading: the CD's read-me in place,
    // every CD pilot in place, and no old file set aside by a copy that has
    // not finished (the copy's aside name).
    bool HoldsWholeInstall(const std::string& folder) {
        const std::string drive = Upper(folder.substr(0, 2));
        if (folder.size() <= 3 || (drive != "C:" && drive != "E:") || !fs::is_directory(HostOf(folder)))
            return false;
        const fs::path host = HostOf(folder);
        if (HostBytes(host / ReadMeName()) != CdBytes(ReadMeName())) return false;
        if (fs::exists(host / Upper(kCopyAsideName))) return false;
        for (const std::string& pilot : CdPilots())
            if (!GameReadsAPilot(host, pilot)) return false;
        return true;
    }
    static std::string MarkerLine() {
        char line[kMarkerLineSize] = "";
        ReadInstallMarker(line);
        return line;
    }
    static std::string PendingLine() {
        char line[kMarkerLineSize] = "";
        ReadPendingMarker(line);
        return line;
    }
    static bool Names(const std::string& line, const std::string& path) {
        return !line.empty() && Upper(line) == Upper(path);
    }
    // PLAY is due: the marker names a whole install with its sound
    // configuration.
    bool PlayDue() {
        const std::string marker = MarkerLine();
        return HoldsWholeInstall(marker) && fs::is_regular_file(HostOf(marker) / SoundConfigName());
    }
    // The user's files below the folder (upper case); `listable`: only the
    // ones DOS can list.
    static std::vector<std::string> UserFilesBelow(const Ledger& ledger, const std::string& folder,
                                                   bool listable = false) {
        std::vector<std::string> files;
        for (const auto& [path, bytes] : ledger.user)
            if (IsBelow(path, folder) && !(listable && ledger.hostOnly.count(Upper(path)) != 0))
                files.push_back(Upper(path));
        return files;
    }
    // The user's folders below the folder, each with its "\" (upper case):
    // the ones the generator made, and (on the disk as read) those that hold
    // files of the user's and nothing else.
    static std::vector<std::string> UserFoldersBelow(const Ledger& ledger, const std::string& folder,
                                                     const Disk& disk = {}) {
        std::vector<std::string> folders;
        for (const std::string& path : ledger.folders)
            if (IsBelow(path, folder)) folders.push_back(Upper(path) + "\\");
        for (const auto& [entry, bytes] : Below(disk, folder)) {
            if (entry.back() != '\\') continue;
            bool users = false, others = false;
            for (const auto& [path, held] : Below(disk, entry.substr(0, entry.size() - 1))) {
                if (path.back() == '\\') continue;
                (IsUsers(ledger, path) ? users : others) = true;
            }
            if (users && !others) folders.push_back(entry);
        }
        return folders;
    }

    // The file at the DOS path is one the generator put as the user's.
    static bool IsUsers(const Ledger& ledger, const std::string& path) {
        for (const auto& [user, bytes] : ledger.user)
            if (Upper(user) == Upper(path)) return true;
        return false;
    }

    // ------------------------------------------------------------ the operations

    // The operation on the install path; the message group it shows, or
    // kSetupOutcome + the set-up's outcome when that is told instead.
    static int RunOp(Op op, const std::string& path) {
        if (op == Op::Uninstall) {
            const int16_t result = UninstallPath(path.c_str(), 0);
            // What the menu then shows and does, as Uninstall Demo's button
            // asks it.
            LastUninstallEnding() = EndOfUninstall(result);
            return result;
        }
        if (op == Op::SoundSetup) return kSetupOutcome + RunSoundSetupQuietly();
        // Install Demo first makes sure that the installer runs from the CD.
        if (const int16_t group = CheckRunningFromCd()) return group;
        const InstallOutcome outcome = InstallQuietly(INSTALL_KIND_DEMO, path.c_str());
        return outcome.group != 0 ? outcome.group : kSetupOutcome + outcome.setup;
    }

    // The menu's ending of the last uninstall RunOp ran.
    static UninstallEnding& LastUninstallEnding() {
        static UninstallEnding ending;
        return ending;
    }
    // The walk starts the installer from the CD (its folder the current
    // directory), never from a hard disk.
    bool RunsFromTheCd() { return Upper(Options().cwd).compare(0, 2, "D:") == 0; }

    // Whether the installer offers PLAY, as its start and Exit Install ask.
    static bool PlayOffered() {
        ResetFileOpsState();
        return IsDemoPlayable() != 0;
    }

    Before Observe(const std::string& path) {
        Before before;
        before.disk = Snapshot();
        before.marker = MarkerLine();
        before.pending = PendingLine();
        before.wholeThere = HoldsWholeInstall(path);
        before.markerWhole = HoldsWholeInstall(before.marker);
        for (const char drive : {'C', 'E'})
            for (const char* name : {kInstallMarkerFile, kPendingMarkerFile, kNewPendingMarkerFile})
                if (fs::exists((drive == 'C' ? hd : e) / name)) {
                    before.recordDrives.insert(drive);
                    before.recordNameTaken = before.recordNameTaken || fs::is_directory((drive == 'C' ? hd : e) / name);
                }
        before.recordDrives.insert(cFull ? 'E' : 'C');
        before.readOnlyInTheWay = ReadOnlyInTheWay(path);
        return before;
    }

    // A DOS file is read-only.
    static bool ReadOnly(const std::string& dos) {
        unsigned attributes = 0;
        return pc::dosGetFileAttr(dos.c_str(), &attributes) == 0 && (attributes & pc::A_SUBDIR) == 0 &&
               (attributes & pc::A_RDONLY) != 0;
    }
    // A read-only file stands where Install Demo into the folder must put
    // one: a read-me that is not the CD's, a damaged pilot file under a CD
    // pilot's name, or the name such a file is kept under.
    bool ReadOnlyInTheWay(const std::string& folder) {
        if (folder.size() <= 3 || !fs::is_directory(HostOf(folder))) return false;
        const std::string readMe = Upper(folder) + "\\" + ReadMeName();
        const std::string readMeBytes = HostBytes(HostOf(readMe));
        if (readMeBytes != "<none>" && readMeBytes != CdBytes(ReadMeName()) && ReadOnly(readMe)) return true;
        for (const std::string& pilot : CdPilots()) {
            const std::string file = Upper(folder) + "\\" + pilot;
            const std::string bytes = HostBytes(HostOf(file));
            if (bytes == "<none>" || bytes.empty() || ReadsAsPilot(bytes)) continue;
            if (ReadOnly(file) || ReadOnly(Upper(SaveCopyName(file.c_str(), kPilotAsideExtension)))) return true;
        }
        return false;
    }

    // The operation with nothing stopped (`cdOut`: the CD taken out
    // before it, the prompt answered with FAIL), judged at once.
    int Step(Op op, const std::string& path, Ledger& ledger, bool cdOut = false) {
        ResetFileOpsState();
        const Before before = Observe(path);
        if (cdOut) machine->dos().setMedium('D', false);
        const int result = RunOp(op, path);
        machine->dos().setMedium('D', true);
        Trouble trouble;
        trouble.cdOut = cdOut;
        Judge(op, path, result, before, ledger, trouble);
        return result;
    }

    // The installer as it starts again: it looks for the CD, puts back a
    // sound configuration whose set-up stopped between its renames, then
    // tells of the recorded install (`cdRefused`: the CD is out, and the
    // player answers FAIL when asked for it, with the CD put back first or
    // not). Judged: nothing but that configuration changes, the user's files,
    // the damaged pilots' bytes and the career stay, PLAY is offered exactly
    // when due, and the set-up is said to be missing exactly where the
    // marker names a whole install without its sound configuration and the
    // CD is in to tell it.
    bool Start(Ledger& ledger, bool cdRefused = false) {
        SCOPED_TRACE("the installer started again");
        ResetFileOpsState();
        const Disk before = Snapshot();
        const std::string folder = Upper(MarkerLine());
        LookForCd();
        FinishInterruptedSoundSetup();
        const RecordedDemo told = TellRecordedDemo();
        const Disk after = Snapshot();
        const std::string config = SoundConfigName();
        std::set<std::string> names = SaveFinishingNames();
        names.insert({config, Upper(pc::kxIniCopyName(config, 'N')), Upper(pc::kxIniCopyName(config, 'O'))});
        for (const std::string& path : ChangedPaths(before, after)) {
            const bool finishing =
                !folder.empty() && IsBelow(path, folder) && names.count(path.substr(folder.size() + 1)) != 0;
            EXPECT_TRUE(finishing) << "the start changed " << path;
        }
        ExpectUserFiles(ledger, "after the start");
        ExpectCareer(ledger, "after the start");
        ExpectDamagedBytesStay(ledger, "after the start");
        const std::string marker = MarkerLine();
        const bool cdIn = machine->dos().drive('D' - 'A')->mediumIn;
        const bool missing = cdIn && HoldsWholeInstall(marker) && !fs::exists(HostOf(marker) / SoundConfigName());
        EXPECT_EQ(told == RecordedDemo::SetUpMissing, missing)
            << (missing ? "the set-up's missing not said of " : "the set-up said to be missing of ") << marker;
        return ExpectPlayAnswer("at the start", after, told == RecordedDemo::Playable, cdRefused);
    }

    // The names a save of the CD's pilots stopped between its renames
    // leaves, which the installer may finish as the game does (the career
    // tells whether it did so rightly).
    std::set<std::string> SaveFinishingNames() {
        std::set<std::string> names;
        for (const std::string& pilot : CdPilots())
            names.insert({pilot, Upper(NewCopyName(pilot.c_str())), Upper(OldCopyName(pilot.c_str()))});
        return names;
    }

    // PLAY: the game starts from the marker's folder and reads each pilot of
    // the career there with its own reader: the newest whole save, never an
    // older one or the CD's fresh pilot.
    void Play(Ledger& ledger, const std::string& when) {
        SCOPED_TRACE("PLAY " + when);
        const std::string folder = Upper(MarkerLine());
        ASSERT_GT(folder.size(), 3u) << "no marker";
        UseInstall(folder);
        for (const auto& [path, record] : ledger.career) {
            if (!IsBelow(path, folder)) continue;
            const std::string file = path.substr(folder.size() + 1);
            const std::string pilot = file.substr(0, file.find('.'));
            ResetPilotState();
            SetPilotName(pilot.c_str());
            EXPECT_EQ(LoadPilot(pilot.c_str()), 1) << "the game cannot read " << path;
            EXPECT_TRUE(CurrentPilotRecord == record)
                << "the game reads " << Describe(CurrentPilotRecord) << " as " << pilot << ", not "
                << Describe(record);
        }
    }
    // The game's install folder (a DOS path on a hard disk).
    static void UseInstall(const std::string& folder) {
        InstallDrive = static_cast<char>(folder[0] - 'A' + 'a');
        std::snprintf(InstallDirectory, sizeof InstallDirectory, "%s", folder.substr(3).c_str());
    }
    // A record as the failures name it.
    std::string Describe(const PilotRecord& record) {
        for (const std::string& pilot : CdPilots())
            if (record == CdRecord(pilot)) return "the CD's pilot " + pilot;
        return "the save marked " + std::to_string(record.kills[0]);
    }

    // ------------------------------------------------------------ the judge

    // The user's files and folders are all there as they were, and the
    // player's settings too (`settings`: unless the operation may remove
    // them).
    void ExpectUserFiles(const Ledger& ledger, const std::string& when, bool settings = true) {
        for (const auto& [path, bytes] : ledger.user) {
            const std::string now = HostBytes(HostOf(path));
            EXPECT_TRUE(now == bytes) << path << (now == "<none>" ? " is gone " : " changed ") << when;
        }
        for (const std::string& path : ledger.folders)
            EXPECT_TRUE(fs::is_directory(HostOf(path))) << path << " is gone " << when;
        if (!settings) return;
        for (const auto& [path, bytes] : ledger.kept) {
            const std::string now = HostBytes(HostOf(path));
            EXPECT_TRUE(now == bytes) << "the player's " << path << (now == "<none>" ? " is gone " : " changed ")
                                      << when;
        }
    }
    // The game reads the newest whole save of every pilot of the career.
    void ExpectCareer(const Ledger& ledger, const std::string& when) {
        for (const auto& [path, record] : ledger.career) {
            const std::optional<PilotRecord> now = GameReads(path);
            EXPECT_TRUE(now.has_value() && *now == record)
                << "the game would read " << (now ? Describe(*now) : std::string("no pilot")) << " at " << path
                << " in place of " << Describe(record) << " " << when;
        }
    }

    // The message the operation gave (`result`) is true of the disk as it
    // is now, the drives' faults cleared and the CD in, by the ledger and
    // by what the test did to the operation (`trouble`); the user's files
    // and the career are as they were; and PLAY is offered exactly when the
    // marker names a whole install with its sound configuration.
    void Judge(Op op, const std::string& path, int result, const Before& before, Ledger& ledger,
               const Trouble& trouble) {
        const std::string what = std::string(op == Op::Uninstall    ? "Uninstall Demo of "
                                             : op == Op::SoundSetup ? "Set Up Sound Card"
                                                                    : "Install Demo into ") +
                                 (op == Op::SoundSetup ? std::string() : path) + " said " + std::to_string(result);
        SCOPED_TRACE(what);
        ExpectUserFiles(ledger, "after " + what, op != Op::Uninstall);
        const Disk after = Snapshot();
        const std::string changes = Changes(before.disk, after);
        const std::string folder = Upper(path);
        const char folderDrive = folder.empty() ? 0 : folder[0];
        const std::string marker = MarkerLine();
        const std::string pending = PendingLine();
        const bool recorded = Names(marker, folder) || Names(pending, folder);
        const std::vector<std::string> usersThere = UserFilesBelow(ledger, folder);
        const std::vector<std::string> listedThere = UserFilesBelow(ledger, folder, true);
        const std::vector<std::string> foldersThere = UserFoldersBelow(ledger, folder, before.disk);
        // A copy failed only where the test made it fail, or where the drive
        // has no room; a record could not be written only where a call of
        // its drive failed or a folder holds its name; the set-up did not
        // finish only where something stopped it; the CD asked for and
        // refused only where it was out.
        const bool copyFailed = trouble.stopped == folderDrive || (cFull && folderDrive == 'C');
        const bool recordFailed =
            (trouble.stopped != 0 && before.recordDrives.count(trouble.stopped) != 0) || before.recordNameTaken;
        const bool cdRefused = trouble.cdOut || (trouble.cdRead && trouble.cdFail);
        if (Installs(op)) {
            // A folder holding a file or folder of the user's that DOS lists
            // is never written into.
            const bool refused = result == kInvalidPath || result == kForeignFolder || result == kEarlierInstall ||
                                 result == INSTALL_NO_CD || result == kReservedPath;
            if (!listedThere.empty() || !foldersThere.empty()) {
                EXPECT_TRUE(refused) << "the folder holds "
                                     << (listedThere.empty() ? foldersThere.front() : listedThere.front());
            }
            switch (result) {
                case kInstallDone:
                    EXPECT_TRUE(Names(marker, folder)) << "the marker names " << marker;
                    EXPECT_TRUE(HoldsWholeInstall(folder)) << "no whole install";
                    EXPECT_TRUE(DecodesAsSoundConfig(HostBytes(HostOf(folder) / SoundConfigName())))
                        << "no sound configuration";
                    ExpectDamagedPilotsKept(folder, before.disk, after);
                    // The CD's pilot where the player had none.
                    for (const std::string& pilot : CdPilots()) {
                        const std::string file = folder + "\\" + pilot;
                        if (ledger.career.count(file) == 0) ledger.career[file] = CdRecord(pilot);
                    }
                    break;
                case kForeignFolder:
                    EXPECT_FALSE(listedThere.empty() && foldersThere.empty()) << "the folder holds only the demo's";
                    EXPECT_EQ(changes, "") << "the disk changed";
                    break;
                case kEarlierInstall: {
                    // A record names another folder that is there: the
                    // marker a whole install, the pending marker an empty
                    // folder or one holding something that is not the
                    // user's (the demo's).
                    bool elsewhere = false;
                    for (const std::string& line : {before.marker, before.pending}) {
                        if (line.empty() || Names(line, folder) || !fs::is_directory(HostOf(line))) continue;
                        bool demos = HoldsWholeInstall(line);
                        if (line == before.pending) {
                            const Disk there = Below(before.disk, line);
                            demos = demos || there.empty();
                            for (const auto& [entry, bytes] : there)
                                demos = demos || (entry.back() != '\\' && !IsUsers(ledger, entry));
                        }
                        elsewhere = elsewhere || demos;
                    }
                    EXPECT_TRUE(elsewhere) << "no install elsewhere (marker " << before.marker << ", pending "
                                           << before.pending << ")";
                    EXPECT_EQ(changes, "") << "the disk changed";
                    break;
                }
                case INSTALL_NO_CD:
                    EXPECT_TRUE(cdRefused) << "the CD was in";
                    EXPECT_EQ(changes, "") << "the disk changed";
                    break;
                case INSTALL_NO_CD_PILOT_KEPT:
                case INSTALL_NO_CD_EMPTY_PILOT_REPLACED:
                    EXPECT_TRUE(cdRefused) << "the CD was in";
                    ExpectOnlyAPilotReplaced(folder, result, before.disk, after, ledger);
                    break;
                case INSTALL_NO_CD_UNFINISHED:
                    // Something of the way back after FAIL stayed undone:
                    // only where a drive refused a step of it. The records
                    // are whole or absent (each holds what a record held
                    // before, or names the folder); a folder a record named
                    // is still named. Install Demo finishing it is the way
                    // back's to show.
                    EXPECT_TRUE(cdRefused) << "the CD was in";
                    EXPECT_NE(trouble.stopped, 0) << "no drive refused a step back";
                    EXPECT_NE(changes, "") << "the disk is as it was";
                    ExpectRecordsWhole(folder, before.disk, after);
                    if (Names(before.marker, folder) || Names(before.pending, folder)) {
                        EXPECT_TRUE(recorded) << "no record names it any more";
                    }
                    break;
                case kInvalidPath:
                    // Unless a stop kept the folder from being made, nothing
                    // changes.
                    if (fs::is_directory(HostOf(folder))) {
                        EXPECT_EQ(changes, "") << "the disk changed";
                    }
                    break;
                case kCopyFailed:
                    EXPECT_TRUE(copyFailed || before.readOnlyInTheWay)
                        << "no copy was made to fail, no read-only file is in the way and " << folder.substr(0, 2)
                        << " has room" << (trouble.cdRead ? " (the CD was out: ask for it)" : "");
                    break;
                case kMarkerFailed:
                    EXPECT_TRUE(recordFailed) << "nothing kept the marker from being written";
                    break;
                case kSetupFailed:
                    EXPECT_TRUE(trouble.any()) << "the set-up did not finish, but nothing stopped it";
                    break;
                case kSetupNoInstall:
                    EXPECT_TRUE(trouble.any())
                        << "the set-up found no install after the install, but nothing stopped it";
                    break;
                default: ADD_FAILURE() << "an install said " << result;
            }
        } else if (op == Op::SoundSetup) {
            switch (result) {
                case kSetupDone:
                    EXPECT_TRUE(HoldsWholeInstall(marker)) << "no whole install at " << marker;
                    EXPECT_TRUE(DecodesAsSoundConfig(HostBytes(HostOf(marker) / SoundConfigName())))
                        << "no sound configuration";
                    break;
                case kSetupNoInstall:
                    EXPECT_FALSE(before.markerWhole) << "10 said of the whole install at " << before.marker;
                    EXPECT_EQ(changes, "") << "the disk changed";
                    break;
                case kSetupFailed:
                    EXPECT_TRUE(trouble.any()) << "the set-up did not finish, but nothing stopped it";
                    break;
                default: ADD_FAILURE() << "the set-up said " << result;
            }
        } else {
            const Disk wasThere = Below(before.disk, folder), isThere = Below(after, folder);
            // The menu after the uninstall: from the CD it shows 29 where the
            // folder was kept and nothing after a complete uninstall, and
            // stays; 27 and the installer's end are for one that runs from
            // a hard disk; any other result is shown as it is.
            const UninstallEnding ending = LastUninstallEnding();
            const bool fromCd = RunsFromTheCd();
            const bool removed = result == 0 || result == kFolderKept;
            EXPECT_EQ(ending.group, !removed ? result : result == kFolderKept ? kFolderKept : fromCd ? 0 : 27)
                << "the menu's message after the uninstall";
            EXPECT_EQ(ending.exits, removed && !fromCd)
                << (ending.exits ? "the installer ends, though it runs from the CD"
                                 : "the installer run from a hard disk stays");
            switch (result) {
                case 0:
                    EXPECT_FALSE(fs::exists(HostOf(folder))) << "the folder is there";
                    EXPECT_FALSE(recorded) << "a record still names it";
                    break;
                case kNotRecordedPath:
                    EXPECT_FALSE(Names(before.marker, folder) || Names(before.pending, folder))
                        << "a record named it";
                    EXPECT_EQ(changes, "") << "the disk changed";
                    break;
                case kFolderKept: {
                    std::vector<std::string> files;
                    for (const auto& [entry, bytes] : isThere) {
                        if (entry.back() != '\\') {
                            files.push_back(entry);
                            continue;
                        }
                        bool holdsUsers = false;
                        for (const std::string& user : usersThere)
                            holdsUsers = holdsUsers || user.compare(0, entry.size(), entry) == 0;
                        for (const std::string& user : foldersThere)
                            holdsUsers = holdsUsers || user.compare(0, entry.size(), entry) == 0;
                        EXPECT_TRUE(holdsUsers) << entry << " stays";
                    }
                    EXPECT_TRUE(fs::is_directory(HostOf(folder))) << "the folder went";
                    std::sort(files.begin(), files.end());
                    std::vector<std::string> users = usersThere;
                    std::sort(users.begin(), users.end());
                    EXPECT_EQ(files, users) << "the folder keeps more or less than the user's files";
                    EXPECT_FALSE(recorded) << "a record still names it";
                    break;
                }
                case UNINSTALL_NO_CD:
                    EXPECT_TRUE(cdRefused) << "the CD was in";
                    EXPECT_EQ(changes, "") << "the disk changed";
                    break;
                case UNINSTALL_NO_INSTALL_THERE:
                    EXPECT_FALSE(recorded) << "a record still names it";
                    EXPECT_EQ(Changes(wasThere, isThere), "") << "the folder changed";
                    EXPECT_FALSE(before.wholeThere) << "it held a whole install";
                    break;
                case UNINSTALL_NOTHING_DELETED: {
                    // Nothing deleted: the records may have changed form
                    // only (the marker turned pending, on a drive that then
                    // stopped), still naming the folder; the records of no
                    // install are as they were.
                    const std::string named = Upper(MessageSubject());
                    EXPECT_EQ(Changes(WithoutRecords(before.disk), WithoutRecords(after)), "") << "the disk changed";
                    EXPECT_EQ(Changes(RecordsOfNoInstall(before.disk, folder), RecordsOfNoInstall(after, folder)), "")
                        << "records of no install changed";
                    if (Names(before.marker, folder) || Names(before.pending, folder)) {
                        EXPECT_TRUE(recorded) << "no record names it any more";
                    }
                    EXPECT_TRUE(after.count(named) != 0) << "it names " << named << ", which is not there";
                    EXPECT_FALSE(IsUsers(ledger, named)) << "it names the user's " << named;
                    break;
                }
                case UNINSTALL_UNFINISHED: {
                    const std::string named = Upper(MessageSubject());
                    EXPECT_TRUE(after.count(named) != 0 || after.count(named + "\\") != 0)
                        << "it names " << named << ", which is not there";
                    EXPECT_FALSE(IsUsers(ledger, named)) << "it names the user's " << named;
                    // Nor a folder of the demo's that stays holding only the
                    // user's files: what stopped the uninstall is elsewhere.
                    const std::vector<std::string> usersFolders = UserFoldersBelow(ledger, folder, after);
                    EXPECT_TRUE(std::find(usersFolders.begin(), usersFolders.end(), named + "\\") == usersFolders.end())
                        << "it names " << named << ", which holds only the user's files";
                    bool removed = before.disk.count(folder + "\\") != 0 && after.count(folder + "\\") == 0;
                    for (const auto& [entry, bytes] : wasThere) removed = removed || isThere.count(entry) == 0;
                    EXPECT_TRUE(removed) << "nothing was removed";
                    EXPECT_TRUE(recorded) << "no record names it";
                    // A folder that stays for files DOS cannot list was
                    // kept (29), not left unfinished, unless its drive took
                    // no more changes (its record could not go either).
                    if (named == folder && !isThere.empty() && trouble.stopped != folder[0]) {
                        bool listed = false;
                        for (const auto& [entry, bytes] : isThere) listed = listed || ledger.hostOnly.count(entry) == 0;
                        EXPECT_TRUE(listed) << "the folder stays only for files DOS cannot list";
                    }
                    break;
                }
                default: ADD_FAILURE() << "an uninstall said " << result;
            }
            // What the uninstall removed is out of the career and the
            // player's settings.
            for (auto it = ledger.career.begin(); it != ledger.career.end();) {
                const std::optional<PilotRecord> now = GameReads(it->first);
                if (IsBelow(it->first, folder) && !(now && *now == it->second)) it = ledger.career.erase(it);
                else ++it;
            }
            for (auto it = ledger.kept.begin(); it != ledger.kept.end();) {
                if (IsBelow(it->first, folder) && !fs::exists(HostOf(it->first))) it = ledger.kept.erase(it);
                else ++it;
            }
            for (auto it = ledger.damaged.begin(); it != ledger.damaged.end();) {
                if (IsBelow(it->first, folder) && !DamagedBytesStay(it->first, it->second)) it = ledger.damaged.erase(it);
                else ++it;
            }
        }
        ExpectCareer(ledger, "after " + what);
        ExpectDamagedBytesStay(ledger, "after " + what);
        ExpectPlay("after " + what, after);
    }

    // An install that put the CD's pilot in place of a file under its name
    // that the game cannot read (damaged) kept that file aside, as the
    // game's own pilot creation keeps one ("<pilot>.BAD", `before` the
    // disk before the install and `after` after it): its bytes exactly; an
    // empty file is only replaced.
    void ExpectDamagedPilotsKept(const std::string& folder, const Disk& before, const Disk& after) {
        for (const std::string& pilot : CdPilots()) {
            const auto was = before.find(folder + "\\" + pilot);
            if (was == before.end() || ReadsAsPilot(was->second)) continue;
            const std::string bad = folder + "\\" + Upper(SaveCopyName(pilot.c_str(), kPilotAsideExtension));
            const auto kept = after.find(bad), older = before.find(bad);
            if (!was->second.empty()) {
                EXPECT_TRUE(kept != after.end() && kept->second == was->second)
                    << "the damaged " << pilot << " is not kept as " << bad;
            } else {
                EXPECT_TRUE(kept == after.end() ? older == before.end()
                                                : older != before.end() && older->second == kept->second)
                    << "an empty " << pilot << " changed " << bad;
            }
        }
    }

    // The words of a message group, its lines joined by blanks.
    static std::string GroupWords(int group) {
        std::string words;
        for (int16_t line = FindMessageGroup(static_cast<int16_t>(group)); InstallerLine(line)[0] != 0; ++line)
            words += std::string(words.empty() ? "" : " ") + InstallerLine(line);
        return words;
    }

    // The CD could not be read after the install had put the CD's pilot in
    // place of one of the CD's pilot names in the folder (`group`: 36,
    // damaged, its bytes kept as "<pilot>.BAD", over an older one the
    // message then tells of; 37 empty): the message names that file (kept:
    // its "<pilot>.BAD"), which held that before and the CD's pilot now,
    // and nothing else on the disks changed (the records are as they were).
    // The game reads the CD's pilot there now.
    void ExpectOnlyAPilotReplaced(const std::string& folder, int group, const Disk& before, const Disk& after,
                                  Ledger& ledger) {
        const bool kept = group == INSTALL_NO_CD_PILOT_KEPT;
        const std::string named = Upper(MessageSubject());
        for (const std::string& name : CdPilots()) {
            const std::string pilot = folder + "\\" + name;
            const std::string bad = Upper(SaveCopyName(pilot.c_str(), kPilotAsideExtension));
            if (named != (kept ? bad : pilot)) continue;
            const auto was = before.find(pilot);
            const auto now = after.find(pilot);
            ASSERT_TRUE(was != before.end()) << "the message names " << named << ", but " << pilot << " was not there";
            EXPECT_FALSE(ReadsAsPilot(was->second)) << "the game read " << pilot << " before";
            EXPECT_EQ(was->second.empty(), !kept) << pilot << (kept ? " was empty" : " was not empty");
            EXPECT_TRUE(now != after.end() && now->second == CdBytes(name)) << pilot << " is not the CD's pilot";
            if (kept) {
                const auto aside = after.find(bad);
                EXPECT_TRUE(aside != after.end() && aside->second == was->second)
                    << "what " << pilot << " held is not kept as " << bad;
                const auto older = before.find(bad);
                if (older != before.end() && older->second != was->second) {
                    EXPECT_NE(GroupWords(group).find("older"), std::string::npos)
                        << "the message says nothing of the older " << bad << " that went: " << GroupWords(group);
                }
            }
            for (const std::string& path : ChangedPaths(before, after))
                EXPECT_TRUE(path == pilot || (kept && path == bad)) << "the disk changed besides the pilot: " << path;
            ledger.career[pilot] = CdRecord(name);
            return;
        }
        ADD_FAILURE() << "the message names " << named << ", which is no pilot of the CD's in " << folder
                      << (kept ? " kept aside" : "");
    }

    // The records in the roots (the marker and the pending marker) as the
    // disk holds them.
    static Disk RootRecords(const Disk& disk) {
        Disk records;
        for (const char* drive : {"C:\\", "E:\\"})
            for (const char* name : {kInstallMarkerFile, kPendingMarkerFile}) {
                const auto found = disk.find(drive + Upper(name));
                if (found != disk.end()) records.insert(*found);
            }
        return records;
    }
    // A record's line without its line end.
    static std::string RecordLine(std::string bytes) {
        while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r')) bytes.pop_back();
        return bytes;
    }
    // Each record on the disks is whole or absent: it holds what one of the
    // records held before, or names the folder.
    void ExpectRecordsWhole(const std::string& folder, const Disk& before, const Disk& after) {
        std::set<std::string> held;
        for (const auto& [path, bytes] : RootRecords(before)) held.insert(bytes);
        for (const auto& [path, bytes] : RootRecords(after)) {
            EXPECT_TRUE(held.count(bytes) != 0 || Names(RecordLine(bytes), folder))
                << path << " holds \"" << bytes.substr(0, 80) << "\": no record held that";
        }
    }
    // The records of no install: the copies of the pending marker, and the
    // records in the roots that do not name the folder.
    static Disk RecordsOfNoInstall(const Disk& disk, const std::string& folder) {
        Disk records;
        for (const auto& [path, bytes] : RootRecords(disk)) {
            if (!Names(RecordLine(bytes), folder)) records.insert({path, bytes});
        }
        for (const char* drive : {"C:\\", "E:\\"}) {
            const auto found = disk.find(drive + Upper(kNewPendingMarkerFile));
            if (found != disk.end()) records.insert(*found);
        }
        return records;
    }

    // The bytes of a damaged pilot file are under its name or kept as
    // "<pilot>.BAD".
    bool DamagedBytesStay(const std::string& pilotPath, const std::string& bytes) {
        const std::string bad = Upper(SaveCopyName(pilotPath.c_str(), kPilotAsideExtension));
        return HostBytes(HostOf(pilotPath)) == bytes || HostBytes(HostOf(bad)) == bytes;
    }
    void ExpectDamagedBytesStay(const Ledger& ledger, const std::string& when) {
        for (const auto& [path, bytes] : ledger.damaged)
            EXPECT_TRUE(DamagedBytesStay(path, bytes))
                << "the damaged pilot file " << path << " is lost: neither it nor its .BAD holds its bytes " << when;
    }

    // The installer asked whether to offer PLAY offers it exactly when it
    // is due (never while the CD is refused: `cdRefused`), and asking
    // changes nothing on the disks (`now`, as read) but for a save of the
    // marker's install it may finish as the game does.
    bool ExpectPlay(const std::string& when, const Disk& now, bool cdRefused = false) {
        return ExpectPlayAnswer(when, now, PlayOffered(), cdRefused);
    }
    // The same for the answer the installer gave (`offered`).
    bool ExpectPlayAnswer(const std::string& when, const Disk& now, bool offered, bool cdRefused) {
        const std::string folder = Upper(MarkerLine());
        const std::set<std::string> names = SaveFinishingNames();
        for (const std::string& path : ChangedPaths(now, Snapshot())) {
            const bool finishing =
                !folder.empty() && IsBelow(path, folder) && names.count(path.substr(folder.size() + 1)) != 0;
            EXPECT_TRUE(finishing) << "telling whether to offer PLAY changed " << path << " " << when;
        }
        const bool due = !cdRefused && PlayDue();
        EXPECT_EQ(offered, due) << (due ? "PLAY not offered for the whole install at "
                                        : "PLAY offered for no whole install at ")
                                << MarkerLine() << " " << when;
        lastOffered = offered;
        return offered;
    }

    // Nothing of the demo on either disk: the user's files and folders, the
    // folders that hold them, the files the generator put as the demo's and
    // the empty parent folder of an install.
    void ExpectOnlyUserFiles(const Ledger& ledger, const std::string& when) {
        std::vector<std::string> paths;
        for (const auto& [path, bytes] : ledger.user) paths.push_back(Upper(path));
        for (const std::string& path : ledger.demo) paths.push_back(Upper(path));
        for (const std::string& path : ledger.folders) paths.push_back(Upper(path) + "\\");
        for (const auto& [entry, bytes] : Snapshot()) {
            bool kept = entry == "C:\\KWODEMOS\\" || entry == "E:\\KWODEMOS\\";
            for (const std::string& path : paths)
                kept = kept || (entry.back() == '\\' ? path.compare(0, entry.size(), entry) == 0 : path == entry);
            EXPECT_TRUE(kept) << entry << " stays " << when;
        }
    }

    // The way back from the disk as it is, as the player takes it: the
    // installer starts again (unless `started`: the caller started it),
    // Install Demo with the suggested path (another drive when C: is too
    // full), PLAY when it is offered, then Uninstall Demo with the suggested
    // path, doing what a message asks (a file made writable, the uninstall
    // run again). Each message is judged when it is given, and at the end
    // nothing of the demo is left but the generator's and empty parent
    // folders. `strict`: the install and the uninstall both succeed.
    void WalkBack(Ledger& ledger, bool strict = false, bool started = false) {
        if (!started) Start(ledger);
        char suggested[kMarkerLineSize] = "";
        GetSuggestedInstallPath(suggested);
        int installed = Step(Op::Install, suggested, ledger);
        // C: full: "Please select another drive".
        if (installed == kCopyFailed && cFull && suggested[0] == 'C') {
            suggested[0] = 'E';
            installed = Step(Op::Install, suggested, ledger);
        }
        if (strict) {
            EXPECT_EQ(installed, kInstallDone) << "Install Demo into " << suggested;
        }
        if (lastOffered) Play(ledger, "after Install Demo");
        for (int round = 0; round < 3; ++round) {
            GetSuggestedInstallPath(suggested);
            const int removed = Step(Op::Uninstall, suggested, ledger);
            if (strict && round == 0) {
                EXPECT_EQ(removed, 0) << "Uninstall Demo of " << suggested;
            }
            if (removed == UNINSTALL_NOTHING_DELETED) {
                // "Make it writable, then uninstall again."
                machine->dos().setAttributes(MessageSubject(), 0);
                continue;
            }
            if (removed != UNINSTALL_UNFINISHED) break;
        }
        ExpectOnlyUserFiles(ledger, "after Install Demo and Uninstall Demo");
    }

    uint32_t Calls(char drive, pc::DosFault call) { return machine->dos().faultCalls(drive, call); }

    // The marker's bytes, on C: or on E:.
    std::string MarkerBytes(const char* name = kInstallMarkerFile) {
        const std::string onC = HostBytes(hd / name);
        return onC != "<none>" ? onC : HostBytes(e / name);
    }

    bool cFull = false;
    bool lastOffered = false;  // the last ExpectPlay's answer
    fs::path e;
    std::map<std::string, std::string> cdBytes;
    std::optional<std::vector<std::string>> cdPilots;
};

}  // namespace installwalk
