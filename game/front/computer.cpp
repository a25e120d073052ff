#include "game/front/computer.h"

#include "lib/platform/notyet.h"
#include "lib/platform/xlib.h"

ScreenId RunPilotComputer() {
    NOT_YET_BUILT();
    return XLibGetResult();
}
