// The host entry of every program: sets up the stand-in PC from the host
// options (see pc/hostopts.h), then runs the program's dosMain with its own
// DOS command line and returns its exit code to the host.
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pc/audio.h"
#include "pc/capture.h"
#include "pc/dos.h"
#include "pc/dospath.h"
#include "pc/headless/headless.h"
#include "pc/hostopts.h"
#include "pc/kalix/kxengine.h"
#include "pc/kalix/kxsetup.h"
#include "pc/machine.h"
#ifdef PC_HAVE_SDL
#include "pc/sdl/sdlaudio.h"
#include "pc/sdl/sdlbackend.h"
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define PC_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define PC_LEAK_CHECK 1
#endif
#endif

namespace {

std::string programDosName(const char* hostArgv0) {
    std::string base = hostArgv0 ? hostArgv0 : "PROGRAM";
    size_t slash = base.find_last_of('/');
    if (slash != std::string::npos) base = base.substr(slash + 1);
    if (base.size() > 8) base.resize(8);
    return pc::dosUpper(base) + ".EXE";
}

void capture(pc::Machine& machine, const std::string& hostPath, const std::string& name) {
    pc::Image image = pc::captureScreen(machine);
    if (!hostPath.empty() && !pc::writePng(hostPath, image))
        std::fprintf(stderr, "capture: cannot write %s\n", hostPath.c_str());
    std::fprintf(stderr, "capture %s %s\n", name.c_str(), pc::imageHash(image).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    pc::HostOptions options;
    std::string error;
    for (const std::string& a : args) {
        if (a == "--help") {
            std::fputs(pc::hostOptionsUsage(), stdout);
            return 0;
        }
    }
    if (!pc::parseHostOptions(args, options, error)) {
        std::fprintf(stderr, "%s\n%s", error.c_str(), pc::hostOptionsUsage());
        return 2;
    }

    pc::MachineConfig config;
    config.clock = options.clock;
    config.echoStdout = !options.quiet;
    pc::Machine machine(config);

    if (options.drives.empty()) options.drives.push_back({'C', ".", false});
    for (const pc::DriveOption& d : options.drives) {
        machine.dos().mount(d.letter, d.hostPath, d.cd ? pc::DriveKind::Cd : pc::DriveKind::HardDisk);
        if (d.cd && options.fastCd) machine.dos().setCdSpeed(d.letter, pc::Dos::kFastCd);
    }

    std::string programPath = "C:\\" + programDosName(argv[0]);
    if (!options.cwd.empty()) {
        unsigned drives = 0;
        unsigned drive = static_cast<unsigned>(std::toupper(static_cast<unsigned char>(options.cwd[0])) - 'A' + 1);
        machine.run([&] {
            pc::dosSetDrive(drive, &drives);
            if (pc::chdir(options.cwd.c_str()) != 0) {
                std::fprintf(stderr, "host: no directory %s\n", options.cwd.c_str());
                return 2;
            }
            return 0;
        });
        if (machine.exitCode() != 0) return 2;
        std::string dir = options.cwd;
        if (dir.back() != '\\') dir += '\\';
        programPath = dir + programDosName(argv[0]);
    }

    if (!options.scriptPath.empty()) {
        pc::Script script;
        if (!pc::loadScript(options.scriptPath, script, error)) {
            std::fprintf(stderr, "script %s: %s\n", options.scriptPath.c_str(), error.c_str());
            return 2;
        }
        machine.setScript(std::move(script));
    }
    if (options.stopTicks > 0) machine.stopAfterTicks(options.stopTicks);
    machine.onScriptEvent = [&](const pc::ScriptEvent& event) {
        if (event.kind != pc::ScriptKind::Capture) return;
        std::string path;
        if (!options.captureDir.empty()) path = options.captureDir + "/" + event.text + ".png";
        capture(machine, path, event.text);
    };

    // A window asked for and not given ends the run before the program
    // starts: the program would run unseen, waiting for a player who cannot
    // see it.
    std::unique_ptr<pc::Backend> backend;
    if (options.window) {
#ifdef PC_HAVE_SDL
        pc::SdlOptions sdl;
        sdl.scale = options.scale;
        sdl.fullscreen = options.fullscreen;
        sdl.title = programDosName(argv[0]);
        backend = pc::makeSdlBackend(machine, sdl, error);
#else
        error = "built without a window back end";
#endif
        if (!backend) {
            std::fprintf(stderr,
                         "host: no window could be opened: %s\n"
                         "host: %s was not started (exit code %d); --backend=headless runs it without a window\n",
                         error.c_str(), programDosName(argv[0]).c_str(), pc::kNoWindowExitCode);
            return pc::kNoWindowExitCode;
        }
    }
    if (!backend) backend = std::make_unique<pc::HeadlessBackend>();

    // The music engine's set-up program, which the installer starts.
    machine.registerProgram("kalix", pc::kalixSetupMain);
    machine.kalix().setTrace(false, options.soundTrace);
    if (!options.audioCapture.empty() && !machine.audio().startCapture(options.audioCapture, error)) {
        std::fprintf(stderr, "host: %s\n", error.c_str());
        return 2;
    }
    machine.setBackend(backend.get());
    if (options.wantsSoundDevice()) {
#ifdef PC_HAVE_SDL
        std::unique_ptr<pc::AudioDevice> device = pc::openSdlAudio(machine.audio().ring(), error);
        if (!device) std::fprintf(stderr, "host: no sound device (%s); running silent\n", error.c_str());
        machine.audio().setDevice(std::move(device));
#else
        std::fprintf(stderr, "host: built without a sound device; running silent\n");
#endif
    }

    int code = machine.runDosMain(dosMain, programPath, options.dosArgs);
    if (!options.captureAtExit.empty()) capture(machine, options.captureAtExit, "exit");
    // The sound stops; a window may go on showing the program's last words.
    machine.audio().setDevice(nullptr);
    backend->programEnded(machine);
    if (!machine.audio().stopCapture()) std::fprintf(stderr, "host: %s was not completed\n", options.audioCapture.c_str());
    machine.setBackend(nullptr);
#ifdef PC_LEAK_CHECK
    // With the window, the sanitizer build looks for leaks now, while the
    // system's libraries behind it are loaded: closing it unloads the GL
    // driver, and what the driver's own data held would then count as
    // lost, with no library left to name it by. (Without a window the check
    // comes at the exit, after everything is torn down.)
    if (options.window) __lsan_do_leak_check();
#endif
    return code;
}
