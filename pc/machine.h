// The stand-in PC as the host sees it: one Machine holds all emulated state.
//
// Tests create a fresh Machine, configure it (drives, devices, switches),
// run program code inside `run` and look at what happened (exit code,
// standard output, counters, video memory). Back ends create one Machine
// and run the program's dosMain in it. Only one Machine exists at a time;
// the pc:: calls of pc.h go to it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/pc.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/script.h"

namespace pc {

class Keyboard;
class Mouse;
class GamePort;
class Vga;
class Dos;
class CdExtension;
class Backend;
class KalixEngine;
class AudioOut;

struct MachineConfig {
    ClockKind clock = ClockKind::Virtual;
    int64_t callCostNanos = 1000;  // virtual time each pc call costs
    bool echoStdout = true;        // copy the program's standard output to the host's
};

// Thrown by pc::exit and caught by Machine::run: the program ended.
struct ProgramExit {
    int code;
};

// Counters of device events that tests look at.
struct Counters {
    uint64_t eoi = 0;              // end-of-interrupt commands written to port 0x20
    uint64_t biosTimerTicks = 0;   // ticks that reached the stand-in BIOS timer handler
    uint64_t timerInterrupts = 0;  // interrupt 08h deliveries
    uint64_t keyboardInterrupts = 0;
    uint64_t portReads = 0;
    uint64_t portWrites = 0;
};

class Machine {
public:
    explicit Machine(MachineConfig config = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The machine the pc:: calls go to; aborts when there is none.
    static Machine& current() {
        if (current_ == nullptr) noMachine();
        return *current_;
    }
    static Machine* currentOrNull() { return current_; }

    // Runs program code (dosMain, or a test's lambda) and returns its exit
    // code: the lambda's result, or the code given to pc::exit, or the stop
    // code of the script.
    int run(const std::function<int()>& program);
    // Runs a program's entry (dosMain) with a DOS command line; argv[0] is
    // programPath.
    using DosEntry = int (*)(int argc, char* argv[]);
    int runDosMain(DosEntry entry, const std::string& programPath, const std::vector<std::string>& args);
    bool exited() const { return exited_; }
    int exitCode() const { return exitCode_; }
    [[noreturn]] void exitProgram(int code);

    // Standard output captured since power-on; while a text mode is set it
    // also goes to the text screen.
    const std::string& stdoutText() const { return stdout_; }
    void clearStdout() { stdout_.clear(); }
    void writeStdout(const char* data, size_t n);

    // Child programs for spawn: a name without folder and extension, case
    // does not matter.
    using ChildProgram = std::function<int(int argc, const char* const* argv)>;
    void registerProgram(const std::string& name, ChildProgram program);
    int spawn(const char* path, int argc, const char* const* argv);
    // pc::spawnlp: the search, then the child as with spawn.
    int spawnSearch(const char* name, int argc, const char* const* argv);
    std::vector<std::string> spawnLog;  // every spawn: the path and its arguments
    // The machine's PATH setting that spawnlp searches: DOS folders
    // separated by ';' (empty at power-on).
    std::string searchPath;
    int clsCount = 0;
    // The run-time library's rand() register (1 at power-on).
    uint32_t randomSeed = 1;

    // ---- time and interrupts
    Clock& clock() { return clock_; }
    int64_t now() const { return clock_.now(); }
    // Entry of every pc call: the call's cost, script events, due interrupts.
    void enter() {
        clock_.charge(config_.callCostNanos);
        catchUp();
    }
    // The same without the cost: after a device operation that took time
    // (a CD read), the interrupts that fell due meanwhile are taken, as the
    // hardware would have taken them during the operation.
    void catchUp();
    void idle();
    void disable() { iflag_ = false; }
    void enable();
    bool interruptsEnabled() const { return iflag_; }
    Handler vector(uint8_t n) const { return vectors_[n]; }
    void setVector(uint8_t n, Handler h) { vectors_[n] = h; }
    // The stand-in BIOS's own handlers (what getVector gives before a
    // program hooks the vector).
    static Handler biosHandler(uint8_t n);
    // Earliest time at which something happens on its own (a timer tick, a
    // script event, a device event).
    int64_t nextEventTime() const;

    // ---- ports and software interrupts
    uint8_t inp(uint16_t port);
    void outp(uint16_t port, uint8_t value);
    void int86(uint8_t n, Regs& regs);

    // ---- memory: the first megabyte plus room for a second video window
    static constexpr uint32_t kLowMemorySize = 0x110000;
    uint8_t* linear(uint32_t address, uint32_t length);
    uint8_t* lowMemory() { return low_.data(); }

    // ---- devices
    Pic pic;
    Pit pit;
    Counters counters;
    Keyboard& keyboard() { return *keyboard_; }
    Mouse& mouse() { return *mouse_; }
    GamePort& gamePort() { return *gamePort_; }
    Vga& vga() { return *vga_; }
    Dos& dos() { return *dos_; }
    CdExtension& cdExtension() { return *cdex_; }
    // The music engine (pc/kalix/) and the audio output it renders into.
    KalixEngine& kalix() { return *kalix_; }
    AudioOut& audio() { return *audio_; }
    // System control port B (0x61): bit 0 gate of counter 2, bit 1 speaker.
    uint8_t portB = 0;

    // ---- script and back end
    // Events are applied when the clock reaches their time.
    void setScript(Script script);
    // Ends the program (as pc::exit with the code) once this many timer
    // interrupts have been delivered; 0 for never.
    void stopAfterTicks(uint64_t ticks, int code = 0);
    void requestStop(int code);
    void setBackend(Backend* backend) { backend_ = backend; }
    // What the program said last with pc::mouseSteers; the back end is told.
    bool mouseSteers() const { return mouseSteers_; }
    void setMouseSteers(bool on);
    Backend* backend() { return backend_; }
    // Called for script events the machine itself does not know ("capture").
    std::function<void(const ScriptEvent&)> onScriptEvent;

    const MachineConfig& config() const { return config_; }

private:
    [[noreturn]] static void noMachine();
    static inline Machine* current_ = nullptr;
    void deliverDue();
    void deliver(int irq);
    void applyScriptEvents();
    void applyScriptEvent(const ScriptEvent& event);
    void dpmi(Regs& regs);
    void logSpawn(const std::string& path, int argc, const char* const* argv);
    // Runs the stand-in registered under the path's base name; -1 for none.
    int runChild(const std::string& path, int argc, const char* const* argv);

    MachineConfig config_;
    Clock clock_;
    bool iflag_ = true;
    Handler vectors_[256] = {};
    std::vector<uint8_t> low_;
    std::unique_ptr<Keyboard> keyboard_;
    std::unique_ptr<Mouse> mouse_;
    std::unique_ptr<GamePort> gamePort_;
    std::unique_ptr<Vga> vga_;
    std::unique_ptr<Dos> dos_;
    std::unique_ptr<CdExtension> cdex_;
    std::unique_ptr<AudioOut> audio_;
    std::unique_ptr<KalixEngine> kalix_;
    Backend* backend_ = nullptr;
    bool mouseSteers_ = false;
    Script script_;
    size_t scriptPos_ = 0;
    int64_t nextFrame_ = 0;  // the display's next frame start (its update is due)
    uint64_t stopTicks_ = 0;
    int stopCode_ = 0;
    bool stopPending_ = false;
    bool exited_ = false;
    int exitCode_ = 0;
    bool running_ = false;
    std::string stdout_;
    std::map<std::string, ChildProgram> programs_;
};

}  // namespace pc
