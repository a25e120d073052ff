/*
 * Creates the short-lived objects that follow a destruction and keeps space dust around the
 * player. Debris pieces and wreckage blasts start as whole copies of the dying slot in a freshly
 * allocated slot, then get a random turn, spin, speed or lifetime. SpawnDebris marks each
 * component it detaches so that later calls skip it. UpdateSpaceDust re-places one dust slot
 * (112..119, in turn) per call once it has drifted away, and GetGroupMemberPosition writes
 * placements into the shared ObjectPos.
 */
#include "game/sim/explode.h"

#include <algorithm>

#include "game/render/orient.h"
#include "game/render/random.h"
#include "game/render/shape.h"
#include "game/sim/arrival.h"
#include "game/sim/component.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"

// Round-robin cursor over the dust slots. UpdateSpaceDust advances it on every call, even when the
// slot it names is missing.
uint16_t NextDustSlot = FirstDustSlot;

namespace {

// Lifetimes below are whole seconds times this tick count, so 3 seconds is 708.
constexpr uint16_t kTicksPerSecond = 236;
constexpr uint8_t kDebrisType = 89;
constexpr uint8_t kFirstBlastType = 133;
constexpr uint8_t kFirstDustType = 110;
constexpr uint16_t kLastDustSlot = 119;
constexpr int32_t kDustReach = 2048;
constexpr uint8_t kDetachable = 0x02;
// Written into a component's state once its piece is spawned. SpawnDebris only detaches parts
// whose state is still 0, so a part breaks off at most once.
constexpr uint8_t kComponentRemoved = 4;

// A pitch past straight down is brought back below 0x8000: negated, the
// heading turned by half a turn.
void TurnPitch(ObjectSlot& object, int32_t dp) {
    // For example, pitch 0x7F00 turned by 0x200 gives 0x8100, which becomes 0x7F00 again with the
    // heading turned by 0x8000.
    object.pitch = Wrap16(object.pitch + dp);
    if (object.pitch >= 0x8000) {
        object.pitch = Wrap16(-int32_t{object.pitch});
        object.heading = Wrap16(object.heading + 0x8000);
    }
}

}  // namespace

uint16_t SpawnDebrisPiece(uint16_t slot, uint16_t c) {
    const ObjectSlot* source = GetObjectSlot(slot);
    if (source == nullptr) return NoObject;
    const uint16_t n = AllocObjectSlot(11);
    if (n == NoObject) return NoObject;
    ObjectSlot& piece = ObjectTable[n];
    // The full copy keeps position, heading, pitch, speed and every other field, so only the
    // fields set below differ from the source.
    piece = *source;
    piece.status = 3;
    piece.slotClass = 11;
    piece.objectType = kDebrisType;
    piece.explosionSizeStep = 0;
    piece.ownerType = source->objectType;
    piece.age = 0;
    const uint16_t r = GetRandom();
    // 4..11 seconds (944..2596 ticks); SpawnDebris replaces it with a shorter one.
    piece.lifetime = static_cast<uint16_t>(((r & 7) + 4) * kTicksPerSecond);
    piece.debrisFlameIndex = 0;
    // Two cursor steps per component, so component 3 gives cursor 6.
    piece.animationCursor = static_cast<uint8_t>(2 * c);
    return n;
}

void SpawnDebris(uint16_t slot, uint8_t single) {
    const ObjectSlot* object = GetObjectSlot(slot);
    CraftState* craft = GetCraftState(slot);
    if (object == nullptr || craft == nullptr || !SelectShape(object->objectType)) return;
    uint8_t* shape = CurrentShape.address;
    // Clamped to the craft's component array. A shape of one part gives no debris.
    const uint16_t count = std::min<uint16_t>(CurrentPartCount(), CraftComponentCount);
    if (count <= 1) return;
    for (uint16_t c = 0; c < count; ++c) {
        const uint8_t* part = ShapePartRecord(shape, c);
        if (craft->componentState[c] != 0 || (part[2] & kDetachable) == 0) continue;
        const uint16_t n = SpawnDebrisPiece(slot, c);
        // A failed allocation leaves the component's state at 0, so a later call can still detach
        // it.
        if (n == NoObject) continue;
        const uint16_t r1 = GetRandom();
        const uint16_t r2 = GetRandom();
        const uint16_t r3 = GetRandom();
        // Before the signs are drawn, spin is 0x4000..0x7FFF, the heading step 0x400..0xBFF and
        // the pitch step 0x400..0x13FF.
        int32_t spin = (r1 & 0x3FFF) + 0x4000;
        int32_t dh = (r2 & 0x7FF) + 0x400;
        int32_t dp = (r3 & 0xFFF) + 0x400;
        // One draw flips the spin and the heading turn together.
        const uint16_t turnSign = GetRandom();
        if ((turnSign & 1) != 0) {
            spin = -spin;
            dh = -dh;
        }
        const uint16_t pitchSign = GetRandom();
        if ((pitchSign & 1) != 0) dp = -dp;
        ObjectSlot& piece = ObjectTable[n];
        piece.spin = static_cast<int16_t>(spin);
        piece.heading = Wrap16(piece.heading + dh);
        TurnPitch(piece, dp);
        piece.forwardStale = 1;
        piece.orientStale = 1;
        const uint16_t life = GetRandom();
        // 1 or 2 seconds (236 or 472 ticks), replacing the 4..11 seconds set by SpawnDebrisPiece.
        piece.lifetime = static_cast<uint16_t>(((life & 1) + 1) * kTicksPerSecond);
        piece.debrisFlameIndex = 2;
        craft->componentState[c] = kComponentRemoved;
        // With single set, the loop ends after the first piece actually spawned, not after the
        // first part tried.
        if (single != 0) break;
    }
}

uint16_t SpawnWreckage(uint16_t slot) {
    const ObjectSlot* source = GetObjectSlot(slot);
    if (source == nullptr) return NoObject;
    const uint16_t n = AllocObjectSlot(13);
    if (n == NoObject) return NoObject;
    ObjectSlot& blast = ObjectTable[n];
    blast = *source;
    blast.status = 5;
    blast.slotClass = 13;
    blast.explosionSizeStep = 0;
    const uint16_t r = GetRandom();
    blast.objectType = static_cast<uint8_t>(kFirstBlastType + (r & 1));
    blast.ownerType = source->objectType;
    const uint16_t r1 = GetRandom();
    const uint16_t r2 = GetRandom();
    // Heading and pitch steps are 0x100..0x8FF each, and their signs are drawn separately.
    int32_t dh = (r1 & 0x7FF) + 0x100;
    int32_t dp = (r2 & 0x7FF) + 0x100;
    const uint16_t headingSign = GetRandom();
    if ((headingSign & 1) != 0) dh = -dh;
    const uint16_t pitchSign = GetRandom();
    if ((pitchSign & 1) != 0) dp = -dp;
    blast.heading = Wrap16(blast.heading + dh);
    TurnPitch(blast, dp);
    blast.forwardStale = 1;
    blast.orientStale = 1;
    blast.age = 0;
    const uint16_t rs = GetRandom();
    // Speed grows by 50..305, wrapped to 16 bits.
    blast.speed = Wrap16(blast.speed + (rs & 0xFF) + 50);
    blast.animationCursor = 0;
    const uint16_t rl = GetRandom();
    // 1..4 seconds (236..944 ticks).
    blast.lifetime = static_cast<uint16_t>(((rl & 3) + 1) * kTicksPerSecond);
    return n;
}

void UpdateSpaceDust() {
    ObjectSlot* player = PlayerSlot();
    if (player == nullptr) return;
    const uint16_t s = NextDustSlot;
    NextDustSlot = s >= kLastDustSlot ? FirstDustSlot : static_cast<uint16_t>(s + 1);
    ObjectSlot* dust = GetObjectSlot(s);
    if (dust == nullptr) return;
    const int32_t d = ApproxDistance(Wrap32(int64_t{dust->position.x} - player->position.x),
                                     Wrap32(int64_t{dust->position.y} - player->position.y),
                                     Wrap32(int64_t{dust->position.z} - player->position.z));
    // A particle still within reach of the player is left where it is.
    if (d <= kDustReach) return;
    const uint16_t r = GetRandom();
    dust->objectType = static_cast<uint8_t>(kFirstDustType + (r & 3));
    dust->slotClass = 11;
    dust->flightGroup = 0xFF;
    dust->status = 3;
    // The orientation rows are read below, so a stale matrix is rebuilt first, roll included.
    if (player->orientStale != 0) {
        MatrixFromHeadingPitch(player->pitch, player->heading, player);
        ApplyRoll(player->roll, 0, player);
    }
    const uint16_t r1 = GetRandom();
    const uint16_t r2 = GetRandom();
    // The side and up offsets a and b lie in -512..511.
    const int64_t a = int32_t{r1 & 0x3FF} - 0x200;
    const int64_t b = int32_t{r2 & 0x3FF} - 0x200;
    const Unit15* f = &player->orient[0];
    const Unit15* side = &player->orient[3];
    const Unit15* up = &player->orient[6];
    // On each axis, a and b are scaled by the side and up rows, and the forward row divided by 16
    // is added. A full 0x7FFF forward component therefore puts the particle 2047 units ahead on
    // that axis.
    const auto offset = [&](int i) { return AsInt16((a * side[i] >> 15) + (b * up[i] >> 15) + (f[i] >> 4)); };
    dust->position = {Wrap32(int64_t{player->position.x} + offset(0)), Wrap32(int64_t{player->position.y} + offset(1)),
                      Wrap32(int64_t{player->position.z} + offset(2))};
    dust->animationCursor = 2;
}

void ResetExplodeState() { NextDustSlot = FirstDustSlot; }

void GetGroupMemberPosition(uint16_t group, uint16_t number, uint16_t leaderSlot) {
    const uint8_t t = FlightGroupObjectType(group);
    // Half the shape's size word, or 0 when the type has no shape.
    const int32_t h = SelectShape(t) ? ShapeI16(CurrentShape.header + shape_header::kSize) / 2 : 0;
    GetObjectPosition(WaypointIdBit, group);
    const ObjectTypeRow* row = GetObjectType(t);
    const FlightGroup* g = GetFlightGroup(group);
    // A static group ignores `number` except for a grid (class 8), whose place is scaled by 256. A
    // class 9 object uses the waypoint start, and other static classes keep the current waypoint.
    if (row != nullptr && g != nullptr && (row->kindBits & KindStaticGroup) != 0) {
        if (row->slotClass == 9) {
            GetObjectPosition(WaypointIdBit + WaypointStart, group);
        } else if (row->slotClass == 8) {
            int16_t place[3];
            StaticGridPlace(group, number, place);
            ObjectPos = {place[0] * 256, place[1] * 256, place[2] * 256};
        }
    } else if (g != nullptr && number != 0) {
        const WorldVec offset =
            FormationWorldOffset(leaderSlot, GetCraftTypeIndex(t), g->formation, g->formationSpacing, number);
        ObjectPos = {Wrap32(int64_t{ObjectPos.x} + offset.x), Wrap32(int64_t{ObjectPos.y} + offset.y),
                     Wrap32(int64_t{ObjectPos.z} + offset.z)};
    }
    ObjectPos.z = Wrap32(int64_t{ObjectPos.z} + h);
}
