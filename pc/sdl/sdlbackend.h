// The window back end: an SDL2 window showing the screen, host keyboard,
// mouse and game controller feeding the machine's devices. The only place
// (with the other files of pc/sdl/) that SDL is included.
//
// The mouse. While the mouse is free, the host cursor points: it is hidden
// over the window, and the program's pointer stands under it, one screen
// pixel for each pixel of the picture (Mouse::hostPoint), from where the
// cursor entered the window. When the program places its pointer (mouse
// function 04h) while the window has the focus and the cursor is over the
// picture, the host cursor is moved to the point that shows it, so that
// both go on together. Locked in the window (SDL's relative mode),
// motion is passed on as mickeys, one a host pixel, with no edge to stop it,
// as steering the craft needs. The mouse is locked while the program steers
// by it (pc::mouseSteers) and the window has the focus; Ctrl+F10 frees it
// until Ctrl+F10 again or the next time the program starts steering, and
// locks it at any time. The window losing the focus frees it; regaining the
// focus locks it again while the program steers and the player did not free
// it. The title says which key does what.
//
// Alt+Enter toggles full screen: the picture fills the display at 4:3, and
// leaving restores the window's size and place (with or without a window
// manager), or the size the screen shown now needs when another mode came
// meanwhile; --fullscreen starts there the same way. A picture smaller than the
// screen (the 720-wide text screen in a 640-wide window) is filtered rather
// than losing columns; with no scale given the window grows to show such a
// screen whole when the desktop has room.
//
// When the program ends in a text mode after writing to its text screen
// (pc/sdl/windowend.h), the window keeps showing that screen, its title
// saying that the program has ended, until a key is pressed after the end
// (one typed before it does not count, nor a modifier alone; Alt+Enter
// still toggles full screen) or the window is closed; otherwise it closes
// at once.
//
// A window that shows nothing is no window: when SDL reaches no display
// and falls back to a driver that draws nowhere (its offscreen or dummy
// driver), open() refuses, saying why, unless that driver is the one the
// user chose (SDL_VIDEODRIVER, or SDL's hint of that name).
#pragma once

#include <SDL.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "pc/backend.h"
#include "pc/capture.h"

namespace pc {

class Machine;

struct SdlOptions {
    int scale = 0;            // integer scale factor; 0 fits the window to the desktop
    bool fullscreen = false;  // start in full screen (Alt+Enter toggles)
    std::string title;        // window title
};

class SdlBackend final : public Backend {
public:
    SdlBackend(Machine& machine, const SdlOptions& options) : machine_(machine), options_(options) {}
    ~SdlBackend() override;
    // Opens the window; false when SDL or the window cannot be brought up,
    // or SDL chose a driver that shows nothing: whyNot() then says why.
    bool open();
    const std::string& whyNot() const { return whyNot_; }
    void pump(Machine&) override;
    void retrace(Machine&) override;
    void mouseSteers(Machine&, bool on) override;
    bool pointerPlaced(Machine&, int32_t x, int32_t y) override;
    // Shows the screen the program left and, as windowAtEnd decides, waits
    // for a key or the window's close.
    void programEnded(Machine&) override;

    // One host event, as pump() hands it on.
    void handle(const SDL_Event& e);
    SDL_Window* window() const { return window_; }
    SDL_Texture* texture() const { return texture_; }
    // Where the picture lies in the window's output now.
    SDL_Rect picture() const;
    bool mouseLocked() const { return locked_; }
    // The host cursor moves asked for so far (pointerPlaced), and the last
    // one's window point.
    struct Warps {
        int count = 0;
        int32_t x = 0, y = 0;
    };
    const Warps& warps() const { return warps_; }
    // The title with the mouse's key for the lock state.
    static std::string titleFor(const std::string& base, bool locked, bool steers);
    // The title while the window shows the screen of a program that has ended.
    static std::string titleEnded(const std::string& base);

private:
    void handleKey(const SDL_KeyboardEvent& key);
    void handleWindow(const SDL_WindowEvent& window);
    void releaseKeys();
    void toggleFullscreen();
    bool fullscreen() const;
    void setLocked(bool locked);
    void pointAt(int32_t windowX, int32_t windowY);
    void pointAtHostCursor();
    bool frameChanged() const;
    void present();
    bool endsWait(const SDL_Event& e);
    bool prepareTexture();
    void draw();
    void sizeWindowForMode();
    bool sizeForMode(int winW, int winH, int* w, int* h);
    void restoreWindow();
    bool framed(bool wait);
    void windowBecomes(const SDL_Rect& r);
    SDL_Rect usableDesktop() const;
    int stickOf(SDL_JoystickID id) const;

    using HostClock = std::chrono::steady_clock;

    Machine& machine_;
    SdlOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int32_t textureWidth_ = 0;
    int32_t textureHeight_ = 0;
    IndexedFrame frame_;  // what the screen shows now
    IndexedFrame shown_;  // what the window shows
    bool redraw_ = true;  // the window needs the frame again (exposed, resized)
    HostClock::time_point nextPump_{};
    bool locked_ = false;  // the mouse is locked in the window (relative motion)
    bool steers_ = false;  // the program steers by the mouse (pc::mouseSteers)
    bool freed_ = false;   // the player freed it with Ctrl+F10 while the program steers
    bool focus_ = false;   // the window has the keyboard focus
    bool closed_ = false;  // the player closed the window (which stops the program)
    bool overPicture_ = false;  // the host cursor was last seen over the picture
    Warps warps_;
    bool swallowEnterUp_ = false;
    bool swallowF10Up_ = false;
    int grownFromW_ = 0, grownFromH_ = 0, grownToW_ = 0, grownToH_ = 0;  // the window grown for a wide mode
    int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;  // the window before full screen
    bool byManager_ = false;  // a window manager made the full screen (and puts the window back)
    bool shownYet_ = false;   // the window was shown a moment: a window manager framed it by now
    bool keyDown_[SDL_NUM_SCANCODES] = {};
    SDL_Joystick* sticks_[2] = {nullptr, nullptr};
    uint32_t subsystems_ = 0;  // what open() brought up
    std::string whyNot_;       // why open() failed
};

// Whether SDL's video driver `driver` shows a window: not its offscreen and
// dummy drivers (nor the dummy's evdev variant), which draw nowhere, unless
// `chosen` (SDL_VIDEODRIVER's value: driver names, comma-separated) names
// them. Names compare as SDL compares them, ignoring case.
bool driverShowsWindow(std::string_view driver, std::string_view chosen);

// Opens the window. Returns null, with the reason in `error`, when no
// window could be opened. A display named in the environment (DISPLAY,
// WAYLAND_DISPLAY) is tried a few times, a moment apart, before that: a
// display that is there can turn a client away while its queue of
// connections is full.
std::unique_ptr<SdlBackend> makeSdlBackend(Machine& machine, const SdlOptions& options, std::string& error);

}  // namespace pc
