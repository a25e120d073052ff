// XVIEW: the view and its frame counter.
#include "lib/present/xview.h"

#include "lib/platform/notyet.h"

int32_t XViewGetFrame() {
    NOT_YET_BUILT();
    return 0;
}
