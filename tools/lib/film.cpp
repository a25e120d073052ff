/*
 * Builds FILM resource bytes. FilmStream appends command records, each a 16-bit size, a 16-bit
 * opcode and then arguments, at the size FilmRecordSize gives. Most named helpers go through
 * Command, but Fill writes its own byte arguments and Raw appends bytes unchecked. FilmBytes then
 * wraps finished streams into a header and one entry per block. SoundPlaceholderBytes makes filler
 * bytes that depend on a name.
 */
#include "tools/lib/film.h"

#include <stdexcept>

#include "tools/lib/lebytes.h"

namespace tools {

// Each size counts the 4-byte header (size and opcode words). Any opcode not listed, including
// unknown ones, gets 4, a bare header with no arguments.
uint16_t FilmRecordSize(uint16_t opcode) {
    switch (opcode) {
        case 3:   // frame
        case 6:   // layer
        case 9:   // user A
        case 10:  // user B
        case 13:  // show
        case 21:  // volume
        case 23:  // hold
        case 24:  // speech
            return 6;
        case 7:   // frame
        case 8:   // frame step
        case 14:  // flip
        case 18:  // transition
        case 22:  // fade
            return 8;
        // 4 header bytes plus five single-byte arguments gives 9, the only odd size.
        case 16:  // fill: five bytes
            return 9;
        case 4:   // position
        case 5:   // velocity
        case 11:  // clip
        case 12:  // rect velocity
        case 25:  // play
            return 12;
        case 28:  // play with pan
            return 18;
        default:  // 2 end, 15 palette, 17 black, 19 start, 20 stop, 26, 27
            return 4;
    }
}

FilmStream& FilmStream::Command(uint16_t opcode, const std::vector<int16_t>& args) {
    const uint16_t size = FilmRecordSize(opcode);
    PutU16(bytes_, size);
    PutU16(bytes_, opcode);
    // Writes (size - 4) / 2 words, so extra arguments are dropped and missing ones become 0. For
    // opcode 28 (size 18), at runs 4, 6, ..., 16, giving seven words. For size 9, at 4 and 6 write
    // two words, and at 8 stops because 10 > 9.
    for (size_t at = 4, i = 0; at + 2 <= size; at += 2, ++i)
        PutU16(bytes_, static_cast<uint16_t>(i < args.size() ? args[i] : 0));
    if (size % 2 != 0) PutU8(bytes_, 0);  // an odd size ends in a spare byte
    return *this;
}

FilmStream& FilmStream::Raw(const std::vector<uint8_t>& bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

FilmStream& FilmStream::Frame(uint16_t frame) { return Command(3, {static_cast<int16_t>(frame)}); }
FilmStream& FilmStream::End() { return Command(2, {}); }
FilmStream& FilmStream::Position(int16_t x, int16_t y, int16_t xFraction, int16_t yFraction) {
    return Command(4, {x, y, xFraction, yFraction});
}
FilmStream& FilmStream::Velocity(int16_t x, int16_t y, int16_t xFraction, int16_t yFraction) {
    return Command(5, {x, y, xFraction, yFraction});
}
FilmStream& FilmStream::Layer(int16_t layer) { return Command(6, {layer}); }
FilmStream& FilmStream::SetFrame(int16_t index, int16_t fraction) { return Command(7, {index, fraction}); }
FilmStream& FilmStream::FrameStep(int16_t step, int16_t fraction) { return Command(8, {step, fraction}); }
FilmStream& FilmStream::UserA(int16_t value) { return Command(9, {value}); }
FilmStream& FilmStream::UserB(int16_t value) { return Command(10, {value}); }
FilmStream& FilmStream::Clip(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    return Command(11, {left, top, right, bottom});
}
FilmStream& FilmStream::RectVelocity(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    return Command(12, {left, top, right, bottom});
}
FilmStream& FilmStream::Show(int16_t show) { return Command(13, {show}); }
FilmStream& FilmStream::Flip(int16_t horizontal, int16_t vertical) { return Command(14, {horizontal, vertical}); }
FilmStream& FilmStream::Palette() { return Command(15, {}); }
FilmStream& FilmStream::Fill(uint8_t first, uint8_t last, uint8_t red, uint8_t green, uint8_t blue) {
    // Fill skips Command, which would pack 16-bit words. Writing five single bytes after the
    // header gives 9 bytes in all, matching FilmRecordSize(16).
    PutU16(bytes_, FilmRecordSize(16));
    PutU16(bytes_, 16);
    for (uint8_t b : {first, last, red, green, blue}) PutU8(bytes_, b);
    return *this;
}
FilmStream& FilmStream::Black() { return Command(17, {}); }
FilmStream& FilmStream::Transition(int16_t type, int16_t paletteKind) { return Command(18, {type, paletteKind}); }
FilmStream& FilmStream::Start() { return Command(19, {}); }
FilmStream& FilmStream::Stop() { return Command(20, {}); }
FilmStream& FilmStream::Volume(int16_t volume) { return Command(21, {volume}); }
FilmStream& FilmStream::Fade(int16_t target, int16_t time) { return Command(22, {target, time}); }
FilmStream& FilmStream::Hold(int16_t mode) { return Command(23, {mode}); }
FilmStream& FilmStream::Speech(int16_t flag) { return Command(24, {flag}); }
FilmStream& FilmStream::Play(int16_t start, int16_t volume, int16_t fadeTarget, int16_t fadeTime) {
    return Command(25, {start, volume, fadeTarget, fadeTime});
}
// Works for any opcode: the record still takes that opcode's full size, with every argument 0. For
// example, Nothing(25) gives 12 bytes, the header and four zero words.
FilmStream& FilmStream::Nothing(uint16_t opcode) { return Command(opcode, {}); }
FilmStream& FilmStream::PlayPan(int16_t start, int16_t volume, int16_t fadeTarget, int16_t fadeTime, int16_t pan,
                                int16_t panTarget, int16_t panTime) {
    return Command(28, {start, volume, fadeTarget, fadeTime, pan, panTarget, panTime});
}

// Output is three 16-bit header words (version, length, block count). Each block then gets a
// 22-byte header (4 type bytes, an 8-byte name padded with zeros, a 32-bit 0, kind, a 16-bit 0,
// stream length) followed by its stream. A bad block throws std::invalid_argument, so no partial
// result is returned.
std::vector<uint8_t> FilmBytes(const Film& film) {
    std::vector<uint8_t> out;
    PutU16(out, film.version);
    PutU16(out, film.length);
    PutU16(out, static_cast<uint16_t>(film.blocks.size()));
    for (const FilmBlock& b : film.blocks) {
        if (b.type.size() != 4) throw std::invalid_argument("film block type '" + b.type + "' is not 4 letters");
        if (b.name.size() > 8) throw std::invalid_argument("film block name '" + b.name + "' is longer than 8");
        // The 32767 limit keeps the length written below within a signed 16-bit range.
        if (b.stream.size() > 32767) throw std::invalid_argument("film block stream longer than 32767 bytes");
        PutBytes(out, b.type.data(), 4);
        std::string name = b.name;
        // A name shorter than 8 is padded with '\0' to fill its fixed 8-byte field.
        name.resize(8, '\0');
        PutBytes(out, name.data(), 8);
        PutU32(out, 0);
        PutU16(out, b.kind);
        PutU16(out, 0);
        PutU16(out, static_cast<uint16_t>(b.stream.size()));
        out.insert(out.end(), b.stream.begin(), b.stream.end());
    }
    return out;
}

// A size of 0 still yields one byte. The seed is 32-bit FNV-1a over the name, and each byte then
// steps a linear congruential generator and keeps bits 16–23. The same name and size therefore
// always give the same bytes.
std::vector<uint8_t> SoundPlaceholderBytes(const std::string& name, size_t size) {
    std::vector<uint8_t> out(size < 1 ? 1 : size);
    uint32_t seed = 2166136261u;
    for (char c : name) seed = (seed ^ static_cast<uint8_t>(c)) * 16777619u;
    for (uint8_t& b : out) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return out;
}

}  // namespace tools
