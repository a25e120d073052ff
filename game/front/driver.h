// Game entry and driver: the game's fatal path.
#pragma once

// Stops the front end (closing its sound banks) and the sound engine,
// prints the message as it stands (no line break is added) and ends the
// program with exit code 0, the code the launchers outside the game expect.
[[noreturn]] void FatalExit(const char* message);
