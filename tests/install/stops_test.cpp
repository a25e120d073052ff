// The installer's disk under every stop: Install Demo (on an empty disk and
// beside a folder of the user's), a reinstall, Uninstall Demo and Set Up
// Sound Card, each stopped at every write, close, rename and delete it makes
// on each drive (the list from one clean run of it, so that the table
// follows the code) by each kind of fault, and then the installer's next
// start. And markers that are damaged or not the installer's, through the
// three menu items; the leftovers of every writer, the game's stopped pilot
// saves, a read-only file, and Uninstall Demo stopped at every call beside
// host files and with data directories, each followed by the way back.
// Every message and every PLAY is judged by the walk's own record
// (installwalk.h).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/flight/installnames.h"
#include "game/flight/safesave.h"
#include "game/front/career.h"
#include "game/front/highscore.h"
#include "game/front/pilotfile.h"
#include "game/front/startenv.h"
#include "lib/platform/xstream.h"
#include "pc/dos.h"
#include "pc/kalix/kxsetup.h"
#include "setup/install/dialog.h"
#include "setup/install/install.h"
#include "setup/install/marker.h"
#include "setup/install/soundset.h"
#include "tests/install/installer_fixture.h"
#include "tests/support/writersnames.h"
#include "tests/install/installwalk.h"

namespace {

namespace fs = std::filesystem;
using installtest::HostBytes;
using installtest::PilotFile;
using installtest::Tree;
using installwalk::Before;
using installwalk::kFolderKept;
using installwalk::kInstallDone;
using installwalk::kInstallFolder;
using installwalk::kSetupDone;
using installwalk::kSetupNoInstall;
using installwalk::kSetupOutcome;
using installwalk::Ledger;
using installwalk::Op;
using installwalk::OpName;
using installwalk::UserFiles;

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

// Each stop of the counted calls (the k-th call of each kind, by each kind
// of fault; a torn write only for writes; from the call `from` gives for
// its kind on, the first by default), traced; `run` returns false to end
// the walk, and so does this.
bool ForEachStop(const std::map<pc::DosFault, uint32_t>& calls,
                 const std::function<bool(pc::DosFault, uint32_t, Fault)>& run,
                 const std::map<pc::DosFault, uint32_t>& from = {}) {
    for (const auto& [call, count] : calls)
        for (uint32_t k = from.count(call) != 0 ? from.at(call) : 1; k <= count; ++k)
            for (const Fault fault : {Fault::Refused, Fault::RefusedAndStopped, Fault::TornAndStopped}) {
                if (fault == Fault::TornAndStopped && call != pc::DosFault::Write) continue;
                SCOPED_TRACE(std::string(CallName(call)) + " " + std::to_string(k) + ": " + FaultName(fault));
                if (!run(call, k, fault)) return false;
            }
    return true;
}

// The k-th call of its kind on the drive fails by the fault.
void FailAt(pc::Machine& machine, char drive, pc::DosFault call, uint32_t k, Fault fault) {
    machine.dos().failNth(drive, call, k, fault != Fault::Refused, fault != Fault::RefusedAndStopped);
}

// The host file's identity (0 when it is missing): a file put in place by a
// rename is another one, even with the same bytes.
uint64_t FileIdentity(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

class StopsFixture : public installwalk::WalkFixture {
protected:
    // Every file of the install at the path is whole in place: the marker,
    // the CD's read-me, the pilots the folder held before (the CD's when
    // none) and the sound configuration, without which the game does not
    // start.
    bool Whole(const std::string& path, const std::map<std::string, std::string>& pilots) {
        if (MarkerBytes() != path) return false;
        const fs::path folder = HostOf(path);
        if (HostBytes(folder / installwalk::ReadMeName()) != CdBytes(installwalk::ReadMeName())) return false;
        for (const auto& [name, bytes] : pilots)
            if (HostBytes(folder / name) != bytes) return false;
        return installwalk::DecodesAsSoundConfig(HostBytes(folder / installwalk::SoundConfigName()));
    }
};

// What the demo's writers leave in its folder (the combat choices' scores
// at the first and last craft and battle), upper case as listed.
std::vector<std::string> LeftoverNames() {
    std::vector<std::string> names =
        WritersNames({int16_t{0}, static_cast<int16_t>(kCraftTextCount - 1), kCraftTextCount,
                      static_cast<int16_t>(kChoiceCount - 1)});
    for (std::string& name : names) name = installwalk::Upper(name);
    return names;
}

// The files a game played in the install leaves there: every writer's but
// the installer's copy (whose leftovers the stops make) and the demo
// pilot's save copies (which the stopped saves make), whole.
std::map<std::string, std::string> PlayedFiles() {
    std::map<std::string, std::string> files;
    for (const std::string& name : LeftoverNames()) {
        const std::string demoStem = installwalk::Upper(kDemoPilotName) + ".";
        if (name == kCopyTemporaryName || name == kCopyAsideName || name.compare(0, demoStem.size(), demoStem) == 0)
            continue;
        files[name] = name.find(".KP") != std::string::npos ? PilotFile() : "a whole file";
    }
    return files;
}

// A pilot of the player's besides the demo pilot.
constexpr const char* kExtraPilot = "EXTRA.KPL";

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

// Each operation on each layout, stopped at every call: its message is
// judged at once against the disk as the stop left it, and PLAY at the next
// start against the test's reading of the disk; besides, a reinstall that
// put its files and its marker in place says success, and the last sound
// configuration survives. Then the way back: Install Demo into the
// suggested path completes and Uninstall Demo leaves nothing of the demo,
// every message judged; the user's files never change.
TEST_P(InstallStops, EveryStopLeavesADiskTheNextStartHandles) {
    const char layout = std::get<0>(GetParam());
    const Op op = std::get<1>(GetParam());
    // 'e': the folder and the marker on E:.
    cFull = layout == 'e';
    const char folderDrive = layout == 'e' ? 'E' : layout;
    int cases = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        // Beside the user's files: in the folder that holds them.
        const std::string path =
            std::string(1, folderDrive) + (op == Op::InstallBesideUserFiles ? ":\\GAMES\\QENDEMO" : kInstallFolder);
        SCOPED_TRACE(std::string(OpName(op)) + ", folder on " + layout + ":");
        // The disk the operation starts from: the user's files, and for the
        // operations on an install the install with a pilot of the
        // player's, and for the uninstall the files of a game played in it.
        Clear();
        Ledger ledger;
        if (op != Op::Install) {
            ledger.user = {{"C:\\GAMES\\SAVE1.DAT", "a saved game"}, {"C:\\GAMES\\NOTES.TXT", "notes"}};
            if (folderDrive == 'E') ledger.user["E:\\GAMES\\SAVE1.DAT"] = "a saved game on E:";
            Put(ledger.user);
        }
        if (op == Op::Reinstall || op == Op::Uninstall || op == Op::SoundSetup) {
            EXPECT_EQ(RunOp(Op::Install, path), kInstallDone);
            if (op != Op::SoundSetup) PutHostFile(HostOf(path + "\\" + kExtraPilot), PilotFile(true));
            if (op == Op::Uninstall)
                for (const auto& [name, bytes] : PlayedFiles()) PutHostFile(HostOf(path + "\\" + name), bytes);
        }
        const std::string demo = installwalk::DemoPilotName();
        std::map<std::string, std::string> pilots = {{demo, CdBytes(demo)}};
        if (op == Op::Reinstall || op == Op::Uninstall) pilots[kExtraPilot] = PilotFile(true);
        // The career: the pilots of the install as they are.
        if (op != Op::Install && op != Op::InstallBesideUserFiles)
            for (const auto& [name, bytes] : pilots)
                ledger.career[installwalk::Upper(path + "\\" + name)] = *installwalk::CurrentRecord(bytes);
        const bool configBefore = fs::exists(HostOf(path + "\\" + installwalk::SoundConfigName()));
        const fs::path start = scratch.path / "start";
        Keep(start);
        const auto readMeIdentity = [&] { return FileIdentity(HostOf(path + "\\" + installwalk::ReadMeName())); };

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
                    // The CD taken out at its read, once: the player answers
                    // the prompt with FAIL, or puts the CD back and answers
                    // RETRY.
                    const bool cd = call == pc::DosFault::CdRead;
                    if (cd && fault != Fault::Refused) continue;
                    for (const bool retry : {false, true}) {
                        if (retry && !cd) continue;
                        const char* const how = !cd    ? FaultName(fault)
                                                : retry ? "the CD out, then RETRY"
                                                        : "the CD out, then FAIL";
                        SCOPED_TRACE(std::string(CallName(call)) + " " + std::to_string(k) + " on " + drive + ": " +
                                     how);
                        ++cases;
                        Restore(start);
                        const uint64_t readMeBefore = readMeIdentity();
                        ResetFileOpsState();
                        const Before before = Observe(path);
                        installtest::TheCdPromptAnswer().retry = retry;
                        installtest::TheCdPromptAnswer().asked = 0;
                        Ledger walked = ledger;
                        const uint32_t reached = Calls(drive, call);
                        machine->dos().failNth(drive, call, k, fault != Fault::Refused,
                                               fault != Fault::RefusedAndStopped);
                        const int result = RunOp(op, path);
                        // Whether the operation reached the failing call.
                        const bool hit = Calls(drive, call) - reached >= k;
                        for (const char d : {'C', 'D', 'E'}) machine->dos().failNth(d, call, 0);
                        machine->dos().setMedium('D', true);
                        installtest::TheCdPromptAnswer().retry = false;
                        installwalk::Trouble trouble;
                        if (cd) {
                            trouble.cdRead = hit;
                            trouble.cdFail = !retry;
                        } else if (hit) {
                            trouble.stopped = drive;
                        }
                        Judge(op, path, result, before, walked, trouble);
                        // Asked for the CD, given it back: the operation
                        // goes on as if it had never been out. (A read of the
                        // set-up program's own is not the installer's to
                        // ask for.)
                        if (retry && installtest::TheCdPromptAnswer().asked != 0) {
                            EXPECT_EQ(result, clean) << "the CD put back and RETRY";
                        }

                        // The installer's next start.
                        const bool offered = Start(walked);
                        const bool whole = Whole(path, pilots);
                        if (installwalk::Installs(op)) {
                            if (result == kInstallDone) {
                                EXPECT_TRUE(offered && whole) << "success said";
                            }
                            const bool replaced = readMeIdentity() != 0 && readMeIdentity() != readMeBefore;
                            if (offered && whole && replaced) {
                                EXPECT_TRUE(result == kInstallDone || result > kSetupOutcome)
                                    << "a completed install said " << result;
                            }
                        }
                        if (configBefore && (op == Op::SoundSetup || op == Op::Reinstall)) {
                            EXPECT_TRUE(fs::exists(HostOf(path + "\\" + installwalk::SoundConfigName())))
                                << "the last sound configuration";
                        }
                        WalkBack(walked, true, true);
                        if (HasFailure()) return 0;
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
    // A folder of the user's that holds files under the demo's names: its
    // read-me is not the CD's, so that none of them is the demo's.
    Ledger ledger;
    ledger.user = {{"C:\\GAMES\\SAVE.DAT", "a saved game"},
                   {"C:\\GAMES\\" + installwalk::ReadMeName(), "the user's read-me"},
                   {"C:\\GAMES\\" + installwalk::SoundConfigName(), "the user's sound set-up"},
                   {"C:\\GAMES\\" + std::string(installwalk::kUsersPilotFile), PilotFile(true)},
                   {"C:\\GAMES\\RESOURCE\\R.DAT", "a resource"},
                   {"C:\\KWODEMOS\\OWN.TXT", "beside the install"},
                   {"E:\\GAMES\\SAVE.DAT", "a saved game on E:"},
                   {"E:\\GAMES\\" + installwalk::SoundConfigName(), "the user's sound set-up on E:"}};
    // What C:\GAMES holds: the user's files and the folder of one.
    std::vector<std::string> games = {"RESOURCE/"};
    for (const auto& [path, bytes] : ledger.user)
        if (installwalk::WalkFixture::IsBelowFolder(path, "C:\\GAMES")) {
            std::string entry = path.substr(std::string("C:\\GAMES\\").size());
            std::replace(entry.begin(), entry.end(), '\\', '/');
            games.push_back(entry);
        }
    std::sort(games.begin(), games.end());
    int cases = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            const bool onE = row.file[0] == 'E' && row.file[1] == ':';
            const fs::path marker = (onE ? e : hd) / (onE ? row.file + 2 : row.file);
            const auto fresh = [&] {
                Clear();
                Put(ledger.user);
                PutHostFile(marker, row.bytes);
                ledger.career.clear();
                ResetFileOpsState();
            };
            char suggested[kMarkerLineSize] = "";

            ++cases;
            fresh();
            GetSuggestedInstallPath(suggested);
            if (Step(Op::Install, suggested, ledger) == kInstallDone) {
                GetSuggestedInstallPath(suggested);
                EXPECT_EQ(Step(Op::Uninstall, suggested, ledger), 0) << suggested;
            }

            ++cases;
            fresh();
            EXPECT_EQ(Step(Op::SoundSetup, "", ledger), kSetupNoInstall) << "message 10";
            EXPECT_EQ(Tree(hd / "GAMES"), games);

            ++cases;
            fresh();
            GetSuggestedInstallPath(suggested);
            EXPECT_EQ(Step(Op::Uninstall, suggested, ledger), row.uninstall) << suggested;
            GetSuggestedInstallPath(suggested);
            EXPECT_EQ(Step(Op::Install, suggested, ledger), kInstallDone) << "then Install Demo into " << suggested;
            GetSuggestedInstallPath(suggested);
            EXPECT_EQ(Step(Op::Uninstall, suggested, ledger), 0) << "and Uninstall Demo of " << suggested;
            ExpectOnlyUserFiles(ledger, "after Uninstall, Install and Uninstall Demo");
            if (HasFailure()) return 0;
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every case ran";
    std::printf("[ markers  ] %d cases\n", cases);
}

class WayBack : public StopsFixture {
protected:
    // A whole install at the default path, recorded by the marker on C:,
    // beside the user's files; its ledger, the CD's pilot in the career.
    Ledger Install() {
        Clear();
        Put(kLedger.user);
        Ledger ledger = kLedger;
        EXPECT_EQ(RunOp(Op::Install, kPath), kInstallDone);
        const std::string demo = installwalk::DemoPilotName();
        ledger.career[kPath + "\\" + demo] = CdRecord(demo);
        return ledger;
    }
    fs::path Folder() const { return hd / "KWODEMOS" / "QENDEMO"; }
    // The install with two data directories holding the CD's files, as an
    // install of a larger kind leaves them.
    Ledger InstallWithDataDirectories() {
        const Ledger ledger = Install();
        for (const char* file : {"RESOURCE/INSTALL.PQD", "ASTREAM/A.WRK"})
            PutHostFile(Folder() / file, HostBytes(CdFolder() / file));
        return ledger;
    }

    // The calls of each kind on C: that `run` makes.
    std::map<pc::DosFault, uint32_t> CountCalls(const std::function<void()>& run) {
        std::map<pc::DosFault, uint32_t> calls;
        for (const pc::DosFault call : kCalls) calls[call] = Calls('C', call);
        run();
        for (auto& [call, count] : calls) count = Calls('C', call) - count;
        return calls;
    }

    // The calls of each kind that a walk stops: the first and the last.
    using CallRanges = std::map<pc::DosFault, std::pair<uint32_t, uint32_t>>;

    // Uninstall Demo or Install Demo of the default path from the disk as it
    // holds it now, stopped at every call it makes on C: (counted by a clean
    // run, which answers `clean`; only those `only` names when it names any)
    // by each kind of fault: its message judged at once, then the next start
    // and the way back (`strict`: its install and uninstall both succeed),
    // each message judged. The states walked.
    int StoppedAtEveryCall(Op op, const Ledger& ledger, int clean, bool strict, const CallRanges& only = {}) {
        int states = 0;
        const fs::path start = scratch.path / "start";
        Keep(start);
        std::map<pc::DosFault, uint32_t> calls =
            CountCalls([&] { EXPECT_EQ(RunOp(op, kPath), clean) << "the clean run"; });
        std::map<pc::DosFault, uint32_t> from;
        if (!only.empty()) {
            for (auto& [call, count] : calls) {
                const auto range = only.find(call);
                from[call] = range != only.end() ? range->second.first : 1;
                count = range != only.end() ? std::min(count, range->second.second) : 0;
            }
        }
        ForEachStop(
            calls,
            [&](pc::DosFault call, uint32_t k, Fault fault) {
                ++states;
                Restore(start);
                ResetFileOpsState();
                Ledger walked = ledger;
                const Before before = Observe(kPath);
                const uint32_t reached = Calls('C', call);
                FailAt(*machine, 'C', call, k, fault);
                const int result = RunOp(op, kPath);
                installwalk::Trouble trouble;
                if (Calls('C', call) - reached >= k) trouble.stopped = 'C';
                machine->dos().failNth('C', call, 0);
                Judge(op, kPath, result, before, walked, trouble);
                Start(walked);
                WalkBack(walked, strict, true);
                return !HasFailure();
            },
            from);
        return states;
    }

    // The install with its demo pilot file damaged (cut short, of one
    // record) or empty, alone and beside an older DEMO.BAD: `walk` from each,
    // with its ledger (the damaged bytes noted, the pilot out of the
    // career), until a failure.
    void ForEachDamagedPilot(const std::function<void(const Ledger&)>& walk) {
        const std::string demo = installwalk::DemoPilotName();
        const std::string pilot = kPath + "\\" + demo;
        const std::vector<std::pair<std::string, std::string>> forms = installwalk::PilotFileForms();
        for (size_t form = 0; form < 3; ++form) {
            for (const bool older : {false, true}) {
                const auto& [what, bytes] = forms[form];
                SCOPED_TRACE("the demo pilot " + what + (older ? ", beside an older DEMO.BAD" : ", alone"));
                Ledger ledger = Install();
                PutHostFile(Folder() / demo, bytes);
                if (older) PutHostFile(Folder() / SaveCopyName(demo.c_str(), kPilotAsideExtension), "older");
                ledger.career.erase(pilot);
                if (!bytes.empty()) ledger.damaged[pilot] = bytes;
                walk(ledger);
                if (HasFailure()) return;
            }
        }
    }

    // Uninstall Demo or Install Demo of the default path from the disk as it
    // holds it now, with the CD taken out at each of its reads of the CD
    // (counted by a clean run, which answers `clean`): the player answers
    // the prompt with FAIL, or puts the CD back and answers RETRY, which
    // must end as the clean run did. Its message judged at once (and noted
    // in `told`), then the next start and the way back (`strict`), once for
    // each message and disk the operation left (the same from both, they
    // take the same way); `retry` false: FAIL alone. The states walked.
    int CdOutAtEveryRead(Op op, const Ledger& ledger, int clean, bool strict, std::set<int>& told,
                         bool retry = true) {
        int states = 0;
        std::set<std::pair<int, installwalk::Disk>> left;
        const fs::path start = scratch.path / "start";
        Keep(start);
        const uint32_t first = Calls('D', pc::DosFault::CdRead);
        EXPECT_EQ(RunOp(op, kPath), clean) << "the clean run";
        const uint32_t reads = Calls('D', pc::DosFault::CdRead) - first;
        for (uint32_t k = 1; k <= reads; ++k) {
            for (const bool answer : {false, true}) {
                if (answer && !retry) continue;
                SCOPED_TRACE("the CD out at read " + std::to_string(k) + (answer ? ", then RETRY" : ", then FAIL"));
                ++states;
                Restore(start);
                ResetFileOpsState();
                Ledger walked = ledger;
                const Before before = Observe(kPath);
                installtest::TheCdPromptAnswer().retry = answer;
                installtest::TheCdPromptAnswer().asked = 0;
                const uint32_t reached = Calls('D', pc::DosFault::CdRead);
                FailAt(*machine, 'D', pc::DosFault::CdRead, k, Fault::Refused);
                const int result = RunOp(op, kPath);
                installwalk::Trouble trouble;
                trouble.cdRead = Calls('D', pc::DosFault::CdRead) - reached >= k;
                trouble.cdFail = !answer;
                machine->dos().failNth('D', pc::DosFault::CdRead, 0);
                machine->dos().setMedium('D', true);
                installtest::TheCdPromptAnswer().retry = false;
                Judge(op, kPath, result, before, walked, trouble);
                told.insert(result);
                if (answer && installtest::TheCdPromptAnswer().asked != 0) {
                    EXPECT_EQ(result, clean) << "the CD put back and RETRY";
                }
                if (!left.insert({result, Snapshot()}).second) continue;
                Start(walked);
                WalkBack(walked, strict, true);
                if (HasFailure()) return states;
            }
        }
        return states;
    }

    // Install Demo of the default path from the disk as it holds it now,
    // with the CD taken out at each of its reads (counted by a clean run)
    // and FAIL, and the way back after FAIL stopped at each of the calls it
    // makes on C: and E: (counted by a run with nothing stopped, from the
    // player's answer on; each way back once for each disk it starts from)
    // by each kind of fault. Each message judged at once (and noted in
    // `told`), then the next start and the strict way back (Install Demo
    // finishes what stayed undone), once for each message and disk. The
    // states walked.
    int WayBackAfterFailStoppedAtEveryCall(const Ledger& ledger, std::set<int>& told) {
        using WayBackCalls = std::map<std::pair<char, pc::DosFault>, uint32_t>;
        int states = 0;
        std::set<std::pair<int, installwalk::Disk>> left;
        std::set<std::pair<WayBackCalls, installwalk::Disk>> walked;
        const fs::path start = scratch.path / "start";
        Keep(start);
        const uint32_t first = Calls('D', pc::DosFault::CdRead);
        EXPECT_EQ(RunOp(Op::Install, kPath), kInstallDone) << "the clean run";
        const uint32_t reads = Calls('D', pc::DosFault::CdRead) - first;
        installtest::CdPromptAnswer& answer = installtest::TheCdPromptAnswer();
        // The run with the CD out at its k-th read and FAIL, `atAnswer`
        // called as the player answers: its message.
        const auto failAt = [&](uint32_t k, const std::function<void()>& atAnswer) {
            Restore(start);
            ResetFileOpsState();
            answer.retry = false;
            answer.asked = 0;
            answer.atAnswer = atAnswer;
            FailAt(*machine, 'D', pc::DosFault::CdRead, k, Fault::Refused);
            const int result = RunOp(Op::Install, kPath);
            answer.atAnswer = nullptr;
            machine->dos().failNth('D', pc::DosFault::CdRead, 0);
            machine->dos().setMedium('D', true);
            return result;
        };
        for (uint32_t k = 1; k <= reads; ++k) {
            WayBackCalls calls;
            failAt(k, [&] {
                for (const char drive : {'C', 'E'})
                    for (const pc::DosFault call : kCalls) calls[{drive, call}] = Calls(drive, call);
            });
            if (answer.asked == 0) continue;
            for (auto& [at, count] : calls) count = Calls(at.first, at.second) - count;
            if (!walked.insert({calls, Snapshot()}).second) continue;
            for (const auto& [at, count] : calls) {
                const auto [drive, call] = at;
                ForEachStop({{call, count}}, [&](pc::DosFault, uint32_t j, Fault fault) {
                    SCOPED_TRACE("the CD out at read " + std::to_string(k) + ", FAIL, then " + std::string(1, drive) +
                                 ": stopped");
                    ++states;
                    Restore(start);
                    ResetFileOpsState();
                    Ledger walkedLedger = ledger;
                    const Before before = Observe(kPath);
                    uint32_t reached = 0;
                    const int result = failAt(k, [&] {
                        reached = Calls(drive, call);
                        FailAt(*machine, drive, call, j, fault);
                    });
                    installwalk::Trouble trouble;
                    trouble.cdRead = true;
                    trouble.cdFail = true;
                    if (Calls(drive, call) - reached >= j) trouble.stopped = drive;
                    machine->dos().failNth(drive, call, 0);
                    Judge(Op::Install, kPath, result, before, walkedLedger, trouble);
                    told.insert(result);
                    if (!left.insert({result, Snapshot()}).second) return !HasFailure();
                    Start(walkedLedger);
                    WalkBack(walkedLedger, true, true);
                    return !HasFailure();
                });
                if (HasFailure()) return states;
            }
        }
        return states;
    }

    // Each record that holds no install beside the disk, which an install
    // clears (a pending marker of a folder that is gone, on C: beside the
    // marker or on E:; a copy of the pending marker that a stop left before
    // its rename; a file of another program's under the pending marker's
    // name, larger than one block of the copy), for each of the operations:
    // `walk` from the disk it readies (an empty disk beside the user's files
    // for an install; the install for the others), with its ledger, until a
    // failure.
    void ForEachRecordOfNoInstall(std::initializer_list<Op> ops, const std::function<void(Op, const Ledger&)>& walk) {
        std::string large;
        while (large.size() < 40000) large += "another program's data " + std::to_string(large.size()) + "\r\n";
        const std::tuple<const char*, const char*, std::string> records[] = {
            {"C", kPendingMarkerFile, "C:\\GAMES\\OLDDEM"},
            {"E", kPendingMarkerFile, "C:\\GAMES\\OLDDEM"},
            {"C", kNewPendingMarkerFile, "C:\\GAMES\\OLDDEM"},
            {"C", kPendingMarkerFile, large.substr(0, 40000)}};
        for (const auto& [drive, name, bytes] : records) {
            for (const Op op : ops) {
                SCOPED_TRACE(std::string(drive) + ":\\" + name + " of " + std::to_string(bytes.size()) + " bytes, " +
                             OpName(op));
                Ledger ledger = kLedger;
                if (op == Op::Install) {
                    Clear();
                    Put(ledger.user);
                } else {
                    ledger = Install();
                }
                PutHostFile((std::string(drive) == "C" ? hd : e) / name, bytes);
                walk(op, ledger);
                if (HasFailure()) return;
            }
        }
    }

    const std::string kPath = "C" + std::string(kInstallFolder);
    const Ledger kLedger = [] {
        Ledger ledger;
        ledger.user = {{"C:\\GAMES\\SAVE.DAT", "a saved game"},
                       {"C:\\GAMES\\" + installwalk::ReadMeName(), "the user's read-me"},
                       {"C:\\GAMES\\" + installwalk::SoundConfigName(), "the user's sound set-up"},
                       {"C:\\GAMES\\" + std::string(installwalk::kUsersPilotFile), PilotFile(true)},
                       {"C:\\KWODEMOS\\OWN.TXT", "beside the install"},
                       {"E:\\STUFF\\SAVE.DAT", "a saved game on E:"}};
        return ledger;
    }();
};

// (b) Every name the demo writes, left in an install empty, cut and whole,
// alone and beside the other names of its stem: Install Demo and Uninstall
// Demo with the suggested paths both succeed and leave nothing.
TEST_F(WayBack, TheLeftoversOfEveryWriter) {
    int states = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        const std::vector<std::string> names = LeftoverNames();
        for (const std::string& name : names) {
            const std::string stem = name.substr(0, name.find('.'));
            for (const char* content : {"empty", "cut", "whole"}) {
                for (const bool beside : {false, true}) {
                    SCOPED_TRACE(name + ", " + content + (beside ? ", beside its stem's others" : ", alone"));
                    ++states;
                    Ledger ledger = Install();
                    const std::string whole = name.find(".KP") != std::string::npos ? PilotFile() : "a whole file";
                    const std::string bytes = std::string(content) == "empty" ? ""
                                              : std::string(content) == "cut" ? whole.substr(0, whole.size() / 2)
                                                                              : whole;
                    PutHostFile(Folder() / name, bytes);
                    if (beside)
                        for (const std::string& other : names)
                            if (other != name && other.compare(0, stem.size() + 1, stem + ".") == 0)
                                PutHostFile(Folder() / other, whole);
                    // A pilot file of the demo pilot's under this name is
                    // the newest save the game reads.
                    const std::string demo = installwalk::DemoPilotName();
                    ledger.career[kPath + "\\" + demo] = *GameReads(kPath + "\\" + demo);
                    WalkBack(ledger, true);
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
// pilot saved with a new mark, and a new pilot made on the registration
// screen. The career: what the game reads of each pilot right after the
// stop, which must be one of the records it saved, is what it reads after
// every way back.
TEST_F(WayBack, TheGamesPilotSavesStoppedAtEveryCall) {
    int states = 0;
    PilotRecord demoSaved, newbieSaved;
    const auto flow = [&] {
        UseInstall(kPath);
        SetPilotName(kDemoPilotName);
        LoadPilot(kDemoPilotName);
        WriteTempPilot();
        ReadTempPilot();
        CurrentPilotRecord.kills[0] = 1001;
        demoSaved = CurrentPilotRecord;
        SavePilot(kDemoPilotName);
        DeleteTempPilot();
        CreatePilot(kPlayersPilotName);
        newbieSaved = CurrentPilotRecord;
    };
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        const Ledger installed = Install();
        const fs::path start = scratch.path / "start";
        Keep(start);
        const std::map<pc::DosFault, uint32_t> calls = CountCalls(flow);
        const std::string demo = kPath + "\\" + installwalk::DemoPilotName();
        const std::string newbie = installwalk::Upper(kPath + "\\" + kPlayersPilotName + kPilotFileExtension);
        ForEachStop(calls, [&](pc::DosFault call, uint32_t k, Fault fault) {
            ++states;
            Restore(start);
            Ledger ledger = installed;
            FailAt(*machine, 'C', call, k, fault);
            flow();
            machine->dos().failNth('C', call, 0);
            const std::optional<PilotRecord> demoNow = GameReads(demo), newbieNow = GameReads(newbie);
            EXPECT_TRUE(demoNow && (*demoNow == ledger.career[demo] || *demoNow == demoSaved))
                << "the game's save lost the demo pilot";
            EXPECT_TRUE(!newbieNow || *newbieNow == newbieSaved) << "the new pilot reads as another";
            if (HasFailure()) return false;
            ledger.career[demo] = *demoNow;
            if (newbieNow) ledger.career[newbie] = *newbieNow;
            WalkBack(ledger, true);
            return !HasFailure();
        });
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
        StartWalk();
        for (const std::string& name : {installwalk::DemoPilotName(), installwalk::ReadMeName(),
                                        installwalk::SoundConfigName(),
                                        installwalk::Upper(NewCopyName(kTempPilotFileName))}) {
            SCOPED_TRACE(name);
            ++states;
            Ledger ledger = Install();
            if (!fs::exists(Folder() / name)) PutHostFile(Folder() / name, "");
            const std::string dos = kPath + "\\" + name;
            machine->dos().setAttributes(dos, pc::A_RDONLY);
            EXPECT_EQ(Step(Op::Uninstall, kPath, ledger), UNINSTALL_NOTHING_DELETED);
            EXPECT_STREQ(MessageSubject(), dos.c_str());
            EXPECT_TRUE(lastOffered) << "the install stays whole and offered";
            WalkBack(ledger);
            if (HasFailure()) return 0;
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ way back ] a read-only file: %d states\n", states);
}

// An install beside which the host keeps files DOS cannot list ("my
// notes.txt", ".directory"): Uninstall Demo removes the demo's files and
// the record and keeps the folder for those files (29), making sure first
// that the folder's drive still takes changes. Stopped at every call it
// makes on C: by each kind of fault, its message is judged at once, then
// the next start and the way back.
TEST_F(WayBack, AnUninstallBesideHostFilesStoppedAtEveryCall) {
    int states = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        Ledger ledger = Install();
        for (const char* name : {"my notes.txt", ".directory"}) {
            const std::string path = kPath + "\\" + name;
            ledger.user[path] = std::string("the host's ") + name;
            ledger.hostOnly.insert(installwalk::Upper(path));
        }
        Put(ledger.user);
        states = StoppedAtEveryCall(Op::Uninstall, ledger, kFolderKept, false);
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ way back ] an uninstall beside host files, stopped: %d states\n", states);
    EXPECT_GT(states, 0);
}

// An install whose folder holds data directories with the CD's files in
// them (as an install of a larger kind leaves them), alone and with a file
// of the user's in one: Uninstall Demo stopped at every call it makes on
// C: by each kind of fault, among them the removal of a data directory
// refused, which leaves the folder listing an entry after the demo's files
// went. Each message is judged at once (the folder is kept, 29, only for
// what is not the demo's; an uninstall left unfinished names what stayed
// of the demo's), then the next start and the way back, which ends with
// nothing of the demo.
TEST_F(WayBack, AnUninstallOfDataDirectoriesStoppedAtEveryCall) {
    int states = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        for (const bool usersFile : {false, true}) {
            SCOPED_TRACE(usersFile ? "a file of the user's in one" : "the CD's files alone");
            Ledger ledger = InstallWithDataDirectories();
            if (usersFile) {
                ledger.user[kPath + "\\RESOURCE\\MINE.TXT"] = "the user's own";
                Put(ledger.user);
            }
            states += StoppedAtEveryCall(Op::Uninstall, ledger, usersFile ? kFolderKept : 0, false);
            if (HasFailure()) return 0;
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ way back ] an uninstall of data directories, stopped: %d states\n", states);
    EXPECT_GT(states, 0);
}

// The same with a host file DOS cannot list in a data directory: the
// folder stays with that directory for the host's file, as it stays for
// one of its own (29, the records gone), and the way back ends with the
// user's files alone. Not run yet: a stop within this uninstall (a delete
// refused once) leaves a proven folder whose data directory lists nothing,
// which Install Demo fills (17) while the walk counts that directory as
// the user's; which of the two is right is still open.
TEST_F(WayBack, DISABLED_AnUninstallOfADataDirectoryHoldingAHostFileStoppedAtEveryCall) {
    int states = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        Ledger ledger = InstallWithDataDirectories();
        const std::string path = kPath + "\\RESOURCE\\my notes.txt";
        ledger.user[path] = "the host's notes";
        ledger.hostOnly.insert(installwalk::Upper(path));
        Put(ledger.user);
        states = StoppedAtEveryCall(Op::Uninstall, ledger, kFolderKept, false);
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ way back ] an uninstall of a data directory holding a host file, stopped: %d states\n", states);
    EXPECT_GT(states, 0);
}

// The player's install whose demo pilot file the game cannot read (cut
// short, of one record, or empty), alone or beside an older DEMO.BAD: the
// repair of Install Demo (the damaged file set aside as DEMO.BAD, the CD's
// pilot put in its place) stopped at every call it makes by each kind of
// fault (refused once; refused, the drive then stopped; a torn write, then
// stopped). After each stop and each refused call the damaged bytes are
// under the pilot's name or in DEMO.BAD, and stay so through the next
// start and the way back, which repairs the install (17, PLAY) and removes
// it; every message judged.
TEST_F(WayBack, TheRepairOfADamagedPilotStoppedAtEveryCall) {
    int states = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        ForEachDamagedPilot([&](const Ledger& ledger) {
            // The repair's calls: those of the copy of the pilots, which
            // follows the install's readying of its folder and its record.
            const fs::path copy = scratch.path / "counted";
            Keep(copy);
            char drive = 0;
            const std::map<pc::DosFault, uint32_t> readied =
                CountCalls([&] { PrepareInstallDirectory(kPath.c_str(), &drive); });
            const std::map<pc::DosFault, uint32_t> repaired = CountCalls([&] {
                CopyMatchingFiles((DemoSourceFolder(kPath) + "*.KPL").c_str(), kPath.c_str(), 1,
                                  CopyPilots::KeepReadable);
            });
            Restore(copy);
            CallRanges repair;
            for (const auto& [call, count] : readied) repair[call] = {count + 1, count + repaired.at(call)};
            EXPECT_GE(repaired.at(pc::DosFault::Rename), 1u) << "the repair renames";
            states += StoppedAtEveryCall(Op::Install, ledger, kInstallDone, true, repair);
        });
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ way back ] the repair of a damaged pilot, stopped: %d states\n", states);
    EXPECT_GT(states, 0);
}

// The same player's install, its demo pilot file damaged or empty: Install
// Demo with the CD taken out at each of its reads of the CD, the player
// answering FAIL (or putting it back and answering RETRY, which repairs the
// install: 17). After FAIL the install's record is as it was, and every
// word is judged against the disk: message 30 where the disk is as it was;
// where the CD's pilot had been put in place already, the message that
// names what stays (the damaged bytes kept as DEMO.BAD, or the empty file
// replaced). Then the next start and the way back.
TEST_F(WayBack, FailAtTheCdPromptDuringTheRepairOfADamagedPilot) {
    int states = 0;
    std::set<int> told;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        ForEachDamagedPilot([&](const Ledger& ledger) {
            states += CdOutAtEveryRead(Op::Install, ledger, kInstallDone, true, told);
        });
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ way back ] FAIL at the CD prompt during the repair of a damaged pilot: %d states\n", states);
    // The CD went out before the repair, and after it, of a damaged and of
    // an empty pilot file.
    for (const int group : {int{INSTALL_NO_CD}, int{INSTALL_NO_CD_PILOT_KEPT},
                            int{INSTALL_NO_CD_EMPTY_PILOT_REPLACED}, kInstallDone})
        EXPECT_EQ(told.count(group), 1u) << "no state said " << group;
}

// Records that hold no install beside the disk (a pending marker of a
// folder that is gone, on C: beside the marker or on E:; a copy of the
// pending marker that a stop left before its rename; a file of another
// program's under the pending marker's name, larger than one block of the
// copy), which an install clears: Install Demo into an empty disk and into
// the install again, and Uninstall Demo, each with the CD taken out at each
// of its reads and FAIL. Where the message says that nothing was changed or
// deleted, the disk is as it was, those records too; then the next start
// and the way back.
TEST_F(WayBack, FailAtTheCdPromptBesideRecordsOfNoInstall) {
    int states = 0;
    std::set<int> told;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        ForEachRecordOfNoInstall({Op::Install, Op::Reinstall, Op::Uninstall}, [&](Op op, const Ledger& ledger) {
            states += CdOutAtEveryRead(op == Op::Uninstall ? Op::Uninstall : Op::Install, ledger,
                                       op == Op::Uninstall ? 0 : kInstallDone, false, told, false);
        });
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ way back ] FAIL at the CD prompt beside records of no install: %d states\n", states);
    for (const int group : {int{INSTALL_NO_CD}, int{UNINSTALL_NO_CD}})
        EXPECT_EQ(told.count(group), 1u) << "no state said " << group;
}

// The way back after FAIL at the CD prompt, stopped at each of its calls by
// each kind of fault (refused once; refused, the drive then stopped; a torn
// write, then stopped): Install Demo into an empty disk and into the
// install again, beside each record of no install that the install clears
// and puts back after FAIL, and into the install whose damaged pilot file
// lies beside an older DEMO.BAD. Each word is judged against the disk: a
// step refused once is tried again, and the message is what it is without
// the fault; where a step stays undone the message says that the install is
// unfinished (38), never that nothing changed, each record is whole or
// absent, and the strict way back (Install Demo, Uninstall Demo) ends clean.
TEST_F(WayBack, TheWayBackAfterFailStoppedAtEveryCall) {
    int states = 0;
    std::set<int> told;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        ForEachRecordOfNoInstall({Op::Install, Op::Reinstall}, [&](Op, const Ledger& ledger) {
            states += WayBackAfterFailStoppedAtEveryCall(ledger, told);
        });
        if (HasFailure()) return 0;
        SCOPED_TRACE("the demo pilot damaged beside an older DEMO.BAD");
        const std::string demo = installwalk::DemoPilotName();
        Ledger ledger = Install();
        PutHostFile(Folder() / demo, installwalk::PilotFileForms()[1].second);
        PutHostFile(Folder() / SaveCopyName(demo.c_str(), kPilotAsideExtension), "older");
        ledger.career.erase(kPath + "\\" + demo);
        ledger.damaged[kPath + "\\" + demo] = installwalk::PilotFileForms()[1].second;
        states += WayBackAfterFailStoppedAtEveryCall(ledger, told);
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ way back ] the way back after FAIL, stopped: %d states\n", states);
    for (const int group : {int{INSTALL_NO_CD}, int{INSTALL_NO_CD_PILOT_KEPT}, int{INSTALL_NO_CD_UNFINISHED}})
        EXPECT_EQ(told.count(group), 1u) << "no state said " << group;
}

// The player's install beside records of no install (a copy of the pending
// marker that a stop left on C:, and a pending marker of a folder that is
// gone, on E: or on C: beside the marker): Uninstall Demo with each of its
// deletes on C: refused, once or with the drive then stopped. Where it says
// that nothing was deleted (33), the records of no install are as they
// were too; they go only with the install's own. Then the next start and
// the way back.
TEST_F(WayBack, UninstallBesideRecordsOfNoInstallWithEachDeleteRefused) {
    int states = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        for (const char pendingDrive : {'E', 'C'}) {
            SCOPED_TRACE(std::string("the stale pending marker on ") + pendingDrive + ":");
            Ledger ledger = Install();
            PutHostFile(hd / kNewPendingMarkerFile, "C:\\GAMES\\OLDDEM");
            PutHostFile((pendingDrive == 'C' ? hd : e) / kPendingMarkerFile, "C:\\GONE");
            states += StoppedAtEveryCall(Op::Uninstall, ledger, 0, true,
                                         {{pc::DosFault::Delete, {1, std::numeric_limits<uint32_t>::max()}}});
            if (HasFailure()) return 0;
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ way back ] an uninstall beside records of no install, deletes refused: %d states\n", states);
    EXPECT_GT(states, 0);
}

// The walk's answer to the CD prompt, given once the prompt is judged: it
// can be read as the screen shows it now (a font in the display's text
// slot; the labels' ink, the box's face and black three colours on the
// screen).
bool AnswerAReadableCdPrompt() {
    const pc::IndexedFrame frame = pc::captureIndexed(*installtest::TheCdPromptAnswer().machine);
    const uint32_t ink = frame.palette[XRemapColour(6)], face = frame.palette[XRemapColour(3)];
    EXPECT_GE(InstallerTextSlot(), 0) << "the prompt has a font for its text";
    EXPECT_NE(ink, face) << "the prompt's text shows on its box";
    EXPECT_NE(face, 0xFF000000u) << "the prompt's box shows on black";
    EXPECT_NE(ink, 0xFF000000u) << "the prompt's labels show on black";
    return installtest::AnswerTheCdPrompt();
}

// The CD out as the installer starts (its first look for the CD finds
// none), from an install and from an empty disk, after the installer read
// its fonts, palettes and pictures or already while it read them (its own
// fonts and palette stand in): the start asks for the CD, in a prompt that
// can be read, before it offers PLAY (where there is an install to tell),
// and the player puts it back and answers RETRY, or answers FAIL and then
// puts it back. Once the CD is read again at RETRY the installer knows it
// runs from it (Install Demo is available, never message 18) and has read
// and shown what it had not, and the way back ends clean.
TEST_F(WayBack, TheCdOutAtTheStartsLook) {
    int states = 0;
    // From the disk as it is, the CD out: the start, the CD back at RETRY
    // or after FAIL, and the way back.
    const auto walk = [&](Ledger& ledger, bool installed, bool retry) {
        installtest::TheCdPromptAnswer().retry = retry;
        installtest::TheCdPromptAnswer().asked = 0;
        Start(ledger, installed && !retry);
        installtest::TheCdPromptAnswer().retry = false;
        EXPECT_EQ(installtest::TheCdPromptAnswer().asked, installed ? 1 : 0) << "asked for the CD";
        if (installed && retry) {
            EXPECT_EQ(RunningFromCd, 1) << "the CD read again, the installer runs from it";
            EXPECT_FALSE(InstallerResourcesMissing()) << "the CD read again, the installer's resources are read";
            EXPECT_EQ(XPalIsShown(InstallerStandardPalette), 1) << "and its palette shown";
        }
        machine->dos().setMedium('D', true);
        WalkBack(ledger, true, true);
    };
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        SetCdPrompt(AnswerAReadableCdPrompt);
        for (const bool installed : {true, false}) {
            for (const bool retry : {true, false}) {
                SCOPED_TRACE(std::string(installed ? "an install" : "an empty disk") +
                             (retry ? ", the CD back and RETRY" : ", FAIL, then the CD back"));
                ++states;
                Ledger ledger = kLedger;
                if (installed) {
                    ledger = Install();
                } else {
                    Clear();
                    Put(ledger.user);
                }
                machine->dos().setMedium('D', false);
                walk(ledger, installed, retry);
                if (HasFailure()) return 0;
            }
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    // The CD out already as the installer read its resources: a run of its
    // own with the CD out as it starts, after the install was made.
    for (const bool installed : {true, false}) {
        for (const bool retry : {true, false}) {
            SCOPED_TRACE(std::string("the CD out while the installer read its resources, ") +
                         (installed ? "an install" : "an empty disk") +
                         (retry ? ", the CD back and RETRY" : ", FAIL, then the CD back"));
            ++states;
            Ledger ledger = kLedger;
            if (installed) {
                EXPECT_EQ(RunBoxes(Options(), [&] {
                              StartWalk();
                              ledger = Install();
                              return 0;
                          }).code,
                          0);
            } else {
                Clear();
                Put(ledger.user);
            }
            installtest::RunOptions options = Options();
            options.script = "0 medium D out\n";
            const installtest::RunResult out = RunBoxes(options, [&] {
                StartWalk();
                SetCdPrompt(AnswerAReadableCdPrompt);
                EXPECT_TRUE(InstallerResourcesMissing()) << "the CD was out as the installer read them";
                walk(ledger, installed, retry);
                return 0;
            });
            EXPECT_EQ(out.code, 0) << "the state ran";
            if (HasFailure()) break;
        }
    }
    std::printf("[ way back ] the CD out at the start's look: %d states\n", states);
}

// The CD out as the installer starts, from an install with its sound
// configuration (the start asks for the CD before it offers PLAY) and from
// one without (nothing to ask: the start cannot tell the install without
// the CD): the player answers FAIL with the CD put back first, or with the
// CD still out (and, where nothing was asked, puts it back or not), then
// takes one button: Install Demo, Uninstall Demo, Set Up Sound Card or
// Exit Install. What the start says is judged (no PLAY after FAIL; the
// set-up said to be missing only of a whole install without its
// configuration, told with the CD), and so is each button's message:
// with the CD still out, Install Demo asks for it as at any other time
// (never message 18: the installer runs from the CD), and so do the others;
// Install Demo and Uninstall Demo also with the CD put back at their
// prompt and RETRY. Uninstall Demo, the CD back or not, ends as from the CD
// at any other time (no message 27, the installer stays). Then the way
// back with the CD in ends clean.
TEST_F(WayBack, FailAtTheStartsPromptThenEachButton) {
    enum class Button { Install, Uninstall, SetUp, Exit };
    const std::pair<Button, const char*> buttons[] = {{Button::Install, "Install Demo"},
                                                      {Button::Uninstall, "Uninstall Demo"},
                                                      {Button::SetUp, "Set Up Sound Card"},
                                                      {Button::Exit, "Exit Install"}};
    int states = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        for (const bool configured : {true, false}) {
            for (const bool back : {true, false}) {
                for (const auto& [button, name] : buttons) {
                    for (const bool retry : {false, true}) {
                        // RETRY at the prompt of a button that asks for the CD.
                        if (retry && (back || button == Button::SetUp || button == Button::Exit)) continue;
                        SCOPED_TRACE(std::string(configured ? "an install" : "an install without its sound set-up") +
                                     (back ? ", the CD back before FAIL, then " : ", FAIL with the CD out, then ") +
                                     name + (retry ? ", the CD back at its prompt and RETRY" : ""));
                        ++states;
                        Ledger ledger = Install();
                        if (!configured) fs::remove(Folder() / installwalk::SoundConfigName());
                        machine->dos().setMedium('D', false);
                        installtest::TheCdPromptAnswer().asked = 0;
                        installtest::TheCdPromptAnswer().backBeforeFail = back;
                        Start(ledger, true);
                        installtest::TheCdPromptAnswer().backBeforeFail = false;
                        EXPECT_EQ(installtest::TheCdPromptAnswer().asked, configured ? 1 : 0) << "asked for the CD";
                        if (back) machine->dos().setMedium('D', true);
                        char suggested[kMarkerLineSize] = "";
                        GetSuggestedInstallPath(suggested);
                        installtest::TheCdPromptAnswer().retry = retry;
                        installtest::TheCdPromptAnswer().asked = 0;
                        switch (button) {
                            case Button::Install: Step(Op::Install, suggested, ledger, !back); break;
                            case Button::Uninstall: Step(Op::Uninstall, suggested, ledger, !back); break;
                            case Button::SetUp: Step(Op::SoundSetup, "", ledger, !back); break;
                            case Button::Exit: ExpectPlay("at Exit Install", Snapshot(), !back); break;
                        }
                        if (retry) {
                            EXPECT_EQ(installtest::TheCdPromptAnswer().asked, 1) << "asked for the CD";
                        }
                        installtest::TheCdPromptAnswer().retry = false;
                        machine->dos().setMedium('D', true);
                        WalkBack(ledger, true, true);
                        if (HasFailure()) return 0;
                    }
                }
            }
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ way back ] FAIL at the start's prompt, then each button: %d states\n", states);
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
        StartWalk();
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
                        Ledger ledger = kLedger;
                        if (beside == Beside::Nothing) {
                            Clear();
                            Put(kLedger.user);
                        } else {
                            ledger = Install();
                            if (beside == Beside::LostRecord) fs::remove(hd / kInstallMarkerFile);
                            if (beside == Beside::Pending) fs::rename(hd / kInstallMarkerFile, hd / kPendingMarkerFile);
                        }
                        const fs::path at = (drive == 'C' ? hd : e) / name;
                        if (line.bytes == "<dir>") {
                            ledger.user[std::string(1, drive) + ":\\" + name + "\\MINE.TXT"] = "the user's";
                            Put(ledger.user);
                        } else {
                            PutHostFile(at, line.bytes);
                        }
                        WalkBack(ledger);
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
