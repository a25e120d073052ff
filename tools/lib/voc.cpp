/*
 * Writes .voc files: a 26-byte header with a version and its check word, then each block as a type
 * byte, a 24-bit length and a body, and a closing block 0 unless told not to. Block 2 has no
 * format of its own, so `sixteen` carries the sample width set by the last block 1 or 9.
 */
#include "tools/lib/voc.h"

#include <cstring>

#include "tools/lib/lebytes.h"

namespace tools {

namespace {

// Rate code 256 - 1000000 / rate, rounded: 11025 Hz gives 256 - 91 = 165. Below 3907 Hz the
// quotient reaches 256 or more, where the unsigned result would be 0 or wrap, so 0 is returned;
// very high rates clamp to 255.
uint8_t RateCode(uint32_t rate) {
    if (rate < 3907) return 0;
    uint32_t code = 256 - (1'000'000 + rate / 2) / rate;
    return static_cast<uint8_t>(code > 255 ? 255 : code);
}

void PutU24(std::vector<uint8_t>& out, uint32_t v) {
    PutU8(out, static_cast<uint8_t>(v));
    PutU8(out, static_cast<uint8_t>(v >> 8));
    PutU8(out, static_cast<uint8_t>(v >> 16));
}

void PutSamples(std::vector<uint8_t>& out, const std::vector<int16_t>& samples, bool sixteen) {
    for (int16_t s : samples) {
        if (sixteen) {
            PutU16(out, static_cast<uint16_t>(s));
        } else {
            // 8-bit samples are unsigned: the high byte plus 128, so 0 becomes 128 and -32768
            // becomes 0.
            PutU8(out, static_cast<uint8_t>((s >> 8) + 128));
        }
    }
}

}  // namespace

std::vector<uint8_t> VocEncode(const std::vector<VocBlock>& blocks, bool terminate) {
    std::vector<uint8_t> out;
    PutBytes(out, "Creative Voice File\x1A", 20);
    PutU16(out, 26);
    const uint16_t version = 0x0114;
    PutU16(out, version);
    PutU16(out, static_cast<uint16_t>(~version + 0x1234));
    bool sixteen = false;
    for (const VocBlock& b : blocks) {
        PutU8(out, b.type);
        switch (b.type) {
        case 1:
            sixteen = false;
            PutU24(out, static_cast<uint32_t>(2 + b.samples.size()));
            PutU8(out, RateCode(b.rate));
            PutU8(out, 0);
            PutSamples(out, b.samples, false);
            break;
        case 2:
            PutU24(out, static_cast<uint32_t>(b.samples.size() * (sixteen ? 2 : 1)));
            PutSamples(out, b.samples, sixteen);
            break;
        case 3:
            PutU24(out, 3);
            // The length is stored minus one, so 1..65536 fits 16 bits; a silence of 0 is written
            // as 1.
            PutU16(out, static_cast<uint16_t>((b.silence == 0 ? 1 : b.silence) - 1));
            PutU8(out, RateCode(b.rate));
            break;
        default:  // 9
            sixteen = b.bits == 16;
            PutU24(out, static_cast<uint32_t>(12 + b.samples.size() * (sixteen ? 2 : 1)));
            PutU32(out, b.rate);
            PutU8(out, sixteen ? 16 : 8);
            PutU8(out, 1);
            PutU16(out, sixteen ? 4 : 0);
            PutU32(out, 0);
            PutSamples(out, b.samples, sixteen);
            break;
        }
    }
    if (terminate) PutU8(out, 0);
    return out;
}

std::vector<uint8_t> VocEncode16(uint32_t rate, const std::vector<int16_t>& samples) {
    VocBlock b;
    b.rate = rate;
    b.samples = samples;
    return VocEncode({b});
}

}  // namespace tools
