// XREMAP: logical colours. Library and program code ask for a colour by a
// fixed number 0 to 36 instead of a palette index; each number stands for a
// reference colour and maps to the entry of the current palette nearest to
// it, as found by the last XRemapBuild.
//
// Reference colours, 8-bit components shifted right by 2 for the build
// (levels 42, 84, 126, 168, 210, 255 give 10, 21, 31, 42, 52, 63):
//   0         black
//   1 to 6    grey (r = g = b), the six levels in order
//   7 to 12   red
//   13 to 18  green
//   19 to 24  blue
//   25 to 30  magenta (r = b, g = 0)
//   31 to 36  yellow (r = g, b = 0)
//
// The build compares squared distances: the first entry strictly nearer
// than any before it wins, starting from a distance of 4095, so a logical
// colour that no entry comes that near keeps its own number as the index.
// Before the first build every logical colour maps to entry 0.
#pragma once

#include <cstdint>

constexpr int16_t XREMAP_COLOURS = 37;

struct XPalette;

// Check 12 when started. The table is not built here.
void XRemapInit();
void XRemapShutdown();
// For tests: forgets the module's state.
void XRemapReset();
// Rebuilds the table from XPAL_CURRENT (check 14 before init); without a
// current palette the table stays as it is.
void XRemapBuild();
// The palette index of a logical colour 0 to 36 (check 7 for any other
// number, negative ones included; check 14 before init).
uint16_t XRemapColour(int16_t logical);
// The reference colours of logical colours 0 to 36, in order, into the
// palette's entries from `index` on (8-bit components shifted right by 2;
// entries the palette does not hold are skipped): a palette of a program's
// own on which every logical colour finds its reference exactly, for when
// the program's palette cannot be read.
void XRemapPutReferences(XPalette* palette, int16_t index);
