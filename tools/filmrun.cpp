// filmrun [HOST OPTIONS] [NAME] [/file=PQD] [/frames=N] [/once]
//
// A development program: starts the presentation library as the programs
// do and plays FILM NAME (default "demo") of a PQD file (default
// RESOURCE\TEST.PQD below the current directory) in the view main loop, in
// the window or headless (see the host options: --backend=window|headless,
// --drive, --cwd, --capture-at-exit ...). The film loops until Esc, or
// plays once with /once; /frames=N (1 to 1000000) ends after N view
// frames. Every call of the sound driver is printed ("sound 4 chime 0 0":
// operation, object, values). The film's last frame stays on the screen
// when the program ends, so that --capture-at-exit records it. Ends with 0,
// or 1 when an argument is wrong or the file or the film cannot be loaded.
//
//   build/release/tools/filmrun --drive=C:build/demo/c --cwd='C:\QENDEMO'
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xfilm.h"
#include "lib/present/xsndobj.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"
#include "pc/pc.h"
#include "tools/lib/presentstart.h"

namespace {

constexpr long kMostFrames = 1000000;

XMemPools pools{};
XFilm* film = nullptr;
long frameLimit = -1;
bool once = false;
int32_t framesRun = 0;

int32_t PrintSound(int16_t operation, XSoundObject* object, int16_t a, int16_t b) {
    char name[9] = {};
    if (object != nullptr) std::memcpy(name, object->name, 8);
    pc::printf("sound %d %s %d %d\n", operation, name, a, b);
    return 0;
}

// A count of 1 to kMostFrames in decimal digits; 0 for anything else.
long FrameCount(const std::string& digits) {
    if (digits.empty() || digits.size() > 7 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    const long n = std::strtol(digits.c_str(), nullptr, 10);
    return n <= kMostFrames ? n : 0;
}

void OnFrame(int32_t frame) {
    framesRun = frame + 1;
    if (frameLimit >= 0 && framesRun >= frameLimit) XLibSetResult(0);
    if (once && XFilmIsRunning(film) == 0) XLibSetResult(0);
}

}  // namespace

int dosMain(int argc, char* argv[]) {
    std::string name = "demo";
    std::string path = "RESOURCE\\TEST.PQD";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("/file=", 0) == 0) {
            path = a.substr(6);
        } else if (a.rfind("/frames=", 0) == 0) {
            frameLimit = FrameCount(a.substr(8));
            if (frameLimit == 0) {
                pc::printf("filmrun: /frames= takes a count of 1 to %ld\n", kMostFrames);
                return 1;
            }
        } else if (a == "/once") {
            once = true;
        } else if (!a.empty() && a[0] != '/') {
            name = a;
        } else {
            pc::printf("usage: filmrun [NAME] [/file=PQD] [/frames=N] [/once]\n");
            return 1;
        }
    }
    tools::StartPresentation(&pools, 0x400000, 0x13);
    XResFile* file = XResOpenFile(path.c_str());
    int code = 1;
    if (file == nullptr) {
        pc::printf("filmrun: cannot open %s\n", path.c_str());
    } else {
        XRect whole{};
        XCanvasGetRect(&whole);
        film = XFilmLoad(name.c_str(), &whole, 0, 0, 0);
        if (film == nullptr) {
            pc::printf("filmrun: no film %s in %s\n", name.c_str(), path.c_str());
        } else {
            if (!once) XFilmSetLoop(film);
            XSndObjSetDriver(PrintSound);
            XLibSetQuitValue(0);
            XViewEraseAllOff();
            XViewSetFrameHook(OnFrame);
            XViewAddRun();
            pc::printf("filmrun: %s played for %ld view frames\n", name.c_str(), static_cast<long>(framesRun));
            code = 0;
        }
        XResCloseFile(file);
    }
    XSndObjSetDriver(nullptr);
    tools::StopPresentationLeavingScreen(&pools);
    return code;
}
