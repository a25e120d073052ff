#include "tools/lib/flyhost.h"

#include <cstring>

#include "game/flight/missionflight.h"
#include "game/flight/pilotscore.h"
#include "game/front/hooks.h"
#include "game/front/startenv.h"
#include "game/render/vesa.h"
#include "game/sim/mission.h"
#include "game/sound/gamesnd.h"
#include "lib/platform/xfiledir.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmouse.h"
#include "lib/platform/xres.h"
#include "lib/platform/xtimer.h"
#include "lib/platform/xvideo.h"

namespace tools {

namespace {

constexpr const char* kCdProbe = "\\qendemo\\astream\\a.wrk";

}  // namespace

bool StartFlightProgram(XMemPools& pools) {
    ReadInstallConfig();
    FindCdDrive(kCdProbe);
    if (FindInstallDirectory() == 0) return false;
    StartSoundSystem();
    EnterFrontSoundMode();
    HookBreakVectors();
    XLibStart();
    XMemStartup(&pools, 20480, 20480, 0x400000, 2);
    XMemInit(&pools);
    XVideoInit(kFlightMode320);
    XMouseReset();
    XTimerInstall(SoundTimerCallback);
    XIoInit();
    XResInit();
    XFileDirInit();
    XIoFlush();
    return true;
}

void StopFlightProgram(XMemPools& pools) {
    XFileDirShutdown();
    XResShutdown();
    XIoShutdown();
    XTimerRemove();
    XVideoRestoreMode();
    XMemShutdown();
    XMemRelease(&pools);
    RestoreBreakVectors();
    ShutdownSoundSystem();
}

void FlyPreparedMission() {
    EnterSilentSoundMode();
    RunMissionFlight(0);
    EnterFrontSoundMode();
}

bool PrepareFlight(uint16_t mode, const std::string& missionBase) {
    const std::string name = "mission\\" + missionBase + ".QEN";
    if (name.size() >= MissionFileNameSize) return false;
    FlightDisplay.requestedMode = mode;
    std::strcpy(MissionFileName, name.c_str());
    FlightKind = FlightKindCampaign;  // the demo's missions are the campaign's
    TrainingCraft = 0;                // no training course
    TrainingLevel = 0;
    ArrivalCutScenes = 1;
    return true;
}

}  // namespace tools
