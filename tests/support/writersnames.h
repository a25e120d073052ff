// The names the demo's writers write into the install folder, each from the
// writer's own name or format (not from the installer's list, which the
// tests judge by them): the temporary pilot with its save copies and its
// damaged copy set aside, the save copies of a pilot of his own (NEWBIE,
// whose pilot file may be gone) and of the demo pilot, the options, the
// training course's scores, the scores of the combat choices given, the
// first and last screenshot, the film player's working files, the drive
// speed, the sound set-up's configuration with its copies, and the
// installer's copy of the install kind with its working names.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/flight/installnames.h"
#include "game/flight/safesave.h"
#include "game/front/career.h"
#include "game/front/highscore.h"
#include "game/front/pilotfile.h"
#include "lib/platform/xstream.h"
#include "pc/kalix/kxsetup.h"

inline std::string FormattedName(const char* format, int number) {
    char name[32];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

// A pilot of the player's own, as the registration screen makes him.
constexpr const char* kPlayersPilotName = "NEWBIE";

// The demo pilot's file, as the game names it ("DEMO.kpl").
inline std::string DemoPilotFileName() { return std::string(kDemoPilotName) + kPilotFileExtension; }

inline std::vector<std::string> WritersNames(const std::vector<int16_t>& choices) {
    std::vector<std::string> names;
    // A name saved the crash-safe way, with its two copies.
    const auto saved = [&](const std::string& name) {
        names.push_back(name);
        names.push_back(NewCopyName(name.c_str()));
        names.push_back(OldCopyName(name.c_str()));
    };
    saved(kTempPilotFileName);
    names.push_back(SaveCopyName(kTempPilotFileName, kPilotAsideExtension));
    for (const char* pilot : {kDemoPilotName, kPlayersPilotName}) {
        const std::string file = std::string(pilot) + kPilotFileExtension;
        names.push_back(NewCopyName(file.c_str()));
        names.push_back(OldCopyName(file.c_str()));
    }
    saved(kOptionsFileName);
    saved(kFrontOptionsFileName);
    saved(kTrainingScoreFile);
    for (const int16_t choice : choices) {
        char name[kMissionScoreFileNameSize];
        GetMissionScoreFileName(name, sizeof name, choice);
        saved(name);
    }
    names.push_back(FormattedName(kScreenshotFileFormat, 0));
    names.push_back(FormattedName(kScreenshotFileFormat, kScreenshotFiles - 1));
    names.push_back(kStartSnapshotFile);
    names.push_back(kInputSpoolFile);
    names.push_back(XSTREAM_CONFIG_FILE);
    names.push_back(kSoundConfigFile);
    names.push_back(pc::kxIniCopyName(kSoundConfigFile, 'N'));
    names.push_back(pc::kxIniCopyName(kSoundConfigFile, 'O'));
    names.push_back(kInstallConfigFile);
    names.push_back(kCopyTemporaryName);
    names.push_back(kCopyAsideName);
    return names;
}
