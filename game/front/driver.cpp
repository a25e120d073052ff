/*
 * Starts the game's parts in a fixed order, runs the front end's state loop and shuts everything
 * down, keeping its record in the one GameDriver object. FindGameFiles prepares the shell record,
 * install kind, drives and install directory. RunGame then brings up sound, memory, the front end
 * and the stream ring, and enters, runs and leaves one state at a time. Afterwards it releases
 * everything in roughly the reverse order. The states entered are also kept in a small ring that
 * EnteredStates reads back.
 */
#include "game/front/driver.h"

#include <algorithm>
#include <cstring>

#include "game/flight/flightglobals.h"
#include "game/front/career.h"
#include "game/front/frontend.h"
#include "game/front/frontopts.h"
#include "game/front/frontrand.h"
#include "game/front/pilotfile.h"
#include "game/front/screens.h"
#include "game/front/startenv.h"
#include "game/sound/gamesnd.h"
#include "game/sound/kalix.h"
#include "game/sound/musicstate.h"
#include "game/sound/sndbank.h"
#include "game/sound/sndstore.h"
#include "lib/platform/xfile.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xstream.h"
#include "pc/pc.h"

GameDriverState GameDriver;
ScreenId DevelopmentScreen = 0;
int16_t DevelopmentRegistration = 0;

namespace {

// What the ring leaves of the handle memory, and the sizes' limits.
constexpr int32_t kMemoryBesideRing = 2211840;
constexpr int32_t kMostRingBytes = 6144000;
constexpr int32_t kMostReadAheadBytes = 2048000;

void NoteEntered(ScreenId id) {
    // A ring of kEnteredStates slots: the count is never reset, so the slot is the count modulo
    // 64, and the 65th state overwrites the first.
    GameDriver.entered[GameDriver.enteredCount % kEnteredStates] = id;
    ++GameDriver.enteredCount;
}

// Start-up steps 1 to 7: the record, the library's run state, the install
// kind, the drives and the install directory. The failure's result, or 0.
int16_t FindGameFiles(ScreenId first) {
    GameDriver.shell = ShellRecord{};
    Shell = &GameDriver.shell;
    Shell->current = first;
    Shell->previous = 1;
    std::strcpy(InstallDirectory, kInstallMarkerName);
    XLibStart();
    ReadInstallConfig();

    int16_t result = GAME_RUNNING;
    GameDriver.cdDrive = FindCdDrive(kCdProbePath);
    // A missing CD gives GAME_NO_CD but the search goes on, and a missing install directory then
    // overrides it with GAME_NO_INSTALL.
    if (GameDriver.cdDrive == 0) {
        result = GAME_NO_CD;
    } else {
        FlightCdDrive = GameDriver.cdDrive;
    }
    GameDriver.streamDrive = GameDriver.cdDrive;
    unsigned drive = 0;
    pc::dosGetDrive(&drive);
    // Adding 0x60 turns the 1-based drive number into its lower-case letter, 1 giving 'a'.
    GameDriver.currentDrive = static_cast<char>(drive + 0x60);
    if (InstallKind == 0) GameDriver.streamDrive = GameDriver.currentDrive;
    if (FindInstallDirectory() == 0) result = GAME_NO_INSTALL;
    return result;
}

// Start-up step 11: the stream drive timed, and where the streams are read.
void SetUpStreamDrive() {
    KxPause();
    if (InstallKind == 0) XFileStreamNotifyOn();
    XStreamCalibrate(GameDriver.streamDrive, kCdProbePath);
    if (InstallKind == 2) XStreamSetSource(1, GameDriver.currentDrive);
    KxResume();
}

}  // namespace

StreamSizes StreamSizesFor(int32_t handleBytes) {
    StreamSizes sizes;
    // If m were 8,388,608, the ring 6,176,768 would be cut to 6,144,000, and its three quarters,
    // 4,608,000, to 2,048,000; at the least allowed memory, 4,096,000, the ring is 1,884,160 and
    // the read-ahead 1,413,120.
    sizes.ringBytes = std::min(handleBytes - kMemoryBesideRing, kMostRingBytes);
    sizes.readAheadBytes =
        std::min(static_cast<int32_t>(int64_t{sizes.ringBytes} * 75 / 100), kMostReadAheadBytes);
    return sizes;
}

int16_t RunGame(ScreenId first, int16_t musicFlag) {
    GameDriver.result = FindGameFiles(first);
    // Only the file search can end start-up here, so results 2 and 3 return with nothing started
    // and nothing to shut down.
    if (GameDriver.result != GAME_RUNNING) return GameDriver.result;

    StartSoundSystem();
    EnterFrontSoundMode();
    // The result is not tested: without memory the library's first check
    // fails and its fatal shut-down ends the program.
    XMemStartup(&GameDriver.pools, kGamePointerPoolBytes, kGameLinkTableBytes, kGameBlockBytes, kGameBlockCount);
    SetFrontRandomSeed(BiosTickCount());
    SetFrontSoundRandom(FrontRandom);
    StartFrontEnd(&GameDriver.pools, 0, musicFlag);
    SetUpStreamDrive();
    const int32_t memory = XMemHdlTotalSize();
    // Too little memory is recorded but start-up goes on, so the loop below never runs and the
    // full shut-down still follows.
    if (memory < kLeastHandleMemory) GameDriver.result = GAME_NO_MEMORY;
    GameDriver.streams = StreamSizesFor(memory);
    XStreamInit(GameDriver.streams.ringBytes, GameDriver.streams.readAheadBytes);
    ApplyScreenMusicEntry(first);

    ScreenId id = first;
    // Each pass enters the state, records it, runs it and always leaves it, even when RunScreen
    // finds no screen and ends the loop with GAME_ENDED.
    while (XLibStopped() == 0 && GameDriver.result == GAME_RUNNING) {
        EnterScreen(id);
        NoteEntered(id);
        ScreenId next = id;
        if (!RunScreen(id, &next)) GameDriver.result = GAME_ENDED;
        LeaveScreen(id);
        // The development entry replaces the next state only after 100 or 101 and is then cleared,
        // so it takes effect once.
        if ((id == 100 || id == 101) && DevelopmentScreen != 0) {
            next = DevelopmentScreen;
            DevelopmentScreen = 0;
        }
        id = SkipCutScene(next, 1);
    }

    CloseFinishedTour();
    DeleteTempPilot();
    XStreamShutdown();
    StopFrontEnd(0);
    ShutdownSoundSystem();
    XMemRelease(&GameDriver.pools);
    return GameDriver.result;
}

bool ReadGameArguments(int argc, char* argv[]) {
    FlightMusicOn = 1;
    FlightEffectsOn = 1;
    FlightSpeechOn = 1;
    bool token = false;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (argument == nullptr || argument[0] != '/') continue;
        if (std::strcmp(argument, "/320") == 0) CurrentFrontOptions.displayChoice = 0;
        if (std::strcmp(argument, kLauncherToken) == 0) token = true;
    }
    return token;
}

void FatalExit(const char* message) {
    StopFrontEnd(0);
    ShutdownSoundSystem();
    pc::printf("%s", message != nullptr ? message : "");
    pc::exit(0);
}

void CheckStringsFile() {
    pc::File* file = XFileOpen("strings.dat", "rb");
    if (file == nullptr) return;
    uint32_t word = 0;
    XFileReadLong(file, &word);
    XFileClose(file);
}

std::vector<ScreenId> EnteredStates() {
    std::vector<ScreenId> states;
    const uint32_t count = GameDriver.enteredCount;
    const uint32_t kept = std::min<uint32_t>(count, kEnteredStates);
    // Oldest first: with 70 states entered, 64 are kept and i runs from 6 to 69, reading slots 6
    // to 63 and then 0 to 5.
    for (uint32_t i = count - kept; i < count; ++i) states.push_back(GameDriver.entered[i % kEnteredStates]);
    return states;
}

void ResetDriverState() {
    GameDriver = GameDriverState{};
    DevelopmentScreen = 0;
    DevelopmentRegistration = 0;
}
