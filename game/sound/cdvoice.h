// CD voice lines: the spoken lines of the talking heads and the mission
// map's pages, one .voc file each in a folder per mission on the CD. The
// screens set the line's parameters; the player builds the file name from
// them.
#pragma once

#include <cstdint>

// The parameters of the next voice line. Battle codes 0 and up are written
// as numbers, -1 .. -7 as the letters f, i, b, a, g, d, m.
struct CdVoiceParameters {
    int16_t battleCode = 0;
    int16_t missionNumber = 0;
    uint8_t speakerLetter = 0;
    uint8_t voiceKindLetter = 0;
    int16_t lineNumber = 0;
    bool operator==(const CdVoiceParameters&) const = default;
};
extern CdVoiceParameters CdVoice;

// The parameters as the program starts (tests call it first).
void ResetCdVoiceState();
