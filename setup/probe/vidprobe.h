// vidprobe: answers with its exit code whether VESA mode 101h (640x480,
// 256 colours) can be set on this machine.
#pragma once

#include <cstdint>

// 1 when mode 101h was set and its mode information read; 0 when not, and
// 0 when the memory pools cannot be set up (nothing was tested then).
int16_t ProbeVesaMode();

// The probe defines the library's GetCalibrationText (lib/present/xdialog.h):
// kind 0 "Center", 1 "Top/Left", 2 "Bottom/Right", cut to the buffer;
// other kinds copy nothing.
