// The demo films (.CLP) in the install folder and on the CD, each with its
// hash list (.HSH): flown by the film generator on the demo data set already written
// (the flight data, strings, missions, model banks, cockpits and
// options.cfg), headless and without sound.
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "game/flight/filmplay.h"
#include "game/flight/flightfile.h"
#include "game/flight/installnames.h"
#include "game/front/startenv.h"
#include "game/sound/gamesnd.h"
#include "lib/platform/xio.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xtimer.h"
#include "lib/platform/xvideo.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/pc.h"
#include "tools/lib/demo.h"
#include "tools/lib/filmgen.h"

namespace tools {

namespace {

struct MadeFilm {
    FilmScript script;
    std::vector<uint8_t> clip;
    FilmRun run;
};

}  // namespace

void DemoWriteFilms(DemoTree& tree) {
    pc::MachineConfig config;
    config.echoStdout = false;
    pc::Machine machine(config);
    machine.dos().mount('C', tree.c.string(), pc::DriveKind::HardDisk);
    machine.dos().mount('D', tree.d.string(), pc::DriveKind::Cd);
    std::vector<MadeFilm> films;
    std::string error;
    const int code = machine.run([&] {
        XMemPools pools{};
        XMemStartup(&pools, 20480, 20480, 0x400000, 2);
        XMemInit(&pools);
        machine.dos().selectDrive(2);
        pc::chdir("\\QENDEMO");
        InstallDrive = 'c';
        std::strcpy(InstallDirectory, "QENDEMO");
        XVideoInit(0x13);
        XTimerInstall(SoundTimerCallback);
        XIoInit();
        for (const FilmScript& script : DemoFilmScripts()) {
            MadeFilm made{script, {}, {}};
            if (!MakeFilm(script, made.clip, made.run, false, error)) {
                error = script.name + ": " + error;
                break;
            }
            films.push_back(std::move(made));
        }
        DeleteFlightInstallFile(kInputSpoolFile);
        XIoShutdown();
        XTimerRemove();
        XVideoRestoreMode();
        XMemShutdown();
        XMemRelease(&pools);
        return 7;
    });
    if (code != 7) throw std::runtime_error("the film generator's flight ended the program: " + machine.stdoutText());
    if (!error.empty()) throw std::runtime_error("film " + error);
    // In the install folder, where the film screen lists them, and on the
    // CD, whose copies tell them to be the demo's when it is uninstalled.
    for (const MadeFilm& f : films) {
        const std::string text = FilmHashText(f.run.hashes);
        for (const std::filesystem::path& folder : {tree.install, tree.cd}) {
            DemoWrite(tree, folder / (f.script.name + ".CLP"), f.clip,
                      "film: " + std::to_string(f.run.frames) + " frames of " + f.script.mission);
            DemoWrite(tree, folder / (f.script.name + ".HSH"), std::vector<uint8_t>(text.begin(), text.end()),
                      "the film's state hashes (frame, FNV-1a 64)");
        }
    }
}

}  // namespace tools
