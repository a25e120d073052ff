// Flight sound effects and speech: positional effects, fly-bys, warnings
// and the speech queue with the radio chatter built on it.
#pragma once

#include <cstdint>

// Clips waiting in the speech queue (0..32).
extern uint8_t SpeechQueueLength;

// Plays effect 0..127 at an object (0xFFFF: not positioned).
void PlayObjectSound(uint8_t effect, uint16_t objectId);
// The fly-by effects of craft passing the viewer.
void PlayFlybySounds();
// Starts the next queued clip when none plays.
void ServiceSpeechQueue();
// Starts the clip at once when none plays and none waits, else queues it:
// 1 started or queued, 0 when speech is off, the clip is not loaded or the
// queue is full.
uint8_t PlaySpeechClip(uint16_t clip);
// The radio voice that goes with a report about a craft (`slot`) or its
// whole group; `text` is the report's message number. Draws GetRandom.
void SpeakSituationMessage(uint16_t slot, uint16_t text, uint8_t wholeGroup);
// A short exchange of speech clip a and clip b.
uint8_t SpeakClipPair(uint16_t a, uint16_t b);
// The radio announcement of a goal event with the clip (91 primary goals
// complete, 92 secondary, 94 bonus). Draws GetRandom.
void SpeakGoalMessage(uint16_t clip);

// The fire sound of a shot, chosen by its weapon type.
void PlayWeaponSound(uint16_t shot);
// The player's beam tone: on (1) while the beam runs, off (0).
void SetBeamTone(uint8_t on);
// The radio report of a hit on a mission-critical craft; nonzero when a
// report was made.
uint8_t SpeakCriticalHitMessage(uint16_t slot, uint16_t clip);
// The callsign and number of a craft spoken with a phrase.
void SpeakCraftCallsign(uint16_t slot, uint16_t phrase);
// Random radio chatter after a kill by the player. Draws GetRandom.
void SpeakKillMessage();
// 1 when a craft other than the player of the player's side is present and
// speech can be heard, else 0.
uint8_t AnyCraftOfPlayerSide();

// The queue as at program start (tests call it first).
void ResetEffectsState();
