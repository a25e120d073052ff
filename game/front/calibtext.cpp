// The game's texts of the library's joystick calibration prompt, alone in
// this file so that a program or test with texts of its own links its own.
#include "game/front/gametext.h"
#include "lib/present/xdialog.h"

namespace {

constexpr int16_t kCalibrationRow = 258;  // steps 0, 1, 2: rows 258, 259, 260
constexpr int16_t kCalibrationSteps = 3;

}  // namespace

void GetCalibrationText(char* buffer, int16_t size, int16_t kind) {
    if (kind < 0 || kind >= kCalibrationSteps || size <= 0) return;
    CopyGameText(buffer, static_cast<size_t>(size), static_cast<int16_t>(kCalibrationRow + kind));
}
