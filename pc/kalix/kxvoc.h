// Digital sounds in the common .voc block layout, read while they play.
//
// File header: "Creative Voice File" and 0x1A (20 bytes), the offset of the
// first block (16-bit), the version (16-bit) and its check word
// (~version + 0x1234). Blocks: a type byte, then (except for type 0) a
// 24-bit length and that many bytes:
//   0  end
//   1  sound data: rate code (rate = 1,000,000 / (256 - code)), codec 0
//      (8-bit unsigned), samples
//   2  more samples in the format of the block before
//   3  silence: length - 1 (16-bit), rate code
//   9  sound data: rate (32-bit), bits (8 or 16), channels (1), codec (0 for
//      8-bit unsigned, 4 for 16-bit signed), 4 bytes reserved, samples
// Any other block ends the sound. Mono only.
//
// The reader keeps only positions: on every call it is handed the data as
// the host has it now and reads nothing at or past `size`; what is not there
// yet plays as silence and is counted as starved.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

constexpr size_t kKxVocHeaderSize = 26;
constexpr uint32_t kKxVocOutputRate = 44'100;

bool kxVocIsVoc(const uint8_t* data, size_t size);
// Checks the file header and, when its bytes are there, the first block's
// form. On success `firstBlock` is the first block's offset.
bool kxVocCheck(const uint8_t* data, size_t size, uint32_t& firstBlock, std::string& error);

class KxVocReader {
public:
    void start(uint32_t firstBlock);
    // Renders `n` samples at the output rate into `out` (signed 16-bit range),
    // reading only [data, data + size).
    void render(const uint8_t* data, size_t size, int32_t* out, size_t n);
    bool ended() const { return ended_; }
    // Output samples in a row that found no data yet; 0 after a sample that did.
    uint32_t starvedRun() const { return starvedRun_; }
    uint64_t samplesPlayed() const { return played_; }

private:
    enum class Open { Ok, Starved, Ended };
    Open openBlock(const uint8_t* data, size_t size);
    int32_t sampleAt(const uint8_t* data, uint64_t offset) const;

    uint64_t blockAt_ = 0;   // header of the next block to open
    bool inBlock_ = false;
    bool silence_ = false;
    bool haveFormat_ = false;
    bool is16_ = false;
    uint32_t rate_ = 0;
    uint64_t dataAt_ = 0;    // first sample byte of the open block
    uint64_t count_ = 0;     // samples in it
    uint64_t pos_ = 0;       // 32.32 sample position in it
    uint64_t step_ = 0;      // 32.32 source samples per output sample
    bool ended_ = false;
    uint32_t starvedRun_ = 0;
    uint64_t played_ = 0;
};

}  // namespace pc
