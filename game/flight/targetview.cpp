/*
 * Draws the cockpit's target display and the target camera view: the current target's name,
 * shield, hull and systems percentages, distance, cargo and order lines, and a picture of the
 * target in its masked window. DrawTargetDisplay runs each frame and compares CurrentTarget with
 * TargetDisplayShownId. When they differ it clears the text caches, draws the fixed labels if
 * nothing was shown before, and redraws the name and second line. The numbers are drawn every
 * frame, while the cargo and order lines are redrawn only when their cached value changes.
 * DrawTargetView saves the globals the main view's drawing relies on, renders the target from a
 * camera placed by ComputeTargetDirection, and then puts them back. DrawTargetCameraReadouts fills
 * the target camera view's slots in the same way, using the same shared caches.
 */
#include "game/flight/targetview.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "game/flight/cockpit.h"
#include "game/flight/controls.h"
#include "game/flight/instruments.h"
#include "game/flight/missionflight.h"
#include "game/flight/msgbuild.h"
#include "game/flight/pilotscore.h"
#include "game/flight/strings.h"
#include "game/flight/targetmask.h"
#include "game/render/camera.h"
#include "game/render/fixmath.h"
#include "game/render/frame.h"
#include "game/render/ftext.h"
#include "game/render/model.h"
#include "game/render/orient.h"
#include "game/render/shape.h"
#include "game/render/spanedge.h"
#include "game/render/spanfill.h"
#include "game/render/trig.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/ai.h"
#include "game/sim/component.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/training.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"

// The target last drawn by DrawTargetDisplay. 0xFFFF and 0xFFFD count as "nothing shown yet", so
// the next change also draws the fixed labels; ResetTargetViewState sets it back to 0xFFFF.
uint16_t TargetDisplayShownId = 0xFFFF;

namespace {

// The window's slot: x and y are its top left corner, imageBase is its width and colour is its
// height, as DrawTargetView and WindowHeight read them.
constexpr uint16_t kWindowSlot = 2;
constexpr uint16_t kSystemsSlot = 58;
constexpr uint16_t kDistanceSlot = 59;
constexpr uint16_t kHundredthsSlot = 60;
constexpr uint16_t kShieldsSlot = 61;
constexpr uint16_t kHullSlot = 62;
constexpr uint16_t kCargoSlot = 63;
constexpr uint16_t kSecondLineSlot = 65;
constexpr uint16_t kFirstLabelSlot = 86;
constexpr uint16_t kNameSlot = 90;
// The target camera view's slots.
constexpr uint16_t kCameraNameSlot = 69;
constexpr uint16_t kCameraDistanceSlot = 70;
constexpr uint16_t kCameraHundredthsSlot = 71;
constexpr uint16_t kCameraCargoSlot = 72;
constexpr uint16_t kCameraFirstLight = 73;
constexpr uint16_t kCameraShieldsSlot = 77;
constexpr uint16_t kCameraHullSlot = 78;
constexpr uint16_t kCameraOrderSlot = 79;
constexpr uint16_t kCameraAimSlot = 80;
constexpr uint16_t kCameraMinutesSlot = 81;
constexpr uint16_t kCameraSecondsSlot = 82;

constexpr uint8_t kTextBackground = 64;
constexpr uint8_t kCargoColour = 70;
constexpr uint8_t kLineColour = 78;
constexpr uint8_t kLabelColour = 86;
// Background of the target window while it renders; DrawTargetView restores 251 afterwards.
constexpr uint8_t kTargetShade = 48;
constexpr uint8_t kComponentColour = 206;
// Escape byte that AppendColour writes ahead of a colour byte inside the name string.
constexpr uint8_t kColourCode = 254;

// Indices into the strings file, read through StringsFileText.
constexpr uint16_t kNoneText = 518;
constexpr uint16_t kNoCargoText = 519;
constexpr uint16_t kUnnamedCargoText = 520;
constexpr uint16_t kAtPlayerText = 521;
// The order index used when no order applies; it is added to kOrderLineSlot like any real order
// code.
constexpr uint16_t kOrderNone = 40;
constexpr uint16_t kLabelCount = 4;

// Waypoint ids run from 0x8000 to 0x800E, and BuildTargetName names them "WP 1" to "WP 15".
constexpr uint16_t kWaypointBase = 0x8000;
constexpr uint16_t kWaypointCount = 15;
// Craft type that ComputeTargetDirection frames at half the usual distance.
constexpr uint8_t kLongRangeCraft = 52;
// The value of a cleared cache. Cargo kinds are only 0..2, so a cleared cargo cache always redraws
// its line on the next frame.
constexpr uint16_t kNoCache = 0xFFFF;

// The text caches of the display and of the camera view's lines.
struct TextCaches {
    uint16_t secondLine = kNoCache;
    // Each field holds the value whose text was last drawn on its line; a line is redrawn only
    // when the new value differs.
    uint16_t cargo = kNoCache;
    uint16_t order = kNoCache;
    uint16_t cameraName = kNoCache;
    uint16_t cameraCargo = kNoCache;
    uint16_t cameraOrder = kNoCache;
    uint16_t cameraAim = kNoCache;
};
// Shared by the display and the camera view, so a target change in DrawTargetDisplay also clears
// the camera view's caches.
TextCaches Caches;

// The 640x480 mode doubles most line widths, for example the name box is 160 pixels instead of 80.
bool Wide() { return FlightDisplay.currentMode == kFlightMode640; }
int16_t NameBoxWidth() { return Wide() ? 160 : 80; }
int16_t LineWidth() { return Wide() ? 70 : 40; }
int16_t CameraNameWidth() { return Wide() ? 114 : 76; }

// The player's cockpit layout entry for a slot.
const CockpitIndicator& At(uint16_t slot) { return PlayerCockpit.indicators[slot]; }

// Clears a line of `width` pixels at a slot and makes it the text window.
void OpenLine(uint16_t slot, int16_t width, uint8_t colour) {
    const CockpitIndicator& at = At(slot);
    const int16_t x = static_cast<int16_t>(at.x);
    const int16_t y = static_cast<int16_t>(at.y);
    // A line is one text line high, starting at the slot's y.
    const int16_t bottom = static_cast<int16_t>(y + FlightText.lineHeight);
    SetTextWindow(x, y, static_cast<int16_t>(x + width), bottom);
    SetTextBackColor(kTextBackground);
    // Clearing the whole width first stops a shorter new text from leaving pieces of the old one
    // behind.
    ActiveVideoDriver.fillRect(x, y, x + width, bottom);
    SetTextColor(colour);
    SetTextPos(x, y);
}

void LineText(uint16_t slot, int16_t width, uint8_t colour, const char* text) {
    OpenLine(slot, width, colour);
    DrawFlightText(text);
}

// The side of a live object slot, otherwise of a static object's flight group; 0xFF when the id is
// neither.
uint8_t IffOf(uint16_t id) {
    if (const ObjectSlot* s = GetObjectSlot(id)) return s->iff;
    if (const StaticObject* o = GetStaticObjectById(id)) {
        if (const FlightGroup* g = GetFlightGroup(o->flightGroup)) return g->iff;
    }
    return 0xFF;
}

// Side 0 gets 81, sides 1 and 4 get 73, side 2 gets 69 and any other side 85. The group part of a
// name uses one higher, so side 2's group name is 70.
uint8_t NameColour(uint8_t iff, bool second) {
    uint8_t c = 85;
    if (iff == 0) c = 81;
    else if (iff == 1 || iff == 4) c = 73;
    else if (iff == 2) c = 69;
    return second ? static_cast<uint8_t>(c + 1) : c;
}

void AppendColour(uint8_t colour) {
    StrBufAppendChar(static_cast<char>(kColourCode));
    StrBufAppendChar(static_cast<char>(colour));
}

// The name of an object type from the strings file, "" for none.
const char* TypeName(uint16_t objectType) {
    // Types 143..154 map onto 12 consecutive warhead names and types 70..84 onto 15 object names;
    // for example type 72 reads kObjectTypeNameSlot + 2.
    if (objectType >= 143 && objectType <= 154) return StringsFileText(kWarheadTypeNameSlot + objectType - 143);
    if (objectType >= 70 && objectType <= 84) return StringsFileText(kObjectTypeNameSlot + objectType - 70);
    return "";
}

// Live only when the id is a craft slot (below CraftSlotCount) that holds a type and has status 0.
bool IsLiveCraft(uint16_t id) {
    const ObjectSlot* s = id < CraftSlotCount ? GetObjectSlot(id) : nullptr;
    return s != nullptr && s->objectType != 0 && s->status == 0;
}

// The order line's index of an object: its current order code (an attack
// order of a craft in normal flight has a text of its own), kOrderNone for
// anything else.
uint16_t OrderIndex(uint16_t id) {
    if (IsLiveCraft(id)) {
        const ObjectSlot& s = ObjectTable[id];
        const CraftState& c = CraftStates[id];
        const FlightGroupOrder* order = GetGroupOrder(s.flightGroup, c.orderStep);
        // Codes outside the order table fall back to the none text, which keeps the strings index
        // in range.
        if (order == nullptr || order->code >= OrderCodeCount) return kOrderNone;
        if (order->code == 7 && c.status == 0) return 26;
        return order->code;
    }
    return kOrderNone;
}

// The cargo kind of the display: 2 not a craft, 1 a cargo, 0 none.
uint16_t CargoKind(uint16_t id) {
    if (!IsLiveCraft(id)) return 2;
    const CraftState& c = CraftStates[id];
    // A craft counts as carrying cargo when its cargo text is non-empty or its cargoState is 2,
    // even with no name.
    return c.cargoText[0] != 0 || c.cargoState == 2 ? 1 : 0;
}

// The cargo line's text into StrBuf.
void BuildCargoText(uint16_t id, uint16_t kind) {
    if (kind == 2) {
        StrBufSet(StringsFileText(kNoneText));
    } else if (kind == 0) {
        StrBufSet(StringsFileText(kNoCargoText));
    } else {
        const CraftState& c = CraftStates[id];
        // The cargo field may fill its whole size without a terminator; copying it into a buffer
        // one byte longer always ends the string.
        char name[sizeof c.cargoText + 1] = {};
        std::memcpy(name, c.cargoText, sizeof c.cargoText);
        StrBufSet(name[0] != 0 ? name : StringsFileText(kUnnamedCargoText));
    }
}

// The target a warhead flies at, NoObject for any other object.
bool WarheadTarget(uint16_t id, uint16_t& target) {
    const ObjectSlot* s = GetObjectSlot(id);
    const ProjectileInfo* info = GetProjectileInfo(id);
    // Only a live projectile whose type has a warhead kind returns true and sets `target`; in
    // every other case `target` keeps its value and the result is false.
    if (s == nullptr || info == nullptr || s->objectType == 0 || WeaponWarheadKind(s->objectType) == 0) return false;
    target = info->targetId;
    return true;
}

// The line naming `aim`: the player's text, the none text, or its name.
void BuildAimText(uint16_t aim) {
    // The player is checked first, so a warhead aimed at the player shows the player text rather
    // than the player's name.
    if (aim == PlayerRefs.slotIndex) {
        StrBufSet(StringsFileText(kAtPlayerText));
    } else if (IsNoObject(aim)) {
        StrBufSet(StringsFileText(kNoneText));
    } else {
        char name[kStrBufSize] = {};
        GetObjectName(aim, 0, name, sizeof name);
        // An object whose name comes back empty also shows the none text.
        StrBufSet(name[0] != 0 ? name : StringsFileText(kNoneText));
    }
}

// The object `id` aims at: a craft's target, a projectile's target.
uint16_t AimOf(uint16_t id) {
    // A craft's target counts only while the craft is live; after that a projectile's target is
    // tried, then NoObject.
    if (const CraftState* c = GetCraftState(id); c != nullptr && IsLiveCraft(id)) return c->targetId;
    if (const ProjectileInfo* p = GetProjectileInfo(id); p != nullptr) return p->targetId;
    return NoObject;
}

uint32_t DistanceToTarget(uint16_t id) {
    // Returns 0 when there is no player slot.
    if (PlayerSlot() == nullptr) return 0;
    // GetObjectDistance leaves its angles in LastVectorAngles, so they are saved and restored and
    // other users of that global see no change.
    const VectorAngles kept = LastVectorAngles;
    const uint32_t d = GetObjectDistance(PlayerRefs.slotIndex, id).distance;
    LastVectorAngles = kept;
    return d;
}

// Shields are scaled only at difficulty 0. Sides 0 and 4 go through FracMul16 with 0xA000, and
// side 1 gets 1.5 times capped at 0xFFFF, so 40000 becomes 60000 and 50000 becomes 65535.
uint16_t ScaledShieldStrength(uint16_t id, uint16_t strength) {
    if (Difficulty != 0) return strength;
    const uint8_t iff = IffOf(id);
    if (iff == 0 || iff == 4) return FracMul16(strength, 0xA000);
    if (iff == 1) return static_cast<uint16_t>(std::min<uint32_t>(uint32_t{strength} * 3 / 2, 0xFFFF));
    return strength;
}

// The size the target camera frames: a craft's two largest half-extents
// averaged at its model scale, else the object type's radius.
int64_t FramedSize(uint16_t id) {
    if (const CraftState* c = GetCraftState(id); c != nullptr && IsLiveCraft(id)) {
        if (const CraftTypeRow* type = GetCraftType(c->craftType)) {
            int32_t e[3] = {std::abs(int32_t{type->halfExtent[0]}), std::abs(int32_t{type->halfExtent[1]}),
                            std::abs(int32_t{type->halfExtent[2]})};
            // With half-extents 10, 40 and 30, the sort gives 10, 30, 40, the mean of the two
            // largest is 35, and a model scale shift of 2 returns 140. The shift is capped at 16.
            std::sort(std::begin(e), std::end(e));
            const int64_t mean = (int64_t{e[1]} + e[2]) / 2;
            return mean << std::min<uint16_t>(type->modelScaleShift, 16);
        }
    }
    uint8_t objectType = 0;
    if (const ObjectSlot* s = GetObjectSlot(id)) objectType = s->objectType;
    else if (const StaticObject* o = GetStaticObjectById(id)) objectType = o->objectType;
    const ObjectTypeRow* row = objectType != 0 ? GetObjectType(objectType) : nullptr;
    // Falls back to the type's radius, or 0 when the object has no type row.
    return row != nullptr ? row->radius : 0;
}

int32_t Difference(int32_t a, int32_t b) { return Wrap32(int64_t{a} - b); }

// Puts the drawn object's offset from the camera and its camera-space
// position in place.
void PlaceObject(const WorldVec& at) {
    // The offset from the camera in world axes comes first; then it is turned into camera space
    // for the drawing routines.
    ObjectWorldOffset[0] = Difference(at.x, ViewCameraPosition.x);
    ObjectWorldOffset[1] = Difference(at.y, ViewCameraPosition.y);
    ObjectWorldOffset[2] = Difference(at.z, ViewCameraPosition.z);
    const int32_t* o = ObjectWorldOffset;
    ObjectViewPos[0] = CameraSpaceX(o[0], o[1], o[2]);
    ObjectViewPos[1] = CameraSpaceY(o[0], o[1], o[2]);
    ObjectViewPos[2] = CameraSpaceZ(o[0], o[1], o[2]);
}

// The bracket over the targeted component of a craft being drawn: its
// part centre turned into the camera's axes at the model's scale.
void DrawComponentBracket(uint16_t id) {
    const ObjectSlot* s = GetObjectSlot(id);
    if (s == nullptr || !SelectShape(s->objectType)) return;
    const uint16_t part = PlayerTargetComponent;
    // Part 0 and part numbers past the shape's part count draw no bracket.
    if (part == 0 || part >= CurrentPartCount()) return;
    const uint8_t* record = ShapePartRecord(CurrentShape.address, part);
    if (record == nullptr) return;
    const uint8_t* at = record + shape_part::kCentre;
    const int32_t centre[3] = {ShapeI16(at), ShapeI16(at + 2), ShapeI16(at + 4)};
    const int32_t k = CurrentScaleShift();
    int32_t v[3];
    for (int j = 0; j < 3; ++j) {
        const int32_t column[3] = {ObjectToCamera[0][j], ObjectToCamera[1][j], ObjectToCamera[2][j]};
        const int64_t c = ClampedProduct(centre, column);
        // Column j of ObjectToCamera dotted with the part centre, then scaled: a shift k of 0 or
        // less halves it, otherwise it is shifted left by k-1 (at most 16), so k = 3 multiplies by
        // 4.
        v[j] = Wrap32(ObjectViewPos[j] + (k <= 0 ? c / 2 : c << std::min(k - 1, 16)));
    }
    // A point at or behind the camera plane is skipped; this also keeps the projection from
    // dividing by zero or a negative depth.
    if (v[2] < 1) return;
    // The 4x4 bracket's corner is 2 pixels left of and above the projected point, so it is centred
    // on the part.
    AddBracketEdges(ProjectX(v[0], v[2]) - 2, ProjectY(v[1], v[2]) - 2, 4, 4, kComponentColour);
}

void DrawTargetObject(uint16_t id) {
    if (const StaticObject* o = GetStaticObjectById(id)) {
        // Only static objects of slot classes 8..11 that have a type are drawn.
        if (o->objectType == 0 || o->slotClass < 8 || o->slotClass > 11) return;
        const uint16_t n = static_cast<uint16_t>(id - StaticIdBase);
        PlaceObject(WorldVec{o->x * 256, o->y * 256, o->z * 256});
        const StaticTurnBytes& turn = StaticTurn[n];
        // Each angle is the static's own byte plus its turn byte, passed through Wrap8 and made
        // the high byte of a 16-bit angle.
        const auto angle = [](uint8_t own, uint8_t turned) { return static_cast<Angle16>(Wrap8(own + turned) << 8); };
        SetupObjectOrientation(angle(o->roll, turn.roll), angle(o->pitch, turn.pitch), angle(o->heading, turn.heading), 0,
                               nullptr);
        DrawStaticObject(n);
        return;
    }
    const ObjectSlot* s = GetObjectSlot(id);
    if (s == nullptr || s->objectType == 0) return;
    PlaceObject(s->position);
    SetupDrawnOrientation(*s);
    // Slot classes 6 and 7 are drawn as projectiles, with no craft state and no component bracket.
    if (s->slotClass == 6 || s->slotClass == 7) {
        DrawProjectile(id);
        return;
    }
    CraftState* craft = GetCraftState(id);
    // DrawObject works from CurrentCraftState, so it points at the target's craft; DrawTargetView
    // restores the previous value afterwards.
    if (craft != nullptr) CurrentCraftState = craft;
    DrawObject(id);
    if (craft != nullptr) DrawComponentBracket(id);
}

// Writes `mask` (its rows, bounded by the work buffer) at the row-mask
// offset of the pushed viewport.
void CopyTargetMask(const TargetWindowMask& mask) {
    if (SpanWorkBuffer == nullptr) return;
    const int64_t offset = FlightViewport.rowMaskOffset;
    const int64_t room = int64_t{SpanWorkBufferBytes} - offset;
    // A negative offset, or an offset at or past the buffer's end, writes nothing; otherwise the
    // copy is cut to the room that is left.
    if (offset < 0 || room <= 0) return;
    std::memcpy(SpanWorkBuffer + offset, mask.bytes, static_cast<size_t>(std::min<int64_t>(room, mask.size)));
}

CraftState* PlayerCraft() { return PlayerCraftState(); }

// The fixed labels at slots 86..89.
void DrawLabels() {
    for (uint16_t k = 0; k < kLabelCount; ++k) {
        const CockpitIndicator& at = At(static_cast<uint16_t>(kFirstLabelSlot + k));
        // A label slot at (0, 0) is treated as absent from the cockpit layout and skipped.
        if (at.x + at.y == 0) continue;
        SetTextWindow(static_cast<int16_t>(at.x), static_cast<int16_t>(at.y), static_cast<int16_t>(at.x + LineWidth()),
                      static_cast<int16_t>(at.y + FlightText.lineHeight));
        SetTextColor(kLabelColour);
        SetTextPos(static_cast<int16_t>(at.x), static_cast<int16_t>(at.y));
        // Label k reads string kTargetLabelSlot + k.
        DrawFlightText(StringsFileText(static_cast<uint16_t>(kTargetLabelSlot + k)));
    }
}

// The display without a target: the name line's notice, blank numbers and
// lines.
void DrawNoTarget() {
    OpenLine(kNameSlot, NameBoxWidth(), kLineColour);
    DrawFlightTextCentred(StringsFileText(kTargetDisplayTextSlot));
    OpenLine(kSecondLineSlot, LineWidth(), kLineColour);
    OpenLine(kCargoSlot, LineWidth(), kCargoColour);
    for (uint16_t slot : {kSystemsSlot, kShieldsSlot, kHullSlot, kDistanceSlot, kHundredthsSlot})
        DrawIndicatorNumber(slot, 0xFFFF, 1);
}

// The window's size: the slot's two bytes; a zero height falls back to the
// mode's default.
int32_t WindowHeight() {
    const uint8_t h = At(kWindowSlot).colour;
    // For example, a zero height on a 640-wide screen gives 144.
    return h != 0 ? h : (Wide() ? 144 : 60);
}

}  // namespace

// ------------------------------------------------------------------ names and numbers

void BuildTargetName(uint16_t id, uint16_t flags) {
    // The name is built in StrBuf and always starts with the side's colour code, even for
    // waypoints.
    StrBufSet("");
    const uint8_t iff = IffOf(id);
    AppendColour(NameColour(iff, false));
    if (id >= kWaypointBase && id < kWaypointBase + kWaypointCount) {
        // For example, 0x8000 gives "WP 1" and 0x800B gives n = 12, written as '1' then '2'; n
        // never exceeds 15, so the tens digit is always 1.
        const uint16_t n = static_cast<uint16_t>(id - kWaypointBase + 1);
        StrBufAppend("WP ");
        if (n >= 10) StrBufAppendChar('1');
        StrBufAppendChar(static_cast<char>('0' + n % 10));
        return;
    }
    uint8_t group = 0xFF;
    bool numbered = false;
    uint8_t number = 0;
    if (flags & kNameType) {
        // A live craft is named by its type's short name, copied into a terminated buffer; statics
        // and other slots use TypeName.
        if (const CraftState* c = GetCraftState(id); c != nullptr && IsLiveCraft(id)) {
            const CraftTypeRow* type = GetCraftType(c->craftType);
            if (type != nullptr) {
                char name[sizeof type->shortName + 1] = {};
                std::memcpy(name, type->shortName, sizeof type->shortName);
                StrBufAppend(name);
            }
        } else if (const StaticObject* o = GetStaticObjectById(id)) {
            StrBufAppend(TypeName(o->objectType));
        } else if (const ObjectSlot* s = GetObjectSlot(id)) {
            StrBufAppend(TypeName(s->objectType));
        }
    }
    // Craft slots give both the group and the number in the group, while statics give only the
    // group.
    if (const ObjectSlot* s = GetObjectSlot(id); s != nullptr && id < CraftSlotCount) {
        group = s->flightGroup;
        number = CraftStates[id].numberInGroup;
    } else if (const StaticObject* o = GetStaticObjectById(id)) {
        group = o->flightGroup;
    }
    const FlightGroup* g = group != 0xFF ? GetFlightGroup(group) : nullptr;
    // Stops after the type part when the group was not asked for, the group is missing, or the id
    // is a non-craft slot that is not a static.
    if ((flags & kNameGroup) == 0 || g == nullptr || (id >= CraftSlotCount && GetStaticObjectById(id) == nullptr)) return;
    // Only craft in groups of more than one get a number, and only when kNameNoNumber is clear.
    numbered = id < CraftSlotCount && g->craftCount > 1 && (flags & kNameNoNumber) == 0;
    if (flags & kNameType) StrBufAppend(": ");
    AppendColour(NameColour(iff, true));
    char name[sizeof g->name + 1] = {};
    std::memcpy(name, g->name, sizeof g->name);
    StrBufAppend(name);
    if (numbered) {
        StrBufAppendChar(' ');
        // Numbers are zero-based and shown plus one: 0 is written " 1", 9 is " 10" and 11 is "
        // 12".
        if (number >= 9) StrBufAppendChar(static_cast<char>('0' + (number + 1) / 10 % 10));
        StrBufAppendChar(static_cast<char>('0' + (number + 1) % 10));
    }
}

uint16_t ShownDistance(uint32_t distance) {
    // Scaled by 161/65536 and capped at 9999, which is where the product reaches 10000 * 65536.
    // For example 100000 gives 16100000 >> 16 = 245, drawn as 2 and 45.
    const uint64_t scaled = uint64_t{distance} * 161;
    if (scaled >= 655360000u) return 9999;
    return static_cast<uint16_t>(scaled >> 16);
}

void DrawTargetDistance(uint32_t distance) {
    const uint16_t v = ShownDistance(distance);
    DrawIndicatorNumber(kDistanceSlot, v / 100, 1);
    DrawIndicatorNumber(kHundredthsSlot, v % 100, 2);
}

uint16_t TargetShieldPercent(uint16_t id) {
    const CraftState* c = GetCraftState(id);
    if (c == nullptr || !IsLiveCraft(id)) return 0;
    const CraftTypeRow* type = GetCraftType(c->craftType);
    const uint32_t strength = type != nullptr ? ScaledShieldStrength(id, type->shieldStrength) : 0;
    if (strength == 0) return 0;
    // The shields are read as signed values, and negative ones count as 0.
    const uint32_t front = static_cast<int16_t>(c->frontShield) > 0 ? c->frontShield : 0;
    const uint32_t rear = static_cast<int16_t>(c->rearShield) > 0 ? c->rearShield : 0;
    const uint32_t mean = (front + rear) / 2;
    // Dividing by twice the strength and then doubling gives even steps. Strength 1000 with front
    // 600 and rear 400 gives a mean of 500, then 50000 / 2000 = 25, times 2 = 50.
    uint32_t percent = mean * 100 / (strength * 2) * 2;
    // Shields that are not empty but round down to 0 show 1; the result is capped at 999.
    if (percent == 0 && front + rear > 0) percent = 1;
    return static_cast<uint16_t>(std::min<uint32_t>(percent, 999));
}

uint16_t TargetHullPercent(uint16_t id, bool minimumOne) {
    const CraftState* c = GetCraftState(id);
    // Anything that is not a live craft shows a full 100 hull.
    if (c == nullptr || !IsLiveCraft(id)) return 100;
    const uint32_t strength = c->hullStrengthA;
    if (strength == 0) return 0;
    if (c->hullDamage >= strength) return minimumOne ? 1 : 0;
    // For example, strength 200 and damage 150 give 25; with minimumOne, damage 199 rounds to 0
    // and shows 1.
    const uint32_t percent = (strength - c->hullDamage) * 100 / strength;
    return static_cast<uint16_t>(minimumOne ? std::max<uint32_t>(percent, 1) : percent);
}

uint16_t TargetSystemsPercent(uint16_t id) {
    // A static shows 100 while it has a type and a nonzero strength, otherwise 0.
    if (const StaticObject* o = GetStaticObjectById(id)) return o->objectType != 0 && o->strength != 0 ? 100 : 0;
    const CraftState* c = GetCraftState(id);
    if (c == nullptr || !IsLiveCraft(id)) return 100;
    const int equipped = std::popcount(c->primaryPresent);
    if (equipped == 0) return 0;
    // The set bits of primaryWorking times 100, divided by the set bits of primaryPresent: 3 of 4
    // gives 75. A disabled mark caps the result at 25.
    uint16_t percent = static_cast<uint16_t>(std::popcount(c->primaryWorking) * 100 / equipped);
    if (c->disabledMark != 0) percent = std::min<uint16_t>(percent, 25);
    return percent;
}

const char* TargetOrderText(uint16_t id) {
    return StringsFileText(static_cast<uint16_t>(kOrderLineSlot + OrderIndex(id)));
}

// ------------------------------------------------------------------ camera and view

void ComputeTargetDirection(uint16_t id, uint16_t forTargetView) {
    const ObjectSlot* player = PlayerSlot();
    // With no position for the id, the camera is left where it was.
    if (!GetObjectPosition(id, 0)) return;
    const WorldVec target = ObjectPos;
    // VectorToAngles changes LastVectorAngles, so the caller's value is saved here and restored
    // below.
    const VectorAngles kept = LastVectorAngles;
    // Looking level along +y when the camera stands on the target.
    Angle16 heading = 0, pitch = 0x4000;
    if (player != nullptr) {
        int64_t d[3] = {int64_t{target.x} - player->position.x, int64_t{target.y} - player->position.y,
                        int64_t{target.z} - player->position.z};
        // The offset brought into 18 bits, its direction kept.
        while (std::max({std::abs(d[0]), std::abs(d[1]), std::abs(d[2])}) > 0x1FFFF)
            for (int64_t& c : d) c /= 2;
        if (d[0] != 0 || d[1] != 0 || d[2] != 0) {
            const VectorAngles a = VectorToAngles(static_cast<int32_t>(d[0]), static_cast<int32_t>(d[1]),
                                                  static_cast<int32_t>(d[2]));
            heading = a.heading;
            pitch = a.pitch;
        }
    }
    LastVectorAngles = kept;
    SetupCamera(0, pitch, heading, 0, 0, 0, nullptr);
    // The cockpit's own window height is used only for the target view; other callers frame for
    // the mode's default height.
    const int32_t window = forTargetView != 0 ? WindowHeight() : (Wide() ? 144 : 60);
    // The framed size projects to half the window's height (all of it for
    // the long craft, which is framed by its length).
    int64_t distance = (FramedSize(id) << FlightProjection.focalShift) * 2 / window;
    const CraftState* craft = GetCraftState(id);
    // For example, a framed size of 140 with a focal shift of 8 at height 60 gives 35840 * 2 / 60
    // = 1194; the long craft halves that, and wide screens add a quarter.
    if (craft != nullptr && IsLiveCraft(id) && craft->craftType == kLongRangeCraft) distance /= 2;
    if (Wide()) distance += distance / 4;
    distance = std::min<int64_t>(distance, 0x3FFFFFFF);
    // The camera's forward axis is read from matrix entries 2, 8 and 5, and the camera steps back
    // from the target along it by the distance, as a Q15 product.
    const int32_t forward[3] = {CameraMatrix[2], CameraMatrix[8], CameraMatrix[5]};
    ViewCameraPosition.x = Wrap32(target.x - ((distance * forward[0]) >> 15));
    ViewCameraPosition.y = Wrap32(target.y - ((distance * forward[1]) >> 15));
    ViewCameraPosition.z = Wrap32(target.z - ((distance * forward[2]) >> 15));
}

void DrawTargetView(int32_t x, int32_t y, int32_t width, int32_t height, uint16_t redraw) {
    // The main view's camera, current object and offsets are saved because rendering the target
    // overwrites them; they are restored after PopViewport.
    const WorldVec camera = ViewCameraPosition;
    CraftState* const current = CurrentCraftState;
    const uint16_t objectId = CurrentObjectId;
    int32_t offset[3], viewPos[3];
    std::copy(std::begin(ObjectWorldOffset), std::end(ObjectWorldOffset), offset);
    std::copy(std::begin(ObjectViewPos), std::end(ObjectViewPos), viewPos);
    // The viewport starts at the window's corner, at byte y * pitch + x of the screen.
    PushViewport(width, height, redraw, y * FlightScreen.pitch + x);
    const CraftState* player = PlayerCraft();
    // The mask is written only on a redraw and is chosen by the player's craft type; with no
    // player craft, type 0 selects the default shape.
    if (redraw != 0) CopyTargetMask(TargetWindowMaskFor(player != nullptr ? player->craftType : 0, Wide()));
    const uint16_t target = CurrentTarget;
    ComputeTargetDirection(target, 1);
    // The target is lit by the sun alone, with no point lights.
    SunLightingFlag = 1;
    PointLightCount = 0;
    BeginSpanFrame();
    if (target != NoObject) DrawTargetObject(target);
    // The shade applies only while this window's spans render, and 251 is restored for the other
    // views.
    ViewBackgroundColor = kTargetShade;
    RenderSpans();
    ViewBackgroundColor = 251;
    PopViewport();

    ViewCameraPosition = camera;
    CurrentCraftState = current;
    CurrentObjectId = objectId;
    std::copy(std::begin(offset), std::end(offset), ObjectWorldOffset);
    std::copy(std::begin(viewPos), std::end(viewPos), ObjectViewPos);
}

void AddBracketEdges(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t colour) {
    // Needs a width of at least 4 and a free standalone surface; the rows are clipped to the
    // viewport, and a bracket wholly outside it adds nothing.
    if (width < 4 || height <= 0 || StandaloneCounter >= kStandaloneSurfaceCount) return;
    const int32_t first = std::max(y, 0);
    const int32_t last = std::min<int32_t>(y + height, FlightViewport.height);
    if (first >= last || x + width <= 0 || x >= FlightViewport.width) return;
    // The four edges make two bars 2 pixels wide; for example x = 10 and width 4 puts edges at 10,
    // 12, 12 and 14.
    for (int32_t column : {x, x + 2, x + width - 2, x + width}) AddVerticalEdge(column, first, last - first);
    // The surface belongs to no object and stands at the camera, so that it
    // is in front of everything drawn.
    int32_t offset[3];
    std::copy(std::begin(ObjectWorldOffset), std::end(ObjectWorldOffset), offset);
    const uint16_t owner = CurrentObjectId;
    std::fill(std::begin(ObjectWorldOffset), std::end(ObjectWorldOffset), 0);
    CurrentObjectId = NoObject;
    FillStandaloneSurface(StandaloneCounter, colour);
    CurrentObjectId = owner;
    std::copy(std::begin(offset), std::end(offset), ObjectWorldOffset);
    // Moving the counter on keeps the next bracket from reusing this surface.
    AdvanceStandaloneCounter();
}

// ------------------------------------------------------------------ the display

void DrawTargetDisplay() {
    // Training flights replace the whole display with the course panel at the window's corner.
    if (TrainingFlight != 0) {
        // The course panel lies at fixed offsets from the display's corner,
        // outside any one slot's line: it is drawn with the whole screen as
        // its text window, not the window the last number or the message
        // line left behind (which would clip it away, whole after a view
        // switch, or its counts every frame).
        SetTextWindow(0, 0, static_cast<int16_t>(FlightScreen.width), static_cast<int16_t>(FlightScreen.height));
        const CockpitIndicator& at = At(kWindowSlot);
        DrawTrainingPanel(static_cast<int16_t>(at.x), static_cast<int16_t>(at.y));
        return;
    }
    const CraftState* player = PlayerCraft();
    // The display needs a player craft with bit 0 of secondaryWorking set; otherwise nothing is
    // drawn.
    if (player == nullptr || (player->secondaryWorking & 0x01) == 0) return;
    SelectFlightFont(2);
    const uint16_t target = CurrentTarget;
    const bool changed = target != TargetDisplayShownId;
    if (changed) {
        const bool fresh = TargetDisplayShownId == 0xFFFF || TargetDisplayShownId == 0xFFFD;
        // Clearing the caches makes the cargo and order lines redraw for the new target.
        Caches = TextCaches{};
        if (fresh) DrawLabels();
        TargetDisplayShownId = target;
        if (target == NoObject) {
            DrawNoTarget();
            const CockpitIndicator& at = At(kWindowSlot);
            // With no target, the window is still rendered once with redraw set, so its mask and
            // shade replace the last target's picture.
            if (at.imageBase != 0 && at.colour != 0) DrawTargetView(at.x, at.y, at.imageBase, at.colour, 1);
            return;
        }
        OpenLine(kNameSlot, NameBoxWidth(), kLineColour);
        BuildTargetName(target, kNameType | kNameGroup);
        DrawFlightTextCentred(StrBuf);
        OpenLine(kSecondLineSlot, LineWidth(), kLineColour);
        uint16_t aim = NoObject;
        if (WarheadTarget(target, aim)) {
            BuildAimText(aim);
            DrawFlightTextRight(StrBuf);
            Caches.secondLine = aim;
        }
    }
    // While there is no target, every frame after the first one draws nothing.
    if (target == NoObject) return;
    const CockpitIndicator& window = At(kWindowSlot);
    if (window.imageBase != 0 && window.colour != 0)
        DrawTargetView(window.x, window.y, window.imageBase, window.colour, changed ? 1 : 0);
    SelectFlightFont(2);
    DrawIndicatorNumber(kShieldsSlot, TargetShieldPercent(target), 1);
    DrawIndicatorNumber(kHullSlot, TargetHullPercent(target, true), 1);
    DrawIndicatorNumber(kSystemsSlot, TargetSystemsPercent(target), 1);
    DrawTargetDistance(DistanceToTarget(target));
    const uint16_t cargo = CargoKind(target);
    if (cargo != Caches.cargo) {
        Caches.cargo = cargo;
        BuildCargoText(target, cargo);
        LineText(kCargoSlot, LineWidth(), kCargoColour, StrBuf);
    }
    // The order line is kept only for live craft and statics; for other objects the second line
    // keeps the aim text drawn when the target changed.
    const bool ordered = IsLiveCraft(target) || GetStaticObjectById(target) != nullptr;
    if (ordered) {
        const uint16_t order = OrderIndex(target);
        if (order != Caches.order) {
            Caches.order = order;
            LineText(kSecondLineSlot, LineWidth(), kLineColour, TargetOrderText(target));
        }
    }
}

// ------------------------------------------------------------------ the target camera view

void DrawTargetCameraReadouts() {
    const uint16_t target = CurrentTarget;
    SelectFlightFont(2);
    // kIndicatorRedraw in the name slot means the camera view was repainted, so every camera cache
    // is cleared and every line redraws; the slot is then marked 0.
    if (IndicatorCache[kCameraNameSlot] == kIndicatorRedraw) {
        Caches.cameraName = Caches.cameraCargo = Caches.cameraOrder = Caches.cameraAim = kNoCache;
    }
    IndicatorCache[kCameraNameSlot] = 0;
    if (target != Caches.cameraName) {
        Caches.cameraName = target;
        OpenLine(kCameraNameSlot, CameraNameWidth(), kLineColour);
        if (target != NoObject) {
            BuildTargetName(target, kNameType | kNameGroup);
            DrawFlightTextCentred(StrBuf);
        }
    }
    if (target == NoObject) return;
    // Split as in DrawTargetDistance: the whole part, then two digits of hundredths.
    const uint16_t v = ShownDistance(DistanceToTarget(target));
    DrawIndicatorNumber(kCameraDistanceSlot, v / 100, 1);
    DrawIndicatorNumber(kCameraHundredthsSlot, v % 100, 2);
    const uint16_t cargo = CargoKind(target);
    if (cargo != Caches.cameraCargo) {
        Caches.cameraCargo = cargo;
        BuildCargoText(target, cargo);
        LineText(kCameraCargoSlot, LineWidth(), kCargoColour, StrBuf);
    }
    const uint16_t order = OrderIndex(target);
    if (order != Caches.cameraOrder) {
        Caches.cameraOrder = order;
        LineText(kCameraOrderSlot, LineWidth(), kLineColour, TargetOrderText(target));
    }
    const uint16_t aim = AimOf(target);
    if (aim != Caches.cameraAim) {
        Caches.cameraAim = aim;
        BuildAimText(aim);
        LineText(kCameraAimSlot, LineWidth(), kLineColour, StrBuf);
    }
    DrawIndicatorNumber(kCameraMinutesSlot, MissionClock.minutes, 2);
    DrawIndicatorNumber(kCameraSecondsSlot, MissionClock.seconds, 2);
    DrawTargetCameraLights();
}

void DrawTargetCameraLights() {
    const uint16_t target = CurrentTarget;
    int16_t lights[4] = {0, 0, 0, 0};
    const CraftState* c = GetCraftState(target);
    const bool craft = c != nullptr && IsLiveCraft(target);
    if (craft) {
        // The blinking lights show 2 and 1 in turns, switching each time ticksToSecond / 30
        // changes parity; for example 45 gives 1, which is odd, so 2.
        const int16_t blink = static_cast<int16_t>(((MissionClock.ticksToSecond / 30) & 1) != 0 ? 2 : 1);
        // Maneuvers 12 and 23 make the first two lights blink instead of staying at 1.
        const bool attacking = c->maneuver == 12 || c->maneuver == 23;
        bool bolts = false, ion = false, charged = false;
        for (uint8_t g = 0; g < 2; ++g) {
            if (c->laserKind[g] == 137 || c->laserKind[g] == 139) bolts = true;
            if (c->laserKind[g] == 141) ion = true;
        }
        for (const WeaponMount& m : c->mounts) {
            if (m.kind == 137 || m.kind == 139) bolts = true;
            if (m.kind == 141) ion = true;
            if (m.kind != 0 && m.charge > 0) charged = true;
        }
        if (bolts) lights[0] = attacking ? blink : 1;
        if (ion) lights[1] = attacking ? blink : 1;
        // The third light needs maneuver 23 and a mount with charge, and it blinks while
        // decisionCountdown is above 0.
        if (c->maneuver == 23 && charged) lights[2] = c->decisionCountdown > 0 ? blink : 1;
        lights[3] = c->beamKind != 0 ? 1 : 0;
    }
    // For anything that is not a live craft, all four lights show 0 and both numbers read 0.
    for (uint16_t k = 0; k < 4; ++k) DrawIndicatorImage(static_cast<uint16_t>(kCameraFirstLight + k), lights[k]);
    DrawIndicatorNumber(kCameraShieldsSlot, craft ? TargetShieldPercent(target) : 0, 1);
    DrawIndicatorNumber(kCameraHullSlot, craft ? TargetHullPercent(target, false) : 0, 1);
}

void ResetTargetViewState() {
    // Returns to the state at program start: nothing shown and every cache cleared.
    TargetDisplayShownId = 0xFFFF;
    Caches = TextCaches{};
}
