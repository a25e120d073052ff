// The window back end: an SDL2 window showing the screen, host keyboard,
// mouse and game controller feeding the machine's devices. The only place
// (with sdlbackend.cpp) that SDL is included.
#pragma once

#include <memory>
#include <string>

#include "pc/backend.h"

namespace pc {

class Machine;

struct SdlOptions {
    int scale = 0;            // integer scale factor; 0 fits the window to the desktop
    bool fullscreen = false;  // start in full screen (Alt+Enter toggles)
    std::string title;        // window title
};

// Opens the window. Returns null (after a message on standard error) when
// SDL or the window cannot be brought up.
std::unique_ptr<Backend> makeSdlBackend(Machine& machine, const SdlOptions& options);

}  // namespace pc
