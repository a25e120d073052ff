/*
 * Holds the one emulated PC that all handlers reach through Machine::current(), and drives its
 * devices. The constructor fills all 256 vectors with default handlers and then builds the
 * devices. run, runDosMain and runChild call host functions as DOS programs and turn ProgramExit
 * into an exit code. catchUp advances everything to the clock's present in a fixed order: host
 * input, timer requests, key repeats, display frames, script events, interrupt delivery and a
 * pending stop. inp, outp and int86 route ports and software interrupts to the devices, and linear
 * gives pointers into low memory.
 */
#include "pc/machine.h"

#include <algorithm>
#include <exception>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/audio.h"
#include "pc/backend.h"
#include "pc/cdex.h"
#include "pc/dos.h"
#include "pc/dosdir.h"
#include "pc/dospath.h"
#include "pc/gameport.h"
#include "pc/kalix/kxengine.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/vga.h"

namespace pc {

namespace {

// Adds one to the 32-bit little-endian tick count at 0040:006C, wrapping to 0 after FFFFFFFFh;
// bytes FF 00 00 00 become 00 01 00 00. The end of interrupt lets the PIC deliver the next
// request.
void biosTimer(Regs&) {
    Machine& m = Machine::current();
    ++m.counters.biosTimerTicks;
    uint8_t* ticks = m.linear(0x46C, 4);
    uint32_t t = static_cast<uint32_t>(ticks[0] | (ticks[1] << 8) | (ticks[2] << 16) | (uint32_t(ticks[3]) << 24)) + 1;
    for (int i = 0; i < 4; ++i) ticks[i] = static_cast<uint8_t>(t >> (8 * i));
    m.pic.endOfInterrupt();
}

// Default for vectors 1Bh and 23h, so Ctrl+Break and Ctrl-C do nothing until a program installs
// its own handler.
void biosNothing(Regs&) {}

// DOS's own critical-error handler answers "fail".
void dosCriticalError(Regs& regs) { regs.setAl(3); }

}  // namespace

// Vectors with no default stay nullptr: int86 then does nothing, and deliver only sends the end of
// interrupt.
Handler Machine::biosHandler(uint8_t n) {
    switch (n) {
    case 0x08: return biosTimer;
    case 0x09: return Keyboard::biosHandler;
    case 0x1B: return biosNothing;
    case 0x23: return biosNothing;
    case 0x24: return dosCriticalError;
    default: return nullptr;
    }
}

// A second machine aborts because current_ is a single static pointer. The vectors are filled
// before the devices are built, so the devices start out with the defaults in place.
Machine::Machine(MachineConfig config)
    : config_(config), clock_(config.clock), low_(kLowMemorySize, 0) {
    if (current_ != nullptr) {
        std::fprintf(stderr, "pc: a second machine was created while one exists\n");
        std::abort();
    }
    current_ = this;
    for (int n = 0; n < 256; ++n) vectors_[n] = biosHandler(static_cast<uint8_t>(n));
    keyboard_ = std::make_unique<Keyboard>(*this);
    mouse_ = std::make_unique<Mouse>(*this);
    gamePort_ = std::make_unique<GamePort>(*this);
    vga_ = std::make_unique<Vga>(*this);
    dos_ = std::make_unique<Dos>(*this);
    cdex_ = std::make_unique<CdExtension>(*this);
    audio_ = std::make_unique<AudioOut>();
    kalix_ = std::make_unique<KalixEngine>(*this);
}

// Devices are destroyed in the reverse order of their construction, before current_ is cleared.
Machine::~Machine() {
    kalix_.reset();
    audio_.reset();
    cdex_.reset();
    dos_.reset();
    vga_.reset();
    gamePort_.reset();
    mouse_.reset();
    keyboard_.reset();
    if (current_ == this) current_ = nullptr;
}

void Machine::noMachine() {
    std::fprintf(stderr, "pc: a PC call was made with no machine\n");
    std::abort();
}

// ------------------------------------------------------------------ process

int Machine::run(const std::function<int()>& program) {
    // running_ is saved and restored so that nested runs work. A pending stop is dropped only when
    // the outermost run ends; ProgramExit from an inner level only ends that level.
    bool wasRunning = running_;
    running_ = true;
    try {
        exitCode_ = program();
    } catch (const ProgramExit& e) {
        exitCode_ = e.code;
    }
    exited_ = true;
    running_ = wasRunning;
    if (!running_) stopPending_ = false;
    return exitCode_;
}

int Machine::runDosMain(DosEntry entry, const std::string& programPath, const std::vector<std::string>& args) {
    // storage owns the strings for the whole call, so the argv pointers stay valid. argv[0] is the
    // program path and a null pointer ends the list, as a C main expects.
    std::vector<std::string> storage;
    storage.push_back(programPath);
    for (const std::string& a : args) storage.push_back(a);
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    return run([&] { return entry(static_cast<int>(storage.size()), argv.data()); });
}

void Machine::exitProgram(int code) {
    // Clears any pending stop, so the code thrown here is the one that reaches run.
    stopPending_ = false;
    throw ProgramExit{code};
}

// Keeps everything written in stdout_ as well as drawing it on screen. Host echo is flushed on
// every call.
void Machine::writeStdout(const char* data, size_t n) {
    stdout_.append(data, n);
    vga_->writeText(data, n);
    if (config_.echoStdout) {
        std::fwrite(data, 1, n, stdout);
        std::fflush(stdout);
    }
}

void Machine::registerProgram(const std::string& name, ChildProgram program) {
    // runChild looks names up through the same dosUpper, so keys match whatever case they are
    // registered in.
    programs_[dosUpper(name)] = std::move(program);
}

// The logged line is the path followed by each argument after a space; a null argument is logged
// as empty.
void Machine::logSpawn(const std::string& path, int argc, const char* const* argv) {
    std::string log = path;
    for (int i = 0; i < argc; ++i) log += std::string(" ") + (argv[i] ? argv[i] : "");
    spawnLog.push_back(log);
}

// Logged before lookup, so spawns that fail with -1 are logged too.
int Machine::spawn(const char* path, int argc, const char* const* argv) {
    std::string p = path ? path : "";
    logSpawn(p, argc, argv);
    return runChild(p, argc, argv);
}

// A name with no \, / or : is tried as given first, then in each folder of searchPath. For
// searchPath "C:\BIN;;D:\" and the name X.EXE the candidates are X.EXE, C:\BIN\X.EXE and D:\X.EXE.
// The empty entry is skipped. The first candidate that exists and is not a directory runs.
int Machine::spawnSearch(const char* name, int argc, const char* const* argv) {
    const std::string n = name ? name : "";
    logSpawn(n, argc, argv);
    if (n.empty()) return -1;
    std::vector<std::string> candidates{n};
    if (n.find_first_of("\\/:") == std::string::npos) {
        size_t start = 0;
        while (start <= searchPath.size()) {
            size_t end = searchPath.find(';', start);
            if (end == std::string::npos) end = searchPath.size();
            std::string folder = searchPath.substr(start, end - start);
            start = end + 1;
            if (folder.empty()) continue;
            if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
            candidates.push_back(folder + n);
        }
    }
    for (const std::string& candidate : candidates) {
        uint8_t attributes = 0;
        if (dirGetAttributes(*dos_, candidate.c_str(), attributes) == 0 && (attributes & A_SUBDIR) == 0)
            return runChild(candidate, argc, argv);
    }
    return -1;
}

// Matches on the base name without folder or extension: "C:\GAMES\PLAY.EXE" looks up "PLAY". A
// ProgramExit in the child returns its code to the caller and does not end the parent.
int Machine::runChild(const std::string& p, int argc, const char* const* argv) {
    size_t slash = p.find_last_of("\\/:");
    std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    size_t dot = base.find('.');
    if (dot != std::string::npos) base = base.substr(0, dot);
    auto it = programs_.find(dosUpper(base));
    if (it == programs_.end()) return -1;
    try {
        return it->second(argc, argv);
    } catch (const ProgramExit& e) {
        return e.code;
    }
}

// ------------------------------------------------------------------ time and interrupts

void Machine::setScript(Script script) {
    script_ = std::move(script);
    scriptPos_ = 0;
}

void Machine::stopAfterTicks(uint64_t ticks, int code) {
    stopTicks_ = ticks;
    stopCode_ = code;
}

void Machine::requestStop(int code) {
    stopPending_ = true;
    stopCode_ = code;
}

void Machine::setMouseSteers(bool on) {
    mouseSteers_ = on;
    if (backend_ != nullptr) backend_->mouseSteers(*this, on);
}

// Gives the earliest of the next timer tick, the next script event, the next key repeat and the
// display's next event; idle waits until this time.
int64_t Machine::nextEventTime() const {
    int64_t t = pit.nextTickTime();
    if (scriptPos_ < script_.events.size()) t = std::min(t, script_.events[scriptPos_].time);
    t = std::min(t, keyboard_->nextEvent());
    t = std::min(t, vga_->nextEvent());
    return t;
}

void Machine::applyScriptEvents() {
    int64_t t = clock_.now();
    // Applies every event that is due, in list order, including several events with the same time.
    while (scriptPos_ < script_.events.size() && script_.events[scriptPos_].time <= t) {
        const ScriptEvent& ev = script_.events[scriptPos_++];
        applyScriptEvent(ev);
    }
}

void Machine::applyScriptEvent(const ScriptEvent& ev) {
    switch (ev.kind) {
    case ScriptKind::KeyDown:
    case ScriptKind::KeyUp:
    case ScriptKind::KeyPress:
    case ScriptKind::Type:
        keyboard_->scriptEvent(ev);
        break;
    case ScriptKind::MouseMove:
    case ScriptKind::MouseDown:
    case ScriptKind::MouseUp:
    case ScriptKind::MouseAt:
        mouse_->scriptEvent(ev);
        break;
    case ScriptKind::StickPos:
    case ScriptKind::StickDown:
    case ScriptKind::StickUp:
    case ScriptKind::StickPresent:
    case ScriptKind::StickAbsent:
        gamePort_->scriptEvent(ev);
        break;
    case ScriptKind::MediumOut:
    case ScriptKind::MediumIn:
        // a holds the drive letter; the event kind decides whether the medium goes in or out.
        dos_->setMedium(static_cast<char>(ev.a), ev.kind == ScriptKind::MediumIn);
        break;
    case ScriptKind::Fail:
        dos_->failNth(static_cast<char>(ev.a), static_cast<DosFault>(ev.b), static_cast<uint32_t>(ev.c), ev.crash);
        break;
    case ScriptKind::Capture:
        if (onScriptEvent) onScriptEvent(ev);
        break;
    case ScriptKind::Stop:
        requestStop(ev.a);
        break;
    }
}

// Host input is pumped only with a real clock. A timer request is raised for each due tick before
// the handlers can run.
void Machine::catchUp() {
    if (backend_ != nullptr && clock_.kind() == ClockKind::Real) backend_->pump(*this);
    const int64_t t = clock_.now();
    for (uint32_t n = pit.takeDueTicks(t); n > 0; --n) pic.raise(0);
    keyboard_->update(t);
    // The display moves on only at the start of a frame: before the next
    // one, its update would find nothing to do.
    if (t >= nextFrame_) {
        vga_->update(t);
        // The next frame starts after the frame that t falls in.
        nextFrame_ = Vga::frameStart(Vga::frameOf(t) + 1);
    }
    if (scriptPos_ < script_.events.size() && script_.events[scriptPos_].time <= t) applyScriptEvents();
    if (iflag_) deliverDue();
    // The stop stays pending until the outermost program has ended, so that
    // a child program ending on it does not swallow it. While the stop is
    // already unwinding the program (a destructor closing a file on the way
    // out), it is not thrown a second time.
    if (stopPending_ && running_ && std::uncaught_exceptions() == 0) throw ProgramExit{stopCode_};
}

// Waits until the earliest pending event. waitKey calls this in a loop until a key reaches the
// queue.
void Machine::idle() {
    enter();
    clock_.waitUntil(nextEventTime());
    enter();
}

// Like STI: requests that are already pending are delivered at once.
void Machine::enable() {
    iflag_ = true;
    deliverDue();
}

// deliver clears iflag_ while a handler runs and sets it again afterwards. A request raised inside
// a handler therefore waits and is picked up by a later pass of this loop.
void Machine::deliverDue() {
    while (iflag_) {
        int irq = pic.next();
        if (irq < 0) break;
        deliver(irq);
    }
}

// With stopAfterTicks(18, 0), the 18th timer interrupt requests a stop, and the next catchUp
// throws it. The keyboard byte is latched before the handler runs, so the handler's read of port
// 60h sees it. IRQ n uses vector 8+n.
void Machine::deliver(int irq) {
    pic.acknowledge(irq);
    if (irq == 0) {
        ++counters.timerInterrupts;
        if (stopTicks_ != 0 && counters.timerInterrupts >= stopTicks_) requestStop(stopCode_);
    } else if (irq == 1) {
        ++counters.keyboardInterrupts;
        keyboard_->beforeInterrupt();
    }
    vga_->interrupted();
    Handler h = vectors_[8 + irq];
    // The flag is set again when the handler returns, also when the program
    // ends inside it.
    struct FlagBack {
        bool& flag;
        ~FlagBack() { flag = true; }
    } flagBack{iflag_};
    iflag_ = false;
    Regs regs;
    if (h != nullptr) {
        h(regs);
    } else {
        pic.endOfInterrupt();
    }
}

// ------------------------------------------------------------------ ports

uint8_t Machine::inp(uint16_t port) {
    // In port 61h, bit 4 toggles every 15000 clock units. At t = 20000, 20000/15000 = 1, so the
    // bit is set.
    ++counters.portReads;
    int64_t t = clock_.now();
    switch (port) {
    case 0x20: return pic.inService;
    case 0x21: return pic.mask;
    case 0x40: case 0x41: case 0x42: case 0x43: return pit.read(port, t);
    case 0x60: case 0x64: return keyboard_->inp(port);
    case 0x61: {
        // Bits 0..3 read back as written; the output of counter 2 (bit 5) is
        // not modelled and reads 0.
        uint8_t v = static_cast<uint8_t>(portB & 0x0F);
        // Bit 4 toggles with the memory refresh, about every 15 microseconds.
        if ((t / 15'000) & 1) v |= 0x10;
        return v;
    }
    case 0x201: return gamePort_->inp();
    default:
        if (port >= 0x3C0 && port <= 0x3DF) return vga_->inp(port);
        return 0xFF;
    }
}

// Only the non-specific EOI value 20h is acted on; other writes to port 20h are ignored. For port
// 61h, bit 0 gates counter 2.
void Machine::outp(uint16_t port, uint8_t value) {
    ++counters.portWrites;
    int64_t t = clock_.now();
    switch (port) {
    case 0x20:
        if (value == 0x20) {
            ++counters.eoi;
            pic.endOfInterrupt();
            // A request that waited for the line is taken right after the write.
            if (iflag_) deliverDue();
        }
        return;
    case 0x21: pic.mask = value; return;
    case 0x40: case 0x41: case 0x42: case 0x43: pit.write(port, value, t); return;
    case 0x60: case 0x64: keyboard_->outp(port, value); return;
    case 0x61:
        portB = value;
        pit.setGate2((value & 1) != 0, t);
        keyboard_->outp(port, value);
        return;
    case 0x201: gamePort_->outp(value); return;
    default:
        if (port >= 0x3C0 && port <= 0x3DF) vga_->outp(port, value);
        return;
    }
}

// ------------------------------------------------------------------ software interrupts

void Machine::int86(uint8_t n, Regs& regs) {
    // Numbers without a device of their own go through vectors_, which reaches a program's handler
    // or one of the defaults for 1Bh, 23h and 24h.
    switch (n) {
    case 0x10: vga_->int10(regs); return;
    case 0x16: keyboard_->int16(regs); return;
    case 0x21:
        if (regs.ah() == 0x08 || regs.ah() == 0x0B) {
            keyboard_->dosInput(regs);
        } else {
            dos_->int21(regs);
        }
        return;
    case 0x2F: cdex_->int2f(regs); return;
    case 0x31: dpmi(regs); return;
    case 0x33: mouse_->int33(regs); return;
    default: {
        Handler h = vectors_[n];
        if (h != nullptr) h(regs);
        return;
    }
    }
}

// Function 0300h copies the RealModeCall registers into a fresh Regs, runs interrupt BL and copies
// the registers back. ptr is ES*16+DI, so ES=9000h with DI=0010h gives 90010h. Carry is set when
// no structure is passed.
void Machine::dpmi(Regs& regs) {
    switch (regs.ax()) {
    case 0x0300: {  // simulate a real-mode interrupt
        auto* rmc = static_cast<RealModeCall*>(regs.ptr);
        if (rmc == nullptr) {
            regs.setCarry(true);
            return;
        }
        Regs r;
        r.eax = rmc->eax;
        r.ebx = rmc->ebx;
        r.ecx = rmc->ecx;
        r.edx = rmc->edx;
        r.esi = rmc->esi;
        r.edi = rmc->edi;
        r.ebp = rmc->ebp;
        r.ds = rmc->ds;
        r.es = rmc->es;
        r.flags = rmc->flags;
        // A real-mode buffer is addressed by ES:DI (the VBE calls).
        r.ptr = linear(static_cast<uint32_t>(rmc->es) * 16 + (rmc->edi & 0xFFFF), 1);
        int86(regs.bl(), r);
        rmc->eax = r.eax;
        rmc->ebx = r.ebx;
        rmc->ecx = r.ecx;
        rmc->edx = r.edx;
        rmc->esi = r.esi;
        rmc->edi = r.edi;
        rmc->ebp = r.ebp;
        rmc->ds = r.ds;
        rmc->es = r.es;
        rmc->flags = r.flags;
        regs.setCarry(false);
        return;
    }
    // On success, DX gets the same value as AX as the selector. On failure, BX gets the value DOS
    // function 48h left in BX.
    case 0x0100: {  // allocate DOS memory: BX paragraphs -> AX segment, DX selector
        Regs r;
        r.setAh(0x48);
        r.setBx(regs.bx());
        dos_->int21(r);
        regs.setCarry(r.carry());
        regs.setAx(r.ax());
        if (!r.carry()) regs.setDx(r.ax());
        else regs.setBx(r.bx());
        return;
    }
    // The selector in DX is passed in ES to DOS function 49h.
    case 0x0101: {  // free DOS memory: DX selector
        Regs r;
        r.setAh(0x49);
        r.es = regs.dx();
        dos_->int21(r);
        regs.setCarry(r.carry());
        return;
    }
    default:
        regs.setCarry(true);
        return;
    }
}

// ------------------------------------------------------------------ memory

uint8_t* Machine::linear(uint32_t address, uint32_t length) {
    // Written so that nothing overflows: address is checked first, then length against the room
    // left. An address of kLowMemorySize with length 0 passes and gives the pointer one past the
    // end.
    if (address > kLowMemorySize || length > kLowMemorySize - address) return nullptr;
    return low_.data() + address;
}

}  // namespace pc
