// Sound store and voice banks of the flight.
#pragma once

// Loads the voice bank of the current mission (not in the training course),
// showing its progress at the text position.
void LoadMissionVoiceBank();
