// The flight's start-up files of the demo data set: the four flight fonts and
// vga.pac, in the data directory's root (C:\QENDEMO and D:\QENDEMO), where
// the flight reads them by plain name.
#pragma once

#include "tools/lib/demo.h"

namespace tools {

void DemoWriteFlightData(DemoTree& tree);

}  // namespace tools
