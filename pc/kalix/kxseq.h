// Music sequences of the engine ("KXSQ"), read once when a sequence starts.
//
// Layout (little-endian):
//   0   4  "KXSQ"
//   4   2  version (1)
//   6   2  ticks per beat, 1..960
//   8   1  beats per measure, 1..16
//   9   1  chunk count, 1..64
//   10  4  tempo: microseconds per beat, 100,000..2,000,000
//   14  2  carry word (the starting value of KX_PARAM_CARRY)
//   16 16  program (timbre) of each of the 16 parts
//   32  4n chunk table: the file offset of each chunk's first event
// A chunk is a run of 6-byte events that ends with a chunk end or an
// end/loop event:
//   0   2  ticks since the chunk's previous event
//   2   1  kind (high nibble) and part (low nibble)
//   3   3  a, b, c
// Kinds:
//   1 note on     a key 0..127, b velocity 1..127
//   2 note off    a key
//   3 program     a program
//   4 part volume a volume 0..127
//   5 marker      a number 1..255, b notification type
//   6 hook point  a hook value 1..255, b target chunk: when the sequence's
//                 hook equals the value, it goes on at the target chunk's start
//   7 carry set   a, b: the carry word's low and high byte
//   8 chunk end   the next chunk follows (after the last one the sequence ends)
//   9 end/loop    a 0: the sequence ends; a 1: it goes on at chunk b
// Chunks count from 0; measures and beats inside a chunk count from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

constexpr size_t kKxSeqHeaderSize = 32;
constexpr size_t kKxSeqEventSize = 6;
constexpr uint16_t kKxSeqVersion = 1;
constexpr int kKxSeqParts = 16;
constexpr int kKxSeqMostChunks = 64;
constexpr uint32_t kKxSeqMostTicksPerBeat = 960;
constexpr uint32_t kKxSeqLeastTempo = 100'000;
constexpr uint32_t kKxSeqMostTempo = 2'000'000;
constexpr size_t kKxSeqMostEventsPerChunk = 65'536;

enum : uint8_t {
    KXSQ_NOTE_ON = 1,
    KXSQ_NOTE_OFF = 2,
    KXSQ_PROGRAM = 3,
    KXSQ_PART_VOLUME = 4,
    KXSQ_MARKER = 5,
    KXSQ_HOOK_POINT = 6,
    KXSQ_CARRY_SET = 7,
    KXSQ_CHUNK_END = 8,
    KXSQ_END_LOOP = 9,
};

struct KxSeqEvent {
    uint32_t tick;  // from the chunk's start
    uint8_t kind, part, a, b, c;
};

struct KxSeqChunk {
    std::vector<KxSeqEvent> events;  // the last one ends the chunk
    uint32_t length = 0;             // tick of the last event
};

struct KxSequence {
    uint32_t ticksPerBeat = 0;
    uint32_t beatsPerMeasure = 0;
    uint32_t tempo = 0;
    uint16_t carry = 0;
    uint8_t programs[kKxSeqParts] = {};
    std::vector<KxSeqChunk> chunks;
};

bool kxSeqIsSequence(const uint8_t* data, size_t size);
// Reads a whole sequence; false with a reason when any part of it does not
// read (nothing outside [data, data + size) is touched).
bool kxSeqParse(const uint8_t* data, size_t size, KxSequence& out, std::string& error);

}  // namespace pc
