/*
 * Plays the flight's positional effects and its queued speech. An effect's volume comes from its
 * table row and the object's distance from the camera, and its pan comes from the object's
 * direction in camera space. PlayObjectSound adds a priority and decides what happens to an
 * instance already playing; the weapon, warning, lock and flyby functions pick the effect.
 * PlaySpeechClip starts a clip only when nothing speaks or waits, and otherwise appends it to
 * SpeechQueue. ServiceSpeechQueue starts the head once the speaking clip ends, and the Speak
 * functions turn random draws into clip sequences.
 */
#include "game/sound/effects.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "game/flight/options.h"
#include "game/render/camera.h"
#include "game/render/fixmath.h"
#include "game/render/random.h"
#include "game/render/trig.h"
#include "game/sim/goals.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "game/sound/kalix.h"
#include "game/sound/sndstore.h"

// Holds the clips waiting to be spoken, in order, with SpeechQueueLength counting them from index
// 0. SpeakingClip is the last clip started, or 0 for none.
uint8_t SpeechQueue[kSpeechQueueSize] = {};
uint8_t SpeechQueueLength = 0;
uint8_t SpeakingClip = 0;

namespace {

constexpr uint8_t kEffectRows = 51;
constexpr EffectRow kFurtherEffect = {8192, 112};
constexpr uint8_t kMostObjectPriority = 125;
constexpr uint8_t kCentrePan = 64;

// Effects the flight names.
constexpr uint8_t kWarningLow = 35;
constexpr uint8_t kWarningHigh = 36;
constexpr uint8_t kLockSearching = 37;
constexpr uint8_t kLockHeld = 38;
constexpr uint8_t kFirstFlyby = 42;
constexpr uint8_t kLastFlyby = 47;

// Speech clips.
constexpr uint16_t kThisIs = 51;
constexpr uint16_t kCallsignOnly = 52;
constexpr uint16_t kNumberOne = 58;
constexpr uint16_t kPairLead[2] = {60, 61};
constexpr uint16_t kPairClose = 62;
constexpr uint16_t kPairChoice = 63;
constexpr uint16_t kKillFirst[3] = {76, 77, 78};
constexpr uint16_t kKillSecond[3] = {79, 80, 81};
constexpr uint16_t kCriticalHit = 85;
constexpr uint16_t kCriticalCraft = 86;
constexpr uint16_t kCriticalStation = 87;
constexpr uint16_t kGoalClose = 93;
constexpr uint16_t kGoalOut = 95;
constexpr uint16_t kGoalExtra = 96;
constexpr uint16_t kSituationB = 97;
constexpr uint16_t kSituationC = 98;
constexpr uint16_t kSituationD = 99;
constexpr uint16_t kSituationHalf = 100;
constexpr uint16_t kSituationA = 102;
constexpr uint16_t kSituationAClose = 104;
constexpr uint8_t kStationClass = 5;

// These split the 16-bit random draws: a draw below 0x4000 is one in four, and 0x5555 and 0xAAAA
// split the range into thirds.
constexpr uint16_t kOneInFour = 0x4000;
constexpr uint16_t kOneThird = 0x5555;
constexpr uint16_t kTwoThirds = 0xAAAA;

struct Callsign {
    const char* name;
    uint16_t clip;
};
constexpr Callsign kCallsigns[] = {{"ALPHA", 53}, {"BETA", 54}, {"GAMMA", 55}, {"DELTA", 56}, {"MU", 57}};

// Situations (report message numbers) and the clip each adds.
struct SituationClip {
    uint16_t situation;
    uint16_t clip;
};
// SpeakSituationMessage adds the clip of a matching situation. For situation 118 it instead draws
// clip 70 or clip 100 at even odds.
constexpr SituationClip kSituationClips[] = {{112, 73}, {113, 74}, {115, 71}, {116, 72}, {117, 69}};
constexpr uint16_t kHalfSituation = 118;
constexpr uint16_t kHalfSituationClip = 70;

bool EffectsOn() { return FlightEffectsOn != 0 && EffectsOption != 0; }
bool SpeechOn() { return FlightSpeechOn != 0 && SpeechOption != 0; }

bool Playing(intptr_t sound) { return KxGetParam(sound, pc::KX_PARAM_PLAYING) > 0; }

uint16_t PlayerSlotId() { return PlayerRefs.slotIndex; }

// The object's position (a slot's position at the start of its frame's
// movement) relative to the camera; false for an id that names nothing.
bool RelativePosition(uint16_t objectId, WorldVec& relative) {
    WorldVec at;
    // Ids below StaticIdBase are object slots. Other ids are looked up through GetObjectPosition,
    // which leaves the position in ObjectPos.
    if (objectId < StaticIdBase) {
        const ObjectSlot* slot = GetObjectSlot(objectId);
        if (slot == nullptr) return false;
        at = slot->previous;
    } else {
        if (!GetObjectPosition(objectId, 0)) return false;
        at = ObjectPos;
    }
    relative.x = Wrap32(int64_t{at.x} - ViewCameraPosition.x);
    relative.y = Wrap32(int64_t{at.y} - ViewCameraPosition.y);
    relative.z = Wrap32(int64_t{at.z} - ViewCameraPosition.z);
    return true;
}

bool FitsInt16(int64_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

// A camera-space sum held to the range whose shift fits 16 bits, then
// shifted down.
int32_t CameraComponent(int64_t sum) {
    // The clamp keeps the result within ±0x7FFE, since 0x3FFF0000 >> 15 is 0x7FFE.
    if (sum >= 0x40000000) sum = 0x3FFF0000;
    if (sum <= -0x40000000) sum = -0x3FFF0000;
    return static_cast<int32_t>(sum >> 15);
}

// How far an angle lies from straight behind, in 64ths of a quarter turn
// (64 behind, 0 at the side).
int32_t BehindWeight(Angle16 angle) { return (0x4000 - std::abs(0x8000 - int32_t{angle})) >> 8; }

// The clip plays centred, with kSpeechPriority used as its volume too. The clip is recorded so
// Speaking can tell when it ends.
void StartClip(uint8_t clip) {
    KxStartVoice(clip, kSpeechPriority);
    KxSetParam(clip, pc::KX_PARAM_PRIORITY, kSpeechPriority);
    KxSetParam(clip, pc::KX_PARAM_PAN, kCentrePan);
    KxSetParam(clip, pc::KX_PARAM_VOLUME, kSpeechPriority);
    SpeakingClip = clip;
}

bool Speaking() { return SpeakingClip != 0 && Playing(SpeakingClip); }

// A tone of the cockpit: started at full volume in the centre unless it
// plays.
void SoundTone(uint8_t effect) {
    // A tone that is already playing is left alone, so setting the same tone state again does not
    // restart it.
    if (!Playing(effect)) PlayObjectSound(effect, NoObject);
}

// One of three clips by a draw, in thirds.
uint16_t ByThirds(uint16_t r, const uint16_t (&clips)[3]) {
    return r < kOneThird ? clips[0] : r < kTwoThirds ? clips[1] : clips[2];
}

uint8_t SpeakPlayerCallsign() { return SpeakCraftCallsign(PlayerSlotId(), 0); }

// The callsign a group's name begins with, letter by letter in capitals or
// in small letters; null for none.
const Callsign* CallsignOf(const char (&name)[12]) {
    // Only the callsign's own letters are compared, each in either case, so Alpha and ALPHAX both
    // match ALPHA. The first matching row wins.
    for (const Callsign& c : kCallsigns) {
        const size_t length = std::strlen(c.name);
        bool match = true;
        for (size_t i = 0; i < length && match; ++i) {
            const char upper = c.name[i];
            const char lower = static_cast<char>(upper - 'A' + 'a');
            match = name[i] == upper || name[i] == lower;
        }
        if (match) return &c;
    }
    return nullptr;
}

// The spoken number of a craft of a group named with `callsign`: the digit
// after the callsign (after one blank), or the craft's number in its group
// + 1 when the name ends there; 0 for anything else.
int32_t CallsignNumber(const char (&name)[12], const Callsign& callsign, uint8_t numberInGroup) {
    size_t at = std::strlen(callsign.name);
    // ALPHA gives numberInGroup + 1, ALPHA 2 and ALPHA2 both give 2, and ALPHA X gives 0.
    if (at == sizeof name || name[at] == 0) return numberInGroup + 1;
    if (name[at] == ' ') ++at;
    if (at < sizeof name && name[at] >= '0' && name[at] <= '9') return name[at] - '0';
    return 0;
}

bool CriticalCondition(uint8_t condition) { return condition == 7 || condition == 9 || condition == 12; }

// Picks effect 42..46 by craft type, or 0 for types without a flyby; effect 47 is never chosen
// here.
uint8_t FlybyEffect(uint8_t objectType) {
    switch (objectType) {
    case 1:
    case 4:
    case 14:
    case 15: return 44;
    case 2: return 45;
    case 3:
    case 13: return 46;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: return 42;
    case 12:
    case 16: return 43;
    default: return 0;
    }
}

// The effect table of effects 0..50.
constexpr EffectRow EffectTableRow(uint8_t e) {
    if (e <= 3) return {0, 0};
    if (e <= 6) return {8192, 72};
    if (e <= 11) return {10240, 80};
    if (e <= 14) return {12288, 96};
    if (e == 15) return {8192, 72};
    if (e <= 17) return {10240, 80};
    if (e == 18) return {49152, 127};
    if (e <= 24) return {24576, 104};
    if (e == 25) return {8192, 72};
    if (e == 26) return {8192, 112};
    if (e <= 30) return {8192, 127};
    if (e == 31) return {8192, 112};
    if (e == 32) return {8192, 96};
    if (e <= 36) return {8192, 80};
    if (e == 37) return {8192, 64};
    if (e == 38) return {8192, 112};
    if (e == 39) return {8192, 96};
    if (e == 40) return {8192, 112};
    if (e == 41) return {8192, 96};
    return {8192, 112};
}

}  // namespace

EffectRow GetEffectRow(uint8_t effect) { return effect < kEffectRows ? EffectTableRow(effect) : kFurtherEffect; }

// ------------------------------------------------------------------ effects

uint8_t SoundVolumeByDistance(uint16_t objectId, uint8_t effect) {
    const EffectRow row = GetEffectRow(effect);
    if (objectId == NoObject) return row.volume;
    WorldVec relative;
    if (!RelativePosition(objectId, relative)) return 0;
    const uint32_t d = static_cast<uint32_t>(ApproxDistance(relative.x, relative.y, relative.z));
    const uint32_t range = row.range;
    const uint32_t base = row.volume;
    if ((d >> 2) >= range) return 0;
    if ((d >> 1) >= range) return static_cast<uint8_t>(base >> 3);
    if (d >= range) return static_cast<uint8_t>(base >> 2);
    const uint32_t quotient = ((range - d) * (base - (base >> 2))) / (range - (range >> 5));
    return static_cast<uint8_t>(std::min<uint32_t>((base >> 2) + Wrap16(quotient), 127));
}

// Pan runs 0..127 with 64 in the centre, taken from the angle of the object across the view
// against its depth. It saturates an eighth of a turn off centre: 0x2000 >> 7 = 64 clamps to 63
// (pan 127), and -0x2000 gives 0. An object whose position is unknown is centred.
uint8_t SoundPanByDirection(uint16_t objectId, uint8_t& volume) {
    WorldVec relative;
    if (objectId == NoObject || !RelativePosition(objectId, relative)) return kCentrePan;
    // The three components shift down together until each fits 16 bits.
    int64_t x = relative.x;
    int64_t y = relative.y;
    int64_t z = relative.z;
    while (!FitsInt16(x) || !FitsInt16(y) || !FitsInt16(z)) {
        x >>= 1;
        y >>= 1;
        z >>= 1;
    }
    const int32_t* m = CameraMatrix;
    const int32_t across = CameraComponent(x * m[0] + y * m[6] + z * m[3]);
    const int32_t depth = CameraComponent(x * m[2] + y * m[8] + z * m[5]);
    const Angle16 e = ArcTan2(across, depth);
    int32_t panAngle = AsInt16(e);
    if (panAngle <= -0x4000 || panAngle >= 0x4000) {
        // Behind: mirrored to the front, and softer the more directly behind.
        const int32_t down = CameraComponent(x * m[1] + y * m[7] + z * m[4]);
        const Angle16 h = ArcTan2(down, depth);
        // Mirroring keeps the side: 0x6000 becomes 0x2000, and 0xA000 becomes -0x2000.
        panAngle = AsInt16(0x8000 - int32_t{e});
        const int32_t f = (BehindWeight(h) * BehindWeight(e)) / 64;
        // f reaches 64 only when both weights are 64, which halves the volume: 100 becomes 100 -
        // 6400/128 = 50.
        volume = static_cast<uint8_t>(volume - (f * volume) / 128);
    }
    return static_cast<uint8_t>(std::clamp(panAngle >> 7, -64, 63) + kCentrePan);
}

// Returns 0 when effects are off, the sound is not loaded or the object's position is unknown.
// Returns 1 when the sound is played or is silent by distance. The effect number is passed as the
// handle to the Kx calls.
int16_t PlayObjectSound(uint8_t effect, uint16_t objectId) {
    if (!EffectsOn() || SoundSlotHandle(effect) == 0) return 0;
    WorldVec relative;
    if (objectId != NoObject && !RelativePosition(objectId, relative)) return 0;
    uint8_t volume = SoundVolumeByDistance(objectId, effect);
    if (volume == 0) return 1;
    const uint8_t pan = SoundPanByDirection(objectId, volume);

    // The priority of another object's sound is its volume, capped at 125. Sounds with no object,
    // sounds of the player and sounds of objects the player owns take kPlayerSoundPriority.
    uint8_t priority = std::min(volume, kMostObjectPriority);
    const uint16_t player = PlayerSlotId();
    if (objectId == NoObject || objectId == player) {
        priority = kPlayerSoundPriority;
    } else if (objectId < StaticIdBase) {
        const ObjectSlot* slot = GetObjectSlot(objectId);
        if (slot != nullptr && slot->ownerSlot == player) priority = kPlayerSoundPriority;
    }
    // A flyby that is already playing never restarts. Any other playing instance is kept when its
    // priority is higher, and otherwise restarted with the new pan and volume, so an equal
    // priority replaces it.
    if (Playing(effect)) {
        if (effect >= kFirstFlyby && effect <= kLastFlyby) return 0;
        if (KxGetParam(effect, pc::KX_PARAM_PRIORITY) > priority) return 0;
        KxStopSound(effect);
    }
    KxStartSfx(effect, priority);
    KxSetParam(effect, pc::KX_PARAM_PRIORITY, priority);
    KxSetParam(effect, pc::KX_PARAM_PAN, pan);
    KxSetParam(effect, pc::KX_PARAM_VOLUME, volume);
    return 1;
}

void StopObjectSound(uint8_t effect) {
    if (Playing(effect)) KxStopSound(effect);
}

// Types 137..147 give effects 4..14, 148 and 149 give 10 and 11, 150 and 151 give 15 and 16, and
// 152..154 give 17. Other types make no sound.
void PlayWeaponSound(uint16_t shot) {
    const ObjectSlot* slot = GetObjectSlot(shot);
    if (slot == nullptr) return;
    const uint8_t type = slot->objectType;
    uint8_t effect = 0;
    if (type >= 137 && type <= 147) effect = static_cast<uint8_t>(type - 133);
    else if (type == 148 || type == 149) effect = static_cast<uint8_t>(type - 138);
    else if (type == 150 || type == 151) effect = static_cast<uint8_t>(type - 135);
    else if (type >= 152 && type <= 154) effect = 17;
    if (effect != 0) PlayObjectSound(effect, shot);
}

// Only one warning tone plays at a time. States 0 and 1 stop the high tone when it plays, and the
// low one otherwise. State 3 switches to the high tone, and any other state to the low one.
int16_t SetWarningTone(uint8_t state) {
    if (!EffectsOn()) return 0;
    if (state <= 1) {
        KxStopSound(Playing(kWarningHigh) ? kWarningHigh : kWarningLow);
    } else if (state == 3) {
        KxStopSound(kWarningLow);
        SoundTone(kWarningHigh);
    } else {
        KxStopSound(kWarningHigh);
        SoundTone(kWarningLow);
    }
    return 1;
}

// A nonzero state picks the tone by BeamTarget, not by its value: the searching tone with no craft
// held, and the held tone otherwise.
int16_t SetLockTone(uint8_t state) {
    if (!EffectsOn()) return 0;
    if (state == 0) {
        KxStopSound(kLockHeld);
        KxStopSound(kLockSearching);
    } else if (BeamTarget == NoObject) {
        KxStopSound(kLockHeld);
        SoundTone(kLockSearching);
    } else {
        KxStopSound(kLockSearching);
        SoundTone(kLockHeld);
    }
    return 1;
}

// A craft sounds when it crosses inside its type's radius + 1024 of the player between the
// previous and current positions of both craft, so it sounds once per approach. The player, empty
// slots, craft with a nonzero status or zero primaryWorking, and stopped craft make no flyby
// sound.
void PlayFlybySounds() {
    const ObjectSlot* player = PlayerSlot();
    if (player == nullptr || !EffectsOn()) return;
    for (uint16_t s = 0; s < CraftSlotCount; ++s) {
        if (s == PlayerSlotId()) continue;
        const ObjectSlot& slot = ObjectTable[s];
        const CraftState& craft = CraftStates[s];
        if (slot.objectType == 0 || craft.status != 0 || craft.primaryWorking == 0 || slot.speed == 0) continue;
        const uint8_t effect = FlybyEffect(slot.objectType);
        const ObjectTypeRow* type = GetObjectType(slot.objectType);
        if (effect == 0 || type == nullptr) continue;
        const uint32_t near = uint32_t{type->radius} + 1024;
        const uint32_t before = static_cast<uint32_t>(ApproxDistance(Wrap32(int64_t{slot.previous.x} - player->previous.x),
                                                                     Wrap32(int64_t{slot.previous.y} - player->previous.y),
                                                                     Wrap32(int64_t{slot.previous.z} - player->previous.z)));
        const uint32_t now = static_cast<uint32_t>(ApproxDistance(Wrap32(int64_t{slot.position.x} - player->position.x),
                                                                  Wrap32(int64_t{slot.position.y} - player->position.y),
                                                                  Wrap32(int64_t{slot.position.z} - player->position.z)));
        if (before >= near && now < near) PlayObjectSound(effect, s);
    }
}

// ------------------------------------------------------------------ speech

uint8_t AnyCraftOfPlayerSide() {
    for (uint16_t s = 0; s < CraftSlotCount; ++s) {
        const ObjectSlot& slot = ObjectTable[s];
        if (s != PlayerSlotId() && slot.objectType != 0 && slot.iff == PlayerIff) return 1;
    }
    return 0;
}

// Returns 0 and drops the clip when speech is off, the clip lies outside the sound slots or is not
// loaded, or the queue is full. While a clip plays or others wait, the clip is appended, so the
// clips are spoken in the order of the calls.
uint8_t PlaySpeechClip(uint16_t clip) {
    if (!SpeechOn() || clip >= kSoundSlotCount || SoundSlotHandle(clip) == 0) return 0;
    if (Speaking() || SpeechQueueLength != 0) {
        if (SpeechQueueLength >= kSpeechQueueSize) return 0;
        SpeechQueue[SpeechQueueLength++] = static_cast<uint8_t>(clip);
        return 1;
    }
    StartClip(static_cast<uint8_t>(clip));
    return 1;
}

void ServiceSpeechQueue() {
    // The head leaves the queue even when speech was switched off or its sound unloaded after it
    // was queued; such a clip is dropped.
    if (FlightSoundBanksLoaded == 0 || SpeechQueueLength == 0 || Speaking()) return;
    const uint8_t clip = SpeechQueue[0];
    const uint8_t length = std::min(SpeechQueueLength, kSpeechQueueSize);
    std::memmove(SpeechQueue, SpeechQueue + 1, length - 1u);
    SpeechQueue[length - 1] = 0;
    SpeechQueueLength = static_cast<uint8_t>(length - 1);
    if (SpeechOn() && SoundSlotHandle(clip) != 0) StartClip(clip);
}

// Speaks only for a craft slot with status 0 whose group name starts with a callsign and gives
// number 1 or 2. Clip 52 gives 51, 52, callsign; clip 0 gives callsign, number; any other clip
// gives clip, callsign, number. For another craft's kThisIs line, the player's callsign goes first
// one draw in four and stays queued even when this craft then speaks nothing. The player's own
// line passes clip 0, so it draws nothing more.
uint8_t SpeakCraftCallsign(uint16_t slot, uint16_t clip) {
    const ObjectSlot* object = slot < CraftSlotCount ? GetObjectSlot(slot) : nullptr;
    if (object == nullptr || object->objectType == 0 || object->status != 0) return 0;
    if (slot != PlayerSlotId() && clip == kThisIs) {
        const uint16_t r = GetRandom();
        if (r < kOneInFour) SpeakPlayerCallsign();
    }
    const FlightGroup* group = GetFlightGroup(object->flightGroup);
    if (group == nullptr) return 0;
    const Callsign* callsign = CallsignOf(group->name);
    if (callsign == nullptr) return 0;
    const int32_t number = CallsignNumber(group->name, *callsign, CraftStates[slot].numberInGroup);
    if (number != 1 && number != 2) return 0;
    if (clip == kCallsignOnly) PlaySpeechClip(kThisIs);
    if (clip != 0) PlaySpeechClip(clip);
    PlaySpeechClip(callsign->clip);
    if (clip != kCallsignOnly) PlaySpeechClip(static_cast<uint16_t>(kNumberOne + number - 1));
    return 1;
}

// Speaks two clips chosen by thirds, then the player's callsign when a third draw exceeds 0x4000,
// about three times in four.
uint8_t SpeakKillMessage() {
    const uint16_t first = GetRandom();
    PlaySpeechClip(ByThirds(first, kKillFirst));
    const uint16_t second = GetRandom();
    PlaySpeechClip(ByThirds(second, kKillSecond));
    const uint16_t callsign = GetRandom();
    if (callsign > kOneInFour) SpeakPlayerCallsign();
    return 1;
}

// Unless b is 63 this speaks a, 62, b. For b 63, a draw below 0x5555 gives 60, a, 62; a draw below
// 0xAAAA gives 61, a, 62; otherwise it gives a, 62, 63.
uint8_t SpeakClipPair(uint16_t a, uint16_t b) {
    if (b != kPairChoice) {
        PlaySpeechClip(a);
        PlaySpeechClip(kPairClose);
        PlaySpeechClip(b);
        return 1;
    }
    const uint16_t r = GetRandom();
    if (r < kTwoThirds) {
        PlaySpeechClip(kPairLead[r < kOneThird ? 0 : 1]);
        PlaySpeechClip(a);
        PlaySpeechClip(kPairClose);
    } else {
        PlaySpeechClip(a);
        PlaySpeechClip(kPairClose);
        PlaySpeechClip(kPairChoice);
    }
    return 1;
}

// Three draws in four open with a kKillFirst clip chosen by thirds, then clip 79 and the player's
// callsign. Then come clip, 93 three times in four, 95 always, and 96 one time in four.
uint8_t SpeakGoalMessage(uint16_t clip) {
    const uint16_t lead = GetRandom();
    if (lead > kOneInFour) {
        const uint16_t which = GetRandom();
        PlaySpeechClip(ByThirds(which, kKillFirst));
        PlaySpeechClip(kKillSecond[0]);
        SpeakPlayerCallsign();
    }
    PlaySpeechClip(clip);
    const uint16_t close = GetRandom();
    if (close > kOneInFour) PlaySpeechClip(kGoalClose);
    PlaySpeechClip(kGoalOut);
    const uint16_t extra = GetRandom();
    if (extra < kOneInFour) PlaySpeechClip(kGoalExtra);
    return 1;
}

// A first draw below 0x9000 (9/16) gives one of two openings. A third of the time it is 102 one
// time in four, then 104 and the player's callsign; otherwise it is 97 or 98, with the player's
// callsign three times in four. A draw up to 0xE000 (5/16) gives the player's callsign three times
// in four, then the player craft's clip 52 line for a whole group, or else the slot craft's
// kThisIs line. The last eighth gives 99. Situation clips follow the opening.
uint8_t SpeakSituationMessage(uint16_t slot, uint16_t situation, uint8_t wholeGroup) {
    const uint16_t r = GetRandom();
    if (r < 0x9000) {
        const uint16_t which = GetRandom();
        if (which < kOneThird) {
            const uint16_t lead = GetRandom();
            if (lead < kOneInFour) PlaySpeechClip(kSituationA);
            PlaySpeechClip(kSituationAClose);
            SpeakPlayerCallsign();
        } else {
            PlaySpeechClip(which < kTwoThirds ? kSituationB : kSituationC);
            const uint16_t callsign = GetRandom();
            if (callsign > kOneInFour) SpeakPlayerCallsign();
        }
    } else if (r < 0xE000) {
        const uint16_t callsign = GetRandom();
        if (callsign > kOneInFour) SpeakPlayerCallsign();
        if (wholeGroup != 0) SpeakCraftCallsign(PlayerSlotId(), kCallsignOnly);
        else SpeakCraftCallsign(slot, kThisIs);
    } else {
        PlaySpeechClip(kSituationD);
    }
    for (const SituationClip& s : kSituationClips)
        if (s.situation == situation) PlaySpeechClip(s.clip);
    if (situation == kHalfSituation) {
        const uint16_t half = GetRandom();
        PlaySpeechClip(half < 0x8000 ? kHalfSituationClip : kSituationHalf);
    }
    return 1;
}

// Speaks only while GoalLevelStates[0] is not 1. The craft must have a group whose primary goal
// has condition 7, 9 or 12, or match a trigger of mission goal 0 with one of those conditions. It
// then speaks the player's callsign, 85, then 87 for slot class 5 or 86 otherwise, then clip.
uint8_t SpeakCriticalHitMessage(uint16_t slot, uint16_t clip) {
    if (GoalLevelStates[0] == 1) return 0;
    const ObjectSlot* object = slot < CraftSlotCount ? GetObjectSlot(slot) : nullptr;
    if (object == nullptr || object->objectType == 0) return 0;
    const FlightGroup* group = GetFlightGroup(object->flightGroup);
    bool critical = group != nullptr && CriticalCondition(group->primaryGoal.condition);
    if (const MissionGoalRecord* goal = GetMissionGoal(0); goal != nullptr && !critical) {
        for (const Trigger& t : goal->triggers)
            if (!critical && CriticalCondition(t.condition) && ObjectMatches(slot, t.kind, t.value) != 0)
                critical = true;
    }
    if (!critical) return 0;
    SpeakPlayerCallsign();
    PlaySpeechClip(kCriticalHit);
    PlaySpeechClip(object->slotClass == kStationClass ? kCriticalStation : kCriticalCraft);
    PlaySpeechClip(clip);
    return 1;
}

void ResetEffectsState() {
    std::fill(std::begin(SpeechQueue), std::end(SpeechQueue), 0);
    SpeechQueueLength = 0;
    SpeakingClip = 0;
}
