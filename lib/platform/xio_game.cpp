// The game's and the installer's keys of the input poll: Alt+O writes a
// screenshot through the canvas's hook.
#include "lib/platform/xio.h"
#include "lib/platform/xupcall.h"

void XIoBuildKey(uint16_t key) {
    if (key == XIO_KEY_ALT_O) XUpcallScreenshot();
}
