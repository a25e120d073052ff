// kxplay FILE... [--wav=OUT] [--demo] [--seconds=N]
//
// Plays music sequences ("KXSQ") and .voc sounds through the stand-in music
// engine, loaded from the demo's KALIX.EXE as the game loads it, on a
// stand-in PC whose timer calls the engine's service routine every second
// tick. With --wav the sound goes to a WAV file as fast as it can be made
// (no sound device needed); without it, to the sound device in real time.
// --demo plays the demo theme and, from its second marker on, a chime at
// each marker. It ends when nothing plays any more, or after N seconds
// (default 60).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pc/audio.h"
#include "pc/kalix/kalix.h"
#include "pc/kalix/kxbundle.h"
#include "pc/kalix/kxengine.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "tools/lib/demo_sound.h"
#include "tools/lib/hostfile.h"
#include "tools/lib/lxmodule.h"
#ifdef PC_HAVE_SDL
#include "pc/sdl/sdlaudio.h"
#endif

namespace {

// Handles start at 1; DataOf and SizeOf answer 0 for handle 0 or any handle beyond the list.
std::vector<std::vector<uint8_t>> g_sounds;  // handle k + 1 is g_sounds[k]
// Filled by LoadEngine and passed by address to KX_OP_INITIALIZE; Timer reads its service slot,
// and the timer is hooked only after initialize has succeeded.
pc::KxInitRecord g_record{};
pc::KxEntry g_entry = nullptr;
// Counts timer ticks: Timer serves the engine on even counts (2, 4, 6...) and OnMarker derives a
// pan from it.
uint32_t g_ticks = 0;
// 0 without --demo; with --demo it is 2, because the theme is pushed first and takes handle 1.
intptr_t g_chime = 0;

// Registered in the record so the engine can fetch a sound's bytes by handle; the pointers stay
// valid because g_sounds is no longer changed once the machine runs.
intptr_t DataOf(intptr_t h) {
    return h >= 1 && static_cast<size_t>(h) <= g_sounds.size() ? reinterpret_cast<intptr_t>(g_sounds[h - 1].data()) : 0;
}
intptr_t SizeOf(intptr_t h) {
    return h >= 1 && static_cast<size_t>(h) <= g_sounds.size() ? static_cast<intptr_t>(g_sounds[h - 1].size()) : 0;
}

// g_entry must already be bound by LoadEngine; the arguments go out as a pointer and a count.
intptr_t Call(int32_t op, std::vector<intptr_t> args) {
    return g_entry(op, args.data(), static_cast<int32_t>(args.size()));
}

void Timer(pc::Regs&) {
    if (++g_ticks % 2 == 0) reinterpret_cast<pc::KxServiceRoutine>(g_record.slot[pc::KX_SLOT_SERVICE])();
    pc::outp(0x20, 0x20);
}

// At every marker of the theme from the second on: the chime, panned by the
// marker's type, and the trigger again.
void OnMarker(intptr_t type) {
    Call(pc::KX_OP_START_SOUND, {g_chime, 10});
    // A marker of type 2 pans to 64; any other gets 20 + ticks % 88, so 20 to 107: at tick 1000
    // that is 20 + 32 = 52.
    Call(pc::KX_OP_SET_PARAM, {g_chime, pc::KX_PARAM_PAN, type == 2 ? 64 : 20 + static_cast<intptr_t>(g_ticks % 88)});
    Call(pc::KX_OP_SET_TRIGGER, {1, 0, pc::KxRoutineAction(OnMarker)});
}

// The record stores the addresses of these images and name buffers, so main keeps this alive while
// the machine runs.
struct Loaded {
    tools::LxImage engine, music, digital;
    uint8_t musicEntry[46] = {}, digitalEntry[46] = {};
};

// Reads the bundle from the demo executable, loads three modules from it, fills the record's slots
// and binds the entry point. It stops at the first failure, with error set.
bool LoadEngine(Loaded& l, std::string& error) {
    std::vector<uint8_t> exe = tools::DemoKalixExe();
    pc::KxBundleInfo info;
    if (!pc::kxReadBundle(exe, info, error)) return false;
    // Copies out the first bundle item with a matching name and loads it as a module.
    auto load = [&](const char* name, tools::LxImage& image) {
        for (const pc::KxBundleItem& item : info.items) {
            if (item.name != name) continue;
            std::vector<uint8_t> module(exe.begin() + static_cast<long>(item.offset),
                                        exe.begin() + static_cast<long>(item.offset + item.size));
            return tools::LxLoad(module, image, error);
        }
        error = std::string(name) + " is not in the bundle";
        return false;
    };
    if (!load("kalix.eng", l.engine) || !load("music.drv", l.music) || !load("digital.drv", l.digital)) return false;
    // The name buffers start zeroed, so each name is followed by zero bytes up to 46.
    std::strcpy(reinterpret_cast<char*>(l.musicEntry), "music.drv");
    std::strcpy(reinterpret_cast<char*>(l.digitalEntry), "digital.drv");
    g_record.slot[pc::KX_SLOT_SOUND_DATA] = reinterpret_cast<intptr_t>(&DataOf);
    g_record.slot[pc::KX_SLOT_SOUND_SIZE] = reinterpret_cast<intptr_t>(&SizeOf);
    g_record.slot[pc::KX_SLOT_PERIOD] = 8060;
    g_record.slot[pc::KX_SLOT_ENGINE] = reinterpret_cast<intptr_t>(l.engine.address());
    g_record.slot[pc::KX_SLOT_DRIVER1] = reinterpret_cast<intptr_t>(l.music.address());
    g_record.slot[pc::KX_SLOT_DRIVER2] = reinterpret_cast<intptr_t>(l.digital.address());
    g_record.slot[pc::KX_SLOT_DRIVER1_ENTRY] = reinterpret_cast<intptr_t>(l.musicEntry);
    g_record.slot[pc::KX_SLOT_DRIVER2_ENTRY] = reinterpret_cast<intptr_t>(l.digitalEntry);
    g_entry = pc::kalixBind(l.engine.address());
    if (g_entry == nullptr) {
        error = "the engine module does not bind";
        return false;
    }
    return true;
}

// The chime handle is polled too, so a demo run continues while a chime still sounds.
bool AnyPlaying() {
    for (size_t h = 1; h <= g_sounds.size(); ++h)
        if (Call(pc::KX_OP_GET_PARAM, {static_cast<intptr_t>(h), pc::KX_PARAM_PLAYING}) > 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string wav;
    bool demo = false;
    double seconds = 60;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // "--wav=" with no file name fails this test and falls to the usage error below.
        if (a.rfind("--wav=", 0) == 0 && a.size() > 6) {
            wav = a.substr(6);
        } else if (a == "--demo") {
            demo = true;
        } else if (a.rfind("--seconds=", 0) == 0) {
            // Text that is not a number gives 0, so the play loop ends at once and only the
            // half-second tail runs.
            seconds = std::atof(a.c_str() + 10);
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "usage: kxplay FILE... [--wav=OUT] [--demo] [--seconds=N]\n");
            return 2;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty() && !demo) {
        std::fprintf(stderr, "usage: kxplay FILE... [--wav=OUT] [--demo] [--seconds=N]\n");
        return 2;
    }
    std::string error;
    // The demo sounds go in before the files, so files take handles from 3 on.
    if (demo) {
        g_sounds.push_back(tools::DemoThemeSequence());
        g_sounds.push_back(tools::DemoChimeVoc());
        g_chime = 2;
    }
    for (const std::string& f : files) {
        std::vector<uint8_t> bytes;
        if (!tools::ReadHostFile(f, bytes, error)) {
            std::fprintf(stderr, "kxplay: %s\n", error.c_str());
            return 1;
        }
        g_sounds.push_back(std::move(bytes));
    }

    pc::MachineConfig config;
    // A virtual clock lets a WAV capture run as fast as it can be computed; the sound device needs
    // real time.
    config.clock = wav.empty() ? pc::ClockKind::Real : pc::ClockKind::Virtual;
    config.echoStdout = false;
    pc::Machine machine(config);
    if (!wav.empty()) {
        if (!machine.audio().startCapture(wav, error)) {
            std::fprintf(stderr, "kxplay: %s\n", error.c_str());
            return 1;
        }
    } else {
#ifdef PC_HAVE_SDL
        machine.audio().setDevice(pc::openSdlAudio(machine.audio().ring(), error));
#else
        error = "built without a sound device";
#endif
        if (!machine.audio().hasDevice()) {
            std::fprintf(stderr, "kxplay: no sound device (%s); use --wav=OUT\n", error.c_str());
            return 1;
        }
    }
    Loaded loaded;
    if (!LoadEngine(loaded, error)) {
        std::fprintf(stderr, "kxplay: %s\n", error.c_str());
        return 1;
    }
    // The lambda runs on the machine, and its return value becomes the exit code.
    int code = machine.run([&] {
        if (Call(pc::KX_OP_INITIALIZE, {reinterpret_cast<intptr_t>(&g_record)}) != 0) {
            std::fprintf(stderr, "kxplay: the engine refused its drivers\n");
            return 1;
        }
        // A sound that does not start is only reported; the others still play.
        for (size_t h = 1; h <= g_sounds.size(); ++h) {
            if (demo && static_cast<intptr_t>(h) == g_chime) continue;
            intptr_t r = Call(pc::KX_OP_START_SOUND, {static_cast<intptr_t>(h), 0});
            if (r != 0) std::fprintf(stderr, "kxplay: sound %zu does not start (%ld)\n", h, static_cast<long>(r));
        }
        if (demo) Call(pc::KX_OP_SET_TRIGGER, {1, 2, pc::KxRoutineAction(OnMarker)});
        // The divisor is sent low byte first, then high byte: 4773 & 0xFF is 165 and 4773 >> 8 is
        // 18.
        pc::outp(0x43, 0x36);
        pc::outp(0x40, 4773 & 0xFF);
        pc::outp(0x40, 4773 >> 8);
        pc::setVector(0x08, Timer);
        int64_t end = pc::nowNanos() + static_cast<int64_t>(seconds * 1e9);
        while (AnyPlaying() && pc::nowNanos() < end) pc::idle();
        // Let the last notes ring and the device play what it holds.
        int64_t tail = pc::nowNanos() + 500'000'000;
        while (pc::nowNanos() < tail) pc::idle();
        Call(pc::KX_OP_TERMINATE, {});
        return 0;
    });
    pc::AudioOut& out = machine.audio();
    // The seconds are frames divided by 44100.
    std::printf("kxplay: %.2f s of sound, %llu service calls", out.framesWritten / 44100.0,
                static_cast<unsigned long long>(machine.kalix().serviceCalls()));
    if (out.hasDevice())
        std::printf(", %llu frames of underrun, %llu dropped", static_cast<unsigned long long>(out.ring().underrunFrames()),
                    static_cast<unsigned long long>(out.ring().droppedFrames()));
    std::printf("\n");
    out.setDevice(nullptr);
    // If the capture cannot be completed, the exit code is 1 even when the run returned 0.
    if (!out.stopCapture()) {
        std::fprintf(stderr, "kxplay: %s was not completed\n", wav.c_str());
        return 1;
    }
    return code;
}
