// The report of a failed check in the game and the installer: the player
// sees one fixed text, never the place or the kind of the failure.
#include "lib/platform/xlib.h"
#include "pc/pc.h"

void XLibReport(const char*, uint16_t, int16_t, const char*) {
    XLibRunShutdownOnce();
    pc::printf("An unrecoverable error has occurred.  Please reboot your computer\n");
    pc::printf("and rerun Vornax CD.\n");
    pc::exit(0);
}
