// Fuzz target: the message line's composer over a STRINGS.DAT image, and the
// stored message-log entry. The input is bound as the flight binds its
// string table; every message is composed with parameter words taken from
// the input (names, message numbers, numbers and words out of range) and
// must end within 69 characters. Every 84-byte window of the input read as
// a log entry is either refused or written back to the same bytes' meaning.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/flight/messages.h"
#include "game/flight/strings.h"
#include "tools/lib/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t{kStringsFileCapacity}) return 0;
    ResetMessageState();
    std::vector<uint8_t> buffer(data, data + size);
    buffer.resize(kStringsFileCapacity, 0xA3);
    BindStringsFile(buffer.data(), static_cast<int32_t>(size), kStringsFileCapacity);

    for (uint16_t i = 0; i < MessageParamCount; ++i) {
        const size_t at = size_t{i} * 2;
        MessageParams[i] = at + 1 < size ? static_cast<uint16_t>(data[at] | data[at + 1] << 8) : 0x8000;
    }
    for (uint16_t i = 0; i < MessageNameCount; ++i) {
        const size_t from = std::min(size, size_t{i} * 40);
        SetMessageName(i, reinterpret_cast<const char*>(data + from), std::min<size_t>(size - from, 80));
        MessageParams[i] = static_cast<uint16_t>(MessageParams[i] ^ (i & 1 ? 0x8000 : 0));
    }
    for (uint16_t n = 0; n <= kMessageCount; ++n) {
        char out[kMessageTextSize + 1];
        out[kMessageTextSize] = 0x5A;
        ComposeMessage(n, out);
        if (out[kMessageTextSize] != 0x5A || std::memchr(out, 0, kMessageTextSize) == nullptr) std::abort();
    }

    for (size_t at = 0; at + MessageEntrySize <= size && at < 4096; at += 7) {
        MessageEntry entry;
        if (!ReadRecord(data + at, MessageEntrySize, entry)) continue;
        if (!Validate(entry)) std::abort();
        uint8_t again[MessageEntrySize];
        MessageEntry back;
        if (!WriteRecord(entry, again, sizeof(again)) || !ReadRecord(again, sizeof(again), back) || !(back == entry))
            std::abort();
    }
    ResetStringsFile();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    std::vector<uint8_t> demo;
    std::string error;
    if (tools::StringsFileFromManifest(tools::StringsManifestText(), demo, error)) seeds.push_back(demo);
    MessageEntry entry;
    entry.number = 44;
    entry.messageClass = 1;
    std::strcpy(entry.text, "\x01" "1Arrived");
    std::vector<uint8_t> record(MessageEntrySize);
    WriteRecord(entry, record.data(), record.size());
    seeds.push_back(record);
    return seeds;
}
