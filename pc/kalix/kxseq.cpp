/*
 * Turns a KXSQ byte image into a KxSequence. The header fields are range-checked first. Then each
 * chunk-table offset is followed and its 6-byte events are decoded, with their delta ticks summed
 * into ticks from the chunk's start, until a chunk end or end/loop event. Every event passes
 * checkEvent, and kxSeqParse prefixes that function's message with the chunk number. On failure
 * `out` keeps whatever was read before the error.
 */
#include "pc/kalix/kxseq.h"

#include <cstring>

#include "pc/kalix/kxbytes.h"

namespace pc {

namespace {

// Sets the reason and returns false, so each check can fail in one statement.
bool fail(std::string& error, const std::string& why) {
    error = why;
    return false;
}

// The chunk count lets hook and loop targets be checked against the chunk table; program and
// carry-set events accept any bytes.
bool checkEvent(const KxSeqEvent& e, size_t chunks, std::string& error) {
    switch (e.kind) {
    case KXSQ_NOTE_ON:
        if (e.a > 127 || e.b == 0 || e.b > 127) return fail(error, "note outside 0..127 or velocity outside 1..127");
        return true;
    case KXSQ_NOTE_OFF:
        if (e.a > 127) return fail(error, "note outside 0..127");
        return true;
    case KXSQ_PROGRAM: return true;
    case KXSQ_PART_VOLUME:
        if (e.a > 127) return fail(error, "part volume outside 0..127");
        return true;
    case KXSQ_MARKER:
        if (e.a == 0) return fail(error, "marker number 0");
        return true;
    case KXSQ_HOOK_POINT:
        if (e.a == 0 || e.b >= chunks) return fail(error, "hook point with value 0 or a target past the last chunk");
        return true;
    case KXSQ_CARRY_SET:
    case KXSQ_CHUNK_END: return true;
    case KXSQ_END_LOOP:
        if (e.a > 1 || (e.a == 1 && e.b >= chunks)) return fail(error, "end/loop with a bad form or target");
        return true;
    default: return fail(error, "unknown event kind " + std::to_string(e.kind));
    }
}

}  // namespace

bool kxSeqIsSequence(const uint8_t* data, size_t size) {
    return data != nullptr && size >= 4 && std::memcmp(data, "KXSQ", 4) == 0;
}

bool kxSeqParse(const uint8_t* data, size_t size, KxSequence& out, std::string& error) {
    // Cleared first, so nothing from an earlier parse survives into this one.
    out = KxSequence{};
    if (!kxSeqIsSequence(data, size)) return fail(error, "not a sequence");
    if (size < kKxSeqHeaderSize) return fail(error, "header cut short");
    if (kxU16(data + 4) != kKxSeqVersion) return fail(error, "unknown version");
    out.ticksPerBeat = kxU16(data + 6);
    out.beatsPerMeasure = data[8];
    size_t chunks = data[9];
    out.tempo = kxU32(data + 10);
    out.carry = kxU16(data + 14);
    std::memcpy(out.programs, data + 16, kKxSeqParts);
    if (out.ticksPerBeat == 0 || out.ticksPerBeat > kKxSeqMostTicksPerBeat) return fail(error, "ticks per beat");
    if (out.beatsPerMeasure == 0 || out.beatsPerMeasure > 16) return fail(error, "beats per measure");
    if (chunks == 0 || chunks > kKxSeqMostChunks) return fail(error, "chunk count");
    if (out.tempo < kKxSeqLeastTempo || out.tempo > kKxSeqMostTempo) return fail(error, "tempo");
    // The size is already known to be at least the header size, so the subtraction cannot wrap;
    // for example, 10 chunks need 40 table bytes.
    if (size - kKxSeqHeaderSize < 4 * chunks) return fail(error, "chunk table cut short");
    out.chunks.resize(chunks);
    for (size_t c = 0; c < chunks; ++c) {
        // Offsets may point anywhere, even into another chunk or the table; only the per-event
        // bounds check below guards the reads.
        size_t at = kxU32(data + kKxSeqHeaderSize + 4 * c);
        KxSeqChunk& chunk = out.chunks[c];
        uint32_t tick = 0;
        for (;;) {
            // `at > size` is tested first so that `size - at` cannot wrap.
            if (at > size || size - at < kKxSeqEventSize)
                return fail(error, "chunk " + std::to_string(c) + " runs past the end");
            // 65,536 events of at most 65,535 ticks sum to 4,294,901,760, so this cap also keeps
            // the 32-bit tick from overflowing.
            if (chunk.events.size() >= kKxSeqMostEventsPerChunk)
                return fail(error, "chunk " + std::to_string(c) + " has too many events");
            const uint8_t* p = data + at;
            tick += kxU16(p);
            // Byte 2 is split into nibbles: 0x93 gives kind 9 (end/loop) on part 3.
            KxSeqEvent e{tick, static_cast<uint8_t>(p[2] >> 4), static_cast<uint8_t>(p[2] & 15), p[3], p[4], p[5]};
            if (!checkEvent(e, chunks, error)) {
                error = "chunk " + std::to_string(c) + ": " + error;
                return false;
            }
            chunk.events.push_back(e);
            at += kKxSeqEventSize;
            // The ending event is stored before the loop stops, so it is the chunk's last event
            // and its tick becomes the length.
            if (e.kind == KXSQ_CHUNK_END || e.kind == KXSQ_END_LOOP) break;
        }
        chunk.length = tick;
    }
    return true;
}

}  // namespace pc
