// The names of the files the game, its sound set-up and the installer write
// into the install folder, declared once: each writer takes its name from
// here (or from the header of the one layer below that writes it, which this
// list takes in turn), and the installer's rule of what in a folder is the
// demo's takes the whole list, so that a name a writer gains is the
// installer's too.
//
// With every name go the side copies, temporaries and set-aside names its
// writer uses: the save copies of SaveInstallFile ("DEMO.KPN" and
// "DEMO.KPO" for "DEMO.kpl", the first two letters of the extension and N
// or O), the sound set-up's KALIX.INN and KALIX.INO, the copy's ORVINST.$$$
// and ORVINST.$$B.
//
// A file under a listed name is the demo's whatever it holds: an empty or
// cut copy is still the demo's. Content decides only for the names another
// program could also use: a pilot file ("*.KPL") is the demo's when it reads
// as a pilot file (ReadsAsPilotFile), the copies of an earlier naming of its
// save ("<pilot>.NEW", "<pilot>.OLD") when they read as a pilot's whole file
// (ReadsAsPilotsEarlierCopy, the roster's test too), and a damaged pilot set
// aside ("<pilot>.BAD") when the pilot file of its stem beside it does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------- the names

// The pilot files: "<pilot>.kpl" (two records), and the temporary pilot
// file a flown mission keeps its record in (one record).
constexpr const char* kPilotFileExtension = ".kpl";
constexpr const char* kTempPilotFileName = "__temp__.kpl";
// A damaged pilot file set aside under its stem, and the copies of the
// earlier naming of a pilot save, which other programs' files may carry.
constexpr const char* kPilotAsideExtension = ".BAD";
constexpr const char* kEarlierNewCopyExtension = ".NEW";
constexpr const char* kEarlierOldCopyExtension = ".OLD";
// The flight's options and the front end's.
constexpr const char* kOptionsFileName = "options.cfg";
constexpr const char* kFrontOptionsFileName = "foption.cfg";
// The high-score files: the training course's, and one per craft and per
// battle of the combat screen ("ship01.hgh" to "ship12.hgh", "battle01.hgh"
// to "battle20.hgh").
constexpr const char* kTrainingScoreFile = "train.hgh";
constexpr const char* kCraftScoreFileFormat = "ship%02d.hgh";
constexpr int16_t kCraftScoreFiles = 12;
constexpr const char* kBattleScoreFileFormat = "battle%02d.hgh";
constexpr int16_t kBattleScoreFiles = 20;
// The screenshots ("screen0.pcx" to "screen99.pcx").
constexpr const char* kScreenshotFileFormat = "screen%d.pcx";
constexpr int16_t kScreenshotFiles = 100;
// The film player's working files.
constexpr const char* kStartSnapshotFile = "start.rpy";
constexpr const char* kInputSpoolFile = "input.spl";
// The install kind the installer copies into the folder.
constexpr const char* kInstallConfigFile = "install.cfg";
// The sound configuration the set-up writes and the game reads.
constexpr const char* kSoundConfigFile = "kalix.ini";
// What the installer's copy makes beside its target while it works.
constexpr const char* kCopyTemporaryName = "ORVINST.$$$";
constexpr const char* kCopyAsideName = "ORVINST.$$B";

// ---------------------------------------------------------------- the rule

enum class InstallNameKind : uint8_t {
    Other,          // not a name the demo writes
    Written,        // the demo's whatever it holds
    IfPilot,        // the demo's when it reads as a pilot file
    IfPilotsCopy,   // the demo's when it reads as a pilot's whole file (both records)
    IfPilotBeside,  // the demo's when the pilot file of its stem reads as one
};

// A DOS name in upper case, as directories list it.
std::string UpperName(std::string name);
// The name's extension with its dot, upper case ("" without one).
std::string ExtensionOf(const std::string& name);

// What the name (a DOS file name without a folder, any case) is to the
// demo.
InstallNameKind ClassifyInstallName(const std::string& name);

// Every name the list holds in full (the patterns' names spelled out, with
// their copies), upper case; the pilot names are not among them.
const std::vector<std::string>& WrittenInstallNames();
