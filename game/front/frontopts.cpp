/*
 * Keeps the run's front-end options in CurrentFrontOptions, turns them into and out of the 26-byte
 * file image, and pushes them to the flight's display mode, the sound engine's volumes and the
 * current pilot's difficulty. LoadFrontOptions resets to defaults, finishes any interrupted save,
 * then decodes the file over them. It then applies the display, the pilot's difficulty and the
 * volumes, in that order. On load the pilot record's difficulty wins over the file's.
 * SaveFrontOptions writes the encoded options, and the options' difficulty then goes into the
 * pilot record.
 */
#include "game/front/frontopts.h"

#include <algorithm>

#include "game/flight/installnames.h"
#include "game/flight/safesave.h"
#include "game/front/pilotfile.h"
#include "game/front/shell.h"
#include "game/render/vesa.h"
#include "game/sound/kalix.h"
#include "pc/pc.h"

FrontOptions CurrentFrontOptions;

namespace {

// Eleven 2-byte fields make 22 bytes; with the 4-byte display choice that is the 26 of
// kFrontOptionsFileSize.
constexpr size_t kFieldCount = 11;

// The eleven 16-bit fields in file order.
std::array<int16_t*, kFieldCount> Fields(FrontOptions& o) {
    // Encode and decode both walk this list, so its order is the byte order of the file; a field
    // moved here moves every later byte.
    return {&o.musicOn,    &o.effectsOn,  &o.speechOn,   &o.musicVolume,         &o.effectsVolume,   &o.speechVolume,
            &o.captions,   &o.cutScenes,  &o.difficulty, &o.backupBeforeMission, &o.revertAfterDeath};
}

int16_t Clamp(int16_t value, int16_t low, int16_t high) { return std::clamp(value, low, high); }

}  // namespace

int16_t ValidFrontDifficulty(int32_t difficulty) {
    // For example 2 stays 2, while 5 or -1 become 1.
    return difficulty >= 0 && difficulty <= 2 ? static_cast<int16_t>(difficulty) : int16_t{1};
}

std::array<uint8_t, kFrontOptionsFileSize> EncodeFrontOptions(const FrontOptions& options) {
    // A copy, because Fields takes a non-const record to hand out its field pointers.
    FrontOptions o = options;
    std::array<uint8_t, kFrontOptionsFileSize> bytes{};
    size_t at = 0;
    for (const int16_t* field : Fields(o)) {
        // Low byte first: 14 gives 0x0E, 0x00 and -1 gives 0xFF, 0xFF.
        const auto v = static_cast<uint16_t>(*field);
        bytes[at++] = static_cast<uint8_t>(v & 0xFF);
        bytes[at++] = static_cast<uint8_t>(v >> 8);
    }
    const auto display = static_cast<uint32_t>(o.displayChoice);
    // The display choice fills bytes 22..25, low byte first.
    for (int shift = 0; shift < 32; shift += 8) bytes[at++] = static_cast<uint8_t>(display >> shift);
    return bytes;
}

bool DecodeFrontOptions(const uint8_t* bytes, size_t size, FrontOptions& options) {
    // A longer buffer is accepted and only its first 26 bytes are read.
    if (bytes == nullptr || size < kFrontOptionsFileSize) return false;
    FrontOptions o;
    size_t at = 0;
    for (int16_t* field : Fields(o)) {
        *field = static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
        at += 2;
    }
    uint32_t display = 0;
    for (int shift = 0; shift < 32; shift += 8) display |= static_cast<uint32_t>(bytes[at++]) << shift;
    o.displayChoice = static_cast<int32_t>(display);
    // Switches are clamped, so 7 becomes 1 and -3 becomes 0.
    for (int16_t* field : {&o.musicOn, &o.effectsOn, &o.speechOn, &o.captions, &o.cutScenes, &o.backupBeforeMission,
                           &o.revertAfterDeath})
        *field = Clamp(*field, 0, 1);
    for (int16_t* field : {&o.musicVolume, &o.effectsVolume, &o.speechVolume}) *field = Clamp(*field, 0, kFrontVolumeMax);
    o.difficulty = ValidFrontDifficulty(o.difficulty);
    if (o.displayChoice != 0 && o.displayChoice != 1) o.displayChoice = 1;
    // The caller's record is written only here, after every value is in range, so a failed decode
    // leaves it untouched.
    options = o;
    return true;
}

void SetFrontOptionDefaults() {
    // The display choice may already hold the command line's "/320", so it survives the reset.
    const int32_t display = CurrentFrontOptions.displayChoice;
    CurrentFrontOptions = FrontOptions{};
    CurrentFrontOptions.displayChoice = display;
}

void LoadFrontOptions() {
    SetFrontOptionDefaults();
    // A save stopped between its renames is finished first.
    BeginInstallFileAccess();
    FinishInterruptedSave(kFrontOptionsFileName, kFrontOptionsFileSize);
    pc::File* file = OpenInstallFile(kFrontOptionsFileName, "rb");
    if (file != nullptr) {
        // One byte larger than the file, so a file of 26 bytes or more reads as at least 26 and
        // decodes from its first 26.
        uint8_t bytes[kFrontOptionsFileSize + 1] = {};
        const size_t read = pc::fread(bytes, 1, sizeof bytes, file);
        CloseInstallFile(file);
        // On failure CurrentFrontOptions keeps the defaults set above, with the display choice
        // unchanged.
        if (!DecodeFrontOptions(bytes, read, CurrentFrontOptions)) {
            pc::eprintf("%s: %zu bytes, %zu needed; the default options stand\n", kFrontOptionsFileName, read,
                        kFrontOptionsFileSize);
        }
    }
    ApplyDisplayChoice();
    // Any difficulty the file gave is replaced by the current pilot's.
    if (HasCurrentPilot()) CurrentFrontOptions.difficulty = ValidFrontDifficulty(CurrentPilotRecord.difficulty);
    // Volumes go last so they reflect the decoded file.
    ApplySoundVolumes();
}

void SaveFrontOptions() {
    const auto bytes = EncodeFrontOptions(CurrentFrontOptions);
    BeginInstallFileAccess();
    const int16_t written = SaveInstallFile(kFrontOptionsFileName, bytes.data(), bytes.size());
    EndInstallFileAccess();
    if (written == 0) pc::eprintf("%s: cannot be written; the options stay for this run\n", kFrontOptionsFileName);
    // The display mode is applied whether or not the write succeeded, so the in-memory choice
    // takes effect for this run.
    ApplyDisplayChoice();
    // The pilot file is written only when the difficulty actually changed.
    if (HasCurrentPilot() && CurrentFrontOptions.difficulty != CurrentPilotRecord.difficulty) {
        CurrentPilotRecord.difficulty = static_cast<uint8_t>(CurrentFrontOptions.difficulty);
        SaveCurrentPilot();
    }
}

void ApplyDisplayChoice() {
    if (CurrentFrontOptions.displayChoice == 0) FlightDisplay.requestedMode = kFlightMode320;
    if (CurrentFrontOptions.displayChoice == 1) FlightDisplay.requestedMode = kFlightMode640;
}

int32_t FrontVolumeLevel(int16_t on, int16_t volume) {
    // For example, on with volume 16 gives 127, volume 1 gives 7, and volume 20 is clamped to 16
    // and gives 127. A switch that is off gives 0 whatever the volume.
    const int32_t v = on != 0 ? std::clamp<int32_t>(volume, 0, kFrontVolumeMax) : 0;
    return v != 0 ? v * 8 - 1 : 0;
}

void ApplySoundVolumes() {
    const FrontOptions& o = CurrentFrontOptions;
    KxSetMusicVolume(FrontVolumeLevel(o.musicOn, o.musicVolume));
    KxSetSfxVolume(FrontVolumeLevel(o.effectsOn, o.effectsVolume));
    KxSetVoiceVolume(FrontVolumeLevel(o.speechOn, o.speechVolume));
}

// Unlike SetFrontOptionDefaults, this also returns the display choice to 1.
void ResetFrontOptionsState() { CurrentFrontOptions = FrontOptions{}; }
