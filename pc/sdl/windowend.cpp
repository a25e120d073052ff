/*
 * Keeps the window open only for a written text screen that the player did not close; otherwise
 * closes it.
 */
#include "pc/sdl/windowend.h"

namespace pc {

WindowAtEnd windowAtEnd(const ProgramEnd& end) {
    if (end.windowClosed || !end.textMode || !end.textWritten) return WindowAtEnd::Close;
    return WindowAtEnd::KeepUntilKey;
}

}  // namespace pc
