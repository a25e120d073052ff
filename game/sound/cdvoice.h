// CD voice lines: the spoken lines of the talking heads and the mission
// map's pages, one .voc file each in a folder per mission on the CD. The
// screens set the line's parameters; the player builds the file name from
// them and streams the file through the stream module into one large sound
// object, which its per-frame update keeps refilling while it plays.
//
// Per screen: OpenCdVoice before the loop, any number of PlayCdVoiceLine
// calls (each stops the line before), CloseCdVoice after the loop. A missing
// file, a stream module that is off or a failed read gives silence.
#pragma once

#include <cstddef>
#include <cstdint>

struct XSoundObject;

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

// The voice object's buffer, and the bytes the first read takes (waiting).
constexpr int32_t kCdVoiceBufferBytes = 2'048'000;
constexpr uint32_t kCdVoiceFirstRead = 0x20000;
// The bytes each frame's refill asks for (without waiting).
constexpr uint32_t kCdVoiceRefillBytes = 2048;
constexpr int16_t kCdVoicePriority = 100;

// The file name of the current parameters ("\qendemo\voice\2m3\2m3ob4.voc");
// false when it does not fit the buffer. A negative battle code outside
// -1 .. -7 is named on standard error and takes the letter f.
bool CdVoiceFileName(char* buffer, size_t size);

// Creates the voice object (kind 2, "VOIC", a zero-filled buffer it owns,
// update RefillCdVoice); the stream is off.
void OpenCdVoice();
// Drops the stream's current entry and forgets the object (the screen's end
// frees it with the others).
void CloseCdVoice();
// Stops the line playing and starts the one the parameters name.
void PlayCdVoiceLine();
// The voice object's update: the next 2,048 bytes, without waiting.
void RefillCdVoice(XSoundObject* object, int32_t frame);

// What the player holds, for tests.
struct CdVoiceView {
    XSoundObject* object;
    bool more;       // more data is to be read
    int32_t offset;  // where the next read goes
};
CdVoiceView CdVoiceViewForTest();

// The parameters and the player as the program starts (tests call it first).
void ResetCdVoiceState();
