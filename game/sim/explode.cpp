#include "game/sim/explode.h"

#include "game/render/shape.h"
#include "game/sim/arrival.h"
#include "game/sim/component.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "lib/platform/notyet.h"

uint16_t NextDustSlot = FirstDustSlot;

void SpawnDebris(uint16_t slot, uint8_t single) {
    NOT_YET_BUILT();
    (void)slot;
    (void)single;
}

uint16_t SpawnWreckage(uint16_t slot) {
    NOT_YET_BUILT();
    (void)slot;
    return 0xFFFF;
}

void UpdateSpaceDust() { NOT_YET_BUILT(); }

void ResetExplodeState() { NextDustSlot = FirstDustSlot; }

void GetGroupMemberPosition(uint16_t group, uint16_t number, uint16_t leaderSlot) {
    const uint8_t t = FlightGroupObjectType(group);
    const int32_t h = SelectShape(t) ? ShapeI16(CurrentShape.header + shape_header::kSize) / 2 : 0;
    GetObjectPosition(WaypointIdBit, group);
    const ObjectTypeRow* row = GetObjectType(t);
    const FlightGroup* g = GetFlightGroup(group);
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
