// The opening screens of the demo data set, in RESOURCE\ of both trees,
// every picture our own art in the colours of the standard palette:
//   TITLE.PQD     TEXT "title" (18 lines of the crawl), FONT "helv-20" (20
//                 rows: our 5x7 glyphs drawn twice as large), DELT "along"
//                 (320 x 200, the opening words), "vaskelor" (262 x 136,
//                 the title emblem, drawn in entries 81..96 only), "stars"
//                 (320 x 200), PLTT "title" (entries 81..176: the emblem's
//                 colours and the crawl's ramp).
//   QENLOGO.PQD   FILM "logo" (DemoLogoFilm) with the pictures it names,
//                 ANIM "fighter" and "fighter2" (32 cels each).
//   CREDITS.PQD   DELT "stars" (320 x 100), "redbar" and "bluebar" (240 x
//                 10), PLTT "colors" (entries 96..239: a ramp from dark to
//                 bright and back to dark).
//   MAINMENU.PQD  FILM "mainmenu" (the backdrop DELT "main-1" and the door
//                 ANIMs "m-hang-d", "m-door-1".."m-door-7", five cels each
//                 from shut to open, each over its door's rectangle), DELT
//                 "title" (the caption plate, 200 x 16 at (60, 178)).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/cel.h"
#include "tools/lib/demo.h"
#include "tools/lib/film.h"
#include "tools/lib/font.h"
#include "tools/lib/pqd.h"
#include "tools/lib/text.h"

namespace tools {

// The crawl's text: group 0, one string a line.
std::vector<TextGroup> DemoTitleText();
// "helv-20": codes 32 to 126 in cells 16 wide and 20 rows.
Font DemoTitleFont();

// The logo film (QENLOGO.PQD): kDemoLogoFrames frames; its actors by their
// user words: DELT "qlback" (the star field, A 20 and B 1: stamped, then
// the picture's actor), DELT "qlword" (the lettering, A 20 and B 0: stamped
// and dropped), DELT "qlplanet" (A 20 and B 2: stamped and kept, drifting),
// ANIM "qen3" (B 2: a bar under the lettering built up over 12 cels from
// frame 8, one cel every 2 frames, stamped at its last).
constexpr uint16_t kDemoLogoFrames = 240;
Film DemoLogoFilm();
// Fighter p's place, where it stops and is stamped: the centre of cel p of
// "fighter" (the cels of "fighter2" lie one step further out along the
// fighter's direction, to be drawn a step short of where they stop). The
// places lie in a grid of 8 x 4, apart from each other.
void DemoLogoFighterHome(int p, int* x, int* y);

// The files' contents, for the demo and for tests that change them.
PqdContainer DemoTitleContainer();
PqdContainer DemoLogoContainer();
PqdContainer DemoCreditsContainer();
PqdContainer DemoMainMenuContainer();

// The four files (a part of DemoBuild).
void DemoWriteOpening(DemoTree& tree);

}  // namespace tools
