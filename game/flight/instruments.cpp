#include "game/flight/instruments.h"

#include <cstdio>

#include "game/flight/missionflight.h"
#include "game/render/ftext.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "lib/platform/notyet.h"

// Until the cockpit's panels exist only the mission clock is shown: the time
// left in the view's top right corner (the message line runs under the
// view), in the flight palette's white on the view's background (the panel
// colours 0..63 come with the cockpit).
void UpdateCockpit() {
    NOT_YET_BUILT();
    if (FlightFonts[1].data == nullptr) return;
    SelectFlightFont(2);
    SetTextWindow(0, 0, static_cast<int16_t>(FlightScreen.width), static_cast<int16_t>(FlightScreen.viewHeight));
    SetTextBackColor(251);
    SetTextColor(255);
    char text[8];
    std::snprintf(text, sizeof text, "%02u:%02u", unsigned{MissionCountdown.minutes} % 100,
                  unsigned{MissionCountdown.seconds} % 100);
    const int16_t width = static_cast<int16_t>(FlightTextWidth("00:00") + 4);
    const int16_t x = static_cast<int16_t>(FlightScreen.width - width);
    const int16_t y = 2;
    ActiveVideoDriver.fillRect(x, y, FlightScreen.width, y + FlightText.lineHeight);
    SetTextPos(static_cast<int16_t>(x + 2), y);
    DrawFlightText(text);
}

void DrawSystemLights() { NOT_YET_BUILT(); }
void RedrawCockpit() { NOT_YET_BUILT(); }
