// flyrun [MISSION] [/320] [/TRAIN[:LEVEL]] [/FILM[:NAME]]
//
// A development program, not part of the game: it starts a mission flight
// the way the game's front end will, before the front end exists. It runs
// on the stand-in PC with the usual host options (see pc/hostopts.h), from
// the data directory (--cwd=C:\QENDEMO on the demo data set):
//
//   flyrun --drive=C:build/demo/c --drive=D:build/demo/d:cd --cwd='C:\QENDEMO'
//
// It finds the install directory and the CD, starts the sound engine and the
// library as the game does (tools/lib/flyhost.h), prepares the flight
// (display mode, mission name, arrival cut-scenes allowed) and calls
// RunMissionFlight(0) in the silent sound mode, as the game driver will.
// MISSION is the base name of a mission in MISSION\ (DEMO by default); /320
// flies in 320x200, otherwise in 640x480 when the card allows it; /TRAIN
// flies the mission as the training course (TRAIN is the demo's course) in
// the first craft type from level LEVEL (1 to 99, 1 by default); /FILM
// plays the film NAME.CLP of the install directory (FILM1 by default) in the
// film viewer instead, as the film screen of the front end will: in 320x200,
// the screen the viewer is laid out for, which the front end sets for it
// whatever the flight's mode. After the flight it prints the outcome
// ("mission state N") and the hash of the flight's state at its end ("state
// hash H", tools/lib/flighthash.h), and stops the library and the engine
// again.
//
// The craft is flown with the mouse or a stick (the second button held
// rolls, a short press targets what is in the sights, the first fires) and
// the cockpit keys, among them: + - [ ] \ Backspace throttle, arrows roll,
// t y r e u targets, Alt+1 the target in the sights, z target view, / or F3
// outside view, * chase camera, . second forward view, 1-9 and 0 look
// around, F1 back to the cockpit, w x weapon groups and fire modes, s shield
// balance, ' ; energy, F8-F10 power, i target marker, p pause, Alt+T frame
// skip, Alt+D detail, Alt+B brightness, Alt+O screenshot, Alt+M Alt+S sound,
// h hyperspace, q (then Space) leaves the battle, Alt+E ejects (then h ends
// the watch of the wreck); the information pages: g goals, m tactical map,
// l message log, d damage control, Z wingman orders, k the key list, Esc
// options (Left and Right page between them). A mission that ends shows its
// goals page until Enter, Space or Esc.
//
// In the film viewer: p plays and pauses, a fast mode, r rewinds, C c the
// followed object, O o the tracked object, t tracking on and off, f the
// free camera (the first button moves forward, the second back, the stick
// turns), s takes the controls and flies on live, e l Esc leave.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "game/flight/filmplay.h"
#include "game/flight/flightglobals.h"
#include "game/flight/missionflight.h"
#include "game/render/vesa.h"
#include "pc/pc.h"
#include "tools/lib/flighthash.h"
#include "tools/lib/flyhost.h"

namespace {

struct FlyOptions {
    std::string mission = "DEMO";
    uint16_t mode = kFlightMode640;
    uint8_t trainingCraft = 0;
    uint8_t trainingLevel = 0;
    bool film = false;
    std::string filmName = "FILM1";
};

constexpr uint8_t kTrainingCraftCode = 1;

bool ParseArguments(int argc, char* argv[], FlyOptions& options) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        for (char& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (a == "/320") {
            options.mode = kFlightMode320;
        } else if (a == "/TRAIN" || a.rfind("/TRAIN:", 0) == 0) {
            int level = 1;
            if (a.size() > 7) {
                const std::string digits = a.substr(7);
                if (digits.empty() || digits.size() > 2 ||
                    !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                    pc::printf("flyrun: the level of /TRAIN: is 1 to 99\n");
                    return false;
                }
                level = std::stoi(digits);
            }
            if (level < 1) {
                pc::printf("flyrun: the level of /TRAIN: is 1 to 99\n");
                return false;
            }
            options.trainingCraft = kTrainingCraftCode;
            options.trainingLevel = static_cast<uint8_t>(level);
        } else if (a == "/FILM" || a.rfind("/FILM:", 0) == 0) {
            options.film = true;
            if (a.size() > 6) options.filmName = a.substr(6);
            if (options.filmName.empty() || options.filmName.size() >= kFilmNameSize ||
                options.filmName.find_first_of(".\\/:") != std::string::npos) {
                pc::printf("flyrun: the name of /FILM: is a plain name of 1 to 8 characters\n");
                return false;
            }
        } else if (!a.empty() && a[0] != '/') {
            options.mission = a;
        } else {
            pc::printf("flyrun: unknown argument %s\n", argv[i]);
            return false;
        }
    }
    return true;
}

}  // namespace

int dosMain(int argc, char* argv[]) {
    FlyOptions options;
    if (!ParseArguments(argc, argv, options)) return 1;

    if (!tools::PrepareFlight(options.mode, options.mission, options.trainingCraft, options.trainingLevel)) {
        pc::printf("flyrun: mission name too long\n");
        return 1;
    }
    XMemPools pools;
    if (!tools::StartFlightProgram(pools)) {
        pc::printf("flyrun: no install directory (qendemo.cd) found\n");
        return 2;
    }
    if (options.film) {
        std::strcpy(FilmName, options.filmName.c_str());
        FlightDisplay.requestedMode = kFlightMode320;
        tools::PlayFilmInViewer();
    } else {
        tools::FlyPreparedMission();
    }
    const uint64_t hash = tools::FlightStateHash();
    tools::StopFlightProgram(pools);
    pc::printf("mission state %u\n", unsigned{MissionState});
    pc::printf("state hash %08x%08x\n", unsigned(hash >> 32), unsigned(hash & 0xFFFFFFFF));
    return 0;
}
