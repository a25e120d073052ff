#include "game/flight/instruments.h"

#include <algorithm>

#include "game/flight/cockpit.h"
#include "game/flight/flightglobals.h"
#include "game/flight/missionflight.h"
#include "game/render/ftext.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "lib/platform/notyet.h"

int16_t IndicatorCache[kCockpitIndicators];

namespace {

constexpr uint16_t kClockSlot = 30;

// The bytes of the image at `address`, up to and including its end byte.
int32_t ImageBytes(const uint8_t* address) {
    if (address == nullptr) return 0;
    const uint8_t* end = ImageMemoryEnd;
    int32_t n = 0;
    if (ImageWriteAddress != nullptr && end != nullptr && address < end) {
        while (address + n < end && address[n] != 0xFF) ++n;
        return n + 1;
    }
    return 1;
}

const uint8_t* SharedImage(uint32_t index) {
    if (index >= kSharedImageCount) return nullptr;
    return SharedImageTable[index];
}

}  // namespace

void DrawIndicatorImage(uint16_t slot, int16_t state) {
    if (slot >= kCockpitIndicators || IndicatorCache[slot] == state) return;
    IndicatorCache[slot] = state;
    const CockpitIndicator& at = PlayerCockpit.indicators[slot];
    const uint8_t* image = SharedImage(uint32_t{at.imageBase} + static_cast<uint16_t>(state));
    ActiveVideoDriver.drawRle(image, ImageBytes(image), at.x, at.y, at.colour, 0);
}

void DrawIndicatorSilhouette(uint16_t slot, uint8_t colour) {
    if (slot >= kCockpitIndicators || IndicatorCache[slot] == colour) return;
    IndicatorCache[slot] = colour;
    const CockpitIndicator& at = PlayerCockpit.indicators[slot];
    const uint8_t* image = SharedImage(at.imageBase);
    DrawRleSilhouette(image, ImageBytes(image), at.x, at.y, kPanelTransparent, colour);
}

void DrawIndicatorNumber(uint16_t slot, uint16_t value, uint16_t forced) {
    if (slot >= kCockpitIndicators || IndicatorCache[slot] == static_cast<int16_t>(value)) return;
    IndicatorCache[slot] = static_cast<int16_t>(value);
    const CockpitIndicator& at = PlayerCockpit.indicators[slot];
    const int16_t cell = FlightDisplay.currentMode == kFlightMode320 ? 4 : 8;
    SetTextWindow(static_cast<int16_t>(at.x), static_cast<int16_t>(at.y),
                  static_cast<int16_t>(at.x + cell * at.imageBase + 1),
                  static_cast<int16_t>(at.y + FlightText.lineHeight));
    SetTextColor(at.colour);
    SetTextPos(static_cast<int16_t>(at.x), static_cast<int16_t>(at.y));
    DrawNumber(value, at.imageBase, forced);
}

void DrawIndicatorBar(uint16_t count, uint16_t slot, uint16_t segments, uint16_t step) {
    if (slot >= kCockpitIndicators || IndicatorCache[slot] == static_cast<int16_t>(count)) return;
    IndicatorCache[slot] = static_cast<int16_t>(count);
    const CockpitIndicator& at = PlayerCockpit.indicators[slot];
    for (uint16_t i = 0; i < segments; ++i) {
        const uint8_t* image = SharedImage(uint32_t{at.imageBase} + (i < count ? 1 : 0));
        ActiveVideoDriver.drawRle(image, ImageBytes(image), at.x, int32_t{at.y} - int32_t{i} * step,
                                  kPanelTransparent, 0);
    }
}

void DrawSystemLights() { NOT_YET_BUILT(); }

void ClearEquipmentLights() { NOT_YET_BUILT(); }

void RedrawCockpit() {
    std::fill(std::begin(IndicatorCache), std::end(IndicatorCache), kIndicatorRedraw);
    ClearEquipmentLights();
    DrawSystemLights();
    UpdateCockpit();
}

// Until the instruments are built only the mission clock is shown.
void UpdateCockpit() {
    NOT_YET_BUILT();
    if (FlightFonts[1].data == nullptr || PlayerCockpitLoaded == 0) return;
    SelectFlightFont(2);
    const uint16_t seconds = uint16_t{MissionCountdown.minutes} * 100 + MissionCountdown.seconds;
    DrawIndicatorNumber(kClockSlot, seconds, 4);
}

void ForgetTargetCameraReadout() { NOT_YET_BUILT(); }

void ResetInstrumentsState() { std::fill(std::begin(IndicatorCache), std::end(IndicatorCache), kIndicatorRedraw); }
