/*
 * Builds and serialises the engine's sequences. The KxSeq helpers append input events to a chunk's
 * vector. KxSeqEncode then turns a spec of chunks into one byte buffer: a fixed header, the part
 * programs, a table of one 32-bit little-endian offset per chunk, and each chunk's events as
 * 6-byte records. Before writing, each chunk is sorted by tick and cut after its first end event,
 * or given a chunk end if it has none. Events are written as tick deltas, so the helpers may be
 * called in any order.
 */
#include "tools/lib/kxseq.h"

#include <algorithm>

#include "tools/lib/lebytes.h"

namespace tools {

void KxSeqNote(std::vector<KxSeqEventIn>& chunk, uint32_t tick, uint8_t part, uint8_t key, uint8_t velocity,
               uint32_t length) {
    chunk.push_back({tick, pc::KXSQ_NOTE_ON, part, key, velocity, 0});
    // The note off lands length ticks later. With length 0 both events share a tick, and the
    // stable sort keeps the on before the off.
    chunk.push_back({tick + length, pc::KXSQ_NOTE_OFF, part, key, 0, 0});
}

void KxSeqMarker(std::vector<KxSeqEventIn>& chunk, uint32_t tick, uint8_t number, uint8_t type) {
    chunk.push_back({tick, pc::KXSQ_MARKER, 0, number, type, 0});
}

void KxSeqHookPoint(std::vector<KxSeqEventIn>& chunk, uint32_t tick, uint8_t value, uint8_t target) {
    chunk.push_back({tick, pc::KXSQ_HOOK_POINT, 0, value, target, 0});
}

void KxSeqEnd(std::vector<KxSeqEventIn>& chunk, uint32_t tick) {
    chunk.push_back({tick, pc::KXSQ_END_LOOP, 0, 0, 0, 0});
}

void KxSeqLoop(std::vector<KxSeqEventIn>& chunk, uint32_t tick, uint8_t target) {
    // This is the same kind as KxSeqEnd; field a = 1 tells a loop from an end, and b carries the
    // target.
    chunk.push_back({tick, pc::KXSQ_END_LOOP, 0, 1, target, 0});
}

void KxSeqChunkEnd(std::vector<KxSeqEventIn>& chunk, uint32_t tick) {
    chunk.push_back({tick, pc::KXSQ_CHUNK_END, 0, 0, 0, 0});
}

bool KxSeqEncode(const KxSeqSpec& spec, std::vector<uint8_t>& out, std::string& error) {
    if (spec.chunks.empty() || spec.chunks.size() > pc::kKxSeqMostChunks) {
        error = "a sequence has 1 to 64 chunks";
        return false;
    }
    out.clear();
    PutBytes(out, "KXSQ", 4);
    PutU16(out, pc::kKxSeqVersion);
    PutU16(out, spec.ticksPerBeat);
    PutU8(out, spec.beatsPerMeasure);
    PutU8(out, static_cast<uint8_t>(spec.chunks.size()));
    PutU32(out, spec.tempo);
    PutU16(out, spec.carry);
    PutBytes(out, spec.programs, pc::kKxSeqParts);
    size_t table = out.size();
    // Reserves the chunk offset table, which is patched as each chunk's start becomes known.
    out.resize(out.size() + 4 * spec.chunks.size(), 0);
    for (size_t c = 0; c < spec.chunks.size(); ++c) {
        std::vector<KxSeqEventIn> events = spec.chunks[c];
        auto isEnd = [](const KxSeqEventIn& e) { return e.kind == pc::KXSQ_CHUNK_END || e.kind == pc::KXSQ_END_LOOP; };
        // Ends go after everything else of their tick.
        std::stable_sort(events.begin(), events.end(), [&](const KxSeqEventIn& x, const KxSeqEventIn& y) {
            return x.tick != y.tick ? x.tick < y.tick : (!isEnd(x) && isEnd(y));
        });
        auto end = std::find_if(events.begin(), events.end(), isEnd);
        if (end == events.end()) {
            events.push_back({events.empty() ? 0 : events.back().tick, pc::KXSQ_CHUNK_END, 0, 0, 0, 0});
        } else {
            // Everything after the first end is dropped: a chunk holding an end at tick 10 and a
            // note at tick 20 loses the note.
            events.erase(end + 1, events.end());
        }
        uint32_t at = static_cast<uint32_t>(out.size());
        // Offsets count from the start of the buffer and are written little-endian, byte by byte.
        for (int b = 0; b < 4; ++b) out[table + 4 * c + b] = static_cast<uint8_t>(at >> (8 * b));
        uint32_t tick = 0;
        for (const KxSeqEventIn& e : events) {
            // Deltas are unsigned 16-bit: events at ticks 0 and 70000 fail here, since 70000 - 0
            // exceeds 65535.
            if (e.tick - tick > 0xFFFF) {
                error = "a gap of more than 65535 ticks in chunk " + std::to_string(c);
                return false;
            }
            PutU16(out, static_cast<uint16_t>(e.tick - tick));
            // The kind goes in the high nibble and the part in the low one, so parts above 15
            // wrap: part 17 is written as 1.
            PutU8(out, static_cast<uint8_t>((e.kind << 4) | (e.part & 15)));
            PutU8(out, e.a);
            PutU8(out, e.b);
            PutU8(out, e.c);
            tick = e.tick;
        }
    }
    return true;
}

}  // namespace tools
