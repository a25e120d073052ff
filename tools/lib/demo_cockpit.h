// The demo cockpits, in CP320\ and CP640\ of the installed tree and of the
// CD: a layout (.INT) for every craft type with a model name, all of them
// sharing one set of view banks and one panel image list:
//   views 0 FRONT (kind 1), look views 1..15 (LEFT, REAR, HIGH of their own,
//   the others showing or mirroring those), 16 UP, 17 SCREEN with a caption,
//   18 without a panel, 19 FRONT2, 20 CAMERA, page backdrops 21..27 (PAGE,
//   and PAGEX read each time it is shown);
//   PANEL.PNL: bar segments (base +0/+1/+2), lights (states 0..3), system
//   lights (states 0 and 13), gauge and beam bar silhouettes, the recording
//   light.
// The film viewer's camera panel beside them: FILM.PQD (the panel picture
// in the 320 x 200 layout on either screen, its 320 x 123 window open) and
// CAMERAP.PNL (38 images).
// The panel art is our own: a dashboard with two radar scopes in colour 44,
// canopy struts, consoles and frames; masks follow the pictures.
#pragma once

#include <cstdint>
#include <vector>

#include "game/flight/cockpit.h"
#include "tools/lib/demo.h"

namespace tools {

struct DemoCockpitFile {
    const char* name;  // "FRONT.PQD"
    std::vector<uint8_t> bytes;
};

// The layout of the demo cockpits for one screen size (`large`: 640x480);
// `twoDigitCounts` for the craft whose warhead counts take two digits; the
// target window takes the size of the mask of `craftType`'s cockpit.
CockpitLayout DemoCockpitLayout(bool large, bool twoDigitCounts, uint8_t craftType = 0);
// The view banks and the image list for one screen size.
std::vector<DemoCockpitFile> DemoCockpitFiles(bool large);

void DemoWriteCockpits(DemoTree& tree);

}  // namespace tools
