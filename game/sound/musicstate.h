// Front-end music states and screen cues: the music that plays across the
// front end's screens, chosen by the screen entered and by frames of its
// view loop.
#pragma once

#include <cstdint>

// Remembers the screen's cue rows for the frame callback (EnterScreen).
void SelectScreenMusicCues(int16_t screen);
// Leaving a screen for the next one: digital sound stopped when the player
// skipped or a flight follows, then the next screen's entry rows applied.
void LeaveScreenMusic(int16_t left, int16_t next);
// Applies the entry rows of the screen's cues.
void ApplyScreenMusicEntry(int16_t screen);
