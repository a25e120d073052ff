// The window back end as a player meets it, driven through its handling of
// SDL's events under SDL's dummy video driver: the program's pointer under
// the host cursor at every scale and screen size, the mouse lock for
// steering (by the key and while the program steers by the mouse), full
// screen and back, a text screen that keeps every glyph, the window
// that stays on a program's last message, and the window that SDL gives
// where no display is reached, which is no window.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lib/platform/xio.h"
#include "lib/platform/xmouse.h"
#include "lib/platform/xrect.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "pc/pc.h"
#include "pc/sdl/sdlbackend.h"
#include "pc/sdl/windowend.h"
#include "pc/sdl/windowfit.h"
#include "pc/vga.h"
#include "tests/support/programstate.h"
#include "tests/window_sdl/unserved_display.h"

namespace {

pc::MachineConfig quiet() {
    pc::MachineConfig c;
    c.echoStdout = false;
    return c;
}

// Every case opens its window on the dummy driver; the hint is SDL's, not
// the process's environment, and is put back after the case.
class SdlWindow : public ProgramStateTest {
protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    void TearDown() override { SDL_ResetHint(SDL_HINT_VIDEODRIVER); }
};

struct Screen {
    const char* name;
    uint16_t mode;  // below 100h a VGA mode, else a VBE mode
    int32_t width, height;
};
constexpr Screen kScreens[] = {{"320x200", 0x13, 320, 200}, {"640x480", 0x101, 640, 480}};

void setMode(pc::Machine& m, uint16_t mode) {
    m.run([&] {
        pc::Regs r;
        if (mode < 0x100) {
            r.setAx(mode);
        } else {
            r.setAx(0x4F02);
            r.setBx(mode);
        }
        pc::int86(0x10, r);
        return 0;
    });
}

SDL_Event motionAt(int32_t x, int32_t y, int32_t xrel = 0, int32_t yrel = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
}

SDL_Event windowEvent(uint8_t what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event key(SDL_Scancode sc, bool down, uint16_t mod) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.type = e.type;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    return e;
}

void press(pc::SdlBackend& b, SDL_Scancode sc, uint16_t mod) {
    b.handle(key(sc, true, mod));
    b.handle(key(sc, false, mod));
}

pc::Machine& inMode(pc::Machine& m, uint16_t mode) {
    setMode(m, mode);
    return m;
}

// A machine in a screen mode with its window: open() opens the window, makes
// it the machine's back end and shows the first picture.
struct ShownWindow {
    ShownWindow(uint16_t mode, int scale, const char* title)
        : backend(inMode(m, mode), pc::SdlOptions{scale, false, title}) {}
    ~ShownWindow() { m.setBackend(nullptr); }
    bool open() {
        if (!backend.open()) return false;
        m.setBackend(&backend);
        backend.retrace(m);
        return true;
    }
    pc::Machine m{quiet()};
    pc::SdlBackend backend;
};

// `check(machine, screen, backend)` on a window of each screen size at each
// whole scale from 1 to 3.
template <typename Check>
void forEveryWindow(Check check) {
    for (int scale = 1; scale <= 3; ++scale) {
        for (const Screen& s : kScreens) {
            SCOPED_TRACE(std::string(s.name) + " at scale " + std::to_string(scale));
            ShownWindow w(s.mode, scale, "T");
            ASSERT_TRUE(w.open()) << SDL_GetError();
            check(w.m, s, w.backend);
        }
    }
}

// The window pixel in the middle of the host pixels that show screen pixel
// (x, y) of a picture `box`.
void hostPixelOf(const SDL_Rect& box, const Screen& s, int32_t x, int32_t y, int32_t* hx, int32_t* hy) {
    *hx = box.x + static_cast<int32_t>((int64_t{x} * box.w + box.w / 2) / s.width);
    *hy = box.y + static_cast<int32_t>((int64_t{y} * box.h + box.h / 2) / s.height);
}

// The program's side, as the library's input module follows the mouse:
// one mickey a pixel, clamped into the screen.
void startPointer(pc::Machine& m, const Screen& s, int16_t x, int16_t y) {
    m.run([&] {
        XIoResetState();
        XIoInit();
        XRect bounds{0, 0, static_cast<int16_t>(s.height), static_cast<int16_t>(s.width)};
        XIoSetBounds(&bounds);
        XIoSetPointer(x, y);
        return 0;
    });
}

void pointer(pc::Machine& m, int reads, int16_t* x, int16_t* y) {
    m.run([&] {
        for (int i = 0; i < reads; ++i) XIoReadMouse();
        uint16_t buttons = 0;
        XIoReadPointer(x, y, &buttons);
        return 0;
    });
}

// The host cursor moved (by xrel, yrel as SDL counts it) over the host
// pixels that show screen pixel (x, y) of the picture `box`: after `reads`
// reads of the mouse the program's pointer stands on that pixel.
void expectPointerFollows(pc::SdlBackend& backend, pc::Machine& m, const SDL_Rect& box, const Screen& s, int32_t x,
                          int32_t y, int reads, int32_t xrel = 0, int32_t yrel = 0) {
    int32_t hx = 0, hy = 0;
    hostPixelOf(box, s, x, y, &hx, &hy);
    backend.handle(motionAt(hx, hy, xrel, yrel));
    int16_t px = 0, py = 0;
    pointer(m, reads, &px, &py);
    EXPECT_EQ(px, x) << "to " << x << "," << y;
    EXPECT_EQ(py, y) << "to " << x << "," << y;
}

TEST_F(SdlWindow, ThePointerStandsUnderTheHostCursorAtEveryScale) {
    forEveryWindow([](pc::Machine& m, const Screen& s, pc::SdlBackend& backend) {
        SDL_Rect box = backend.picture();
        ASSERT_GT(box.w, 0);
        startPointer(m, s, 7, 9);  // the program put its pointer somewhere else

        // The host cursor is already over the window: its first motion
        // places the pointer under it (two reads: the corner, then the point).
        expectPointerFollows(backend, m, box, s, s.width / 2, s.height / 3, 2);

        // From there it goes with the hand, one screen pixel a picture pixel.
        struct Point {
            int32_t x, y;
        };
        const Point points[] = {{s.width / 2 + 1, s.height / 3}, {s.width / 2 + 1, s.height / 3 + 1},
                                {17, 11}, {s.width - 1, s.height - 1}, {0, 0}, {s.width / 3, s.height - 2}};
        for (const Point& p : points) expectPointerFollows(backend, m, box, s, p.x, p.y, 1);
        // The letterbox and beyond count as the nearest edge.
        backend.handle(motionAt(box.x + box.w + 5, box.y - 3));
        int16_t x = 0, y = 0;
        pointer(m, 1, &x, &y);
        EXPECT_EQ(x, s.width - 1);
        EXPECT_EQ(y, 0);
    });
}

TEST_F(SdlWindow, ThePointerIsPlacedAgainWhereTheHostCursorComesBack) {
    const Screen& s = kScreens[0];
    ShownWindow w(s.mode, 2, "T");
    ASSERT_TRUE(w.open()) << SDL_GetError();
    pc::Machine& m = w.m;
    pc::SdlBackend& backend = w.backend;
    SDL_Rect box = backend.picture();
    startPointer(m, s, 0, 0);
    backend.handle(windowEvent(SDL_WINDOWEVENT_ENTER));
    expectPointerFollows(backend, m, box, s, 40, 30, 2);

    // The program moves its pointer while the host cursor is away.
    backend.handle(windowEvent(SDL_WINDOWEVENT_LEAVE));
    m.run([&] {
        XIoSetPointer(250, 150);
        return 0;
    });
    backend.handle(windowEvent(SDL_WINDOWEVENT_ENTER));
    expectPointerFollows(backend, m, box, s, 300, 5, 2);

    // A click lands where the host cursor is, even with no motion before it.
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    int32_t hx = 0, hy = 0;
    int16_t x = 0, y = 0;
    hostPixelOf(box, s, 100, 80, &hx, &hy);
    click.button.x = hx;
    click.button.y = hy;
    backend.handle(click);
    m.run([&] {
        XIoReadMouse();
        return 0;
    });
    m.run([&] {
        uint16_t buttons = 0;
        XIoReadPointer(&x, &y, &buttons);
        EXPECT_EQ(buttons, 1);
        return 0;
    });
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 80);
}

// A press and release that come in one pump of host events (a quick click,
// as `xdotool click` makes) are a click where the cursor is, for each button.
TEST_F(SdlWindow, AClickWithinOnePumpIsAClick) {
    const Screen& s = kScreens[1];
    ShownWindow w(s.mode, 1, "T");
    ASSERT_TRUE(w.open()) << SDL_GetError();
    SDL_Rect box = w.backend.picture();
    startPointer(w.m, s, 0, 0);
    expectPointerFollows(w.backend, w.m, box, s, 100, 100, 2);
    for (uint8_t button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT}) {
        SCOPED_TRACE(int(button));
        int32_t hx = 0, hy = 0;
        hostPixelOf(box, s, 300, 200, &hx, &hy);
        for (uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event click{};
            click.type = type;
            click.button.button = button;
            click.button.x = hx;
            click.button.y = hy;
            w.backend.handle(click);
        }
        const uint16_t bit = button == SDL_BUTTON_LEFT ? 1 : 2;
        w.m.run([&] {
            XIoReadMouse();
            XIoPoll();
            EXPECT_EQ(XIoButtons(), bit);
            EXPECT_EQ(XIoPointerX(), 300);
            EXPECT_EQ(XIoPointerY(), 200);
            XIoReadMouse();
            XIoPoll();
            EXPECT_EQ(XIoReleased(), bit);
            XIoPoll();
            return 0;
        });
    }
}

// The program placing its pointer (the library tells the mouse driver with
// function 04h) brings the host cursor to the point that shows it, when the
// window has the focus and the cursor is over the picture; from there the
// pointer goes with the hand. Not while the mouse is locked, nor without
// the focus or with the cursor in the black bars: there the pointer is
// placed under the cursor again when it moves.
TEST_F(SdlWindow, AProgramPlacingItsPointerBringsTheHostCursorAlong) {
    forEveryWindow([](pc::Machine& m, const Screen& s, pc::SdlBackend& backend) {
        SDL_Rect box = backend.picture();
        backend.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
        startPointer(m, s, 7, 9);
        expectPointerFollows(backend, m, box, s, s.width / 2, s.height / 2, 2);

        auto place = [&](int16_t x, int16_t y) {
            m.run([&] {
                XIoSetPointer(x, y);
                return 0;
            });
        };
        // Where the combat screen puts it on entry, far from the hand.
        const int32_t tx = s.width * 5 / 6, ty = s.height * 3 / 4;
        const int before = backend.warps().count;
        place(static_cast<int16_t>(tx), static_cast<int16_t>(ty));
        ASSERT_EQ(backend.warps().count, before + 1) << "the host cursor is moved";
        pc::FitBox fit{box.x, box.y, box.w, box.h};
        int32_t sx = 0, sy = 0;
        pc::screenPoint(fit, s.width, s.height, backend.warps().x, backend.warps().y, &sx, &sy);
        EXPECT_EQ(sx, tx);
        EXPECT_EQ(sy, ty);
        // The cursor's arrival there leaves the pointer where the program
        // put it; the hand moves it on from there, one pixel for one.
        backend.handle(motionAt(backend.warps().x, backend.warps().y));
        int16_t x = 0, y = 0;
        pointer(m, 1, &x, &y);
        EXPECT_EQ(x, tx);
        EXPECT_EQ(y, ty);
        expectPointerFollows(backend, m, box, s, 3, ty, 1);
        expectPointerFollows(backend, m, box, s, 0, 0, 1);
        expectPointerFollows(backend, m, box, s, s.width - 1, s.height - 1, 1);

        // Motion not yet read when the program places its pointer is spent.
        int32_t hx = 0, hy = 0;
        hostPixelOf(box, s, 40, 30, &hx, &hy);
        backend.handle(motionAt(hx, hy));
        place(20, 10);
        backend.handle(motionAt(backend.warps().x, backend.warps().y));
        expectPointerFollows(backend, m, box, s, 25, 12, 1);

        struct Row {
            const char* what;
            std::function<void()> before, after;
        };
        const Row rows[] = {
            {"locked", [&] { press(backend, SDL_SCANCODE_F10, KMOD_LCTRL); },
             [&] { press(backend, SDL_SCANCODE_F10, KMOD_LCTRL); }},
            {"without the focus", [&] { backend.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)); },
             [&] { backend.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)); }},
            {"in the black bars", [&] { backend.handle(motionAt(box.x + box.w + 2, box.y + box.h + 2)); }, [] {}},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            row.before();
            const int warps = backend.warps().count;
            place(5, 5);
            EXPECT_EQ(backend.warps().count, warps) << "the host cursor stays";
            row.after();
            expectPointerFollows(backend, m, box, s, s.width / 3, s.height / 4, 2);
            expectPointerFollows(backend, m, box, s, s.width / 3 + 2, s.height / 4 - 1, 1);
        }
    });
}

// The way back from a screen pixel to the window: each screen pixel maps
// to an output pixel of the picture that shows it, at whole scales, in a
// window larger than the picture (black bars) and in full screen.
TEST_F(SdlWindow, OutputPointIsTheInverseOfScreenPoint) {
    struct Case {
        int32_t outW, outH, screenW, screenH, scale;
    };
    const Case cases[] = {{320, 240, 320, 200, 1}, {640, 480, 320, 200, 2}, {960, 720, 320, 200, 3},
                          {640, 480, 640, 480, 1}, {1280, 960, 640, 480, 2}, {1920, 1440, 640, 480, 3},
                          {720, 540, 720, 400, 1}, {1440, 1080, 720, 400, 2},
                          {1000, 600, 320, 200, 2}, {1000, 600, 320, 200, 0}, {700, 900, 640, 480, 0},
                          {1280, 1024, 320, 200, 0}, {1280, 1024, 640, 480, 0}, {1920, 1080, 320, 200, 0},
                          {1920, 1080, 640, 480, 0}, {1920, 1080, 720, 400, 0}, {1920, 1080, 640, 480, 1},
                          {1366, 768, 320, 200, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.outW) + "x" + std::to_string(c.outH) + " showing " + std::to_string(c.screenW) +
                     "x" + std::to_string(c.screenH) + " scale " + std::to_string(c.scale));
        const pc::FitBox box = pc::pictureBox(c.outW, c.outH, c.screenW, c.scale);
        ASSERT_TRUE(pc::keepsEveryPixel(box, c.screenW, c.screenH));
        int wrong = 0;
        for (int32_t y = 0; y < c.screenH; ++y) {
            for (int32_t x = 0; x < c.screenW; ++x) {
                int32_t px = 0, py = 0, sx = 0, sy = 0;
                pc::outputPoint(box, c.screenW, c.screenH, x, y, &px, &py);
                pc::screenPoint(box, c.screenW, c.screenH, px, py, &sx, &sy);
                const bool inside = px >= box.x && py >= box.y && px < box.x + box.w && py < box.y + box.h;
                if ((sx != x || sy != y || !inside) && wrong++ == 0)
                    ADD_FAILURE() << "screen " << x << "," << y << " to output " << px << "," << py << " and back to "
                                  << sx << "," << sy;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(SdlWindow, CtrlF10LocksTheMouseForSteeringAndTheFocusFreesIt) {
    ShownWindow w(0x13, 2, "ORVIK.EXE");
    ASSERT_TRUE(w.open()) << SDL_GetError();
    pc::Machine& m = w.m;
    pc::SdlBackend& backend = w.backend;
    EXPECT_FALSE(backend.mouseLocked());
    EXPECT_STREQ(SDL_GetWindowTitle(backend.window()), "ORVIK.EXE - Ctrl+F10 locks the mouse");

    backend.handle(key(SDL_SCANCODE_LCTRL, true, KMOD_LCTRL));
    press(backend, SDL_SCANCODE_F10, KMOD_LCTRL);
    backend.handle(key(SDL_SCANCODE_LCTRL, false, 0));
    EXPECT_TRUE(backend.mouseLocked());
    EXPECT_STREQ(SDL_GetWindowTitle(backend.window()), "ORVIK.EXE - mouse locked: Ctrl+F10 frees it");

    // Locked, motion is counted as it comes, with no window edge: sweeps
    // far past the window keep turning the craft.
    int16_t dx = 0, dy = 0, total = 0;
    for (int i = 0; i < 10; ++i) {
        backend.handle(motionAt(0, 0, 150, -4));
        m.run([&] {
            XMouseGetMotion(&dx, &dy);
            return 0;
        });
        EXPECT_EQ(dx, 150);
        EXPECT_EQ(dy, -4);
        total = static_cast<int16_t>(total + dx);
    }
    EXPECT_EQ(total, 1500);
    // The key itself never reaches the program.
    m.run([&] {
        EXPECT_EQ(XIoKeyWaiting(), 0);
        return 0;
    });

    backend.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(backend.mouseLocked());
    EXPECT_STREQ(SDL_GetWindowTitle(backend.window()), "ORVIK.EXE - Ctrl+F10 locks the mouse");

    press(backend, SDL_SCANCODE_F10, KMOD_RCTRL);
    EXPECT_TRUE(backend.mouseLocked());
    press(backend, SDL_SCANCODE_F10, KMOD_RCTRL);
    EXPECT_FALSE(backend.mouseLocked());
    // F10 alone is the program's.
    press(backend, SDL_SCANCODE_F10, 0);
    EXPECT_FALSE(backend.mouseLocked());
    m.run([&] {
        EXPECT_NE(XIoKeyWaiting(), 0);
        return 0;
    });
}

// The mouse turns the craft as far as the player sweeps it only while
// SDL's relative mode holds it in the window: the program saying it steers
// by the mouse locks it, and the focus, Ctrl+F10 and the end of steering
// free it as the player expects.
TEST_F(SdlWindow, TheMouseIsLockedWhileTheProgramSteersByIt) {
    const Screen& s = kScreens[0];
    pc::Machine m(quiet());
    setMode(m, s.mode);
    pc::SdlBackend backend(m, pc::SdlOptions{2, false, "ORVIK.EXE"});
    ASSERT_TRUE(backend.open()) << SDL_GetError();
    m.setBackend(&backend);
    backend.retrace(m);
    auto steers = [&](bool on) {
        m.run([&] {
            const int64_t before = pc::nowNanos();
            pc::mouseSteers(on);
            EXPECT_EQ(m.now(), before) << "the hint costs no time";
            return 0;
        });
        EXPECT_EQ(m.mouseSteers(), on);
    };
    auto title = [&] { return std::string(SDL_GetWindowTitle(backend.window())); };
    auto held = [&](const char* where) {
        SCOPED_TRACE(where);
        EXPECT_TRUE(backend.mouseLocked());
        EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
        EXPECT_EQ(title(), "ORVIK.EXE - mouse steers: Ctrl+F10 frees it");
    };
    auto loose = [&](const char* where) {
        SCOPED_TRACE(where);
        EXPECT_FALSE(backend.mouseLocked());
        EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
        EXPECT_EQ(title(), "ORVIK.EXE - Ctrl+F10 locks the mouse");
    };

    // Without the focus the flight's start leaves the mouse free; the focus
    // coming locks it.
    backend.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    steers(true);
    loose("steering without the focus");
    backend.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    held("the focus came");

    // Held, sweeps far past the window keep turning the craft.
    int16_t dx = 0, dy = 0;
    int32_t total = 0;
    for (int i = 0; i < 10; ++i) {
        backend.handle(motionAt(0, 0, 150, -4));
        m.run([&] {
            XMouseGetMotion(&dx, &dy);
            return 0;
        });
        EXPECT_EQ(dy, -4);
        total += dx;
    }
    EXPECT_EQ(total, 1500);

    backend.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    loose("the focus went");
    backend.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    held("the focus came back");

    // Ctrl+F10 frees it for the rest of the flight, the focus coming and
    // going included; Ctrl+F10 holds it again.
    press(backend, SDL_SCANCODE_F10, KMOD_LCTRL);
    loose("freed by the key");
    backend.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    backend.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    loose("freed by the key, the focus back");
    press(backend, SDL_SCANCODE_F10, KMOD_RCTRL);
    held("held by the key");
    press(backend, SDL_SCANCODE_F10, KMOD_RCTRL);
    loose("freed again");

    // The next flight holds it even though the last one was left free.
    steers(false);
    loose("back to the screens");
    steers(true);
    held("the next flight");

    // Back to the screens: the pointer follows the host cursor again.
    steers(false);
    loose("back to the screens");
    SDL_Rect box = backend.picture();
    startPointer(m, s, 7, 9);
    expectPointerFollows(backend, m, box, s, 200, 120, 2, 40, 40);
    expectPointerFollows(backend, m, box, s, 60, 150, 1, -140, 30);
    // And the focus coming back while no flight runs leaves it free.
    backend.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    backend.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    loose("the focus back on the screens");
    m.setBackend(nullptr);
}

// The window in full screen: it covers the display and the picture is the
// largest whole multiple of the screen that fits (with a scale given) or
// the largest 4:3 rectangle, centred.
void expectFullScreen(pc::SdlBackend& backend, const Screen& s, int scale) {
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0);
    EXPECT_NE(SDL_GetWindowFlags(backend.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    int fw = 0, fh = 0;
    SDL_GetWindowSize(backend.window(), &fw, &fh);
    EXPECT_EQ(fw, display.w);
    EXPECT_EQ(fh, display.h);
    SDL_Rect full = backend.picture();
    int k = std::min(display.w / s.width, display.h * 4 / 3 / s.width);
    ASSERT_GE(k, 1);
    EXPECT_EQ(full.w, scale > 0 ? k * s.width : std::min(display.w, display.h * 4 / 3));
    EXPECT_EQ(full.h, full.w * 3 / 4);
    EXPECT_EQ(full.x, (display.w - full.w) / 2);
    EXPECT_EQ(full.y, (display.h - full.h) / 2);
}

struct Placed {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_Rect picture{};
};

Placed placed(pc::SdlBackend& backend) {
    Placed p;
    SDL_GetWindowPosition(backend.window(), &p.x, &p.y);
    SDL_GetWindowSize(backend.window(), &p.w, &p.h);
    p.picture = backend.picture();
    return p;
}

void expectPlaced(const Placed& now, const Placed& before) {
    EXPECT_EQ(now.x, before.x);
    EXPECT_EQ(now.y, before.y);
    EXPECT_EQ(now.w, before.w);
    EXPECT_EQ(now.h, before.h);
    EXPECT_EQ(now.picture.x, before.picture.x);
    EXPECT_EQ(now.picture.y, before.picture.y);
    EXPECT_EQ(now.picture.w, before.picture.w);
    EXPECT_EQ(now.picture.h, before.picture.h);
}

TEST_F(SdlWindow, AltEnterFillsTheDisplayAtFourToThreeAndComesBack) {
    forEveryWindow([](pc::Machine& m, const Screen& s, pc::SdlBackend& backend) {
        const Placed before = placed(backend);
        // Round trips leave the window where it was, each of them.
        for (int trip = 1; trip <= 5; ++trip) {
            SCOPED_TRACE("round trip " + std::to_string(trip));
            press(backend, SDL_SCANCODE_RETURN, KMOD_LALT);
            expectFullScreen(backend, s, 1);
            press(backend, SDL_SCANCODE_RETURN, KMOD_LALT);
            EXPECT_EQ(SDL_GetWindowFlags(backend.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
            expectPlaced(placed(backend), before);
        }
        // The Enter of the toggle reaches the program in neither direction.
        m.run([&] {
            EXPECT_EQ(XIoKeyWaiting(), 0);
            return 0;
        });
    });
}

// Started in full screen, the window fills the display as Alt+Enter makes
// it; Alt+Enter gives the window the mode asks for, centred on the desktop.
TEST_F(SdlWindow, StartedInFullScreenItFillsTheDisplay) {
    for (int scale = 0; scale <= 2; ++scale) {
        for (const Screen& s : kScreens) {
            SCOPED_TRACE(std::string(s.name) + " at scale " + std::to_string(scale));
            pc::Machine m(quiet());
            setMode(m, s.mode);
            pc::SdlBackend backend(m, pc::SdlOptions{scale, true, "T"});
            ASSERT_TRUE(backend.open()) << SDL_GetError();
            backend.retrace(m);
            expectFullScreen(backend, s, scale);
            press(backend, SDL_SCANCODE_RETURN, KMOD_LALT);
            EXPECT_EQ(SDL_GetWindowFlags(backend.window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
            SDL_Rect desk{};
            ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &desk), 0);
            const Placed window = placed(backend);
            EXPECT_EQ(window.w * 3, window.h * 4);
            EXPECT_TRUE(pc::keepsEveryPixel(pc::FitBox{0, 0, window.picture.w, window.picture.h}, s.width, s.height));
            EXPECT_EQ(window.x, desk.x + (desk.w - window.w) / 2);
            EXPECT_EQ(window.y, desk.y + (desk.h - window.h) / 2);
        }
    }
}

// A text screen entered while in full screen: leaving full screen gives the
// window that shows it whole (720 x 540 where the desktop has room), and
// the graphics screen after it the player's window again.
TEST_F(SdlWindow, LeavingFullScreenGivesTheWindowOfTheScreenShownNow) {
    for (int scale : {0, 1}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        ShownWindow w(0x13, scale, "T");
        ASSERT_TRUE(w.open()) << SDL_GetError();
        const Placed before = placed(w.backend);
        press(w.backend, SDL_SCANCODE_RETURN, KMOD_LALT);
        setMode(w.m, 0x03);
        w.backend.retrace(w.m);
        press(w.backend, SDL_SCANCODE_RETURN, KMOD_LALT);
        const Placed text = placed(w.backend);
        EXPECT_EQ(text.w, 720);
        EXPECT_EQ(text.h, 540);
        SDL_ScaleMode mode = SDL_ScaleModeLinear;
        ASSERT_EQ(SDL_GetTextureScaleMode(w.backend.texture(), &mode), 0);
        EXPECT_EQ(mode, SDL_ScaleModeNearest) << "every column shown, none filtered";
        if (scale == 0) {
            // Back to the graphics screen (in full screen again): the
            // window the player had.
            press(w.backend, SDL_SCANCODE_RETURN, KMOD_LALT);
            setMode(w.m, 0x13);
            w.backend.retrace(w.m);
            press(w.backend, SDL_SCANCODE_RETURN, KMOD_LALT);
            const Placed after = placed(w.backend);
            EXPECT_EQ(after.w, before.w);
            EXPECT_EQ(after.h, before.h);
        }
    }
}

TEST_F(SdlWindow, TheTextScreenKeepsEveryColumn) {
    for (int scale = 0; scale <= 3; ++scale) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        pc::Machine m(quiet());
        setMode(m, 0x03);
        pc::SdlBackend backend(m, pc::SdlOptions{scale, false, "T"});
        ASSERT_TRUE(backend.open()) << SDL_GetError();
        backend.retrace(m);
        int tw = 0, th = 0;
        ASSERT_EQ(SDL_QueryTexture(backend.texture(), nullptr, nullptr, &tw, &th), 0);
        EXPECT_EQ(tw, 720);
        EXPECT_EQ(th, 400);
        SDL_Rect box = backend.picture();
        SDL_ScaleMode mode = SDL_ScaleModeNearest;
        ASSERT_EQ(SDL_GetTextureScaleMode(backend.texture(), &mode), 0);
        // Shown at least at its size (the dummy desktop has room for that) ...
        EXPECT_GE(box.w, 720);
        EXPECT_GE(box.h, 400);
        EXPECT_EQ(mode, SDL_ScaleModeNearest);

        // ... and filtered, not thinned, when the window is made smaller.
        SDL_SetWindowSize(backend.window(), 640, 480);
        backend.handle(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED));
        backend.retrace(m);
        ASSERT_EQ(SDL_GetTextureScaleMode(backend.texture(), &mode), 0);
        EXPECT_EQ(mode, SDL_ScaleModeLinear);
    }
}

// The inverse of the stretch, checked against SDL's own drawing: a screen
// whose every column and row has its own colour, drawn by the software
// renderer at the picture's place, read back pixel by pixel. Whole
// multiples only: between them the software renderer samples each output
// pixel's left edge where the window's accelerated renderer samples its
// centre, which screenPoint follows.
TEST_F(SdlWindow, ScreenPointInvertsTheStretchExactly) {
    struct Case {
        int32_t outW, outH, screenW, screenH, scale;
    };
    const Case cases[] = {{640, 480, 320, 200, 0}, {960, 720, 320, 200, 3}, {700, 500, 320, 200, 2},
                          {1280, 1024, 640, 480, 0}, {1024, 768, 640, 480, 1}, {1280, 960, 640, 480, 2},
                          {1280, 1024, 320, 200, 3}, {800, 600, 320, 200, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.outW) + "x" + std::to_string(c.outH) + " showing " + std::to_string(c.screenW) +
                     "x" + std::to_string(c.screenH) + " scale " + std::to_string(c.scale));
        SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, c.outW, c.outH, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(out, nullptr);
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(out);
        ASSERT_NE(r, nullptr);
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, c.screenW, c.screenH);
        ASSERT_NE(t, nullptr);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        std::vector<uint32_t> pixels(static_cast<size_t>(c.screenW) * c.screenH);
        for (int32_t y = 0; y < c.screenH; ++y)
            for (int32_t x = 0; x < c.screenW; ++x)
                pixels[static_cast<size_t>(y) * c.screenW + x] = 0xFF000000u | static_cast<uint32_t>(y << 12 | x);
        SDL_UpdateTexture(t, nullptr, pixels.data(), c.screenW * 4);
        pc::FitBox box = pc::pictureBox(c.outW, c.outH, c.screenW, c.scale);
        SDL_Rect dest{box.x, box.y, box.w, box.h};
        SDL_RenderCopy(r, t, nullptr, &dest);
        SDL_RenderPresent(r);
        int wrong = 0;
        for (int32_t py = box.y; py < box.y + box.h; ++py) {
            const uint32_t* row = static_cast<const uint32_t*>(out->pixels) + static_cast<size_t>(py) * (out->pitch / 4);
            for (int32_t px = box.x; px < box.x + box.w; ++px) {
                int32_t sx = 0, sy = 0;
                pc::screenPoint(box, c.screenW, c.screenH, px, py, &sx, &sy);
                uint32_t shown = row[px] & 0xFFFFFF;
                if (static_cast<int32_t>(shown & 0xFFF) != sx || static_cast<int32_t>(shown >> 12) != sy) {
                    if (wrong++ == 0)
                        ADD_FAILURE() << "output " << px << "," << py << " shows " << (shown & 0xFFF) << ","
                                      << (shown >> 12) << ", mapped to " << sx << "," << sy;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        SDL_DestroyTexture(t);
        SDL_DestroyRenderer(r);
        SDL_FreeSurface(out);
    }
}

}  // namespace

namespace {

// The program's output from power-on (mode 03h): `steps` are mode numbers
// to set (0x03, 0x13) and texts to print ("" none), in order.
void programSays(pc::Machine& m, const std::vector<std::string>& steps) {
    for (const std::string& step : steps) {
        if (step == "mode 03h") {
            setMode(m, 0x03);
        } else if (step == "mode 13h") {
            setMode(m, 0x13);
        } else {
            m.run([&] {
                pc::printf("%s", step.c_str());
                return 0;
            });
        }
    }
}

// The key events waiting in SDL's queue, by scan code.
std::vector<SDL_Scancode> queuedKeys() {
    SDL_PumpEvents();
    SDL_Event events[16];
    const int n = SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP);
    std::vector<SDL_Scancode> keys;
    for (int i = 0; i < n; ++i) keys.push_back(events[i].key.keysym.scancode);
    return keys;
}

void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

}  // namespace

// The decision when a program ends: only a message on the text screen
// keeps the window, and not when the player closed it.
TEST(WindowAtEnd, TheWindowStaysOnlyForWhatTheProgramWroteOnTheTextScreen) {
    struct Row {
        bool textMode, textWritten, windowClosed;
        pc::WindowAtEnd expected;
    };
    using pc::WindowAtEnd;
    const Row rows[] = {
        {true, true, false, WindowAtEnd::KeepUntilKey},  // ended on a message
        {true, false, false, WindowAtEnd::Close},        // text mode, nothing written since it was set
        {false, false, false, WindowAtEnd::Close},       // ended from its graphics
        {false, true, false, WindowAtEnd::Close},        // (written text is not shown in graphics)
        {true, true, true, WindowAtEnd::Close},          // the player closed the window
        {true, false, true, WindowAtEnd::Close},
        {false, false, true, WindowAtEnd::Close},
        {false, true, true, WindowAtEnd::Close},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(pc::windowAtEnd(pc::ProgramEnd{row.textMode, row.textWritten, row.windowClosed}), row.expected)
            << "text mode " << row.textMode << ", text written " << row.textWritten << ", window closed "
            << row.windowClosed;
    }
}

namespace {

// `play(waits)` is the player's hand after the end; `waits()` tells whether,
// a moment later, the window still shows the message.
using Play = std::function<void(const std::function<bool()>& waits)>;

// The key events in SDL's queue, counted from any thread (no pumping).
int keysQueued() {
    SDL_Event events[16];
    return SDL_PeepEvents(events, 16, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP);
}

// The player at the keyboard while a program ends on its message: Return
// was pressed and let go before the end (to skip the opening of a game that
// stopped at its start), and with it the keys `before`, all still in SDL's
// queue when the program ends. Once the window waits (the keys typed before
// are gone from the queue), `play` runs on a thread of its own. Returns,
// when programEnded has returned and `play` is done, whether the window
// waited for `play` at all (false: it closed on what was typed before).
bool endWithPlayer(pc::SdlBackend& backend, pc::Machine& m, const std::vector<SDL_Event>& before, const Play& play) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    push(key(SDL_SCANCODE_RETURN, true, 0));
    push(key(SDL_SCANCODE_RETURN, false, 0));
    for (const SDL_Event& e : before) push(e);
    std::atomic<bool> ended{false};
    bool waited = false;
    std::thread hand([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (keysQueued() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        auto waits = [&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            return !ended.load();
        };
        waited = waits();
        play(waits);
    });
    backend.programEnded(m);
    ended = true;
    hand.join();
    return waited;
}

SDL_Event repeatOf(SDL_Scancode sc) {
    SDL_Event e = key(sc, true, 0);
    e.key.repeat = 1;
    return e;
}

SDL_Event quitEvent() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    return e;
}

}  // namespace

// A program that shows graphics, then sets the text mode, prints its
// message and ends before the next retrace: the window shows the message
// with a title saying that the program has ended, and waits, whatever was
// typed before the end. After the end, a key's release, a modifier alone
// and a held key's repeat do not end the wait; the next key pressed does
// (the one after stays for whoever reads the queue next), and so does the
// window's close.
TEST_F(SdlWindow, AProgramsLastMessageStaysUntilAKeyPressedAfterTheEndOrTheClose) {
    struct Row {
        const char* what;
        SDL_Event closing;
    };
    const Row rows[] = {
        {"a key", key(SDL_SCANCODE_SPACE, true, 0)},
        {"Return", key(SDL_SCANCODE_RETURN, true, 0)},
        {"Escape", key(SDL_SCANCODE_ESCAPE, true, 0)},
        {"the window's close", windowEvent(SDL_WINDOWEVENT_CLOSE)},
        {"the quit of the close", quitEvent()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ShownWindow w(0x13, 0, "ORVIK.EXE");
        ASSERT_TRUE(w.open()) << SDL_GetError();
        int tw = 0, th = 0;
        ASSERT_EQ(SDL_QueryTexture(w.backend.texture(), nullptr, nullptr, &tw, &th), 0);
        ASSERT_EQ(tw, 320);
        programSays(w.m, {"mode 03h", "Kalix error code: 1\n"});
        bool waitedForNoise = false;
        const bool waited = endWithPlayer(w.backend, w.m, {}, [&](const std::function<bool()>& waits) {
            push(key(SDL_SCANCODE_Y, false, 0));
            push(key(SDL_SCANCODE_LSHIFT, true, KMOD_LSHIFT));
            push(repeatOf(SDL_SCANCODE_Y));
            waitedForNoise = waits();
            push(row.closing);
            push(key(SDL_SCANCODE_B, true, 0));
        });
        EXPECT_TRUE(waited) << "the Return typed before the end closed the window";
        EXPECT_TRUE(waitedForNoise) << "a release, a modifier or a repeat closed the window";
        EXPECT_EQ(queuedKeys(), std::vector<SDL_Scancode>{SDL_SCANCODE_B}) << "the wait ended on its key, no sooner";
        EXPECT_EQ(std::string(SDL_GetWindowTitle(w.backend.window())), pc::SdlBackend::titleEnded("ORVIK.EXE"));
        EXPECT_NE(pc::SdlBackend::titleEnded("ORVIK.EXE").find("has ended"), std::string::npos);
        ASSERT_EQ(SDL_QueryTexture(w.backend.texture(), nullptr, nullptr, &tw, &th), 0);
        EXPECT_EQ(tw, pc::TextScreen::kWidth) << "the message, written after the last retrace, is shown";
        EXPECT_EQ(th, pc::TextScreen::kHeight);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

// What the player typed before the end: keys pressed and let go, a key
// pressed before and let go after, and one still held whose repeats go on
// after the end. None of it closes the window; the first key pressed after
// the end does.
TEST_F(SdlWindow, KeysTypedBeforeTheEndLeaveTheMessageUntilAKeyAfterIt) {
    ShownWindow w(0x13, 0, "ORVIK.EXE");
    ASSERT_TRUE(w.open()) << SDL_GetError();
    programSays(w.m, {"mode 03h", "ERROR #2:  Some files may be missing or damaged.\n"});
    const std::vector<SDL_Event> before = {key(SDL_SCANCODE_X, true, 0), key(SDL_SCANCODE_X, false, 0),
                                           key(SDL_SCANCODE_SPACE, true, 0), key(SDL_SCANCODE_A, true, 0),
                                           repeatOf(SDL_SCANCODE_A)};
    bool waitedAfterRelease = false, waitedAfterRepeats = false;
    const bool waited = endWithPlayer(w.backend, w.m, before, [&](const std::function<bool()>& waits) {
        push(key(SDL_SCANCODE_SPACE, false, 0));
        waitedAfterRelease = waits();
        for (int i = 0; i < 3; ++i) push(repeatOf(SDL_SCANCODE_A));
        waitedAfterRepeats = waits();
        push(key(SDL_SCANCODE_A, false, 0));
        push(key(SDL_SCANCODE_N, true, 0));
    });
    EXPECT_TRUE(waited) << "the keys typed before the end closed the window";
    EXPECT_TRUE(waitedAfterRelease) << "the release of a key pressed before the end closed the window";
    EXPECT_TRUE(waitedAfterRepeats) << "the repeats of a key held since before the end closed the window";
    EXPECT_TRUE(queuedKeys().empty()) << "the wait ended on N, after reading the rest";
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// The window's close queued before the end, after keys typed: the window
// goes at once, as it does for a close while the program runs.
TEST_F(SdlWindow, AWindowClosedJustBeforeTheEndClosesAtOnce) {
    ShownWindow w(0x13, 0, "ORVIK.EXE");
    ASSERT_TRUE(w.open()) << SDL_GetError();
    programSays(w.m, {"mode 03h", "Kalix error code: 1\n"});
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    push(key(SDL_SCANCODE_RETURN, true, 0));
    push(windowEvent(SDL_WINDOWEVENT_CLOSE));
    w.backend.programEnded(w.m);
    SDL_PumpEvents();
    SDL_Event rest[16];
    const int n = SDL_PeepEvents(rest, 16, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int i = 0; i < n; ++i) {
        EXPECT_FALSE(rest[i].type == SDL_WINDOWEVENT && rest[i].window.event == SDL_WINDOWEVENT_CLOSE)
            << "the wait ended before it read the close";
        EXPECT_FALSE(rest[i].type == SDL_KEYDOWN || rest[i].type == SDL_KEYUP) << "the key typed before the end was left in the queue";
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Ending from the graphics (the game's Quit, the installer's Exit), in a
// text mode set with nothing written since, or because the player closed
// the window: the window goes at once, its title as it was.
TEST_F(SdlWindow, AProgramEndingWithoutAMessageClosesAtOnce) {
    struct Row {
        const char* what;
        std::vector<std::string> steps;
        bool closed;
    };
    const Row rows[] = {
        {"ended from its graphics", {"mode 13h"}, false},
        {"a message, then graphics", {"a message\n", "mode 13h"}, false},
        {"the text mode set after a message", {"mode 13h", "a message\n", "mode 03h"}, false},
        {"the text mode set, nothing written", {"mode 13h", "mode 03h"}, false},
        {"a message, the window closed", {"a message\n"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ShownWindow w(0x13, 0, "ORVIK.EXE");
        ASSERT_TRUE(w.open()) << SDL_GetError();
        programSays(w.m, row.steps);
        if (row.closed) w.backend.handle(windowEvent(SDL_WINDOWEVENT_CLOSE));
        const std::string title = SDL_GetWindowTitle(w.backend.window());
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        push(key(SDL_SCANCODE_B, true, 0));
        w.backend.programEnded(w.m);
        EXPECT_EQ(queuedKeys(), std::vector<SDL_Scancode>{SDL_SCANCODE_B}) << "no key was waited for";
        EXPECT_EQ(std::string(SDL_GetWindowTitle(w.backend.window())), title);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

// Which of SDL's video drivers give a window: those that draw nowhere only
// when the user chose them, by one of the names SDL_VIDEODRIVER may list.
TEST(SdlVideoDriver, OnlyADriverThatDrawsCountsAsAWindowUnlessTheUserChoseIt) {
    struct Row {
        const char* driver;
        const char* chosen;  // SDL_VIDEODRIVER
        bool window;
    };
    const Row rows[] = {
        {"x11", "", true},
        {"wayland", "", true},
        {"KMSDRM", "", true},
        {"x11", "offscreen", true},  // (SDL would not pick it; it still draws)
        {"offscreen", "", false},    // SDL fell back to it: no display reached
        {"dummy", "", false},
        {"evdev", "", false},  // the dummy driver with the event devices' input
        {"offscreen", "x11", false},
        {"offscreen", "offscreen", true},
        {"dummy", "dummy", true},
        {"evdev", "evdev", true},
        {"offscreen", "OffScreen", true},
        {"offscreen", "x11,wayland,offscreen", true},
        {"offscreen", "offscreen,x11", true},
        {"dummy", "x11,offscreen", false},
        {"offscreen", "offscreen2", false},
        {"offscreen", "offscree", false},
        {"dummy", ",", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(pc::driverShowsWindow(row.driver, row.chosen), row.window)
            << row.driver << " with SDL_VIDEODRIVER \"" << row.chosen << "\"";
}

// The window opened with no display to reach: SDL falls back to its
// offscreen driver, which the back end takes for no window and says so,
// unless the user chose that driver. The cases set the process's
// environment (DISPLAY, SDL_VIDEODRIVER), so they run alone, and put it
// back.
class SdlOpenOwnProcess : public ProgramStateTest {
protected:
    void SetUp() override {
        ProgramStateTest::SetUp();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
        }
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
    }
    void TearDown() override {
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
        SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        for (const Saved& s : saved_) {
            if (s.set) {
                setenv(s.name, s.value.c_str(), 1);
            } else {
                unsetenv(s.name);
            }
        }
    }

private:
    struct Saved {
        const char* name;
        bool set;
        std::string value;
    };
    std::vector<Saved> saved_;
};

TEST_F(SdlOpenOwnProcess, NoDisplayReachedIsNoWindowAndSaysWhy) {
    const std::string display = UnservedDisplay();
    struct Row {
        const char* what;
        const char* display;  // null: DISPLAY not set
        std::vector<std::string> said;
    };
    const Row rows[] = {
        {"a display nobody serves", display.c_str(),
         {"SDL reached no display", "DISPLAY=" + display, "WAYLAND_DISPLAY not set", "offscreen"}},
        {"no display named", nullptr, {"SDL reached no display", "DISPLAY not set", "offscreen"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.display != nullptr) {
            setenv("DISPLAY", row.display, 1);
        } else {
            unsetenv("DISPLAY");
        }
        pc::Machine m{quiet()};
        std::string error;
        EXPECT_EQ(pc::makeSdlBackend(m, pc::SdlOptions{1, false, "T"}, error), nullptr);
        for (const std::string& words : row.said) EXPECT_NE(error.find(words), std::string::npos) << words << " in: " << error;
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the refused open left SDL's video up";
    }
}

// The offscreen driver chosen by the user is the user's window: it opens,
// with or without a display to reach.
TEST_F(SdlOpenOwnProcess, TheOffscreenDriverChosenByTheUserOpens) {
    setenv("DISPLAY", UnservedDisplay().c_str(), 1);
    // Drawn without GL: the GL driver that an accelerated renderer loads
    // leaves its own data behind when unloaded, which the test process's
    // leak check at its exit would take for a leak of no library.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    for (const char* chosen : {"offscreen", "x11,offscreen"}) {
        SCOPED_TRACE(chosen);
        setenv("SDL_VIDEODRIVER", chosen, 1);
        pc::Machine m{quiet()};
        std::string error;
        std::unique_ptr<pc::SdlBackend> backend = pc::makeSdlBackend(m, pc::SdlOptions{1, false, "T"}, error);
        ASSERT_NE(backend, nullptr) << error;
        EXPECT_EQ(std::string(SDL_GetCurrentVideoDriver()), "offscreen");
        EXPECT_NE(backend->window(), nullptr);
    }
}
