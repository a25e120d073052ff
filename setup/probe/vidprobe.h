// vidprobe: answers with its exit code whether VESA mode 101h (640x480,
// 256 colours) can be set on this machine.
#pragma once

#include <cstdint>

// 1 when mode 101h was set and its mode information read; 0 when not, and
// 0 when the memory pools cannot be set up (nothing was tested then).
int16_t ProbeVesaMode();

// The probe's texts for the library's joystick calibration prompt: step 0
// "Center", 1 "Top/Left", 2 "Bottom/Right" into a buffer of at least 64
// bytes; other steps copy nothing.
void GetCalibrationText(char* buffer, int16_t step);
