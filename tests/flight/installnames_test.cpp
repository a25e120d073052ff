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
#include "tests/support/writersnames.h"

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

// Every name the writers write: every combat choice's scores, and the
// first and last of each score format besides.
std::vector<std::string> EveryWritersName() {
    std::vector<int16_t> choices;
    for (int16_t choice = 0; choice < kChoiceCount; ++choice) choices.push_back(choice);
    std::vector<std::string> names = WritersNames(choices);
    for (const auto& [format, last] : {std::pair{kCraftScoreFileFormat, static_cast<int>(kCraftScoreFiles)},
                                       std::pair{kBattleScoreFileFormat, static_cast<int>(kBattleScoreFiles)}}) {
        for (const int n : {1, last}) {
            const std::string name = FormattedName(format, n);
            for (const std::string& saved : {name, NewCopyName(name.c_str()), OldCopyName(name.c_str())})
                names.push_back(saved);
        }
    }
    return names;
}

TEST(InstallNames, EveryNameAWriterWritesIsTheDemosInAnyCase) {
    const std::vector<std::string> names = EveryWritersName();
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
