/*
 * Opens SDL's audio device for 16-bit stereo at kAudioRate with a callback that drains the
 * AudioRing; the returned SdlAudio closes the device and releases the audio subsystem openSdlAudio
 * took.
 */
#include "pc/sdl/sdlaudio.h"

#include <SDL.h>

namespace pc {

namespace {

void pull(void* ring, Uint8* stream, int bytes) {
    // A stereo 16-bit frame is four bytes, so bytes / 4 is the frame count.
    static_cast<AudioRing*>(ring)->pop(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / 4);
}

class SdlAudio final : public AudioDevice {
public:
    explicit SdlAudio(SDL_AudioDeviceID id) : id_(id) {}
    ~SdlAudio() override {
        SDL_CloseAudioDevice(id_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    SDL_AudioDeviceID id_;
};

}  // namespace

std::unique_ptr<AudioDevice> openSdlAudio(AudioRing& ring, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kAudioRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = pull;
    // The ring must outlive the device, since the callback reaches it through this pointer.
    want.userdata = &ring;
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (id == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(id, 0);
    return std::make_unique<SdlAudio>(id);
}

}  // namespace pc
