// The music engine in the demo data set: KALIX.EXE (the bundle) in
// C:\QENDEMO (the CD's copy, in D:\QENDEMO, is the installer's: see
// demo_install.h), C:\QENDEMO\KALIX.INI as the set-up program writes it
// when digital sound is wanted, and a short theme and a chime for the
// player in D:\QENDEMO\KXDEMO.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/demo.h"

namespace tools {

void DemoWriteSound(DemoTree& tree);

std::vector<uint8_t> DemoKalixExe();
// Eight measures on eleven parts (lead, bass, pads, bells, drums) with a
// marker on every measure (type 1, the last one type 2); it ends.
std::vector<uint8_t> DemoThemeSequence();
// A second of a falling bell at 22,050 Hz, 16-bit.
std::vector<uint8_t> DemoChimeVoc();

}  // namespace tools
