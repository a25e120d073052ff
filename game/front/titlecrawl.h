// The title crawl (state 8), between the opening logo and the first video
// scene: after a short logo animation over a star field, the 18 lines of
// the title text rise from the bottom of the screen in perspective,
// shrinking and slowing down until they stop, and fade. The first video
// scene's stream is queued meanwhile.
//
// RESOURCE\TITLE.PQD holds TEXT "title" (group 0, one string a line), FONT
// "helv-20" (loaded into font slot 2 the first time and kept), DELT
// "along" (the opening picture, until view frame 38), "vaskelor" (the logo,
// at (30, 32)) and "stars", and PLTT "title".
//
// Each line's text is drawn once into an off-screen 320 x 200 bitmap, into
// the 20 rows from 20 x (line mod 10); the screen shows it row by row as
// silhouette spans, each row as wide as the screen row's perspective
// allows, rows dropping out in a scattered order as the line rises.
#pragma once

#include <cstdint>

#include "game/front/shell.h"
#include "lib/platform/xbm.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"

struct XActor;

constexpr int16_t kCrawlLineCount = 18;
constexpr int16_t kCrawlLineRows = 20;
// The crawl's frame counter at its end.
constexpr int16_t kCrawlEndFrame = 690;
constexpr ScreenId kCrawlGoOn = 10;
constexpr ScreenId kCrawlSkip = 100;

// The threshold of each source row of a line: the row is drawn while it is
// not above the line's key, 2 x (its top - 40).
extern const int16_t CrawlRowDrops[kCrawlLineRows];

// One line of the crawl.
struct CrawlLine {
    int16_t y;             // the screen row of its top
    int16_t accumulator;   // sub-rows, 0..4095
    int16_t rowsPerFrame;  // whole rows it rises a frame
    int16_t speed;         // sub-rows it rises a frame, 0..4095
    int16_t active;        // moving and drawn
    int16_t drawn;         // its text is in the off-screen bitmap
    int16_t sourceRow;     // its first row in the bitmap
};

struct TitleCrawlState {
    CrawlLine lines[kCrawlLineCount] = {};
    int16_t frame = 0;  // the crawl's frame counter
    int16_t fade = 0;   // taken off the lines' colours
    int16_t logoStep = 12;
    int16_t logoAccumulator = 0;
    XBitmap bitmap = {};  // the lines' text
    XHandle text = 0;     // TEXT "title"
};

// The screen: the next state, 10 at the end or on Space or the first
// button, 100 on Enter or the second button. A missing TITLE.PQD or one of
// its resources is named on standard error and the crawl gives 10 at once.
ScreenId RunTitleCrawl(ShellRecord* shell);

// The frame hook: the skip keys and the end, the viewport at frame 100, the
// fade from frame 620, the lines stopped at 689, the counter (which jumps
// from 40 to 64 below machine class 2).
void OnTitleCrawlTick(int32_t frame);
// Tick of the lines' text actor: the lines set up on view frame 0.
void OnCrawlLineSetUp(XActor* actor, int32_t frame);
// Draw of the lines' text actor: the text of each line coming into view
// (its top below row 201) drawn once into the bitmap.
int16_t DrawCrawlText(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw);
// Tick of the perspective actor: every active line moved.
void OnCrawlLineMove(XActor* actor, int32_t frame);
// Draw of the perspective actor: every active line (DrawCrawlLine).
int16_t DrawCrawlPerspective(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                             int16_t redraw);
// Ticks of the logo: shown at frame 39 at scale 460 and shrinking ever
// slower until frame 99, its palette entries 81..96 faded to black from
// frame 84 and hidden at 100; the plain one (below machine class 2) is not
// scaled and its fade runs in one show.
void OnCrawlLogoTick(XActor* actor, int32_t frame);
void OnCrawlPlainLogoTick(XActor* actor, int32_t frame);
// Tick of the stars: a fade through black at frame 38, shown from 39.
void OnCrawlStarTick(XActor* actor, int32_t frame);

// Line i as it starts: 300 + 28 i rows down (260 + 28 i on a slow machine),
// rising one row a frame.
CrawlLine CrawlLineAtStart(int16_t index, bool slowMachine);
// One frame of a line: it rises, and once on the screen slows down evenly
// until it stops (inactive).
void MoveCrawlLine(CrawlLine* line);
// The line's rows onto the active canvas from the bitmap's pixels (rows of
// 320 bytes): each kept row at the next screen row from the line's top,
// below row 200 only, as wide as 320 - 2 x (200 - row) and centred, every
// set source pixel in colour max(96, (row - 40) / 2 + 96 - fade). Nothing
// for an inactive line.
void DrawCrawlLine(const CrawlLine& line, const uint8_t* bitmap, int16_t fade);
// The source step of a row `width` pixels wide (1..320): 320 / width - 1
// whole bytes and (320 mod width) x 65536 / width of a byte; 0 and 0
// otherwise.
void GetCrawlWidthStep(int16_t width, int16_t* step, uint16_t* fraction);

const TitleCrawlState& GetTitleCrawlState();
// Nothing running (tests call it first).
void ResetTitleCrawlState();
