// Player loss, ejection and rescue, and the information pages shown at the
// end of a mission.
#pragma once

#include <cstdint>

// Shows the information pages from `page` on; the code they ended with.
int16_t RunInfoPages(int16_t page);
