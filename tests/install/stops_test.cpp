// The installer's disk under every stop: Install Demo (on an empty disk and
// beside a folder of the user's), a reinstall, Uninstall Demo and Set Up
// Sound Card, each stopped at every write, close, rename and delete it makes
// on each drive (the list from one clean run of it, so that the table
// follows the code) by each kind of fault, and then the installer's next
// start. And markers that are damaged or not the installer's, through the
// three menu items. Both run in-process through the install library on the
// stand-in drives: C: (and E:) hard disks, D: the CD.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/flight/installnames.h"
#include "game/front/pilotfile.h"
#include "game/front/startenv.h"
#include "pc/dos.h"
#include "pc/kalix/kxini.h"
#include "setup/install/demofiles.h"
#include "setup/install/dialog.h"
#include "setup/install/fileops.h"
#include "setup/install/install.h"
#include "setup/install/instmenu.h"
#include "setup/install/marker.h"
#include "setup/install/soundset.h"
#include "tests/install/installer_fixture.h"

namespace {

namespace fs = std::filesystem;
using installtest::HostBytes;
using installtest::PilotFile;
using installtest::RunOptions;
using installtest::Tree;

enum class Op { Install, InstallBesideUserFiles, Reinstall, Uninstall, SoundSetup };
const char* OpName(Op op) {
    switch (op) {
        case Op::Install: return "install on an empty disk";
        case Op::InstallBesideUserFiles: return "install beside the user's folder";
        case Op::Reinstall: return "reinstall over an install with an extra pilot";
        case Op::Uninstall: return "uninstall";
        case Op::SoundSetup: return "set up sound card";
    }
    return "";
}

enum class Fault { Refused, RefusedAndStopped, TornAndStopped };
const char* FaultName(Fault fault) {
    return fault == Fault::Refused ? "refused once" : fault == Fault::RefusedAndStopped ? "refused, drive stopped"
                                                                                         : "torn, drive stopped";
}

// Every call that changes a disk; the CD's reads are stopped apart.
constexpr pc::DosFault kCalls[] = {pc::DosFault::Write,     pc::DosFault::Close,   pc::DosFault::Rename,
                                   pc::DosFault::Delete,    pc::DosFault::OpenWrite, pc::DosFault::MakeDir,
                                   pc::DosFault::RemoveDir, pc::DosFault::SetAttr, pc::DosFault::SetTime};
const char* CallName(pc::DosFault call) {
    static const char* const kNames[] = {"write",  "close",           "rename",           "delete",
                                         "open for writing", "make a folder", "remove a folder",
                                         "set attributes",   "set the time",  "read the CD"};
    return kNames[static_cast<int>(call)];
}

// The CD prompt of the stops: the player answers FAIL.
bool FailTheCdPrompt() { return false; }

// The results RunOp gives for the sound set-up's outcomes (message groups
// are below 100).
constexpr int kSetupOutcome = 100;
constexpr int kSetupDone = kSetupOutcome + SOUND_SETUP_DONE;
constexpr int kInstallDone = 17;
constexpr int kFolderKept = UNINSTALL_FOLDER_KEPT;

constexpr const char* kInstallFolder = ":\\KWODEMOS\\QENDEMO";

// The files of the user's (DOS path, bytes).
using UserFiles = std::map<std::string, std::string>;

// The host file's identity (0 when it is missing): a file put in place by a
// rename is another one, even with the same bytes.
uint64_t FileIdentity(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

class StopsFixture : public installtest::InstallerFixture {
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

    // The host file of a DOS path on C: or E:.
    fs::path HostOf(const std::string& dos) const {
        std::string rest = dos.substr(3);
        for (char& c : rest)
            if (c == '\\') c = '/';
        return (dos[0] == 'E' ? e : hd) / rest;
    }
    fs::path CdFolder() { return Cd(true, true) / "QENDEMO"; }

    void Put(const UserFiles& files) {
        for (const auto& [path, bytes] : files) PutHostFile(HostOf(path), bytes);
    }
    // (d): every file of the user's is there as it was.
    void ExpectUserFiles(const UserFiles& files, const char* when) {
        for (const auto& [path, bytes] : files) EXPECT_EQ(HostBytes(HostOf(path)), bytes) << path << " " << when;
    }
    // Nothing of the demo on either disk: the user's files, the folders
    // that hold them and the empty parent folder of an install.
    void ExpectOnlyUserFiles(const UserFiles& files, const char* when) {
        for (const auto& [root, letter] : {std::pair<fs::path, char>{hd, 'C'}, {e, 'E'}}) {
            for (const std::string& entry : Tree(root)) {
                const bool folder = entry.back() == '/';
                bool users = entry == "KWODEMOS/";
                for (const auto& [path, bytes] : files) {
                    std::string relative = HostOf(path).lexically_relative(root).generic_string();
                    if (path[0] != letter) continue;
                    if (folder ? relative.compare(0, entry.size(), entry) == 0 : relative == entry) users = true;
                }
                EXPECT_TRUE(users) << letter << ": " << entry << " " << when;
            }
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
    void Clear() {
        for (const fs::path& root : {hd, e}) {
            fs::remove_all(root);
            fs::create_directories(root);
        }
    }

    // The operation on the install path; the message group it shows, or
    // kSetupOutcome + the set-up's outcome when that is told instead.
    static int RunOp(Op op, const std::string& path) {
        if (op == Op::Uninstall) return UninstallPath(path.c_str(), 0);
        if (op == Op::SoundSetup) return kSetupOutcome + RunSoundSetupQuietly();
        const InstallOutcome outcome = InstallQuietly(INSTALL_KIND_DEMO, path.c_str());
        return outcome.group != 0 ? outcome.group : kSetupOutcome + outcome.setup;
    }

    // The installer as it starts again.
    static bool Restart() {
        ResetFileOpsState();
        FinishInterruptedSoundSetup();
        return IsDemoPlayable() != 0;
    }

    // Every file of the install at the path is whole in place: the marker,
    // the CD's read-me, the pilots the folder held before (the CD's when
    // none) and the sound configuration, without which the game does not
    // start.
    bool Whole(const std::string& path, const std::map<std::string, std::string>& pilots) {
        if (MarkerBytes() != path) return false;
        const fs::path folder = HostOf(path);
        if (HostBytes(folder / "READ.ME") != HostBytes(CdFolder() / "READ.ME")) return false;
        for (const auto& [name, bytes] : pilots)
            if (HostBytes(folder / name) != bytes) return false;
        const std::string config = HostBytes(folder / "KALIX.INI");
        if (config == "<none>") return false;
        pc::KxIni ini;
        std::string error;
        return pc::kxIniDecode(reinterpret_cast<const uint8_t*>(config.data()), config.size(), ini, error);
    }

    uint32_t Calls(char drive, pc::DosFault call) { return machine->dos().faultCalls(drive, call); }

    // The marker's bytes, on C: or on E:.
    std::string MarkerBytes(const char* name = kInstallMarkerFile) {
        const std::string onC = HostBytes(hd / name);
        return onC != "<none>" ? onC : HostBytes(e / name);
    }

    bool cFull = false;

    // The disks' entries with their bytes, to tell a disk left as it was.
    std::map<std::string, std::string> Snapshot() {
        std::map<std::string, std::string> all;
        for (const auto& [root, letter] : {std::pair<fs::path, char>{hd, 'C'}, {e, 'E'}})
            for (const std::string& entry : Tree(root))
                all[std::string(1, letter) + ":" + entry] = entry.back() == '/' ? "" : HostBytes(root / entry);
        return all;
    }

    // What the disk holds after an operation agrees with the message it
    // gave (`before` the disk before it).
    void ExpectMessageTrue(Op op, int result, const std::string& typed,
                           const std::map<std::string, std::string>& before) {
        std::string path;
        ASSERT_TRUE(CanonicalDosPath(typed.c_str(), path)) << typed;
        const fs::path folder = HostOf(path);
        char line[kMarkerLineSize] = "";
        ReadInstallMarker(line);
        char pendingLine[kMarkerLineSize] = "";
        ReadPendingMarker(pendingLine);
        const bool recorded = SameDosPath(line, path) || SameDosPath(pendingLine, path);
        const std::string source = DemoSourceFolder(path);
        if (op != Op::Uninstall) {
            if (result == kInstallDone || result == kSetupOutcome + SOUND_SETUP_FAILED) {
                EXPECT_TRUE(IsInstallFolder(path) && SameDosPath(line, path)) << "installed into " << path;
            }
            if (result == kInstallDone) {
                EXPECT_TRUE(IsDemoPlayable()) << "17 said of " << path;
            }
            if (result == 8) {
                EXPECT_FALSE(HoldsOnlyDemosFiles(path, source)) << "8: the folder holds only the demo's";
            }
            if (result == 13) {
                EXPECT_TRUE(IsDemoInstalled() || pendingLine[0] != 0) << "13 with no install elsewhere";
            }
            if (result == 7 || result == 8 || result == 13 || result == 30) {
                EXPECT_EQ(Snapshot(), before) << result;
            }
            return;
        }
        switch (result) {
            case 0:
                EXPECT_FALSE(fs::exists(folder)) << "0: the folder is there";
                EXPECT_FALSE(recorded) << "0: still recorded";
                break;
            case kFolderKept: {
                const FolderContents contents = ClassifyFolder(path, source);
                EXPECT_FALSE(contents.anyDemos()) << "29: a file of the demo's stays";
                EXPECT_FALSE(contents.foreign.empty()) << "29: nothing else stays";
                EXPECT_FALSE(recorded) << "29: still recorded";
                break;
            }
            case UNINSTALL_NO_INSTALL_THERE:
                EXPECT_FALSE(recorded) << "32: still recorded";
                EXPECT_FALSE(IsInstallFolder(path)) << "32 said of an install";
                break;
            case UNINSTALL_NOTHING_DELETED:
                EXPECT_EQ(Snapshot(), before) << "33: something changed";
                EXPECT_TRUE(fs::exists(HostOf(MessageSubject()))) << "33 names " << MessageSubject();
                break;
            case UNINSTALL_UNFINISHED:
                EXPECT_TRUE(fs::exists(HostOf(MessageSubject()))) << "34 names " << MessageSubject();
                EXPECT_TRUE(recorded) << "34: the record went";
                break;
            case 12:
            case UNINSTALL_NO_CD:
                EXPECT_EQ(Snapshot(), before) << result << ": something changed";
                break;
            default: ADD_FAILURE() << "uninstall said " << result;
        }
    }

    // The way back from the disk as it is, as the player takes it: the
    // installer starts again (PLAY only for a whole install), Install Demo
    // with the suggested path, then Uninstall Demo with the suggested path,
    // doing what a message asks (a file made writable, the uninstall run
    // again). The user's files never change, every message is true of the
    // disk, and at the end nothing of the demo is left but empty parent
    // folders. `strict`: the install and the uninstall both succeed.
    void WalkBack(const UserFiles& user, bool strict = false) {
        ResetFileOpsState();
        FinishInterruptedSoundSetup();
        char marker[kMarkerLineSize] = "";
        ReadInstallMarker(marker);
        if (IsDemoPlayable() != 0) {
            EXPECT_TRUE(IsInstallFolder(marker) && fs::exists(HostOf(std::string(marker) + "\\KALIX.INI")))
                << "PLAY offered for a broken install";
        }
        char suggested[kMarkerLineSize] = "";
        GetSuggestedInstallPath(suggested);
        std::map<std::string, std::string> before = Snapshot();
        const int installed = RunOp(Op::Install, suggested);
        ExpectUserFiles(user, "after Install Demo");
        ExpectMessageTrue(Op::Install, installed, suggested, before);
        if (strict) {
            EXPECT_EQ(installed, kInstallDone) << "Install Demo into " << suggested;
        }
        for (int round = 0; round < 3; ++round) {
            ResetFileOpsState();
            GetSuggestedInstallPath(suggested);
            before = Snapshot();
            const int removed = RunOp(Op::Uninstall, suggested);
            ExpectUserFiles(user, "after Uninstall Demo");
            ExpectMessageTrue(Op::Uninstall, removed, suggested, before);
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
        ExpectOnlyUserFiles(user, "after Install Demo and Uninstall Demo");
    }

    fs::path e;
};

// The layout (the install folder's drive: C or E, the marker on C:; e,
// the folder and the marker on E:) and the operation.
using StopCase = std::tuple<char, Op>;
class InstallStops : public StopsFixture, public ::testing::WithParamInterface<StopCase> {};
class InstallMarkers : public StopsFixture {};

std::string StopCaseName(const ::testing::TestParamInfo<StopCase>& info) {
    static const char* const kOps[] = {"Install", "InstallBesideUserFiles", "Reinstall", "Uninstall", "SoundSetup"};
    const char layout = std::get<0>(info.param);
    return std::string(kOps[static_cast<int>(std::get<1>(info.param))]) +
           (layout == 'e' ? std::string("WithTheMarkerOnE") : std::string("On") + layout);
}

// Each operation on each layout, stopped at every call: (a) PLAY is offered
// at the next start only for a whole install; (b) the message says success
// only when the disk holds it, and a reinstall that put its files and its
// marker in place says success; the last sound configuration survives;
// (c) Install Demo into the suggested path then completes and Uninstall Demo
// leaves nothing of the demo; (d) the user's files never change.
TEST_P(InstallStops, EveryStopLeavesADiskTheNextStartHandles) {
    const char layout = std::get<0>(GetParam());
    const Op op = std::get<1>(GetParam());
    // 'e': the folder and the marker on E:.
    cFull = layout == 'e';
    const char folderDrive = layout == 'e' ? 'E' : layout;
    int cases = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        RunningFromCd = 1;
        CdDriveLetter = 'd';
        SetCdPrompt(FailTheCdPrompt);
        {
            {
                // Beside the user's files: in the folder that holds them.
                const std::string path = std::string(1, folderDrive) +
                                         (op == Op::InstallBesideUserFiles ? ":\\GAMES\\QENDEMO" : kInstallFolder);
                SCOPED_TRACE(std::string(OpName(op)) + ", folder on " + layout + ":");
                // The disk the operation starts from.
                Clear();
                UserFiles user;
                if (op != Op::Install) {
                    user = {{"C:\\GAMES\\SAVE1.DAT", "a saved game"}, {"C:\\GAMES\\NOTES.TXT", "notes"}};
                    if (folderDrive == 'E') user["E:\\GAMES\\SAVE1.DAT"] = "a saved game on E:";
                    Put(user);
                }
                if (op == Op::Reinstall || op == Op::Uninstall || op == Op::SoundSetup) {
                    EXPECT_EQ(RunOp(Op::Install, path), kInstallDone);
                    if (op != Op::SoundSetup) PutHostFile(HostOf(path + "\\EXTRA.KPL"), PilotFile(true));
                }
                std::map<std::string, std::string> pilots = {{"DEMO.KPL", HostBytes(CdFolder() / "DEMO.KPL")}};
                if (op == Op::Reinstall || op == Op::Uninstall) pilots["EXTRA.KPL"] = PilotFile(true);
                const bool configBefore = fs::exists(HostOf(path + "\\KALIX.INI"));
                const fs::path start = scratch.path / "start";
                Keep(start);
                const auto readMeIdentity = [&] { return FileIdentity(HostOf(path + "\\READ.ME")); };

                // The clean run and its calls on each drive.
                std::map<std::pair<char, pc::DosFault>, uint32_t> calls;
                for (const char drive : {'C', 'E'})
                    for (const pc::DosFault call : kCalls) calls[{drive, call}] = Calls(drive, call);
                calls[{'D', pc::DosFault::CdRead}] = Calls('D', pc::DosFault::CdRead);
                const int clean = RunOp(op, path);
                EXPECT_EQ(clean, op == Op::Uninstall ? 0 : op == Op::SoundSetup ? kSetupDone : kInstallDone);
                for (auto& [key, count] : calls) count = Calls(key.first, key.second) - count;

                for (const auto& [key, count] : calls) {
                    const auto [drive, call] = key;
                    for (uint32_t k = 1; k <= count; ++k) {
                        for (const Fault fault : {Fault::Refused, Fault::RefusedAndStopped, Fault::TornAndStopped}) {
                            if (fault == Fault::TornAndStopped && call != pc::DosFault::Write) continue;
                            // The CD taken out at its read: once.
                            const bool cd = call == pc::DosFault::CdRead;
                            if (cd && fault != Fault::Refused) continue;
                            SCOPED_TRACE(std::string(CallName(call)) + " " + std::to_string(k) + " on " + drive +
                                         ": " + (cd ? "the CD out" : FaultName(fault)));
                            ++cases;
                            Restore(start);
                            const uint64_t readMeBefore = readMeIdentity();
                            const std::map<std::string, std::string> before = Snapshot();
                            ResetFileOpsState();
                            machine->dos().failNth(drive, call, k, fault != Fault::Refused,
                                                   fault != Fault::RefusedAndStopped);
                            const int result = RunOp(op, path);
                            for (const char d : {'C', 'D', 'E'}) machine->dos().failNth(d, call, 0);
                            machine->dos().setMedium('D', true);
                            ExpectUserFiles(user, "after the stop");
                            if (result == INSTALL_NO_CD || result == UNINSTALL_NO_CD) {
                                EXPECT_EQ(Snapshot(), before) << "the CD out: nothing changed";
                            }

                            const bool offered = Restart();
                            const bool whole = Whole(path, pilots);
                            EXPECT_TRUE(!offered || whole) << "(a) PLAY offered for a broken install";
                            if (op == Op::Install || op == Op::InstallBesideUserFiles || op == Op::Reinstall) {
                                if (result == kInstallDone) {
                                    EXPECT_TRUE(offered && whole) << "(b) success said";
                                }
                                const bool replaced = readMeIdentity() != 0 && readMeIdentity() != readMeBefore;
                                if (offered && whole && replaced) {
                                    EXPECT_TRUE(result == kInstallDone || result > kSetupOutcome)
                                        << "(b) a completed install said " << result;
                                }
                            }
                            if (op == Op::Uninstall && (result == 0 || result == kFolderKept)) {
                                EXPECT_EQ(MarkerBytes(), "<none>") << "(b) uninstall said done";
                                EXPECT_EQ(MarkerBytes(kPendingMarkerFile), "<none>") << "(b) uninstall said done";
                                if (result == 0) {
                                    EXPECT_FALSE(fs::exists(HostOf(path)));
                                }
                            }
                            if (op == Op::SoundSetup && result == kSetupDone) {
                                EXPECT_TRUE(whole);
                            }
                            if (configBefore && (op == Op::SoundSetup || op == Op::Reinstall)) {
                                EXPECT_TRUE(fs::exists(HostOf(path + "\\KALIX.INI")))
                                    << "the last sound configuration";
                            }

                            char suggested[kMarkerLineSize] = "";
                            GetSuggestedInstallPath(suggested);
                            int installed = RunOp(Op::Install, suggested);
                            // C: full: "Please select another drive".
                            if (installed == 9 && cFull && suggested[0] == 'C') {
                                suggested[0] = 'E';
                                installed = RunOp(Op::Install, suggested);
                            }
                            EXPECT_EQ(installed, kInstallDone) << "(c) install into " << suggested;
                            EXPECT_TRUE(Restart()) << "(c) installed";
                            GetSuggestedInstallPath(suggested);
                            EXPECT_EQ(RunOp(Op::Uninstall, suggested), 0) << "(c) uninstall of " << suggested;
                            ExpectUserFiles(user, "after install and uninstall");
                            ExpectOnlyUserFiles(user, "after install and uninstall");
                            if (HasFailure()) return 0;
                        }
                    }
                }
            }
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every case ran";
    std::printf("[ stops    ] %s, folder on %c: %d cases\n", OpName(op), layout, cases);
    EXPECT_GT(cases, 0);
}

// Markers that are damaged, cut, or name a folder of the user's, on C: or
// E:, through Install Demo, Uninstall Demo and Set Up Sound Card, each with
// the dialog's suggested path: no user file changes (d), the sound set-up
// writes nowhere (message 10), and the installer is never locked: after
// Uninstall Demo, Install Demo with the suggested path completes and a
// second Uninstall Demo leaves only the user's files.
TEST_F(InstallMarkers, DamagedAndForeignMarkers) {
    struct Row {
        const char* what;
        const char* file;  // on C: unless it starts with "E:"
        std::string bytes;
        int uninstall;  // what Uninstall Demo with the suggested path answers
    };
    const Row rows[] = {
        {"a pending marker cut to a folder of the user's", "QENDEMO.$$$", "C:\\games", 12},
        {"a pending marker cut to the root", "QENDEMO.$$$", "C:\\", 12},
        {"a pending marker cut to the drive", "QENDEMO.$$$", "C:", 12},
        {"an empty pending marker", "QENDEMO.$$$", "", 12},
        {"a pending marker naming the user's folder", "QENDEMO.$$$", "C:\\GAMES", 12},
        {"a marker naming the user's folder", "QENDEMO.CD", "C:\\GAMES", 12},
        {"a marker naming the user's folder on E:", "QENDEMO.CD", "E:\\GAMES", 12},
        {"a marker on E: naming the user's folder on C:", "E:QENDEMO.CD", "C:\\GAMES", 12},
        {"a marker naming the parent of an install", "QENDEMO.CD", "C:\\KWODEMOS\\QENDEMO\\..", 12},
        {"a marker naming the root", "QENDEMO.CD", "C:\\", 12},
        {"a marker naming the root as .", "QENDEMO.CD", "C:\\.", 12},
        {"a marker naming the root as ..", "QENDEMO.CD", "C:\\..", 12},
        {"a marker with a way round", "QENDEMO.CD", "C:\\GAMES\\..\\GAMES", 12},
        {"a marker naming the CD", "QENDEMO.CD", "D:\\QENDEMO", 12},
        {"a pending marker naming the CD", "QENDEMO.$$$", "D:\\QENDEMO", 12},
        {"a marker with the drive in lower case", "QENDEMO.CD", "c:\\games", 12},
        {"a marker naming a folder that is gone", "QENDEMO.CD", "C:\\GONE", 12},
        {"an empty marker", "QENDEMO.CD", "", 12},
        {"a cut marker", "QENDEMO.CD", "C:\\KWODEM", 12},
        {"a marker of bytes", "QENDEMO.CD", std::string("\xFF\x00C:\\GAMES", 9), 12},
    };
    const UserFiles user = {{"C:\\GAMES\\SAVE.DAT", "a saved game"},
                            {"C:\\GAMES\\READ.ME", "the user's read-me"},
                            {"C:\\GAMES\\KALIX.INI", "the user's sound set-up"},
                            {"C:\\GAMES\\ACE.KPL", PilotFile(true)},
                            {"C:\\GAMES\\RESOURCE\\R.DAT", "a resource"},
                            {"C:\\KWODEMOS\\OWN.TXT", "beside the install"},
                            {"E:\\GAMES\\SAVE.DAT", "a saved game on E:"},
                            {"E:\\GAMES\\KALIX.INI", "the user's sound set-up on E:"}};
    int cases = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        RunningFromCd = 1;
        CdDriveLetter = 'd';
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            const bool onE = row.file[0] == 'E' && row.file[1] == ':';
            const fs::path marker = (onE ? e : hd) / (onE ? row.file + 2 : row.file);
            const auto fresh = [&] {
                Clear();
                Put(user);
                PutHostFile(marker, row.bytes);
                ResetFileOpsState();
                FinishInterruptedSoundSetup();
            };
            char suggested[kMarkerLineSize] = "";

            ++cases;
            fresh();
            GetSuggestedInstallPath(suggested);
            const int installed = RunOp(Op::Install, suggested);
            ExpectUserFiles(user, "after Install Demo");
            if (installed == kInstallDone) {
                GetSuggestedInstallPath(suggested);
                EXPECT_EQ(RunOp(Op::Uninstall, suggested), 0) << suggested;
                ExpectUserFiles(user, "after Install Demo and Uninstall Demo");
            }

            ++cases;
            fresh();
            EXPECT_EQ(RunOp(Op::SoundSetup, ""), kSetupOutcome + SOUND_SETUP_NO_INSTALL) << "message 10";
            ExpectUserFiles(user, "after Set Up Sound Card");
            EXPECT_EQ(Tree(hd / "GAMES"), (std::vector<std::string>{"ACE.KPL", "KALIX.INI", "READ.ME", "RESOURCE/",
                                                                     "RESOURCE/R.DAT", "SAVE.DAT"}));

            ++cases;
            fresh();
            GetSuggestedInstallPath(suggested);
            EXPECT_EQ(RunOp(Op::Uninstall, suggested), row.uninstall) << suggested;
            ExpectUserFiles(user, "after Uninstall Demo");
            GetSuggestedInstallPath(suggested);
            EXPECT_EQ(RunOp(Op::Install, suggested), kInstallDone) << "then Install Demo into " << suggested;
            GetSuggestedInstallPath(suggested);
            EXPECT_EQ(RunOp(Op::Uninstall, suggested), 0) << "and Uninstall Demo of " << suggested;
            ExpectUserFiles(user, "after Uninstall, Install and Uninstall Demo");
            ExpectOnlyUserFiles(user, "after Uninstall, Install and Uninstall Demo");
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every case ran";
    std::printf("[ markers  ] %d cases\n", cases);
}

class WayBack : public StopsFixture {
protected:
    // A whole install at the default path, recorded by the marker on C:,
    // beside the user's files.
    void Install() {
        Clear();
        Put(kUser);
        ASSERT_EQ(RunOp(Op::Install, "C" + std::string(kInstallFolder)), kInstallDone);
    }
    fs::path Folder() const { return hd / "KWODEMOS" / "QENDEMO"; }

    const UserFiles kUser = {{"C:\\GAMES\\SAVE.DAT", "a saved game"},
                             {"C:\\GAMES\\READ.ME", "the user's read-me"},
                             {"C:\\GAMES\\KALIX.INI", "the user's sound set-up"},
                             {"C:\\GAMES\\ACE.KPL", PilotFile(true)},
                             {"C:\\KWODEMOS\\OWN.TXT", "beside the install"},
                             {"E:\\STUFF\\SAVE.DAT", "a saved game on E:"}};
};

// The names of the list, with the numbered ones at their first and last
// number, and the side copies a pilot save makes of a pilot of its own
// (NEWBIE, whose pilot file may be gone) and of the demo's pilot.
std::vector<std::string> LeftoverNames() {
    std::vector<std::string> names;
    for (const std::string& name : WrittenInstallNames()) {
        const bool numbered = name.find_first_of("0123456789") != std::string::npos;
        if (numbered && name.find("01.") == std::string::npos && name.find("12.") == std::string::npos &&
            name.find("20.") == std::string::npos && name != "SCREEN0.PCX" && name != "SCREEN99.PCX")
            continue;
        names.push_back(name);
    }
    for (const char* name : {"DEMO.KPN", "DEMO.KPO", "NEWBIE.KPN", "NEWBIE.KPO"}) names.push_back(name);
    return names;
}

// (b) Every name the demo writes, left in an install empty, cut and whole,
// alone and beside the other names of its stem: Install Demo and Uninstall
// Demo with the suggested paths both succeed and leave nothing.
TEST_F(WayBack, TheLeftoversOfEveryWriter) {
    int states = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        RunningFromCd = 1;
        CdDriveLetter = 'd';
        const std::vector<std::string> names = LeftoverNames();
        for (const std::string& name : names) {
            const std::string stem = name.substr(0, name.find('.'));
            for (const char* content : {"empty", "cut", "whole"}) {
                for (const bool beside : {false, true}) {
                    SCOPED_TRACE(name + ", " + content + (beside ? ", beside its stem's others" : ", alone"));
                    ++states;
                    Install();
                    const std::string whole = name.find(".KP") != std::string::npos ? PilotFile() : "a whole file";
                    const std::string bytes = std::string(content) == "empty" ? ""
                                              : std::string(content) == "cut" ? whole.substr(0, whole.size() / 2)
                                                                              : whole;
                    PutHostFile(Folder() / name, bytes);
                    if (beside)
                        for (const std::string& other : names)
                            if (other != name && other.compare(0, stem.size() + 1, stem + ".") == 0)
                                PutHostFile(Folder() / other, whole);
                    WalkBack(kUser, true);
                    if (HasFailure()) return 0;
                }
            }
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ way back ] leftovers of the writers: %d states\n", states);
}

// (b) The game's own saves stopped at every write, close, rename and delete
// (refused once; refused and the drive stopped; a torn write, then
// stopped): the tour's temporary pilot copy written, read and deleted, the
// pilot saved, and a new pilot made on the registration screen.
TEST_F(WayBack, TheGamesPilotSavesStoppedAtEveryCall) {
    int states = 0;
    const auto flow = [] {
        InstallDrive = 'c';
        std::snprintf(InstallDirectory, sizeof InstallDirectory, "%s", "KWODEMOS\\QENDEMO");
        SetPilotName(kDemoPilotName);
        LoadPilot(kDemoPilotName);
        WriteTempPilot();
        ReadTempPilot();
        SavePilot(kDemoPilotName);
        DeleteTempPilot();
        CreatePilot("NEWBIE");
    };
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        RunningFromCd = 1;
        CdDriveLetter = 'd';
        Install();
        const fs::path start = scratch.path / "start";
        Keep(start);
        std::map<pc::DosFault, uint32_t> calls;
        for (const pc::DosFault call : kCalls) calls[call] = Calls('C', call);
        flow();
        for (auto& [call, count] : calls) count = Calls('C', call) - count;
        for (const auto& [call, count] : calls) {
            for (uint32_t k = 1; k <= count; ++k) {
                for (const Fault fault : {Fault::Refused, Fault::RefusedAndStopped, Fault::TornAndStopped}) {
                    if (fault == Fault::TornAndStopped && call != pc::DosFault::Write) continue;
                    SCOPED_TRACE(std::string(CallName(call)) + " " + std::to_string(k) + ": " + FaultName(fault));
                    ++states;
                    Restore(start);
                    machine->dos().failNth('C', call, k, fault != Fault::Refused, fault != Fault::RefusedAndStopped);
                    flow();
                    machine->dos().failNth('C', call, 0);
                    WalkBack(kUser, true);
                    if (HasFailure()) return 0;
                }
            }
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ way back ] the game's pilot saves stopped: %d states\n", states);
    EXPECT_GT(states, 10);
}

// (d) A file of the install made read-only: Uninstall Demo names it and
// deletes nothing, the install staying whole, recorded and offered; once it
// is writable again the way back ends clean.
TEST_F(WayBack, AReadOnlyFileOfTheInstall) {
    int states = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        RunningFromCd = 1;
        CdDriveLetter = 'd';
        for (const char* name : {"DEMO.KPL", "READ.ME", "KALIX.INI", "__TEMP__.KPN"}) {
            SCOPED_TRACE(name);
            ++states;
            Install();
            if (!fs::exists(Folder() / name)) PutHostFile(Folder() / name, "");
            const std::string dos = "C" + std::string(kInstallFolder) + "\\" + name;
            machine->dos().setAttributes(dos, pc::A_RDONLY);
            const std::map<std::string, std::string> before = Snapshot();
            EXPECT_EQ(RunOp(Op::Uninstall, "C" + std::string(kInstallFolder)), UNINSTALL_NOTHING_DELETED);
            EXPECT_STREQ(MessageSubject(), dos.c_str());
            EXPECT_EQ(Snapshot(), before) << "nothing deleted";
            EXPECT_TRUE(IsDemoPlayable()) << "the install stays whole and offered";
            WalkBack(kUser);
            if (HasFailure()) return 0;
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ way back ] a read-only file: %d states\n", states);
}

// (c) Damaged and foreign markers, pending markers and pending markers
// stopped before their rename, on C: or E:, alone, beside an install whose
// record was lost, beside an install recorded by the marker and beside one
// recorded by the pending marker: the way back ends clean from each.
TEST_F(WayBack, DamagedAndForeignMarkersBesideAnInstall) {
    struct Line {
        const char* what;
        std::string bytes;  // "<dir>": a directory of the user's under the name
    };
    const Line lines[] = {
        {"a trailing blank", "C:\\KWODEMOS\\QENDEMO "},
        {"a trailing dot", "C:\\KWODEMOS\\QENDEMO."},
        {"lower case", "c:\\kwodemos\\qendemo"},
        {"the install's parent by ..", "C:\\KWODEMOS\\QENDEMO\\.."},
        {"a directory of the user's", "<dir>"},
        {"two lines", "C:\\KWODEMOS\\QENDEMO\r\nC:\\GAMES"},
        {"the CD's folder", "D:\\QENDEMO"},
        {"the user's folder on C:", "C:\\GAMES"},
        {"the user's folder on E:", "E:\\STUFF"},
        {"empty", ""},
        {"the root", "C:\\"},
        {"cut", "C:\\KWODEM"},
        {"a folder that is gone", "C:\\GONE"},
        {"bytes", std::string("\xFF\x00C:\\GAMES", 9)},
    };
    enum class Beside { Nothing, LostRecord, Marker, Pending };
    const char* const kBesideNames[] = {"alone", "beside an install whose record was lost",
                                        "beside an install recorded by the marker",
                                        "beside an install recorded by the pending marker"};
    int states = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        RunningFromCd = 1;
        CdDriveLetter = 'd';
        for (const Line& line : lines) {
            for (const char* file : {kInstallMarkerFile, kPendingMarkerFile, kNewPendingMarkerFile}) {
                for (const char drive : {'C', 'E'}) {
                    for (const Beside beside : {Beside::Nothing, Beside::LostRecord, Beside::Marker, Beside::Pending}) {
                        // The install's own record on C: is not written over.
                        const std::string name = file;
                        if (drive == 'C' && beside == Beside::Marker && name == kInstallMarkerFile) continue;
                        if (drive == 'C' && beside == Beside::Pending && name == kPendingMarkerFile) continue;
                        SCOPED_TRACE(std::string(line.what) + " in " + drive + ":" + name + ", " +
                                     kBesideNames[static_cast<int>(beside)]);
                        ++states;
                        UserFiles user = kUser;
                        if (beside == Beside::Nothing) {
                            Clear();
                            Put(kUser);
                        } else {
                            Install();
                            if (beside == Beside::LostRecord) fs::remove(hd / kInstallMarkerFile);
                            if (beside == Beside::Pending) fs::rename(hd / kInstallMarkerFile, hd / kPendingMarkerFile);
                        }
                        const fs::path at = (drive == 'C' ? hd : e) / name;
                        if (line.bytes == "<dir>") {
                            user[std::string(1, drive) + ":\\" + name + "\\MINE.TXT"] = "the user's";
                            Put(user);
                        } else {
                            PutHostFile(at, line.bytes);
                        }
                        WalkBack(user);
                        if (HasFailure()) return 0;
                    }
                }
            }
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ way back ] damaged and foreign markers: %d states\n", states);
}

INSTANTIATE_TEST_SUITE_P(, InstallStops,
                         ::testing::Combine(::testing::Values('C', 'E', 'e'),
                                            ::testing::Values(Op::Install, Op::InstallBesideUserFiles, Op::Reinstall,
                                                              Op::Uninstall, Op::SoundSetup)),
                         StopCaseName);

}  // namespace
