/*
 * Resolves weapon hits on craft. A projectile hit updates the target's hit marks and attacker,
 * then either jams it or goes through ApplyDamage; the projectile becomes an explosion placed from
 * ContactOffset, which the swept test must already have set. ApplyDamage lets struck components
 * absorb damage, then the facing shield, then the hull (or, for ion fire on a non-player craft,
 * its primary systems). Past the hull strength it calls Destroy, which records the kill, announces
 * the loss and breaks up the body. CraftKillCounters, PlayerFriendlyKills and ShieldHitSide are
 * shared state that ResetDamageState clears.
 */
#include "game/sim/damage.h"

#include <algorithm>

#include "game/flight/filmplay.h"
#include "game/flight/instruments.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/msgbuild.h"
#include "game/flight/pilotscore.h"
#include "game/flight/playerloss.h"
#include "game/render/orient.h"
#include "game/render/random.h"
#include "game/sim/ai.h"
#include "game/render/shape.h"
#include "game/sim/arrival.h"
#include "game/sim/collide.h"
#include "game/sim/component.h"
#include "game/sim/explode.h"
#include "game/sim/goals.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/weapons.h"
#include "game/sound/effects.h"
#include "game/sound/music.h"

// Indexed by the victim's craft type, then by the killer's iff; RecordKill adds to it only for iff
// values below 8, and adds friendly kills too.
std::array<std::array<uint8_t, 8>, CraftTypeCount> CraftKillCounters{};
uint16_t PlayerFriendlyKills = 0;
uint8_t ShieldHitSide = 0;

// The order in which ion damage knocks out primary systems. HitPlayerSystem also indexes it, and
// the name and repair-time arrays below use the same index.
const std::array<uint16_t, PrimarySystemCount> PrimarySystemBits = {0x002, 0x080, 0x010, 0x020, 0x040,
                                                                     0x004, 0x001, 0x008, 0x100, 0x200};
const std::array<uint16_t, PrimarySystemCount> PrimarySystemNames = {34, 36, 166, 28, 27, 33, 35, 165, 166, 166};
const std::array<uint16_t, PrimarySystemCount> PrimarySystemRepairTimes = {180, 300, 45, 25, 100, 30, 50, 60, 60, 60};
// Indexed by a random value & 15. Repeated entries (32 three times; 384, 6, 8 and 1 twice) make
// those values likelier to be drawn. An entry with several bits is cleared whole if any of its
// bits still works.
const std::array<uint16_t, 16> SecondarySystemBits = {512, 64, 32, 6, 1024, 384, 16, 8,
                                                      2048, 384, 32, 6, 4096, 1, 32, 8};

// Clears the kill counters, the friendly-kill count and the last shield side hit, so that a new
// mission starts from zero.
void ResetDamageState() {
    for (auto& counters : CraftKillCounters) counters.fill(0);
    PlayerFriendlyKills = 0;
    ShieldHitSide = 0;
}

namespace {

// Lifetimes are set in whole seconds: for example, 8 seconds is 8 * 236 = 1888 ticks.
constexpr uint16_t kTicksPerSecond = 236;
// BreakUp treats a victim or attacker whose type radius exceeds this as large.
constexpr uint16_t kLargeRadius = 1400;
// Cap on one hit's damage after class scaling, so that it fits the 16-bit shields and hull.
constexpr int32_t kMaxDamage = 0x7FFE;
constexpr int32_t kAnonymousDamage = 0x20000;
// ApplyDamage's ion path knocks out one primary system for each started 200 of damage.
constexpr int32_t kIonSystemCost = 200;

// Explosion kinds.
constexpr uint8_t kSmallBlast = 127;  // or 128, by one draw
constexpr uint8_t kImpactBlast = 129;
constexpr uint8_t kBoltBlast = 131;
constexpr uint8_t kIonBlast = 132;

// Craft statuses.
constexpr uint8_t kDying = 3;
constexpr uint8_t kExploding = 4;

// Hit marks.
constexpr uint8_t kHitOnce = 0x01;
// Bits 4 to 6 of hitMarks count friendly hits from the player, from 0 to 7.
constexpr uint8_t kFriendlyHits = 0x70;
constexpr uint8_t kHitByPlayer = 0x80;
// When the friendly-hit count reaches this, the craft takes the player as its attacker.
constexpr uint8_t kTurnOnPlayer = 5;

// Jamming.
constexpr uint32_t kSmallCraftJamming = 4720;
constexpr uint32_t kLargeCraftJamming = 7080;

// Cockpit flashes.
constexpr uint16_t kShieldFlashTimer = 4;
constexpr uint16_t kHullFlashTimer = 5;
constexpr uint16_t kFlashTicks = 59;

// Messages, speech clips and sounds.
constexpr uint16_t kJammedMessage = 210;
constexpr uint16_t kSystemMessage = 24;
constexpr uint16_t kSystemMessageTail = 25;
constexpr uint16_t kDisabledReport = 99;
constexpr uint16_t kDestroyedReport = 98;
constexpr uint16_t kFriendlyKillMessage = 208;
constexpr uint16_t kFirstHitClip = 88;
constexpr uint16_t kShieldsDownClip = 89;
constexpr uint16_t kHalfHullClip = 90;
constexpr uint16_t kDisabledClip = 84;
constexpr uint16_t kDestroyedClip = 83;
constexpr uint16_t kRadioClip = 82;
constexpr uint16_t kCallsignPhrase = 51;
constexpr uint8_t kPlayerHitSound = 26;
constexpr uint8_t kBoltHitSound = 25;
constexpr uint8_t kFirstImpactSound = 19;
constexpr uint8_t kSystemLostSound = 27;
constexpr uint8_t kBumpSoundA = 28;
constexpr uint8_t kBumpSoundB = 29;
constexpr uint8_t kSideLossSound = 39;
constexpr uint8_t kBlowUpSound = 18;
constexpr uint8_t kBreakOffSound = 23;  // or 24

// Music stings.
constexpr int16_t kStingFriendLostToPlayer = 3;
constexpr int16_t kStingFriendLost = 4;
constexpr int16_t kStingCapitalKill = 1;
constexpr int16_t kStingKill = 2;

// What every explosion starts as: its kind, animation cursor 2, slot
// class 13, status 5, no size step, age, lifetime, roll or spin, the
// orientation stale. Place, speed and course are the caller's.
void BecomeExplosion(ObjectSlot& object, uint8_t kind) {
    object.objectType = kind;
    object.animationCursor = 2;
    object.slotClass = 13;
    object.status = 5;
    object.explosionSizeStep = 0;
    object.age = 0;
    object.lifetime = 0;
    object.roll = 0;
    object.spin = 0;
    object.orientStale = 1;
}

// value + n is computed in 32 bits and clamped, so for example AddSaturated(65500, 59) gives 65535
// rather than wrapping to 23.
uint16_t AddSaturated(uint16_t value, uint32_t n) { return static_cast<uint16_t>(std::min<uint32_t>(value + n, 0xFFFF)); }
void AddSaturated8(uint8_t& value) { value = static_cast<uint8_t>(std::min(value + 1, 0xFF)); }

// 0 for an unknown type, so an unknown type never counts as large.
uint16_t TypeRadius(uint8_t objectType) {
    const ObjectTypeRow* row = GetObjectType(objectType);
    return row != nullptr ? row->radius : 0;
}

// The craft that fired: a live craft attacker itself, the launcher of a
// shot; none for static objects and anonymous hits.
uint16_t LauncherOf(uint16_t attacker) {
    const ObjectSlot* object = GetObjectSlot(attacker);
    if (object == nullptr) return NoObject;
    // A slot whose status is 0 is taken as the shooter itself; any other slot reports its owner.
    return object->status == 0 ? attacker : object->ownerSlot;
}

// The model part record of a craft's 1-based component; nullptr for none.
const uint8_t* ComponentPart(uint16_t slot, uint16_t component) {
    if (component == 0 || component > CraftComponentCount) return nullptr;
    // Selecting the shape also sets CurrentShape, which the part lookup reads.
    if (!SelectShape(ObjectTable[slot].objectType)) return nullptr;
    return ShapePartRecord(CurrentShape.address, static_cast<uint16_t>(component - 1));
}

// Byte 2 of the part record holds the damage flags: bit 0 makes the component absorb before the
// shields, bit 1 before the hull; 0 when no component was struck.
uint8_t ComponentDamageFlags(uint16_t slot, uint16_t component) {
    const uint8_t* part = ComponentPart(slot, component);
    return part != nullptr ? part[2] : 0;
}

// The spin of a dying craft, halved until it is within the type's limit.
int32_t LimitSpin(int32_t spin, uint16_t limit) {
    while ((spin < 0 ? -spin : spin) > limit) spin /= 2;
    return spin;
}

// The radio and sound of a craft lost to the battle (disabled or
// destroyed): the critical-hit report, else a tone for the player's side or
// the shooter's callsign and the radio pair.
void AnnounceLoss(uint16_t victim, uint16_t launcher, uint16_t clip, bool withCallsign) {
    // A critical-hit report, when one is spoken, replaces all of the radio below.
    if (SpeakCriticalHitMessage(victim, clip) != 0) return;
    if (ObjectTable[victim].iff == PlayerIff) {
        PlayObjectSound(kSideLossSound, NoObject);
        return;
    }
    // The callsign is spoken only for a non-player shooter in a craft slot.
    if (withCallsign && launcher < CraftSlotCount && !IsPlayerSlot(launcher)) SpeakCraftCallsign(launcher, kCallsignPhrase);
    if (AnyCraftOfPlayerSide() != 0) {
        PlaySpeechClip(kRadioClip);
        PlaySpeechClip(clip);
    }
}

// Ion damage: primary systems in damage order, one per 200 of damage. True
// when the hits disabled the craft.
bool DamageSystems(CraftState& craft, int32_t damage) {
    if (craft.primaryWorking == 0) return false;
    // Each pass removes the first still-working system in PrimarySystemBits order, then takes off
    // 200. For example, damage 450 passes at 450, 250 and 50 and so removes three systems; any
    // damage from 1 to 200 removes one.
    while (damage > 0) {
        for (uint16_t bit : PrimarySystemBits) {
            if ((craft.primaryWorking & bit) == 0) continue;
            craft.primaryWorking &= static_cast<uint16_t>(~bit);
            break;
        }
        damage -= kIonSystemCost;
    }
    return craft.primaryWorking == 0;
}

// Craft of object types 5 to 7 do not outlive being disabled.
bool DiesWhenDisabled(uint8_t objectType) { return objectType >= 5 && objectType <= 7; }

// A craft that its disabling already destroyed and counted: it keeps its
// craft status for the moments it has left, and is not destroyed again.
bool FinishedOff(const ObjectSlot& object, const CraftState& craft) {
    return craft.disabledMark != 0 && DiesWhenDisabled(object.objectType);
}

// Reports, announces and counts the disabling, then sets disabledMark, which FinishedOff reads.
void Disable(uint16_t target, CraftState& craft, uint16_t launcher) {
    ReportCraftEvent(target, nullptr, kDisabledReport);
    AnnounceLoss(target, launcher, kDisabledClip, true);
    CountGroupEvent(ObjectTable[target].flightGroup, &craft, EventDisabled);
    craft.disabledMark = 1;
    // Types 5 to 7 die here: a short lifetime of 60, a kill credited and a destroyed event
    // counted. FinishedOff then keeps Destroy from counting them again.
    if (DiesWhenDisabled(ObjectTable[target].objectType)) {
        ObjectTable[target].lifetime = 60;
        RecordKill(launcher, target);
        CountFlightGroupEvent(target, ObjectTable[target].flightGroup, EventDestroyed);
    }
}

// A random primary system of the player's is hit (one chance in four).
void HitPlayerSystem(CraftState& craft) {
    // Only a draw below 0x4000, one in four, hits a system.
    const uint16_t chance = GetRandom();
    if (chance >= 0x4000) return;
    const uint16_t r1 = GetRandom();
    const uint16_t r2 = GetRandom();
    const uint16_t r3 = GetRandom();
    // The index ranges from 0 to 9, the size of PrimarySystemCount, but not evenly: for example, 9
    // needs r1 & 7 = 7 and both odd draws.
    const uint16_t i = static_cast<uint16_t>((r1 & 7) + (r2 & 1) + (r3 & 1));
    // A system that is already down gives no message and no new repair timer.
    if ((craft.primaryWorking & PrimarySystemBits[i]) == 0) return;
    craft.primaryWorking &= static_cast<uint16_t>(~PrimarySystemBits[i]);
    MessageParams[0] = PrimarySystemNames[i];
    MessageParams[1] = kSystemMessageTail;
    ShowMessage(kSystemMessage);
    // The repair entry restarts with status 0 and the full repair time of that system.
    SystemRepairTable[i].status = 0;
    SystemRepairTable[i].repairTime = PrimarySystemRepairTimes[i];
}

// Loses a random secondary system past hull strength B, else rattles the
// player. True when a sound was played.
bool HitSecondarySystems(uint16_t target, CraftState& craft) {
    const bool player = IsPlayerSlot(target);
    // Once hull damage reaches hullStrengthB, each hull hit may lose a secondary system; the sound
    // and lights follow only for the player.
    if (craft.hullDamage >= craft.hullStrengthB) {
        const uint16_t r = GetRandom();
        const uint16_t bit = SecondarySystemBits[r & 15];
        // In a training flight, the system with bit 1 is never lost.
        if (TrainingFlight != 0 && bit == 1) return false;
        if ((craft.secondaryWorking & bit) == 0) return false;
        craft.secondaryWorking &= static_cast<uint16_t>(~bit);
        if (!player) return false;
        PlayObjectSound(kSystemLostSound, target);
        if (FilmPlayback == 0) DrawSystemLights();
        return true;
    }
    if (!player) return false;
    const uint16_t r = GetRandom();
    // Below hullStrengthB the player only hears one of two bump sounds, chosen by the top bit of a
    // random draw.
    PlayObjectSound((r & 0x8000) != 0 ? kBumpSoundA : kBumpSoundB, target);
    return true;
}

// The player's craft is lost: the course ends, or the pilot ejects and is
// rescued or captured, or is killed.
void LosePlayer(const CraftState& craft) {
    // During film playback the player's loss changes nothing.
    if (FilmPlayback != 0) return;
    if (TrainingFlight != 0) {
        MissionState = 3;
        MissionOver = 1;
        return;
    }
    // With a working ejection system the pilot ejects: rescued gives MissionState 2 and score code
    // 0, otherwise state 1 and code 1. Without it, state 0 and code 2.
    if ((craft.primaryWorking & SystemEjection) != 0) {
        const bool rescued = CanBeRescued(PlayerRefs.slotIndex) != 0;
        MissionState = rescued ? 2 : 1;
        StartEjectSequence();
        ScoreMission(rescued ? 0 : 1, 1);
    } else {
        MissionState = 0;
        StartEjectSequence();
        ScoreMission(2, 1);
    }
}

void PlayDestructionSting(uint16_t victim, uint16_t launcher) {
    const ObjectSlot& object = ObjectTable[victim];
    const bool byPlayer = IsPlayerSlot(launcher);
    const bool capital = object.slotClass == 4 || object.slotClass == 5;
    // Checked in order: the player's own flight group first, then a large craft of the player's
    // side, then any kill by the player. Other losses play no sting.
    if (object.flightGroup == PlayerRefs.flightGroup) {
        PlayMusicSting(byPlayer ? kStingFriendLostToPlayer : kStingFriendLost);
    } else if (capital && object.iff == PlayerIff) {
        PlayMusicSting(kStingFriendLostToPlayer);
    } else if (byPlayer) {
        PlayMusicSting(capital ? kStingCapitalKill : kStingKill);
    }
}

// A craft that starts dying starts its burning sprite: the state byte after
// its last component's is the sprite's animation cursor.
void StartDying(const ObjectSlot& object, CraftState& craft) {
    craft.status = kDying;
    if (!SelectShape(object.objectType)) return;
    const uint16_t count = CurrentPartCount();
    // The byte is written only when the model has fewer parts than CraftComponentCount, so it
    // never goes past the array.
    if (count < CraftComponentCount) craft.componentState[count] = 2;
}

// A small craft that does not blow up at once tumbles: a fin on the drawn
// side breaks off as a wreck piece, the craft spins away from it.
void Tumble(uint16_t victim, CraftState& craft, const CraftTypeRow& type) {
    ObjectSlot& object = ObjectTable[victim];
    const uint16_t r = GetRandom();
    const bool left = (r & 1) != 0;
    int32_t pieceSpin = 0;
    int32_t turn = 0;
    if (SelectShape(object.objectType)) {
        const uint16_t count = std::min<uint16_t>(CurrentPartCount(), CraftComponentCount);
        for (uint16_t c = 0; c < count; ++c) {
            const uint8_t* part = ShapePartRecord(CurrentShape.address, c);
            const uint16_t kind = ShapeU16(part + shape_part::kKind);
            const int16_t x = ShapeI16(part + shape_part::kCentre);
            // Takes the first intact component of kind 2 or 20 on the drawn side; a component
            // centred exactly at x = 0 is skipped for either side.
            if (craft.componentState[c] != 0 || (kind != 2 && kind != 20)) continue;
            if (left ? x >= 0 : x <= 0) continue;
            const uint16_t piece = SpawnWreckage(victim);
            const uint16_t r1 = GetRandom();
            const uint16_t r2 = GetRandom();
            // The piece spins by 0x4000 to 0x7FFF and turns by 0x800 to 0xFFF. Both are negated on
            // the left side.
            pieceSpin = 0x4000 + (r1 & 0x3FFF);
            turn = 0x800 + (r2 & 0x7FF);
            if (left) {
                pieceSpin = -pieceSpin;
                turn = -turn;
            }
            if (ObjectSlot* wreck = GetObjectSlot(piece); wreck != nullptr) {
                wreck->spin = static_cast<int16_t>(pieceSpin);
                wreck->heading = Wrap16(wreck->heading + turn);
                wreck->debrisFlameIndex = 2;
                wreck->forwardStale = 1;
                wreck->orientStale = 1;
            }
            // State 4 marks the component as broken off, so it cannot be picked again.
            craft.componentState[c] = 4;
            const uint16_t s = GetRandom();
            PlayObjectSound(static_cast<uint8_t>(kBreakOffSound + (s & 1)), victim);
            break;
        }
    }
    const uint16_t rs = GetRandom();
    int32_t spin = LimitSpin(0x2000 + (rs & 0x3FFF), type.spinLimit);
    // The craft spins against the piece. With no piece pieceSpin stays 0 and the spin is negative;
    // the heading moves half the piece's turn the other way.
    if (pieceSpin >= 0) spin = -spin;
    object.spin = static_cast<int16_t>(spin);
    object.heading = Wrap16(object.heading - turn / 2);
    object.forwardStale = 1;
    object.orientStale = 1;
    StartDying(object, craft);
    const uint16_t rl = GetRandom();
    // The craft tumbles for 1 to 16 seconds, for example (5 + 1) * 236 = 1416 ticks.
    object.lifetime = static_cast<uint16_t>(((rl & 15) + 1) * kTicksPerSecond);
}

// The body of a destroyed craft. True when a sound was played.
bool BreakUp(uint16_t victim, CraftState& craft, uint16_t attacker) {
    ObjectSlot& object = ObjectTable[victim];
    const CraftTypeRow* type = GetCraftType(craft.craftType);
    const uint16_t limit = type != nullptr ? type->spinLimit : 0;
    // A large victim always burns out slowly: a negative spin within the type's limit and 8 to 15
    // seconds of life, for example (3 + 8) * 236 = 2596 ticks, with no sound here.
    if (TypeRadius(object.objectType) > kLargeRadius) {
        const uint16_t r = GetRandom();
        object.spin = static_cast<int16_t>(LimitSpin(-(0x2000 + (r & 0x3FFF)), limit));
        StartDying(object, craft);
        const uint16_t rl = GetRandom();
        object.lifetime = static_cast<uint16_t>(((rl & 7) + 8) * kTicksPerSecond);
        return false;
    }
    const bool player = IsPlayerSlot(victim);
    // A player who cannot eject becomes a small explosion in place at once.
    if (player && (craft.primaryWorking & SystemEjection) == 0) {
        const uint16_t r = GetRandom();
        BecomeExplosion(object, static_cast<uint8_t>(kSmallBlast + (r & 1)));
        object.explosionSizeStep = 24;
        object.speed = 0;
        PlayObjectSound(kBlowUpSound, victim);
        craft.status = kExploding;
        return true;
    }
    const ObjectSlot* by = attacker < CraftSlotCount ? GetObjectSlot(attacker) : nullptr;
    // The victim blows up now when its attacker is a large craft or when it was stopped. Otherwise
    // a non-player blows up with chance 1 in 4, and a player who can eject always tumbles.
    bool now = (by != nullptr && by->objectType != 0 && TypeRadius(by->objectType) > kLargeRadius) || object.speed == 0;
    if (!now && !player) {
        const uint16_t r = GetRandom();
        now = r < 0x4000;
    }
    if (now) {
        // A lifetime of 1 ends the craft on the next tick.
        object.lifetime = 1;
        PlayObjectSound(kBlowUpSound, victim);
        craft.status = kExploding;
        return true;
    }
    if (type != nullptr) Tumble(victim, craft, *type);
    return false;
}

// A carrier lets go of what it carries, and what carries the victim lets go.
void ReleaseCarried(uint16_t victim, CraftState& craft) {
    // Scans every craft slot for a carrier holding the victim; clearing its carried flag frees the
    // victim itself.
    for (uint16_t s = 0; s < CraftSlotCount; ++s) {
        if (ObjectTable[s].objectType != 0 && CraftStates[s].carriedObject == victim) {
            CraftStates[s].carriedObject = NoObject;
            craft.dockingFlags &= static_cast<uint8_t>(~DockingFlagCarried);
        }
    }
    if (CraftState* carried = GetCraftState(craft.carriedObject); carried != nullptr) {
        carried->dockingFlags &= static_cast<uint8_t>(~DockingFlagCarried);
    }
    craft.carriedObject = NoObject;
}

// The craft is destroyed. True when a sound was played.
bool Destroy(uint16_t target, CraftState& craft, uint16_t attacker) {
    // Kills are credited to the launcher, so a shot's owner gets the kill, not the shot.
    const uint16_t launcher = LauncherOf(attacker);
    RecordKill(launcher, target);
    if (IsPlayerSlot(target)) LosePlayer(craft);
    CountFlightGroupEvent(target, ObjectTable[target].flightGroup, EventDestroyed);
    ReleaseCarried(target, craft);
    ReportCraftEvent(target, nullptr, kDestroyedReport);
    // A craft of slot class 0 is announced without the shooter's callsign.
    AnnounceLoss(target, launcher, kDestroyedClip, ObjectTable[target].slotClass != 0);
    PlayDestructionSting(target, launcher);
    // BreakUp comes last; it may turn the slot into an explosion, after which the slot no longer
    // holds a craft.
    return BreakUp(target, craft, attacker);
}

// The damage an attacker deals before the target's class scales it.
int32_t AttackerDamage(uint16_t attacker) {
    // Precedence: the anonymous attacker, then a static object, then the attacker slot's
    // impactValue; 0 when none of these matches.
    if (attacker == AnonymousAttacker) return kAnonymousDamage;
    if (const StaticObject* object = GetStaticObjectById(attacker); object != nullptr) {
        const uint16_t radius = TypeRadius(object->objectType);
        // A static object deals 4 times its radius, so radius 300 gives 1200; a radius of 0x8000
        // or more counts as anonymous.
        return radius >= 0x8000 ? kAnonymousDamage : 4 * int32_t{radius};
    }
    const ObjectSlot* slot = GetObjectSlot(attacker);
    return slot != nullptr ? slot->impactValue : 0;
}

// The player's forward row dotted with a movement (low 16 bits of each
// difference), clamped and shifted as a Unit15 product.
int32_t ForwardDot(const ObjectSlot& player, const ObjectSlot& mover) {
    int64_t sum = 0;
    // Each axis keeps only the low 16 bits of the movement, read as a signed value.
    const int32_t d[3] = {AsInt16(int64_t{mover.position.x} - mover.previous.x),
                          AsInt16(int64_t{mover.position.y} - mover.previous.y),
                          AsInt16(int64_t{mover.position.z} - mover.previous.z)};
    for (int i = 0; i < 3; ++i) sum += int64_t{player.forward[i]} * d[i];
    if (sum >= 0x40000000) sum = 0x3FFF0000;
    if (sum <= -0x40000000) sum = -0x3FFF0000;
    // Example: forward x = 0x7FFF and a move of 100 along x give a sum of 3276700, which shifts
    // down to 99.
    return static_cast<int32_t>(sum >> 15);
}

}  // namespace

int32_t PlayerForwardDot(uint16_t mover) {
    ObjectSlot* player = PlayerSlot();
    const ObjectSlot* other = GetObjectSlot(mover);
    if (player == nullptr || other == nullptr) return 0;
    // The forward row is refreshed first, because the dot product reads it.
    RefreshSlotOrientation(*player);
    return ForwardDot(*player, *other);
}

void ResolveProjectileHit(uint16_t shot, uint16_t target, uint16_t component) {
    ObjectSlot* projectile = GetObjectSlot(shot);
    ObjectSlot* object = GetObjectSlot(target);
    CraftState* craft = GetCraftState(target);
    if (projectile == nullptr || craft == nullptr) return;
    const uint16_t launcher = projectile->ownerSlot;
    // A craft's own shot does no harm and stays a projectile.
    if (launcher == target) return;
    const uint8_t type = projectile->objectType;
    const bool warhead = WeaponWarheadKind(type) != 0;
    const bool byPlayer = IsPlayerSlot(launcher);

    // The first hit of any kind sets bit 0, counts a hit event for the group and may speak the
    // first-hit clip.
    if (craft->hitMarks == 0) {
        craft->hitMarks = kHitOnce;
        CountGroupEvent(object->flightGroup, craft, EventHit);
        SpeakCriticalHitMessage(target, kFirstHitClip);
    }
    if (byPlayer) craft->hitMarks |= kHitByPlayer;
    // The attacker is set only once. A friend of the player adds 1 per bolt or 4 per warhead, up
    // to 7, before turning on the player: for example, a warhead then a bolt gives 4 + 1 = 5,
    // which makes the player its attacker.
    if (craft->lastAttacker == NoTarget && launcher < CraftSlotCount) {
        const ObjectSlot* player = PlayerSlot();
        const bool friendOfPlayer = byPlayer && player != nullptr && object->iff == player->iff && object->slotClass != 0;
        if (friendOfPlayer) {
            const int32_t count = ((craft->hitMarks & kFriendlyHits) >> 4) + (warhead ? 4 : 1);
            const uint8_t capped = static_cast<uint8_t>(std::min(count, 7));
            craft->hitMarks = static_cast<uint8_t>((craft->hitMarks & ~kFriendlyHits) | capped << 4);
            if (capped >= kTurnOnPlayer) craft->lastAttacker = launcher;
        } else {
            craft->lastAttacker = launcher;
        }
    }
    AddSaturated8(craft->hitsTaken);
    const bool playerHit = IsPlayerSlot(target);
    // A shot moving along the player's forward direction (dot 0 included) comes from behind and
    // strikes the rear shield.
    const uint8_t rear = playerHit && PlayerForwardDot(shot) >= 0 ? 1 : 0;

    bool soundDue = true;
    if (type == JammingWarheadType) {
        if (playerHit) {
            // A jammed player loses the charge of every laser mount. Another craft gains jamming
            // time only if the sum stays within 0xFFFF; otherwise its timer is left unchanged.
            for (uint16_t m = 0; m < std::min<uint16_t>(craft->totalLaserMounts, CraftMountCount); ++m)
                craft->mounts[m].charge = 0;
            ShowMessage(kJammedMessage);
        } else {
            const uint32_t add = object->slotClass <= 2 ? kSmallCraftJamming : kLargeCraftJamming;
            if (craft->jammingTimer + add <= 0xFFFF) craft->jammingTimer = static_cast<uint16_t>(craft->jammingTimer + add);
        }
    } else {
        // ApplyDamage returns 0 when it already played a sound, so the impact sound below is
        // skipped.
        soundDue = ApplyDamage(target, component, shot, rear) != 0;
    }

    const uint8_t kind = warhead ? kImpactBlast : IsIonWeapon(type) ? kIonBlast : kBoltBlast;
    // The explosion sits where the swept test found contact, measured from the shot's previous
    // position, and then moves with the target.
    projectile->position = {Wrap32(int64_t{projectile->previous.x} + ContactOffset.x),
                            Wrap32(int64_t{projectile->previous.y} + ContactOffset.y),
                            Wrap32(int64_t{projectile->previous.z} + ContactOffset.z)};
    BecomeExplosion(*projectile, kind);
    projectile->speed = object->speed;
    projectile->heading = object->heading;
    projectile->pitch = object->pitch;
    projectile->forwardStale = 1;
    if (!soundDue) return;
    if (playerHit) {
        PlayObjectSound(kPlayerHitSound, shot);
    } else if (kind == kBoltBlast || kind == kIonBlast) {
        PlayObjectSound(kBoltHitSound, shot);
    } else {
        // A warhead hit on a non-player plays one of four impact sounds at random.
        const uint16_t r = GetRandom();
        PlayObjectSound(static_cast<uint8_t>(kFirstImpactSound + (r & 3)), shot);
    }
}

uint8_t ApplyDamage(uint16_t target, uint16_t component, uint16_t attacker, uint8_t rear) {
    ObjectSlot* object = GetObjectSlot(target);
    CraftState* craft = GetCraftState(target);
    // A missing craft or an empty slot reports that no sound was played.
    if (craft == nullptr || object->objectType == 0) return 1;
    const bool player = IsPlayerSlot(target);

    int32_t damage = AttackerDamage(attacker);
    // For example, the anonymous 0x20000 on class 4 or 5 becomes 0x2000. On classes other than 3,
    // 4 and 5 it is capped to 0x7FFE.
    if (object->slotClass == 4 || object->slotClass == 5) damage /= 16;
    if (object->slotClass == 3) damage /= 4;
    damage = std::min(damage, kMaxDamage);

    const bool struck = component != NoObject && ComponentPart(target, component) != nullptr;
    const uint8_t flags = struck ? ComponentDamageFlags(target, component) : 0;
    // A component with flag bit 0 absorbs before the shields; DamageComponent returns what it did
    // not absorb.
    if ((flags & 0x01) != 0) damage = DamageComponent(target, component, damage);
    // Objects of slot class 14 take only component damage.
    if (object->slotClass == 14) return 1;

    bool played = false;
    // The shield on the side that was struck absorbs first. A player hit also flashes the shield
    // light and records which side.
    uint16_t& shield = rear != 0 ? craft->rearShield : craft->frontShield;
    bool hullPass = true;
    if (shield > damage) {
        shield = static_cast<uint16_t>(shield - damage);
        if (player) {
            GeneralTimers[kShieldFlashTimer] = AddSaturated(GeneralTimers[kShieldFlashTimer], kFlashTicks);
            ShieldHitSide = rear;
        }
        hullPass = false;
    } else {
        // The shields-down clip plays only while the hull is still untouched. For example, shield
        // 100 and damage 150 leave 50 for the hull; exactly 100 leaves none.
        if (shield > 0 && craft->hullDamage == 0) SpeakCriticalHitMessage(target, kShieldsDownClip);
        damage -= shield;
        shield = 0;
        if (damage == 0) hullPass = false;
    }

    if (hullPass) {
        const ObjectSlot* by = GetObjectSlot(attacker);
        // Ion fire drains a non-player's systems instead of its hull; the player always takes hull
        // damage.
        const bool ion = by != nullptr && IsIonWeapon(by->objectType) && !player;
        if (ion) {
            if (DamageSystems(*craft, damage)) Disable(target, *craft, LauncherOf(attacker));
        } else {
            if ((flags & 0x02) != 0) damage = DamageComponent(target, component, damage);
            const uint16_t before = craft->hullDamage;
            craft->hullDamage = AddSaturated(craft->hullDamage, static_cast<uint32_t>(std::max(damage, 0)));
            const uint16_t half = craft->hullStrengthA / 2;
            // The half-hull clip plays only on the hit that crosses half of hullStrengthA.
            if (before < half && craft->hullDamage >= half) SpeakCriticalHitMessage(target, kHalfHullClip);
            if (player) {
                GeneralTimers[kHullFlashTimer] = AddSaturated(GeneralTimers[kHullFlashTimer], kFlashTicks);
                HitPlayerSystem(*craft);
            }
        }
        played = HitSecondarySystems(target, *craft) || played;
    }

    // Only a craft still at status 0 is destroyed, once, and not when its disabling already
    // finished it off.
    if (craft->status == 0 && craft->hullDamage >= craft->hullStrengthA && !FinishedOff(*object, *craft))
        played = Destroy(target, *craft, attacker) || played;
    // 0 means a sound was played here and the caller stays silent; 1 asks the caller to play its
    // own.
    return played ? 0 : 1;
}

void ConvertToExplosion(uint16_t slot, uint8_t kind) {
    ObjectSlot* object = GetObjectSlot(slot);
    if (object == nullptr) return;
    BecomeExplosion(*object, kind);
    object->speed = 0;
    const uint16_t r = GetRandom();
    // Plays one of the same four random impact sounds as a warhead hit.
    PlayObjectSound(static_cast<uint8_t>(19 + (r & 3)), slot);
}

void RecordShotHit(uint16_t shot) {
    const ObjectSlot* projectile = GetObjectSlot(shot);
    if (projectile == nullptr) return;
    const uint16_t owner = projectile->ownerSlot;
    // Hits count for the shot's owner; only an owner that is a craft counts, and the player's
    // totals also go into PlayerShotTotals.
    CraftState* craft = GetCraftState(owner);
    if (craft == nullptr) return;
    const bool player = IsPlayerSlot(owner);
    const uint8_t t = projectile->objectType;
    if (t >= 137 && t <= 140) {
        craft->laserHits = AddSaturated(craft->laserHits, 1);
        if (player) PlayerShotTotals.laserHits = AddSaturated(PlayerShotTotals.laserHits, 1);
    } else if (t == 141 || t == 142) {
        craft->ionHits = AddSaturated(craft->ionHits, 1);
        if (player) PlayerShotTotals.ionHits = AddSaturated(PlayerShotTotals.ionHits, 1);
    } else if (t == 143 || t == 144 || (t >= 148 && t <= 154)) {
        AddSaturated8(craft->warheadHits);
        if (player) AddSaturated8(PlayerShotTotals.warheadHits);
    }
}

namespace {

// The chance (out of 65536) of the radio after a kill by the player: by
// the goals the victim's group and the mission name.
uint16_t KillMessageThreshold(uint8_t group) {
    uint8_t kinds[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    if (const FlightGroup* g = GetFlightGroup(group); g != nullptr) {
        kinds[0] = g->primaryGoal.condition;
        kinds[1] = g->secondaryGoal.condition;
        kinds[2] = g->bonusGoal.condition;
    }
    if (const MissionGoalRecord* goal = GetMissionGoal(0); goal != nullptr) {
        kinds[3] = goal->triggers[0].condition;
        kinds[4] = goal->triggers[1].condition;
    }
    // The last goal in array order that matches decides: for example, a group goal WhenDestroyed
    // (0xF000) followed by a mission trigger WhenAlways gives 0x6000. With no match the threshold
    // is 0, so no message is spoken.
    uint16_t threshold = 0;
    for (uint8_t kind : kinds) {
        if (kind == WhenAlways || kind == WhenNever) threshold = 0x6000;
        if (kind == WhenDestroyed) threshold = 0xF000;
    }
    return threshold;
}

}  // namespace

void RecordKill(uint16_t killer, uint16_t victim) {
    CraftState* craft = GetCraftState(killer);
    const ObjectSlot* by = GetObjectSlot(killer);
    if (craft == nullptr || by->objectType == 0) return;
    // With no victim, the kill goes into otherKills.
    if (victim == NoObject) {
        craft->otherKills = AddSaturated(craft->otherKills, 1);
        return;
    }
    const CraftState* lost = GetCraftState(victim);
    const ObjectSlot* object = GetObjectSlot(victim);
    if (lost == nullptr || lost->craftType >= CraftTypeCount) return;
    const uint8_t type = lost->craftType;
    // A player killing a craft of the player's iff gets a message and a friendly-kill count
    // instead of a credited kill, though the kill still counts in CraftKillCounters below.
    if (IsPlayerSlot(killer) && object->iff == by->iff) {
        ShowMessage(kFriendlyKillMessage);
        PlayerFriendlyKills = AddSaturated(PlayerFriendlyKills, 1);
    } else {
        AddSaturated8(craft->kills[type]);
        if (IsPlayerSlot(killer)) {
            const uint16_t r = GetRandom();
            // The kill message plays only when the random draw falls below the threshold and the
            // player's side still has a craft.
            if (r < KillMessageThreshold(object->flightGroup) && AnyCraftOfPlayerSide() != 0) SpeakKillMessage();
        }
    }
    if (by->iff < 8) AddSaturated8(CraftKillCounters[type][by->iff]);
}
