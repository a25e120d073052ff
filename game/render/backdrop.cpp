#include "game/render/backdrop.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "game/flight/controls.h"
#include "game/flight/options.h"
#include "game/render/camera.h"
#include "game/render/frame.h"
#include "game/render/model.h"
#include "game/render/orient.h"
#include "game/render/shape.h"
#include "game/render/spanedge.h"
#include "game/render/sprite.h"
#include "game/render/trig.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/backdroptable.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "lib/platform/xmemhdl.h"


int32_t AxisStepTables[3][16][3] = {};
int32_t StarGrid[125][3] = {};
SpriteEntry SpriteList[kSpriteListSlots] = {};
int16_t SpriteCount = 0;

namespace {

// World axis a (0 x, 1 y, 2 z) in camera space (side, down, depth): the
// camera matrix holds its elements in the world order x, z, y.
int32_t AxisInCamera(int a, int c) {
    static constexpr int kRow[3] = {0, 6, 3};
    return CameraMatrix[kRow[a] + c];
}

void BuildDirectionTables() {
    for (int a = 0; a < 3; ++a)
        for (int k = 0; k < 16; ++k)
            for (int c = 0; c < 3; ++c) AxisStepTables[a][k][c] = Wrap32(int64_t{k} * AxisInCamera(a, c)) >> 5;
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j)
            for (int k = -2; k <= 2; ++k)
                for (int c = 0; c < 3; ++c)
                    StarGrid[25 * (i + 2) + 5 * (j + 2) + (k + 2)][c] =
                        Wrap32(int64_t{i} * AxisInCamera(0, c) + int64_t{j} * AxisInCamera(1, c) +
                               int64_t{k} * AxisInCamera(2, c)) >>
                        7;
}

// The entries of one sky face: each lies in the direction 8 f + a1 u1 + a2 u2
// (units of 1024), f the face axis (negated for the odd face), u1 and u2 the
// axes of its two cell coordinates.
void DrawFace(uint16_t face, Angle16 angle, int firstAxis, int secondAxis, int faceAxis) {
    const int32_t sign = face % 2 == 0 ? 1 : -1;
    const uint16_t first = BackdropFaceFirst(face);
    const uint16_t last = std::min<uint32_t>(uint32_t{first} + BackdropFaceSize(face), BackdropEntryCount);
    for (uint16_t e = first; e < last; ++e) {
        const uint8_t cell = BackdropTable.cell[e];
        const int32_t* a = AxisStepTables[firstAxis][cell & 7];
        const int32_t* b = AxisStepTables[secondAxis][(cell >> 4) & 7];
        const int32_t sa = (cell & 0x08) != 0 ? -1 : 1;
        const int32_t sb = (cell & 0x80) != 0 ? -1 : 1;
        int32_t v[3];
        for (int c = 0; c < 3; ++c)
            v[c] = Wrap32(int64_t{sa} * a[c] + int64_t{sb} * b[c] + int64_t{sign} * (AxisInCamera(faceAxis, c) >> 2));
        if (v[2] >= 0) DrawBackdropImage(v[0], v[1], v[2], angle, static_cast<uint16_t>(e + 1));
    }
}

// The set in an object type's shape handle; false for a type without one.
bool BitmapSetOf(uint16_t objectType, const uint8_t*& set, int32_t& size) {
    const ObjectTypeRow* row = GetObjectType(objectType);
    if (row == nullptr || row->shapeHandle == 0 || XMemHdlIsValid(row->shapeHandle) == 0) return false;
    // The address stays good while nothing allocates.
    set = static_cast<const uint8_t*>(XMemHdlLock(row->shapeHandle));
    XMemHdlUnlock(row->shapeHandle);
    size = XMemHdlSize(row->shapeHandle);
    return set != nullptr;
}

bool OnSixteenBitScreen(int32_t v) {
    const uint32_t high = static_cast<uint32_t>(v) >> 16;
    return high == 0 || high == 0xFFFF;
}

constexpr uint16_t kDebrisType = 89;
constexpr uint16_t kDebrisFlameType = 132;  // its sequence holds the flames drawn over debris
constexpr uint16_t kMarkedSideType = 17;    // its kind-2 parts show markings on the player's side only

// Word `cursor` of a type's animation sequence; "nothing" past its end or
// for a type without one.
uint16_t SequenceWordAt(uint16_t type, uint16_t cursor) {
    const ObjectTypeRow* row = GetObjectType(type);
    if (row == nullptr || row->animation == nullptr || cursor >= AnimationLength(type)) return AnimationNothing;
    return row->animation[cursor];
}

uint16_t ExplosionScale(uint8_t step) {
    if (step == 0) return 256;
    if (step <= 3) return static_cast<uint16_t>(64 * step);
    return static_cast<uint16_t>(64 * step + 256);
}

}  // namespace

// ------------------------------------------------------------------ sprite list

void QueueSprite(uint16_t id, uint16_t frame, uint16_t scale, int16_t x, int16_t y, int32_t depth, uint16_t angle) {
    // After DrawQueuedSprites the count is -1; a later caller (the target
    // display's model) would write in front of the list.
    if (SpriteCount < 0 || SpriteCount >= kSpriteListSlots) return;
    SpriteList[SpriteCount] = SpriteEntry{id, frame, scale, x, y, depth, angle};
    if (SpriteCount < kSpritesDrawn) ++SpriteCount;
}

void DrawQueuedSprites() {
    bool exchanged = true;
    if (SpriteCount > kSpritesDrawn) SpriteCount = kSpritesDrawn;
    while (SpriteCount > 0) {
        const int16_t count = --SpriteCount;
        if (exchanged) {
            exchanged = false;
            for (int16_t i = 0; i < count; ++i) {
                if (SpriteList[i].depth > SpriteList[i + 1].depth) {
                    std::swap(SpriteList[i], SpriteList[i + 1]);
                    exchanged = true;
                }
            }
        }
        DrawSpriteEntry(SpriteList[count]);
    }
    SpriteCount = -1;
    DrawTargetBracket(CurrentTarget);
}

void DrawSpriteEntry(const SpriteEntry& entry) {
    const uint16_t f = entry.frame & 0x7FFF;
    const uint16_t type = f >> 7;
    const uint16_t n = f & 0x7F;
    CurrentObjectId = entry.id;
    // The ordering point of the sprite's surface.
    if ((entry.id >> 8) == (StaticIdBase >> 8)) {
        if (const StaticObject* s = GetStaticObjectById(entry.id); s != nullptr) {
            ObjectWorldOffset[0] = Wrap32(int64_t{s->x} * 256 - ViewCameraPosition.x);
            ObjectWorldOffset[1] = Wrap32(int64_t{s->y} * 256 - ViewCameraPosition.y);
            ObjectWorldOffset[2] = Wrap32(int64_t{s->z} * 256 - ViewCameraPosition.z);
        }
    } else if (const ObjectSlot* slot = GetObjectSlot(entry.id); slot != nullptr) {
        ObjectWorldOffset[0] = Wrap32(int64_t{slot->position.x} - ViewCameraPosition.x);
        ObjectWorldOffset[1] = Wrap32(int64_t{slot->position.y} - ViewCameraPosition.y);
        ObjectWorldOffset[2] = Wrap32(int64_t{slot->position.z} - ViewCameraPosition.z);
    }
    const ObjectTypeRow* row = GetObjectType(type);
    if (row == nullptr) return;
    const uint16_t scale = SpriteScale(entry.depth, row->radius, entry.scale);
    const uint8_t* set = nullptr;
    int32_t size = 0;
    BitmapFrame frame;
    if (!BitmapSetOf(type, set, size) || !FindBitmapFrame(set, size, n, frame)) return;
    SetSpriteAngle(entry.angle);
    SetSpriteColours(frame);
    DrawRotatedSprite(entry.x, entry.y, scale, frame);
}

// ------------------------------------------------------------------ objects

Angle16 SpriteScreenAngle() {
    const int32_t* axis = std::abs(ObjectToCamera[0][2]) < std::abs(ObjectToCamera[1][2]) ? ObjectToCamera[0]
                                                                                          : ObjectToCamera[1];
    const int32_t s = axis[0];
    const int32_t d = axis[1];
    return s < 0 ? ArcTan2(d, -s) : Wrap16(-int32_t{ArcTan2(d, s)});
}

void DrawAnimatedObject(uint16_t slotId) {
    const ObjectSlot* slot = GetObjectSlot(slotId);
    if (slot == nullptr) return;
    CurrentObjectId = slotId;
    const uint16_t type = slot->objectType;
    uint16_t word = 0;
    if (type == kDebrisType) {
        word = slot->animationCursor / 2;  // the component the piece shows
    } else {
        word = SequenceWordAt(type, slot->animationCursor);
    }
    if (word < 0x8000) {
        // A model part: of the type's shape, or for a debris piece of its
        // owner's; a component the shape does not have draws nothing.
        const uint16_t shapeType = type == kDebrisType ? slot->ownerType : type;
        if (!SelectShape(shapeType) || word >= CurrentPartCount()) return;
        uint8_t* part = ShapePartRecord(CurrentShape.address, word);
        if (part == nullptr) return;
        const uint16_t markings = MarkingsSwitch;
        if (shapeType == kMarkedSideType && ShapeU16(part + shape_part::kKind) == 2)
            MarkingsSwitch = slot->iff == 0 ? 1 : 0;
        CurrentPartNumber = word;
        DrawMesh(SelectPartLod(part, ObjectViewPos[2]), ObjectViewPos[0], ObjectViewPos[1], ObjectViewPos[2]);
        MarkingsSwitch = markings;
        if (type != kDebrisType) return;
        // The flame over the piece.
        word = SequenceWordAt(kDebrisFlameType, slot->debrisFlameIndex);
    }
    QueueFrameSprite(slotId, word, ExplosionScale(slot->explosionSizeStep));
}

void QueueFrameSprite(uint16_t id, uint16_t word, uint16_t scale) {
    if (word < 0x8000 || word >= 0xFF00 || ObjectViewPos[2] < 0) return;
    const Angle16 angle = SpriteScreenAngle();
    const int32_t x = ProjectX(ObjectViewPos[0], ObjectViewPos[2]);
    const int32_t y = ProjectY(ObjectViewPos[1], ObjectViewPos[2]);
    if (!OnSixteenBitScreen(x) || !OnSixteenBitScreen(y)) return;
    const int16_t spriteY = AsInt16(int32_t{FlightViewport.height} - y);
    QueueSprite(id, word, scale, AsInt16(x), spriteY, ObjectViewPos[2], angle);
}

// ------------------------------------------------------------------ backdrop

void DrawBackdrop() {
    BuildDirectionTables();
    if (BackdropOption == 0) return;
    const int32_t* m = CameraMatrix;
    // Faces 0 and 1 (+y, -y): coordinates along x and z.
    DrawFace(m[8] >= 0 ? 0 : 1, Wrap16(-int32_t{ArcTan2(m[1], m[0])}), 0, 2, 1);
    // Faces 2 and 3 (+x, -x): along y and z.
    DrawFace(m[2] >= 0 ? 2 : 3, Wrap16(-int32_t{ArcTan2(m[7], m[6])}), 1, 2, 0);
    // Faces 4 and 5 (+z, -z): along y and x.
    DrawFace(m[5] >= 0 ? 4 : 5, Wrap16(-int32_t{ArcTan2(m[1], m[0])}), 1, 0, 2);
}

void DrawBackdropImage(int32_t x, int32_t y, int32_t depth, Angle16 angle, uint16_t entry) {
    if (depth <= 0 || entry == 0 || entry > BackdropEntryCount) return;
    if (std::llabs(int64_t{x}) > depth || std::llabs(int64_t{y}) > depth) return;
    // Both coordinates as a column is projected: no aspect fraction.
    const int32_t column = ProjectX(x, depth);
    const int64_t row =
        int64_t{ProjectX(y, depth)} - FlightViewport.halfWidth + FlightViewport.halfHeight + VerticalViewOffset;
    const int32_t spriteY = Wrap32(int64_t{FlightViewport.height} - row);
    DrawBackdropBitmap(BackdropTable.objectType[entry - 1], column, spriteY, angle);
}

void DrawBackdropBitmap(uint16_t objectType, int32_t x, int32_t y, Angle16 angle) {
    // The surface's ordering depth word becomes 0x8000: every object covers it.
    ObjectWorldOffset[2] = 0x100000;
    const uint8_t* set = nullptr;
    int32_t size = 0;
    BitmapFrame frame;
    if (!BitmapSetOf(objectType, set, size) || !FindBitmapFrame(set, size, 0, frame)) return;
    SetSpriteAngle(angle);
    SetSpriteColours(frame);
    DrawRotatedSprite(x, y, 256, frame);
}

void ResetBackdropState() {
    std::memset(AxisStepTables, 0, sizeof(AxisStepTables));
    std::memset(StarGrid, 0, sizeof(StarGrid));
    std::fill(std::begin(SpriteList), std::end(SpriteList), SpriteEntry{});
    SpriteCount = 0;
}
