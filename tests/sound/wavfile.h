// The host's WAV captures read back: the chunks of a RIFF/WAVE file of PCM
// data, bounds-checked, and the loudness of each second of the sound.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/platform/lebytes.h"

namespace soundtest {

struct WavFile {
    uint32_t riffSize = 0;  // as the header says
    uint16_t format = 0, channels = 0, blockAlign = 0, bitsPerSample = 0;
    uint32_t rate = 0, byteRate = 0;
    uint32_t dataSize = 0;
    std::vector<int16_t> samples;  // interleaved, from the data chunk
};

// False, with the reason, unless the file is RIFF/WAVE with a "fmt " chunk
// of 16-bit data before a "data" chunk, each chunk whole in the file.
inline bool ReadWav(const std::string& path, WavFile& wav, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        error = "not a RIFF/WAVE file";
        return false;
    }
    wav = WavFile{};
    wav.riffSize = LeU32(&b[4]);
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        const uint32_t size = LeU32(&b[at + 4]);
        if (size > b.size() - at - 8) {
            error = "chunk " + id + " runs past the file";
            return false;
        }
        const uint8_t* body = &b[at + 8];
        if (id == "fmt " && size >= 16) {
            wav.format = LeU16(body);
            wav.channels = LeU16(body + 2);
            wav.rate = LeU32(body + 4);
            wav.byteRate = LeU32(body + 8);
            wav.blockAlign = LeU16(body + 12);
            wav.bitsPerSample = LeU16(body + 14);
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat || wav.bitsPerSample != 16) {
                error = "data without a format of 16-bit samples before it";
                return false;
            }
            wav.dataSize = size;
            for (uint32_t i = 0; i + 2 <= size; i += 2) wav.samples.push_back(LeI16(body + i));
            return true;
        }
        at += 8 + size + (size & 1);
    }
    error = "no data chunk";
    return false;
}

// The loudest sample of each second (both channels of a stereo capture),
// and the samples at full scale in it; a last part of a second is left out.
struct SecondLoudness {
    int peak = 0;
    int fullScale = 0;
};
inline std::vector<SecondLoudness> LoudnessBySecond(const WavFile& wav) {
    std::vector<SecondLoudness> seconds;
    const size_t perSecond = size_t{wav.rate} * wav.channels;
    for (size_t start = 0; perSecond != 0 && start + perSecond <= wav.samples.size(); start += perSecond) {
        SecondLoudness s;
        for (size_t i = start; i < start + perSecond; ++i) {
            const int v = wav.samples[i];
            s.peak = std::max(s.peak, std::abs(v));
            s.fullScale += v == INT16_MAX || v == INT16_MIN ? 1 : 0;
        }
        seconds.push_back(s);
    }
    return seconds;
}

}  // namespace soundtest
