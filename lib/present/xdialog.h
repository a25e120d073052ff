// XDIALOG: modal dialogs over the view, on a stack.
#pragma once

#include <cstdint>

// The draw pass of the input trees of every open dialog, oldest first.
void XDialogDrawAll(int16_t redraw);
