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

#include "pc/dos.h"
#include "pc/kalix/kxini.h"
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

constexpr pc::DosFault kCalls[] = {pc::DosFault::Write, pc::DosFault::Close, pc::DosFault::Rename,
                                   pc::DosFault::Delete};
const char* CallName(pc::DosFault call) {
    static const char* const kNames[] = {"write", "close", "rename", "delete"};
    return kNames[static_cast<int>(call)];
}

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
        options.prepare = [this](pc::Machine& m) {
            m.dos().mount('E', e.string(), pc::DriveKind::HardDisk);
            m.dos().setCdSpeed('D', pc::Dos::kFastCd);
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
        if (HostBytes(hd / "QENDEMO.CD") != path) return false;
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

    fs::path e;
};

// The layout (the install folder's drive) and the operation.
using StopCase = std::tuple<char, Op>;
class InstallStops : public StopsFixture, public ::testing::WithParamInterface<StopCase> {};
class InstallMarkers : public StopsFixture {};

std::string StopCaseName(const ::testing::TestParamInfo<StopCase>& info) {
    static const char* const kOps[] = {"Install", "InstallBesideUserFiles", "Reinstall", "Uninstall", "SoundSetup"};
    return std::string(kOps[static_cast<int>(std::get<1>(info.param))]) + "On" + std::get<0>(info.param);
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
    int cases = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        RunningFromCd = 1;
        CdDriveLetter = 'd';
        {
            {
                // Beside the user's files: in the folder that holds them.
                const std::string path =
                    std::string(1, layout) + (op == Op::InstallBesideUserFiles ? ":\\GAMES\\QENDEMO" : kInstallFolder);
                SCOPED_TRACE(std::string(OpName(op)) + ", folder on " + layout + ":");
                // The disk the operation starts from.
                Clear();
                UserFiles user;
                if (op != Op::Install) {
                    user = {{"C:\\GAMES\\SAVE1.DAT", "a saved game"}, {"C:\\GAMES\\NOTES.TXT", "notes"}};
                    if (layout == 'E') user["E:\\GAMES\\SAVE1.DAT"] = "a saved game on E:";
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
                const int clean = RunOp(op, path);
                EXPECT_EQ(clean, op == Op::Uninstall ? 0 : op == Op::SoundSetup ? kSetupDone : kInstallDone);
                for (auto& [key, count] : calls) count = Calls(key.first, key.second) - count;

                for (const auto& [key, count] : calls) {
                    const auto [drive, call] = key;
                    for (uint32_t k = 1; k <= count; ++k) {
                        for (const Fault fault : {Fault::Refused, Fault::RefusedAndStopped, Fault::TornAndStopped}) {
                            if (fault == Fault::TornAndStopped && call != pc::DosFault::Write) continue;
                            SCOPED_TRACE(std::string(CallName(call)) + " " + std::to_string(k) + " on " + drive +
                                         ": " + FaultName(fault));
                            ++cases;
                            Restore(start);
                            const uint64_t readMeBefore = readMeIdentity();
                            ResetFileOpsState();
                            machine->dos().failNth(drive, call, k, fault != Fault::Refused,
                                                   fault != Fault::RefusedAndStopped);
                            const int result = RunOp(op, path);
                            for (const char d : {'C', 'E'}) machine->dos().failNth(d, call, 0);
                            ExpectUserFiles(user, "after the stop");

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
                                EXPECT_EQ(HostBytes(hd / "QENDEMO.CD"), "<none>") << "(b) uninstall said done";
                                EXPECT_EQ(HostBytes(hd / "QENDEMO.$$$"), "<none>") << "(b) uninstall said done";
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
                            EXPECT_EQ(RunOp(Op::Install, suggested), kInstallDone) << "(c) install into " << suggested;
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
        {"a pending marker cut to a folder of the user's", "QENDEMO.$$$", "C:\\games", kFolderKept},
        {"a pending marker cut to the root", "QENDEMO.$$$", "C:\\", 12},
        {"a pending marker cut to the drive", "QENDEMO.$$$", "C:", 12},
        {"an empty pending marker", "QENDEMO.$$$", "", 12},
        {"a pending marker naming the user's folder", "QENDEMO.$$$", "C:\\GAMES", kFolderKept},
        {"a marker naming the user's folder", "QENDEMO.CD", "C:\\GAMES", kFolderKept},
        {"a marker naming the user's folder on E:", "QENDEMO.CD", "E:\\GAMES", kFolderKept},
        {"a marker on E: naming the user's folder on C:", "E:QENDEMO.CD", "C:\\GAMES", kFolderKept},
        {"a marker naming the parent of an install", "QENDEMO.CD", "C:\\KWODEMOS\\QENDEMO\\..", 12},
        {"a marker naming the root", "QENDEMO.CD", "C:\\", 12},
        {"a marker naming the root as .", "QENDEMO.CD", "C:\\.", 12},
        {"a marker naming the root as ..", "QENDEMO.CD", "C:\\..", 12},
        {"a marker with a way round", "QENDEMO.CD", "C:\\GAMES\\..\\GAMES", 12},
        {"a marker naming the CD", "QENDEMO.CD", "D:\\QENDEMO", 12},
        {"a pending marker naming the CD", "QENDEMO.$$$", "D:\\QENDEMO", 12},
        {"a marker with the drive in lower case", "QENDEMO.CD", "c:\\games", 12},
        {"a marker naming a folder that is gone", "QENDEMO.CD", "C:\\GONE", 0},
        {"an empty marker", "QENDEMO.CD", "", 12},
        {"a cut marker", "QENDEMO.CD", "C:\\KWODEM", 0},
        {"a marker of bytes", "QENDEMO.CD", std::string("\xFF\x00C:\\GAMES", 9), 12},
    };
    const UserFiles user = {{"C:\\GAMES\\SAVE.DAT", "a saved game"},
                            {"C:\\GAMES\\READ.ME", "the user's read-me"},
                            {"C:\\GAMES\\KALIX.INI", "the user's sound set-up"},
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
            EXPECT_EQ(Tree(hd / "GAMES"), (std::vector<std::string>{"KALIX.INI", "READ.ME", "RESOURCE/",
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

INSTANTIATE_TEST_SUITE_P(, InstallStops,
                         ::testing::Combine(::testing::Values('C', 'E'),
                                            ::testing::Values(Op::Install, Op::InstallBesideUserFiles, Op::Reinstall,
                                                              Op::Uninstall, Op::SoundSetup)),
                         StopCaseName);

}  // namespace
