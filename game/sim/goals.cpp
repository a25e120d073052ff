/*
 * Evaluates mission triggers, keeps flight-group event counters and runs the periodic goal and
 * message passes. CountGroupEvent and CountFlightGroupEvent write counters per group.
 * EvaluateTrigger sums those counters over the groups a selection matches and tests the sums
 * against an amount code, answering true, failed or pending. GoalPass combines each level's group
 * goals with its mission goal record, records completion or failure in GoalLevelStates and
 * announces it, while MessagePass fires each mission message once its joined triggers hold, after
 * its delay. EvaluateGoals gates both passes on the mission state and their general timers, and
 * each pass rearms its own timer.
 */
#include "game/sim/goals.h"

#include <algorithm>

#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/pilotscore.h"
#include "game/flight/cockpitkeys.h"
#include "game/render/fixmath.h"
#include "game/sim/ai.h"
#include "game/sim/arrival.h"
#include "game/sim/hyper.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "game/sound/effects.h"
#include "game/sound/music.h"

// Per level (primary, secondary, bonus): 0 open, 1 completed, 2 failed. FailLevel only moves 0 to
// 2, while CompleteLevel writes 1.
std::array<uint8_t, 3> GoalLevelStates{};
// Set once a message's triggers have held, so its triggers are never evaluated again.
std::array<uint8_t, MaxMissionMessages> MessageFired{};
// The message passes left before a fired message is shown.
std::array<uint8_t, MaxMissionMessages> MessageCountdown{};
// Set just before each goal or mission message is shown. It holds a goal-text clip, 0 for a second
// text half, or 109 plus the message index.
uint16_t GoalSpeechClip = 0;
// Per level and group: 0 for no goal shown, 1 for met, 2 for not met, as GroupGoals writes it.
std::array<std::array<uint8_t, MaxFlightGroups>, 3> GroupGoalDisplay{};
// Per level: 0 when no goal record applies, otherwise the record's joined trigger result.
std::array<uint8_t, 3> GlobalGoalDisplay{};

void ResetGoalState() {
    GoalLevelStates.fill(0);
    MessageFired.fill(0);
    MessageCountdown.fill(0);
    GoalSpeechClip = 0;
    ClearGoalDisplays();
}

void ClearGoalDisplays() {
    for (auto& level : GroupGoalDisplay) level.fill(0);
    GlobalGoalDisplay.fill(0);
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
    // Out-of-range groups never match, and neither does a null type row for the kinds that read
    // it.
    if (g >= FlightGroupCount()) return 0;
    const FlightGroup* group = GetFlightGroup(g);
    if (group == nullptr) return 0;
    const uint8_t t = FlightGroupObjectType(g);
    const ObjectTypeRow* row = GetObjectType(t);
    switch (kind) {
        case SelectGroup:
            return g == value;
        case SelectCraftCode:
            // The selection value is one below the craft code. Type 0 never matches, even when the
            // code maps to it.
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
    // The special craft is the one whose number in its group equals the group's specialCraft.
    const bool special = craft->numberInGroup == static_cast<uint8_t>(group.specialCraft);
    const bool player = slot == PlayerRefs.slotIndex;
    switch (value) {
        case 0: return craft->capturedMark != 0;
        case 1: return craft->inspected != 0;
        case 2: return craft->deliveriesReceived != 0;
        case 3: return craft->handledCount != 0;
        // Value 4 holds when none of the ten primary system bits is still working.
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
    // A live slot is tried first and tested with its own IFF rather than its group's. Only an id
    // that is no slot is looked up as a static object, and a static object never passes kind 7.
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

uint8_t GroupGoalAmount(uint8_t code) {
    // All, half, at least one, all but one, the special craft.
    constexpr uint8_t kGoalAmounts[5] = {0, 2, 4, 5, 6};
    // For example, code 1 (half) becomes amount 2. Codes past 4 answer 0xFF, which GroupGoals
    // leaves pending.
    return code < std::size(kGoalAmounts) ? kGoalAmounts[code] : 0xFF;
}

// ------------------------------------------------------------------ triggers

namespace {

constexpr uint8_t kAmountCount = 16;
constexpr uint8_t kLevels = 3;
constexpr uint8_t kCraftSlotClasses = 6;

// Which conditions sum counters over the matching groups.
constexpr bool IsCountingCondition(uint8_t code) {
    // 1..9, 11, 12, 19 and 21..24. EvaluateTrigger answers every other code from its switch.
    return (code >= 1 && code <= 9) || code == 11 || code == 12 || code == 19 || (code >= 21 && code <= 24);
}

// The sums of a counting condition over the matching groups (16 bits, as
// the conditions count them).
struct TriggerSums {
    uint16_t a = 0;  // craft of all waves
    uint16_t b = 0;  // special craft of all waves
    uint16_t k = 0;  // craft created
    uint16_t n = 0;  // had the event
    uint16_t r = 0;  // can no longer have it
    // nd and rd are n and r counted for the special craft only.
    uint16_t nd = 0;
    uint16_t rd = 0;
    uint16_t p = 0;  // the player's
};

// Sums wrap at 16 bits rather than saturating.
void Add(uint16_t& sum, int32_t v) { sum = Wrap16(sum + v); }

// The event (N) and never-the-event (R) counters of conditions 3..8.
constexpr uint8_t kEventPairs[6][2] = {
    {EventHit, EventLeftUnhit},           {EventCaptured, EventLeftUncaptured}, {EventInspected, EventLeftUninspected},
    {EventSupplied, EventLeftUnsupplied}, {EventDocked, EventLeftUndocked},     {EventDisabled, EventLeftUndisabled},
};

// Conditions 21..24: whether a live craft passes.
bool CraftPasses(uint8_t code, uint16_t slot) {
    const CraftState& craft = CraftStates[slot];
    switch (code) {
        case 21:
            // Both shields are read as signed words, and a sum at or below 0 passes, so front 5
            // with rear -5 passes.
            return int32_t{static_cast<int16_t>(craft.frontShield)} + static_cast<int16_t>(craft.rearShield) <= 0;
        case 22:
            // More hull damage than half of hull strength A: with strength 100, damage 51 passes
            // and 50 does not.
            return craft.hullDamage > craft.hullStrengthA / 2;
        case 23: {
            const CraftTypeRow* type = GetCraftType(craft.craftType);
            int32_t left = 0;
            // Only the first and last mount of each of at most two warhead groups are read. The
            // condition passes when their ammunition sums to 0.
            for (uint8_t i = 0; type != nullptr && i < std::min<uint8_t>(craft.warheadGroupCount, 2); ++i) {
                for (uint8_t m : {type->firstWarheadMount[i], type->lastWarheadMount[i]}) {
                    if (m < CraftMountCount) left += craft.mounts[m].ammunition;
                }
            }
            return left == 0;
        }
        default:
            // Code 24, the only one left, passes when primary system bit 0x010 is not working.
            return (craft.primaryWorking & 0x010) == 0;
    }
}

void SumGroup(uint8_t code, uint16_t g, const FlightGroup& group, uint8_t countLeaving, TriggerSums& s) {
    const FlightGroupStatusRecord& st = FlightGroupStatus[g];
    const uint8_t* a = st.countersA;
    const uint8_t* b = st.countersB;
    // a, b and k are summed for every condition, so the amount tests always have the totals.
    Add(s.a, a[EventTotal]);
    Add(s.b, b[EventTotal]);
    Add(s.k, a[EventCreated]);
    const bool playerGroup = g == PlayerRefs.flightGroup;
    auto counts = [&](uint8_t event, uint8_t never) {
        Add(s.n, a[event]);
        Add(s.nd, b[event]);
        Add(s.r, a[never]);
        Add(s.rd, b[never]);
    };
    switch (code) {
        case 1:
            Add(s.n, a[EventCreated]);
            Add(s.nd, b[EventCreated]);
            // Condition 1 gives the player one credit when the player's group matches.
            if (playerGroup) Add(s.p, 1);
            break;
        case 2: {
            Add(s.n, a[EventDestroyed]);
            Add(s.nd, b[EventDestroyed]);
            const int32_t left = a[EventJumpedOut] + a[EventLanded];
            const int32_t leftSpecial = b[EventJumpedOut] + b[EventLanded];
            // Craft that jumped out or landed count as destroyed when countLeaving is set,
            // otherwise as craft that can no longer be destroyed. For example, 2 destroyed and 1
            // landed give n 3 with countLeaving, else n 2 and r 1.
            Add(countLeaving != 0 ? s.n : s.r, left);
            Add(countLeaving != 0 ? s.nd : s.rd, leftSpecial);
            break;
        }
        case 3:
            counts(EventHit, EventLeftUnhit);
            // Condition 3 credits the player while the player's craft carries hit marks.
            if (const CraftState* player = PlayerCraftState(); playerGroup && player != nullptr && player->hitMarks != 0)
                Add(s.p, 1);
            break;
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
            counts(kEventPairs[code - 3][0], kEventPairs[code - 3][1]);
            break;
        case 9:
            // A group charged with craft it never created counts none as
            // surviving.
            Add(s.n, std::max(0, a[EventCreated] - a[EventDestroyed]));
            Add(s.nd, std::max(0, b[EventCreated] - b[EventDestroyed]));
            Add(s.r, a[EventDestroyed]);
            Add(s.rd, b[EventDestroyed]);
            break;
        case 12:
            // Condition 12 counts craft that jumped out or landed, and destroyed craft as those
            // that can no longer leave.
            Add(s.n, a[EventJumpedOut] + a[EventLanded]);
            Add(s.nd, b[EventJumpedOut] + b[EventLanded]);
            Add(s.r, a[EventDestroyed]);
            Add(s.rd, b[EventDestroyed]);
            break;
        case 21:
        case 22:
        case 23:
        case 24:
            for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
                const ObjectSlot& object = ObjectTable[slot];
                // Live craft: a slot turned into an explosion keeps its group
                // but is no craft any more.
                if (object.objectType == 0 || object.flightGroup != g || object.slotClass >= kCraftSlotClasses) continue;
                // Each live craft of the group is tested as it is now, so r counts craft failing
                // at this moment, which may still pass later.
                const bool special = CraftStates[slot].numberInGroup == static_cast<uint8_t>(group.specialCraft);
                if (CraftPasses(code, slot)) {
                    Add(s.n, 1);
                    if (special) Add(s.nd, 1);
                    if (slot == PlayerRefs.slotIndex) Add(s.p, 1);
                } else {
                    Add(s.r, 1);
                    if (special) Add(s.rd, 1);
                }
            }
            break;
        default:
            break;  // 11 and 19 count nothing
    }
}

uint8_t AmountResult(uint8_t amount, const TriggerSums& s) {
    auto ratio = [](uint16_t x, uint16_t of) { return RatioFrac16(x, of); };
    bool met = false;
    bool failed = false;
    switch (amount) {
        case 0:
            // Met is tested first and wins. Amount 0 with a 3, n 3 and r 1 answers true, not
            // failed.
            met = s.n == s.a;
            failed = s.r > 0;
            break;
        case 1:
            // Amounts 1..3 compare fractions of the total. Amount 2 is the half that
            // GroupGoalAmount maps code 1 to, so a 4 with n 2 meets it once the ratio reaches
            // 0x8000.
            met = ratio(s.n, s.a) >= 0xC000;
            failed = ratio(s.r, s.a) > 0x4000;
            break;
        case 2:
            met = ratio(s.n, s.a) >= 0x8000;
            failed = ratio(s.r, s.a) > 0x8000;
            break;
        case 3:
            met = ratio(s.n, s.a) >= 0x4000;
            failed = ratio(s.r, s.a) > 0xC000;
            break;
        case 4:
        case 14:
            // 4 and 14 both ask for at least one, and fail only when every craft can no longer.
            met = s.n > 0;
            failed = s.r == s.a;
            break;
        case 5:
            // All but one: a 4 needs exactly n 3, and r 2 fails it.
            met = Wrap16(s.n + 1) == s.a;
            failed = s.r >= 2;
            break;
        case 6:
            // While no matching group has a special craft, this amount is never met nor failed.
            met = s.b > 0 && s.nd == s.b;
            failed = s.b > 0 && s.rd > 0;
            break;
        case 7:
            met = Wrap16(s.a - s.b) == s.n;
            failed = (s.r > 0 && s.nd == 0) || (s.r > 1 && s.nd > 0);
            break;
        case 8:
            // Amounts 8..15 set no failure, so they stay pending until met.
            met = Wrap16(s.a - s.p) == s.n;
            break;
        case 9:
            met = s.p > 0;
            break;
        case 10:
            // Amounts 10..13 and 15 measure against the craft created, k, instead of the total a.
            met = s.n == s.k;
            break;
        case 11:
            met = ratio(s.n, s.k) >= 0xC000;
            break;
        case 12:
            met = ratio(s.n, s.k) >= 0x8000;
            break;
        case 13:
            met = ratio(s.n, s.k) >= 0x4000;
            break;
        case 15:
            met = Wrap16(s.n + 1) == s.k;
            break;
        default:
            break;
    }
    if (met) return TriggerTrue;
    return failed ? TriggerFailed : TriggerPending;
}

// Conditions 13..18: the state of a goal level.
uint8_t LevelResult(uint8_t level, bool complete) {
    // Odd codes ask whether the level completed, even ones whether it failed. Code 16 is level 1
    // asking for failure: true at state 2 and failed at state 1.
    const uint8_t state = GoalLevelStates[level];
    if (state == (complete ? 1 : 2)) return TriggerTrue;
    if (state == (complete ? 2 : 1)) return TriggerFailed;
    return TriggerPending;
}

}  // namespace

uint8_t EvaluateTrigger(uint8_t code, uint8_t kind, uint8_t value, uint8_t amount, uint8_t countLeaving) {
    if (!IsCountingCondition(code)) {
        switch (code) {
            case WhenAlways:
                return TriggerTrue;
            case WhenNever:
                return TriggerNever;
            case 13:
            case 14:
            case 15:
            case 16:
            case 17:
            case 18:
                return LevelResult(static_cast<uint8_t>((code - 13) / 2), (code & 1) != 0);
            case WhenReinforcements:
                // A reinforcement trigger with no request yet answers failed, not pending.
                return ReinforcementsRequested != 0 ? TriggerTrue : TriggerFailed;
            default:
                return TriggerPending;  // 25, and codes past the table
        }
    }
    // A never selection fails every counting condition outright.
    if (kind == SelectNever) return TriggerFailed;
    TriggerSums sums;
    for (uint16_t g = 0; g < FlightGroupCount(); ++g) {
        const FlightGroup& group = *GetFlightGroup(g);
        // Groups with craft code 0 take no part.
        if (group.craftCode == 0 || FlightGroupMatches(g, kind, value) == 0) continue;
        SumGroup(code, g, group, countLeaving, sums);
    }
    // With no craft in the matching groups, the trigger stays pending whatever the amount.
    if (sums.a == 0 || amount >= kAmountCount) return TriggerPending;
    return AmountResult(amount, sums);
}

uint8_t EvaluateTrigger(const Trigger& trigger, uint8_t countLeaving) {
    return EvaluateTrigger(trigger.condition, trigger.kind, trigger.value, trigger.amount, countLeaving);
}

// ------------------------------------------------------------------ events

namespace {

// A destroyed craft of group g: the groups still to be launched from it
// can no longer come, and count their craft not yet created as destroyed
// and as leaving without every other event.
void ChargeWaitingLaunches(uint16_t g) {
    constexpr uint8_t kCharged[] = {EventDestroyed,       EventLeftUninspected, EventLeftUndisabled,
                                    EventLeftUncaptured, EventLeftUnhit,       EventLeftUnsupplied};
    for (uint16_t h = 0; h < FlightGroupCount(); ++h) {
        const FlightGroup& group = *GetFlightGroup(h);
        FlightGroupStatusRecord& s = FlightGroupStatus[h];
        // Only other groups that arrive by mothership from g are charged.
        if (h == g || group.arrivesByMothership == 0 || group.arrivalMothership != g) continue;
        if (s.arrived != 0 && s.wavesLeft == 0) continue;  // launched already, nothing more to come
        // The craft of all waves not yet created: total 6 with 2 created charges 4, and a negative
        // difference charges none.
        const int32_t d = std::max(0, s.countersA[EventTotal] - s.countersA[EventCreated]);
        const int32_t e = std::max(0, s.countersB[EventTotal] - s.countersB[EventCreated]);
        for (uint8_t k : kCharged) {
            AddToCounter(s.countersA[k], d);
            AddToCounter(s.countersB[k], e);
        }
        // Marked as arrived with no waves left, so a later destroyed craft of g skips this group
        // at the check above.
        s.arrived = 1;
        s.wavesLeft = 0;
    }
}

}  // namespace

void CountGroupEvent(uint16_t g, const CraftState* craft, uint8_t kind) {
    const FlightGroup* group = GetFlightGroup(g);
    if (group == nullptr || g >= MaxFlightGroups || kind >= EventCounterCount) return;
    FlightGroupStatusRecord& s = FlightGroupStatus[g];
    AddToCounter(s.countersA[kind]);
    // The special-craft counter is set to 1 rather than added to, so it stays 0 or 1.
    if (craft != nullptr && craft->numberInGroup == static_cast<uint8_t>(group->specialCraft)) s.countersB[kind] = 1;
}

void CountFlightGroupEvent(uint16_t slot, uint16_t g, uint8_t kind) {
    const FlightGroup* group = GetFlightGroup(g);
    if (group == nullptr || g >= MaxFlightGroups || kind >= EventCounterCount) return;
    const CraftState* craft = GetCraftState(slot);
    auto count = [&](uint8_t k) { CountGroupEvent(g, craft, k); };
    count(kind);
    // Each mark the craft never received counts its never event on every call, whatever the kind
    // is.
    if (craft != nullptr) {
        const struct {
            uint8_t mark;
            uint8_t never;
        } marks[] = {
            {craft->inspected, EventLeftUninspected},      {craft->disabledMark, EventLeftUndisabled},
            {craft->capturedMark, EventLeftUncaptured},    {craft->hitMarks, EventLeftUnhit},
            {craft->deliveriesReceived, EventLeftUnsupplied}, {craft->handledCount, EventLeftUndocked},
        };
        for (const auto& m : marks) {
            if (m.mark == 0) count(m.never);
        }
    }
    if (kind == EventDestroyed) {
        // A group with persistent losses also adds to the shared loss counter that
        // lossCounterIndex names.
        if (group->persistentLosses != 0) AddToCounter(PersistentLossCounters[group->lossCounterIndex]);
        ChargeWaitingLaunches(g);
    }
    // This runs for every kind, not only destruction.
    for (uint16_t k = 0; k < CraftSlotCount; ++k) {
        if (ObjectTable[k].objectType != 0 && CraftStates[k].lastAttacker == slot) CraftStates[k].lastAttacker = NoTarget;
    }
}

// ------------------------------------------------------------------ goals

namespace {

// General timers of the goal and message passes.
constexpr uint16_t kGoalTimer = 2;
constexpr uint16_t kMessageTimer = 10;
constexpr uint16_t kPrimaryHoldTimer = 11;
constexpr uint16_t kSecondaryHoldTimer = 12;
constexpr uint16_t kBonusHoldTimer = 13;
constexpr uint16_t kFailedRepeatTimer = 14;
// The intervals, in timer steps, are multiples of 236: messages every 1180 (5 times), completion
// holds of 7080 (30 times) and 14160 (60 times), and the failure repeat of 21240 (90 times).
constexpr uint16_t kGoalInterval = 236;
constexpr uint16_t kMessageInterval = 1180;
constexpr uint16_t kCompleteHold = 7080;
constexpr uint16_t kBonusHold = 14160;
constexpr uint16_t kFailedRepeat = 21240;

// Messages and sounds of the announcements.
constexpr uint16_t kPrimaryCompleteMessage = 160;
constexpr uint16_t kSecondaryCompleteMessage = 176;
constexpr uint16_t kBonusCompleteMessage = 177;
constexpr uint16_t kPrimaryFailedMessage = 74;
constexpr uint16_t kFirstMessageClip = 109;
constexpr uint16_t kFailedClip = 106;


// Where a level stands after the group goals and the goal record.
struct LevelPass {
    // hasGoal: some group goal or record applies. allDone: no group goal blocks completion.
    // combined: the record's joined result, or true when there is none.
    bool hasGoal = false;
    bool allDone = true;
    uint8_t combined = TriggerTrue;
};

void FailLevel(uint8_t level) {
    // Only an open level fails; a completed level stays completed.
    if (GoalLevelStates[level] == 0) GoalLevelStates[level] = 2;
}

void GroupGoals(std::array<LevelPass, kLevels>& levels) {
    for (uint16_t g = 0; g < FlightGroupCount(); ++g) {
        const FlightGroup& group = *GetFlightGroup(g);
        uint8_t* states = FlightGroupStatus[g].goalStates;
        if (!GroupPresentAtDifficulty(g)) {
            // Groups absent at this difficulty have their goal states cleared and take no part.
            std::fill(states, states + kLevels, 0);
            continue;
        }
        const FlightGroupGoal goals[kLevels] = {group.primaryGoal, group.secondaryGoal, group.bonusGoal};
        for (uint8_t level = 0; level < kLevels; ++level) {
            LevelPass& pass = levels[level];
            uint8_t& state = states[level];
            const uint8_t c = goals[level].condition;
            // A met goal is kept without evaluating it again, except a surviving goal, which is
            // evaluated on every pass and can still fail.
            if (state == 1 && c != WhenSurviving) {
                pass.hasGoal = true;
            } else if (state == 2) {
                // A failed group goal fails the level again on each pass and blocks its
                // completion.
                FailLevel(level);
                pass.allDone = false;
            } else if (state == 0) {
            } else if (c == WhenAlways || c == WhenNever) {
                // Always and never conditions make no group goal. The state is cleared once, then
                // skipped as 0 on later passes.
                GroupGoalDisplay[level][g] = 0;
                state = 0;
            } else {
                const uint8_t a = goals[level].amount;
                // Amount codes past the table stay pending.
                uint8_t r = TriggerPending;
                if (const uint8_t amount = GroupGoalAmount(a); amount != 0xFF)
                    r = EvaluateTrigger(c, SelectGroup, static_cast<uint8_t>(g), amount, 0);
                pass.hasGoal = true;
                // A failed bonus group goal does not fail the bonus level; it only blocks
                // completion unless waived.
                if (level < 2 && r == TriggerFailed) FailLevel(level);
                GroupGoalDisplay[level][g] = r == TriggerTrue ? 1 : 2;
                // A negative bonusFlag lets the bonus level complete without this group's goal.
                const bool waived = level == 2 && group.bonusFlag < 0;
                if (r != TriggerTrue && !waived) pass.allDone = false;
                state = r;
            }
        }
    }
}

// Two triggers joined: 1 either, anything else both.
uint8_t JoinedResult(uint8_t first, uint8_t second, uint8_t join) {
    // With either, the result is true if one trigger is true, and failed only if both are. With
    // both, it is true only if both are, and failed if either is. So true and failed give true
    // under join 1 and failed otherwise.
    const uint8_t either = first | second;
    const uint8_t both = first & second;
    if (join == 1) {
        if ((either & TriggerTrue) != 0) return TriggerTrue;
        return (both & TriggerFailed) != 0 ? TriggerFailed : TriggerPending;
    }
    if ((both & TriggerTrue) != 0) return TriggerTrue;
    return (either & TriggerFailed) != 0 ? TriggerFailed : TriggerPending;
}

void GoalRecords(std::array<LevelPass, kLevels>& levels) {
    for (uint8_t level = 0; level < kLevels; ++level) {
        LevelPass& pass = levels[level];
        // A record past the file's count is no goal.
        const MissionGoalRecord* record = GetMissionGoal(level);
        // With no record, or with both triggers never, the level needs only its group goals, and
        // hasGoal stays as they set it.
        if (record == nullptr ||
            (record->triggers[0].condition == WhenNever && record->triggers[1].condition == WhenNever)) {
            pass.combined = TriggerTrue;
            GlobalGoalDisplay[level] = 0;
            continue;
        }
        pass.combined =
            JoinedResult(EvaluateTrigger(record->triggers[0], 0), EvaluateTrigger(record->triggers[1], 0), record->join);
        pass.hasGoal = true;
        GlobalGoalDisplay[level] = pass.combined;
        if (pass.combined == TriggerFailed) FailLevel(level);
    }
}

// The two 64-character halves of goal text `n` that are not empty, each as
// message 161 with its clip (the first half's clip, the second's 0).
void ShowGoalText(uint8_t n, uint16_t firstClip) {
    // Each half is passed with its full length, so it need not end in a NUL.
    constexpr size_t kHalf = sizeof Mission.header.goalText[0] / 2;
    for (size_t half = 0; half < 2; ++half) {
        const char* text = Mission.header.goalText[n] + half * kHalf;
        if (text[0] == 0) continue;
        SetMessageName(0, text, kHalf);
        GoalSpeechClip = half == 0 ? firstClip : 0;
        ShowMessage(kGoalTextMessage);
    }
}

// goalText is the goal text shown with the completion message and textClip its clip; speech and
// sting play on every completion.
struct Announcement {
    uint16_t holdTimer;
    uint16_t hold;
    uint16_t message;
    int16_t goalText;  // -1: none
    uint16_t textClip;
    uint16_t speech;
    int16_t sting;
};
constexpr Announcement kCompleted[kLevels] = {
    {kPrimaryHoldTimer, kCompleteHold, kPrimaryCompleteMessage, 0, 125, 91, 5},
    {kSecondaryHoldTimer, kCompleteHold, kSecondaryCompleteMessage, 1, 126, 92, 7},
    {kBonusHoldTimer, kBonusHold, kBonusCompleteMessage, -1, 0, 94, 9},
};

void CompleteLevel(uint8_t level) {
    const Announcement& a = kCompleted[level];
    // The message and goal text show only while the hold timer is at 0, so a completion repeated
    // within the hold is not shown twice. Speech and sting still play on every call.
    if (GeneralTimers[a.holdTimer] == 0) {
        GeneralTimers[a.holdTimer] = a.hold;
        ShowMessage(a.message);
        if (a.goalText >= 0) ShowGoalText(static_cast<uint8_t>(a.goalText), a.textClip);
    }
    SpeakGoalMessage(a.speech);
    PlayMusicSting(a.sting);
    GoalLevelStates[level] = 1;
}

// The mission that a completed primary level ends at once.
bool PrimaryLevelEndsMission() {
    // Outside campaign flight, the place {12, 7} ends the mission once its primary level
    // completes.
    constexpr CampaignPlaceRecord kEndingPlace{12, 7};
    return FlightKind != FlightKindCampaign && CampaignPlace == kEndingPlace;
}

void GoalPass() {
    std::array<LevelPass, kLevels> levels;
    GroupGoals(levels);
    GoalRecords(levels);
    for (uint8_t level = 0; level < kLevels; ++level) {
        const LevelPass& pass = levels[level];
        // A level completes only when its record is met, no group goal blocks it, some goal is
        // present and it is not completed already.
        if (pass.combined != TriggerTrue || !pass.allDone || !pass.hasGoal || GoalLevelStates[level] == 1) continue;
        CompleteLevel(level);
        if (level == 0 && PrimaryLevelEndsMission()) {
            MissionOver = 1;
            MissionState = 3;
        }
    }
    // A failed primary level repeats its notice whenever the repeat timer is at 0, outside
    // hyperspace, then rearms that timer to 21240.
    if (GoalLevelStates[0] == 2 && HyperspacePhase == 0 && GeneralTimers[kFailedRepeatTimer] == 0) {
        ShowMessage(kPrimaryFailedMessage);
        GeneralTimers[kFailedRepeatTimer] = kFailedRepeat;
        ShowGoalText(2, 127);
        PlaySpeechClip(kFailedClip);
        PlayMusicSting(6);
    }
    // Rearms the pass. EvaluateGoals also runs it on every call once the mission is over.
    GeneralTimers[kGoalTimer] = kGoalInterval;
}

void ShowMissionMessage(uint16_t i, const MissionMessage& message) {
    SetMessageName(0, message.text, sizeof message.text);
    // Mission message i speaks clip 109 plus i, so message 3 speaks clip 112.
    GoalSpeechClip = static_cast<uint16_t>(kFirstMessageClip + i);
    ShowMessage(kMissionMessageMessage);
}

void MessagePass() {
    for (uint16_t i = 0; i < MaxMissionMessages; ++i) {
        const MissionMessage* message = GetMissionMessage(i);
        // The first missing message ends the scan.
        if (message == nullptr) break;
        if (MessageFired[i] == 0) {
            const uint8_t first = EvaluateTrigger(message->triggers[0], 0);
            const uint8_t second = EvaluateTrigger(message->triggers[1], 0);
            // Only the true bit is tested: join 1 takes either trigger, and any other join needs
            // both.
            const uint8_t joined = message->join == 1 ? first | second : first & second;
            if ((joined & TriggerTrue) == 0) continue;
            MessageFired[i] = 1;
            // The delay counts message passes. Delay 2 shows the message two passes after it
            // fired, and delay 0 shows it at once.
            MessageCountdown[i] = message->delay;
            if (message->delay == 0) ShowMissionMessage(i, *message);
        } else if (MessageCountdown[i] != 0) {
            if (--MessageCountdown[i] == 0) ShowMissionMessage(i, *message);
        }
    }
    GeneralTimers[kMessageTimer] = kMessageInterval;
}

}  // namespace

void EvaluateGoals() {
    // Goals and messages run only in mission state 3, outside training and hyperspace.
    if (MissionState != 3 || TrainingFlight != 0 || HyperspacePhase != 0) return;
    // Once the mission is over, the goal pass runs on every call whatever its timer holds.
    if (GeneralTimers[kGoalTimer] == 0 || MissionOver != 0) GoalPass();
    if (GeneralTimers[kMessageTimer] == 0) MessagePass();
}
