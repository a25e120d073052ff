// Fuzz target: the installer's readers of the install marker. Whatever the
// marker's bytes, the line read is empty or a marker line in the
// installer's own form, at most 53 characters and a prefix of the bytes
// (less a carriage return before its line end), and the path suggested is
// that line or the default path (the line only when it names an install or
// the demo's files).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/driver/fuzzdrive.h"
#include "fuzz/driver/seeds.h"
#include "setup/install/marker.h"
#include "tools/lib/demo_install.h"

namespace {

FuzzDrive& Drive() {
    static FuzzDrive drive{"installmarker"};
    return drive;
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzDrive& drive = Drive();
    {
        std::ofstream out(drive.root / "QENDEMO.CD", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    drive.machine.run([&] {
        char line[kMarkerLineSize];
        std::memset(line, 'x', sizeof line);
        ReadInstallMarker(line);
        const size_t length = strnlen(line, sizeof line);
        if (length >= sizeof line) std::abort();
        const std::string read(line, length);
        if (read.find('\n') != std::string::npos) std::abort();
        // The line is the bytes' start, up to a NUL, less its line end, and
        // a marker line when there is one.
        if (length > size || (length > 0 && std::memcmp(read.data(), data, length) != 0)) std::abort();
        if (length > 0 && (!IsMarkerLine(line) || length > 53)) std::abort();

        char suggested[kMarkerLineSize];
        std::memset(suggested, 'x', sizeof suggested);
        GetSuggestedInstallPath(suggested);
        if (strnlen(suggested, sizeof suggested) >= sizeof suggested) std::abort();
        if (suggested != std::string(kDefaultInstallPath) && (read.empty() || read != suggested)) std::abort();
        IsDemoInstalled();
        return 0;
    });
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    const std::string crlf = "C:\\GAMES\\DEMO\r\nnext line";
    return {
        tools::InstallMarkerBytes("C:\\KWODEMOS\\QENDEMO"),
        std::vector<uint8_t>(crlf.begin(), crlf.end()),
        tools::InstallMarkerBytes(std::string(150, 'Q')),
        tools::InstallMarkerBytes("C:\\"),
        {},
    };
}
