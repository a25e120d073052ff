// Fuzz target: the music engine's .voc reader, as a sound plays: the header
// check, then the whole sound rendered with the data growing in steps as a
// streamed sound's does. Nothing past the bytes given may be read (the
// driver hands every input in a buffer of exactly its size).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "pc/kalix/kxvoc.h"
#include "tools/lib/demo_sound.h"
#include "tools/lib/voc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint32_t first = 0;
    std::string error;
    if (!pc::kxVocCheck(data, size, first, error)) return 0;
    pc::KxVocReader reader;
    reader.start(first);
    std::vector<int32_t> out(512);
    size_t visible = size / 3;
    // Bounded: a sound may hold long silences and slow rates.
    for (int call = 0; call < 2000 && !reader.ended(); ++call) {
        reader.render(data, visible, out.data(), out.size());
        if (visible < size) visible = std::min(size, visible + 997);
        if (visible == size && reader.starvedRun() > 4096) break;
    }
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<int16_t> tone(300);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(i * 97);
    tools::VocBlock b1;
    b1.type = 1;
    b1.samples = tone;
    tools::VocBlock b2;
    b2.type = 2;
    b2.samples = tone;
    tools::VocBlock b3;
    b3.type = 3;
    b3.silence = 200;
    tools::VocBlock b9;
    b9.bits = 16;
    b9.rate = 44100;
    b9.samples = tone;
    tools::VocBlock b98 = b9;
    b98.bits = 8;
    return {tools::VocEncode({b1, b2, b3, b9, b98}), tools::VocEncode({b9}, false), tools::DemoChimeVoc()};
}
