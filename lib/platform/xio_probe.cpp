// The probe's keys of the input poll: Insert pauses and resumes the view
// loop, Delete lets a paused view loop run one more frame.
#include "lib/platform/xio.h"
#include "lib/platform/xupcall.h"

void XIoBuildKey(uint16_t key) {
    int16_t* pause = XUpcalls.viewPause;
    int16_t* step = XUpcalls.viewStep;
    if (key == XIO_KEY_INSERT) {
        if (pause != nullptr) *pause = *pause != 0 ? 0 : 1;
        if (step != nullptr) *step = 0;
    } else if (key == XIO_KEY_DELETE && pause != nullptr && step != nullptr && *pause != 0) {
        *step = 1;
        *pause = 0;
    }
}
