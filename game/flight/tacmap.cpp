/*
 * Runs the tactical map, an overhead view of the battle that takes over the flight's viewport
 * until a leaving key is pressed. RunTacticalMap first calls BeginTacticalMap, which loads the
 * icon images, saves the flight viewport and puts TacMap at the far distance looking straight
 * down. Each frame then steps the zoom and pitch animation and renders backdrop, stars and objects
 * into one of two screen-sized buffers in turn. It blits that buffer, draws the legend and the
 * target readout, and hands one key to HandleMapKey. Keys change the shared TacMap state or the
 * current target; EndTacticalMap puts the saved viewport back.
 */
#include "game/flight/tacmap.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/flight/cockpit.h"
#include "game/flight/cockpitkeys.h"
#include "game/flight/controls.h"
#include "game/flight/flightfile.h"
#include "game/flight/flightglobals.h"
#include "game/flight/flightinput.h"
#include "game/flight/missionflight.h"
#include "game/flight/strings.h"
#include "game/flight/targetview.h"
#include "game/render/backdrop.h"
#include "game/render/camera.h"
#include "game/render/frame.h"
#include "game/render/ftext.h"
#include "game/render/spanedge.h"
#include "game/render/spanfill.h"
#include "game/render/trig.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/ai.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "lib/platform/xtimer.h"
#include "pc/pc.h"

// Set to 1 by LoadMapIcons and cleared by ResetTacMapState.
uint8_t TacMapLoaded = 0;
// Shared map state: written by BeginTacticalMap and the keys, read by the camera placement and
// drawing code each frame.
TacMapState TacMap;

namespace {

// Icon by object type 0..105 and icon sizes, 640x480 (64 icons a block).
constexpr uint8_t kIcon640[kMapTypeCount] = {
    0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 0,
    28, 29, 30, 31, 0, 32, 33, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 0, 48, 49, 50, 51, 52, 53,
    53, 53, 53, 53, 53, 63, 61, 62, 54, 55, 55, 55, 55, 55, 56, 57, 58, 60, 60, 59, 59, 59, 60, 60, 58, 61, 61, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 61, 61, 61, 61, 61, 61};
// Pixel sizes of each 640-wide icon, indexed by the icon number that kIcon640 gives; DrawMapObject
// centres the icon with them and places the box, label and distance around it.
constexpr uint8_t kIconWidth640[64] = {
    8, 8, 7, 11, 8, 8, 11, 7, 10, 11, 7, 7, 8, 11, 11, 11, 7, 7, 6, 8, 8, 4, 5, 6, 9, 4, 9, 6, 10, 9, 9, 9, 10, 9, 7,
    7, 5, 9, 7, 6, 7, 7, 8, 9, 7, 7, 9, 11, 10, 6, 9, 7, 6, 14, 17, 9, 9, 9, 6, 6, 7, 7, 7, 14};
constexpr uint8_t kIconHeight640[64] = {
    12, 13, 10, 10, 9, 9, 10, 11, 10, 10, 13, 11, 10, 9, 9, 11, 14, 13, 11, 13, 13, 6, 8, 11, 9, 9, 9, 8, 15, 12, 13,
    16, 11, 12, 15, 15, 17, 17, 18, 16, 17, 17, 17, 20, 17, 15, 17, 21, 7, 7, 6, 9, 9, 14, 15, 6, 8, 8, 3, 6, 10, 7,
    7, 17};
// The same for 320-wide screens (66 icons a block).
constexpr uint8_t kIcon320[kMapTypeCount] = {
    0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 50, 51, 9, 52, 10, 11, 12, 13, 53, 14, 15, 54, 16, 55, 17, 18, 19, 20, 21, 0,
    22, 23, 24, 25, 0, 56, 26, 26, 27, 28, 29, 30, 57, 58, 59, 31, 60, 32, 33, 34, 35, 36, 0, 37, 61, 62, 63, 64, 38,
    38, 38, 38, 38, 38, 38, 38, 38, 65, 39, 40, 40, 40, 40, 41, 42, 43, 43, 43, 44, 45, 46, 46, 46, 47, 48, 49, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 48, 48, 48, 48, 48, 48};
// Pixel sizes of each 320-wide icon, indexed by the icon number from kIcon320.
constexpr uint8_t kIconWidth320[66] = {
    5, 5, 5, 5, 5, 5, 7, 5, 5, 5, 9, 5, 5, 5, 3, 5, 5, 4, 6, 3, 5, 4, 4, 5, 5, 5, 7, 3, 3, 3, 7, 5, 5, 5, 5, 5, 5, 6,
    9, 5, 5, 7, 7, 4, 3, 4, 5, 3, 4, 4, 12, 9, 8, 5, 8, 7, 8, 7, 3, 3, 5, 8, 8, 7, 7, 5};
constexpr uint8_t kIconHeight320[66] = {
    5, 6, 4, 6, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6, 6, 6, 5, 6, 4, 6, 5, 6, 7, 7, 7, 6, 6, 6, 6, 7, 7, 7, 8, 9, 5, 7, 7, 4,
    6, 5, 5, 7, 7, 8, 7, 6, 7, 4, 4, 4, 4, 5, 8, 6, 4, 5, 6, 5, 8, 8, 10, 4, 4, 4, 6, 7};

// Slots from ProjectileSlotFirst up to, but not including, 80 are drawn as projectiles with a
// label count of 0.
constexpr uint16_t kProjectileEnd = 80;
// Box colours pass through FlightTextColourRemap before line drawing; DrawTargetReadout uses
// kTargetBox unmapped as a text colour.
constexpr uint8_t kFollowedBox = 67;
constexpr uint8_t kTargetBox = 78;
constexpr uint8_t kAimLine = 78;
constexpr uint8_t kModeColour = 86;
// One text colour per legend column, in the order of filters 0..2.
constexpr uint8_t kLegendColours[3] = {82, 74, 70};
constexpr uint8_t kLegendBackground = 64;
// Points projected up to 32 pixels outside the viewport are still drawn, so icons at the edge
// appear partly; anything farther out is skipped.
constexpr int32_t kCull = 32;
// A ground-line foot lies this far below the camera's height, not the object's, so every foot sits
// on one plane for the frame.
constexpr int32_t kGroundDrop = 65536;
// Stroke length grows linearly with speed: speed 512 gives 16384 × 512 / 1024 = 8192, and any
// speed of 1024 or more gives the full 16384.
constexpr int32_t kStrokeLength = 16384;
constexpr uint16_t kFullStrokeSpeed = 1024;
constexpr int32_t kFrameTicks = 4;
// A digit key sets the stick to ±10240, which moves the map heading or pitch by 10240 / 16 = 640
// per press.
constexpr int16_t kPadStick = 10240;
constexpr uint16_t kKeyF1 = kFlightKeyF1;
// F5, F6 and F7 are taken as consecutive codes, so key - kKeyF5 gives the stored-target index
// 0..2.
constexpr uint16_t kKeyF6 = kKeyF5 + 1;
constexpr uint16_t kKeyF7 = kKeyF5 + 2;

// The flight's viewport while the map runs.
FlightViewportRecord SavedViewport;

// The 640 mode picks every layout number and the icon set.
bool Wide() { return FlightDisplay.currentMode == kFlightMode640; }

// The map view's rows on the screen.
int32_t ViewTop() { return Wide() ? 41 : 17; }
// The viewport height is ViewBottom - ViewTop: 401 rows wide, 167 narrow; the mode line fills rows
// above ViewTop and the legend rows from ViewBottom down.
int32_t ViewBottom() { return Wide() ? 442 : 184; }

// iff 0 → 81, iff 1 and 4 → 73, iff 2 → 69, and any other value, including 0xFF for a static
// object without a group, → 85.
uint8_t SideColour(uint8_t iff) {
    if (iff == 0) return 81;
    if (iff == 1 || iff == 4) return 73;
    if (iff == 2) return 69;
    return 85;
}

// The filter that hides a side's labels.
uint8_t SideFilter(uint8_t iff) {
    // Filter index for labels: iff 2, 3, 5 and any other value share filter 2. Filter 3 does not
    // hide labels but governs ground lines.
    if (iff == 0) return 0;
    if (iff == 1 || iff == 4) return 1;
    return 2;
}

// The bytes of a shared image up to and including its end byte, bounded
// by the image memory.
int32_t SharedImageBytes(const uint8_t* image) {
    // Counts bytes up to and including the first 0xFF, without reading at or past ImageMemoryEnd;
    // for bytes 03 10 FF the result is 3. A null image gives 0, and an image at or past the end
    // gives 1.
    if (image == nullptr || ImageMemoryEnd == nullptr || image >= ImageMemoryEnd) return image != nullptr ? 1 : 0;
    int32_t n = 0;
    while (image + n < ImageMemoryEnd && image[n] != 0xFF) ++n;
    return n + 1;
}

// Object slots and static objects seen the same way; present stays false for an id that names
// neither, or names one of type 0.
struct MapObject {
    bool present = false;
    WorldVec position;
    uint8_t iff = 0;
    uint8_t objectType = 0;
    Angle16 heading = 0;
    uint16_t speed = 0;
    // True for object-table entries, the only ones given a speed and thus a heading stroke.
    bool slot = false;
};

// Object slots are tried before static objects. A static object's coordinates are scaled by 256,
// its heading is shifted left 8 into an Angle16 and its speed is 0.
MapObject Describe(uint16_t id) {
    MapObject m;
    if (const ObjectSlot* s = GetObjectSlot(id)) {
        if (s->objectType == 0) return m;
        m = {true, s->position, s->iff, s->objectType, s->heading, s->speed, true};
    } else if (const StaticObject* o = GetStaticObjectById(id)) {
        if (o->objectType == 0) return m;
        const FlightGroup* g = GetFlightGroup(o->flightGroup);
        m = {true, WorldVec{o->x * 256, o->y * 256, o->z * 256}, g != nullptr ? g->iff : uint8_t(0xFF), o->objectType,
             static_cast<Angle16>(o->heading << 8), 0, false};
    }
    return m;
}

// Wrap32 folds the 64-bit difference back into 32 bits, so two points on either side of the
// coordinate wrap come out close together.
int32_t Difference(int32_t a, int32_t b) { return Wrap32(int64_t{a} - b); }

// The view position of a world point; false behind the camera.
bool Project(const WorldVec& p, int32_t& x, int32_t& y) {
    const int32_t dx = Difference(p.x, ViewCameraPosition.x);
    const int32_t dy = Difference(p.y, ViewCameraPosition.y);
    const int32_t dz = Difference(p.z, ViewCameraPosition.z);
    const int32_t depth = CameraSpaceZ(dx, dy, dz);
    // Points at or behind the camera plane are rejected, so projection only sees positive depths.
    if (depth < 1) return false;
    x = ProjectX(CameraSpaceX(dx, dy, dz), depth);
    y = ProjectY(CameraSpaceY(dx, dy, dz), depth);
    return true;
}

void Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
    DrawViewLine(x0, y0, x1, y0, colour);
    DrawViewLine(x0, y1, x1 + 1, y1, colour);
    DrawViewLine(x0, y0, x0, y1, colour);
    DrawViewLine(x1, y0, x1, y1, colour);
}

// The map's text window: the view rows of the draw target.
void ViewTextWindow() {
    // Text positions in this window are screen rows, so view-relative y values must have ViewTop
    // added, as DrawMapObject does.
    SetTextWindow(0, static_cast<int16_t>(ViewTop()), static_cast<int16_t>(FlightViewport.width),
                  static_cast<int16_t>(ViewBottom()));
}

// Loads kMapIconBlocks blocks of icons, one per side group as MapIconBlock numbers them, from the
// file that matches the screen width.
void LoadMapIcons() {
    const bool wide = Wide();
    char path[kFlightPathSize] = {};
    std::snprintf(path, sizeof path, "%s", MapIconFile(wide));
    LoadSharedImages(path, static_cast<uint16_t>(kMapIconBlocks * MapIconsPerBlock(wide)));
    TacMapLoaded = 1;
}

// Picks the legend's mode text: 0 when following the player, 1 the target, 2 anything else. The
// player is tested first, so a player who is also the target gives 0.
uint16_t MapMode() {
    if (TacMap.followed == PlayerRefs.slotIndex) return 0;
    if (TacMap.followed == CurrentTarget) return 1;
    return 2;
}

// The live craft of a flight group.
uint8_t GroupCount(uint8_t group) {
    // Counts craft slots only, the player included when in the group.
    uint8_t n = 0;
    for (uint16_t s = 0; s < CraftSlotCount; ++s)
        if (ObjectTable[s].objectType != 0 && ObjectTable[s].flightGroup == group) ++n;
    return n;
}

bool HostileSide(uint8_t iff) {
    // iff 2, 3 and 5 count only when the first character of their mission side name, at index iff
    // - 2, is '1'; any other iff always counts.
    if (iff == 2 || iff == 3 || iff == 5) return Mission.header.sideNames[iff - 2][0] == '1';
    return true;
}

// 'r': the nearest craft of another side than the player's that can fight.
uint16_t NearestOtherSide() {
    // Without a player slot there is no answer. Slot classes 3..5 are skipped, as are craft
    // without a working primary, craft whose status is neither 0 nor 6 and sides HostileSide
    // rejects. A strict comparison keeps the lower slot on ties.
    const ObjectSlot* player = PlayerSlot();
    if (player == nullptr) return NoObject;
    uint16_t nearest = NoObject;
    uint32_t best = 0;
    for (uint16_t s = 0; s < CraftSlotCount; ++s) {
        const ObjectSlot& o = ObjectTable[s];
        const CraftState& c = CraftStates[s];
        if (s == PlayerRefs.slotIndex || o.objectType == 0 || o.iff == player->iff) continue;
        if (o.slotClass == 3 || o.slotClass == 4 || o.slotClass == 5) continue;
        if (c.primaryWorking == 0 || (c.status != 0 && c.status != 6) || !HostileSide(o.iff)) continue;
        const uint32_t d = GetObjectDistance(PlayerRefs.slotIndex, s).distance;
        if (nearest == NoObject || d < best) {
            nearest = s;
            best = d;
        }
    }
    return nearest;
}

// 'u': of the craft that lead a group which arrived whole, the one in space
// for the shortest time.
uint16_t NewestWholeGroupCraft() {
    // Leaders are craft whose leader field is 0xFF; the smallest age wins, and ties keep the lower
    // slot.
    uint16_t newest = NoObject;
    for (uint16_t s = 0; s < CraftSlotCount; ++s) {
        const ObjectSlot& o = ObjectTable[s];
        if (s == PlayerRefs.slotIndex || o.objectType == 0 || CraftStates[s].leader != 0xFF) continue;
        if (newest == NoObject || o.age < ObjectTable[newest].age) newest = s;
    }
    return newest;
}

// The stored id is selected only while it still names a live slot or static object; the store
// itself is left unchanged.
void Recall(uint16_t k) {
    const uint16_t id = StoredTargets[k];
    if (id == NoObject) return;
    const ObjectSlot* s = GetObjectSlot(id);
    const StaticObject* o = GetStaticObjectById(id);
    if ((s != nullptr && s->objectType != 0) || (o != nullptr && o->objectType != 0)) SelectTarget(id);
}

// Restarts the animation from the current distance. Because step goes to 0, StepAnimation also
// swings the shown pitch back from straight down.
void StartZoom(int32_t to) {
    TacMap.fromDistance = TacMap.distance;
    TacMap.toDistance = to;
    TacMap.step = 0;
}

// One frame's key; true when it leaves the map with `result`.
bool HandleMapKey(uint16_t key, int16_t& result) {
    // Left and right leave with -1 and 1; the other leaving keys give 0.
    switch (key) {
        case kFlightKeyLeft: result = -1; return true;
        case kFlightKeyRight: result = 1; return true;
        case kFlightKeyEsc:
        case 'M':
        case 'm':
        case 'Q':
        case 'q':
        case kKeyF1: result = 0; return true;
        case ' ':
        // Compares the zoom's destination, so pressing again mid-zoom reverses it.
        case kKeyF4: StartZoom(TacMap.toDistance == kMapNearDistance ? kMapFarDistance : kMapNearDistance); break;
        case 'c':
            if (CurrentTarget != NoObject && Describe(CurrentTarget).present) TacMap.followed = CurrentTarget;
            break;
        // Each filter toggles between 0 and 1; filters 0..2 hide side labels and filter 3 the
        // ground lines.
        case 'h': TacMap.filters[0] ^= 1; break;
        case 'i': TacMap.filters[1] ^= 1; break;
        case 'n': TacMap.filters[2] ^= 1; break;
        case 'w': TacMap.filters[3] ^= 1; break;
        case 't': SelectTarget(CycleTarget(CurrentTarget, 1)); break;
        case 'y': SelectTarget(CycleTarget(CurrentTarget, -1)); break;
        case 'e': SelectTarget(FindNearestAttacker(PlayerRefs.slotIndex)); break;
        case 'a': SelectTarget(FindNearestAttacker(CurrentTarget)); break;
        case 'r': SelectTarget(NearestOtherSide()); break;
        case 'u': SelectTarget(NewestWholeGroupCraft()); break;
        case kKeyF5:
        case kKeyF6:
        case kKeyF7: Recall(static_cast<uint16_t>(key - kKeyF5)); break;
        case kKeyShiftF5:
        case kKeyShiftF5 + 1:
        case kKeyShiftF5 + 2:
            if (CurrentTarget != NoObject) StoredTargets[key - kKeyShiftF5] = CurrentTarget;
            break;
        default: {
            // Keys '1'..'9', except '5', act as a 3×3 pad: '7' gives d = 6, column 0, row 2, so
            // turn = -10240 and pitch = -10240; '1' gives turn -10240, pitch +10240.
            if (key < '1' || key > '9' || key == '5') break;
            const int32_t d = key - '1';
            const int32_t column = d % 3, row = d / 3;
            StickTurn = static_cast<int16_t>((column - 1) * kPadStick);
            StickPitch = static_cast<int16_t>((1 - row) * kPadStick);
            // When the hook answers nonzero, the map's own heading and pitch stay put.
            if (MapScrollHook() != 0) break;
            TacMap.heading = static_cast<Angle16>(TacMap.heading + StickTurn / 16);
            // Pitch is clamped between 0x4000 and straight down.
            TacMap.pitch = static_cast<Angle16>(std::clamp<int32_t>(TacMap.pitch + StickPitch / 16, 0x4000, kMapStraightDown));
            // While animating, StepAnimation owns the shown pitch; otherwise it follows the new
            // pitch at once.
            TacMap.shownPitch = TacMap.step < kMapAnimationSteps ? TacMap.shownPitch : TacMap.pitch;
            break;
        }
    }
    return false;
}

// The animation's step: the shown pitch and the distance.
void StepAnimation() {
    TacMapState& m = TacMap;
    // Once finished, the shown values track the targets each frame, so later key changes show
    // immediately.
    if (m.step >= kMapAnimationSteps) {
        m.shownPitch = m.pitch;
        m.distance = m.toDistance;
        return;
    }
    m.shownPitch = MapAnimationPitch(m.step, m.pitch);
    // Linear in the step: halfway through kMapAnimationSteps, a zoom from 1000 to 3000 shows 2000.
    // The 64-bit product keeps the multiply from overflowing.
    m.distance = Wrap32(m.fromDistance + (int64_t{m.toDistance} - m.fromDistance) * m.step / kMapAnimationSteps);
    // The step grows after use, so the last interpolated frame is kMapAnimationSteps - 1 and the
    // next frame snaps to the targets.
    ++m.step;
}

// One map frame into `buffer` (the screen's size): backdrop, stars, the
// objects, the target's distance.
void DrawMapFrame(uint8_t* buffer) {
    const int32_t top = ViewTop();
    SelectDrawTarget(buffer, FlightScreen.width, FlightScreen.height);
    // The view buffer starts ViewTop rows into the buffer, so the 3D view lands on the view rows
    // and the rows above and below are left for the legend.
    SetViewBuffer(buffer + int64_t{top} * FlightScreen.width);
    // A followed object that has gone falls back to the player before the camera is placed.
    if (!Describe(TacMap.followed).present) TacMap.followed = PlayerRefs.slotIndex;
    PlaceMapCamera(TacMap.followed, TacMap.distance);
    BuildShadeTables();
    BeginSpanFrame();
    CurrentObjectId = 0x3000;
    DrawBackdrop();
    SpriteCount = 0;
    DrawQueuedSprites();
    ViewBackgroundColor = 251;
    RenderSpans();
    DrawStarfield();
    SelectFlightFont(2);
    SetTextBackColor(kLegendBackground);
    // Only the first live craft of each group gets a count, its group's size, so a group shows one
    // label such as "(3)"; the player gets 1 and other craft 0.
    for (uint16_t s = 0; s < CraftSlotCount; ++s) {
        if (ObjectTable[s].objectType == 0) continue;
        uint8_t count = 0;
        if (IsFirstOfFlightGroup(s)) count = std::max<uint8_t>(GroupCount(ObjectTable[s].flightGroup), 1);
        if (s == PlayerRefs.slotIndex) count = 1;
        DrawMapObject(s, TacMap.followed, count);
    }
    for (uint16_t s = ProjectileSlotFirst; s < kProjectileEnd; ++s)
        if (ObjectTable[s].objectType != 0) DrawMapObject(s, TacMap.followed, 0);
    // Static objects are drawn with a count of 1, so their labels obey the side filters.
    for (uint16_t n = 0; n < StaticObjectCount; ++n)
        if (StaticObjects[n].objectType != 0) DrawMapObject(static_cast<uint16_t>(StaticIdBase + n), TacMap.followed, 1);
}

void DrawTargetReadout() {
    // The box, 80 or 40 pixels wide at the top right, is cleared even with no target, erasing the
    // last reading.
    const int32_t right = FlightScreen.width - (Wide() ? 8 : 4);
    const int16_t y = static_cast<int16_t>(Wide() ? 12 : 5);
    SetTextWindow(static_cast<int16_t>(right - (Wide() ? 80 : 40)), y, static_cast<int16_t>(right),
                  static_cast<int16_t>(y + FlightText.lineHeight));
    SetTextBackColor(kLegendBackground);
    ActiveVideoDriver.fillRect(right - (Wide() ? 80 : 40), y, right, y + FlightText.lineHeight);
    if (CurrentTarget == NoObject || PlayerSlot() == nullptr) return;
    const uint16_t v = ShownDistance(GetObjectDistance(PlayerRefs.slotIndex, CurrentTarget).distance);
    char text[8];
    // Hundredths with two decimals: 1234 → "12.34". The largest value, 65535, gives "655.35",
    // which fits in 8 bytes with its NUL.
    std::snprintf(text, sizeof text, "%u.%02u", v / 100u, v % 100u);
    SetTextColor(kTargetBox);
    DrawFlightTextRight(text);
}

}  // namespace

const char* MapIconFile(bool wide) { return wide ? "RESOURCE\\icons640.ico" : "RESOURCE\\mapicons.ico"; }
uint16_t MapIconsPerBlock(bool wide) { return wide ? kMapIcons640 : kMapIcons320; }

// Types past the table get kMapDefaultIcon.
uint8_t MapIconOf(uint16_t objectType, bool wide) {
    if (objectType >= kMapTypeCount) return kMapDefaultIcon;
    return wide ? kIcon640[objectType] : kIcon320[objectType];
}

// Icon numbers past the block give size 0.
uint8_t MapIconWidth(uint8_t icon, bool wide) {
    if (icon >= MapIconsPerBlock(wide)) return 0;
    return wide ? kIconWidth640[icon] : kIconWidth320[icon];
}

uint8_t MapIconHeight(uint8_t icon, bool wide) {
    if (icon >= MapIconsPerBlock(wide)) return 0;
    return wide ? kIconHeight640[icon] : kIconHeight320[icon];
}

// Block 0 is iff 0, 2 is iff 1 and 4, 3 is iff 2, and 1 is every other iff. The image index is
// block × icons per block + icon.
uint16_t MapIconBlock(uint8_t iff) {
    if (iff == 0) return 0;
    if (iff == 1 || iff == 4) return 2;
    if (iff == 2) return 3;
    return 1;
}

// Moves linearly from straight down at step 0 to `target` at kMapAnimationSteps; later steps stay
// at `target`.
Angle16 MapAnimationPitch(uint16_t step, Angle16 target) {
    const int32_t left = kMapAnimationSteps - std::min<int32_t>(step, kMapAnimationSteps);
    return static_cast<Angle16>(target + (int32_t{kMapStraightDown} - target) * left / kMapAnimationSteps);
}

bool IsFirstOfFlightGroup(uint16_t slot) {
    // NoObject, the player and non-craft ids always count as first.
    if (slot == NoObject || slot == PlayerRefs.slotIndex || slot >= CraftSlotCount) return true;
    const uint8_t group = ObjectTable[slot].flightGroup;
    // Any lower live slot in the same group, the player aside, makes this slot not first, so the
    // player never takes its wingmen's label.
    for (uint16_t s = 0; s < slot; ++s)
        if (s != PlayerRefs.slotIndex && ObjectTable[s].objectType != 0 && ObjectTable[s].flightGroup == group) return false;
    return true;
}

void PlaceMapCamera(uint16_t id, int32_t distance) {
    // The camera is first turned to the shown pitch and heading, so CameraMatrix gives the view's
    // forward axis.
    SetupCamera(0, TacMap.shownPitch, TacMap.heading, 0, 0, 0, nullptr);
    WorldVec at{};
    // An object whose position cannot be read puts the camera relative to the origin.
    if (GetObjectPosition(id, 0)) at = ObjectPos;
    const int32_t forward[3] = {CameraMatrix[2], CameraMatrix[8], CameraMatrix[5]};
    int32_t* c[3] = {&at.x, &at.y, &at.z};
    // Backs away along the forward axis by `distance`, in chunks of at most 32767 so each step ×
    // forward product stays small; each chunk moves by step × forward >> 15. A negative distance
    // does not move the camera.
    for (int32_t left = std::max(distance, 0); left > 0;) {
        const int32_t step = std::min(left, 32767);
        for (int k = 0; k < 3; ++k) *c[k] = Wrap32(*c[k] - ((int64_t{step} * forward[k]) >> 15));
        left -= step;
    }
    ViewCameraPosition = at;
}

// Skips ids Describe does not find, points behind the camera and points outside the cull margin.
// It then draws the target's aim line, the ground line and heading stroke, the icon and its box,
// the label and the distance from the followed object.
void DrawMapObject(uint16_t id, uint16_t followed, uint8_t labelCount) {
    const MapObject m = Describe(id);
    if (!m.present) return;
    int32_t x = 0, y = 0;
    if (!Project(m.position, x, y)) return;
    const int32_t width = FlightViewport.width, height = FlightViewport.height;
    if (x < -kCull || y < -kCull || x >= width + kCull || y >= height + kCull) return;
    const bool wide = Wide();
    const uint8_t colour = SideColour(m.iff);
    // Lines use the remapped side colour; texts use it unmapped.
    const uint8_t lineColour = FlightTextColourRemap[colour];
    const bool isFollowed = id == followed;
    const bool isTarget = id == CurrentTarget;

    // The target's line to the object it aims at.
    if (isTarget) {
        uint16_t aim = NoObject;
        // The aim comes from the craft state, or failing that from the projectile info.
        if (const CraftState* c = GetCraftState(id)) aim = c->targetId;
        else if (const ProjectileInfo* p = GetProjectileInfo(id)) aim = p->targetId;
        const MapObject a = IsNoObject(aim) ? MapObject{} : Describe(aim);
        int32_t ax = 0, ay = 0;
        if (a.present && Project(a.position, ax, ay)) DrawViewLine(x, y, ax, ay, FlightTextColourRemap[kAimLine]);
    }
    // The ground line and, for slots, the heading stroke from its foot.
    if (TacMap.filters[3] == 0) {
        WorldVec foot = m.position;
        // Wrap32 keeps the foot's height from overflowing when the camera sits near the bottom of
        // the coordinate range.
        foot.z = Wrap32(int64_t{ViewCameraPosition.z} - kGroundDrop);
        int32_t fx = 0, fy = 0;
        if (Project(foot, fx, fy)) {
            DrawViewLine(x, y, fx, fy, lineColour);
            if (m.slot) {
                const int32_t length = kStrokeLength * std::min<uint16_t>(m.speed, kFullStrokeSpeed) / kFullStrokeSpeed;
                WorldVec tip = foot;
                tip.x = Wrap32(int64_t{tip.x} + MulSineWide(length, m.heading));
                tip.y = Wrap32(int64_t{tip.y} + MulCosineWide(length, m.heading));
                int32_t tx = 0, ty = 0;
                if (Project(tip, tx, ty)) DrawViewLine(fx, fy, tx, ty, lineColour);
            }
        }
    }
    // The icon, centred, its box, the label above and the distance below.
    const uint8_t icon = MapIconOf(m.objectType, wide);
    const int32_t w = MapIconWidth(icon, wide), h = MapIconHeight(icon, wide);
    // Example: iff 2 in 640 mode uses block 3, so icon 5 is image 3 × kMapIcons640 + 5.
    const uint32_t index = uint32_t{MapIconBlock(m.iff)} * MapIconsPerBlock(wide) + icon;
    const int32_t x0 = x - w / 2, y0 = y - h / 2;
    const int32_t top = ViewTop();
    DrawMapIcon(static_cast<uint16_t>(index), x0, y0 + top);
    if (isFollowed || isTarget)
        Box(x0 - 1, y0 - 1, x0 + w, y0 + h, FlightTextColourRemap[isTarget ? kTargetBox : kFollowedBox]);

    // The followed object and the target are always labelled; others only with a nonzero count and
    // their side filter at 0.
    const bool labelled = isFollowed || isTarget || (labelCount > 0 && TacMap.filters[SideFilter(m.iff)] == 0);
    ViewTextWindow();
    const int32_t line = FlightText.lineHeight;
    if (labelled) {
        BuildTargetName(id, kNameGroup | kNameNoNumber);
        if (labelCount > 1) {
            StrBufAppend(" (");
            // A count of 12 appends " (12)"; counts below 10 get one digit.
            if (labelCount >= 10) StrBufAppendChar(static_cast<char>('0' + labelCount / 10 % 10));
            StrBufAppendChar(static_cast<char>('0' + labelCount % 10));
            StrBufAppendChar(')');
        }
        SetTextColor(colour);
        // Labels are centred over the icon and kept inside the window's width and between -line
        // and 480 rows.
        SetTextPos(static_cast<int16_t>(std::clamp<int32_t>(x - FlightTextWidth(StrBuf) / 2, 0, width)),
                   static_cast<int16_t>(std::clamp<int32_t>(y0 - 1 - line + top, -line, 480)));
        DrawFlightText(StrBuf);
    }
    if (!isFollowed) {
        const MapObject f = Describe(followed);
        if (f.present) {
            const int32_t d[3] = {Difference(m.position.x, f.position.x), Difference(m.position.y, f.position.y),
                                  Difference(m.position.z, f.position.z)};
            // VectorToAngles overwrites LastVectorAngles, so it is saved and restored to keep
            // other users of that value unaffected by map drawing.
            const VectorAngles kept = LastVectorAngles;
            const uint16_t v = ShownDistance(VectorToAngles(d[0], d[1], d[2]).distance);
            LastVectorAngles = kept;
            char text[8];
            std::snprintf(text, sizeof text, "%u.%02u", v / 100u, v % 100u);
            SetTextColor(colour);
            SetTextPos(static_cast<int16_t>(std::clamp<int32_t>(x - FlightTextWidth(text) / 2, 0, width)),
                       static_cast<int16_t>(std::clamp<int32_t>(y0 + h + 1 + top, -line, 480)));
            DrawFlightText(text);
        }
    }
}

// Clears the rows below the view and writes each side group's name with its state word, then
// clears the rows above the view and writes the mode text.
void DrawMapLegend(uint16_t mode) {
    const int32_t width = FlightScreen.width;
    const int32_t bottom = ViewBottom();
    const int32_t y = bottom + (Wide() ? 12 : 4);
    SelectFlightFont(2);
    SetTextWindow(0, static_cast<int16_t>(bottom), static_cast<int16_t>(width), static_cast<int16_t>(FlightScreen.height));
    SetTextBackColor(kLegendBackground);
    ActiveVideoDriver.fillRect(0, bottom, width, FlightScreen.height);
    const int32_t column = width / 3;
    for (uint16_t k = 0; k < 3; ++k) {
        const int32_t x = column * k + (Wide() ? 24 : 8);
        SetTextColor(kLegendColours[k]);
        SetTextPos(static_cast<int16_t>(x), static_cast<int16_t>(y));
        DrawFlightText(StringsFileText(static_cast<uint16_t>(kMapLegendSlot + k)));
        DrawFlightText(" ");
        // Filter 0 shows the first state word and any nonzero filter the second.
        DrawFlightText(StringsFileText(static_cast<uint16_t>(kMapStateSlot + (TacMap.filters[k] != 0 ? 1 : 0))));
    }
    const int32_t top = ViewTop();
    SetTextWindow(0, 0, static_cast<int16_t>(width), static_cast<int16_t>(top));
    ActiveVideoDriver.fillRect(0, 0, width, top);
    SetTextColor(kModeColour);
    SetTextPos(static_cast<int16_t>(Wide() ? 8 : 4), static_cast<int16_t>(Wide() ? 12 : 5));
    // Modes above 2 show the text of mode 2.
    DrawFlightText(StringsFileText(static_cast<uint16_t>(kMapModeSlot + std::min<uint16_t>(mode, 2))));
}

void DrawMapIcon(uint16_t index, int32_t x, int32_t y) {
    // Indices past the shared image table draw nothing.
    if (index >= kSharedImageCount) return;
    const uint8_t* image = SharedImageTable[index];
    ActiveVideoDriver.drawRle(image, SharedImageBytes(image), x, y, 0, 0);
}

// The viewport becomes the full screen width over the view rows, starting at ViewTop × pitch. Step
// starts at kMapAnimationSteps, so the first frame shows no animation.
void BeginTacticalMap() {
    LoadMapIcons();
    SavedViewport = FlightViewport;
    SetViewport(FlightScreen.width, ViewBottom() - ViewTop(), ViewTop() * FlightScreen.pitch);
    TacMap.followed = PlayerRefs.slotIndex;
    TacMap.heading = 0;
    TacMap.pitch = kMapStraightDown;
    TacMap.shownPitch = kMapStraightDown;
    TacMap.distance = TacMap.fromDistance = TacMap.toDistance = kMapFarDistance;
    TacMap.step = kMapAnimationSteps;
}

void DrawTacticalMapFrame(uint8_t* buffer) {
    StepAnimation();
    DrawMapFrame(buffer);
    // The frame's buffer is released as draw target once the frame is in it.
    SelectDrawTarget(nullptr, 0, 0);
}

// Restores the saved view buffer and viewport, then rebuilds the shade tables and flags a redraw
// so the flight view is drawn again.
void EndTacticalMap() {
    SelectDrawTarget(nullptr, 0, 0);
    ClearStarPoints();
    SetViewBuffer(SavedViewport.viewBuffer);
    SetViewport(SavedViewport.width, SavedViewport.height, SavedViewport.screenOffset);
    BuildShadeTables();
    ViewRedrawFlag = 1;
    CockpitView.shown = kNoSourceView;
}

int16_t RunTacticalMap() {
    BeginTacticalMap();
    const int64_t viewAt = int64_t{ViewTop()} * FlightScreen.width;
    // Two buffers alternate so that each frame's blit can send only what differs from the previous
    // frame.
    std::vector<uint8_t> buffers[2];
    for (auto& b : buffers) b.assign(static_cast<size_t>(FlightScreen.width) * FlightScreen.height, 0);
    const bool paced = XTimerInstalled() != 0;
    XTimerTakeTicks();
    int16_t result = 0;
    uint32_t frame = 0;
    bool leave = false;
    while (!leave) {
        uint8_t* now = buffers[frame & 1].data();
        DrawTacticalMapFrame(now);
        // The first frame has nothing to compare with, so it is blitted whole.
        if (frame == 0) BlitViewToScreen(now + viewAt);
        else BlitViewDelta(buffers[(frame - 1) & 1].data() + viewAt, now + viewAt);
        DrawMapLegend(MapMode());
        DrawTargetReadout();
        ++frame;
        // The stick is zeroed before the key is read, so only a digit key of this frame can set
        // it.
        StickTurn = 0;
        StickPitch = 0;
        leave = HandleMapKey(PollInput(), result);
        // At least kFrameTicks a frame; the flight's clock does not run on
        // while the map is shown.
        for (int32_t ticks = XTimerTakeTicks(); !leave && paced && ticks < kFrameTicks; ticks += XTimerTakeTicks())
            pc::idle();
    }
    EndTacticalMap();
    // FlightKey is set to 'm' whichever key left the map.
    FlightKey = 'm';
    return result;
}

// Clears the loaded flag and every TacMap field.
void ResetTacMapState() {
    TacMapLoaded = 0;
    TacMap = TacMapState{};
}
