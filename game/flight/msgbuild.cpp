/*
 * Builds the text of recurring flight reports and the display names of objects. Each report fills
 * the shared message parameters, the name slots through SetMessageName and, for some,
 * MessageSideIndex, then calls ShowMessage, so the values set here are only meant for that call.
 * Lookups go through GetCraftType, GetObjectSlot, GetCraftState and GetFlightGroup. A missing row
 * or group falls back to "" or a count of 0 instead of ending the report. GetObjectName writes
 * into the caller's buffer through NameText, which never writes past the buffer's size.
 */
#include "game/flight/msgbuild.h"

#include <algorithm>

#include "game/flight/messages.h"
#include "game/flight/strings.h"
#include "game/render/fixmath.h"
#include "game/render/trig.h"
#include "game/sim/component.h"
#include "game/sim/mission.h"
#include "game/sim/types.h"
#include "game/sound/effects.h"

namespace {

// The iff value of the player's side. A friendly group's arrival uses its own pair of messages and
// keeps the current side index.
constexpr uint8_t kPlayerSide = 1;
// A craft whose leader field holds this value leads itself; GroupPosition takes such a craft as
// its group's leading craft.
constexpr uint8_t kLeadsItself = 0xFF;

constexpr uint16_t kArrivalOneFriendly = 182;
constexpr uint16_t kArrivalManyFriendly = 183;
constexpr uint16_t kArrivalOne = 45;
constexpr uint16_t kArrivalMany = 46;
constexpr uint16_t kEventInGroup = 95;
constexpr uint16_t kEventAlone = 96;
constexpr uint16_t kNoteInGroup = 120;
constexpr uint16_t kNoteAlone = 121;
constexpr uint16_t kReplyInGroup = 110;
constexpr uint16_t kReplyAlone = 111;
constexpr uint16_t kReplyOfGroup = 205;

constexpr uint8_t kFirstNamedType = 70;  // static and bitmap objects 70..84
constexpr uint8_t kLastNamedType = 84;
constexpr uint8_t kFirstWarheadType = 143;  // warheads and the like 143..154
constexpr uint8_t kLastWarheadType = 154;

// These field sizes bound the copies, so a name is read no further than its field, even when the
// field holds no NUL.
constexpr size_t kGroupNameSize = sizeof(FlightGroup::name);
constexpr size_t kShortNameSize = sizeof(CraftTypeRow::shortName);

// A missing group reads as an empty name and a count of 0, so the reports' `> 1` tests take their
// alone form.
const char* GroupName(const FlightGroup* group) { return group != nullptr ? group->name : ""; }

int16_t GroupCraftCount(const FlightGroup* group) { return group != nullptr ? group->craftCount : 0; }

// Gives "" when the craft type has no row or its row has no display name.
const char* DisplayName(uint8_t craftType) {
    const CraftTypeRow* row = GetCraftType(craftType);
    return row != nullptr && row->displayName != nullptr ? row->displayName : "";
}

const char* ShortName(uint8_t craftType) {
    const CraftTypeRow* row = GetCraftType(craftType);
    return row != nullptr ? row->shortName : "";
}

// The strings-file name of an object type; "" for types without one.
const char* TypeName(uint8_t type, bool warheads) {
    // Type 72, for example, reads slot kObjectTypeNameSlot + 2. Warhead types are named only when
    // `warheads` is set, so static objects never get a warhead name.
    if (type >= kFirstNamedType && type <= kLastNamedType)
        return StringsFileText(static_cast<uint16_t>(kObjectTypeNameSlot + type - kFirstNamedType));
    if (warheads && type >= kFirstWarheadType && type <= kLastWarheadType)
        return StringsFileText(static_cast<uint16_t>(kWarheadTypeNameSlot + type - kFirstWarheadType));
    return "";
}

// A name built into a caller's buffer, never past its size.
struct NameText {
    char* out;
    size_t size;
    size_t length = 0;

    // Copies at most `limit` characters of `s`. It stops at the NUL of `s` or when one byte of the
    // buffer is left for the terminator, which is rewritten after every call. Example: size 4 and
    // "ABCDE" give "ABC". The buffer must have a size of at least 1.
    void add(const char* s, size_t limit) {
        for (size_t i = 0; i < limit && s[i] != 0 && length + 1 < size; ++i) out[length++] = s[i];
        out[length] = 0;
    }
    void add(char c) { add(&c, 1); }
    // Adds nothing for a missing group or an empty name, so no trailing space is left.
    void group(const FlightGroup* g) {
        if (g == nullptr || g->name[0] == 0) return;
        add(' ');
        add(g->name, kGroupNameSize);
    }
};

// Where an arriving group is: its leading craft when it comes through a
// mothership, else its current waypoint (waypoint 0 when it first arrives).
WorldVec GroupPosition(uint16_t group, const FlightGroup& g) {
    // The first occupied slot of the group whose craft leads itself wins; when none is found, the
    // waypoint is used instead.
    if (g.arrivesByMothership != 0) {
        for (uint16_t slot = 0; slot < CraftSlotCount; ++slot) {
            const ObjectSlot* s = GetObjectSlot(slot);
            const CraftState* craft = GetCraftState(slot);
            if (s == nullptr || craft == nullptr) continue;
            if (s->objectType != 0 && s->flightGroup == group && craft->leader == kLeadsItself) {
                // The position is read from ObjectPos right after GetObjectPosition returns.
                GetObjectPosition(slot, group);
                return ObjectPos;
            }
        }
    }
    GetObjectPosition(WaypointIdBit, group);
    return ObjectPos;
}

// The distance from the player to `at` in shown units, at least 1.
uint16_t ShownDistance(const WorldVec& at) {
    // Without a player slot, the distance is taken from the origin.
    const ObjectSlot* player = PlayerSlot();
    const WorldVec from = player != nullptr ? player->position : WorldVec{};
    // Each axis difference is formed in 64 bits, so the subtraction itself cannot overflow, and is
    // then wrapped back to 32 bits by Wrap32.
    const uint32_t d = VectorToAngles(Wrap32(int64_t{at.x} - from.x), Wrap32(int64_t{at.y} - from.y),
                                      Wrap32(int64_t{at.z} - from.z))
                           .distance;
    // Scales by 161/65536 and rounds to hundreds. Example: d = 100000 gives 16100000, which shifts
    // to 245, and (245 + 50) / 100 = 2. A distance of 0 gives 0, which is raised to 1.
    const uint32_t scaled = static_cast<uint32_t>(uint64_t{d} * 161);
    return static_cast<uint16_t>(std::max<uint32_t>(((scaled >> 16) + 50) / 100, 1));
}

// The craft and group of a report; false when `slot` is no craft.
bool ReportSubject(uint16_t slot, const CraftState*& craft, const ObjectSlot*& s, const FlightGroup*& group) {
    // A null `craft` is replaced by the slot's own state; a non-null one is kept as given. `group`
    // stays null for an unknown group number, which GroupName and GroupCraftCount accept.
    s = GetObjectSlot(slot);
    if (craft == nullptr) craft = GetCraftState(slot);
    if (s == nullptr || craft == nullptr) return false;
    group = GetFlightGroup(s->flightGroup);
    return true;
}

// Parameters 2 and 3 of a report about one craft of a group (its number and
// the text), or parameter 2 alone (the text); the message of either case.
void ShowCraftReport(const CraftState& craft, uint16_t text, bool inGroup, uint16_t groupMessage,
                     uint16_t aloneMessage) {
    if (inGroup) {
        // The craft's number is shown from 1, so numberInGroup 0 gives 1.
        MessageParams[2] = static_cast<uint16_t>(craft.numberInGroup + 1);
        MessageParams[3] = text;
        ShowMessage(groupMessage);
    } else {
        MessageParams[2] = text;
        ShowMessage(aloneMessage);
    }
}

}  // namespace

void AnnounceFlightGroup(uint16_t group, uint8_t craftType) {
    const FlightGroup* g = GetFlightGroup(group);
    if (g == nullptr) return;
    const uint16_t distance = ShownDistance(GroupPosition(group, *g));
    // The count goes into parameter 0, truncated to a byte. For a friendly group of many craft,
    // the names and the distance move up one place (names 1 and 2, parameter 3) compared with a
    // single friendly craft.
    const bool many = g->craftCount > 1;
    MessageParams[0] = static_cast<uint8_t>(g->craftCount);
    if (g->iff == kPlayerSide) {
        if (!many) {
            SetMessageName(0, DisplayName(craftType));
            SetMessageName(1, g->name, kGroupNameSize);
            MessageParams[2] = distance;
            ShowMessage(kArrivalOneFriendly);
        } else {
            SetMessageName(1, DisplayName(craftType));
            SetMessageName(2, g->name, kGroupNameSize);
            MessageParams[3] = distance;
            ShowMessage(kArrivalManyFriendly);
        }
        return;
    }
    // Only non-friendly arrivals set the side index; the friendly branch leaves it as the last
    // message set it.
    MessageSideIndex = g->iff;
    SetMessageName(1, DisplayName(craftType));
    MessageParams[2] = distance;
    ShowMessage(many ? kArrivalMany : kArrivalOne);
}

void ReportCraftEvent(uint16_t slot, const CraftState* craft, uint16_t text) {
    const ObjectSlot* s = nullptr;
    const FlightGroup* group = nullptr;
    if (!ReportSubject(slot, craft, s, group)) return;
    // The side index comes from the craft's slot, not from its group.
    MessageSideIndex = s->iff;
    SetMessageName(0, DisplayName(craft->craftType));
    SetMessageName(1, GroupName(group), kGroupNameSize);
    ShowCraftReport(*craft, text, GroupCraftCount(group) > 1, kEventInGroup, kEventAlone);
}

void ReportCraftNote(uint16_t slot, const CraftState* craft, uint16_t text) {
    const ObjectSlot* s = nullptr;
    const FlightGroup* group = nullptr;
    if (!ReportSubject(slot, craft, s, group)) return;
    // Unlike ReportCraftEvent, this leaves the side index as it was, and the short name is limited
    // to its field size.
    SetMessageName(0, ShortName(craft->craftType), kShortNameSize);
    SetMessageName(1, GroupName(group), kGroupNameSize);
    ShowCraftReport(*craft, text, GroupCraftCount(group) > 1, kNoteInGroup, kNoteAlone);
}

void ReportCraftOrGroup(uint16_t slot, const CraftState* craft, uint16_t text, uint8_t wholeGroup) {
    const ObjectSlot* s = nullptr;
    const FlightGroup* group = nullptr;
    if (!ReportSubject(slot, craft, s, group)) return;
    // The whole-group form names only the group and puts `text` in parameter 1.
    if (wholeGroup != 0) {
        SetMessageName(0, GroupName(group), kGroupNameSize);
        MessageParams[1] = text;
        ShowMessage(kReplyOfGroup);
    } else {
        SetMessageName(0, ShortName(craft->craftType), kShortNameSize);
        SetMessageName(1, GroupName(group), kGroupNameSize);
        // The test here is `!= 1`: only a group of exactly one craft uses the alone form, so a
        // missing group (count 0) takes the in-group form.
        ShowCraftReport(*craft, text, GroupCraftCount(group) != 1, kReplyInGroup, kReplyAlone);
    }
    // The radio speech follows in both forms, after the message has been shown.
    SpeakSituationMessage(slot, text, wholeGroup);
}

void GetObjectName(uint16_t id, uint8_t longForm, char* buffer, size_t size) {
    // A size of 0 leaves the buffer untouched. Otherwise the buffer starts as "", so every early
    // return below yields an empty name.
    if (buffer == nullptr || size == 0) return;
    buffer[0] = 0;
    NameText name{buffer, size};
    // Static objects are looked up by id before slots. A static object with type 0 yields "" and
    // does not fall through to the slots.
    if (const StaticObject* object = GetStaticObjectById(id); object != nullptr) {
        if (object->objectType == 0) return;
        name.add(TypeName(object->objectType, false), kMessageTextSize);
        name.group(GetFlightGroup(object->flightGroup));
        return;
    }
    const ObjectSlot* s = GetObjectSlot(id);
    if (s == nullptr || s->objectType == 0) return;
    // A slot with a non-zero status gets its type name alone, warhead types included, with no
    // group or number.
    if (s->status != 0) {
        name.add(TypeName(s->objectType, true), kMessageTextSize);
        return;
    }
    const uint8_t craftType = GetCraftTypeIndex(s->objectType);
    if (longForm != 0) {
        name.add(DisplayName(craftType), kMessageTextSize);
    } else {
        name.add(ShortName(craftType), kShortNameSize);
    }
    const FlightGroup* group = GetFlightGroup(s->flightGroup);
    name.group(group);
    const CraftState* craft = GetCraftState(id);
    if (GroupCraftCount(group) > 1 && craft != nullptr) {
        name.add(' ');
        // The number is a single character counted from '1'.
        name.add(static_cast<char>('1' + craft->numberInGroup));
    }
}

const char* ObjectTypeDisplayName(uint16_t objectType) {
    // Craft types take priority. A value above 0xFF that is no craft type has no name, since
    // TypeName takes a byte.
    const uint8_t craftType = GetCraftTypeIndex(objectType);
    if (craftType != NotCraft) return DisplayName(craftType);
    return objectType <= 0xFF ? TypeName(static_cast<uint8_t>(objectType), true) : "";
}
