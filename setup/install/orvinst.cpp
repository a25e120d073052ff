// orvinst, the installer: the program's entry reads the command line and
// runs the installer.
//
// Only arguments that begin with "/" are looked at: "/norun" (no play
// prompt), "/320" (the 320 x 200 display) and the launcher's token, each
// compared exactly and case-sensitively; anything else is ignored. Without
// the token the installer refuses to run and ends with 0. When its memory
// pools cannot be set up it prints its memory advice and ends with 2.
#include <cstring>

#include "pc/pc.h"
#include "setup/install/instmain.h"

int dosMain(int argc, char* argv[]) {
    NoRunFlag = 0;
    bool token = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr || argument[0] != '/') continue;
        if (std::strcmp(argument, kNoRunOption) == 0) NoRunFlag = 1;
        if (std::strcmp(argument, kLowResOption) == 0) {
            DisplayWidth = 320;
            DisplayHeight = 200;
        }
        if (std::strcmp(argument, kInstallerToken) == 0) token = true;
    }
    if (!token) {
        pc::printf("You must run INSTALL.EXE for the installation program.\n");
        return 0;
    }
    const int16_t result = RunInstaller(INST_STATE_MENU);
    if (result == INST_RESULT_NO_MEMORY) {
        pc::printf("You do not have enough memory to run Vornax CD installation program.\n");
        pc::printf("Vornax CD installation program requires 8 megs of memory to run\n");
        pc::printf("properly.  If you have 8 megs of memory and still get this message, please\n");
        pc::printf("check that SMARTDRV.EXE is not loaded, since in its default configuration,\n");
        pc::printf("SMARTDRV.EXE takes up 2 megs of memory.\n");
    }
    return result;
}
