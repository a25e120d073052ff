/*
 * Handles the loss of the player's craft: it decides whether an ejecting pilot is rescued,
 * switches the view and messages once the craft is gone, and maps warhead types to their name
 * messages.
 */
#include "game/flight/playerloss.h"

#include <algorithm>

#include "game/sim/ai.h"
#include "game/sim/mission.h"
#include "game/sim/objtable.h"
#include "game/sim/weapons.h"
#include "game/flight/cockpit.h"
#include "game/flight/messages.h"
#include "game/render/camera.h"
#include "game/render/frame.h"
#include "game/sim/hyper.h"
#include "game/sound/music.h"

namespace {

constexpr int16_t kLossSting = 16;
constexpr uint16_t kFreeCamera = 0xFFFF;
constexpr uint16_t kEjectedMessage = 162;
constexpr uint16_t kKilledMessage = 167;

}  // namespace

uint8_t CanBeRescued(uint16_t id) {
    constexpr uint32_t kFar = 0x1000000;
    // Bit 0 of the mission flags means the pilot is always rescued.
    if ((Mission.header.flags & 1) != 0) return 1;
    uint32_t enemy = kFar;
    uint32_t friendly = kFar;
    for (uint16_t i = 0; i < CraftSlotCount; ++i) {
        const ObjectSlot& object = ObjectTable[i];
        if (i == id || object.objectType == 0 || object.status != 0 || object.slotClass == 0) continue;
        // Only craft with IFF 0, 1 or 4 are measured. IFF 1 counts as a friend and the other two
        // count as enemies.
        if (object.iff != 0 && object.iff != 1 && object.iff != 4) continue;
        const uint32_t d = GetObjectDistance(id, i).distance;
        if (object.iff == 1) {
            friendly = std::min(friendly, d);
        } else {
            enemy = std::min(enemy, d);
        }
    }
    // Example: a friend at 3000 and an enemy at 2000 give 1500 < 2000, so the pilot is rescued.
    // With no craft of either kind, kFar >> 1 < kFar also means a rescue.
    return (friendly >> 1) < enemy ? 1 : 0;
}

void StartEjectSequence() {
    PlayMusicSting(kLossSting);
    HyperspacePhase = 0;
    // A free camera left where the craft was; the frame keeps it aimed at
    // the wreck.
    FlightView.viewObjectId = kFreeCamera;
    FlightView.externalView = 1;
    FlightView.chaseLag = 1;
    if (const ObjectSlot* player = PlayerSlot(); player != nullptr) ViewCameraPosition = player->previous;
    FlightView.viewTurnOffset = 0;
    FlightView.viewPitchOffset = 0;
    ClearMessageQueue();
    const CraftState* craft = PlayerCraftState();
    // A working ejection system gives the panel-less view and the ejection message. Otherwise the
    // pilot is killed.
    if (craft != nullptr && (craft->primaryWorking & SystemEjection) != 0) {
        SelectCockpitView(kNoPanelView);
        ShowMessage(kEjectedMessage);
    } else {
        SelectCockpitView(0);
        ShowMessage(kKilledMessage);
    }
    PlayerEjected = 1;  // the flight waits for its end from now on
}

uint16_t GetWeaponMessage(uint16_t objectType) {
    if (objectType == 143) return 8;
    if (objectType == 144) return 9;
    // Example: type 150 gives message 186.
    if (objectType >= 148 && objectType <= 152) return static_cast<uint16_t>(184 + objectType - 148);
    return 0;
}
