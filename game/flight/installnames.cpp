/*
 * Builds, on first use, the upper-case list of every file name the demo writes into the install
 * folder, and classifies any name against it. BuildWrittenNames adds each saved file with the two
 * copy names its save makes, spells out the numbered score and screenshot names, and adds the
 * working, configuration and copy names. WrittenInstallNames keeps that list in a function-local
 * static. ClassifyInstallName upper-cases its argument, so case never matters. A full match with
 * the list makes the name Written; otherwise only its extension decides, and the pilot kinds ask
 * the caller to check the file's content.
 */
#include "game/flight/installnames.h"

#include <cstdio>

#include "game/flight/safesave.h"
#include "lib/platform/xstream.h"
#include "pc/kalix/kxsetup.h"

namespace {

// A name with the copies its save makes.
void AddSaved(std::vector<std::string>& names, const std::string& name) {
    // Each saved name adds three entries in this order: the name itself, then its new copy and its
    // old copy.
    names.push_back(UpperName(name));
    names.push_back(UpperName(NewCopyName(name.c_str())));
    names.push_back(UpperName(OldCopyName(name.c_str())));
}

void AddNumbered(std::vector<std::string>& names, const char* format, int first, int last, bool saved) {
    for (int n = first; n <= last; ++n) {
        // 16 bytes fit the longest expansion used here: "battle20.hgh" is 12 characters plus the
        // terminator.
        char name[16];
        std::snprintf(name, sizeof name, format, n);
        if (saved) AddSaved(names, name);
        else names.push_back(UpperName(name));
    }
}

std::vector<std::string> BuildWrittenNames() {
    std::vector<std::string> names;
    // Saved by SaveInstallFile, each with its two copies.
    AddSaved(names, kTempPilotFileName);
    AddSaved(names, kOptionsFileName);
    AddSaved(names, kFrontOptionsFileName);
    AddSaved(names, kTrainingScoreFile);
    AddNumbered(names, kCraftScoreFileFormat, 1, kCraftScoreFiles, true);
    AddNumbered(names, kBattleScoreFileFormat, 1, kBattleScoreFiles, true);
    // The set-aside copy of a damaged temporary pilot file.
    names.push_back(UpperName(SaveCopyName(kTempPilotFileName, kPilotAsideExtension)));
    // Written in place.
    AddNumbered(names, kScreenshotFileFormat, 0, kScreenshotFiles - 1, false);
    names.push_back(UpperName(kStartSnapshotFile));
    names.push_back(UpperName(kInputSpoolFile));
    names.push_back(UpperName(XSTREAM_CONFIG_FILE));
    // Copied by the installer, through its temporary and set-aside names.
    names.push_back(UpperName(kInstallConfigFile));
    // These two constants are already upper case, so they go in as they stand.
    names.push_back(kCopyTemporaryName);
    names.push_back(kCopyAsideName);
    // The sound set-up's configuration, written beside and renamed.
    names.push_back(UpperName(kSoundConfigFile));
    names.push_back(UpperName(pc::kxIniCopyName(kSoundConfigFile, 'N')));
    names.push_back(UpperName(pc::kxIniCopyName(kSoundConfigFile, 'O')));
    return names;
}

}  // namespace

std::string UpperName(std::string name) {
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

std::string ExtensionOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    // rfind takes the last dot, so "A.B.KPL" gives ".KPL".
    return dot == std::string::npos ? std::string() : UpperName(name.substr(dot));
}

const std::vector<std::string>& WrittenInstallNames() {
    // Built on the first call and kept for the rest of the program; every later call returns the
    // same vector.
    static const std::vector<std::string> names = BuildWrittenNames();
    return names;
}

InstallNameKind ClassifyInstallName(const std::string& name) {
    const std::string upper = UpperName(name);
    // A linear scan over more than a hundred entries; the screenshots alone add 100.
    for (const std::string& written : WrittenInstallNames())
        if (upper == written) return InstallNameKind::Written;
    const std::string extension = ExtensionOf(upper);
    // A pilot save's copies are named for pilot files alone.
    const std::string pilot = UpperName(kPilotFileExtension);
    // The copy extensions come from ".KPL" by the same rule that names a save's copies. So the
    // copies of any pilot's save count as written, not only the listed names.
    if (extension == UpperName(NewCopyName(pilot.c_str())) || extension == UpperName(OldCopyName(pilot.c_str())))
        return InstallNameKind::Written;
    if (extension == pilot) return InstallNameKind::IfPilot;
    // These extension constants are already upper case and are compared directly.
    if (extension == kEarlierNewCopyExtension || extension == kEarlierOldCopyExtension)
        return InstallNameKind::IfPilotsCopy;
    if (extension == kPilotAsideExtension) return InstallNameKind::IfPilotBeside;
    return InstallNameKind::Other;
}
