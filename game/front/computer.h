// The pilot's computer: the overlay that Esc opens on any front-end screen,
// with the pilot's medals, service record, pilot file and options.
#pragma once

#include "game/front/shell.h"

// Runs the overlay; the value the shell's quit hook hands to the library:
// the library's quit value (0) after Quit; after Done 110 when the pilot was
// restored during the visit (except on states 100 and 101), else the
// library's current result, so that the screen goes on.
ScreenId RunPilotComputer();
