// The walk of the installer's disks: the operations run in-process through
// the install library on the stand-in drives (C: and E: hard disks, D: the
// CD), and each message, each PLAY and what is left at the end judged
// against the walk's own record of what it put where, read from the host
// files: the user's files (which must never change or go), the files the
// generator put as the demo's (which may stay or go), and everything the
// demo's writers made since. Whether a folder holds a whole install is read
// here too, from the CD's copies and the pilot records, never asked of the
// installer: its own answers are what is judged.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/flight/installnames.h"
#include "game/flight/pilot.h"
#include "pc/dos.h"
#include "pc/kalix/kxini.h"
#include "setup/install/dialog.h"
#include "setup/install/fileops.h"
#include "setup/install/install.h"
#include "setup/install/marker.h"
#include "setup/install/soundset.h"
#include "tests/install/installer_fixture.h"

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
constexpr int kInstallDone = 17;
constexpr int kInvalidPath = 7;
constexpr int kForeignFolder = 8;
constexpr int kCopyFailed = 9;
constexpr int kNotRecordedPath = 12;
constexpr int kEarlierInstall = 13;
constexpr int kFolderKept = UNINSTALL_FOLDER_KEPT;

constexpr const char* kInstallFolder = ":\\KWODEMOS\\QENDEMO";

inline std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The files the generator put as the user's (DOS path -> bytes).
using UserFiles = std::map<std::string, std::string>;

// What the generator put where: the user's files, and the files it put as
// the demo's (a copy of a CD file in a folder of the user's, say), by DOS
// path. Everything else on a disk was put there by the demo's writers.
struct Ledger {
    UserFiles user;
    std::set<std::string> demo;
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
};

// A pilot file by the game's record decoder: one or two records, each
// holding what the game keeps in every record it writes.
inline bool ReadsAsPilot(const std::string& bytes) {
    if (bytes.size() != kPilotRecordSize && bytes.size() != kPilotFileSize) return false;
    for (size_t at = 0; at < bytes.size(); at += kPilotRecordSize)
        if (!IsPilotRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + at, kPilotRecordSize)) return false;
    return true;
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
    std::string CdBytes(const std::string& name) { return HostBytes(CdFolder() / name); }
    // The CD's pilot files' names.
    std::vector<std::string> CdPilots() {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(CdFolder())) {
            const std::string name = Upper(entry.path().filename().string());
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".KPL") == 0) names.push_back(name);
        }
        return names;
    }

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
    // What changed between two readings of the disks, one line each.
    static std::string Changes(const Disk& before, const Disk& after) {
        std::string lines;
        for (const auto& [path, bytes] : before) {
            const auto now = after.find(path);
            if (now == after.end()) lines += "  gone: " + path + "\n";
            else if (now->second != bytes) lines += "  changed: " + path + "\n";
        }
        for (const auto& [path, bytes] : after)
            if (before.count(path) == 0) lines += "  new: " + path + "\n";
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

    // ------------------------------------------------------------ the judge's readings

    // A whole install by the test's own reading: the CD's read-me in place,
    // every CD pilot under its name reading as a pilot, and no old file set
    // aside by a copy that has not finished (the copy's aside name).
    bool HoldsWholeInstall(const std::string& folder) {
        const std::string drive = Upper(folder.substr(0, 2));
        if (folder.size() <= 3 || (drive != "C:" && drive != "E:") || !fs::is_directory(HostOf(folder)))
            return false;
        if (HostBytes(HostOf(folder) / "READ.ME") != CdBytes("READ.ME")) return false;
        if (fs::exists(HostOf(folder) / kCopyAsideName)) return false;
        for (const std::string& pilot : CdPilots())
            if (!ReadsAsPilot(HostBytes(HostOf(folder) / pilot))) return false;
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
        return HoldsWholeInstall(marker) && fs::is_regular_file(HostOf(marker) / "KALIX.INI");
    }
    static std::vector<std::string> UserFilesBelow(const Ledger& ledger, const std::string& folder) {
        const std::string prefix = Upper(folder) + "\\";
        std::vector<std::string> files;
        for (const auto& [path, bytes] : ledger.user)
            if (Upper(path).compare(0, prefix.size(), prefix) == 0) files.push_back(Upper(path));
        return files;
    }

    // ------------------------------------------------------------ the operations

    // The operation on the install path; the message group it shows, or
    // kSetupOutcome + the set-up's outcome when that is told instead.
    static int RunOp(Op op, const std::string& path) {
        if (op == Op::Uninstall) return UninstallPath(path.c_str(), 0);
        if (op == Op::SoundSetup) return kSetupOutcome + RunSoundSetupQuietly();
        const InstallOutcome outcome = InstallQuietly(INSTALL_KIND_DEMO, path.c_str());
        return outcome.group != 0 ? outcome.group : kSetupOutcome + outcome.setup;
    }

    // The installer as it starts again: whether it offers PLAY.
    static bool Restart() {
        ResetFileOpsState();
        FinishInterruptedSoundSetup();
        return IsDemoPlayable() != 0;
    }

    Before Observe(const std::string& path) {
        Before before;
        before.disk = Snapshot();
        before.marker = MarkerLine();
        before.pending = PendingLine();
        before.wholeThere = HoldsWholeInstall(path);
        before.markerWhole = HoldsWholeInstall(before.marker);
        return before;
    }

    // The operation with nothing stopped (`cdOut`: the CD taken out
    // before it, the prompt answered with FAIL), judged at once.
    int Step(Op op, const std::string& path, const Ledger& ledger, bool cdOut = false) {
        ResetFileOpsState();
        const Before before = Observe(path);
        if (cdOut) machine->dos().setMedium('D', false);
        const int result = RunOp(op, path);
        machine->dos().setMedium('D', true);
        Judge(op, path, result, before, ledger, cdOut);
        return result;
    }

    // ------------------------------------------------------------ the judge

    // The user's files are all there as they were.
    void ExpectUserFiles(const Ledger& ledger, const std::string& when) {
        for (const auto& [path, bytes] : ledger.user) {
            const std::string now = HostBytes(HostOf(path));
            EXPECT_TRUE(now == bytes) << path << (now == "<none>" ? " is gone " : " changed ") << when;
        }
    }

    // The message the operation gave (`result`) is true of the disk as it
    // is now, the drives' faults cleared and the CD in (`cdOut`: it was
    // taken out during the operation), by the ledger; the user's files are
    // as they were; and the installer started again offers PLAY exactly
    // when the marker names a whole install with its sound configuration.
    void Judge(Op op, const std::string& path, int result, const Before& before, const Ledger& ledger, bool cdOut) {
        const std::string what = std::string(op == Op::Uninstall    ? "Uninstall Demo of "
                                             : op == Op::SoundSetup ? "Set Up Sound Card"
                                                                    : "Install Demo into ") +
                                 (op == Op::SoundSetup ? std::string() : path) + " said " + std::to_string(result);
        SCOPED_TRACE(what);
        ExpectUserFiles(ledger, "after " + what);
        const Disk after = Snapshot();
        const std::string changes = Changes(before.disk, after);
        const std::string folder = Upper(path);
        const std::string marker = MarkerLine();
        const std::string pending = PendingLine();
        const bool recorded = Names(marker, folder) || Names(pending, folder);
        const std::vector<std::string> usersThere = UserFilesBelow(ledger, folder);
        if (Installs(op)) {
            // A folder holding a file of the user's is never written into.
            const bool refused = result == kInvalidPath || result == kForeignFolder || result == kEarlierInstall ||
                                 result == INSTALL_NO_CD || result == 16;
            if (!usersThere.empty()) {
                EXPECT_TRUE(refused) << "the folder holds " << usersThere.front();
            }
            switch (result) {
                case kInstallDone:
                    EXPECT_TRUE(Names(marker, folder)) << "the marker names " << marker;
                    EXPECT_TRUE(HoldsWholeInstall(folder)) << "no whole install";
                    EXPECT_TRUE(DecodesAsSoundConfig(HostBytes(HostOf(folder) / "KALIX.INI")))
                        << "no sound configuration";
                    break;
                case kForeignFolder:
                    EXPECT_FALSE(usersThere.empty()) << "the folder holds only the demo's";
                    EXPECT_EQ(changes, "") << "the disk changed";
                    break;
                case kEarlierInstall: {
                    // A record names another folder that is there and holds
                    // none of the user's files.
                    bool elsewhere = false;
                    for (const std::string& line : {before.marker, before.pending}) {
                        if (line.empty() || Names(line, folder)) continue;
                        elsewhere = elsewhere ||
                                    (fs::is_directory(HostOf(line)) && UserFilesBelow(ledger, line).empty());
                    }
                    EXPECT_TRUE(elsewhere) << "no install elsewhere (marker " << before.marker << ", pending "
                                           << before.pending << ")";
                    EXPECT_EQ(changes, "") << "the disk changed";
                    break;
                }
                case INSTALL_NO_CD:
                    EXPECT_TRUE(cdOut) << "the CD was in";
                    EXPECT_EQ(changes, "") << "the disk changed";
                    break;
                case kInvalidPath:
                    // Unless a stop kept the folder from being made, nothing
                    // changes.
                    if (fs::is_directory(HostOf(folder))) {
                        EXPECT_EQ(changes, "") << "the disk changed";
                    }
                    break;
                case kCopyFailed:
                case kSetupFailed:
                case kSetupNoInstall:
                case 6: break;
                default: ADD_FAILURE() << "an install said " << result;
            }
        } else if (op == Op::SoundSetup) {
            switch (result) {
                case kSetupDone:
                    EXPECT_TRUE(HoldsWholeInstall(marker)) << "no whole install at " << marker;
                    EXPECT_TRUE(DecodesAsSoundConfig(HostBytes(HostOf(marker) / "KALIX.INI")))
                        << "no sound configuration";
                    break;
                case kSetupNoInstall:
                    EXPECT_FALSE(before.markerWhole) << "10 said of the whole install at " << before.marker;
                    EXPECT_EQ(changes, "") << "the disk changed";
                    break;
                case kSetupFailed: break;
                default: ADD_FAILURE() << "the set-up said " << result;
            }
        } else {
            const Disk wasThere = Below(before.disk, folder), isThere = Below(after, folder);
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
                    EXPECT_TRUE(cdOut) << "the CD was in";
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
                    // stopped), still naming the folder.
                    const std::string named = Upper(MessageSubject());
                    EXPECT_EQ(Changes(WithoutRecords(before.disk), WithoutRecords(after)), "") << "the disk changed";
                    if (Names(before.marker, folder) || Names(before.pending, folder)) {
                        EXPECT_TRUE(recorded) << "no record names it any more";
                    }
                    EXPECT_TRUE(after.count(named) != 0) << "it names " << named << ", which is not there";
                    EXPECT_EQ(ledger.user.count(named), 0u) << "it names the user's " << named;
                    break;
                }
                case UNINSTALL_UNFINISHED: {
                    const std::string named = Upper(MessageSubject());
                    EXPECT_TRUE(after.count(named) != 0 || after.count(named + "\\") != 0)
                        << "it names " << named << ", which is not there";
                    EXPECT_EQ(ledger.user.count(named), 0u) << "it names the user's " << named;
                    bool removed = before.disk.count(folder + "\\") != 0 && after.count(folder + "\\") == 0;
                    for (const auto& [entry, bytes] : wasThere) removed = removed || isThere.count(entry) == 0;
                    EXPECT_TRUE(removed) << "nothing was removed";
                    EXPECT_TRUE(recorded) << "no record names it";
                    break;
                }
                default: ADD_FAILURE() << "an uninstall said " << result;
            }
        }
        ExpectPlay("after " + what);
    }

    // The installer started again offers PLAY exactly when it is due.
    void ExpectPlay(const std::string& when) {
        const bool offered = Restart();
        const bool due = PlayDue();
        EXPECT_EQ(offered, due) << (due ? "PLAY not offered for the whole install at "
                                        : "PLAY offered for no whole install at ")
                                << MarkerLine() << " " << when;
    }

    // Nothing of the demo on either disk: the user's files, the folders
    // that hold them, the files the generator put as the demo's and the
    // empty parent folder of an install.
    void ExpectOnlyUserFiles(const Ledger& ledger, const std::string& when) {
        for (const auto& [entry, bytes] : Snapshot()) {
            bool kept = entry == "C:\\KWODEMOS\\" || entry == "E:\\KWODEMOS\\";
            for (const auto& [path, userBytes] : ledger.user)
                kept = kept || (entry.back() == '\\' ? Upper(path).compare(0, entry.size(), entry) == 0
                                                     : Upper(path) == entry);
            for (const std::string& path : ledger.demo)
                kept = kept || (entry.back() == '\\' ? Upper(path).compare(0, entry.size(), entry) == 0
                                                     : Upper(path) == entry);
            EXPECT_TRUE(kept) << entry << " stays " << when;
        }
    }

    // The way back from the disk as it is, as the player takes it: the
    // installer starts again, Install Demo with the suggested path (another
    // drive when C: is too full), then Uninstall Demo with the suggested
    // path, doing what a message asks (a file made writable, the uninstall
    // run again). Each message is judged when it is given, and at the end
    // nothing of the demo is left but the generator's and empty parent
    // folders. `strict`: the install and the uninstall both succeed.
    void WalkBack(const Ledger& ledger, bool strict = false) {
        ExpectPlay("at the start");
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
    fs::path e;
};

}  // namespace installwalk
