// The briefing map player: a mission's briefing replayed as a timed script
// of events over a map of flight-group icons that scrolls and zooms, with a
// title, a caption, animated highlights on flight groups and labels that
// type themselves out. It runs warped in the briefing room's wall screen
// (drawn off-screen and texture-mapped into a quadrilateral, driven by the
// room's own callbacks) or windowed on a node of the mission map screens
// (with its own title and caption bars, driven by its own callbacks). It
// owns the reading of the mission file's briefing section and the two
// loadout choices that the launch screen cycles and the flight takes.
//
// The mission file is read through the shared reader of game/sim/mission:
// the header, the flight groups (the player's craft kind taken from the
// player's group as ReadPlayerCraft takes it) and the briefing section. A
// file the reader refuses leaves the defaults (one empty group, the
// 200-frame empty script, empty strings) and is named on standard error.
//
// The script: BriefingBlock's 400 event words hold BriefingEvents (time,
// code, the code's arguments) in ascending time, ended by code 34 (the end
// of the words counts as code 34). Each step runs the events whose time is
// the clock, passes over those the clock has passed and stops at the first
// later one; then the clock advances. A quiet step (restart, seek, skip)
// moves the view at once, starts highlights and labels at age 80 and plays
// nothing; a live step (the script playing) scrolls and zooms to the
// targets, starts them at age 0 and plays their sounds. Events whose text,
// tag or group lies outside those read do nothing.
//
// Codes: 0 nothing; 1 page mark; 2 nothing (one argument); 3 title and
// caption cleared; 4 text n as the title; 5 text n as the caption (and the
// CD voice line number n); 6 view centre (x, y); 7 view scale (x, y); 8
// highlights cleared; 9..16 highlight slot code - 9 on group n; 17 labels
// cleared; 18..25 label slot code - 18: tag n at map (x, y) in colour ramp
// r; 26 and above nothing; 34 the end.
//
// Map coordinates: a flight group's map position is its waypoint 14 (shown
// while that waypoint is set); scale s draws s / 256 pixels a map unit
// (16 after every reset); grid lines lie every 256 map units.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/sim/mission.h"
#include "lib/platform/xbm.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xrect.h"

struct XActor;
struct XInputNode;
struct XResFile;

constexpr int16_t kBriefingEventWords = 400;
constexpr int16_t kBriefingEndCode = 34;
constexpr int16_t kBriefingDefaultLength = 200;
constexpr int16_t kBriefingSlots = 8;         // highlights, and labels
constexpr int16_t kBriefingQuietAge = 80;     // the age of slots started quietly
constexpr int16_t kBriefingDefaultScale = 16;
constexpr int16_t kBriefingMapWaypoint = 14;
// The map's own rectangle: the laid-out area, the windowed player's
// window, the area that picking works in.
constexpr int16_t kBriefingMapWidth = 292;
constexpr int16_t kBriefingMapHeight = 147;
// The painted background: 320 x 150.
constexpr int16_t kBriefingBackWidth = 320;
constexpr int16_t kBriefingBackHeight = 150;
// The windowed player's bars.
constexpr int16_t kBriefingTitleBar = 12;
constexpr int16_t kBriefingCaptionBar = 22;
// The mission map screens that show the combat map (133, 134) and the one
// of them without bar fills (133).
constexpr int16_t kBriefingResultsScreen = 133;
constexpr int16_t kBriefingResultsScreen2 = 134;
// Effects (game/sound/sndbank.h).
constexpr int16_t kBriefingHighlightSound = 13;
constexpr int16_t kBriefingHostileSound = 14;  // a highlight on a group of IFF kind 1
constexpr int16_t kBriefingTypingSound = 17;
constexpr int16_t kBriefingWarpedVolume = 48;
constexpr int16_t kBriefingWindowVolume = 70;

// The mission file's briefing block (810 bytes, 16-bit words).
struct BriefingBlock {
    int16_t length = 0;    // the script's frames; it restarts when the clock reaches it
    int16_t clock = 0;     // the frame the script runs next
    int16_t position = 0;  // the next event's word in `events`
    int16_t spare[2] = {};
    int16_t events[kBriefingEventWords] = {};
};
static_assert(sizeof(BriefingBlock) == BriefingBlockSize);

// One event as read from the block.
struct BriefingEvent {
    int16_t time = 0;
    int16_t code = 0;
    int16_t args[4] = {};
};

struct BriefingHighlight {
    int16_t active = 0;
    int16_t group = 0;
    int16_t age = 0;
};

struct BriefingLabel {
    int16_t active = 0;
    int16_t tag = 0;
    int16_t x = 0;  // map position
    int16_t y = 0;
    int16_t ramp = 0;  // colours 224 + 8 x ramp .. + 7
    int16_t age = 0;
};

// What the last script step did.
constexpr uint16_t kBriefingMoved = 0x01;
constexpr uint16_t kBriefingZoomed = 0x02;
constexpr uint16_t kBriefingPageMark = 0x04;
constexpr uint16_t kBriefingTitlesCleared = 0x08;
constexpr uint16_t kBriefingHighlightsCleared = 0x10;
constexpr uint16_t kBriefingLabelsCleared = 0x20;

// The player (one instance, BriefingMap).
struct BriefingMapState {
    int16_t running = 1;  // gates the windowed tick (pause)
    int16_t warped = 0;
    XQuad quad{};
    // The view.
    int16_t centreX = 0, centreY = 0, targetX = 0, targetY = 0;
    int16_t scaleX = kBriefingDefaultScale, scaleY = kBriefingDefaultScale;
    int16_t targetScaleX = kBriefingDefaultScale, targetScaleY = kBriefingDefaultScale;
    // The title and the caption: shown, and their text's number.
    int16_t titleShown = 0, title = 0;
    int16_t captionShown = 0, caption = 0;
    BriefingHighlight highlights[kBriefingSlots];
    BriefingLabel labels[kBriefingSlots];
    uint16_t stepFlags = 0;
    // The script and the mission as read.
    BriefingBlock block;
    MissionHeader header;
    FlightGroup groups[MaxFlightGroups];
    int16_t groupCount = 0;
    // The string buffers: zero-filled handles of memory type 0x1000, with
    // their terminators (0 while none are allocated).
    XHandle tags[BriefingTagCount] = {};
    XHandle texts[BriefingStringCount] = {};
    XHandle answers[BriefingAnswerCount] = {};
    // What RunBriefingMap loads and makes.
    XActor* icons[4] = {};  // green, red, blue, purple
    XActor* background = nullptr;
    XHandle backgroundCopy = 0;  // 320 x 150
    XBitmap offscreen{};         // warped: 320 x 200
    // The loadout's maxima (the choices are the flight's Loadout).
    int16_t warheadMax = 0;
    int16_t beamMax = 0;
};
extern BriefingMapState BriefingMap;

// ---------------------------------------------------------------- reading
// Running, the view reset, one empty group, the default script, the string
// buffers (allocated afresh), no title, caption, highlight or label.
void ResetBriefingMap();
// The current mission's file (BuildMissionPath) into the player: 1 when
// read; 0, with the defaults of ResetBriefingMap, when it cannot be opened
// or the reader refuses it (named on standard error). The career's player
// craft kind follows the player's groups.
int16_t ReadBriefingMission();
// Length 200, clock and position 0, spare words 2 and 0, the one event
// {9999, 34}; then RestartBriefingScript.
void SetDefaultBriefingScript();
// Starts the player on the node: warped with a quadrilateral (the caller's
// callbacks drive it), windowed without one (its own input and tick, input
// mode 3). Loads the icons and the background from "player.pqd" ("map.pqd"'s
// "cmbtmap2" on the screens 133 and 134), reads the mission and sets the
// loadout from the player's group. A missing file or image ends the game
// (FatalExit) naming them. 1.
int16_t RunBriefingMap(XInputNode* node, const XQuad* quad);
// Frees the background copy, the off-screen bitmap and the string buffers.
void EndBriefingMap();
// For the talking heads: ResetBriefingMap, ReadBriefingMission; the block.
// The string buffers stay until FreeBriefingTexts.
BriefingBlock* LoadBriefingForTalk();
void FreeBriefingTexts();
BriefingBlock* GetBriefingBlock();
// The flight-group area (48 records) and the groups read.
FlightGroup* GetBriefingGroups();
int16_t GetBriefingGroupCount();
// Tag, text or answer text n into `buffer` (cut to fit); "" outside the
// strings or without buffers.
void GetBriefingTag(int16_t n, char* buffer, size_t size);
void GetBriefingText(int16_t n, char* buffer, size_t size);
void GetTalkAnswerText(int16_t n, char* buffer, size_t size);

// ---------------------------------------------------------------- the script
// The arguments of an event code.
int16_t BriefingEventArgs(int16_t code);
// The event at word `at` of the block: false when it does not lie wholly
// inside the 400 words (the reader takes that as the end).
bool ReadBriefingEvent(const BriefingBlock& block, int16_t at, BriefingEvent& event);
// One step (quiet nonzero: a quiet step).
void RunBriefingEvents(int16_t quiet);
// A live step while the clock is below the length; at the length the
// script restarts.
void TickBriefingScript();
// View, slots and clock back to frame 0, then one quiet step.
void RestartBriefingScript();
// Steps (quiet or live) until the clock passes the frame, from the start
// when the frame lies behind; ends at the script's end. 0 (nothing done)
// for the frame length - 1.
int16_t SeekBriefingFrame(int16_t frame, int16_t quiet);
// On to the next page mark, move, zoom or new title after the clock.
void SkipToNextBriefingStop();
int16_t IsBriefingRunning();
void ToggleBriefingRunning();

// ---------------------------------------------------------------- the view
// The value moved towards the target by `step` without passing it.
int16_t ApproachValue(int16_t value, int16_t target, int16_t step);
// Once a frame: scales and centre towards their targets, slots aged.
void AnimateBriefingView();
// The screen point of a map point in the rectangle (the view centre at the
// rectangle's centre); divisions round toward zero.
void BriefingWorldToScreen(const XRect* rect, int16_t mapX, int16_t mapY, int16_t* screenX, int16_t* screenY);
// The shown group whose icon lies nearest (x, y) by the larger of the two
// distances, below 999 pixels, the earlier on ties; -1 for none.
int16_t PickBriefingGroup(const XRect* rect, int16_t x, int16_t y);

// ---------------------------------------------------------------- drawing
// The node's draw callback (drawn when asked to redraw).
int16_t BriefingMapDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw);
// The background copy, the windowed bars and texts, the grid and the icons
// in the area (the map's 292 x 147 rectangle placed on the canvas).
void DrawBriefingLayout(const XRect* area, const XRect* clip);
// The frame of the map area and the grid lines; icons centred on their
// groups' positions in the area.
void DrawBriefingGrid(const XRect* area, const XRect* mapArea);
void DrawBriefingIcons(const XRect* area);
void DrawGroupTag(int16_t slot, const XRect* area);
// A label of `age` frames at (x, y) in font slot `slot`, colour ramp `ramp`.
void DrawTypedText(const char* text, int16_t slot, int16_t x, int16_t y, int16_t age, int16_t ramp);
// Wrapped lines of 10 pixels in the rectangle: "$" breaks a line, "[" and
// "]" mark highlights, a line that starts with ">" is centred in colour 14.
void DrawBriefingTitleText(const XRect* rect, const char* text);
// Fills the background with its colour (user word A of the background
// actor) and draws the background actor into it; the copy keeps it.
void PaintBriefingBackground();
// Windowed: picking while pressed; the step of a frame while running.
int16_t BriefingMapInput(XInputNode* node, const XRect* rect, const XRect* clip, uint16_t key, int16_t first,
                         int16_t second, int16_t x, int16_t y);
int16_t BriefingMapTick(XInputNode* node, int32_t frame);

// ---------------------------------------------------------------- the loadout
// The choices (0: none; the flight's Loadout bytes). Next adds 1 and wraps
// to 1 past the maximum; previous takes 1 and wraps to the maximum below 1.
uint8_t GetWarheadChoice();
void NextWarheadChoice();
void PrevWarheadChoice();
uint8_t GetBeamChoice();
void NextBeamChoice();
void PrevBeamChoice();
// The loadout from the player's first group: the choices its bytes, the
// beam maximum its beam byte, the warhead maximum 4 in tours 0..3, else 6,
// raised to the warhead byte (at least 6) when that is higher. Without a
// player's group the choices are 0 and the maxima stay.
void SetBriefingLoadout();

// 1 for IFF kinds 0 and 4, and for 2, 3 and 5 whose name slot starts with
// "1"; else 0.
int16_t IsFriendlyIff(int16_t kind);
// The player's side: 1 for the IFFs 0..5 that IsFriendlyIff refuses (the
// player flies IFF 1), else 0.
int16_t IsPlayerSideIff(int16_t iff);
// The kind a group of a flight IFF is drawn as on the maps: 0 and 1
// exchanged, the others as they are.
uint8_t SideKind(uint8_t iff);

// The screens' resource files and resources, which the screens cannot do
// without: a file opened (OpenResourceFile), or the end of the game
// (FatalExit) naming it; the end of the game naming a file, or a resource
// of a file.
XResFile* OpenScreenResourceFile(const char* name);
[[noreturn]] void ScreenFileMissing(const char* file);
[[noreturn]] void ScreenResourceMissing(const char* file, const char* type, const char* name);

// Nothing allocated or loaded, as the program starts (tests call it first).
void ResetBriefingMapState();
