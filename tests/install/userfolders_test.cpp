// The user's own folders: another program's files under the names the demo
// writes, empty and whole, alone and beside a pilot file of a name the CD
// does not hold, a copy of the CD's pilot, a copy of a CD file, a file
// under the copy's working name (alone, or beside a copy of a CD file), a
// read-me of the user's beside a pilot under the CD's pilot name, or the
// install's own file set; and folders of the user's holding sub-folders
// named like the data directories of the large installs, empty or with a
// file under the copy's working names; and a file under the CD's pilot
// name in each form a writer leaves (damaged, or of a whole file's length
// holding something else; or a save's copies, one of them no pilot's),
// beside the CD's read-me or not. In a folder on C: or E:, typed as
// Install Demo's path, named by the marker or by the pending marker. From
// each, Install Demo, Set Up Sound Card and Uninstall Demo (typed and
// suggested; typed with the CD out) and then the way back leave every file
// and folder of the user's as it was, each message judged by the walk's
// own record (installwalk.h).
//
// The record is the test's own reading of the rule: a folder holds the
// install's own file set when it holds the CD's read-me and a pilot's file
// under the CD's pilot name or one of its save copies' names; a folder a
// record names, when it holds the read-me or the game reads a pilot under
// the CD's pilot name (its file, or the copy of its save that the game
// reads in its place).
// Only there are the demo's names the demo's; elsewhere only the copies of
// CD files are, and the user's files keep the folder from being installed
// into (message 8).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/flight/installnames.h"
#include "game/flight/safesave.h"
#include "game/front/highscore.h"
#include "lib/platform/xstream.h"
#include "pc/pc.h"
#include "setup/install/demofiles.h"
#include "setup/install/install.h"
#include "setup/install/marker.h"
#include "tests/install/installer_fixture.h"
#include "tests/install/installwalk.h"
#include "tools/lib/demo_install.h"

namespace {

namespace fs = std::filesystem;
using installtest::PilotFile;
using installwalk::kForeignFolder;
using installwalk::kInstallDone;
using installwalk::Ledger;
using installwalk::Op;
using installwalk::Upper;
using installwalk::UserFiles;

// What names the folder: nothing (the path is typed), the marker, or the
// pending marker of an install that stopped.
enum class Record { Typed, Marker, Pending };

// The operations from the state (with the CD taken out: the player answers
// FAIL when asked for it).
enum class Act {
    InstallTyped,
    InstallSuggested,
    SoundSetup,
    UninstallTyped,
    UninstallSuggested,
    InstallWithoutCd,
    UninstallWithoutCd
};
constexpr Act kActs[] = {Act::InstallTyped,       Act::InstallSuggested, Act::SoundSetup,        Act::UninstallTyped,
                         Act::UninstallSuggested, Act::InstallWithoutCd, Act::UninstallWithoutCd};
const char* ActName(Act act) {
    switch (act) {
        case Act::InstallWithoutCd: return "Install Demo, typed, the CD out";
        case Act::UninstallWithoutCd: return "Uninstall Demo, typed, the CD out";
        case Act::InstallTyped: return "Install Demo, typed";
        case Act::InstallSuggested: return "Install Demo, suggested";
        case Act::SoundSetup: return "Set Up Sound Card";
        case Act::UninstallTyped: return "Uninstall Demo, typed";
        case Act::UninstallSuggested: return "Uninstall Demo, suggested";
    }
    return "";
}

std::string Formatted(const char* format, int number) {
    char name[32];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// Names the demo's writers use that another program may use too.
std::vector<std::string> SharedNames() {
    char score[kMissionScoreFileNameSize];
    GetMissionScoreFileName(score, sizeof score, 0);
    return {Upper(kSoundConfigFile),  Upper(kOptionsFileName),   Upper(Formatted(kScreenshotFileFormat, 0)),
            Upper(score),             Upper(kStartSnapshotFile), Upper(kInstallConfigFile),
            Upper(XSTREAM_CONFIG_FILE)};
}

// What a folder holds (names relative to it): its files, the ones among
// them that are copies of the CD's files (the demo's wherever they are),
// and the empty folders.
struct Shape {
    std::string what;
    UserFiles files;
    std::set<std::string> cdCopies;
    std::vector<std::string> folders;
};

using FolderCase = std::tuple<char, Record>;
class UserFolders : public installwalk::WalkFixture, public ::testing::WithParamInterface<FolderCase> {
protected:
    // The folder holds the install's own file set, by the test's reading
    // (above).
    bool Proven(const Shape& shape, Record record) {
        const auto read = shape.files.find(installwalk::ReadMeName());
        const bool readMe = read != shape.files.end() && read->second == CdBytes(installwalk::ReadMeName());
        // Named by a record: the game reads a pilot under the CD's pilot
        // name. Typed: a pilot's file under that name or one of its save
        // copies' names.
        bool pilot = false, pilotsFile = false;
        for (const std::string& name : CdPilots()) {
            pilot = pilot || installwalk::ReadsAsPilot(PilotBytesAmong(shape.files, name));
            for (const std::string& copy : {name, Upper(NewCopyName(name.c_str())), Upper(OldCopyName(name.c_str()))}) {
                const auto file = shape.files.find(copy);
                pilotsFile = pilotsFile || (file != shape.files.end() && installwalk::IsPilotsFile(file->second));
            }
        }
        return record == Record::Typed ? readMe && pilotsFile : readMe || pilot;
    }

    // Every operation from the shape in the folder (the files of
    // `readOnly` made read-only), each followed by the way back.
    void WalkFrom(const std::string& folder, Record record, const Shape& shape, int& states,
                  const std::set<std::string>& readOnly = {}) {
        const bool proven = Proven(shape, record);
        Ledger start;
        for (const auto& [name, bytes] : shape.files) {
            const std::string path = folder + "\\" + name;
            if (proven || shape.cdCopies.count(name) != 0) start.demo.insert(Upper(path));
            else start.user[path] = bytes;
        }
        // What the game reads under the CD's pilot name (the file, or a
        // copy of its save) is the newest save of its pilot.
        for (const std::string& pilot : CdPilots()) {
            const std::optional<PilotRecord> read = installwalk::CurrentRecord(PilotBytesAmong(shape.files, pilot));
            if (proven && read) start.career[Upper(folder + "\\" + pilot)] = *read;
        }
        for (const std::string& name : shape.folders) start.folders.insert(Upper(folder + "\\" + name));
        for (const Act act : kActs) {
            SCOPED_TRACE(shape.what + ": " + ActName(act));
            ++states;
            Ledger ledger = start;
            Clear();
            fs::create_directories(HostOf(folder));
            for (const auto& [name, bytes] : shape.files) PutHostFile(HostOf(folder + "\\" + name), bytes);
            for (const std::string& name : shape.folders) fs::create_directories(HostOf(folder + "\\" + name));
            for (const std::string& name : readOnly) machine->dos().setAttributes(folder + "\\" + name, pc::A_RDONLY);
            const std::vector<uint8_t> line = tools::InstallMarkerBytes(folder);
            if (record == Record::Marker) PutHostFile(hd / kInstallMarkerFile, std::string(line.begin(), line.end()));
            if (record == Record::Pending)
                PutHostFile(hd / kPendingMarkerFile, std::string(line.begin(), line.end()));
            ResetFileOpsState();

            char suggested[kMarkerLineSize] = "";
            GetSuggestedInstallPath(suggested);
            switch (act) {
                case Act::InstallTyped:
                    EXPECT_EQ(Step(Op::Install, folder, ledger), proven ? kInstallDone : kForeignFolder);
                    break;
                case Act::InstallSuggested: Step(Op::Install, suggested, ledger); break;
                case Act::SoundSetup: Step(Op::SoundSetup, "", ledger); break;
                case Act::UninstallTyped: Step(Op::Uninstall, folder, ledger); break;
                case Act::UninstallSuggested: Step(Op::Uninstall, suggested, ledger); break;
                // Asked for the CD first: nothing checked or changed
                // without it.
                case Act::InstallWithoutCd:
                    EXPECT_EQ(Step(Op::Install, folder, ledger, true), INSTALL_NO_CD);
                    break;
                case Act::UninstallWithoutCd:
                    EXPECT_EQ(Step(Op::Uninstall, folder, ledger, true), UNINSTALL_NO_CD);
                    break;
            }
            WalkBack(ledger);
            // The attributes are the drive's, beside the host files.
            for (const std::string& name : readOnly) machine->dos().setAttributes(folder + "\\" + name, 0);
            if (HasFailure()) return;
        }
    }

    // A file of the CD's that is neither its read-me nor a pilot: the first
    // by name.
    std::string CdFileProvingNothing() {
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(CdFolder())) {
            const std::string name = Upper(entry.path().filename().string());
            if (entry.is_regular_file() && name != installwalk::ReadMeName() &&
                ClassifyInstallName(name) == InstallNameKind::Other)
                names.insert(name);
        }
        return names.empty() ? std::string() : *names.begin();
    }

    void SetFolder() {
        drive = std::get<0>(GetParam());
        record = std::get<1>(GetParam());
    }
    char drive = 'C';
    Record record = Record::Typed;
};

std::string FolderCaseName(const ::testing::TestParamInfo<FolderCase>& info) {
    static const char* const kRecords[] = {"Typed", "NamedByTheMarker", "NamedByThePendingMarker"};
    return std::string("On") + std::get<0>(info.param) + kRecords[static_cast<int>(std::get<1>(info.param))];
}

// Another program's file under a name the demo writes, empty or whole, and
// what lies beside it.
TEST_P(UserFolders, NoOperationTakesAUsersFile) {
    SetFolder();
    const std::string folder = std::string(1, drive) + ":\\PILOTS";
    const std::string readMe = installwalk::ReadMeName(), demo = installwalk::DemoPilotName();
    const std::string copyName = Upper(kCopyTemporaryName), cdFile = CdFileProvingNothing();
    int states = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        for (const std::string& name : SharedNames()) {
            for (const bool whole : {false, true}) {
                const std::string other = whole ? "another program's " + name + "\r\n" : "";
                const std::string how = name + (whole ? ", whole, " : ", empty, ");
                const std::vector<Shape> shapes = {
                    {how + "alone", {{name, other}}, {}, {}},
                    {how + "beside a pilot file the CD does not hold",
                     {{name, other}, {installwalk::kUsersPilotFile, PilotFile(true)}},
                     {},
                     {}},
                    {how + "beside a copy of the CD's pilot", {{name, other}, {demo, CdBytes(demo)}}, {demo}, {}},
                    {how + "beside a copy of the CD's read-me", {{name, other}, {readMe, CdBytes(readMe)}}, {readMe},
                     {}},
                    {how + "beside a file under the copy's working name",
                     {{name, other}, {copyName, "another program's working file"}},
                     {},
                     {}},
                    // Beside a copy of a CD file that proves nothing: the
                    // folder holds the demo's files, and the other two are
                    // the user's.
                    {how + "beside a file under the copy's working name and a copy of a CD file",
                     {{name, other}, {copyName, "another program's working file"}, {cdFile, CdBytes(cdFile)}},
                     {cdFile},
                     {}},
                    {how + "beside a read-me of the user's and a pilot under the CD's pilot name",
                     {{name, other}, {readMe, "the user's read-me\r\n"}, {demo, PilotFile(true)}},
                     {},
                     {}},
                    {how + "beside the install's own file set",
                     {{name, other}, {demo, CdBytes(demo)}, {readMe, CdBytes(readMe)}},
                     {demo, readMe},
                     {}},
                };
                for (const Shape& shape : shapes) {
                    WalkFrom(folder, record, shape, states);
                    if (HasFailure()) return 0;
                }
            }
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ user's   ] folders on %c: %d states\n", drive, states);
}

// Sub-folders of a user's folder named like the data directories: a file
// under the copy's working names in one, or one left empty; alone, or
// beside a file of the user's. None of it is the demo's: Install Demo
// typed into the folder is refused (8), and nothing deletes or removes
// them.
TEST_P(UserFolders, DataNamedSubFoldersStayTheUsers) {
    SetFolder();
    const std::string folder = std::string(1, drive) + ":\\MINE";
    const std::string first = kDataFolders[0], last = kDataFolders[kAllFolders - 1];
    const std::string working = Upper(kCopyTemporaryName), aside = Upper(kCopyAsideName);
    const std::string own = "another program's working file";
    const std::vector<Shape> below = {
        {first + "\\" + working, {{first + "\\" + working, own}}, {}, {}},
        {first + "\\" + aside, {{first + "\\" + aside, own}}, {}, {}},
        {last + "\\" + working, {{last + "\\" + working, own}}, {}, {}},
        {"an empty " + first, {}, {}, {first}},
        {first + "\\" + working + " beside an empty " + last, {{first + "\\" + working, own}}, {}, {last}},
    };
    const std::vector<std::pair<std::string, UserFiles>> beside = {
        {"alone", {}},
        {"beside a file of the user's", {{"NOTES.TXT", "the user's notes"}}},
        {"beside another program's file under a name the demo writes",
         {{installwalk::SoundConfigName(), "another program's settings"}}},
        {"beside a pilot file the CD does not hold", {{installwalk::kUsersPilotFile, PilotFile(true)}}},
    };
    int states = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        for (const Shape& sub : below) {
            for (const auto& [what, files] : beside) {
                Shape shape = sub;
                shape.what = sub.what + ", " + what;
                shape.files.insert(files.begin(), files.end());
                WalkFrom(folder, record, shape, states);
                if (HasFailure()) return 0;
            }
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ user's   ] data-named sub-folders on %c: %d states\n", drive, states);
}

// A file under the CD's pilot name in each form a writer, a stop or
// another program leaves (empty, cut short, of one record, of a whole
// file's length holding something else), alone, beside the CD's read-me,
// and beside the CD's read-me and the copies of a whole pilot's save; and
// the copies of a save alone, one of them cut short or of a whole file's
// length holding something else. Typed, the CD's read-me and a pilot's
// file (one record or two, each a pilot's) under the pilot's name or its
// copies' names prove the install; named by a record, the read-me or a
// pilot the game reads under the pilot's name (its file, else the copy
// that finishes its save). In a proven folder Install Demo puts the CD's
// pilot in place of one the game cannot read (17), keeping a damaged file
// under the pilot's name aside as "<pilot>.BAD" unless it was empty, and
// the game then reads the CD's pilot; a pilot the game reads stays the
// career. Unproven, the files are the user's (8).
class PilotFolders : public UserFolders {};

TEST_P(PilotFolders, EachFormOfAPilotFile) {
    SetFolder();
    const std::string folder = std::string(1, drive) + ":\\PILOTS";
    const std::string readMe = installwalk::ReadMeName(), demo = installwalk::DemoPilotName();
    const std::string fresh = Upper(NewCopyName(demo.c_str())), old = Upper(OldCopyName(demo.c_str()));
    // Two whole saves of the pilot, told apart by a mark.
    const auto saved = [](uint16_t mark) {
        PilotRecord record = tools::DemoPilotRecord();
        record.kills[0] = mark;
        const std::vector<uint8_t> bytes = tools::PilotFileBytes(record, record);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string newer = saved(4002), older = saved(4001);
    const std::vector<std::pair<std::string, std::string>> forms = installwalk::PilotFileForms();
    std::vector<Shape> shapes;
    for (const auto& [form, bytes] : forms) {
        const std::string how = demo + " " + form;
        shapes.push_back({how + ", alone", {{demo, bytes}}, {}, {}});
        shapes.push_back({how + ", beside the CD's read-me", {{demo, bytes}, {readMe, CdBytes(readMe)}}, {readMe}, {}});
        shapes.push_back({how + ", beside the CD's read-me and the copies of a whole pilot's save",
                          {{demo, bytes}, {readMe, CdBytes(readMe)}, {fresh, newer}, {old, older}},
                          {readMe},
                          {}});
    }
    const std::string cut = forms[1].second, other = forms[3].second;
    shapes.push_back({"the save's new copy of a whole file's length, not a pilot's, beside its old copy and the "
                      "CD's read-me",
                      {{fresh, other}, {old, older}, {readMe, CdBytes(readMe)}},
                      {readMe},
                      {}});
    shapes.push_back({"the save's old copy cut short beside its whole new copy and the CD's read-me",
                      {{fresh, newer}, {old, cut}, {readMe, CdBytes(readMe)}},
                      {readMe},
                      {}});
    shapes.push_back({"the save's new copy cut short beside its whole old copy and the CD's read-me",
                      {{fresh, cut}, {old, older}, {readMe, CdBytes(readMe)}},
                      {readMe},
                      {}});
    int states = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        for (const Shape& shape : shapes) {
            WalkFrom(folder, record, shape, states);
            if (HasFailure()) return 0;
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ user's   ] the forms of a pilot file on %c: %d states\n", drive, states);
}

// A DEMO.BAD (a damaged pilot set aside, the same read-only, or a folder)
// beside each form of a file under the CD's pilot name (missing, empty,
// cut short, of one record, of a whole file's length holding something
// else, a whole pilot's) in a folder of the user's without the CD's
// read-me, typed: nothing proves it an install, so DEMO.BAD is the user's
// as every other name is, and Install Demo is refused (8).
class AsideFolders : public UserFolders {};

TEST_P(AsideFolders, ADamagedPilotSetAsideStaysTheUsersBesideEachForm) {
    SetFolder();
    const std::string folder = std::string(1, drive) + ":\\PILOTS";
    const std::string demo = installwalk::DemoPilotName();
    const std::string bad = Upper(SaveCopyName(demo.c_str(), kPilotAsideExtension));
    std::vector<std::pair<std::string, UserFiles>> forms = {{"missing", {}}};
    for (const auto& [form, bytes] : installwalk::PilotFileForms()) forms.push_back({form, {{demo, bytes}}});
    forms.push_back({"a whole pilot's", {{demo, PilotFile(true)}}});
    int states = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        struct Aside {
            const char* what;
            bool readOnly, folder;
        };
        for (const Aside& aside : {Aside{"a damaged pilot set aside", false, false},
                                   Aside{"a read-only damaged pilot set aside", true, false},
                                   Aside{"a folder", false, true}}) {
            for (const auto& [form, files] : forms) {
                Shape shape{bad + ", " + aside.what + ", beside " + demo + " " + form, files, {}, {}};
                if (aside.folder) shape.folders.push_back(bad);
                else shape.files[bad] = "another program's damaged pilot";
                std::set<std::string> readOnly;
                if (aside.readOnly) readOnly.insert(bad);
                WalkFrom(folder, record, shape, states, readOnly);
                if (HasFailure()) return 0;
            }
        }
        return 0;
    });
    EXPECT_EQ(run.code, 0) << "every state ran";
    std::printf("[ user's   ] DEMO.BAD beside each form of a pilot file on %c: %d states\n", drive, states);
}

INSTANTIATE_TEST_SUITE_P(, UserFolders,
                         ::testing::Combine(::testing::Values('C', 'E'),
                                            ::testing::Values(Record::Typed, Record::Marker, Record::Pending)),
                         FolderCaseName);
// The pilot's forms on C: (the drive tells the rule nothing new).
INSTANTIATE_TEST_SUITE_P(, PilotFolders,
                         ::testing::Combine(::testing::Values('C'),
                                            ::testing::Values(Record::Typed, Record::Marker, Record::Pending)),
                         FolderCaseName);
// Typed, on C:: no record proves a folder of the user's.
INSTANTIATE_TEST_SUITE_P(, AsideFolders, ::testing::Values(FolderCase{'C', Record::Typed}), FolderCaseName);

}  // namespace
