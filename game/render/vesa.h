// The flight display: the display record and the per-mode settings that
// SetupFlightDisplay fixes at the start of every flight, the VESA window
// control with its per-window cache, the star points of the flight view and
// the in-flight screenshot.
//
// Per display mode:
//                         mode 13h       mode 101h
//   screen                320 x 200      640 x 480
//   bytes per scan line   320            1024 (CRTC offset 0x80, VBE 4F06h)
//   3D view height        189            455
//   focal shift, rounding 8, 128         9, 256
//   aspect fraction       0xE8BA         0 (none)
//   near-clip margin      256            512
//   pixel scale           1              2
//   cockpit folder        "CP320\"       "CP640\"
// Banks: a window granularity g (KB) that divides 64 gives the window
// position multiplier 64 / g and a bank step of 64 KB; mode 101h on a card
// with any other granularity, or whose window A is not both readable and
// writable, is not used (the flight falls back to mode 13h as for a refused
// mode). Mode 13h always has a step of 64 KB and multiplier 1.
#pragma once

#include <cstdint>

constexpr uint16_t kFlightMode320 = 0x13;
constexpr uint16_t kFlightMode640 = 0x101;

struct FlightDisplayRecord {
    uint16_t requestedMode = kFlightMode320;  // chosen by the front end
    uint16_t currentMode = kFlightMode320;
    int32_t bytesPerPixel = 1;
    int32_t bankStep = 0xF000;  // bytes
    int32_t windowMultiplier = 15;
    uint8_t writeWindow = 0;
    uint8_t detailLevel = 3;
};
extern FlightDisplayRecord FlightDisplay;

// The projection constants of the display mode.
struct FlightProjectionRecord {
    int32_t focalShift = 8;
    int32_t rounding = 128;
    uint16_t aspect = 0xE8BA;  // 0 = none
    int32_t nearMargin = 256;
    int32_t pixelScale = 1;
};
extern FlightProjectionRecord FlightProjection;

// Window positions last set, one per VESA window; -1 = not set.
extern int32_t VesaWindowCache[2];

// "CP320\" or "CP640\".
extern char CockpitFolder[7];

// Added to the brightness of every star point (0 at flight start).
extern uint8_t StarColourOffset;

// Bytes of a window a drawing routine touches from its bank selection to
// its next one: `count` rows of `width` bytes, `pitch` apart, the first at
// window offset `offset`; with `whole` every one of them is written and
// none read.
struct VesaRows {
    int32_t offset = 0;
    int32_t width = 0;
    int32_t pitch = 0;
    int32_t count = 0;
    bool whole = false;
};

void SetupFlightDisplay();
void ResetVesaBanks();
// Window 1 uses the second cache slot, any other value the first; the BIOS
// is called only when the bank differs from the cached one. The caller may
// touch any byte of the window until its next selection.
void SetVesaBank(uint8_t window, int32_t bank);
// The same for a caller that touches only `rows` (or only the bytes at
// `offsets`) until its next selection; `rows` may go on with rows that
// later callers are expected to touch in the same bank. The card is told
// of them before a bank call (a stand-in card then moves only those
// bytes); when the bank is selected already, `rows` need hold only what
// the caller touches, and if that is more than the card was told, the
// card is told that the window may be touched anywhere again.
void SetVesaBankRows(uint8_t window, int32_t bank, const VesaRows& rows);
void SetVesaBankBytes(uint8_t window, int32_t bank, const int32_t* offsets, int32_t count);
void SetVesaScanLineLength(uint16_t pixels);

// Empties both star point lists (the video driver's reset).
void ClearStarPoints();
// Draws this frame's star points over background pixels and erases last
// frame's points.
void DrawStarfield();

// Reads the whole screen with the get-block slot and writes it as a PCX
// screenshot with the software palette; the writer's result.
int16_t SaveFlightScreenshot();

// Puts the flight display, projection, window cache, cockpit folder and star lists back as the program starts (tests call it first).
void ResetVesaState();
