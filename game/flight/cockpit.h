// The cockpit of the player's craft: its layout file, the view banks that
// hold each view's panel picture, window mask and panel colours, the panel
// image list, and the switch between views (panel, palette, 3D window,
// cockpit row mask and projection offset). Also the coordinate scale and
// the fixed-digit number printer of the instruments (instruments.h).
//
// Files lie in CockpitFolder ("CP320\" or "CP640\"):
//   <craft type's model name>.INT   the layout, 1,589 bytes (below)
//   <view name>.PQD                 a view bank: three resources back to
//                                   back, each a 16-byte entry header (type,
//                                   8-character name, u32 size) and its
//                                   data: the panel picture (an RLE sprite
//                                   of the video drivers), the window mask,
//                                   a palette ("PLTT": 2 bytes, then 64 RGB
//                                   triplets for entries 0..63, 8-bit)
//   <panel name>.PNL                the panel's images, RLE sprites each
//                                   ended by 0xFF, back to back
//
// Layout file (little-endian): 28 views of 36 bytes (kind; name, 9 bytes
// NUL-padded; u16 x, y, width, height of the 3D window; i16 vertical offset
// of the projection centre; caption, 16 bytes), 95 indicators of 6 bytes
// (u16 x, y; image base, or the digit count of a number; colour), the
// panel name (9 bytes), image counts A and B.
//
// View kinds: 0 no view; 1 the view has its own bank, loaded with the
// cockpit; 128 + n shows view n (images and window); 192 + n shows view n's
// images mirrored left to right in this view's window; n of 28 or more
// counts as no view; any other value shows the view's own bank, read each
// time it is shown. View 18 has no panel: the 3D scene takes the whole view
// area.
//
// Window masks, one record per window row: a signed start byte (negative:
// the row begins covered) and run lengths, alternately open and covered,
// until they reach the window width. A byte 1..255 is a run; 0 and n is
// 256 + n; on 640-wide screens 0 and 255 is 511 and 0, 0, m is 512 + m.
#pragma once

#include <cstdint>

#include "game/flight/flightglobals.h"

constexpr uint16_t kCockpitViews = 28;
constexpr uint16_t kCockpitIndicators = 95;
constexpr int32_t kCockpitViewBytes = 36;
constexpr int32_t kCockpitIndicatorBytes = 6;
constexpr int32_t kCockpitIndicatorsAt = kCockpitViews * kCockpitViewBytes;                            // 1008
constexpr int32_t kCockpitPanelNameAt = kCockpitIndicatorsAt + kCockpitIndicators * kCockpitIndicatorBytes;  // 1578
constexpr int32_t kCockpitNameBytes = 9;
constexpr int32_t kCockpitCaptionBytes = 16;
constexpr int32_t kCockpitLayoutBytes = kCockpitPanelNameAt + kCockpitNameBytes + 2;  // 1589
// The shared image table from this index on belongs to the film viewer's
// camera panel: a layout's images must end before it.
constexpr uint16_t kCockpitImageLimit = 227;

constexpr uint8_t kViewKindOwnBank = 1;
constexpr uint8_t kViewKindShows = 128;
constexpr uint8_t kViewKindMirrors = 192;
constexpr uint16_t kNoPanelView = 18;
constexpr uint16_t kCaptionView = 17;
constexpr uint16_t kCaptionSlot = 33;
constexpr uint8_t kPanelTransparent = 253;
constexpr uint16_t kNoSourceView = 0xFFFF;
constexpr uint8_t kPlayerPanel = 0;
constexpr uint8_t kNoPanel = 255;

struct CockpitViewDef {
    uint8_t kind = 0;
    char name[kCockpitNameBytes] = {};  // at most 8 characters, terminated
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t verticalOffset = 0;
    char caption[kCockpitCaptionBytes] = {};  // at most 15 characters, terminated
};

struct CockpitIndicator {
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t imageBase = 0;
    uint8_t colour = 0;
};

struct CockpitLayout {
    CockpitViewDef views[kCockpitViews];
    CockpitIndicator indicators[kCockpitIndicators];
    char panelName[kCockpitNameBytes] = {};
    uint8_t countA = 0;
    uint8_t countB = 0;
};

// The layout of the player's cockpit.
extern CockpitLayout PlayerCockpit;

// 1 once the player's cockpit is loaded for this flight.
extern uint8_t PlayerCockpitLoaded;

// The view state: the view shown (255 before the first selection, with a
// copy beside it), the view whose panel is on the screen (0xFFFF: none, the
// next switch repaints), whether it is shown mirrored, and the panel whose
// images are in the shared image table (255 none) against the one wanted.
// Views 0..7 and their raised versions 8..15 look out of the cockpit, 16 up,
// 18 is the view without a panel, 19 the second forward view, 20 the target
// camera.
struct CockpitViewRecord {
    uint8_t current = 255;
    uint8_t currentCopy = 255;
    uint16_t shown = kNoSourceView;
    uint8_t mirrored = 0;
    uint8_t loadedPanel = kNoPanel;
    uint8_t wantedPanel = kPlayerPanel;
};
extern CockpitViewRecord CockpitView;

// Where LoadViewBank reads the next resource, and the end of that memory.
extern uint8_t* CockpitLoadPosition;
extern uint8_t* CockpitLoadEnd;

// The layout from a file's bytes: false when it is short, a window does not
// fit the view area (or its full row mask the row-mask buffer), or A + B
// passes kCockpitImageLimit. Names and captions are cut and terminated.
// `viewWidth`, `viewHeight`, `maskBytes`: the screen's view area and the
// room of the row-mask buffer.
bool DecodeCockpitLayout(const uint8_t* bytes, int32_t size, int32_t viewWidth, int32_t viewHeight,
                         int32_t maskBytes, CockpitLayout& out);

// The view a kind refers to (128 + n, 192 + n), or v itself; kCockpitViews
// when the kind names no view.
uint16_t CockpitKindSource(uint8_t kind, uint16_t v);

// Loads the cockpit of the player's craft type: its layout and the banks of
// its views; the player's panel is wanted. A missing or bad file ends the
// flight through fatal text 1 with its name.
void LoadPlayerCockpit();
// Reads basePath + ".INT" into PlayerCockpit.
void LoadCockpitLayout(const char* basePath);
// Allocates and reads the bank of every view of kind 1 (a bank whose memory
// cannot be had is read into the scratch buffer each time it is shown).
void LoadCockpitViewBanks();
// Reads `count` resources of CockpitFolder + viewName + ".PQD" from
// CockpitLoadPosition on; their data addresses go to `pointers`.
void LoadViewBank(const char* viewName, const uint8_t** pointers, int32_t count);
// The same, with each resource's size in `sizes` (the palette's without its
// first 2 bytes). A resource that passes the file or the memory, or a
// palette below 194 bytes, ends the flight through fatal text 1.
void LoadViewBankSized(const char* viewName, const uint8_t** pointers, int32_t* sizes, int32_t count);
// The bank of view v as it is shown: the bank loaded with the cockpit, or
// one read into the scratch memory now (valid until the scratch memory is
// used again); no resources when there is neither.
CockpitViewBankRecord ViewBankForShowing(uint16_t v);
// Unlocks and frees the view banks and unlocks the panel images (the panel
// counts as not loaded). The flight's release calls it before freeing its
// handles.
void ReleaseCockpitMemory();

// Forgets the view, the panel on the screen and the loaded panel, selects
// view v and sets the message area up again.
void ResetCockpitView(uint16_t v = 0);
// 0 when view v does not exist (nothing changes); else 1, and a view that
// was not current becomes current and is shown (unless a film plays back).
uint16_t SelectCockpitView(uint16_t v);
// Shows view v: its panel, colours, window, row mask and projection offset;
// the instruments are drawn again.
void SwitchCockpitView(uint16_t v);
// Clears the view area and gives the 3D scene all of it (view 18).
void ShowViewWithoutPanel();

// Write the cockpit row mask (game/render/spanfill.h) into `out` (`room`
// bytes): from a window mask image of `imageBytes` bytes, or every row open.
// A run past the width ends its row; rows the image does not give are
// covered. The bytes written.
int32_t BuildCockpitMask(const uint8_t* image, int32_t imageBytes, int32_t width, int32_t rows, bool mirrored,
                         uint8_t* out, int32_t room);
int32_t BuildFullMask(int32_t width, int32_t rows, uint8_t* out, int32_t room);

// v in mode 13h, v + v / 2 in the other modes.
int16_t ScaleCoordinate(int16_t v);
// Prints value at the text cursor in `digits` positions (at most 5), the
// last `forced` of them always as digits; leading zero positions above are
// blanks and a quotient above 9 prints 9. 0xFFFF prints unlit zeros: in the
// dim colour 64, over the cells as they are.
void DrawNumber(uint16_t value, uint16_t digits, uint16_t forced);

// Loads `count` images of the image list at `path` into the shared image
// table from index `first`, in the panel images' memory from its start
// (locked for the flight). The panel counts as not loaded until its own
// images are read again.
void LoadSharedImages(const char* path, uint16_t count, uint16_t first = 0);

// The row-mask buffer (the work buffer from FlightViewport.rowMaskOffset)
// and its room; null without one.
uint8_t* CockpitRowMaskBuffer(int32_t& room);
// The scratch memory a bank without a handle is read into: the work buffer
// up to the row-mask buffer, so that a mask built from it never overlaps.
void CockpitScratchMemory(uint8_t*& start, uint8_t*& end);

// Puts the cockpit state back as the program starts (tests call it first).
void ResetCockpitState();
