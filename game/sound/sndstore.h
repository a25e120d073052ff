// The flight's sound store: the music store with its two cache slots, the
// 128 sound slots and the banks that fill them, and the three flight sound
// switches that say what the flight loads and plays.
#pragma once

#include <cstdint>

// The flight sound switches (the front end writes them before a flight; all
// three are 1 at program start): music, sound effects and speech.
extern uint8_t FlightMusicOn;
extern uint8_t FlightEffectsOn;
extern uint8_t FlightSpeechOn;

// 1 once LoadFlightSoundBanks has loaded a bank; the frame loop runs the
// speech and fly-by services only then.
extern uint8_t FlightSoundBanksLoaded;

// The switches on and nothing loaded, as at program start.
void ResetSoundStoreState();

// Empties the music store and its two cache slots.
void ResetMusicStore();
// Reads every resource of the music bank at `path` ("RESOURCE\ADLIB.PQD")
// into the store: the number stored, 0 on failure.
int16_t LoadMusicStore(const char* path);
// Frees every stored resource and leaves the store empty.
void FreeMusicStore();
// Empties the sound slots and loads the effects bank at `path`
// ("RESOURCE\SFXBLAST.PQD"), then RESOURCE\SFXDOE.PQD; a bank that cannot
// be opened leaves its slots empty.
void LoadFlightSoundBanks(const char* path);
// Frees the sound slots that are loaded.
void FreeSoundSlots();

// Loads the voice bank of the current mission (not in the training course),
// showing its progress at the text position.
void LoadMissionVoiceBank();
