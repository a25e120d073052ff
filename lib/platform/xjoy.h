// XJOY: the game port's two analogue sticks, timed by counting port reads,
// with a calibration record per stick.
//
// A raw read starts the port's one-shots and counts, with interrupts
// disabled, the reads for which each axis bit stays set (up to 65536: a
// stick that is not connected costs the full count). Counts of 8 to 1000
// mean a connected stick. Deflections are scaled by the stick's record to
// -127..127 and then cut by a dead zone of 12, giving -115..115. A stick
// number other than 0 or 1 fails check 7 (with the check off: no counts,
// no deflection, no buttons, no calibration).
#pragma once

#include <cstdint>

struct XJoyCalib {
    int32_t centreX, centreY;
    int32_t deltaMinX, deltaMinY;  // centre to the top-left extreme
    int32_t deltaMaxX, deltaMaxY;  // centre to the bottom-right extreme
    int32_t buttonShift;
    uint8_t xBit, yBit;            // the axes' bits of port 0x201
};

// Number of sticks, 0 to 2. When stick 0 is missing, its record takes the
// port bits of stick 1, so that a single stick on the second port serves as
// stick 0.
int16_t XJoyDetect();
// The counts of both axes of a stick (0 or 1).
void XJoyReadRaw(int16_t stick, int32_t* x, int32_t* y);
// Counts the reads for which the bits of the mask all stay set.
int32_t XJoyTimeAxis(uint8_t mask);
// Deflections -115..115 and the stick's 4 button bits as the result: for
// stick 0 its buttons in bits 0 and 1 and stick 1's in bits 2 and 3, for
// stick 1 its buttons in bits 0 and 1.
uint16_t XJoyRead(int16_t* x, int16_t* y, int16_t stick);
// Calibration, the stick held at the centre, the top left, the bottom right.
void XJoyCalibCentre(int16_t stick);
void XJoyCalibTopLeft(int16_t stick);
void XJoyCalibBottomRight(int16_t stick);

// A copy of a stick's calibration record, and setting it back (a caller
// that may abandon a calibration keeps the record it started from).
void XJoyGetCalib(int16_t stick, XJoyCalib* out);
void XJoySetCalib(int16_t stick, const XJoyCalib* in);

// While set, the port is left alone and XJoyRead reports no deflection and
// no buttons (the flight code clears it).
void XJoySetSuppress(int16_t on);

// Puts the stick calibration and read state back as the program starts (tests call it first).
void XJoyResetState();
