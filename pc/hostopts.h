// Host options: how the stand-in PC is set up for a run (back end, clock,
// drive roots, script, captures, window scale). They are separate from the
// program's own DOS command line, which the program receives as it stands.
//
// Arguments that begin with "--" are host options; a lone "--" ends them,
// and every other argument belongs to the DOS command line.
//
//   --backend=window|headless   window (the default): an SDL2 window on the
//                               real clock; headless: no display, virtual
//                               clock. When no window can be opened the
//                               program is not started: the host says why
//                               and ends with kNoWindowExitCode
//   --clock=real|virtual        overrides the back end's clock
//   --drive=X:PATH              drive X: is the host folder PATH (hard disk)
//   --drive=X:PATH:cd           drive X: is a CD (read-only) at PATH
//   --cwd=X:\DIR                the current drive and directory at start
//   --script=FILE               timed input events (see pc/script.h)
//   --stop-ticks=N              end the program after N timer interrupts
//   --capture-dir=DIR           where "capture <name>" script events write
//                               <name>.png (a line "capture <name> <hash>" goes
//                               to standard error)
//   --capture-at-exit=FILE.png  capture the screen when the program ends
//   --scale=N                   window: integer scale (0: fit the window)
//   --fullscreen                window: start in full screen
//   --fast-cd                   CD drives answer as fast as a hard disk
//   --quiet                     don't echo the program's standard output
//   --audio=none|sdl            where the music engine's sound goes: none, or
//                               the sound device through SDL2 (SDL_AUDIODRIVER
//                               is honoured: dummy or disk need no sound card);
//                               the window back end plays it, headless not
//   --audio-capture=FILE.wav    also write the sound to a WAV file
//   --sound-trace               the music engine's operations, service calls
//                               and debug texts on standard error
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/clock.h"

namespace pc {

// The exit code of a run that asked for a window and got none (no display,
// or one that cannot be reached): the program was not started. The run
// scripts (scripts/run-program, run-installer, run-screen) then run it
// headless.
constexpr int kNoWindowExitCode = 69;

struct DriveOption {
    char letter = 'C';
    std::string hostPath;
    bool cd = false;
};

enum class AudioChoice { Default, None, Sdl };

struct HostOptions {
    bool window = true;
    bool clockGiven = false;
    ClockKind clock = ClockKind::Real;
    std::vector<DriveOption> drives;
    std::string cwd;
    std::string scriptPath;
    uint64_t stopTicks = 0;
    std::string captureDir;
    std::string captureAtExit;
    int scale = 0;
    bool fullscreen = false;
    bool fastCd = false;
    bool quiet = false;
    AudioChoice audio = AudioChoice::Default;
    std::string audioCapture;
    bool soundTrace = false;
    std::vector<std::string> dosArgs;
    // Whether the sound device is to be opened (the choice, or the back end's default).
    bool wantsSoundDevice() const { return audio == AudioChoice::Sdl || (audio == AudioChoice::Default && window); }
};

// Parses the host's command line (argv[0] excluded). On an error returns
// false with a message.
bool parseHostOptions(const std::vector<std::string>& args, HostOptions& options, std::string& error);
const char* hostOptionsUsage();

}  // namespace pc
