// The player's own install: a game was played in it (the sound
// configuration, the options, the demo pilot saved, a second pilot made and
// saved), and then the player changed it: the read-me deleted or edited,
// the demo pilot deleted to start over, both, a file of the player's
// added, host files DOS cannot list added ("my notes.txt", ".directory"),
// a save stopped between its two renames (made by hand, and by the game's
// own save stopped at each of its calls), or the read-me deleted beside
// such a save. On C: and on E:, recorded by the marker or by the pending
// marker. From each, the player's ordinary ways back: the installer's
// start (PLAY when offered), Install Demo with the suggested path, Set Up
// Sound Card, Uninstall Demo with the suggested path and then Install Demo
// elsewhere, each followed by PLAY when offered and by the walk's way back.
//
// The test's own record (installwalk.h) judges every message; besides, by
// the rule of the recorded folder: a folder a record names is the player's
// install while it holds either the CD's read-me or a pilot under the CD's
// pilot name (or that pilot's save copies); Install Demo repairs it (17),
// unless a file of the player's that DOS lists is there (8); Uninstall
// Demo removes it all (0), the folder kept only for the player's files
// (29). The player's career (the newest whole save of each pilot) is what
// the game reads after every way back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "game/flight/installnames.h"
#include "game/flight/options.h"
#include "game/flight/safesave.h"
#include "game/front/pilotfile.h"
#include "pc/dos.h"
#include "setup/install/install.h"
#include "setup/install/marker.h"
#include "tests/install/installer_fixture.h"
#include "tests/install/installwalk.h"
#include "tools/lib/pilotrec.h"

namespace {

namespace fs = std::filesystem;
using installtest::HostBytes;
using installwalk::kFolderKept;
using installwalk::kForeignFolder;
using installwalk::kInstallDone;
using installwalk::kSetupDone;
using installwalk::kSetupNoInstall;
using installwalk::Ledger;
using installwalk::Op;
using installwalk::Upper;

// What records the install: the marker, or the pending marker (a reinstall
// or an uninstall that stopped).
enum class Record { Marker, Pending };

enum class Way { Start, Install, SetUp, Uninstall };
const char* WayName(Way way) {
    switch (way) {
        case Way::Start: return "the installer's start";
        case Way::Install: return "Install Demo, suggested";
        case Way::SetUp: return "Set Up Sound Card";
        case Way::Uninstall: return "Uninstall Demo, suggested, then Install Demo elsewhere";
    }
    return "";
}

// A change of the player's to the install: what it does to the disk and to
// the test's record, and whether the folder still holds the install's own
// file set by the recorded folder's rule.
struct Change {
    std::string what;
    std::function<void(Ledger&)> make;
    bool proven = true;
};

// The kinds of change, each walked apart: the install's own files deleted
// or changed, files of the player's added, the pilot's saves stopped.
enum class Group { OwnFiles, PlayersFiles, StoppedSaves };

using ChangeCase = std::tuple<char, Record, Group>;
class PlayerChanges : public installwalk::WalkFixture, public ::testing::WithParamInterface<ChangeCase> {
protected:
    std::string File(const std::string& name) const { return folder + "\\" + Upper(name); }
    std::string DemoPilot() const { return File(installwalk::DemoPilotName()); }
    std::string SecondPilot() const { return File(std::string(kPlayersPilotName) + kPilotFileExtension); }

    // The game saves the pilot in the folder the marker names (the install
    // when there is no marker), its record marked: the record saved.
    PilotRecord SaveWithMark(const char* pilot, uint16_t mark) {
        const std::string marker = MarkerLine();
        UseInstall(marker.empty() ? folder : Upper(marker));
        ResetPilotState();
        SetPilotName(pilot);
        if (LoadPilot(pilot) == 0) CreatePilot(pilot);
        CurrentPilotRecord.kills[0] = mark;
        const PilotRecord saved = CurrentPilotRecord;
        SavePilot(pilot);
        return saved;
    }

    // The install, and a game played in it.
    void InstallAndPlay(Ledger& ledger) {
        Clear();
        ledger.user = {{"C:\\GAMES\\SAVE.DAT", "a saved game"}, {"E:\\STUFF\\NOTES.TXT", "notes on E:"}};
        Put(ledger.user);
        EXPECT_EQ(RunOp(Op::Install, folder), kInstallDone);
        ledger.career[DemoPilot()] = SaveWithMark(kDemoPilotName, 2001);
        OptionSettings options = kDefaultOptionSettings;
        options.values[kOptionCount - 1] = 3;
        UseInstall(folder);
        const auto bytes = EncodeOptionsFile(options);
        SaveInstallFile(kOptionsFileName, bytes.data(), bytes.size());
        ledger.kept[File(kOptionsFileName)] = HostBytes(HostOf(File(kOptionsFileName)));
        ResetPilotState();
        CreatePilot(kPlayersPilotName);
        ledger.career[SecondPilot()] = SaveWithMark(kPlayersPilotName, 2002);
    }

    // PLAY, and the game saves the pilot again.
    void PlayAndSave(Ledger& ledger, const std::string& when) {
        Play(ledger, when);
        const std::string marker = Upper(MarkerLine());
        ledger.career[marker + "\\" + installwalk::DemoPilotName()] = SaveWithMark(kDemoPilotName, ++mark);
    }

    // A save stopped between its renames, as a stop leaves it: the pilot
    // file as its old copy, a whole pilot file of a newer record as its new
    // copy.
    void SaveStoppedBetweenItsRenames(Ledger& ledger) {
        const fs::path pilot = HostOf(DemoPilot());
        const std::string name = pilot.filename().string();
        const PilotRecord old = *GameReads(DemoPilot());
        PilotRecord newer = old;
        newer.kills[0] = 2004;
        fs::rename(pilot, pilot.parent_path() / OldCopyName(name.c_str()));
        const std::vector<uint8_t> bytes = tools::PilotFileBytes(newer, old);
        PutHostFile(pilot.parent_path() / NewCopyName(name.c_str()), std::string(bytes.begin(), bytes.end()));
        ledger.career[DemoPilot()] = newer;
    }

    // Nothing proves the folder to be the install any more: all it holds
    // is the user's, as in any folder of the user's.
    void AllTheUsers(Ledger& ledger) {
        const fs::path host = HostOf(folder);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(host)) {
            if (!entry.is_regular_file()) continue;
            std::string relative = entry.path().lexically_relative(host).generic_string();
            std::replace(relative.begin(), relative.end(), '/', '\\');
            ledger.user[folder + "\\" + relative] = HostBytes(entry.path());
        }
        ledger.kept.clear();
    }

    // The changes of the group. The game's own save of the pilot is
    // stopped at each of its calls (counted by a save from `base`: the
    // drive stopped there; a write torn, then stopped): what the game reads
    // right after the stop is the newest save, which must be one of the two
    // it saved.
    std::vector<Change> PlayersChanges(Group group, const fs::path& base) {
        const std::string readMe = File(installwalk::ReadMeName());
        const auto deleteReadMe = [this, readMe](Ledger&) { fs::remove(HostOf(readMe)); };
        const auto editReadMe = [this, readMe](Ledger&) {
            PutHostFile(HostOf(readMe), HostBytes(HostOf(readMe)) + "\r\nMy notes on the demo.\r\n");
        };
        const auto deletePilot = [this](Ledger& ledger) {
            fs::remove(HostOf(DemoPilot()));
            ledger.career.erase(DemoPilot());
        };
        switch (group) {
            case Group::OwnFiles:
                return {
                    {"as the game left it", [](Ledger&) {}},
                    {"the read-me deleted", deleteReadMe},
                    {"the read-me edited", editReadMe},
                    {"the demo pilot deleted to start over", deletePilot},
                    {"the read-me and the demo pilot deleted",
                     [=, this](Ledger& ledger) {
                         deleteReadMe(ledger);
                         deletePilot(ledger);
                         AllTheUsers(ledger);
                     },
                     false},
                    {"the read-me edited and the demo pilot deleted",
                     [=, this](Ledger& ledger) {
                         editReadMe(ledger);
                         deletePilot(ledger);
                         AllTheUsers(ledger);
                     },
                     false},
                };
            case Group::PlayersFiles:
                return {
                    {"a file of the player's added",
                     [this](Ledger& ledger) {
                         ledger.user[File("MYNOTES.TXT")] = "the player's notes";
                         Put(ledger.user);
                     }},
                    {"host files DOS cannot list added",
                     [this](Ledger& ledger) {
                         for (const char* name : {"my notes.txt", ".directory"}) {
                             const std::string path = folder + "\\" + name;
                             ledger.user[path] = std::string("the host's ") + name;
                             ledger.hostOnly.insert(Upper(path));
                         }
                         Put(ledger.user);
                     }},
                };
            case Group::StoppedSaves: break;
        }
        std::vector<Change> changes = {
            {"a save stopped between its renames, by hand",
             [this](Ledger& ledger) { SaveStoppedBetweenItsRenames(ledger); }},
            {"the read-me deleted beside a save stopped between its renames",
             [=, this](Ledger& ledger) {
                 SaveStoppedBetweenItsRenames(ledger);
                 deleteReadMe(ledger);
             }},
        };
        constexpr pc::DosFault kCalls[] = {pc::DosFault::OpenWrite, pc::DosFault::Write, pc::DosFault::Close,
                                           pc::DosFault::Rename, pc::DosFault::Delete};
        const char drive = folder[0];
        std::map<pc::DosFault, uint32_t> calls;
        for (const pc::DosFault call : kCalls) calls[call] = Calls(drive, call);
        SaveWithMark(kDemoPilotName, 2003);
        for (auto& [call, count] : calls) count = Calls(drive, call) - count;
        Restore(base);
        for (const auto& [call, count] : calls)
            for (uint32_t k = 1; k <= count; ++k)
                for (const bool torn : {false, true}) {
                    if (torn && call != pc::DosFault::Write) continue;
                    const char* const kNames[] = {"write", "close", "rename", "delete", "open for writing"};
                    const std::string how = std::string(kNames[static_cast<int>(call)]) + " " + std::to_string(k) +
                                            (torn ? ", torn" : "");
                    changes.push_back({"the game's save of the pilot stopped at " + how, [=, this](Ledger& ledger) {
                                           const PilotRecord old = ledger.career[DemoPilot()];
                                           machine->dos().failNth(drive, call, k, true, torn);
                                           const PilotRecord saved = SaveWithMark(kDemoPilotName, 2003);
                                           machine->dos().failNth(drive, call, 0);
                                           const std::optional<PilotRecord> now = GameReads(DemoPilot());
                                           EXPECT_TRUE(now && (*now == old || *now == saved))
                                               << "the game's save lost the pilot";
                                           if (now) ledger.career[DemoPilot()] = *now;
                                       }});
                }
        return changes;
    }

    // From the state on the disk and in the ledger, the way and then the
    // way back.
    void Walk(const Change& change, Way way, Ledger& ledger) {
        const bool whole = HoldsWholeInstall(folder);
        const bool listedUsers = !UserFilesBelow(ledger, folder, true).empty();
        const bool users = !UserFilesBelow(ledger, folder).empty();
        const bool playable = record == Record::Marker && whole;
        const int install = change.proven && !listedUsers ? kInstallDone : kForeignFolder;
        char suggested[kMarkerLineSize] = "";
        switch (way) {
            case Way::Start:
                EXPECT_EQ(Start(ledger), playable) << "PLAY offered at the start";
                if (lastOffered) PlayAndSave(ledger, "at the start");
                break;
            case Way::Install: {
                GetSuggestedInstallPath(suggested);
                // The player's install is suggested while it is one.
                if (change.proven) {
                    EXPECT_EQ(Upper(suggested), folder) << "the suggested path";
                }
                const int installed = Step(Op::Install, suggested, ledger);
                if (Upper(suggested) == folder) {
                    EXPECT_EQ(installed, install) << "Install Demo into " << suggested;
                }
                EXPECT_EQ(Start(ledger), installed == kInstallDone || playable) << "PLAY offered after Install Demo";
                if (lastOffered) PlayAndSave(ledger, "after Install Demo");
                break;
            }
            case Way::SetUp:
                EXPECT_EQ(Step(Op::SoundSetup, "", ledger), playable ? kSetupDone : kSetupNoInstall);
                EXPECT_EQ(Start(ledger), playable) << "PLAY offered after Set Up Sound Card";
                if (lastOffered) PlayAndSave(ledger, "after Set Up Sound Card");
                break;
            case Way::Uninstall: {
                for (int round = 0; round < 3; ++round) {
                    GetSuggestedInstallPath(suggested);
                    const int removed = Step(Op::Uninstall, suggested, ledger);
                    if (round == 0 && change.proven) {
                        EXPECT_EQ(Upper(suggested), folder) << "the suggested path";
                        EXPECT_EQ(removed, users ? kFolderKept : 0) << "Uninstall Demo of " << suggested;
                    }
                    if (removed != UNINSTALL_UNFINISHED) break;
                }
                // Elsewhere: on the other hard disk.
                const std::string elsewhere = std::string(folder[0] == 'C' ? "E" : "C") + installwalk::kInstallFolder;
                EXPECT_EQ(Step(Op::Install, elsewhere, ledger), kInstallDone) << "Install Demo into " << elsewhere;
                EXPECT_TRUE(Start(ledger)) << "PLAY offered after Install Demo elsewhere";
                if (lastOffered) PlayAndSave(ledger, "after Install Demo elsewhere");
                break;
            }
        }
        WalkBack(ledger);
    }

    std::string folder;
    Record record = Record::Marker;
    uint16_t mark = 3000;
};

std::string ChangeCaseName(const ::testing::TestParamInfo<ChangeCase>& info) {
    static const char* const kGroups[] = {"OwnFilesChanged", "PlayersFilesAdded", "SavesStopped"};
    return std::string(kGroups[static_cast<int>(std::get<2>(info.param))]) + "On" + std::get<0>(info.param) +
           (std::get<1>(info.param) == Record::Marker ? "RecordedByTheMarker" : "RecordedByThePendingMarker");
}

TEST_P(PlayerChanges, TheInstallIsRepairedOrRemovedAndTheNewestSaveIsPlayed) {
    folder = std::string(1, std::get<0>(GetParam())) + installwalk::kInstallFolder;
    record = std::get<1>(GetParam());
    int states = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        Ledger played;
        InstallAndPlay(played);
        if (HasFailure()) return 0;
        const fs::path base = scratch.path / "played";
        Keep(base);

        const std::vector<Change> changes = PlayersChanges(std::get<2>(GetParam()), base);
        for (const Change& change : changes) {
            for (const Way way : {Way::Start, Way::Install, Way::SetUp, Way::Uninstall}) {
                SCOPED_TRACE(change.what + ", " + (record == Record::Marker ? "recorded by the marker"
                                                                             : "recorded by the pending marker") +
                             ": " + WayName(way));
                ++states;
                Restore(base);
                Ledger ledger = played;
                change.make(ledger);
                if (record == Record::Pending) fs::rename(hd / kInstallMarkerFile, hd / kPendingMarkerFile);
                Walk(change, way, ledger);
                if (HasFailure()) return 0;
            }
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ player's ] changes to the install on %s: %d states\n", folder.c_str(), states);
}

INSTANTIATE_TEST_SUITE_P(, PlayerChanges,
                         ::testing::Combine(::testing::Values('C', 'E'),
                                            ::testing::Values(Record::Marker, Record::Pending),
                                            ::testing::Values(Group::OwnFiles, Group::PlayersFiles,
                                                              Group::StoppedSaves)),
                         ChangeCaseName);

}  // namespace
