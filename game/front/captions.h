// Timed captions over cut-scenes and other screens, from a built-in table.
//
// A caption record names a screen, a game text file and frames [first,
// end) of the screen's view; its text is string (k - b) of group 1 of its
// file, k the record's index and b 0, 108 or 156 for files 0, 1 and 2. The
// records of one screen follow each other; a screen shows only the first
// run of records with its id.
//
// Styles: 0 and 1 are titles, centred, fading in and out through colours 16
// to 31 (style 1 twice as fast); 2 and 3 the lines of two speakers, centred
// in colours 13 and 3; 4 and 5 the same colours at the x offset itself.
// Styles 2 and up show only while the captions option is on or the sound
// engine runs without its second driver. At most 3 captions show at once.
//
// Two custom actors carry the captions: the lower (layer -10000, drawn
// last) saves the screen under the captions into a 12,800-byte background
// and draws them; the upper (layer 10000, drawn first) puts last frame's
// area back. The background exists only on screens that do not erase the
// whole screen every frame; an area of more than 12,800 pixels is not
// saved, and the view is asked to redraw whole instead when it goes.
#pragma once

#include <cstdint>

#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"

struct XActor;

struct CaptionRecord {
    int16_t screen;
    int16_t file;
    int16_t firstFrame;
    int16_t endFrame;  // exclusive
    int16_t xOffset;
    int16_t y;
    uint8_t style;
};

constexpr int16_t kCaptionRecords = 216;
// The first record of each file's captions (its string 0), and the end.
constexpr int16_t kCaptionFileBase[4] = {0, 108, 156, kCaptionRecords};
// The built-in table: 216 records and an end record of -1 in every field.
extern const CaptionRecord kCaptionTable[kCaptionRecords + 1];

constexpr int16_t kMaxShownCaptions = 3;
constexpr int32_t kCaptionBackgroundBytes = 12800;

struct ShownCaption {
    int16_t file = 0;
    int16_t index = 0;  // string of the file's group 1
    int16_t width = 0;
    int16_t height = 0;
    int16_t x = 0;
    int16_t y = 0;
    int16_t colour = 0;
};

// The caption state of the current screen.
struct ScreenCaptionState {
    int16_t first = -1;  // the screen's run of records, [first, end); -1 none
    int16_t end = -1;
    int16_t shown = 0;
    ShownCaption captions[kMaxShownCaptions];
    XRect area{};      // this frame's
    XRect lastArea{};  // last frame's
    bool areaSaved = false;      // this frame's area went into the background
    bool lastAreaSaved = false;
    XHandle background = 0;  // kCaptionBackgroundBytes, 0 none
    XActor* upper = nullptr;
    XActor* lower = nullptr;
};

// Finds the screen's records, makes the background (when the view keeps
// its screen between frames) and the two actors.
void StartScreenCaptions(int16_t screen);
// Frees the background (the actors go with the view).
void StopScreenCaptions(int16_t screen);
// Tick of the lower actor: the captions of frame `frame`.
void UpdateScreenCaptions(XActor* actor, int32_t frame);
// Draw callback of both actors.
int16_t DrawScreenCaptions(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                           int16_t redraw);

const ScreenCaptionState& GetScreenCaptionState();
// For tests: the table the captions are read from (null: the built-in one),
// ended by a record whose screen is -1.
void SetCaptionTable(const CaptionRecord* table);

// No captions, as the program starts (tests call it first).
void ResetCaptionState();
