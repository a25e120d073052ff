// Fuzz target: the read-me viewer's reader of a text file. Whatever the
// bytes (long lines, lone carriage returns, NULs, more than a thousand
// lines), the entries are the pieces that DOS text mode and a 256-byte
// line buffer give: CR LF read as LF, at most 255 characters a piece, a
// piece ending after its line feed, each kept up to its first NUL; at most
// 1000 of them, the rest of the index empty. No check may end the program;
// freeing the lines gives back everything, and the file is closed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/driver/fuzzdrive.h"
#include "fuzz/driver/fuzzpqd.h"
#include "fuzz/driver/seeds.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "setup/install/dialog.h"
#include "tools/lib/demo_install.h"

namespace {

constexpr int kFinished = 123;

struct Env {
    FuzzDrive drive{"installreadme"};
    XMemPools pools{};

    Env() {
        XMemStartup(&pools, 16384, 16384, 0x200000, 1);
        XMemInit(&pools);
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

// The entries the reader should make of the bytes.
std::vector<std::string> Expected(const uint8_t* data, size_t size) {
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
        text += static_cast<char>(data[i]);
    }
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        piece += c;
        if (c == '\n' || piece.size() == size_t(TEXT_LINE_BUFFER - 1)) {
            pieces.push_back(piece);
            piece.clear();
        }
        if (pieces.size() == size_t(TEXT_MAX_LINES)) break;
    }
    if (!piece.empty() && pieces.size() < size_t(TEXT_MAX_LINES)) pieces.push_back(piece);
    for (std::string& p : pieces) p = p.substr(0, p.find('\0'));
    return pieces;
}

int Run(const std::vector<std::string>& expected) {
    const int16_t count = LoadTextLines("C:\\READ.ME");
    if (count != static_cast<int16_t>(expected.size()) || TextLineIndex() == 0) std::abort();
    for (int32_t entry = 0; entry < TEXT_MAX_LINES; ++entry) {
        const XHandle line = TextLineHandle(entry);
        if ((line != 0) != (entry < count)) std::abort();
        if (line == 0) continue;
        const std::string read(static_cast<const char*>(XMemHdlLock(line)));
        const int32_t size = XMemHdlSize(line);
        XMemHdlUnlock(line);
        if (read != expected[size_t(entry)] || size < static_cast<int32_t>(read.size()) + 2) std::abort();
    }
    FreeTextLines();
    if (TextLineIndex() != 0) std::abort();
    return kFinished;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Env& env = TheEnv();
    {
        std::ofstream out(env.drive.root / "READ.ME", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::vector<std::string> expected = Expected(data, size);
    const MemCounts counts = MemCountsNow();
    const int32_t freeBytes = XMemHdlTotalFree();
    XLibClearFailure();
    const int code = env.drive.machine.run([&] { return Run(expected); });
    if (code != kFinished || MemCountsNow() != counts || XMemHdlTotalFree() != freeBytes ||
        env.drive.machine.dos().openFiles() != 0)
        std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    auto bytes = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
    std::string many;
    for (int k = 0; k < 1003; ++k) many += "line " + std::to_string(k) + "\r\n";
    return {
        tools::DemoReadmeBytes(),
        bytes("First line\r\n\r\nThird line, after an empty one\r\n"),
        bytes(std::string(254, 'a') + "\r\n" + std::string(255, 'b') + "\r\n" + std::string(600, 'c')),
        bytes("lone\rcarriage\r\r\nreturns\r"),
        bytes(std::string("NUL\0inside\nand\0\0at the start\n\0", 31)),
        bytes(many),
        {},
    };
}
