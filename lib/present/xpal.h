// The presentation library (lib/present/): the upper layer of the support
// library, built on the platform library (lib/platform/). Screens are made
// of palettes, canvases, fonts, actors, views, films, dialogs and widgets.
//
// Rules for every module of this folder:
// - One module per file pair, named after the module in lower case (XPAL is
//   xpal.h + xpal.cpp); its functions and records carry the module's prefix.
// - Every module has an init and a shutdown, started in the library's
//   start-up order and stopped in the reverse. A second init fails check 12;
//   using a module before its init fails check 14.
// - Checks name the module's source file in upper case: "XPAL.C",
//   "XREMAP.C", "XFADE.C" ...
// - Records come from the small-block pool (at most 256 bytes with their
//   extra bytes); their large data lives in handles, locked only while used.
// - The platform library calls up into this one only through the table of
//   lib/platform/xupcall.h. Each module fills its own entries in its init
//   and clears them in its shutdown, nowhere else.
// - A module with program-wide state has a reset (XPalReset ...) for test
//   fixtures: it forgets the state without freeing anything, since the
//   memory it used goes away with the memory pools.
// - A function whose own module is not built yet lives in that module's
//   file with the least behaviour that keeps its callers correct, marked
//   with the stand-in mark of lib/platform/notyet.h.
//
// XPAL: every 256-colour palette of the library. Colour components are
// 6-bit values (0 to 63) in memory; PLTT resources store 8-bit values that
// are shifted right by 2 when loaded.
//
// A palette holds the entries first..last only; every operation given
// absolute indices (0 to 255) skips, or for reads ignores, the indices
// outside that range. Five global palettes cover all 256 entries:
// XPAL_CURRENT (what the screen should show; shows and fades write it),
// XPAL_SOURCE and XPAL_TARGET (where a fade starts and ends), XPAL_CYCLE
// (the current palette with colour cycling applied) and XPAL_SHADOW (a
// mirror of the DAC: every upload compares against it and sends only one
// contiguous run from the first changed entry). The DAC is reached only
// through XVideoSetDac. Writes to the DAC that bypass this module are not
// mirrored in the shadow.
//
// The palette list holds the palettes XPalLoad made, in load order; the
// end of a screen frees it (XPalFreeChain). XPalCreate's palettes are not
// listed unless their owner appends them.
//
// PLTT resource (little-endian):
//   0       1      first index
//   1       1      last index, not below first
//   2       3n     n = last - first + 1 colours: red, green, blue, 8 bits each
//   2+3n    1      cycle count c, at most 4
//   3+3n    4c     cycles: u16 rate (read as signed), u8 index a, u8 index b
// A cycle's speed is 4915 / rate truncated toward zero, in view frames per
// one-entry step (0: the range stands still; a rate of 0 also gives 0;
// negative speeds step every |speed| frames). a < b gives the range a..b
// moving up (+1), otherwise b..a moving down (-1).
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"

constexpr uint32_t XPAL_TYPE_PLTT = 0x504C5454;  // "PLTT"
constexpr int16_t XPAL_MAX_CYCLES = 4;
constexpr int16_t XPAL_ENTRIES = 256;
constexpr int16_t XPAL_MAX_COMPONENT = 63;
// The numerator of a cycle's speed: 4915 / rate.
constexpr int16_t XPAL_CYCLE_RATE_UNIT = 4915;

// Kinds of XPalFadeStep.
constexpr int16_t XPAL_FADE_SOURCE_TO_TARGET = 0;
constexpr int16_t XPAL_FADE_COLOUR_TO_TARGET = 1;
constexpr int16_t XPAL_FADE_SOURCE_TO_COLOUR = 2;

// One colour-cycling range.
struct XPalCycle {
    int16_t direction;  // +1: colours move towards higher indices; -1
    int16_t speed;      // view frames per one-entry step; 0: never moves
    uint8_t active;     // set by start, cleared by stop (the step does not read it)
    uint8_t position;   // the index at which entry `low` is shown now
    uint8_t low;        // inclusive range, low <= high
    uint8_t high;
};

// A palette (a small-block pool record).
struct XPalette {
    uint32_t type;    // "PLTT" for a loaded palette
    char name[8];     // lower case, NUL-padded, not always terminated
    XPalette* next;   // the next palette of the list
    XHandle colours;  // 3 bytes per entry (red, green, blue), entry `first` first
    XPalCycle cycles[XPAL_MAX_CYCLES];
    uint8_t cycleCount;  // 0 to 4
    uint8_t cyclingOn;
    int16_t first;  // lowest index held, 0 to 255
    int16_t last;   // highest index held: first + count - 1
    int16_t count;  // 1 to 256
    void* extra;    // an optional small block owned by the palette, freed with it
};

// ---------------------------------------------------------------- module
// Creates the five global palettes: the first four black, the shadow
// 63, 63, 63 everywhere; 1. Check 12 when started, or when a global cannot
// be had.
int16_t XPalInit();
// Frees the five globals; listed palettes are not freed.
void XPalShutdown();
// For tests: forgets the module's state without freeing anything.
void XPalReset();

// ---------------------------------------------------------------- records
// A new unlisted palette of entries first..first+count-1 with undefined
// colours, or null when memory is short. first 0 to 255, count at least 1,
// first + count at most 256 (check 7); check 14 before init.
XPalette* XPalCreate(int16_t first, int16_t count);
// Frees the colours, the extra block and the record; does not unlink.
void XPalFree(XPalette* palette);
// The tag and up to 8 characters of the name, A to Z lower-cased, the rest
// 0. An empty name fails check 8.
void XPalSetName(XPalette* palette, uint32_t type, const char* name);
void XPalClear(XPalette* palette);
// Loads the PLTT resource of that name from the registered PQD files into
// a new listed palette named after it (lower case). None when the resource
// is missing, shorter than its own counts say, or memory is short; then
// nothing stays allocated. A last index below the first, or more than 4
// cycles, fail check 7.
XPalette* XPalLoad(const char* name);

// ---------------------------------------------------------------- the list
XPalette* XPalGetList();
// Puts the palette at the end of the list and clears its `next`.
void XPalAppend(XPalette* palette);
// Unlinks it and clears its `next`; check 11 when it is not listed.
void XPalRemove(XPalette* palette);
// From the palette along the links: removes each from the list and frees
// it. Every palette met must be a live small block (check 9 at every level).
void XPalFreeChain(XPalette* palette);

// ---------------------------------------------------------------- entries
// Absolute indices 0 to 255 and components 0 to 63 (check 7); entries
// outside a palette's own range are skipped.
// Copies count entries; backwards when the source index is below the
// destination's, so that overlapping ranges of one palette copy correctly.
void XPalCopy(XPalette* destination, const XPalette* source, int16_t sourceIndex, int16_t count,
              int16_t destinationIndex);
void XPalFill(XPalette* palette, int16_t red, int16_t green, int16_t blue, int16_t first, int16_t count);
// 1 when every pair that both palettes hold is equal (a's entries from
// indexA, b's from indexB); stops at the first difference.
int16_t XPalEqual(const XPalette* a, const XPalette* b, int16_t indexB, int16_t count, int16_t indexA);
int16_t XPalEqualColour(const XPalette* palette, int16_t red, int16_t green, int16_t blue, int16_t first,
                        int16_t count);
// 1 and the colour; 0 and black when the palette does not hold the index.
int16_t XPalGetEntry(const XPalette* palette, uint8_t* red, uint8_t* green, uint8_t* blue, int16_t index);
void XPalSetEntry(XPalette* palette, int16_t red, int16_t green, int16_t blue, int16_t index);

// ---------------------------------------------------------------- DAC and current palette
// Sends entries first..first+count-1 of the palette to the DAC from
// dacIndex on, through the shadow: nothing when all are equal to it, else
// one run from the first changed entry to the end of the range.
void XPalUploadFrom(const XPalette* palette, int16_t first, int16_t count, int16_t dacIndex);
void XPalUpload(int16_t first, int16_t count);  // XPAL_CURRENT to the same positions
void XPalUploadAll();
void XPalUploadRange(int16_t low, int16_t high);  // inclusive
// Uploads the palette's range to the same DAC positions, then copies it
// into XPAL_CURRENT.
void XPalShow(const XPalette* palette);
int16_t XPalIsShown(const XPalette* palette);
// Fills XPAL_CURRENT first..last (inclusive) and uploads them.
void XPalSetColourRange(int16_t first, int16_t last, int16_t red, int16_t green, int16_t blue);
int16_t XPalIsColourRange(int16_t first, int16_t last, int16_t red, int16_t green, int16_t blue);

// ---------------------------------------------------------------- the globals
XPalette* XPalGetCurrent();
XPalette* XPalGetSource();
XPalette* XPalGetTarget();
XPalette* XPalGetCycle();
// Entries first..last (last >= first) of one global into another from the
// destination index on; the end must stay within 255 (check 7).
void XPalCurrentToSource(int16_t destinationIndex, int16_t first, int16_t last);
void XPalSourceToCurrent(int16_t destinationIndex, int16_t first, int16_t last);
void XPalCurrentToTarget(int16_t destinationIndex, int16_t first, int16_t last);
void XPalTargetToCurrent(int16_t destinationIndex, int16_t first, int16_t last);
void XPalTargetToSource(int16_t destinationIndex, int16_t first, int16_t last);
void XPalSourceToTarget(int16_t destinationIndex, int16_t first, int16_t last);
// The palette's range into the global at the same indices, and the tests.
void XPalSetSource(const XPalette* palette);
void XPalSetTarget(const XPalette* palette);
int16_t XPalIsSource(const XPalette* palette);
int16_t XPalIsTarget(const XPalette* palette);
void XPalFillSource(int16_t first, int16_t last, int16_t red, int16_t green, int16_t blue);
void XPalFillTarget(int16_t first, int16_t last, int16_t red, int16_t green, int16_t blue);
int16_t XPalIsSourceColour(int16_t first, int16_t last, int16_t red, int16_t green, int16_t blue);
int16_t XPalIsTargetColour(int16_t first, int16_t last, int16_t red, int16_t green, int16_t blue);
int16_t XPalSourceEqualsTarget();

// ---------------------------------------------------------------- cycling
// Nothing when cycling is on; else on, every range active at its low end.
void XPalCycleStart(XPalette* palette);
// Nothing when cycling is off; else off, every range inactive at its low
// end, and the current palette's entries of each range uploaded again.
void XPalCycleStop(XPalette* palette);
// The per-frame step at the view's frame counter (XViewGetFrame).
void XPalCycleStep();
// The step at view frame `frame`: every range of a listed palette with
// cycling on and a speed moves one entry when the frame is a multiple of
// its speed; XPAL_CYCLE is the current palette with every such range
// rotated to its position, uploaded from the lowest to the highest index
// of the ranges (through the shadow). The current palette never changes.
void XPalCycleStepAt(int32_t frame);
// Every listed palette with cycling on: ranges back to their low end and
// the current palette's entries of each range uploaded; cycling stays on.
void XPalCycleReset();
// Every listed palette: cycling off, ranges inactive (positions kept);
// then the whole current palette uploaded.
void XPalCycleStopAll();

// ---------------------------------------------------------------- fades
// XPAL_CURRENT entries first..last (inclusive) at step 1 to 256 of a fade:
// start + (end - start) x step / 256, truncated toward zero, per
// component; the kinds name the start and the end (source, target or the
// colour). Nothing is uploaded. Another kind or step fails check 7.
void XPalFadeStep(int16_t kind, int16_t first, int16_t last, int16_t step, int16_t red, int16_t green, int16_t blue);
