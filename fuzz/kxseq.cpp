// Fuzz target: the music engine's sequence reader. A sequence it accepts
// has chunks that each end with a chunk end or an end/loop event, and
// every jump inside it lands on a chunk that exists.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/driver/seeds.h"
#include "pc/kalix/kxseq.h"
#include "tools/lib/demo_sound.h"
#include "tools/lib/kxseq.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pc::KxSequence seq;
    std::string error;
    if (!pc::kxSeqParse(data, size, seq, error)) return 0;
    for (const pc::KxSeqChunk& c : seq.chunks) {
        if (c.events.empty()) std::abort();
        uint8_t last = c.events.back().kind;
        if (last != pc::KXSQ_CHUNK_END && last != pc::KXSQ_END_LOOP) std::abort();
        for (const pc::KxSeqEvent& e : c.events) {
            if (e.kind == pc::KXSQ_HOOK_POINT && e.b >= seq.chunks.size()) std::abort();
            if (e.kind == pc::KXSQ_END_LOOP && e.a == 1 && e.b >= seq.chunks.size()) std::abort();
            if (e.tick > c.length) std::abort();
        }
    }
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    tools::KxSeqSpec s;
    s.chunks.resize(3);
    tools::KxSeqNote(s.chunks[0], 0, 1, 60, 90, 40);
    tools::KxSeqMarker(s.chunks[0], 20, 1, 2);
    tools::KxSeqHookPoint(s.chunks[0], 30, 129, 2);
    s.chunks[1].push_back({5, pc::KXSQ_CARRY_SET, 0, 1, 2, 0});
    s.chunks[1].push_back({6, pc::KXSQ_PROGRAM, 3, 7, 0, 0});
    s.chunks[1].push_back({7, pc::KXSQ_PART_VOLUME, 3, 100, 0, 0});
    tools::KxSeqLoop(s.chunks[2], 50, 0);
    std::vector<uint8_t> small;
    std::string error;
    tools::KxSeqEncode(s, small, error);
    return {small, tools::DemoThemeSequence()};
}
