// The high-score files of the training course and the combat screen's
// craft and battles.
#pragma once

// Records the flight's result in the high-score file of the results screen
// that shows it (123 and 134); the other screens leave the files alone.
void UpdateHighScores();
