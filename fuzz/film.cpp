// Fuzz target: the library's FILM loader and player. The input is the data
// of a FILM resource beside the demo's test images, palettes and sounds; it
// is loaded with a block hook that resets the actor blocks, and a film that
// loads is played in the view's frame order (update, show with its
// transitions) for a few frames, then freed. A film that is refused must
// leave nothing allocated; no check may end the program, nothing may stay
// allocated, locked or open, and only version 4 may load.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/driver/fuzzdrive.h"
#include "fuzz/driver/fuzzpqd.h"
#include "fuzz/driver/seeds.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xres.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xactanim.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfade.h"
#include "lib/present/xfilm.h"
#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "lib/present/xsndobj.h"
#include "lib/present/xview.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "tools/lib/demo_present.h"
#include "tools/lib/demo_screenfilms.h"
#include "tools/lib/film.h"
#include "tools/lib/pqd.h"
#include "tools/lib/presentstart.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFinished = 123;
constexpr int32_t kFrames = 12;

void WriteContainer(const fs::path& path, const tools::PqdContainer& container) {
    std::string error;
    if (!tools::PqdWriteFile(path, container, tools::PqdForm::Directory, error)) std::abort();
}

int32_t Silent(int16_t, XSoundObject*, int16_t, int16_t) { return 0; }

struct Env {
    // Few status reads per retrace wait: batch transitions wait for many.
    FuzzDrive drive{"film", 200000};
    fs::path& root = drive.root;
    pc::Machine& machine = drive.machine;
    XMemPools pools{};

    Env() {
        tools::PqdContainer resources;
        tools::DemoAddTestCels(resources);
        tools::DemoAddTestPalettes(resources);
        tools::DemoAddTestFilms(resources);
        WriteContainer(root / "RES.PQD", resources);
        tools::StartPresentation(&pools, 0x400000, 0x13);
        XSndObjSetDriver(Silent);
        if (XResOpenFile("C:\\RES.PQD") == nullptr) std::abort();
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

int16_t ResetActors(XFilm* film, XFilmBlock* block) {
    if (block->kind == XFILM_KIND_ACTOR) XFilmResetActor(film, block, XFilmBlockStream(block));
    return 0;
}

int Run(const uint8_t* data, size_t size) {
    XResFile* file = XResOpenFile("C:\\FUZZ.PQD");
    if (file == nullptr) std::abort();
    const XRect whole{0, 0, 200, 320};
    XFilm* film = XFilmLoadEx("fuzz", &whole, 0, 0, 0, ResetActors);
    if (film != nullptr) {
        if (size < 2 || (data[0] | data[1] << 8) != XFILM_VERSION) std::abort();
        XFilmSetLoop(film);
        XView* view = XViewGetCurrent();
        for (int32_t frame = 0; frame < kFrames; ++frame) {
            view->frame = frame;
            XFilmUpdateAll(frame);
            XActorTimelineStep(frame);
            XActorResortIfNeeded();
            XActorDrawAll(view->redrawAll);
            view->redrawAll = 0;
            XCanvasShow(0);
        }
    }
    XViewFreeContents(XViewGetCurrent());
    XResCloseFile(file);
    return kFinished;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Env& env = TheEnv();
    if (!WriteFuzzContainer(env.root / "FUZZ.PQD", {"FILM"}, std::vector<uint8_t>(data, data + size))) std::abort();
    const FuzzRun run(env.machine, [&] { return Run(data, size); });
    if (run.code != kFinished || !run.gaveBack(env.machine) || XFilmGetList() != nullptr ||
        XActorFirst() != nullptr || XPalGetList() != nullptr || XSndObjGetList() != nullptr)
        std::abort();
    return 0;
}

std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<std::vector<uint8_t>> seeds;
    tools::PqdContainer films;
    tools::DemoAddTestFilms(films);
    for (const tools::PqdResource& r : films.resources)
        if (r.type == "FILM") seeds.push_back(r.data);
    // A short film with a transition at every frame and every sound command.
    tools::Film f;
    f.length = 3;
    f.blocks.push_back({"VIEW", "v", tools::kFilmKindView,
                        tools::FilmStream().Frame(0).Transition(22, 5).Frame(1).Transition(2, 2).Frame(2).Fill(0, 255, 9, 9, 9).Transition(25, 3).End().Bytes()});
    f.blocks.push_back({"VOIC", "chime", tools::kFilmKindSound,
                        tools::FilmStream().Frame(0).Hold(1).Speech(1).Play(1, 2, 3, 4).PlayPan(1, 2, 3, 4, 5, 6, 7).End().Bytes()});
    seeds.push_back(tools::FilmBytes(f));
    return seeds;
}
