// What the installer leaves on the hard disk of the demo data set: the
// install marker QENDEMO.CD in the root of C: naming the install directory
// C:\QENDEMO (one line, without a line end, as the installer writes it), and
// INSTALL.CFG in the install directory with the install kind 1: the data
// files are on the hard disk (C:\QENDEMO carries them, as does the CD), the
// cut-scene streams stay on the CD (only D:\QENDEMO\ASTREAM holds them, and
// A.WRK there is the file the game probes for the CD).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/demo.h"

namespace tools {

constexpr const char* kDemoInstallPath = "C:\\QENDEMO";
constexpr int kDemoInstallKind = 1;

// The install marker's bytes as the installer writes them: the path, no
// line end.
std::vector<uint8_t> InstallMarkerBytes(const std::string& installPath);

void DemoWriteInstall(DemoTree& tree);

}  // namespace tools
