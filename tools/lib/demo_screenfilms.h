// The films of the presentation library's demo data, in RESOURCE\TEST.PQD
// with the images, palettes and sounds they name.
//
// FILM "demo" (96 frames, 320 x 200): a background (DELT "stagea" or
// "stageb"), two balls sharing one DELT "ball", an ANIM "spinner" turning
// as it moves, a RAW "stripe" along the bottom, a CUST actor moving
// unseen, palettes PLTT "filma" and "filmb", and the VOIC "chime". At frame
// 0 the screen switches to "filma"; at 24 it fades through black to
// "filmb" with the other background (type 2, kind 2); at 48 the first
// background slides in from the left while the palette switches half-way
// (type 4, kind 1); at 72 the second is wiped in from the left (type 12,
// kind 1). The chime starts at 12 (effect), 36 (speech), 60 and 84.
//
// Coverage films: "opcodes" runs every opcode in its kind and some in the
// wrong kind, with an ANIM block whose first marker is frame 2; "twodelt"
// names DELT "runs" in two blocks; "noanim" names a missing ANIM in its
// third block and is not loaded.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/demo.h"
#include "tools/lib/film.h"
#include "tools/lib/pltt.h"

namespace tools {

Film DemoFilm();
Pltt DemoFilmPaletteA();
Pltt DemoFilmPaletteB();
// The films, images, palettes and placeholder sounds above.
void DemoAddTestFilms(PqdContainer& test);

}  // namespace tools
