// XDIALOG: the dialog stack (no dialog opens yet: the stack stays empty).
#include "lib/present/xdialog.h"

#include "lib/platform/notyet.h"

void XDialogDrawAll(int16_t) { NOT_YET_BUILT(); }
