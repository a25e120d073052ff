// The installer's texts of the library's joystick prompt: lines 19 to 21
// of its message table. A file of its own, so that every program's link
// takes exactly one definition.
#include <cstdio>

#include "lib/present/xdialog.h"
#include "setup/install/dialog.h"

void GetCalibrationText(char* buffer, int16_t size, int16_t kind) {
    if (buffer == nullptr || size <= 0) return;
    const char* text = kind >= 0 && kind <= 2 ? InstallerLine(static_cast<int16_t>(INST_LINE_CALIBRATE + kind)) : "";
    std::snprintf(buffer, static_cast<size_t>(size), "%s", text);
}
