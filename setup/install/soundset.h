// The sound set-up launch: the installer leaves its graphics, runs the
// music engine's set-up program on the install directory and waits for
// it, then restores its display.
//
// The program is KALIX.EXE, searched in the current directory and along
// PATH and given its arguments as an array:
//     kalix.exe  .;<path>  kalix.exe  <path>\kalix.ini
// (its search path, its bundle's name and the configuration it writes,
// where the game looks for it). It runs only for a folder that is an
// install (IsDemoInstalled), told with the CD right before it runs: while
// the CD is out the player is asked for it, and after FAIL the set-up does
// not run (the box says it did not finish). When it cannot be started, ends with a code
// other than 0 (it could not write its file, and kept the last one) or
// leaves no kalix.ini behind, the installer says so in a box of its own.
#pragma once

#include <cstdint>

// How a set-up run ended.
enum SoundSetupOutcome : int16_t {
    SOUND_SETUP_NO_INSTALL = 0,  // no install: message group 10 was shown
    SOUND_SETUP_DONE = 1,        // kalix.ini is in the install directory
    // not started (also with the CD left out), not written, or no
    // kalix.ini: the warning was shown
    SOUND_SETUP_FAILED = 2,
};

// The box's lines when the set-up did not finish.
constexpr const char* kSoundSetupFailedLine1 = "Sound card setup did not finish.";
constexpr const char* kSoundSetupFailedLine2 = "Choose Set Up Sound Card again.";

// 1 when the demo can be played: the marker records an install
// (IsDemoInstalled) whose folder holds the sound configuration, without
// which the game does not start. PLAY is offered only then. An install is
// told with the CD: while it is out the player is asked for it (RETRY or
// FAIL; FAIL: 0).
int16_t IsDemoPlayable();
// What the installer's start tells of the marker's install: PLAY
// (IsDemoPlayable), or that its sound set-up is missing (an install told
// with the CD, without the sound configuration), or nothing (no install, or
// the CD refused while it was needed to tell one: what was not told is
// not said).
enum class RecordedDemo : uint8_t { None, Playable, SetUpMissing };
RecordedDemo TellRecordedDemo();
// A set-up of the install stopped between its renames: its last
// configuration back under its name (the installer's start does this).
void FinishInterruptedSoundSetup();
// Runs the set-up for the marker's install path; 1 in every case.
int16_t RunSoundCardSetup();
// The same, answering how it ended.
SoundSetupOutcome RunSoundSetupProgram();
// The set-up without the message or the box that tell how it ended, and
// those alone.
SoundSetupOutcome RunSoundSetupQuietly();
void TellSoundSetupOutcome(SoundSetupOutcome outcome);
