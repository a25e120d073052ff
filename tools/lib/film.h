// The FILM resource writer: a header (version, length in film frames,
// block count) and blocks, each a type, a name, a kind and a command
// stream. Streams are built group by group with FilmStream: a frame
// marker, the commands of that frame, and an end record; every command is
// written at the size its arguments need. Raw records let tests write
// what the library must refuse.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Block kinds.
constexpr uint16_t kFilmKindView = 2;
constexpr uint16_t kFilmKindActor = 3;
constexpr uint16_t kFilmKindPalette = 4;
constexpr uint16_t kFilmKindSound = 5;

// The record size of an opcode: header (size, opcode) and arguments.
uint16_t FilmRecordSize(uint16_t opcode);

class FilmStream {
public:
    // Groups and the end.
    FilmStream& Frame(uint16_t frame);  // opcode 3
    FilmStream& End();                  // opcode 2
    // Actor commands.
    FilmStream& Position(int16_t x, int16_t y, int16_t xFraction = 0, int16_t yFraction = 0);  // 4
    FilmStream& Velocity(int16_t x, int16_t y, int16_t xFraction = 0, int16_t yFraction = 0);  // 5
    FilmStream& Layer(int16_t layer);                                                          // 6
    FilmStream& SetFrame(int16_t index, int16_t fraction = 0);                                 // 7
    FilmStream& FrameStep(int16_t step, int16_t fraction = 0);                                 // 8
    FilmStream& UserA(int16_t value);                                                          // 9
    FilmStream& UserB(int16_t value);                                                          // 10
    FilmStream& Clip(int16_t left, int16_t top, int16_t right, int16_t bottom);                // 11
    FilmStream& RectVelocity(int16_t left, int16_t top, int16_t right, int16_t bottom);        // 12
    FilmStream& Show(int16_t show);                                                            // 13
    FilmStream& Flip(int16_t horizontal, int16_t vertical);                                    // 14
    // Palette and view commands.
    FilmStream& Palette();                                                                   // 15
    FilmStream& Fill(uint8_t first, uint8_t last, uint8_t red, uint8_t green, uint8_t blue);  // 16
    FilmStream& Black();                                                                     // 17
    FilmStream& Transition(int16_t type, int16_t paletteKind);                               // 18
    // Sound commands.
    FilmStream& Start();                                    // 19
    FilmStream& Stop();                                     // 20
    FilmStream& Volume(int16_t volume);                     // 21
    FilmStream& Fade(int16_t target, int16_t time);         // 22
    FilmStream& Hold(int16_t mode);                         // 23
    FilmStream& Speech(int16_t flag);                       // 24
    FilmStream& Play(int16_t start, int16_t volume, int16_t fadeTarget, int16_t fadeTime);  // 25
    FilmStream& Nothing(uint16_t opcode);                   // 26, 27 (or any opcode without arguments)
    FilmStream& PlayPan(int16_t start, int16_t volume, int16_t fadeTarget, int16_t fadeTime, int16_t pan,
                        int16_t panTarget, int16_t panTime);  // 28
    // A record of that opcode with these 16-bit arguments, at the opcode's
    // size (arguments beyond it dropped, missing ones 0).
    FilmStream& Command(uint16_t opcode, const std::vector<int16_t>& args);
    // Bytes as they stand (a malformed record, say).
    FilmStream& Raw(const std::vector<uint8_t>& bytes);

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

struct FilmBlock {
    std::string type;  // four letters: "VIEW", "DELT", "ANIM", "RAW ", "CUST", "PLTT", "GMID", "VOIC"
    std::string name;  // at most 8 characters
    uint16_t kind = kFilmKindView;
    std::vector<uint8_t> stream;
};

struct Film {
    uint16_t version = 4;
    uint16_t length = 0;  // film frames
    std::vector<FilmBlock> blocks;
};

// The resource bytes. The type must be 4 letters and the name at most 8
// characters; stream lengths must fit a signed 16-bit number.
std::vector<uint8_t> FilmBytes(const Film& film);

// Placeholder data for GMID and VOIC resources: `size` (at least 1) opaque
// bytes that depend on the name.
std::vector<uint8_t> SoundPlaceholderBytes(const std::string& name, size_t size);

}  // namespace tools
