// Flight 2-D text: the text state (cursor, window, colours, wrap and
// erase-to-line-end flags, the selected flight font), the flight fonts'
// glyph layouts, the colour remap of logical text colours, the shared string
// buffer and the string operations, which hand each character to the glyph
// slot of the video driver (game/render/viddrv.h).
//
// Flight font files: fixed-size glyph records, record n for character 32 + n.
// Byte 0 of a record is the advance width, byte 1 the number of rows drawn,
// then the rows:
//   320x200  font 1 (large) 20 bytes, line height 9;  font 2 (small) 12 bytes,
//            line height 5; a row is 2 bytes, the first holding 8 pixels with
//            bit 7 leftmost (the second is not read).
//   640x480  font 1 (large) 170 bytes, line height 21; font 2 (small) 74
//            bytes, line height 9; a row is 8 bytes, the first four a
//            little-endian 32-bit value whose bit 31 is the leftmost pixel.
// Font 1 has lower-case glyphs; font 2 shows letters in upper case. A
// character whose record lies past the loaded font draws nothing and
// advances 0; a row count larger than the record holds is cut to it.
//
// Strings: byte 254 followed by a colour sets the foreground colour
// (remapped when 64 or more); bytes 1..15 set the foreground colour to
// themselves (so a newline byte is a colour code inside a string); 0 ends.
#pragma once

#include <array>
#include <cstdint>

struct FlightTextState {
    int16_t x = 0;
    int16_t y = 0;
    int16_t left = 0;  // text window; right and bottom exclusive
    int16_t top = 0;
    int16_t right = 320;
    int16_t bottom = 200;
    uint8_t foreground = 0;
    uint8_t background = 0;
    uint8_t shadowColour = 0;
    uint8_t shadow = 0;       // glyphs get a one-pixel shadow down and right
    uint8_t opaque = 1;       // a glyph's cell is filled with the background; 0 leaves it as it is
    uint16_t wrap = 0;        // a character reaching the right edge starts a new line first
    uint16_t clearToEol = 0;  // the rest of a line is erased before each new line
    uint8_t fontNumber = 0;   // 0, 1 or 2
    const uint8_t* font = nullptr;
    int32_t fontSize = 0;  // bytes of the font's data
    uint16_t recordSize = 0;
    uint8_t lineHeight = 0;
    uint8_t lowerCase = 0;  // the font has lower-case glyphs
};
extern FlightTextState FlightText;

// The loaded fonts: [0] font 1 (large), [1] font 2 (small). The flight's
// resource loader sets them (and calls SelectFlightFont again after moving
// them).
struct FlightFontData {
    const uint8_t* data = nullptr;
    int32_t size = 0;
};
extern FlightFontData FlightFonts[2];

// Entries 64..95: 44..63, 213, 213, 212, 211, 44, 45, 46, 47, 44, 45, 46, 47;
// every other entry is its own index.
extern const std::array<uint8_t, 256> FlightTextColourRemap;

constexpr int32_t kStrBufSize = 40;
extern char StrBuf[kStrBufSize];

void SetTextPos(int16_t x, int16_t y);
void SetTextWindow(int16_t left, int16_t top, int16_t right, int16_t bottom);
void SetTextColor(uint8_t colour);
void SetTextBackColor(uint8_t colour);
void SetTextShadowColor(uint8_t colour);
void SetTextWrap(uint16_t flag);
void SetTextClearToEol(uint16_t flag);
void SetTextOpaque(uint8_t flag);
// 1 or 2 selects that font and its metrics for the current display mode and
// records n; any other value only records n.
void SelectFlightFont(uint8_t n);

// The shared buffer keeps at most 39 characters and its terminator.
void StrBufSet(const char* s);
void StrBufAppend(const char* s);
void StrBufAppendChar(char c);

void DrawFlightText(const char* s);
// Cursor x = the window's middle minus half the width, never left of the
// window.
void DrawFlightTextCentred(const char* s);
// Cursor x = window right - width - 2 (0 when negative), never left of the
// window.
void DrawFlightTextRight(const char* s);
// The sum of the advances until 0 or a newline; bytes below 32 add nothing,
// 254 skips its colour byte.
int32_t FlightTextWidth(const char* s);

// The glyph slots of the two drivers.
void DrvGlyph8(uint8_t c);
void DrvGlyph32(uint8_t c);

// Puts the text position and colours, the loaded fonts and the string buffer back as the program starts (tests call it first).
void ResetFlightTextState();
