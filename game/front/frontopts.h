// The front options: the player's settings of the front end, read from
// foption.cfg in the install directory at start-up and written back when
// the pilot's computer is left with its done button.
//
// foption.cfg (26 bytes, little-endian): the eleven 16-bit options in the
// order of FrontOptions, then the 32-bit display choice. The file is read
// into a record of its own: a file shorter than 26 bytes leaves the options
// as they were (a line on standard error says so), and each value is
// brought into its range (switches 0 or 1, volumes 0..16, a difficulty
// other than 0..2 becomes 1, a display choice other than 0 or 1 becomes 1). It is written the
// crash-safe way of game/flight/safesave.h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct FrontOptions {
    int16_t musicOn = 1;
    int16_t effectsOn = 1;
    int16_t speechOn = 1;  // while on, the talking head and map pages turn by themselves
    int16_t musicVolume = 14;    // 0..16
    int16_t effectsVolume = 15;  // 0..16
    int16_t speechVolume = 16;   // 0..16
    int16_t captions = 0;        // 1: captions of spoken lines are shown
    int16_t cutScenes = 1;       // 0: cut-scenes are skipped where allowed
    int16_t difficulty = 1;      // 0..2, kept equal to the current pilot's
    int16_t backupBeforeMission = 1;
    int16_t revertAfterDeath = 1;  // with backupBeforeMission: restore the backup after a loss
    int32_t displayChoice = 1;     // the flight's display: 0 320 x 200, 1 640 x 480
    bool operator==(const FrontOptions&) const = default;
};

// The options of the run. The display choice starts at 1; the game's
// command line sets it to 0 for "/320" before the file is read.
extern FrontOptions CurrentFrontOptions;

constexpr size_t kFrontOptionsFileSize = 26;
constexpr int16_t kFrontVolumeMax = 16;

// A difficulty as the options take it, from the file or a pilot's record:
// 0..2 as it is, any other value 1 (as the flight reads a pilot's).
int16_t ValidFrontDifficulty(int32_t difficulty);

// The file's bytes of a record, and a record of the file's bytes (false
// when fewer than 26 bytes are given; values brought into range).
std::array<uint8_t, kFrontOptionsFileSize> EncodeFrontOptions(const FrontOptions& options);
bool DecodeFrontOptions(const uint8_t* bytes, size_t size, FrontOptions& options);

// The eleven options to their defaults; the display choice stays.
void SetFrontOptionDefaults();
// The defaults, then foption.cfg when it can be read whole; the flight's
// display mode from the display choice; the difficulty from the current
// pilot's record (ValidFrontDifficulty) when a pilot is current; then
// ApplySoundVolumes.
void LoadFrontOptions();
// Writes foption.cfg, then sets the flight's display mode from the display
// choice; when the difficulty differs from the current pilot's, the pilot
// record takes it and is saved. A file that cannot be written is named on
// standard error; the options in memory stand.
void SaveFrontOptions();
// The flight's display mode word from the display choice: 0x13 for 0,
// 0x101 for 1, unchanged otherwise.
void ApplyDisplayChoice();
// Music, effects and speech volumes to the engine: v x 8 - 1 for a volume v
// of 1..16 whose switch is on, else 0.
void ApplySoundVolumes();
int32_t FrontVolumeLevel(int16_t on, int16_t volume);

// The options at their start values (tests call it first).
void ResetFrontOptionsState();
