/*
 * Turns a state number into what the driver runs for it. FindScreenEntry finds the table row that
 * holds the state. RunScreen then either calls the row's screen with the shell record or runs one
 * of the driver's own step sequences, and rewrites some results. Each flight follows one order:
 * stop the front end's sound and streams, run the flight, bring back streams, screen and sound,
 * then pick the next state. That state comes from FinishFlight, or from the screen queue for the
 * mission, and passes through EnterAfterFlight. The stream ring lives in GameDriver and is rebuilt
 * from its sizes after each shutdown.
 */
#include "game/front/screens.h"

#include "game/flight/flightglobals.h"
#include "game/flight/missionflight.h"
#include "game/front/blueprint.h"
#include "game/front/briefing.h"
#include "game/front/career.h"
#include "game/front/combatscreen.h"
#include "game/front/credits.h"
#include "game/front/cutscene.h"
#include "game/front/debrief.h"
#include "game/front/driver.h"
#include "game/front/filmscreen.h"
#include "game/front/frontend.h"
#include "game/front/frontopts.h"
#include "game/front/launch.h"
#include "game/front/logoscreen.h"
#include "game/front/mainmenu.h"
#include "game/front/missionmap.h"
#include "game/front/pilotfile.h"
#include "game/front/pilotreg.h"
#include "game/front/startenv.h"
#include "game/front/talk.h"
#include "game/front/titlecrawl.h"
#include "game/front/tourdesk.h"
#include "game/front/trainscreen.h"
#include "game/render/vesa.h"
#include "game/sound/gamesnd.h"
#include "game/sound/musicstate.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xstream.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xpal.h"

namespace {

// These are the state numbers the switch itself uses. 4 is the mission flight's row and 290 the
// film viewer's. 110, 180, 6 and 100 are the results the briefing and debriefing rows rewrite, and
// 110 is also the demo pilot's result.
constexpr ScreenId kMissionFlight = 4;
constexpr ScreenId kFilmViewer = 290;
constexpr ScreenId kOpening = 6;
constexpr ScreenId kMainMenu = 110;
constexpr ScreenId kBriefingRoom = 180;
constexpr ScreenId kDemoPilot = 100;

// Rows are in ascending order and do not overlap, and each range includes both ends. A state
// between rows, such as 5, 9 or 300, has no row. A null run marks a row whose steps the driver
// takes itself. RunScreen never calls run for those steps, so a null row with SCREEN_STEPS_NONE
// would reach a call through a null pointer.
constexpr ScreenEntry kScreenTable[] = {
    {2, 3, nullptr, SCREEN_STEPS_FLIGHT},
    {4, 4, nullptr, SCREEN_STEPS_MISSION},
    {6, 7, RunCutScene, SCREEN_STEPS_NONE},
    {8, 8, RunTitleCrawl, SCREEN_STEPS_NONE},
    {10, 10, RunCutSceneState, SCREEN_STEPS_NONE},
    {20, 20, RunCutSceneState, SCREEN_STEPS_NONE},
    {25, 25, RunCutScene, SCREEN_STEPS_NONE},
    {30, 32, RunCutSceneState, SCREEN_STEPS_NONE},
    {40, 40, RunCutSceneState, SCREEN_STEPS_NONE},
    {50, 50, RunCutScene, SCREEN_STEPS_NONE},
    {60, 60, RunCutScene, SCREEN_STEPS_NONE},
    {61, 61, RunCutSceneState, SCREEN_STEPS_NONE},
    {70, 72, RunCutSceneState, SCREEN_STEPS_NONE},
    {80, 80, RunLogoScreen, SCREEN_STEPS_NONE},
    {90, 91, RunCredits, SCREEN_STEPS_NONE},
    {100, 101, nullptr, SCREEN_STEPS_DEMO_PILOT},
    {110, 110, RunMainMenuScreen, SCREEN_STEPS_NONE},
    {120, 120, RunCutScene, SCREEN_STEPS_NONE},
    {121, 122, RunTrainingScreen, SCREEN_STEPS_NONE},
    {123, 123, RunMissionMap, SCREEN_STEPS_SMALL_STREAMS},
    {130, 130, RunCutScene, SCREEN_STEPS_NONE},
    {131, 132, RunCombatScreen, SCREEN_STEPS_NONE},
    {133, 134, RunMissionMap, SCREEN_STEPS_SMALL_STREAMS},
    {140, 140, RunFilmScreen, SCREEN_STEPS_NONE},
    {150, 150, RunBlueprintScreen, SCREEN_STEPS_NONE},
    {160, 160, RunTourDesk, SCREEN_STEPS_NONE},
    {170, 170, RunCutScene, SCREEN_STEPS_NONE},
    {179, 180, RunBriefingScreen, SCREEN_STEPS_BRIEFING},
    {181, 181, RunMissionMap, SCREEN_STEPS_SMALL_STREAMS},
    {182, 183, RunTalkingHead, SCREEN_STEPS_SMALL_STREAMS},
    {190, 190, RunDebrief, SCREEN_STEPS_DEBRIEF},
    {191, 192, RunTalkingHead, SCREEN_STEPS_SMALL_STREAMS},
    {210, 210, RunCutScene, SCREEN_STEPS_NONE},
    {231, 231, RunCutScene, SCREEN_STEPS_NONE},
    {240, 240, RunCutScene, SCREEN_STEPS_NONE},
    {250, 263, RunCutScene, SCREEN_STEPS_NONE},
    {270, 270, RunCutScene, SCREEN_STEPS_NONE},
    {275, 275, RunLaunchScreen, SCREEN_STEPS_NONE},
    {280, 285, RunCutScene, SCREEN_STEPS_NONE},
    {290, 290, nullptr, SCREEN_STEPS_FILM_VIEWER},
    {390, 390, RunCutScene, SCREEN_STEPS_NONE},
    {400, 411, RunCutScene, SCREEN_STEPS_NONE},
    {420, 420, RunCutScene, SCREEN_STEPS_NONE},
    {500, 500, RunCutScene, SCREEN_STEPS_NONE},
    {510, 510, RunCutScene, SCREEN_STEPS_NONE},
    {520, 520, RunCutScene, SCREEN_STEPS_NONE},
    {530, 531, RunCutScene, SCREEN_STEPS_NONE},
    {540, 540, RunCutScene, SCREEN_STEPS_NONE},
    {550, 550, RunCutScene, SCREEN_STEPS_NONE},
    {560, 560, RunCutScene, SCREEN_STEPS_NONE},
    {570, 573, RunCutScene, SCREEN_STEPS_NONE},
    {580, 581, RunCutScene, SCREEN_STEPS_NONE},
    {590, 591, RunCutScene, SCREEN_STEPS_NONE},
    {600, 603, RunCutSceneState, SCREEN_STEPS_NONE},
    {610, 610, RunCutSceneState, SCREEN_STEPS_NONE},
    {620, 623, RunCutSceneState, SCREEN_STEPS_NONE},
    {700, 700, RunCutScene, SCREEN_STEPS_NONE},
    {710, 710, RunCutScene, SCREEN_STEPS_NONE},
    {720, 720, RunCutScene, SCREEN_STEPS_NONE},
    {730, 730, RunCutScene, SCREEN_STEPS_NONE},
    {740, 740, RunCutScene, SCREEN_STEPS_NONE},
    {900, 900, RunCutScene, SCREEN_STEPS_NONE},
};

// Recreates the stream ring at the driver's own sizes. Every path that shut the streams down, for
// a flight or for the small ring, comes through here before the front end streams again.
void RebuildDriverStreams() {
    XStreamInit(GameDriver.streams.ringBytes, GameDriver.streams.readAheadBytes);
}

// Flight steps 1 to 4 up to the flight: the flight prepared, the front
// end's sound and streams stopped, the cut-scene switch handed over, the
// disc checked.
void LeaveFrontForFlight(ScreenId id) {
    PrepareFlight(id);
    EnterSilentSoundMode();
    XStreamShutdown();
    // Only the low byte of the option is handed to the flight.
    ArrivalCutScenes = static_cast<uint8_t>(CurrentFrontOptions.cutScenes & 0xFF);
    CheckStringsFile();
}

// Back from a flight: the career's scratch values cleared, the streams
// rebuilt, the screen black and the front end's sound mode. The flight drew
// the screen itself and its mode set cleared it, so the screen shadow no
// longer shows what the screen holds: the next screen's first show writes
// its picture whole (else the pixels that happen to equal the stale shadow
// stay black).
void BackFromFlight(bool displayFromChoice) {
    ResetCareerScratch();
    RebuildDriverStreams();
    if (displayFromChoice) ApplyDisplayChoice();
    XCanvasShadowInvalidate();
    XPalSetColourRange(0, 255, 0, 0, 0);
    EnterFrontSoundMode();
}

// The state after a flight as the loop would enter it.
ScreenId EnterAfterFlight(ScreenId next) {
    // The cut-scene skip runs first, so the music and volumes apply to the state actually
    // returned, not to a cut scene that was skipped.
    next = SkipCutScene(next, 0);
    ApplyScreenMusicEntry(next);
    ApplySoundVolumes();
    return next;
}

}  // namespace

// This is a linear scan that returns the first matching row. For example, 131 falls in {131, 132}
// and gives RunCombatScreen, while 135 matches nothing and gives null.
const ScreenEntry* FindScreenEntry(ScreenId id) {
    for (const ScreenEntry& entry : kScreenTable)
        if (id >= entry.first && id <= entry.last) return &entry;
    return nullptr;
}

bool RunScreen(ScreenId id, ScreenId* next) {
    const ScreenEntry* entry = FindScreenEntry(id);
    if (entry == nullptr) return false;
    // Every branch below overwrites this before it is stored through next.
    ScreenId result = id;
    switch (entry->steps) {
        case SCREEN_STEPS_FLIGHT: result = RunFlightState(id); break;
        case SCREEN_STEPS_MISSION: result = RunMissionState(); break;
        case SCREEN_STEPS_FILM_VIEWER: result = RunFilmViewerState(); break;
        // With the development registration switch set, the pilot registration screen runs and its
        // result stands. Otherwise a demo pilot is created, and 110 is both returned and handed to
        // XLibSetResult.
        case SCREEN_STEPS_DEMO_PILOT:
            if (DevelopmentRegistration != 0) {
                result = RunPilotRegistration(Shell);
                break;
            }
            CreateDemoPilot();
            result = kMainMenu;
            XLibSetResult(result);
            break;
        case SCREEN_STEPS_SMALL_STREAMS: result = RunWithSmallStreams(entry->run); break;
        case SCREEN_STEPS_BRIEFING:
            // Only the exact result 110 is rewritten; any other result passes through unchanged.
            result = entry->run(Shell);
            if (result == kMainMenu) result = kOpening;
            break;
        case SCREEN_STEPS_DEBRIEF:
            result = entry->run(Shell);
            // Either 110 or 180 from the debriefing becomes 100, so the demo-pilot row is what the
            // state lands on.
            if (result == kMainMenu || result == kBriefingRoom) result = kDemoPilot;
            break;
        default: result = entry->run(Shell); break;
    }
    *next = result;
    return true;
}

ScreenId RunWithSmallStreams(ScreenFunction screen) {
    // Each ring is shut down before the next one is made. During the screen, source 0 reads from
    // the stream drive. Afterwards, only install kind 2 gets source 1 set to the current drive;
    // other kinds keep the rebuilt ring as it comes.
    XStreamShutdown();
    XStreamInit(kSmallRingBytes, kSmallReadAheadBytes);
    XStreamSetSource(0, GameDriver.streamDrive);
    const ScreenId next = screen(Shell);
    XStreamShutdown();
    RebuildDriverStreams();
    if (InstallKind == 2) XStreamSetSource(1, GameDriver.currentDrive);
    return next;
}

ScreenId RunFlightState(ScreenId id) {
    LeaveFrontForFlight(id);
    // This is the same flight call the mission makes, with 0; the film viewer passes 1.
    RunMissionFlight(0);
    BackFromFlight(false);
    // FinishFlight picks the next state from this state and what the flight left in MissionState.
    // Only then do the cut-scene skip and the music apply.
    return EnterAfterFlight(FinishFlight(id, MissionState));
}

ScreenId RunMissionState() {
    // The mission prepares under its own number 4, and its follow-up steps are split into
    // FinishMissionFlight.
    LeaveFrontForFlight(kMissionFlight);
    RunMissionFlight(0);
    return FinishMissionFlight();
}

ScreenId FinishMissionFlight() {
    BackFromFlight(false);
    // The state this returns is discarded. The mission's next state comes from the screen queue
    // once QueueAfterMissionScreens has filled it.
    FinishFlight(kMissionFlight, MissionState);
    // The win is checked first, so a won mission never reaches the restore even when the pilot
    // returned. When ReadTempPilot gives 0, nothing is saved and the record stays as the flight
    // left it.
    if (IsMissionWon()) {
        StoreFlightResults();
    } else if (DidPilotReturn()) {
        // A mission not won that the pilot came back from counts for
        // nothing: the record from before the launch replaces what the
        // flight's scoring wrote, its shots, hits and kills included, so the
        // service record never shows them (the debriefing still does).
        if (ReadTempPilot() != 0) SaveCurrentPilot();
    }
    QueueAfterMissionScreens();
    return EnterAfterFlight(PopScreen());
}

ScreenId RunFilmViewerState() {
    // Unlike the other flights, the viewer skips PrepareFlight and leaves the cut-scene switch as
    // it was. It asks for the 320 mode before the flight sets its mode.
    EnterSilentSoundMode();
    FlightDisplay.requestedMode = kFlightMode320;
    XStreamShutdown();
    CheckStringsFile();
    RunMissionFlight(1);
    return FinishFilmViewer();
}

ScreenId FinishFilmViewer() {
    // Only this return passes true, applying the display choice again after the viewer's flight
    // ran with the requested mode set to 320.
    BackFromFlight(true);
    return EnterAfterFlight(FinishFlight(kFilmViewer, MissionState));
}
