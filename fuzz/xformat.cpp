// Fuzz target: the checked formatter. The first byte is the room of the
// output, the rest the format, formatted with a fixed set of arguments.
// The output must stay inside its room, end with a NUL, and report a match
// exactly when the format's directives take arguments of the kinds given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "lib/platform/xformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t room = data[0];
    const std::string format(reinterpret_cast<const char*>(data + 1), size - 1);
    const XFmtArg args[] = {XFmtInt(-12), XFmtText("name"), XFmtUnsigned(0xFFFFFFFFu), XFmtChar('x'),
                            XFmtText(nullptr), XFmtInt(7)};
    constexpr size_t kArgs = sizeof args / sizeof args[0];
    std::vector<char> out(room + 16, '#');
    const XFmtResult r = XFormat(out.data(), room, format.c_str(), args, kArgs);
    for (size_t i = room; i < out.size(); ++i) {
        if (out[i] != '#') std::abort();
    }
    if (room > 0 && (r.length >= room || std::strlen(out.data()) != r.length)) std::abort();

    XFmtKind kinds[16];
    const int32_t n = XFormatDirectives(format.c_str(), kinds, 16);
    bool expected = n >= 0 && static_cast<size_t>(n) <= kArgs;
    for (int32_t i = 0; expected && i < n && i < 16; ++i) expected = kinds[i] == args[i].kind;
    if (n > 16) expected = false;
    if (r.matched != expected && n <= 16) std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* format : {"%d %s %u %c %s %i", "%-8.3s|%08x|%hhd|%%", "%s%s%s%n%*d%300d"}) {
        std::vector<uint8_t> seed = {40};
        seed.insert(seed.end(), format, format + std::strlen(format));
        seeds.push_back(seed);
    }
    return seeds;
}
