/*
 * Finds targets for the AI craft held in AiContext. Each search scans the craft slots, and most
 * also scan the static objects, filters them by a two-pair selection and further tests, and keeps
 * the nearest through Nearest. The order wrappers fetch order k of the context craft's flight
 * group and run a search with the order's primary selection, falling back to the secondary one.
 * Every search reads the context's slot, craft, flight group, disable mode, search flags or search
 * point, so those must be set before a search runs; PrepareOrderSearch sets the mode and flags,
 * and EscortSearch also writes the context craft's target.
 */
#include "game/sim/aisearch.h"

#include <algorithm>

#include "game/flight/controls.h"
#include "game/flight/pilotscore.h"
#include "game/render/shape.h"
#include "game/sim/ai.h"
#include "game/sim/aimove.h"
#include "game/sim/goals.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"

// Builds the primary selection from the order's third and fourth pairs and primaryJoin;
// SecondarySelection builds its selection from pairs one and two and secondaryJoin.
TargetSelection PrimarySelection(const FlightGroupOrder& order) {
    return {order.kind3, order.value3, order.primaryJoin, order.kind4, order.value4};
}

TargetSelection SecondarySelection(const FlightGroupOrder& order) {
    return {order.kind1, order.value1, order.secondaryJoin, order.kind2, order.value2};
}

namespace {

// Any nonzero r counts as true, and the result is 0 or 1. Example: r1 = 1 and r2 = 0 give 1 with
// join 1, and 0 with join 0 or 2.
uint8_t Joined(uint8_t r1, uint8_t r2, uint8_t join) { return join == 1 ? (r1 || r2) : (r1 && r2); }

// The nearest candidate so far.
struct Nearest {
    // Stays NoObject until a candidate is offered, so a search that finds nothing answers
    // NoObject.
    uint16_t id = NoObject;
    // Starts at the largest uint32, so the first offer below it wins; a candidate at exactly
    // 0xFFFFFFFF is never taken.
    uint32_t distance = 0xFFFFFFFFu;
    // The comparison is strict, so on a tie the earlier candidate stays: slot order decides, and
    // craft, which are scanned first, beat static objects at the same distance.
    void Offer(uint16_t candidate, uint32_t d) {
        if (d < distance) {
            id = candidate;
            distance = d;
        }
    }
};

// Static object n gets the id StaticIdBase + n, truncated to 16 bits. Callers pass this id to
// ObjectMatches, IsValidTarget and the distance helpers.
uint16_t StaticId(uint16_t n) { return static_cast<uint16_t>(StaticIdBase + n); }

// A static object that searches may consider at all.
bool StaticCandidate(const StaticObject& object) {
    // Type 0 marks an unused entry; an unknown type whose row is null is also rejected.
    if (object.objectType == 0) return false;
    const ObjectTypeRow* row = GetObjectType(object.objectType);
    return row != nullptr && (row->kindBits & KindAiTarget) != 0;
}

// The range and crowding tests the search flags ask for.
bool PassesSearchFlags(uint16_t id) {
    // Each test runs only when its flag is set; with neither flag set, every id passes.
    if ((AiContext.searchFlags & SearchInRange) != 0 && !InEngagementRange(id)) return false;
    if ((AiContext.searchFlags & SearchSkipCrowded) != 0 && !TargetNotCrowded(id)) return false;
    return true;
}

// How far a point is from the search point: ApproxDistance of the offset
// (the largest component plus a quarter of each of the others), not the
// AI's measure by halves.
uint32_t FromSearchPoint(const WorldVec& p) {
    const WorldVec& q = AiContext.searchPoint;
    // Each offset is computed in 64 bits and then wrapped to 32 bits before ApproxDistance, so it
    // behaves as a 32-bit wrapping subtraction.
    return static_cast<uint32_t>(ApproxDistance(Wrap32(int64_t{p.x} - q.x), Wrap32(int64_t{p.y} - q.y),
                                                Wrap32(int64_t{p.z} - q.z)));
}

// The distance of a craft candidate: from the search point when the flags
// say so, else from the context craft.
uint32_t CraftCandidateDistance(uint16_t slot) {
    // Only craft candidates honour SearchFromPoint; the static loop in AttackSearch always
    // measures from the context craft.
    if ((AiContext.searchFlags & SearchFromPoint) == 0) return ApproxObjectDistance(AiContext.slot, slot);
    return FromSearchPoint(ObjectTable[slot].position);
}

uint8_t ContextIff() {
    const ObjectSlot* object = GetObjectSlot(AiContext.slot);
    // Gives 0 when the context slot has no object, and AttackSearch then compares that 0 against
    // each candidate's iff.
    return object != nullptr ? object->iff : 0;
}

// Whether a craft other than the context craft works on `id` in a docking
// errand (base states 28..34 and 68; 33 only when `countTow`).
bool ClaimedByAnother(uint16_t id, bool countTow) {
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        if (slot == AiContext.slot || ObjectTable[slot].objectType == 0) continue;
        const CraftState& other = CraftStates[slot];
        const uint8_t b = other.baseState;
        // Example: a craft in base state 33 counts only when countTow is true; states 28 to 32, 34
        // and 68 always count.
        const bool errand = (b >= 28 && b <= 34 && (b != 33 || countTow)) || b == 68;
        if (errand && other.targetId == id) return true;
    }
    return false;
}

// Whether the context craft has completed a docking action with the object
// of this serial.
bool AlreadyHandled(uint16_t serial) {
    const CraftState* craft = AiContext.craft;
    if (craft == nullptr) return false;
    // Clamps the count to the list length, so a count past HandledListLength never reads beyond
    // handled.
    const uint8_t count = craft->handledCount < HandledListLength ? craft->handledCount : HandledListLength;
    for (uint8_t i = 0; i < count; ++i) {
        if (craft->handled[i] == serial) return true;
    }
    return false;
}

// The search with the selections of order k of the context craft's group.
uint16_t SearchOrder(SelectionSearch search, uint16_t k) {
    // A missing order answers NoObject without running the search.
    const FlightGroupOrder* order = GetGroupOrder(AiContext.flightGroup, k);
    return order != nullptr ? SearchOrderSelections(search, *order) : NoObject;
}

}  // namespace

uint8_t SelectionMatches(uint16_t id, const TargetSelection& s) {
    // ObjectMatches runs for both pairs whatever the join.
    const uint8_t r1 = ObjectMatches(id, s.kind1, s.value1);
    const uint8_t r2 = ObjectMatches(id, s.kind2, s.value2);
    return Joined(r1, r2, s.join);
}

uint8_t GroupSelectionMatches(uint16_t group, const TargetSelection& s) {
    const uint8_t r1 = FlightGroupMatches(group, s.kind1, s.value1);
    const uint8_t r2 = FlightGroupMatches(group, s.kind2, s.value2);
    return Joined(r1, r2, s.join);
}

uint16_t SearchOrderSelections(SelectionSearch search, const FlightGroupOrder& order) {
    // The secondary selection is searched only when the primary one finds nothing, so a primary
    // match wins even over a nearer secondary candidate.
    const uint16_t found = search(PrimarySelection(order));
    return found != NoObject ? found : search(SecondarySelection(order));
}

uint16_t AttackSearch(const TargetSelection& selection) {
    const uint8_t iff = ContextIff();
    Nearest nearest;
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        const ObjectSlot& object = ObjectTable[slot];
        // Craft of the context craft's own flight group are never attack candidates.
        if (object.objectType == 0 || object.flightGroup == AiContext.flightGroup) continue;
        if (!SelectionMatches(slot, selection) || !IsValidTarget(slot)) continue;
        const CraftState& craft = CraftStates[slot];
        // In disable mode, a craft whose primaryWorking is 0 is skipped.
        if (AiContext.disableMode != 0 && craft.primaryWorking == 0) continue;
        // A craft with capturedMark set is skipped only when it shares the context craft's iff.
        if (craft.capturedMark != 0 && object.iff == iff) continue;
        if (!PassesSearchFlags(slot)) continue;
        nearest.Offer(slot, CraftCandidateDistance(slot));
    }
    // Static objects get neither the disable-mode test nor the captured test; they get only the
    // selection, validity and flag tests.
    for (uint16_t n = 0; n < StaticObjectCount; ++n) {
        const uint16_t id = StaticId(n);
        if (!StaticCandidate(StaticObjects[n]) || !SelectionMatches(id, selection) || !IsValidTarget(id)) continue;
        if (!PassesSearchFlags(id)) continue;
        nearest.Offer(id, ApproxObjectDistance(AiContext.slot, id));
    }
    return nearest.id;
}

uint16_t EscortSearch(const TargetSelection& selection) {
    Nearest nearest;
    for (uint16_t g = 0; g < FlightGroupCount(); ++g) {
        if (!GroupSelectionMatches(g, selection)) continue;
        for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
            const CraftState& craft = CraftStates[slot];
            // Only craft in base state 20 that guard group g qualify. Since each craft guards one
            // group, it is offered at most once across the group loop.
            if (craft.baseState != 20 || craft.protectedGroup != g) continue;
            if (!IsValidTarget(slot) || !PassesSearchFlags(slot)) continue;
            nearest.Offer(slot, ApproxObjectDistance(AiContext.slot, slot));
        }
    }
    // Writes nothing when the search fails or when there is no context craft.
    if (nearest.id != NoObject && AiContext.craft != nullptr) AiContext.craft->targetId = nearest.id;
    return nearest.id;
}

uint16_t DefenceSearch(const TargetSelection& selection) {
    Nearest nearest;
    for (uint16_t t = 0; t < CraftSlotCount; ++t) {
        const uint8_t hitMarks = CraftStates[t].hitMarks;
        if (ObjectTable[t].objectType == 0 || hitMarks == 0 || !SelectionMatches(t, selection)) continue;
        for (uint16_t a = 0; a < CraftSlotCount; ++a) {
            if (ObjectTable[a].objectType == 0) continue;
            const CraftState& attacker = CraftStates[a];
            const bool attacks = IsAttackManeuver(attacker.maneuver) && attacker.targetId == t;
            // Bit 0x80 of hitMarks lets the player's slot count as an attacker of t even when it
            // is not flying an attack maneuver at t.
            const bool playerHit = (hitMarks & 0x80) != 0 && a == PlayerRefs.slotIndex;
            if (!attacks && !playerHit) continue;
            if (!IsValidTarget(a) || !PassesSearchFlags(a)) continue;
            const uint32_t d = CraftCandidateDistance(a);
            // With SearchNear, attackers more than 0x10000 away are dropped; an attacker at
            // exactly 0x10000 still counts.
            if ((AiContext.searchFlags & SearchNear) != 0 && d > 0x10000) continue;
            nearest.Offer(a, d);
        }
    }
    return nearest.id;
}

uint16_t FindUnclaimedTarget(const TargetSelection& selection) {
    // Gives 0 when there is no context craft; base states 31 and 32 narrow eligibility below.
    const uint8_t base = AiContext.craft != nullptr ? AiContext.craft->baseState : 0;
    Nearest nearest;
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        const ObjectSlot& object = ObjectTable[slot];
        if (object.objectType == 0 || !SelectionMatches(slot, selection)) continue;
        const CraftState& candidate = CraftStates[slot];
        const bool disabled = candidate.primaryWorking == 0;
        const bool holding = candidate.maneuver == ManeuverHold || candidate.maneuver == ManeuverHoldStill;
        // Craft in base state 0 to 2 and craft of slot class 5 are always eligible. Otherwise,
        // base 31 or 32 accepts only craft with primaryWorking 0, and any other base also accepts
        // holding craft. Example: a holding craft with working systems qualifies for base 28 but
        // not for base 31.
        const bool eligible = candidate.baseState <= 2 || object.slotClass == 5 ||
                              ((base == 31 || base == 32) ? disabled : (disabled || holding));
        if (!eligible || ClaimedByAnother(slot, true) || AlreadyHandled(object.serial)) continue;
        nearest.Offer(slot, ApproxObjectDistance(AiContext.slot, slot));
    }
    for (uint16_t n = 0; n < StaticObjectCount; ++n) {
        const StaticObject& object = StaticObjects[n];
        const uint16_t id = StaticId(n);
        // Static objects match through their flight group, not through ObjectMatches, and claims
        // in base state 33 are not counted against them.
        if (!StaticCandidate(object) || !GroupSelectionMatches(object.flightGroup, selection)) continue;
        if (ClaimedByAnother(id, false) || AlreadyHandled(object.serial)) continue;
        nearest.Offer(id, ApproxObjectDistance(AiContext.slot, id));
    }
    return nearest.id;
}

// Each wrapper relies on the context fields already being set.
uint16_t FindAttackTarget(uint16_t k) { return SearchOrder(AttackSearch, k); }
uint16_t FindEscortTarget(uint16_t k) { return SearchOrder(EscortSearch, k); }
uint16_t FindDefenceTarget(uint16_t k) { return SearchOrder(DefenceSearch, k); }
uint16_t FindUnclaimedOrderTarget(uint16_t k) { return SearchOrder(FindUnclaimedTarget, k); }

uint8_t HasUnclaimedOrderTarget(uint16_t k) { return FindUnclaimedOrderTarget(k) != NoObject; }

namespace {

// The order's base state with the context's disable mode set from it.
uint8_t PrepareOrderSearch(uint16_t k, uint8_t flags) {
    const FlightGroupOrder* order = GetGroupOrder(AiContext.flightGroup, k);
    const uint8_t base = OrderLeaderState(order != nullptr ? order->code : 0);
    // Disable mode is on only for base 19 and is cleared for every other base, and the search
    // flags are overwritten, so this call must come before each order search.
    AiContext.disableMode = base == 19;
    AiContext.searchFlags = flags;
    return base;
}

}  // namespace

uint8_t OrderHasTarget(uint16_t k) {
    const uint8_t base = PrepareOrderSearch(k, SearchSkipCrowded | SearchOrderMark | SearchInRange);
    // Bases 7 and 19 attack, base 8 escorts, and every other base, base 9 included, runs the
    // defence search.
    if (base == 7 || base == 19) return FindAttackTarget(k) != NoObject;
    if (base == 8) return FindEscortTarget(k) != NoObject;
    return FindDefenceTarget(k) != NoObject;
}

uint8_t OrderHasTargetLoose(uint16_t k) {
    const uint8_t base = PrepareOrderSearch(k, SearchOrderMark);
    // Base 9 runs the defence search, and every base other than 8 and 9 falls back to the attack
    // search.
    if (base == 8) return FindEscortTarget(k) != NoObject;
    if (base == 9) return FindDefenceTarget(k) != NoObject;
    return FindAttackTarget(k) != NoObject;
}

uint8_t TargetNotCrowded(uint16_t id) {
    uint16_t attackers = 0;
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        // The target itself is not counted; a craft counts only when its target is id and its
        // maneuver is an attack.
        if (slot == id || ObjectTable[slot].objectType == 0) continue;
        const CraftState& craft = CraftStates[slot];
        if (craft.targetId == id && IsAttackManeuver(craft.maneuver)) ++attackers;
    }
    // This limit applies to ids beyond the craft slots, such as static objects.
    uint16_t limit = 2;
    if (id < CraftSlotCount) {
        const ObjectSlot& candidate = ObjectTable[id];
        if (candidate.slotClass == 3) {
            limit = 4;
        } else if (candidate.slotClass == 4 || candidate.slotClass == 5) {
            limit = 6;
        } else {
            limit = candidate.iff == PlayerIff ? 3 : 2;
        }
        // For the player at difficulty 0, 1 or 2, the limit becomes 2, 3 or 4 and overrides the
        // class limit.
        if (id == PlayerRefs.slotIndex && Difficulty <= 2) limit = static_cast<uint16_t>(Difficulty + 2);
    }
    // This test comes after the count, so for the player's flight group the ignore target is
    // refused however few craft attack it.
    if (AiContext.flightGroup == PlayerRefs.flightGroup && id == IgnoreTarget) return 0;
    // Example: a class 3 craft attacked by 3 craft gives 3 < 4 and answers 1; a fourth attacker
    // makes it 0.
    return attackers < limit;
}

uint16_t NearestToMount(const TargetSelection& selection) {
    Nearest nearest;
    for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
        if (ObjectTable[slot].objectType == 0 || !SelectionMatches(slot, selection)) continue;
        // Only the low ten bits of primaryWorking count here, unlike the plain zero test in
        // AttackSearch.
        if (AiContext.disableMode != 0 && (CraftStates[slot].primaryWorking & 0x3FF) == 0) continue;
        if (!IsValidTarget(slot)) continue;
        nearest.Offer(slot, FromSearchPoint(ObjectTable[slot].position));
    }
    for (uint16_t n = 0; n < StaticObjectCount; ++n) {
        const uint16_t id = StaticId(n);
        if (!StaticCandidate(StaticObjects[n]) || !SelectionMatches(id, selection) || !IsValidTarget(id)) continue;
        // GetObjectPosition leaves the position in ObjectPos, which must be read before the next
        // call overwrites it.
        GetObjectPosition(id, 0);
        nearest.Offer(id, FromSearchPoint(ObjectPos));
    }
    // The cutoff applies only to the nearest candidate and is inclusive: a candidate at exactly
    // 0x10000 is answered.
    return nearest.distance <= 0x10000 ? nearest.id : NoObject;
}

uint16_t ProtectedGroupSearch(const TargetSelection& selection) {
    Nearest nearest;
    for (uint16_t g = 0; g < FlightGroupCount(); ++g) {
        if (!GroupSelectionMatches(g, selection)) continue;
        for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
            const ObjectSlot& object = ObjectTable[slot];
            // The object itself gets no selection test: every in-use craft of a matching group
            // counts.
            if (object.objectType == 0 || object.flightGroup != g) continue;
            nearest.Offer(slot, ApproxObjectDistance(AiContext.slot, slot));
        }
        for (uint16_t n = 0; n < StaticObjectCount; ++n) {
            const StaticObject& object = StaticObjects[n];
            // Static objects here need only a nonzero type, not the AI-target kind bit that
            // StaticCandidate requires.
            if (object.objectType == 0 || object.flightGroup != g) continue;
            nearest.Offer(StaticId(n), ApproxObjectDistance(AiContext.slot, StaticId(n)));
        }
    }
    return nearest.id;
}

uint8_t ObjectFlightGroup(uint16_t id) {
    // The static lookup is tried first, so an id it resolves never reaches the craft table.
    if (const StaticObject* object = GetStaticObjectById(id)) return object->flightGroup;
    if (id < CraftSlotCount) return ObjectTable[id].flightGroup;
    return NoFlightGroup;
}

uint16_t PickTargetComponent(uint16_t id) {
    // SelectShape must succeed first, because CurrentPartCount and ShapePartRecord read
    // CurrentShape.
    if (id >= CraftSlotCount || !SelectShape(ObjectTable[id].objectType)) return 0;
    uint16_t list[CraftComponentCount];
    uint16_t count = 0;
    // The clamp keeps list from overflowing when the model has more parts than
    // CraftComponentCount.
    const uint16_t parts = std::min<uint16_t>(CurrentPartCount(), CraftComponentCount);
    for (uint16_t k = 0; k < parts; ++k) {
        const uint8_t* part = ShapePartRecord(CurrentShape.address, k);
        if (part == nullptr) continue;
        const uint16_t kind = ShapeU16(part + shape_part::kKind);
        if (kind == 1 || kind == 3) list[count++] = k;
    }
    // Example: if parts 2 and 5 qualify, count is 2 and RandomBelow(2) picks list[0] or list[1].
    return count == 0 ? 0 : list[RandomBelow(count)];
}
