// orvik, the game: the program's entry reads the command line and runs the
// game from its first state.
//
// Only arguments that begin with "/" are looked at: "/320" (the flight's
// 320 x 200 display, until foption.cfg says otherwise) and the launcher's
// token (kLauncherToken), each compared exactly; anything else is ignored.
// Without the token the game clears the screen, says how it is started and
// ends with 0. Otherwise the exit code is the game's result: 1 for a normal
// end; 2, 3 and 4 for a start-up that failed, after a message.
#include "game/front/driver.h"
#include "pc/pc.h"

namespace {

// What is printed after "ERROR #n:  " for each failed start-up.
const char* const kNoInstallLines[] = {
    "Some files may be missing or damaged.  Please reinstall the program\n",
    "by running the install program on the cd-rom.\n",
    nullptr,
};
const char* const kNoCdLines[] = {
    "You must insert Vornax CD into your cd-rom drive.\n",
    "If the CD is already in the drive and you still get this\n",
    "error, then check to make sure that your cd-rom drivers are\n",
    "loaded.  You can do this by trying to change to drive letter\n",
    "of your cd-rom drive (D: for most people.)  If you get an\n",
    "error message when trying to change drives, then your drivers\n",
    "are not loaded.  You must consult your computer's manuals for\n",
    "details on how to load your cd-rom drivers.\n",
    nullptr,
};
const char* const kNoMemoryLines[] = {
    "You do not have enough memory to run Vornax CD.  Vornax CD\n",
    "requires 8 megs of memory to run properly.\n",
    "If you have 8 megs of memory and still get this message, please\n",
    "check that SMARTDRV.EXE is not loaded, since in its default configuration,\n",
    "SMARTDRV.EXE takes up 2 megs of memory.\n",
    nullptr,
};

const char* const* ErrorLines(int16_t code) {
    switch (code) {
        case GAME_NO_INSTALL: return kNoInstallLines;
        case GAME_NO_CD: return kNoCdLines;
        case GAME_NO_MEMORY: return kNoMemoryLines;
        default: return nullptr;
    }
}

}  // namespace

int dosMain(int argc, char* argv[]) {
    if (!ReadGameArguments(argc, argv)) {
        pc::system("cls");
        pc::printf("You must run QEN.EXE for the game.\n");
        return 0;
    }
    const int16_t result = RunGame(kFirstState, 1);
    if (result <= GAME_ENDED) return result;
    pc::printf("ERROR #%d:  ", result);
    if (const char* const* lines = ErrorLines(result); lines != nullptr)
        for (; *lines != nullptr; ++lines) pc::printf("%s", *lines);
    return result;
}
