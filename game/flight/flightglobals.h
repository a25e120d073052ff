// The flight engine's block of global state, as far as the flight start-up
// owns it: the flight's memory handles with their locked addresses, and the
// tables that the start-up fills or frees for other modules (the shared
// image table of the cockpit, the cockpit's view banks).
//
// The block's other groups live with the modules that own them: the text
// state in game/render/ftext.h, the path buffer in game/flight/flightfile.h,
// the display and viewport in game/render/vesa.h and viddrv.h, the sound
// switches and slots in game/sound/sndstore.h, the random register in
// game/render/random.h, and so on.
//
// Flight memory handles, allocated by LoadFlightResources in this order
// (the view and work buffers hold view width x view height x bytes per
// pixel):
//
//   handle        bytes     holds                                   locked
//   strings       16,000    STRINGS.DAT                             yes
//   largeFont     34,600    TINY.FNT (TINY64.FNT in mode 101h)      yes
//   smallFont     20,600    MICRO.FNT (MICRO64.FNT)                 yes
//   viewBuffer    view      the 3D view the renderer draws into     yes
//   workBuffer    view      vga.pac, bank directories, cockpit      yes
//                           masks, map images, pilot records
//   spanStoreA    245,760   the span renderer's edge store          while a frame renders
//   spanStoreB    832,000   the span renderer's sample store        while a frame renders
//   panelImages   110,000   cockpit panel or camera panel images    while loading
//   mapStore      31,060    the tactical map's data                 while the map runs
//   spare         19,452    nothing                                 no
//   inputBuffer   24,576    3,072 film input records                yes
//   messageLog    32,000    the 300-entry message log               while used
//   musicStore    32,768    the music store's cache (music on)      yes
#pragma once

#include <array>
#include <cstdint>

#include "lib/platform/xmemhdl.h"

constexpr int32_t kStringsHandleBytes = 16000;
constexpr int32_t kLargeFontHandleBytes = 34600;
constexpr int32_t kSmallFontHandleBytes = 20600;
constexpr int32_t kSpanStoreABytes = 245760;
constexpr int32_t kSpanStoreBBytes = 832000;
constexpr int32_t kPanelImagesBytes = 110000;
constexpr int32_t kMapStoreBytes = 31060;
constexpr int32_t kSpareBytes = 19452;
constexpr int32_t kInputBufferBytes = 24576;
constexpr int32_t kMessageLogBytes = 32000;
constexpr int32_t kMusicStoreBytes = 32768;

struct FlightHandleSet {
    XHandle strings = 0;
    XHandle largeFont = 0;
    XHandle smallFont = 0;
    XHandle viewBuffer = 0;
    XHandle workBuffer = 0;
    XHandle spanStoreA = 0;
    XHandle spanStoreB = 0;
    XHandle panelImages = 0;
    XHandle mapStore = 0;
    XHandle spare = 0;
    XHandle inputBuffer = 0;
    XHandle messageLog = 0;
    XHandle musicStore = 0;
};

// The addresses of the handles kept locked; null while unlocked (between
// UnlockFlightBuffers and LockFlightBuffers) and outside a flight.
struct FlightBufferSet {
    uint8_t* strings = nullptr;
    uint8_t* largeFont = nullptr;
    uint8_t* smallFont = nullptr;
    uint8_t* viewBuffer = nullptr;
    uint8_t* workBuffer = nullptr;
    uint8_t* pilotFileBuffer = nullptr;  // the work buffer under its second name
    uint8_t* inputBuffer = nullptr;
    uint8_t* musicStore = nullptr;  // the music store's cache; null with music off
};

struct FlightGlobalsBlock {
    FlightHandleSet handles;
    FlightBufferSet buffers;
    int32_t viewBufferBytes = 0;  // also the work buffer's size
    int32_t stringsBytes = 0;     // bytes of STRINGS.DAT read
    int32_t largeFontBytes = 0;   // bytes of the font files read
    int32_t smallFontBytes = 0;
    uint8_t buffersLocked = 0;
};
extern FlightGlobalsBlock FlightGlobals;

// The cockpit's shared image table: panel images, the film viewer's camera
// panel and the tactical map's icons, by index. LoadImageList fills it from
// the image memory between ImageWriteAddress (set by the caller, advanced by
// the loader) and ImageMemoryEnd.
constexpr uint16_t kSharedImageCount = 265;
extern const uint8_t* SharedImageTable[kSharedImageCount];
extern uint8_t* ImageWriteAddress;
extern uint8_t* ImageMemoryEnd;

// The cockpit's view banks: the memory handle of each view's bank (0 none)
// and the addresses of its three resources; the flag says they are loaded.
constexpr uint16_t kCockpitViewCount = 28;
struct CockpitViewBankRecord {
    XHandle handle = 0;
    const uint8_t* picture = nullptr;
    const uint8_t* mask = nullptr;
    const uint8_t* palette = nullptr;
    int32_t pictureBytes = 0;
    int32_t maskBytes = 0;
};
extern CockpitViewBankRecord CockpitViewBanks[kCockpitViewCount];
extern uint8_t CockpitViewBanksLoaded;

// Everything above back to its state at program start (no handle is freed).
// The launch screen's loadout, which the front end sets before a flight: the
// warhead code and the beam code the player's craft takes in place of its
// flight group's (0: none).
struct LoadoutRecord {
    uint8_t warheadChoice = 0;
    uint8_t beamChoice = 0;
    bool operator==(const LoadoutRecord&) const = default;
};
extern LoadoutRecord Loadout;

// Craft captured by the player's side in this flight, by craft type (the
// docking errands count them; the scoring reads them); each stops at 255.
extern std::array<uint8_t, 69> CapturesByCraftType;

// The letter of the CD drive, which the front end sets before a flight
// ('d' until then); the mission voice banks are read from it.
extern char FlightCdDrive;

void ResetFlightGlobals();
