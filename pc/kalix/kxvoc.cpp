/*
 * Reads Creative Voice (.voc) sounds. kxVocCheck checks the header and, when its bytes are there,
 * the first block, and returns the offset where blocks start. After start with that offset,
 * KxVocReader walks the blocks one at a time and resamples each to kKxVocOutputRate with linear
 * interpolation. Each render call takes data and size as they stand, so a sound still arriving
 * plays what is present and outputs zeros, counted in starvedRun_, until more bytes come. After a
 * terminator or an unreadable block it outputs only zeros.
 */
#include "pc/kalix/kxvoc.h"

#include <cstring>

#include "pc/kalix/kxbytes.h"

namespace pc {

namespace {

constexpr char kMagic[] = "Creative Voice File\x1A";
constexpr uint32_t kLeastRate = 1'000;
constexpr uint32_t kMostRate = 1'000'000;

// A code of 156 gives 1,000,000 / 100 = 10,000 Hz; 256 - code is at least 1, so there is no
// division by zero.
uint32_t rateOfCode(uint8_t code) { return 1'000'000u / (256u - code); }

}  // namespace

bool kxVocIsVoc(const uint8_t* data, size_t size) {
    return data != nullptr && size >= 20 && std::memcmp(data, kMagic, 20) == 0;
}

bool kxVocCheck(const uint8_t* data, size_t size, uint32_t& firstBlock, std::string& error) {
    if (!kxVocIsVoc(data, size)) {
        error = "not a .voc";
        return false;
    }
    if (size < kKxVocHeaderSize) {
        error = "header cut short";
        return false;
    }
    uint16_t version = kxU16(data + 22);
    // The check word must equal the version's complement plus 0x1234, cut to 16 bits; version
    // 0x010A needs 0x1129.
    if (kxU16(data + 24) != static_cast<uint16_t>(~version + 0x1234)) {
        error = "bad check word";
        return false;
    }
    firstBlock = kxU16(data + 20);
    if (firstBlock < kKxVocHeaderSize) {
        error = "first block inside the header";
        return false;
    }
    // The first block is looked at only when its bytes are there: a streamed
    // sound may start before they arrive.
    if (firstBlock < size) {
        uint8_t type = data[firstBlock];
        if (type != 0 && type != 1 && type != 3 && type != 9) {
            error = "first block of type " + std::to_string(type);
            return false;
        }
        // The block-1 codec byte follows the type, the 24-bit length and the rate code, and it is
        // checked only once it is present.
        if (type == 1 && size - firstBlock >= 6 && data[firstBlock + 5] != 0) {
            error = "block 1 with a codec other than 8-bit";
            return false;
        }
        if (type == 9 && size - firstBlock >= 16) {
            const uint8_t* f = data + firstBlock + 4;
            uint32_t rate = kxU32(f);
            bool form8 = f[4] == 8 && kxU16(f + 6) == 0;
            bool form16 = f[4] == 16 && kxU16(f + 6) == 4;
            // Accepts rates from 1,000 to 1,000,000 Hz, one channel, and either 8 bits with format
            // word 0 or 16 bits with format word 4.
            if (rate < kLeastRate || rate > kMostRate || f[5] != 1 || !(form8 || form16)) {
                error = "block 9 of an unknown form";
                return false;
            }
        }
    }
    return true;
}

void KxVocReader::start(uint32_t firstBlock) {
    *this = KxVocReader{};
    blockAt_ = firstBlock;
}

KxVocReader::Open KxVocReader::openBlock(const uint8_t* data, size_t size) {
    // Starved leaves blockAt_ unchanged, so the same block is tried again on a later call with
    // more bytes.
    if (blockAt_ >= size) return Open::Starved;
    const uint8_t* p = data + blockAt_;
    uint8_t type = p[0];
    // A type-0 terminator needs no length bytes.
    if (type == 0) return Open::Ended;
    if (size - blockAt_ < 4) return Open::Starved;
    // 64-bit offsets keep the 24-bit length from wrapping `next`.
    uint64_t length = kxU24(p + 1);
    uint64_t body = blockAt_ + 4;
    uint64_t next = body + length;
    switch (type) {
    case 1:
        if (length < 2) return Open::Ended;
        if (size - body < 2) return Open::Starved;
        if (p[5] != 0) return Open::Ended;
        rate_ = rateOfCode(p[4]);
        is16_ = false;
        haveFormat_ = true;
        silence_ = false;
        dataAt_ = body + 2;
        count_ = length - 2;
        break;
    case 2:
        // A continuation block reuses the rate and width of the last block 1 or 9, so without one
        // before it the sound ends.
        if (!haveFormat_) return Open::Ended;
        silence_ = false;
        dataAt_ = body;
        count_ = is16_ ? length / 2 : length;
        break;
    case 3:
        if (length != 3) return Open::Ended;
        if (size - body < 3) return Open::Starved;
        silence_ = true;
        rate_ = rateOfCode(p[6]);
        // Silence lasts the stored count plus one samples at rate code p[6]; it changes neither
        // the width nor haveFormat_.
        count_ = uint64_t(kxU16(p + 4)) + 1;
        break;
    case 9: {
        if (length < 12) return Open::Ended;
        if (size - body < 12) return Open::Starved;
        const uint8_t* f = p + 4;
        uint32_t rate = kxU32(f);
        bool form8 = f[4] == 8 && kxU16(f + 6) == 0;
        bool form16 = f[4] == 16 && kxU16(f + 6) == 4;
        if (rate < kLeastRate || rate > kMostRate || f[5] != 1 || !(form8 || form16)) return Open::Ended;
        rate_ = rate;
        is16_ = form16;
        haveFormat_ = true;
        silence_ = false;
        dataAt_ = body + 12;
        count_ = is16_ ? (length - 12) / 2 : length - 12;
        break;
    }
    default: return Open::Ended;
    }
    // The step is source samples per output sample in 32.32 fixed point; the position advances by
    // it once per output sample.
    step_ = (uint64_t(rate_) << 32) / kKxVocOutputRate;
    pos_ = 0;
    inBlock_ = true;
    blockAt_ = next;
    return Open::Ok;
}

int32_t KxVocReader::sampleAt(const uint8_t* data, uint64_t offset) const {
    if (is16_) return static_cast<int16_t>(kxU16(data + offset));
    // Unsigned 8-bit samples are centred on 128 and scaled, so 0 gives -32,768 and 255 gives
    // 32,512.
    return (static_cast<int32_t>(data[offset]) - 128) * 256;
}

void KxVocReader::render(const uint8_t* data, size_t size, int32_t* out, size_t n) {
    // Null data is treated as having no bytes yet, so the output is starved zeros.
    if (data == nullptr) size = 0;
    size_t i = 0;
    while (i < n) {
        if (ended_) {
            out[i++] = 0;
            continue;
        }
        if (!inBlock_) {
            Open o = openBlock(data, size);
            if (o == Open::Ended) {
                // The loop continues after setting ended_ so the remaining outputs are filled with
                // zeros.
                ended_ = true;
                continue;
            }
            if (o == Open::Starved) {
                out[i++] = 0;
                ++starvedRun_;
                continue;
            }
        }
        uint64_t index = pos_ >> 32;
        // Past the block's last sample, the next pass opens the following block without producing
        // output, so an empty block is skipped.
        if (index >= count_) {
            inBlock_ = false;
            continue;
        }
        if (silence_) {
            out[i++] = 0;
            pos_ += step_;
            starvedRun_ = 0;
            ++played_;
            continue;
        }
        uint64_t width = is16_ ? 2 : 1;
        uint64_t offset = dataAt_ + index * width;
        // The sample's bytes have not arrived, so a zero is output and the position stays put; the
        // sample plays once its bytes come.
        if (offset + width > size) {
            out[i++] = 0;
            ++starvedRun_;
            continue;
        }
        int32_t s0 = sampleAt(data, offset);
        int32_t s1 = s0;
        // The next sample falls back to the current one at a block's end or when its bytes have
        // not arrived.
        if (index + 1 < count_ && offset + 2 * width <= size) s1 = sampleAt(data, offset + width);
        // The top 16 bits of the fractional position; a fraction of 0x80000000 gives 32,768,
        // halfway between s0 and s1.
        int32_t frac = static_cast<int32_t>((pos_ >> 16) & 0xFFFF);
        out[i++] = s0 + static_cast<int32_t>((static_cast<int64_t>(s1 - s0) * frac) >> 16);
        pos_ += step_;
        starvedRun_ = 0;
        ++played_;
    }
}

}  // namespace pc
