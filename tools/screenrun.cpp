// screenrun [ID] [/320] [/REGISTER] [/RESOURCES]
//
// A development program, not part of the game: it enters a screen of the
// game that no state of this edition reaches. It runs on the stand-in PC
// with the usual host options (see pc/hostopts.h), on the demo data set as
// the game runs (scripts/run-screen, make screen SCREEN=ID):
//
//   screenrun --drive=C:build/demo/c --drive=D:build/demo/d:cd --cwd='C:\QENDEMO' 121
//
// It reads its arguments as the game does ("/320": the flight's 320 x 200
// display), without asking for the launcher's token, and runs the game from
// the demo pilot's step: the opening is left out, the demo pilot is made,
// and the state ID (110, the main menu, by default) is entered instead of
// the main menu. With 110 the main menu waits for the player, so that its
// doors lead on. The game then goes on as it would from that state. At the
// end it prints "result N" (the game's result) and ends with N.
//
// "/REGISTER": the pilot registration screen takes the demo pilot's place;
// the pilot entered there goes on to the state ID.
//
// "/RESOURCES": Esc opens the resource memory dialog before the pilot's
// computer.
#include <cstdlib>
#include <cstring>

#include "game/front/driver.h"
#include "game/front/mainmenu.h"
#include "game/front/resdlg.h"
#include "game/front/screens.h"
#include "pc/pc.h"

namespace {

constexpr ScreenId kMainMenu = 110;
constexpr ScreenId kDemoPilot = 100;

// The state named by a plain decimal argument; 0 when it is not one or no
// screen runs for it.
ScreenId ParseScreenId(const char* text) {
    if (text[0] == 0 || std::strlen(text) > 4) return 0;
    int value = 0;
    for (const char* c = text; *c != 0; ++c) {
        if (*c < '0' || *c > '9') return 0;
        value = value * 10 + (*c - '0');
    }
    if (value == 0 || FindScreenEntry(static_cast<ScreenId>(value)) == nullptr) return 0;
    return static_cast<ScreenId>(value);
}

}  // namespace

int dosMain(int argc, char* argv[]) {
    ScreenId screen = kMainMenu;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) continue;
        if (std::strcmp(argv[i], "/RESOURCES") == 0) SetResourceDialogOnEscape(true);
        if (std::strcmp(argv[i], "/REGISTER") == 0) DevelopmentRegistration = 1;
        if (argv[i][0] == '/') continue;
        screen = ParseScreenId(argv[i]);
        if (screen == 0) {
            pc::printf("screenrun: %s is not a state the game runs\n", argv[i]);
            return 1;
        }
    }
    ReadGameArguments(argc, argv);
    DevelopmentScreen = screen;
    SetMainMenuTestSwitch(screen == kMainMenu);
    const int16_t result = RunGame(kDemoPilot, 1);
    pc::printf("result %d\n", result);
    return result;
}
