// The tactical map: a full-screen page showing the battle area from a
// camera above the followed object, every craft, projectile and static
// object as an icon with its ground line and label, the player's craft and
// the target boxed, side filters, and target-selection keys.
//
// Icon files, in the panel image-list format (RLE images back to back, each
// ended by 0xFF): "RESOURCE\mapicons.ico" for 320-wide screens (4 blocks of
// 66 icons) and "RESOURCE\icons640.ico" for 640x480 (4 blocks of 64). Block
// 0 is for side 0, block 1 for side 3 and above (not 4), block 2 for sides
// 1 and 4, block 3 for side 2. They are loaded into the shared image table
// from index 0, over the cockpit panel's images.
#pragma once

#include <cstdint>

#include "game/render/fixmath.h"

constexpr uint16_t kMapTypeCount = 106;  // object types with an icon of their own
constexpr uint8_t kMapDefaultIcon = 19;  // the icon of the types above
constexpr uint16_t kMapIconBlocks = 4;
constexpr uint16_t kMapIcons320 = 66;
constexpr uint16_t kMapIcons640 = 64;
constexpr uint16_t kMapAnimationSteps = 118;
constexpr int32_t kMapFarDistance = 262144;  // the start
constexpr int32_t kMapNearDistance = 65536;
constexpr Angle16 kMapStraightDown = 0x7FFF;

// 1 once the map's images and data are loaded.
extern uint8_t TacMapLoaded;

// The map's camera and display state. The filters are kept between
// openings: [0] hides the labels of side 0, [1] of sides 1 and 4, [2] of
// the others, [3] the ground lines.
struct TacMapState {
    uint8_t filters[4] = {};
    uint16_t followed = 0xFFFF;  // the object the camera follows
    Angle16 heading = 0;
    Angle16 pitch = kMapStraightDown;  // the pitch the animation ends at
    Angle16 shownPitch = kMapStraightDown;
    int32_t distance = kMapFarDistance;
    int32_t fromDistance = kMapFarDistance;
    int32_t toDistance = kMapFarDistance;
    uint16_t step = kMapAnimationSteps;  // below kMapAnimationSteps while animating
};
extern TacMapState TacMap;

// The icon files.
const char* MapIconFile(bool wide);
uint16_t MapIconsPerBlock(bool wide);
// The icon of an object type within its block, and an icon's size.
uint8_t MapIconOf(uint16_t objectType, bool wide);
uint8_t MapIconWidth(uint8_t icon, bool wide);
uint8_t MapIconHeight(uint8_t icon, bool wide);
// The block of a side.
uint16_t MapIconBlock(uint8_t iff);

// The map page: runs its own loop until a key leaves it. Returns -1 for the
// previous page (Left), 1 for the next page (Right) and 0 to leave the pages
// (Esc, 'M', 'm', 'Q', 'q', F1); the frame's key word is left at 'm'.
int16_t RunTacticalMap();

// The map's steps, as RunTacticalMap takes them: Begin loads the icons,
// keeps the flight's viewport and sets the map view up with the camera on
// the player; each frame draws into `buffer` (the screen's size; its map
// view rows are shown with BlitViewToScreen or BlitViewDelta); End gives the
// flight its viewport back, the draw target to the screen, and the next
// view switch repaints the cockpit.
void BeginTacticalMap();
void DrawTacticalMapFrame(uint8_t* buffer);
void EndTacticalMap();

// Shared image `index` with its top left corner at (x, y) of the draw
// target, colour 0 clear.
void DrawMapIcon(uint16_t index, int32_t x, int32_t y);

// Draws object `id` into the map view: icon, ground line, label and
// distance from `followed`. `labelCount`: 0 no label (unless the object is
// followed or the target), 1 a plain label, n > 1 the label with "(n)".
void DrawMapObject(uint16_t id, uint16_t followed, uint8_t labelCount);
// The camera `distance` units back from object `id` along its viewing axis,
// at the map's heading and shown pitch.
void PlaceMapCamera(uint16_t id, int32_t distance);
// True when no lower craft slot belongs to the same flight group; also for
// 0xFFFF, the player's slot and slots 32 and above.
bool IsFirstOfFlightGroup(uint16_t slot);
// The bottom legend (the three filters and their states) and the camera
// mode at the top left (0 following the player, 1 the target, 2 another).
void DrawMapLegend(uint16_t mode);
// The pitch shown at animation step `step` on the way from straight down
// to `target`.
Angle16 MapAnimationPitch(uint16_t step, Angle16 target);

// Not loaded, filters clear, as at program start (tests call it first).
void ResetTacMapState();
