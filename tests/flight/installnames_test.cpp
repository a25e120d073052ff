// The one list of the names the game, its sound set-up and the installer
// write into the install folder: every name a writer writes, with its side
// copies, is the demo's whatever it holds, and the rule tells the other
// names apart (a pilot's, a pilot's set aside, another program's).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/flight/installnames.h"
#include "game/flight/safesave.h"
#include "game/front/career.h"
#include "game/front/highscore.h"
#include "lib/platform/xstream.h"
#include "pc/kalix/kxsetup.h"

namespace {

const char* KindName(InstallNameKind kind) {
    switch (kind) {
    case InstallNameKind::Other: return "Other";
    case InstallNameKind::Written: return "Written";
    case InstallNameKind::IfPilot: return "IfPilot";
    case InstallNameKind::IfPilotsCopy: return "IfPilotsCopy";
    case InstallNameKind::IfPilotBeside: return "IfPilotBeside";
    }
    return "?";
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string Formatted(const char* format, int number) {
    char name[32];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// Every name the writers write, from their own names and formats: a name
// saved the crash-safe way with its two copies, the rest as written.
std::vector<std::string> WritersNames() {
    std::vector<std::string> names;
    const auto saved = [&](const std::string& name) {
        names.push_back(name);
        names.push_back(NewCopyName(name.c_str()));
        names.push_back(OldCopyName(name.c_str()));
    };
    // The front end's pilot: the temporary file, its copies and the
    // damaged one set aside; a pilot's save copies.
    saved(kTempPilotFileName);
    names.push_back(SaveCopyName(kTempPilotFileName, kPilotAsideExtension));
    const std::string pilot = std::string("NEWBIE") + kPilotFileExtension;
    names.push_back(NewCopyName(pilot.c_str()));
    names.push_back(OldCopyName(pilot.c_str()));
    // The options, the flight's and the front end's.
    saved(kOptionsFileName);
    saved(kFrontOptionsFileName);
    // The high scores: the training course's and every combat choice's, by
    // the writer's own naming, and the first and last of each format.
    saved(kTrainingScoreFile);
    for (int16_t choice = 0; choice < kChoiceCount; ++choice) {
        char name[kMissionScoreFileNameSize];
        GetMissionScoreFileName(name, sizeof name, choice);
        saved(name);
    }
    for (const int n : {1, static_cast<int>(kCraftScoreFiles)}) saved(Formatted(kCraftScoreFileFormat, n));
    for (const int n : {1, static_cast<int>(kBattleScoreFiles)}) saved(Formatted(kBattleScoreFileFormat, n));
    // The screenshots, the first and the last.
    names.push_back(Formatted(kScreenshotFileFormat, 0));
    names.push_back(Formatted(kScreenshotFileFormat, kScreenshotFiles - 1));
    // The film player's working files and the drive speed.
    names.push_back(kStartSnapshotFile);
    names.push_back(kInputSpoolFile);
    names.push_back(XSTREAM_CONFIG_FILE);
    // The sound set-up's configuration, written beside and renamed.
    names.push_back(kSoundConfigFile);
    names.push_back(pc::kxIniCopyName(kSoundConfigFile, 'N'));
    names.push_back(pc::kxIniCopyName(kSoundConfigFile, 'O'));
    // The installer's copy of the install kind, through its working names.
    names.push_back(kInstallConfigFile);
    names.push_back(kCopyTemporaryName);
    names.push_back(kCopyAsideName);
    return names;
}

TEST(InstallNames, EveryNameAWriterWritesIsTheDemosInAnyCase) {
    const std::vector<std::string> names = WritersNames();
    for (const std::string& name : names) {
        for (const std::string& spelled : {name, Lower(name), Upper(name)}) {
            EXPECT_STREQ(KindName(ClassifyInstallName(spelled)), "Written") << spelled;
        }
    }
}

TEST(InstallNames, WhatANameIsToTheDemo) {
    struct Row {
        const char* name;
        InstallNameKind kind;
    };
    using K = InstallNameKind;
    const Row rows[] = {
        // Other programs' names.
        {"NOTES.TXT", K::Other},
        {"SAVE.DAT", K::Other},
        {"READ.ME", K::Other},
        {"DEMO.CLP", K::Other},
        {"KPL", K::Other},
        {"", K::Other},
        {"DEMO.KPL.TXT", K::Other},
        // Past the writers' numbers, or not their spelling of one.
        {"screen100.pcx", K::Other},
        {"screen01.pcx", K::Other},
        {"SCREEN99.PCX", K::Written},
        {"ship13.hgh", K::Other},
        {"ship00.hgh", K::Other},
        {"ship1.hgh", K::Other},
        {"SHIP12.HGO", K::Written},
        {"battle21.hgh", K::Other},
        {"battle20.HGH", K::Written},
        // Copies a writer never makes.
        {"CDROM.CFN", K::Other},
        {"INSTALL.CFN", K::Other},
        {"KALIX.INX", K::Other},
        {"SCREEN0.PCN", K::Other},
        // Written names, in any case.
        {"kalix.ini", K::Written},
        {"Kalix.Inn", K::Written},
        {"options.CFO", K::Written},
        {"FOPTION.CFN", K::Written},
        {"__temp__.kpl", K::Written},
        {"__TEMP__.BAD", K::Written},
        {"orvinst.$$b", K::Written},
        // A pilot's: the save's own copies are named for pilot files alone;
        // a pilot file and the earlier naming's copies by their content; a
        // damaged one set aside by the pilot file beside it.
        {"NEWBIE.KPN", K::Written},
        {"newbie.kpo", K::Written},
        {"DEMO.KPL", K::IfPilot},
        {"demo.kpl", K::IfPilot},
        {"X.OLD", K::IfPilotsCopy},
        {"x.new", K::IfPilotsCopy},
        {"DEMO.BAD", K::IfPilotBeside},
        {"demo.bad", K::IfPilotBeside},
    };
    for (const Row& row : rows) EXPECT_STREQ(KindName(ClassifyInstallName(row.name)), KindName(row.kind)) << row.name;
}

}  // namespace
