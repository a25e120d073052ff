#include "tools/lib/demo_install.h"

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/pilotrec.h"

namespace tools {

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

}  // namespace

std::vector<uint8_t> InstallMarkerBytes(const std::string& installPath) { return Bytes(installPath); }

void DemoWriteInstall(DemoTree& tree) {
    DemoWrite(tree, tree.c / "QENDEMO.CD", InstallMarkerBytes(kDemoInstallPath), std::string("install marker: ") + kDemoInstallPath);
    // A DOS text line, as the installer's instrec.cfg holds it.
    DemoWrite(tree, tree.install / "INSTALL.CFG", Bytes(std::to_string(kDemoInstallKind) + "\r\n"),
              "install kind " + std::to_string(kDemoInstallKind) + ": data files on the hard disk, streams on the CD");
    const PilotRecord pilot = DemoPilotRecord();
    DemoWrite(tree, tree.install / kDemoPilotFile, PilotFileBytes(pilot, pilot),
              "pilot DEMO: tour 1 open, 4 of its missions done");
}

}  // namespace tools
