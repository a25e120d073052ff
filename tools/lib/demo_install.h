// What the installer leaves on the hard disk of the demo data set: the
// install marker QENDEMO.CD in the root of C: naming the install directory
// C:\QENDEMO (one line, without a line end, as the installer writes it), and
// INSTALL.CFG in the install directory with the install kind 1: the data
// files are on the hard disk (C:\QENDEMO carries them, as does the CD), the
// cut-scene streams stay on the CD (only D:\QENDEMO\ASTREAM holds them, and
// A.WRK there is the file the game probes for the CD).
//
// And what the installer copies from the CD, in D:\QENDEMO (its current
// directory there): the pilot DEMO.KPL, READ.ME (tools/data/readme.txt with
// DOS line ends), KALIX.EXE (the music engine's bundle and set-up program,
// which the set-up finds through "." and the game, started from the CD,
// loads from its current directory), and INSTREC.CFG and INSTMAX.CFG, the
// install.cfg of the recommended and the maximum install.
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
// A number as a DOS text line ("1\r\n"), as install.cfg holds it.
std::vector<uint8_t> InstallConfigBytes(int kind);
// The read-me text (tools/data/readme.txt, built in) and its bytes on the
// CD: every line end as CR LF.
const char* DemoReadmeText();
std::vector<uint8_t> DemoReadmeBytes();

// Both parts below.
void DemoWriteInstall(DemoTree& tree);
// The installer's files on the CD only.
void DemoWriteInstallCd(DemoTree& tree);

}  // namespace tools
