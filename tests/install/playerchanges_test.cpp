// The player's own install: a game was played in it (the sound
// configuration, the options, the demo pilot saved, a second pilot made and
// saved), and then the player changed it: the read-me deleted or edited,
// the demo pilot deleted to start over, both, a file of the player's
// added (beside the whole set, a deleted read-me or a deleted pilot), host
// files DOS cannot list added ("my notes.txt", ".directory"), a save
// stopped between its two renames (made by hand, and by the game's own
// save stopped at each of its calls), the read-me deleted beside such a
// save, the demo pilot's file in each form (empty, cut short, of one
// record, a whole file's length of something else; beside such a save's
// copies or not; with the read-me deleted or not), or one of such a
// save's copies cut short or of a whole length of something else, or a
// damaged pilot set aside as DEMO.BAD (an older one, a read-only one, or a
// directory of the player's under that name) beside each form of the
// demo pilot's file (missing, empty, cut short, of one record, a whole
// file's length of something else, the player's whole save), in the
// install the marker records also beside a file of the player's named
// NOTES.BAD. On C:
// and on E: (the pilot's forms and DEMO.BAD on C:), recorded by the marker
// or by the pending marker. From each, the player's ordinary ways back: the installer's
// start (PLAY when offered), Install Demo with the suggested path, Set Up
// Sound Card, Uninstall Demo with the suggested path and then Install Demo
// elsewhere, each followed by PLAY when offered and by the walk's way back.
//
// The test's own record (installwalk.h) judges every message; besides, by
// the rule of the recorded folder: a folder a record names is the player's
// install while it holds either the CD's read-me or a pilot under the CD's
// pilot name (the file, or the copy of its save the game reads in its
// place, read by the game as a pilot); Install Demo repairs it (17, a
// damaged pilot kept aside as "<pilot>.BAD" unless it was empty, the CD's
// pilot in its place; a DEMO.BAD there is the demo's, whatever stands
// beside it), unless a file or folder of the player's that DOS lists is
// there (8) or a read-only DEMO.BAD keeps a damaged pilot from being set
// aside (9, the damaged pilot left as it was); Uninstall Demo removes it
// all (0; a read-only file named first, 33), the folder kept only for
// the player's files and folders (29). The player's career (the newest
// whole save of each pilot) is what the game reads after every way back,
// and the bytes of a damaged pilot file stay under its name or as DEMO.BAD
// until an uninstall. And the record of a changed install stays through
// every operation that clears records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/flight/installnames.h"
#include "game/flight/options.h"
#include "game/flight/safesave.h"
#include "game/front/pilotfile.h"
#include "pc/dos.h"
#include "pc/pc.h"
#include "setup/install/install.h"
#include "setup/install/marker.h"
#include "tests/install/installer_fixture.h"
#include "tests/install/installwalk.h"
#include "tools/lib/demo_install.h"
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
using installwalk::OpName;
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
// file set by the recorded folder's rule; and, where the proof alone does
// not tell them, what Install Demo and the first Uninstall Demo into it
// answer (0: as the proof and the player's files tell); `everyWay` false:
// only the ways that decide whose its files are (Install Demo, Uninstall
// Demo), as every way back goes on with both.
struct Change {
    std::string what;
    std::function<void(Ledger&)> make;
    bool proven = true;
    int install = 0;
    int uninstall = 0;
    bool everyWay = true;
};

// The kinds of change, each walked apart: the install's own files deleted
// or changed, files of the player's added, the pilot's saves stopped, the
// pilot's file (or a copy of its save) in each form a writer leaves, and a
// DEMO.BAD beside each form of the pilot's file.
enum class Group { OwnFiles, PlayersFiles, StoppedSaves, PilotForms, SetAside };

// The player's install and the changes to it.
class PlayersInstallWalk : public installwalk::WalkFixture {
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
        SavePilot(pilot);
        // As saved (the save sets the record's difficulty from the options).
        return CurrentPilotRecord;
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

    // The demo pilot's file in each form a writer, a stop or another
    // program leaves (installwalk.h: damaged, or of a whole file's length
    // holding anything, which the game reads as its pilot), alone, beside
    // the copies of a save stopped between its renames (the game reads the
    // file, which is there), and with the read-me deleted (where the game
    // cannot read it nothing proves the install then); and such a save's
    // copies, the pilot file gone, one of them cut short or of a whole
    // file's length holding anything: the game reads the new copy when it
    // is whole, else the old one.
    std::vector<Change> PilotForms(const std::function<void(Ledger&)>& deleteReadMe) {
        const fs::path pilot = HostOf(DemoPilot());
        const fs::path fresh = pilot.parent_path() / NewCopyName(pilot.filename().string().c_str());
        const fs::path old = pilot.parent_path() / OldCopyName(pilot.filename().string().c_str());
        std::vector<Change> changes;
        const std::vector<std::pair<std::string, std::string>> forms = installwalk::PilotFileForms();
        // The career after a change: the record the game reads of the demo
        // pilot, when it reads one.
        const auto reread = [this](Ledger& ledger) {
            const std::optional<PilotRecord> read = GameReads(DemoPilot());
            if (read) ledger.career[DemoPilot()] = *read;
            else ledger.career.erase(DemoPilot());
        };
        for (const auto& [form, bytes] : forms) {
            const auto put = [=, this](Ledger& ledger) {
                PutHostFile(pilot, bytes);
                reread(ledger);
                NoteDamaged(ledger, bytes);
            };
            changes.push_back({"the demo pilot " + form, put});
            changes.push_back({"the demo pilot " + form + " beside the copies of a save stopped between its renames",
                               [=, this](Ledger& ledger) {
                                   SaveStoppedBetweenItsRenames(ledger);
                                   put(ledger);
                               }});
            const bool read = installwalk::ReadsAsPilot(bytes);
            changes.push_back({"the read-me deleted and the demo pilot " + form,
                               [=, this](Ledger& ledger) {
                                   deleteReadMe(ledger);
                                   put(ledger);
                                   if (!read) AllTheUsers(ledger);
                               },
                               read});
        }
        const std::string cut = forms[1].second, other = forms[3].second;
        // A save stopped between its renames, one of its copies then
        // changed; the career: the newer save in its new copy, or the
        // older one in its old copy, as the test put them, or what the game
        // reads in the new copy's place.
        enum class Reads { Newer, Older, NewCopy };
        const auto copies = [=, this](const fs::path& changed, const std::string& bytes, Reads reads) {
            return [=, this](Ledger& ledger) {
                const PilotRecord older = ledger.career[DemoPilot()];
                SaveStoppedBetweenItsRenames(ledger);
                PutHostFile(changed, bytes);
                if (reads == Reads::Older) ledger.career[DemoPilot()] = older;
                if (reads == Reads::NewCopy) reread(ledger);
            };
        };
        changes.push_back({"the save's old copy cut short beside its whole new copy", copies(old, cut, Reads::Newer)});
        changes.push_back({"the save's old copy of a whole file's length, not a pilot's, beside its whole new copy",
                           copies(old, other, Reads::Newer)});
        changes.push_back(
            {"the save's new copy cut short beside its whole old copy", copies(fresh, cut, Reads::Older)});
        changes.push_back({"the save's new copy of a whole file's length, not a pilot's, beside its old copy",
                           copies(fresh, other, Reads::NewCopy)});
        return changes;
    }

    // The demo pilot's file as put (`bytes`): the bytes of a damaged one
    // (one the game cannot read, not empty) must not be lost.
    void NoteDamaged(Ledger& ledger, const std::string& bytes) {
        if (!bytes.empty() && !installwalk::ReadsAsPilot(bytes)) ledger.damaged[DemoPilot()] = bytes;
    }

    // A DEMO.BAD beside each form of the demo pilot's file: an older damaged
    // pilot set aside (as the installer's repair or the game's own leaves
    // one), the same made read-only, or a directory of the player's under
    // that name. The folder keeps its read-me, which proves it with the
    // record; Install Demo repairs it (a damaged pilot set aside in place of
    // the older one), but a read-only DEMO.BAD keeps a damaged pilot file
    // from being set aside (9) and is named by Uninstall Demo (33), and the
    // player's directory keeps the folder from being installed into (8)
    // and stays with it (29). In the install the marker records, each also
    // beside a file of the player's named "<other>.BAD", through Install
    // Demo and Uninstall Demo: only a damaged pilot's name set aside is the
    // demo's, so the folder is the player's (8), and the file stays with it
    // (29; 33 names a read-only DEMO.BAD first).
    std::vector<Change> SetAsideForms() {
        const std::string bad = Upper(SaveCopyName(DemoPilot().c_str(), kPilotAsideExtension));
        const fs::path pilot = HostOf(DemoPilot());
        enum class Aside { Older, ReadOnly, Folder };
        const std::pair<Aside, const char*> asides[] = {
            {Aside::Older, "an older DEMO.BAD"},
            {Aside::ReadOnly, "a read-only DEMO.BAD"},
            {Aside::Folder, "a directory of the player's named DEMO.BAD"},
        };
        std::vector<std::pair<std::string, std::optional<std::string>>> forms = {{"missing", std::nullopt}};
        for (const auto& [form, bytes] : installwalk::PilotFileForms()) forms.push_back({form, bytes});
        forms.push_back({"the player's whole save", HostBytes(pilot)});
        const std::string older = "an older damaged pilot";
        const std::string playersBad = File("NOTES.BAD");
        std::vector<Change> changes;
        for (const bool players : {false, true}) {
            if (players && record != Record::Marker) continue;
            for (const auto& [aside, asideName] : asides) {
                for (const auto& [form, bytes] : forms) {
                    Change change;
                    change.what = std::string(asideName) + " beside the demo pilot " + form +
                                  (players ? " and the player's NOTES.BAD" : "");
                    change.make = [=, this](Ledger& ledger) {
                        if (bytes) {
                            PutHostFile(pilot, *bytes);
                            NoteDamaged(ledger, *bytes);
                        } else {
                            fs::remove(pilot);
                        }
                        const std::optional<PilotRecord> read = GameReads(DemoPilot());
                        if (read) ledger.career[DemoPilot()] = *read;
                        else ledger.career.erase(DemoPilot());
                        if (aside == Aside::Folder) {
                            fs::create_directories(HostOf(bad));
                            ledger.folders.insert(bad);
                        } else {
                            PutHostFile(HostOf(bad), older);
                        }
                        // Set whatever an earlier state left on the name.
                        machine->dos().setAttributes(bad, aside == Aside::ReadOnly ? pc::A_RDONLY : 0);
                        if (players) {
                            ledger.user[playersBad] = "the player's notes";
                            Put(ledger.user);
                        }
                    };
                    const bool damaged = bytes && !bytes->empty() && !installwalk::ReadsAsPilot(*bytes);
                    change.everyWay = !players;
                    if (aside == Aside::Folder || players) {
                        change.install = kForeignFolder;
                        change.uninstall = aside == Aside::ReadOnly ? UNINSTALL_NOTHING_DELETED : kFolderKept;
                    } else if (aside == Aside::ReadOnly) {
                        change.install = damaged ? installwalk::kCopyFailed : kInstallDone;
                        change.uninstall = UNINSTALL_NOTHING_DELETED;
                    }
                    changes.push_back(change);
                }
            }
        }
        return changes;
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
        const auto addNotes = [this](Ledger& ledger) {
            ledger.user[File("MYNOTES.TXT")] = "the player's notes";
            Put(ledger.user);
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
                    {"a file of the player's added", addNotes},
                    // Proven by the record and the one file of the set left:
                    // the player's file is still the player's.
                    {"a file of the player's added, the read-me deleted",
                     [=](Ledger& ledger) {
                         deleteReadMe(ledger);
                         addNotes(ledger);
                     }},
                    {"a file of the player's added, the demo pilot deleted",
                     [=](Ledger& ledger) {
                         deletePilot(ledger);
                         addNotes(ledger);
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
            case Group::PilotForms: return PilotForms(deleteReadMe);
            case Group::SetAside: return SetAsideForms();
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

    std::string folder;
    Record record = Record::Marker;
    uint16_t mark = 3000;
};

using ChangeCase = std::tuple<char, Record, Group>;
class PlayerChanges : public PlayersInstallWalk, public ::testing::WithParamInterface<ChangeCase> {
protected:
    // From the state on the disk and in the ledger, the way and then the
    // way back.
    void Walk(const Change& change, Way way, Ledger& ledger) {
        const bool whole = HoldsWholeInstall(folder);
        const bool usersFolders = !UserFoldersBelow(ledger, folder).empty();
        const bool listedUsers = !UserFilesBelow(ledger, folder, true).empty() || usersFolders;
        const bool users = !UserFilesBelow(ledger, folder).empty() || usersFolders;
        const bool playable = record == Record::Marker && whole;
        const int install = change.install != 0                ? change.install
                            : change.proven && !listedUsers ? kInstallDone
                                                            : kForeignFolder;
        const int uninstall = change.uninstall != 0 ? change.uninstall : users ? kFolderKept : 0;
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
                        EXPECT_EQ(removed, uninstall) << "Uninstall Demo of " << suggested;
                    }
                    if (removed == UNINSTALL_NOTHING_DELETED) {
                        // "Make it writable, then uninstall again."
                        machine->dos().setAttributes(MessageSubject(), 0);
                        continue;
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
};

std::string ChangeCaseName(const ::testing::TestParamInfo<ChangeCase>& info) {
    static const char* const kGroups[] = {"OwnFilesChanged", "PlayersFilesAdded", "SavesStopped", "PilotFileForms",
                                          "DemoBadBesideEachPilotForm"};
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
                if (!change.everyWay && (way == Way::Start || way == Way::SetUp)) continue;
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

// The marker of the player's changed install (its read-me or its demo
// pilot deleted: the install Install Demo repairs) on E:, beside a record
// on C: that an operation clears, each the way the installer clears
// records: a whole install installed again or uninstalled (its folder
// gone, or kept for a file of the user's), an unfinished
// install uninstalled, a marker of a folder that is gone uninstalled or
// followed by an install, a marker of the user's folder uninstalled. The
// record of the player's install stays through each, and the way back
// (first the install on C: where one stays) repairs and then removes the
// player's install.
class ChangedRecord : public PlayersInstallWalk {};

TEST_F(ChangedRecord, StaysThroughEveryOperationThatClearsRecords) {
    folder = "E" + std::string(installwalk::kInstallFolder);
    const std::string other = "C" + std::string(installwalk::kInstallFolder);
    const auto marker = [this](const char* name, const std::string& path) {
        const std::vector<uint8_t> line = tools::InstallMarkerBytes(path);
        PutHostFile(hd / name, std::string(line.begin(), line.end()));
    };
    // A whole install on C: (the CD's read-me and pilot, the sound
    // configuration), recorded by the marker; an install stopped after its
    // read-me, recorded by the pending marker.
    const auto wholeOnC = [=, this](Ledger& ledger) {
        const std::string demo = installwalk::DemoPilotName();
        for (const std::string& name : {installwalk::ReadMeName(), demo})
            PutHostFile(HostOf(other + "\\" + name), CdBytes(name));
        PutHostFile(HostOf(other + "\\" + installwalk::SoundConfigName()),
                    HostBytes(HostOf(File(installwalk::SoundConfigName()))));
        marker(kInstallMarkerFile, other);
        ledger.career[other + "\\" + demo] = CdRecord(demo);
    };
    const auto unfinishedOnC = [=, this](Ledger&) {
        PutHostFile(HostOf(other + "\\" + installwalk::ReadMeName()), CdBytes(installwalk::ReadMeName()));
        marker(kPendingMarkerFile, other);
    };
    const auto wholeBesideUsersOnC = [=, this](Ledger& ledger) {
        wholeOnC(ledger);
        ledger.user[other + "\\MINE.TXT"] = "the user's own";
        Put(ledger.user);
    };
    const auto goneOnC = [=](Ledger&) { marker(kInstallMarkerFile, "C:\\GONE"); };
    const auto usersOnC = [=](Ledger&) { marker(kInstallMarkerFile, "C:\\GAMES"); };
    struct Row {
        const char* what;
        std::function<void(Ledger&)> make;
        Op op;
        std::string path;
        int result;
        bool installed;  // an install on C: stays, which the way back removes first
    };
    const Row rows[] = {
        {"a whole install on C:, installed again", wholeOnC, Op::Install, other, kInstallDone, true},
        {"a whole install on C:, uninstalled", wholeOnC, Op::Uninstall, other, 0, false},
        {"a whole install on C: beside a file of the user's, uninstalled", wholeBesideUsersOnC, Op::Uninstall, other,
         kFolderKept, false},
        {"an unfinished install on C:, uninstalled", unfinishedOnC, Op::Uninstall, other, 0, false},
        {"a marker on C: of a folder that is gone, uninstalled", goneOnC, Op::Uninstall, "C:\\GONE", 0, false},
        {"a marker on C: of a folder that is gone, then Install Demo on C:", goneOnC, Op::Install, other,
         kInstallDone, true},
        {"a marker on C: of the user's folder, uninstalled", usersOnC, Op::Uninstall, "C:\\GAMES",
         UNINSTALL_NO_INSTALL_THERE, false},
    };
    int states = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        Ledger played;
        InstallAndPlay(played);
        if (HasFailure()) return 0;
        fs::rename(hd / kInstallMarkerFile, e / kInstallMarkerFile);
        const fs::path base = scratch.path / "played";
        Keep(base);
        const std::vector<std::pair<std::string, std::function<void(Ledger&)>>> changes = {
            {"the read-me deleted", [this](Ledger&) { fs::remove(HostOf(File(installwalk::ReadMeName()))); }},
            {"the demo pilot deleted",
             [this](Ledger& ledger) {
                 fs::remove(HostOf(DemoPilot()));
                 ledger.career.erase(DemoPilot());
             }},
        };
        for (const auto& [change, make] : changes) {
            for (const Row& row : rows) {
                SCOPED_TRACE(change + ", " + row.what);
                ++states;
                Restore(base);
                Ledger ledger = played;
                make(ledger);
                row.make(ledger);
                const std::string record = HostBytes(e / kInstallMarkerFile);
                EXPECT_EQ(Step(row.op, row.path, ledger), row.result) << OpName(row.op) << " " << row.path;
                EXPECT_EQ(HostBytes(e / kInstallMarkerFile), record) << "the record of the player's install";
                if (row.installed) {
                    EXPECT_EQ(Step(Op::Uninstall, other, ledger), 0) << "Uninstall Demo of " << other;
                }
                WalkBack(ledger, true);
                if (HasFailure()) return 0;
            }
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ player's ] a changed install's record beside records cleared: %d states\n", states);
}

INSTANTIATE_TEST_SUITE_P(, PlayerChanges,
                         ::testing::Combine(::testing::Values('C', 'E'),
                                            ::testing::Values(Record::Marker, Record::Pending),
                                            ::testing::Values(Group::OwnFiles, Group::PlayersFiles,
                                                              Group::StoppedSaves)),
                         ChangeCaseName);
// The pilot's forms in the install on C: (the drive tells the rule
// nothing new).
INSTANTIATE_TEST_SUITE_P(Pilots, PlayerChanges,
                         ::testing::Combine(::testing::Values('C'),
                                            ::testing::Values(Record::Marker, Record::Pending),
                                            ::testing::Values(Group::PilotForms, Group::SetAside)),
                         ChangeCaseName);

}  // namespace
