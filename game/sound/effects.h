// Flight sound effects and speech: positional effects of objects, fly-bys,
// the cockpit's warning and lock tones, and the speech queue with the radio
// chatter of wingmen and controllers built on it.
//
// Every sound is a sound slot (game/sound/sndstore.h) played by the engine
// under its slot number: a slot plays at most once at a time. Effects need
// the effects switch and option, speech the speech switch and option, and
// the slot loaded; otherwise nothing sounds.
//
// Films replay a flight whatever was heard in it: the radio messages make
// their GetRandom draws and give their results from the flight's state
// alone, as if every clip were taken; only PlaySpeechClip looks at the
// switches, the options, the slots and the engine. The speech queue follows
// the engine, so nothing of the flight reads it but the frame loop.
#pragma once

#include <cstdint>

constexpr uint8_t kSpeechQueueSize = 32;
// The engine's priorities: effects of the player's own and speech.
constexpr uint8_t kPlayerSoundPriority = 126;
constexpr uint8_t kSpeechPriority = 127;

// Effects 0..50: audible range in world units and base volume 0..127;
// effects 51 and above have range 8192 and volume 112.
struct EffectRow {
    uint16_t range;
    uint8_t volume;
};
EffectRow GetEffectRow(uint8_t effect);

// The speech queue: clip numbers in order, their count, and the clip
// speaking now (0 none).
extern uint8_t SpeechQueue[kSpeechQueueSize];
extern uint8_t SpeechQueueLength;
extern uint8_t SpeakingClip;

// ------------------------------------------------------------------ effects
// The volume of an effect heard at an object (0xFFFF: no object, the base
// volume): 0 beyond four times the range, an eighth of the base beyond
// twice, a quarter beyond the range, rising to the base near the camera.
uint8_t SoundVolumeByDistance(uint16_t objectId, uint8_t effect);
// The pan 0..127 (64 centre) of an object as the camera sees it; an object
// behind the camera lowers `volume` (to half directly behind).
uint8_t SoundPanByDirection(uint16_t objectId, uint8_t& volume);
// Plays effect 0..127 at an object (0xFFFF: not positioned, the base volume
// in the centre): 1 when handled (also when too far to hear), 0 when not
// played (effects off, the slot empty, an id that names nothing, or a
// louder instance of the effect playing).
int16_t PlayObjectSound(uint8_t effect, uint16_t objectId);
// Stops effect 0..127 wherever it plays.
void StopObjectSound(uint8_t effect);
// The fire sound of a shot, by its object type.
void PlayWeaponSound(uint16_t shot);
// The warning tone: states 0 and 1 silence it, 3 sounds effect 36, any
// other state effect 35. 1, or 0 with effects off.
int16_t SetWarningTone(uint8_t state);
// The lock tone of the player's beam: off (0), else effect 37 while
// BeamTarget is 0xFFFF and effect 38 while it holds a craft. 1, or 0 with
// effects off.
int16_t SetLockTone(uint8_t state);
// The effect of every craft that has just come within its size + 1024 of
// the player's craft.
void PlayFlybySounds();

// ------------------------------------------------------------------ speech
// 1 when a craft slot other than the player's holds a craft of the player's
// side.
uint8_t AnyCraftOfPlayerSide();
// Starts the clip at once when none speaks and none waits, else queues it:
// 1 started or queued, 0 when speech is off, the clip is not loaded or the
// queue is full.
uint8_t PlaySpeechClip(uint16_t clip);
// Starts the next queued clip when none speaks.
void ServiceSpeechQueue();

// Radio messages; each draws GetRandom as it goes and answers 1 when it
// spoke (as if every clip were taken), 0 otherwise.
// The craft's callsign and number (its group's name), after `clip` when it
// is nonzero (51 "this is", 52 after 51).
uint8_t SpeakCraftCallsign(uint16_t slot, uint16_t clip);
// Chatter after a kill.
uint8_t SpeakKillMessage();
// A short exchange of clip a and clip b (63: one of three ways).
uint8_t SpeakClipPair(uint16_t a, uint16_t b);
// The announcement of a goal event with the clip (91 primary goals
// complete, 92 secondary, 94 bonus).
uint8_t SpeakGoalMessage(uint16_t clip);
// The radio voice that goes with a report about a craft (`slot`) or its
// whole group; `situation` is the report's message number.
uint8_t SpeakSituationMessage(uint16_t slot, uint16_t situation, uint8_t wholeGroup);
// The report of a hit on a craft the mission needs (its group's goal, or
// the first goal record's triggers, asks it to survive or dock): 1 when
// reported, 0 when the craft is not critical or the primary goals are done.
uint8_t SpeakCriticalHitMessage(uint16_t slot, uint16_t clip);

// The queue and the speaking clip as at program start (tests call it first).
void ResetEffectsState();
