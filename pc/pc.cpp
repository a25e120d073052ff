// The pc:: calls of pc.h: each is a safe point of the current machine.
#include "pc/pc.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "pc/machine.h"
#include "pc/vga.h"

namespace pc {

uint8_t inp(uint16_t port) {
    // Each machine call here first enters a safe point, where the clock moves on and due hardware
    // interrupts run, and only then does its work.
    Machine& m = Machine::current();
    m.enter();
    return m.inp(port);
}

void outp(uint16_t port, uint8_t value) {
    Machine& m = Machine::current();
    m.enter();
    m.outp(port, value);
}

uint16_t inpw(uint16_t port) {
    Machine& m = Machine::current();
    // A word is two byte accesses, the low byte at port and the high byte at port + 1, under one
    // safe point.
    m.enter();
    uint8_t lo = m.inp(port);
    uint8_t hi = m.inp(static_cast<uint16_t>(port + 1));
    return static_cast<uint16_t>(lo | (hi << 8));
}

void outpw(uint16_t port, uint16_t value) {
    Machine& m = Machine::current();
    m.enter();
    m.outp(port, static_cast<uint8_t>(value));
    m.outp(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

void int86(uint8_t n, Regs& regs) {
    Machine& m = Machine::current();
    m.enter();
    m.int86(n, regs);
}

Handler getVector(uint8_t n) {
    Machine& m = Machine::current();
    m.enter();
    return m.vector(n);
}

void setVector(uint8_t n, Handler handler) {
    Machine& m = Machine::current();
    m.enter();
    m.setVector(n, handler);
}

void disable() {
    Machine& m = Machine::current();
    m.enter();
    m.disable();
}

void enable() {
    // The flag is set before entering, so interrupts that came due while it was clear are
    // delivered before this returns; disable enters first so they run before the flag clears.
    Machine& m = Machine::current();
    m.enable();
    m.enter();
}

// These calls do not enter, so they are not safe points and move no time.
bool interruptsEnabled() { return Machine::current().interruptsEnabled(); }

void idle() { Machine::current().idle(); }

int64_t nowNanos() { return Machine::current().now(); }

uint8_t* linear(uint32_t address, uint32_t length) { return Machine::current().linear(address, length); }

void windowRows(int window, int32_t offset, uint32_t width, uint32_t pitch, uint32_t rows, uint32_t limit,
                bool whole) {
    Machine::current().vga().hintRows(window, VgaRows{offset, width, pitch, rows, limit, whole});
}

void windowBytes(int window, const int32_t* offsets, uint32_t count) {
    Vga& vga = Machine::current().vga();
    // Each offset becomes a one-byte row limited to the whole window, and not whole, since the
    // byte may be read.
    for (uint32_t i = 0; i < count; ++i) vga.hintRows(window, VgaRows{offsets[i], 1, 1, 1, Vga::kWindowSize, false});
}

void windowWhole(int window) { Machine::current().vga().wholeWindow(window); }

void mouseSteers(bool on) { Machine::current().setMouseSteers(on); }

void exit(int code) { Machine::current().exitProgram(code); }

int vprintf(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    // The first pass with no buffer only measures; args is copied because a va_list can be walked
    // once. A negative length is a formatting error and is returned as is.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) return n;
    // The extra byte is for the terminating NUL that vsnprintf writes; only n bytes are sent.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    Machine::current().writeStdout(text.data(), static_cast<size_t>(n));
    return n;
}

int printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = vprintf(format, args);
    va_end(args);
    return n;
}

int puts(const char* text) {
    std::string s = std::string(text) + "\n";
    Machine::current().writeStdout(s.data(), s.size());
    // Any non-negative value means success for puts.
    return 1;
}

int rand() {
    uint32_t& seed = Machine::current().randomSeed;
    // Unsigned arithmetic wraps modulo 2^32. Example: seed 1 becomes 1,103,527,590, and >> 16
    // gives 16838.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) & 0x7FFF);
}

void srand(unsigned seed) { Machine::current().randomSeed = seed; }

int putchar(int c) {
    char ch = static_cast<char>(c);
    Machine::current().writeStdout(&ch, 1);
    return c & 0xFF;
}

int eprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Goes straight to the host's standard error with no safe point and no capture.
    int n = std::vfprintf(stderr, format, args);
    va_end(args);
    return n;
}

int spawn(const char* path, int argc, const char* const* argv) {
    Machine& m = Machine::current();
    m.enter();
    return m.spawn(path, argc, argv);
}

int spawnlp(const char* name, int argc, const char* const* argv) {
    Machine& m = Machine::current();
    m.enter();
    return m.spawnSearch(name, argc, argv);
}

int system(const char* command) {
    Machine& m = Machine::current();
    m.enter();
    // A null command counts as empty; trimming and lower case let " CLS " match, and anything but
    // cls answers -1.
    std::string c = command ? command : "";
    while (!c.empty() && c.back() == ' ') c.pop_back();
    size_t start = c.find_first_not_of(' ');
    c = start == std::string::npos ? "" : c.substr(start);
    for (char& ch : c) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (c == "cls") {
        ++m.clsCount;
        return 0;
    }
    return -1;
}

}  // namespace pc
