/*
 * Builds the byte images the installer leaves behind and writes them into the demo tree through
 * DemoWrite: the install marker in C's root, then INSTALL.CFG, the pilot file and READ.ME in the
 * install directory, then the CD's copies. The marker and config bytes come from plain text; the
 * read-me gets DOS line ends on the way. DemoWriteInstall finishes by calling DemoWriteInstallCd,
 * so a caller wanting both needs only the first; calling both writes the CD files twice.
 */
#include "tools/lib/demo_install.h"

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/demo_sound.h"
#include "tools/lib/pilotrec.h"

namespace tools {

namespace {

// Copies each char as one byte, with no terminating zero.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

}  // namespace

std::vector<uint8_t> InstallMarkerBytes(const std::string& installPath) { return Bytes(installPath); }

// Kind 1 gives the three bytes '1', CR, LF; negative kinds keep their minus sign.
std::vector<uint8_t> InstallConfigBytes(int kind) { return Bytes(std::to_string(kind) + "\r\n"); }

std::vector<uint8_t> DemoReadmeBytes() {
    std::vector<uint8_t> bytes;
    // Stops at the first zero byte and puts a CR before each LF, so "a\nb" becomes a, CR, LF, b; a
    // CR already in the text would be kept, giving CR CR LF.
    for (const char* p = DemoReadmeText(); *p != 0; ++p) {
        if (*p == '\n') bytes.push_back('\r');
        bytes.push_back(static_cast<uint8_t>(*p));
    }
    return bytes;
}

void DemoWriteInstall(DemoTree& tree) {
    // The marker gets no line end, unlike INSTALL.CFG below.
    DemoWrite(tree, tree.c / "QENDEMO.CD", InstallMarkerBytes(kDemoInstallPath), std::string("install marker: ") + kDemoInstallPath);
    DemoWrite(tree, tree.install / "INSTALL.CFG", InstallConfigBytes(kDemoInstallKind),
              "install kind " + std::to_string(kDemoInstallKind) + ": data files on the hard disk, streams on the CD");
    DemoWrite(tree, tree.install / kDemoPilotFile, DemoPilotFileBytes(),
              "pilot DEMO: tour 1 complete, tour 2 open with 4 of its missions done; its backup copy a new pilot");
    DemoWrite(tree, tree.install / "READ.ME", DemoReadmeBytes(), "the read-me file, as the install copies it");
    DemoWriteInstallCd(tree);
}

void DemoWriteInstallCd(DemoTree& tree) {
    DemoWrite(tree, tree.cd / kDemoPilotFile, DemoPilotFileBytes(), "pilot DEMO, which Install Demo copies");
    DemoWrite(tree, tree.cd / "READ.ME", DemoReadmeBytes(), "the read-me file (DOS text)");
    DemoWrite(tree, tree.cd / "KALIX.EXE", DemoKalixExe(),
              "music engine bundle and set-up program, found in the current directory");
    // The two alternative install.cfg files differ only in their number: 1 here, 2 for the maximum
    // install.
    DemoWrite(tree, tree.cd / "INSTREC.CFG", InstallConfigBytes(1), "install.cfg of the recommended install: 1");
    DemoWrite(tree, tree.cd / "INSTMAX.CFG", InstallConfigBytes(2), "install.cfg of the maximum install: 2");
}

}  // namespace tools
