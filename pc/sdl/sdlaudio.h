// The SDL2 sound device: plays the machine's audio ring (pc/audio.h). Its
// callback runs on SDL's audio thread and only copies from the ring. Works
// with SDL_AUDIODRIVER=dummy or disk where there is no sound card.
#pragma once

#include <memory>
#include <string>

#include "pc/audio.h"

namespace pc {

// Null with a message when SDL's audio cannot be opened.
std::unique_ptr<AudioDevice> openSdlAudio(AudioRing& ring, std::string& error);

}  // namespace pc
