// A back end: what the machine shows and where its input comes from besides
// the script. The headless one shows nothing; the window one (pc/sdl/) opens
// an SDL2 window. Back ends never reach into the programs.
#pragma once

#include <cstdint>

namespace pc {

class Machine;

class Backend {
public:
    virtual ~Backend() = default;
    // Host events (keys, mouse, window closed); called often from the
    // machine's safe points while the clock is real.
    virtual void pump(Machine&) {}
    // The start of a vertical retrace: the moment to present a frame.
    virtual void retrace(Machine&) {}
    // The program steers by the mouse's motion (pc::mouseSteers), or no longer.
    virtual void mouseSteers(Machine&, bool) {}
    // The program placed its pointer (mouse function 04h) at screen pixel
    // (x, y) while the host's pointing device stood for it: true when the
    // back end brought the host pointer there too, so that both go on
    // together from there; false when it left it where it is.
    virtual bool pointerPlaced(Machine&, int32_t, int32_t) { return false; }
    // The program has ended (the machine holds the screen it left); the
    // back end may keep showing that screen before it goes. The headless
    // one returns at once.
    virtual void programEnded(Machine&) {}
};

}  // namespace pc
