/*
 * Formats the NOT_YET_BUILT report line with the function's name.
 */
#include "lib/platform/notyet.h"

#include "pc/pc.h"

void XNotYetBuiltReport(const char* function) {
    pc::eprintf("not yet built: %s\n", function);
}
