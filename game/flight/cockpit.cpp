#include "game/flight/cockpit.h"

#include "game/flight/flightglobals.h"
#include "game/flight/messages.h"
#include "game/render/frame.h"
#include "game/render/ftext.h"
#include "game/render/spanedge.h"
#include "game/render/viddrv.h"
#include "lib/platform/notyet.h"

uint8_t PlayerCockpitLoaded = 0;

namespace {

// A row mask with every row of the view open: a start byte of 1, then one
// run of the view width (1..255 one byte; 255 + k as 0, k; 511 + k as
// 0, 0, k).
void WriteOpenMask(uint8_t* at, int32_t bytes, int32_t width, int32_t rows) {
    for (int32_t row = 0; row < rows; ++row) {
        uint8_t run[4] = {1};
        int32_t n = 1;
        if (width < 256) {
            run[n++] = static_cast<uint8_t>(width);
        } else if (width < 511) {
            run[n++] = 0;
            run[n++] = static_cast<uint8_t>(width - 255);
        } else {
            run[n++] = 0;
            run[n++] = 0;
            run[n++] = static_cast<uint8_t>(width - 511);
        }
        if (bytes < n) return;
        for (int32_t i = 0; i < n; ++i) *at++ = run[i];
        bytes -= n;
    }
}

// Until the cockpit files exist every flight shows the view without a
// panel: the whole view area open to the 3D scene, the flight palette up.
void ShowViewWithoutPanel(uint8_t* work) {
    SetTextWindow(0, 0, static_cast<int16_t>(FlightScreen.width), static_cast<int16_t>(FlightScreen.viewHeight));
    SetTextBackColor(0);
    ActiveVideoDriver.clearWindow();
    SetViewport(FlightScreen.width, FlightScreen.viewHeight, 0);
    const uint32_t offset = FlightViewport.rowMaskOffset;
    if (offset < uint32_t(FlightGlobals.viewBufferBytes))
        WriteOpenMask(work + offset, FlightGlobals.viewBufferBytes - int32_t(offset), FlightViewport.width,
                      FlightViewport.height);
    SetVerticalViewOffset(0);
    ViewRedrawFlag = 1;
    RefreshPalette();
}

}  // namespace

void LoadPlayerCockpit() { NOT_YET_BUILT(); }

void ResetCockpitView() {
    NOT_YET_BUILT();
    if (uint8_t* work = FlightGlobals.buffers.workBuffer; work != nullptr) ShowViewWithoutPanel(work);
    InitMessageArea();  // the view's reset sets the message line up again
}

void ResetCockpitState() { PlayerCockpitLoaded = 0; }
