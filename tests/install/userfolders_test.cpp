// The user's own folders: another program's files under the names the demo
// writes, empty and whole, alone and beside a pilot file of a name the CD
// does not hold, a copy of the CD's pilot, a copy of a CD file, a file
// under the copy's working name, or the install's own file set; in a folder
// on C: or E:, typed as Install Demo's path, named by the marker or by the
// pending marker. From each, Install Demo, Set Up Sound Card and Uninstall
// Demo (typed and suggested; typed with the CD out) and then the way back
// leave every file of the user's as it was, each message judged by the
// walk's own record (installwalk.h); Install Demo goes into the folder only
// when it holds the install's own file set, and refuses it with message 8
// otherwise.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "game/flight/installnames.h"
#include "game/front/highscore.h"
#include "lib/platform/xstream.h"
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

// What names the folder: nothing (the path is typed), the marker, or the
// pending marker of an install that stopped.
enum class Record { Typed, Marker, Pending };

// What lies beside the other program's file.
enum class Beside { Nothing, ForeignPilot, CdPilot, CdFile, CopyName, InstallFileSet };
const char* BesideName(Beside beside) {
    switch (beside) {
        case Beside::Nothing: return "alone";
        case Beside::ForeignPilot: return "beside a pilot file the CD does not hold";
        case Beside::CdPilot: return "beside a copy of the CD's pilot";
        case Beside::CdFile: return "beside a copy of the CD's read-me";
        case Beside::CopyName: return "beside a file under the copy's working name";
        case Beside::InstallFileSet: return "beside the install's own file set";
    }
    return "";
}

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

using FolderCase = std::tuple<char, Record>;
class UserFolders : public installwalk::WalkFixture, public ::testing::WithParamInterface<FolderCase> {};

std::string FolderCaseName(const ::testing::TestParamInfo<FolderCase>& info) {
    static const char* const kRecords[] = {"Typed", "NamedByTheMarker", "NamedByThePendingMarker"};
    return std::string("On") + std::get<0>(info.param) + kRecords[static_cast<int>(std::get<1>(info.param))];
}

TEST_P(UserFolders, NoOperationTakesAUsersFile) {
    const char drive = std::get<0>(GetParam());
    const Record record = std::get<1>(GetParam());
    const std::string folder = std::string(1, drive) + ":\\PILOTS";
    int states = 0;
    const installtest::RunResult run = RunBoxes(Options(), [&] {
        StartWalk();
        for (const std::string& name : SharedNames()) {
            for (const bool whole : {false, true}) {
                for (const Beside beside : {Beside::Nothing, Beside::ForeignPilot, Beside::CdPilot, Beside::CdFile,
                                            Beside::CopyName, Beside::InstallFileSet}) {
                    // The state and the test's record of it: the written
                    // name is the demo's only beside the install's own file
                    // set, a copy of a CD file is the demo's anywhere.
                    const bool installs = beside == Beside::InstallFileSet;
                    Ledger ledger;
                    const std::string other = folder + "\\" + name;
                    const std::string otherBytes = whole ? "another program's " + name + "\r\n" : "";
                    std::map<std::string, std::string> demo;
                    if (installs) demo[other] = otherBytes;
                    else ledger.user[other] = otherBytes;
                    if (beside == Beside::ForeignPilot) ledger.user[folder + "\\ACE.KPL"] = PilotFile(true);
                    if (beside == Beside::CopyName)
                        ledger.user[folder + "\\" + kCopyTemporaryName] = "another program's working file";
                    if (beside == Beside::CdPilot || installs) demo[folder + "\\DEMO.KPL"] = CdBytes("DEMO.KPL");
                    if (beside == Beside::CdFile || installs) demo[folder + "\\READ.ME"] = CdBytes("READ.ME");
                    for (const auto& [path, bytes] : demo) ledger.demo.insert(Upper(path));

                    for (const Act act :
                         {Act::InstallTyped, Act::InstallSuggested, Act::SoundSetup, Act::UninstallTyped,
                          Act::UninstallSuggested, Act::InstallWithoutCd, Act::UninstallWithoutCd}) {
                        SCOPED_TRACE(name + (whole ? ", whole, " : ", empty, ") + BesideName(beside) + ": " +
                                     ActName(act));
                        ++states;
                        Clear();
                        Put(ledger.user);
                        Put(demo);
                        fs::create_directories(HostOf(folder));
                        const std::vector<uint8_t> line = tools::InstallMarkerBytes(folder);
                        if (record == Record::Marker)
                            PutHostFile(hd / kInstallMarkerFile, std::string(line.begin(), line.end()));
                        if (record == Record::Pending)
                            PutHostFile(hd / kPendingMarkerFile, std::string(line.begin(), line.end()));
                        ResetFileOpsState();
                        FinishInterruptedSoundSetup();

                        char suggested[kMarkerLineSize] = "";
                        GetSuggestedInstallPath(suggested);
                        switch (act) {
                            case Act::InstallTyped:
                                EXPECT_EQ(Step(Op::Install, folder, ledger), installs ? kInstallDone : kForeignFolder);
                                break;
                            case Act::InstallSuggested: Step(Op::Install, suggested, ledger); break;
                            case Act::SoundSetup: Step(Op::SoundSetup, "", ledger); break;
                            case Act::UninstallTyped: Step(Op::Uninstall, folder, ledger); break;
                            case Act::UninstallSuggested: Step(Op::Uninstall, suggested, ledger); break;
                            // Asked for the CD first: nothing checked or
                            // changed without it.
                            case Act::InstallWithoutCd:
                                EXPECT_EQ(Step(Op::Install, folder, ledger, true), INSTALL_NO_CD);
                                break;
                            case Act::UninstallWithoutCd:
                                EXPECT_EQ(Step(Op::Uninstall, folder, ledger, true), UNINSTALL_NO_CD);
                                break;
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
    std::printf("[ user's   ] folders on %c: %d states\n", drive, states);
}

INSTANTIATE_TEST_SUITE_P(, UserFolders,
                         ::testing::Combine(::testing::Values('C', 'E'),
                                            ::testing::Values(Record::Typed, Record::Marker, Record::Pending)),
                         FolderCaseName);

}  // namespace
