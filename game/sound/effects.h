// Flight sound effects and speech: positional effects, warnings and the
// speech queue with the radio chatter built on it.
#pragma once

#include <cstdint>

// Starts the clip at once when none plays and none waits, else queues it:
// 1 started or queued, 0 when speech is off, the clip is not loaded or the
// queue is full.
uint8_t PlaySpeechClip(uint16_t clip);
// The radio voice that goes with a report about a craft (`slot`) or its
// whole group; `text` is the report's message number. Draws GetRandom.
void SpeakSituationMessage(uint16_t slot, uint16_t text, uint8_t wholeGroup);
// The radio announcement of a goal event with the clip (91 primary goals
// complete, 92 secondary, 94 bonus). Draws GetRandom.
void SpeakGoalMessage(uint16_t clip);
