#include "game/render/frame.h"

#include <algorithm>
#include <iterator>

#include "game/flight/missionflight.h"
#include "game/render/backdrop.h"
#include "game/render/camera.h"
#include "game/render/spanfill.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/hyper.h"
#include "game/sim/objtable.h"
#include "lib/platform/notyet.h"
#include "lib/platform/xtimer.h"

int32_t ObjectViewPos[3] = {0, 0, 0};
uint8_t SunLightingFlag = 1;
uint8_t ViewBackgroundColor = 251;
uint16_t ViewRedrawFlag = 0;
FlightViewState FlightView;
uint16_t CurrentObjectId = 0;
int32_t ObjectWorldOffset[3] = {0, 0, 0};
uint16_t ObjectRadius = 0;
PointLight PointLights[kPointLightCount];
int32_t PointLightCount = 0;

// The cockpit camera of the viewed slot (or the stored angles), the empty
// scene through the span renderer and the star field; no objects are drawn
// yet.
void DrawFlightFrame() {
    NOT_YET_BUILT();
    const FlightViewState& v = FlightView;
    ObjectSlot* viewed = v.viewObjectId < StaticIdBase ? GetObjectSlot(v.viewObjectId) : nullptr;
    if (viewed != nullptr) {
        SetupCamera(viewed->roll, viewed->pitch, viewed->heading, v.extraTurn, v.viewPitchOffset, v.viewTurnOffset,
                    viewed);
        ViewCameraPosition = viewed->position;
    } else {
        SetupCamera(v.cameraRoll, v.cameraPitch, v.cameraHeading, 0, v.viewPitchOffset, v.viewTurnOffset, nullptr);
    }
    if (ViewRedrawFlag != 0) {
        ClearViewBuffer();
        BuildShadeTables();
        ViewRedrawFlag = 0;
    }
    BeginSpanFrame();
    CurrentObjectId = 0x3000;
    DrawBackdrop();
    PendingTicks = static_cast<uint16_t>(PendingTicks + XTimerTakeTicks());
    RenderSpans();
    PendingTicks = static_cast<uint16_t>(PendingTicks + XTimerTakeTicks());
    ViewBackgroundColor = 251;
    if (HyperspacePhase != 3 && HyperspacePhase != 5) DrawStarfield();
}

void ResetFrameState() {
    std::fill(std::begin(ObjectViewPos), std::end(ObjectViewPos), 0);
    SunLightingFlag = 1;
    ViewBackgroundColor = 251;
    ViewRedrawFlag = 0;
    FlightView = FlightViewState{};
    CurrentObjectId = 0;
    std::fill(std::begin(ObjectWorldOffset), std::end(ObjectWorldOffset), 0);
    ObjectRadius = 0;
    std::fill(std::begin(PointLights), std::end(PointLights), PointLight{});
    PointLightCount = 0;
}
