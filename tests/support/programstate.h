// Program-wide state of the library and the game, put back as a program
// starts. A test binary runs all its cases in one process (and shuffled), so
// every fixture calls one of these first in SetUp; a module with state of
// its own adds its reset here.
#pragma once

#include <gtest/gtest.h>

#include "game/flight/cockpit.h"
#include "game/flight/instruments.h"
#include "game/flight/cockpitkeys.h"
#include "game/flight/controls.h"
#include "game/flight/filmplay.h"
#include "game/flight/filmview.h"
#include "game/flight/flightfile.h"
#include "game/flight/flightglobals.h"
#include "game/flight/flightinput.h"
#include "game/flight/goalpages.h"
#include "game/flight/messages.h"
#include "game/flight/missionflight.h"
#include "game/flight/options.h"
#include "game/flight/pilotscore.h"
#include "game/flight/strings.h"
#include "game/flight/tacmap.h"
#include "game/flight/targetview.h"
#include "game/front/captions.h"
#include "game/front/career.h"
#include "game/front/choices.h"
#include "game/front/computer.h"
#include "game/front/driver.h"
#include "game/front/filmscreen.h"
#include "game/front/frontend.h"
#include "game/front/frontrand.h"
#include "game/front/frontopts.h"
#include "game/front/gametext.h"
#include "game/front/highscore.h"
#include "game/front/hooks.h"
#include "game/front/libstart.h"
#include "game/front/msgbox.h"
#include "game/front/pcx.h"
#include "game/front/pilotfile.h"
#include "game/front/preview.h"
#include "game/front/shade.h"
#include "game/front/shell.h"
#include "game/front/startenv.h"
#include "game/front/cutscene.h"
#include "game/front/video.h"
// The briefing room and the launch screen.
#include "game/front/blueprint.h"
#include "game/front/briefing.h"
#include "game/front/debrief.h"
#include "game/front/talk.h"
#include "game/front/missionmap.h"
#include "game/front/briefmap.h"
#include "game/front/launch.h"
#include "game/sound/cdvoice.h"
// The opening screens.
#include "game/front/titlecrawl.h"
#include "game/front/logoscreen.h"
#include "game/front/credits.h"
#include "game/front/mainmenu.h"
// The training screen.
#include "game/front/resdlg.h"
#include "game/front/tourdesk.h"
#include "game/front/trainscreen.h"
// The pilot registration screen.
#include "game/front/pilotreg.h"
#include "game/front/choicescreen.h"
#include "game/front/combatscreen.h"
#include "game/render/backdrop.h"
#include "game/render/camera.h"
#include "game/render/frame.h"
#include "game/render/ftext.h"
#include "game/render/model.h"
#include "game/render/orient.h"
#include "game/render/random.h"
#include "game/render/shape.h"
#include "game/render/spanfill.h"
#include "game/render/sprite.h"
#include "game/render/trig.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/ai.h"
#include "game/sim/arrival.h"
#include "game/sim/backdroptable.h"
#include "game/sim/collide.h"
#include "game/sim/damage.h"
#include "game/sim/explode.h"
#include "game/sim/goals.h"
#include "game/sim/hyper.h"
#include "game/sim/mission.h"
#include "game/sim/motion.h"
#include "game/sim/objtable.h"
#include "game/sim/partanim.h"
#include "game/sim/training.h"
#include "game/sim/types.h"
#include "game/sim/weapons.h"
#include "game/sound/gamesnd.h"
#include "game/sound/kalix.h"
#include "game/sound/kxloader.h"
#include "game/sound/effects.h"
#include "game/sound/music.h"
#include "game/sound/musicstate.h"
#include "game/sound/sndbank.h"
#include "game/sound/sndstore.h"
#include "lib/platform/xblit.h"
#include "lib/platform/xfile.h"
#include "lib/platform/xfiledir.h"
#include "lib/platform/xio.h"
#include "lib/platform/xjoy.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmem.h"
#include "lib/platform/xres.h"
#include "lib/platform/xstream.h"
#include "lib/platform/xtimer.h"
#include "lib/platform/xupcall.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xactanim.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xactraw.h"
#include "lib/present/xbtnchk.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xbtnsldr.h"
#include "lib/present/xbtnstr.h"
#include "lib/present/xbtntext.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcursor.h"
#include "lib/present/xdialog.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfade.h"
#include "lib/present/xfilm.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpcall.h"
#include "lib/present/xinput.h"
#include "lib/present/xpal.h"
#include "lib/present/xremap.h"
#include "lib/present/xsndobj.h"
#include "lib/present/xstyle.h"
#include "lib/present/xview.h"

// The support library (both builds).
inline void ResetLibraryState() {
    // Only the support library's resets are called in this group, which lets LibraryStateTest use
    // it on its own.
    XLibResetState();
    XMemResetState();
    XTimerResetState();
    XIoResetState();
    XJoyResetState();
    XVideoResetState();
    XBlitResetState();
    XFileResetState();
    XFileDirResetState();
    XResResetState();
    XStreamResetState();
    XUpcallResetState();
}

// The game's modules.
inline void ResetGameState() {
    // Each call puts back one module's program-wide state; a module left out here keeps whatever
    // the case before it in the shuffled order left, so results would depend on test order.
    ResetRandomState();
    ResetTrigState();
    ResetCameraState();
    ResetOrientState();
    ResetFrameState();
    ResetBackdropState();
    ResetVesaState();
    ResetVideoDriverState();
    ResetSpanRenderer();
    ResetShapeState();
    ResetModelState();
    ResetWeaponsState();
    ResetCraftPreviewState();
    ResetSpriteState();
    ResetFlightTextState();
    // flightscene helpers write straight into the object table, the craft states and the static
    // objects, and Craft and Static take serials from NextObjectSerial; these resets come before
    // any case builds a scene.
    ResetObjectTables();
    ResetTypeTables();
    // flightscene::Group only ever raises Mission.loadedGroups and the header's group count, so a
    // case sees only its own groups if the mission tables are put back before it.
    ResetMissionTables();
    ResetArrivalState();
    ResetAiState();
    ResetBackdropTable();
    ResetGoalState();
    ResetDamageState();
    ResetCollideState();
    ResetTargetViewState();
    ResetExplodeState();
    ResetPartAnimState();
    ResetHyperspaceState();
    ResetControlsState();
    ResetCockpitState();
    ResetInstrumentsState();
    ResetCockpitKeysState();
    ResetPilotScoreState();
    ResetMissionFlightState();
    ResetMotionState();
    ResetTrainingState();
    ResetMessageState();
    ResetFilmState();
    ResetFilmViewerState();
    ResetTacMapState();
    ResetGoalPagesState();
    // The sound modules come in one run: effects, music, the music states, then the front end's
    // sound.
    ResetEffectsState();
    ResetMusicState();
    ResetMusicStatesState();
    ResetFrontSoundState();
    ResetFlightInput();
    ResetFlightOptions();
    ResetStringsFile();
    ResetFlightGlobals();
    // The sound store, the loader, the sound driver and the game's sound layer are reset together.
    ResetSoundStoreState();
    ResetKxLoaderState();
    ResetKalixState();
    ResetGameSoundState();
    // The flight file and the start environment come before the front-end modules.
    ResetFlightFileState();
    ResetStartEnvState();
    ResetPcxState();
    ResetHooksState();
    ResetShellState();
    ResetLibStartState();
    ResetMessageBoxState();
    ResetShadeState();
    ResetGameTextState();
    ResetCaptionState();
    ResetCareerState();
    ResetPilotState();
    ResetFrontOptionsState();
    ResetChoicesState();
    ResetHighScoreState();
    ResetVideoState();
    ResetCutSceneState();
    ResetComputerState();
    ResetTitleCrawlState();
    ResetLogoScreenState();
    ResetCreditsState();
    ResetMainMenuState();
    ResetFrontEndState();
    ResetFrontRandomState();
    ResetDriverState();
    // The briefing room and the launch screen.
    ResetBriefingMapState();
    // Each screen of the briefing room and the launch screen has a reset of its own, as does the
    // CD voice player.
    ResetBriefingState();
    ResetDebriefState();
    ResetTalkState();
    ResetMissionMapState();
    ResetLaunchState();
    ResetCdVoiceState();
    // The training, registration, choice and combat screens, the blueprint and film screens, the
    // tour desk and the resource dialog each have their own state.
    ResetTrainingScreenState();
    ResetPilotRegistrationState();
    ResetChoiceScreenState();
    ResetCombatScreenState();
    ResetBlueprintScreenState();
    ResetFilmScreenState();
    ResetTourDeskState();
    ResetResourceDialogState();
}

// The presentation library.
inline void ResetPresentState() {
    // The presentation library's modules: palette and remap, fades, cursor, dirty areas and
    // canvas, the actor kinds, fonts and styles, views, sound objects, input, the button and
    // dialog kinds, and films.
    XPalReset();
    XRemapReset();
    XFadeReset();
    XCursorReset();
    XDirtyReset();
    XCanvasReset();
    XActorReset();
    XActAnimReset();
    XActDeltReset();
    XActRawReset();
    XActCustReset();
    XFontReset();
    XStyleReset();
    XViewResetModule();
    XSndObjReset();
    XInputReset();
    XInpCallReset();
    XBtnPushReset();
    XDialogReset();
    XBtnStrReset();
    XBtnSldrReset();
    XBtnTextReset();
    XBtnChkReset();
    XFilmResetModule();
}

// ProgramStateTest calls this before every case: the support library first, then the presentation
// library, then the game's modules.
inline void ResetProgramState() {
    ResetLibraryState();
    ResetPresentState();
    ResetGameState();
}

// A fixture that starts every case from the program's initial state.
class ProgramStateTest : public ::testing::Test {
protected:
    // gtest runs SetUp before each TEST_F body, so a fixture derived from this one
    // (DemoBitmapsTest below) starts from the reset state; a derived SetUp that overrides this one
    // must call it, or no reset happens.
    void SetUp() override { ResetProgramState(); }
};

// The same for the probe build's tests, which link the library only.
class LibraryStateTest : public ::testing::Test {
protected:
    // Only the support library is put back here, the part the probe build links.
    void SetUp() override { ResetLibraryState(); }
};
