// Writer of the engine's sequences (the layout is in pc/kalix/kxseq.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/kalix/kxseq.h"

namespace tools {

struct KxSeqEventIn {
    uint32_t tick;  // from the chunk's start
    uint8_t kind, part, a, b, c;
};

struct KxSeqSpec {
    uint16_t ticksPerBeat = 96;
    uint8_t beatsPerMeasure = 4;
    uint32_t tempo = 500'000;  // microseconds per beat
    uint16_t carry = 0;
    uint8_t programs[pc::kKxSeqParts] = {};
    // Each chunk's events in any order (kept in tick order, stable); a chunk
    // without a chunk end or end/loop gets a chunk end at its last tick.
    std::vector<std::vector<KxSeqEventIn>> chunks;
};

// Helpers that add events to a chunk.
void KxSeqNote(std::vector<KxSeqEventIn>& chunk, uint32_t tick, uint8_t part, uint8_t key, uint8_t velocity,
               uint32_t length);
void KxSeqMarker(std::vector<KxSeqEventIn>& chunk, uint32_t tick, uint8_t number, uint8_t type);
void KxSeqHookPoint(std::vector<KxSeqEventIn>& chunk, uint32_t tick, uint8_t value, uint8_t target);
void KxSeqEnd(std::vector<KxSeqEventIn>& chunk, uint32_t tick);                   // the sequence ends
void KxSeqLoop(std::vector<KxSeqEventIn>& chunk, uint32_t tick, uint8_t target);  // goes on at target
void KxSeqChunkEnd(std::vector<KxSeqEventIn>& chunk, uint32_t tick);

bool KxSeqEncode(const KxSeqSpec& spec, std::vector<uint8_t>& out, std::string& error);

}  // namespace tools
