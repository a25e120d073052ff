#include "game/front/driver.h"

#include "game/front/frontend.h"
#include "game/sound/gamesnd.h"
#include "pc/pc.h"

void FatalExit(const char* message) {
    StopFrontEnd(0);
    ShutdownSoundSystem();
    pc::printf("%s", message != nullptr ? message : "");
    pc::exit(0);
}
