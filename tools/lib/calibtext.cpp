// The joystick prompt's texts of the development programs, benchmarks,
// fuzz targets and tests (a test that wants its own defines it; this file
// is then not linked).
#include <cstdio>

#include "lib/present/xdialog.h"

void GetCalibrationText(char* buffer, int16_t size, int16_t kind) {
    static const char* const texts[] = {"Centre the stick and press a button",
                                        "Move the stick to the top left and press a button",
                                        "Move the stick to the bottom right and press a button"};
    if (buffer == nullptr || size <= 0) return;
    std::snprintf(buffer, static_cast<size_t>(size), "%s", kind >= 0 && kind <= 2 ? texts[kind] : "");
}
