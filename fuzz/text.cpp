// Fuzz target: TEXT resources. The input is the data of a TEXT resource in
// a container registered before another that holds a TEXT of the same name;
// it loads from its own container when it holds at least the group count.
// Every group up to two past the count is walked: each string comes back
// zero-terminated within the buffer, cut to a small buffer as the start of
// the whole string, and made of bytes of the input (or empty). No check
// may end the program; nothing stays allocated, locked or open.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/driver/fuzzdrive.h"
#include "fuzz/driver/fuzzpqd.h"
#include "fuzz/driver/seeds.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xres.h"
#include "lib/present/xtext.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/demo_present.h"
#include "tools/lib/pqd.h"
#include "tools/lib/text.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFinished = 123;

struct Env {
    FuzzDrive drive{"text"};
    fs::path& root = drive.root;
    pc::Machine& machine = drive.machine;
    XMemPools pools{};

    Env() {
        XMemStartup(&pools, 16384, 16384, 0x200000, 1);
        XMemInit(&pools);
        XResInit();
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

void Write(const fs::path& path, const std::vector<uint8_t>& data) {
    if (!WriteFuzzContainer(path, {"TEXT"}, data)) std::abort();
}

bool Within(const std::string& s, const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(s.begin(), s.end());
    return bytes.empty() || std::search(data, data + size, bytes.begin(), bytes.end()) != data + size;
}

int Run(const uint8_t* data, size_t size) {
    XResFile* mine = XResOpenFile("C:\\FUZZ.PQD");
    XResFile* later = XResOpenFile("C:\\LATER.PQD");
    if (mine == nullptr || later == nullptr) std::abort();
    const XHandle text = XTextLoad(mine, "fuzz");
    if ((text != 0) != (size >= 2)) std::abort();
    if (text != 0) {
        const uint16_t groups = XTextGetGroupCount(text);
        if (groups != (data[0] | data[1] << 8)) std::abort();
        const int32_t last = std::min<int32_t>(groups + 2, 300);
        for (int32_t g = -1; g < last; ++g) {
            const int16_t count = XTextCountStrings(text, static_cast<int16_t>(g));
            if (count < 0 || size_t(count) > size) std::abort();
            for (int16_t i = -1; i <= count + 1 && i < 300; ++i) {
                char whole[1024], cut[6];
                std::memset(whole, 0x55, sizeof whole);
                std::memset(cut, 0x55, sizeof cut);
                XTextGetString(text, whole, sizeof whole, static_cast<int16_t>(g), i);
                XTextGetString(text, cut, sizeof cut, static_cast<int16_t>(g), i);
                if (std::memchr(whole, 0, sizeof whole) == nullptr || std::memchr(cut, 0, sizeof cut) == nullptr)
                    std::abort();
                const std::string a = whole, b = cut;
                if (a.compare(0, b.size(), b) != 0 || (a.size() < sizeof cut && a != b)) std::abort();
                if (!Within(a, data, size)) std::abort();
                if ((i < 0 || i >= count || g < 0 || g >= groups) && !a.empty()) std::abort();
                if (i >= 0 && i < count && a.empty()) std::abort();
            }
        }
        XTextFree(text);
    }
    XResCloseFile(later);
    XResCloseFile(mine);
    return kFinished;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Env& env = TheEnv();
    Write(env.root / "FUZZ.PQD", std::vector<uint8_t>(data, data + size));
    Write(env.root / "LATER.PQD", tools::TextBytes({{"not", "this", "one"}}));
    const FuzzRun run(env.machine, [&] { return Run(data, size); });
    if (run.code != kFinished || !run.gaveBack(env.machine)) std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    return {tools::TextBytes(tools::DemoTestTextGroups()),
            tools::TextBytes({{"a", "bc"}, {}, {std::string(300, 'x')}}),
            {5, 0, 3, 0, 'h', 0, 0},
            {1, 0, 200, 0, 'a', 'b', 0, 'c', 'd'},
            {2, 0, 2, 0, 'x', 'y', 2, 0, 'z', 0},
            {7}};
}
