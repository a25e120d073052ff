#include "game/sim/goals.h"

#include "game/sim/objtable.h"
#include "game/sim/types.h"

std::array<uint8_t, 3> GoalLevelStates{};
std::array<uint8_t, MaxMissionMessages> MessageFired{};
std::array<uint8_t, MaxMissionMessages> MessageCountdown{};
uint16_t GoalSpeechClip = 0;

void ResetGoalState() {
    GoalLevelStates.fill(0);
    MessageFired.fill(0);
    MessageCountdown.fill(0);
    GoalSpeechClip = 0;
}

namespace {

// Slot class by selection value 0..8, and category by value 0..11 (values
// 5..11 name no category and so never match).
constexpr std::array<uint8_t, 9> kSlotClassByValue = {0, 1, 3, 4, 2, 5, 8, 9, 2};
constexpr std::array<uint8_t, 12> kCategoryByValue = {0, 1, 2, 0, 0, 150, 151, 144, 143, 149, 148, 152};

// The tests both selections share; `iff` and `state` answer the kinds that
// differ between a group and an object.
template <class Iff, class State>
uint8_t GroupMatches(uint16_t g, uint8_t kind, uint8_t value, Iff iff, State state) {
    if (g >= FlightGroupCount()) return 0;
    const FlightGroup* group = GetFlightGroup(g);
    if (group == nullptr) return 0;
    const uint8_t t = FlightGroupObjectType(g);
    const ObjectTypeRow* row = GetObjectType(t);
    switch (kind) {
        case SelectGroup:
            return g == value;
        case SelectCraftCode:
            return t != 0 && t == CraftCodeObjectType(int16_t{value} + 1);
        case SelectSlotClass:
            return row != nullptr && value < kSlotClassByValue.size() && row->slotClass == kSlotClassByValue[value];
        case SelectCategory:
            return row != nullptr && value < kCategoryByValue.size() && row->category == kCategoryByValue[value];
        case SelectIff:
            return iff(*group) == value;
        case SelectFirstOrder:
            return group->orders[0].code == value;
        case SelectState:
            return state(*group);
        case SelectGoalGroupByte:
            return group->goalGroupByte == value;
        case SelectSkill:
            return group->skill == value;
        case SelectStatusCode:
            return static_cast<uint8_t>(group->statusCode) == value;
        case SelectAlways:
            return 1;
        default:
            return 0;
    }
}

// The state tests of kind 7 on craft slot `slot` of group `group`.
uint8_t CraftStateMatches(uint16_t slot, const FlightGroup& group, uint8_t value) {
    const CraftState* craft = GetCraftState(slot);
    if (craft == nullptr) return 0;
    const bool special = craft->numberInGroup == static_cast<uint8_t>(group.specialCraft);
    const bool player = slot == PlayerRefs.slotIndex;
    switch (value) {
        case 0: return craft->capturedMark != 0;
        case 1: return craft->inspected != 0;
        case 2: return craft->deliveriesReceived != 0;
        case 3: return craft->handledCount != 0;
        case 4: return (craft->primaryWorking & 0x3FF) == 0;
        case 5: return craft->hitMarks != 0;
        case 6: return craft->hullDamage != 0;
        case 7: return special;
        case 8: return !special;
        case 9: return player;
        case 10: return !player;
        default: return 0;
    }
}

}  // namespace

uint8_t FlightGroupMatches(uint16_t group, uint8_t kind, uint8_t value) {
    return GroupMatches(
        group, kind, value, [](const FlightGroup& g) { return g.iff; }, [](const FlightGroup&) { return uint8_t{1}; });
}

uint8_t ObjectMatches(uint16_t id, uint8_t kind, uint8_t value) {
    if (const ObjectSlot* slot = GetObjectSlot(id)) {
        return GroupMatches(
            slot->flightGroup, kind, value, [slot](const FlightGroup&) { return slot->iff; },
            [id, value](const FlightGroup& g) { return CraftStateMatches(id, g, value); });
    }
    if (const StaticObject* object = GetStaticObjectById(id)) {
        return GroupMatches(
            object->flightGroup, kind, value, [](const FlightGroup& g) { return g.iff; },
            [](const FlightGroup&) { return uint8_t{0}; });
    }
    return 0;
}
