#include "tools/lib/flyhost.h"

#include <cstring>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/flight/missionflight.h"
#include "game/flight/pilot.h"
#include "game/flight/pilotscore.h"
#include "game/front/driver.h"
#include "game/front/libstart.h"
#include "game/render/vesa.h"
#include "game/front/startenv.h"
#include "game/sim/mission.h"
#include "game/sound/gamesnd.h"
#include "lib/platform/xlib.h"
#include "pc/pc.h"

namespace tools {

namespace {

// The launch screen's loadout as the briefing leaves it: the warhead and beam
// codes of the first group the player flies in (none without one).
void LoadoutFromMission(const char* name) {
    Loadout = LoadoutRecord{};
    pc::File* file = pc::fopen(name, "rb");
    if (file == nullptr) return;
    std::vector<uint8_t> bytes(MissionTablesMaxSize);
    bytes.resize(pc::fread(bytes.data(), 1, bytes.size(), file));
    pc::fclose(file);
    MissionFileImage image;
    if (ReadMissionTables(bytes.data(), bytes.size(), image) != nullptr) return;
    for (uint16_t g = 0; g < image.tables.loadedGroups; ++g) {
        const FlightGroup& group = image.tables.groups[g];
        if (group.playerPlace == 0) continue;
        Loadout.warheadChoice = static_cast<uint8_t>(group.warheadCode);
        Loadout.beamChoice = group.beamCode;
        return;
    }
}

}  // namespace

bool StartFlightProgram(XMemPools& pools) {
    XLibStart();
    ReadInstallConfig();
    const char cd = FindCdDrive(kCdProbePath);
    if (cd != 0) FlightCdDrive = cd;
    if (FindInstallDirectory() == 0) return false;
    StartSoundSystem();
    EnterFrontSoundMode();
    XMemStartup(&pools, kGamePointerPoolBytes, kGameLinkTableBytes, kGameBlockBytes, kGameBlockCount);
    // As the game's front end: the result is not tested; without memory the
    // next library call fails its check and the fatal shutdown runs.
    StartLibrary(&pools);
    return true;
}

void StopFlightProgram(XMemPools& pools) {
    StopLibrary();
    XMemRelease(&pools);
    ShutdownSoundSystem();
}

void FlyPreparedMission() {
    EnterSilentSoundMode();
    RunMissionFlight(0);
    EnterFrontSoundMode();
}

void PlayFilmInViewer() {
    EnterSilentSoundMode();
    RunMissionFlight(1);
    EnterFrontSoundMode();
}

bool PrepareFlight(uint16_t mode, const std::string& missionBase, uint8_t trainingCraft, uint8_t trainingLevel) {
    const std::string name = "mission\\" + missionBase + ".QEN";
    if (name.size() >= MissionFileNameSize) return false;
    FlightDisplay.requestedMode = mode;
    std::strcpy(MissionFileName, name.c_str());
    FlightKind = FlightKindCampaign;  // the demo's missions are the campaign's
    std::strcpy(PilotFileName, "DEMO.kpl");
    LoadoutFromMission(MissionFileName);
    TrainingCraft = trainingCraft;
    TrainingLevel = trainingLevel;
    ArrivalCutScenes = 1;
    return true;
}

}  // namespace tools
