// Fuzz target: the flight's STRINGS.DAT reader. The input is read into a
// buffer of the flight's size as the flight reads it and bound; every slot's
// text must lie inside the buffer, and a file the tools' strict decoder
// accepts must give the same texts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/flight/strings.h"
#include "tools/lib/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The flight reads no more than its buffer holds (a larger file is
    // refused before it is bound).
    if (size > size_t{kStringsFileCapacity}) return 0;
    std::vector<uint8_t> buffer(data, data + size);
    buffer.resize(kStringsFileCapacity, 0xA3);
    const uint16_t count = BindStringsFile(buffer.data(), static_cast<int32_t>(size), kStringsFileCapacity);
    const char* begin = reinterpret_cast<const char*>(buffer.data());
    for (uint32_t slot = 0; slot <= count + 1u && slot < 0x10000; ++slot) {
        const char* text = StringsFileText(static_cast<uint16_t>(slot));
        const size_t length = std::strlen(text);
        const bool empty = length == 0;
        if (!empty && (text < begin || text + length >= begin + buffer.size())) std::abort();
    }
    std::vector<std::string> decoded;
    std::string error;
    if (size < size_t{kStringsFileCapacity} && tools::StringsFileDecode(std::vector<uint8_t>(data, data + size), decoded, error)) {
        if (decoded.size() != count) std::abort();
        for (uint16_t slot = 0; slot < count; ++slot) {
            if (decoded[slot] != StringsFileText(slot)) std::abort();
        }
    }
    ResetStringsFile();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::vector<std::string>& texts :
         {std::vector<std::string>{"Dart", "", "Error! Not Enough Memory!\n"}, std::vector<std::string>(40, "x")}) {
        std::vector<uint8_t> bytes;
        std::string error;
        tools::StringsFileEncode(texts, bytes, error);
        seeds.push_back(bytes);
    }
    seeds.push_back({0, 0, 0, 0});
    std::vector<uint8_t> demo;
    std::string error;
    if (tools::StringsFileFromManifest(tools::StringsManifestText(), demo, error)) seeds.push_back(demo);
    return seeds;
}
