// XFONT: bitmap fonts in six numbered slots and the drawing of text into
// the canvas.
//
// One font is selected for all measuring and drawing; a text colour, a text
// cursor and a line origin persist between calls. Glyphs are one bit per
// pixel, drawn in the drawing colour where their bits are set (XBlitText,
// lib/present/xblittext.h); a font may add a drop shadow in its shadow
// colour to the right of and below every ink pixel.
//
// Strings are bytes: 0 ends a string, 1 switches the drawing colour back to
// the text colour and 2 to the font's alternate colour; a byte outside the
// font (first <= k <= first + count - 1) neither draws nor takes room. The
// width measure treats bytes 1 and 2 as characters when the font holds
// them; the drawing never does.
//
// FONT resource (little-endian; tools/lib/font.h writes it):
//   0   2  first character code f
//   2   2  character count n
//   4   2  cell width in bits c, a multiple of 8 (each glyph row is c / 8 bytes)
//   6   2  height h in rows, at most 22
//   8   4  two reserved words
//   12  n  the characters' widths in pixels, none above c
//   12+n   n glyphs of h rows of c / 8 bytes, most significant bit leftmost
// XFontLoad reads no byte past the resource and loads nothing (answers 0,
// the slot stays empty) for a count of 0, a cell width of 0 or not a
// multiple of 8, a height of 0, a width above the cell width, characters
// past code 255, glyphs of more than 65535 bytes or a resource too short
// for its tables; a height of 23 or more fails check 7.
//
// Advances: drawing inside the clip moves the cursor by width + character
// spacing per character (the spacing after the last one too); a string
// wholly outside the clip moves it by its measured width (no spacing after
// the last character, one more pixel with the shadow on).
//
// Clipped drawing of a string that crosses the clip's edge goes through a
// transparent temporary bitmap in the canvas's scratch memory, so that
// pixels of value 0 (text in colour 0) do not show there. When the scratch
// memory cannot hold the whole temporary, the string is drawn in pieces
// that it can hold, with the same pixels; without scratch memory nothing is
// drawn (as when the string lies outside the clip).
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"

constexpr uint32_t XFONT_TYPE_FONT = 0x464F4E54;  // "FONT"
constexpr int16_t XFONT_SLOTS = 6;
constexpr uint16_t XFONT_MAX_HEIGHT = 22;
constexpr uint8_t XFONT_END = 0;
constexpr uint8_t XFONT_TEXT_COLOUR = 1;  // the drawing colour back to the text colour
constexpr uint8_t XFONT_ALT_COLOUR = 2;   // the drawing colour to the font's alternate colour

// A font (a small block of the pointer pool).
struct XFont {
    uint32_t zero;
    uint16_t first;          // default 32
    uint16_t count;          // default 0
    int16_t charSpacing;     // pixels after each character, default 1
    int16_t lineSpacing;     // for callers laying out lines, default 1
    uint16_t cellWidth;      // in bits
    uint16_t height;         // rows
    uint16_t reserved1;
    uint16_t bytesPerGlyph;  // height x cell width / 8
    int16_t altColour;       // default 2
    int16_t shadowColour;    // default 16
    int16_t shadow;          // 1: drop shadow on; default 0
    uint16_t reserved2;
    XHandle widths;          // count bytes
    XHandle glyphs;          // count x bytesPerGlyph bytes
};

// ---------------------------------------------------------------- module and slots
// Empties the slots, selects none, text colour 15, cursor 0, 0; check 12
// when started.
void XFontInit();
// Frees every slot's font (each must be a live small block: check 9 at
// every check level) and stops the module.
void XFontShutdown();
// For tests: forgets the module's state without freeing anything.
void XFontReset();

// A new font with the defaults in the slot; none when no record can be had.
// Check 7 for a slot outside 0 to 5, 11 when the slot holds a font.
XFont* XFontCreate(int16_t slot);
void XFontSetDefaults(XFont* font);
void XFontAssignSlot(int16_t slot, XFont* font);
// Frees the slot's font and empties the slot (nothing for an empty slot).
// A freed selected font leaves no font selected.
void XFontFreeSlot(int16_t slot);
// The width table, the glyphs and the record.
void XFontFree(XFont* font);
// Loads the FONT resource of that name into the slot: 1, or 0 when it is
// missing, refused or no record can be had. Check 8 for no name, 11 when
// the slot holds a font, 3 when the tables cannot be read into memory.
int16_t XFontLoad(const char* name, int16_t slot);
// The slot's font, or none (check 7 outside 0 to 5).
XFont* XFontGetSlot(int16_t slot);

// ---------------------------------------------------------------- per-slot settings
// A slot without font fails check 9.
int16_t XFontGetHeight(int16_t slot);
void XFontSetSpacing(int16_t slot, int16_t charSpacing, int16_t lineSpacing);
void XFontGetSpacing(int16_t slot, int16_t* charSpacing, int16_t* lineSpacing);
void XFontShadowOn(int16_t slot);
void XFontShadowOff(int16_t slot);
int16_t XFontGetShadow(int16_t slot);
int16_t XFontSetShadowColour(int16_t slot, int16_t colour);  // the old one
int16_t XFontGetShadowColour(int16_t slot);
int16_t XFontSetAltColour(int16_t slot, int16_t colour);  // the old one
int16_t XFontGetAltColour(int16_t slot);

// ---------------------------------------------------------------- selection, colour, cursor
// Selects the slot's font (check 9 when empty) and answers the slot
// selected before (-1: none).
int16_t XFontSelect(int16_t slot);
int16_t XFontGetSelected();
int16_t XFontSetColour(int16_t colour);  // the old one
int16_t XFontGetColour();
// The cursor and the line origin.
void XFontSetCursor(int16_t x, int16_t y);
void XFontGetCursor(int16_t* x, int16_t* y);
void XFontMoveCursor(int16_t dx, int16_t dy);
// x back to the line origin's, y moved by dy.
void XFontNewLine(int16_t dy);
void XFontHomeCursor();

// ---------------------------------------------------------------- measuring
// In the selected font; 0 with none selected. Check 8 for no string.
uint16_t XFontStringWidth(const char* text);
// 0, 0, width, height (+ 1 with the shadow on); empty with no font selected.
void XFontStringRect(const char* text, XRect* out);
// Places the string's rectangle in rect by XRectAlign (per axis 0 start, 1
// centre, 2 end) and moves the cursor, not the line origin, to its corner.
void XFontAlignCursor(const char* text, const XRect* rect, int16_t horizontal, int16_t vertical);

// ---------------------------------------------------------------- drawing
// At the cursor without clipping (the caller keeps the string inside the
// canvas; nothing is written outside the active bitmap); the cursor moves.
void XFontRenderString(const char* text);
// At the cursor, clipped to the canvas's drawing clip: 1 when something
// was drawn.
int16_t XFontDrawString(const char* text);
// Selects the slot, sets the colour, centres the string in rect, draws.
int16_t XFontDrawInRect(const char* text, const XRect* rect, int16_t slot, int16_t colour);
// Selects the slot, sets the colour, moves the cursor (not the line
// origin) to x, y and draws clipped.
int16_t XFontDrawAt(const char* text, int16_t x, int16_t y, int16_t slot, int16_t colour);
// Aligns in rect with the current font and colour and draws clipped.
int16_t XFontDrawAligned(const char* text, const XRect* rect, int16_t horizontal, int16_t vertical);
// The one-character string, clipped.
int16_t XFontDrawChar(char character);
