#include "pc/sdl/sdlbackend.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "pc/capture.h"
#include "pc/gameport.h"
#include "pc/hostkeys.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "pc/sdl/windowend.h"
#include "pc/sdl/windowfit.h"
#include "pc/vga.h"

namespace pc {

// SDL numbers its scan codes by USB usage, as the host key mapping does.
static_assert(int32_t{SDL_SCANCODE_A} == kUsageA);
static_assert(int32_t{SDL_SCANCODE_Z} == kUsageZ);
static_assert(int32_t{SDL_SCANCODE_1} == kUsageDigit1);
static_assert(int32_t{SDL_SCANCODE_0} == kUsageDigit0);
static_assert(int32_t{SDL_SCANCODE_F1} == kUsageF1);
static_assert(int32_t{SDL_SCANCODE_F10} == kUsageF10);
static_assert(int32_t{SDL_SCANCODE_F12} == kUsageF12);
static_assert(int32_t{SDL_SCANCODE_RIGHT} == kUsageRight);
static_assert(int32_t{SDL_SCANCODE_UP} == kUsageUp);
static_assert(int32_t{SDL_SCANCODE_KP_1} == kUsageKp1);
static_assert(int32_t{SDL_SCANCODE_KP_0} == kUsageKp0);
static_assert(int32_t{SDL_SCANCODE_NUMLOCKCLEAR} == kUsageNumlockclear);
static_assert(int32_t{SDL_SCANCODE_CAPSLOCK} == kUsageCapslock);
static_assert(int32_t{SDL_SCANCODE_LCTRL} == kUsageLctrl);
static_assert(int32_t{SDL_SCANCODE_RGUI} == kUsageRgui);
static_assert(int32_t{SDL_SCANCODE_APPLICATION} == kUsageApplication);
static_assert(int32_t{SDL_SCANCODE_NONUSBACKSLASH} == kUsageNonusbackslash);

namespace {

// The button numbers of Mouse::hostButton: 1 left, 2 right, 3 middle; -1 for
// any other.
int mouseButton(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return -1;
    }
}

constexpr auto kPumpInterval = std::chrono::milliseconds(2);
// How long a window manager is given to place the window as asked.
constexpr auto kWindowManagerWait = std::chrono::milliseconds(300);
// How often, and how far apart, a display named in the environment is
// tried before the window is given up.
constexpr int kOpenTries = 3;
constexpr auto kOpenRetryPause = std::chrono::milliseconds(200);

bool sameDriverName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// "NAME=value" of an environment variable, or "NAME not set".
std::string environmentSays(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == 0) return std::string(name) + " not set";
    return std::string(name) + "=" + value;
}

bool displayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != 0) return true;
    }
    return false;
}

}  // namespace

SdlBackend::~SdlBackend() {
    for (SDL_Joystick*& stick : sticks_) {
        if (stick != nullptr) SDL_JoystickClose(stick);
        stick = nullptr;
    }
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(subsystems_);
}

SDL_Rect SdlBackend::usableDesktop() const {
    SDL_Rect r{0, 0, 1024, 768};
    int display = window_ != nullptr ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &r) != 0) r = SDL_Rect{0, 0, 1024, 768};
    return r;
}

bool SdlBackend::open() {
    // Only the parts this back end uses, so that other SDL users keep theirs.
    subsystems_ = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK;
    if (SDL_InitSubSystem(subsystems_) != 0) {
        subsystems_ = SDL_INIT_VIDEO;
        if (SDL_InitSubSystem(subsystems_) != 0) {
            subsystems_ = 0;
            whyNot_ = std::string("SDL's video: ") + SDL_GetError();
            return false;
        }
    }
    // SDL falls back to a driver that shows nothing when it reaches no
    // display, and says nothing of it: its last error, if any, is that of
    // the last driver it tried.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* chosen = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver == nullptr || !driverShowsWindow(driver, chosen != nullptr ? chosen : "")) {
        whyNot_ = "SDL reached no display (" + environmentSays("DISPLAY") + ", " + environmentSays("WAYLAND_DISPLAY") +
                  ") and fell back to its " + (driver != nullptr ? driver : "unknown") +
                  " video driver, which shows nothing";
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The first window: the given scale of the text screen, or the largest
    // whole multiple of 640x480 that leaves room on the desktop.
    SDL_Rect desk = usableDesktop();
    int w = 640, h = 480;
    if (options_.scale > 0) {
        int k = options_.scale;
        while (k > 1 && (720 * k > desk.w || 540 * k > desk.h)) --k;
        w = 720 * k;
        h = 540 * k;
    } else {
        int k = std::max(1, std::min(desk.w * 9 / 10 / 640, desk.h * 9 / 10 / 480));
        w = 640 * k;
        h = 480 * k;
    }
    // Full screen is asked for once the window stands, as Alt+Enter does,
    // so that it fills the display also where no window manager grants it.
    uint32_t flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    window_ = SDL_CreateWindow(titleFor(options_.title, false, false).c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (window_ == nullptr) {
        whyNot_ = std::string("SDL's window: ") + SDL_GetError();
        return false;
    }
    focus_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
    windowedW_ = w;
    windowedH_ = h;
    windowedX_ = desk.x + (desk.w - w) / 2;
    windowedY_ = desk.y + (desk.h - h) / 2;
    // No vsync: frames are paced by the machine's retrace, and presenting
    // must never hold the machine up.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
        whyNot_ = std::string("SDL's renderer: ") + SDL_GetError();
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);  // the programs draw their own pointer
    if (options_.fullscreen) toggleFullscreen();
    shownYet_ = true;
    return true;
}

// ------------------------------------------------------------------ events

void SdlBackend::pump(Machine&) {
    HostClock::time_point now = HostClock::now();
    if (now < nextPump_) return;
    nextPump_ = now + kPumpInterval;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (redraw_ && !shown_.pixels.empty()) draw();
}

int SdlBackend::stickOf(SDL_JoystickID id) const {
    for (int i = 0; i < 2; ++i)
        if (sticks_[i] != nullptr && SDL_JoystickInstanceID(sticks_[i]) == id) return i;
    return -1;
}

void SdlBackend::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        closed_ = true;
        machine_.requestStop(0);
        return;
    case SDL_WINDOWEVENT: handleWindow(e.window); return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: handleKey(e.key); return;
    case SDL_MOUSEMOTION:
        if (!locked_) {
            pointAt(e.motion.x, e.motion.y);
        } else if (e.motion.xrel != 0 || e.motion.yrel != 0) {
            machine_.mouse().hostMotion(e.motion.xrel, e.motion.yrel);
        }
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (!locked_) pointAt(e.button.x, e.button.y);  // the click lands where the cursor is
        int button = mouseButton(e.button.button);
        if (button >= 0) machine_.mouse().hostButton(button, e.type == SDL_MOUSEBUTTONDOWN);
        return;
    }
    case SDL_JOYDEVICEADDED:
        for (int i = 0; i < 2; ++i) {
            if (sticks_[i] != nullptr) continue;
            sticks_[i] = SDL_JoystickOpen(e.jdevice.which);
            if (sticks_[i] != nullptr) machine_.gamePort().hostConnected(i, true);
            break;
        }
        return;
    case SDL_JOYDEVICEREMOVED: {
        int i = stickOf(e.jdevice.which);
        if (i < 0) return;
        SDL_JoystickClose(sticks_[i]);
        sticks_[i] = nullptr;
        machine_.gamePort().hostConnected(i, false);
        return;
    }
    case SDL_JOYAXISMOTION: {
        int i = stickOf(e.jaxis.which);
        if (i >= 0 && e.jaxis.axis < 2) machine_.gamePort().hostAxis(i, e.jaxis.axis, e.jaxis.value);
        return;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
        int i = stickOf(e.jbutton.which);
        if (i >= 0 && e.jbutton.button < 2)
            machine_.gamePort().hostButton(i, e.jbutton.button, e.type == SDL_JOYBUTTONDOWN);
        return;
    }
    default: return;
    }
}

void SdlBackend::handleKey(const SDL_KeyboardEvent& key) {
    bool down = key.type == SDL_KEYDOWN;
    SDL_Scancode sc = key.keysym.scancode;
    bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
    if (enter && down && (key.keysym.mod & KMOD_ALT) != 0) {
        if (key.repeat == 0) toggleFullscreen();
        swallowEnterUp_ = true;
        return;
    }
    if (enter && !down && swallowEnterUp_) {
        swallowEnterUp_ = false;
        return;
    }
    if (sc == SDL_SCANCODE_F10 && down && (key.keysym.mod & KMOD_CTRL) != 0) {
        if (key.repeat == 0) {
            freed_ = locked_ && steers_;  // free until the key again or the next flight
            setLocked(!locked_);
        }
        swallowF10Up_ = true;
        return;
    }
    if (sc == SDL_SCANCODE_F10 && !down && swallowF10Up_) {
        swallowF10Up_ = false;
        return;
    }
    int32_t code = hostKeySet1Code(sc);
    if (code == 0 || sc >= SDL_NUM_SCANCODES) return;
    // The machine's keyboard repeats a held key by itself.
    if (down == keyDown_[sc]) return;
    keyDown_[sc] = down;
    machine_.keyboard().hostKey(code, down);
}

void SdlBackend::releaseKeys() {
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        if (!keyDown_[sc]) continue;
        keyDown_[sc] = false;
        machine_.keyboard().hostKey(hostKeySet1Code(sc), false);
    }
}

void SdlBackend::handleWindow(const SDL_WindowEvent& window) {
    switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        closed_ = true;
        machine_.requestStop(0);
        return;
    case SDL_WINDOWEVENT_ENTER:
        machine_.mouse().hostPointLost();
        pointAtHostCursor();
        return;
    case SDL_WINDOWEVENT_LEAVE:
        overPicture_ = false;
        if (!locked_) machine_.mouse().hostPointLost();  // it is placed again where it comes back
        return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        releaseKeys();  // no key stays held in the machine
        focus_ = false;
        setLocked(false);
        return;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        focus_ = true;
        if (steers_ && !freed_) setLocked(true);
        return;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED: redraw_ = true; return;
    default: return;
    }
}

bool SdlBackend::fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

// Full screen covers the display. Where a window manager frames the
// window, it grants full screen and puts the window back where it stood by
// itself; moving the window as well would count its frame once more on
// every round trip. Where none does, the window is first given the
// display's place and size, and its own back after.
void SdlBackend::toggleFullscreen() {
    if (!fullscreen()) {
        SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        byManager_ = framed(!shownYet_);
        SDL_Rect bounds{};
        int display = SDL_GetWindowDisplayIndex(window_);
        if (!byManager_ && SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0) {
            SDL_SetWindowPosition(window_, bounds.x, bounds.y);
            SDL_SetWindowSize(window_, bounds.w, bounds.h);
        }
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        restoreWindow();
    }
    redraw_ = true;
    pointAtHostCursor();
}

// Back from full screen: the window it was, then the size the screen shown
// now asks for (a text screen entered in full screen gets its wider window).
void SdlBackend::restoreWindow() {
    if (windowedW_ <= 0 || windowedH_ <= 0) return;
    if (byManager_) {
        windowBecomes(SDL_Rect{windowedX_, windowedY_, windowedW_, windowedH_});
    } else {
        SDL_SetWindowSize(window_, windowedW_, windowedH_);
        SDL_SetWindowPosition(window_, windowedX_, windowedY_);
    }
    int w = 0, h = 0;
    if (textureWidth_ > 0 && sizeForMode(windowedW_, windowedH_, &w, &h)) {
        SDL_SetWindowSize(window_, w, h);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
}

// Whether a window manager frames the window; `wait` gives it a moment to
// frame a window just opened.
bool SdlBackend::framed(bool wait) {
    const HostClock::time_point end = HostClock::now() + (wait ? kWindowManagerWait : HostClock::duration{0});
    for (;;) {
        int top = 0, left = 0, bottom = 0, right = 0;
        // A video driver that knows no frames (SDL's dummy one) has no window manager either.
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) return false;
        if ((top | left | bottom | right) != 0) return true;
        if (HostClock::now() >= end) return false;
        SDL_Delay(5);
        SDL_PumpEvents();
    }
}

// Waits a moment for the window manager to give the window the place and
// size `r`.
void SdlBackend::windowBecomes(const SDL_Rect& r) {
    const HostClock::time_point end = HostClock::now() + kWindowManagerWait;
    for (;;) {
        SDL_PumpEvents();
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowSize(window_, &w, &h);
        if ((x == r.x && y == r.y && w == r.w && h == r.h) || HostClock::now() >= end) return;
        SDL_Delay(5);
    }
}

std::string SdlBackend::titleFor(const std::string& base, bool locked, bool steers) {
    if (!locked) return base + " - Ctrl+F10 locks the mouse";
    return base + (steers ? " - mouse steers: Ctrl+F10 frees it" : " - mouse locked: Ctrl+F10 frees it");
}

// The program steers by the mouse from now on, or points again. A flight's
// start holds the mouse (when the window has the focus) even if the player
// freed it in the last one.
void SdlBackend::mouseSteers(Machine&, bool on) {
    steers_ = on;
    freed_ = false;
    setLocked(on && focus_);
    SDL_SetWindowTitle(window_, titleFor(options_.title, locked_, steers_).c_str());
}

void SdlBackend::setLocked(bool locked) {
    if (locked == locked_) return;
    locked_ = locked;
    if (SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE) != 0 && locked)
        std::fprintf(stderr, "sdl: the mouse cannot be held in the window: %s\n", SDL_GetError());
    SDL_SetWindowTitle(window_, titleFor(options_.title, locked, steers_).c_str());
    // The program's pointer no longer stands where the host cursor is.
    machine_.mouse().hostPointLost();
    if (!locked) pointAtHostCursor();
}

// The host cursor at (windowX, windowY) of the window, as a point of the
// screen the picture shows.
void SdlBackend::pointAt(int32_t windowX, int32_t windowY) {
    if (locked_ || textureWidth_ <= 0 || textureHeight_ <= 0) return;
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(window_, &winW, &winH);
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || winW <= 0 || winH <= 0) return;
    int32_t px = static_cast<int32_t>(int64_t{windowX} * outW / winW);
    int32_t py = static_cast<int32_t>(int64_t{windowY} * outH / winH);
    FitBox box = pictureBox(outW, outH, textureWidth_, options_.scale);
    overPicture_ = px >= box.x && py >= box.y && px < box.x + box.w && py < box.y + box.h;
    int32_t sx = 0, sy = 0;
    screenPoint(box, textureWidth_, textureHeight_, px, py, &sx, &sy);
    machine_.mouse().hostPoint(sx, sy, textureWidth_, textureHeight_);
}

// The program placed its pointer: the host cursor goes to the window point
// that shows it (the middle of the screen pixel's host pixels), when the
// window has the focus, the mouse points and the cursor is over the picture.
bool SdlBackend::pointerPlaced(Machine&, int32_t x, int32_t y) {
    if (locked_ || !focus_ || !overPicture_ || textureWidth_ <= 0 || textureHeight_ <= 0) return false;
    int winW = 0, winH = 0, outW = 0, outH = 0;
    SDL_GetWindowSize(window_, &winW, &winH);
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || winW <= 0 || winH <= 0 || outW <= 0 || outH <= 0)
        return false;
    FitBox box = pictureBox(outW, outH, textureWidth_, options_.scale);
    int32_t px = 0, py = 0;
    outputPoint(box, textureWidth_, textureHeight_, x, y, &px, &py);
    // Output pixels to window points (they differ on a high-density display).
    warps_.x = static_cast<int32_t>((2 * int64_t{px} + 1) * winW / (2 * int64_t{outW}));
    warps_.y = static_cast<int32_t>((2 * int64_t{py} + 1) * winH / (2 * int64_t{outH}));
    ++warps_.count;
    SDL_WarpMouseInWindow(window_, warps_.x, warps_.y);
    return true;
}

// Where the host cursor stands now, when it is over the window. Asked of
// the display itself: no event may have told where it is (it stood over
// the window when the window opened, or the window just moved under it).
void SdlBackend::pointAtHostCursor() {
    if (locked_) return;
    int gx = 0, gy = 0, wx = 0, wy = 0, w = 0, h = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window_, &wx, &wy);
    SDL_GetWindowSize(window_, &w, &h);
    if (gx < wx || gy < wy || gx >= wx + w || gy >= wy + h) return;
    pointAt(gx - wx, gy - wy);
}

// ------------------------------------------------------------------ presentation

bool SdlBackend::frameChanged() const {
    return frame_.width != shown_.width || frame_.height != shown_.height || frame_.pixels != shown_.pixels ||
           std::memcmp(frame_.palette, shown_.palette, sizeof frame_.palette) != 0;
}

void SdlBackend::retrace(Machine& machine) {
    pump(machine);
    present();
}

// The screen as the machine holds it now, when it differs from what the
// window shows or the window needs drawing.
void SdlBackend::present() {
    frame_ = captureIndexed(machine_);
    if (!frameChanged() && !redraw_) return;  // nothing new: no work at all
    if (!prepareTexture()) return;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    convertPalette(frame_.pixels.data(), frame_.width, frame_.width, frame_.height, frame_.palette,
                   static_cast<uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(texture_);
    std::swap(shown_, frame_);
    draw();
}

bool SdlBackend::prepareTexture() {
    if (texture_ != nullptr && textureWidth_ == frame_.width && textureHeight_ == frame_.height) return true;
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame_.width,
                                 frame_.height);
    textureWidth_ = texture_ != nullptr ? frame_.width : 0;
    textureHeight_ = texture_ != nullptr ? frame_.height : 0;
    if (texture_ != nullptr) {
        sizeWindowForMode();
        pointAtHostCursor();  // another screen size: the pointer is placed anew
    }
    return texture_ != nullptr;
}

// With a scale factor the window follows the mode: scale x the mode at
// 4:3, made smaller when the desktop is too small for it.
// Without one, the window grows to the mode at 4:3 when the picture would
// be smaller than the mode and the desktop has room.
void SdlBackend::sizeWindowForMode() {
    if (fullscreen()) return;
    int winW = 0, winH = 0, w = 0, h = 0;
    SDL_GetWindowSize(window_, &winW, &winH);
    if (!sizeForMode(winW, winH, &w, &h)) return;
    SDL_SetWindowSize(window_, w, h);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

// The size (w, h) a window of winW x winH is to take for the screen shown
// now; false when it keeps its own.
bool SdlBackend::sizeForMode(int winW, int winH, int* w, int* h) {
    SDL_Rect desk = usableDesktop();
    if (options_.scale > 0) {
        int k = options_.scale;
        while (k > 1 && (k * textureWidth_ > desk.w || k * textureWidth_ * 3 / 4 > desk.h)) --k;
        *w = k * textureWidth_;
        *h = k * textureWidth_ * 3 / 4;
        return *w != winW || *h != winH;
    }
    // The picture's pixels in a window of that size (more than its points
    // on a high-density display).
    int nowW = 0, nowH = 0, outNowW = 0, outNowH = 0;
    SDL_GetWindowSize(window_, &nowW, &nowH);
    if (SDL_GetRendererOutputSize(renderer_, &outNowW, &outNowH) != 0 || nowW <= 0 || nowH <= 0) return false;
    const int outW = static_cast<int>(int64_t{winW} * outNowW / nowW);
    const int outH = static_cast<int>(int64_t{winH} * outNowH / nowH);
    if (keepsEveryPixel(pictureBox(outW, outH, textureWidth_, 0), textureWidth_, textureHeight_)) {
        // Back to the window the player had when it was grown for a wider
        // mode and has not been resized since, if that one shows this mode whole.
        bool back = grownFromW_ > 0 && winW == grownToW_ && winH == grownToH_ &&
                    keepsEveryPixel(pictureBox(grownFromW_, grownFromH_, textureWidth_, 0), textureWidth_,
                                    textureHeight_);
        *w = grownFromW_;
        *h = grownFromH_;
        grownFromW_ = grownFromH_ = 0;
        return back;
    }
    *w = textureWidth_;
    *h = std::max(textureWidth_ * 3 / 4, textureHeight_);
    if (*w > desk.w || *h > desk.h) return false;
    if (grownFromW_ == 0) {
        grownFromW_ = winW;
        grownFromH_ = winH;
    }
    grownToW_ = *w;
    grownToH_ = *h;
    return true;
}

SDL_Rect SdlBackend::picture() const {
    int outW = 0, outH = 0;
    if (renderer_ == nullptr || SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) return SDL_Rect{0, 0, 0, 0};
    FitBox box = pictureBox(outW, outH, textureWidth_, options_.scale);
    return SDL_Rect{box.x, box.y, box.w, box.h};
}

void SdlBackend::draw() {
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0 || texture_ == nullptr) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    FitBox box = pictureBox(outW, outH, textureWidth_, options_.scale);
    // Nearest keeps the pixels sharp; a picture smaller than the screen is
    // filtered instead, so that no row or column is dropped.
    SDL_SetTextureScaleMode(texture_, keepsEveryPixel(box, textureWidth_, textureHeight_) ? SDL_ScaleModeNearest
                                                                                           : SDL_ScaleModeLinear);
    SDL_Rect dest{box.x, box.y, box.w, box.h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
    SDL_RenderPresent(renderer_);
    redraw_ = false;
}

// ------------------------------------------------------------------ the end

std::string SdlBackend::titleEnded(const std::string& base) {
    return base + " - the program has ended: a key closes the window";
}

void SdlBackend::programEnded(Machine&) {
    const Vga& vga = machine_.vga();
    if (windowAtEnd(ProgramEnd{vga.textMode(), vga.textWritten(), closed_}) != WindowAtEnd::KeepUntilKey) return;
    // Only a key pressed from now on closes the window: the keys typed while
    // the program ran and not read by it (Enter pressed to skip the opening
    // of a game that stops at its start) are dropped. The window's close
    // stays queued and closes it at once.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP);
    // The program no longer reads the mouse: the cursor is the host's again.
    steers_ = false;
    setLocked(false);
    SDL_SetWindowTitle(window_, titleEnded(options_.title).c_str());
    // The last words came after the last retrace: the screen as it stands.
    redraw_ = true;
    present();
    SDL_Event e;
    for (;;) {
        if (SDL_WaitEventTimeout(&e, 100) == 0) continue;
        if (endsWait(e)) return;
        if (redraw_) draw();
    }
}

// One host event while the window shows an ended program's screen: true
// for the window's close and for a key pressed (not a modifier alone, not
// a held key's repeat). Alt+Enter still toggles full screen.
bool SdlBackend::endsWait(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT: return true;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) return true;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            e.window.event == SDL_WINDOWEVENT_RESTORED)
            redraw_ = true;
        return false;
    case SDL_KEYDOWN: {
        if (e.key.repeat != 0) return false;
        const SDL_Scancode sc = e.key.keysym.scancode;
        const bool enter = sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER;
        if (enter && (e.key.keysym.mod & KMOD_ALT) != 0) {
            toggleFullscreen();
            return false;
        }
        switch (sc) {
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
        case SDL_SCANCODE_LGUI:
        case SDL_SCANCODE_RGUI:
        case SDL_SCANCODE_MODE: return false;
        default: return true;
        }
    }
    default: return false;
    }
}

bool driverShowsWindow(std::string_view driver, std::string_view chosen) {
    bool showsNothing = false;
    for (const char* blind : {"offscreen", "dummy", "evdev"}) showsNothing = showsNothing || sameDriverName(driver, blind);
    if (!showsNothing) return true;
    while (!chosen.empty()) {
        const size_t comma = chosen.find(',');
        if (sameDriverName(driver, chosen.substr(0, comma))) return true;
        if (comma == std::string_view::npos) break;
        chosen.remove_prefix(comma + 1);
    }
    return false;
}

std::unique_ptr<SdlBackend> makeSdlBackend(Machine& machine, const SdlOptions& options, std::string& error) {
    for (int tries = 1;; ++tries) {
        auto backend = std::make_unique<SdlBackend>(machine, options);
        if (backend->open()) return backend;
        error = backend->whyNot();
        backend.reset();
        if (tries == kOpenTries || !displayNamed()) return nullptr;
        std::this_thread::sleep_for(kOpenRetryPause);
    }
}

}  // namespace pc
