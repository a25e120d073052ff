// Two drawing effects of the front end that change what is already on the
// canvas instead of covering it: the colour-offset actor, which adds its
// colour word to the palette index of every canvas pixel under its cel's
// shape, and panel shading, which darkens (on the tour desk: reddens) the
// inside of a framed rectangle through a colour table built from the
// current palette.
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"

struct XActor;

// The screen whose panels are reddened instead of darkened.
constexpr int16_t kRedShadeScreen = 160;
// The colour of a shaded panel's outline.
constexpr int16_t kShadeOutlineColour = 16;

// An actor draw callback: when asked to redraw, every canvas pixel covered
// by the current frame's cel (the cel's own pixel values are not used)
// becomes pixel + colour word, wrapping at 256. A cel wholly inside the
// drawing clip is changed in place; one partly inside is summed row by row
// in the canvas scratch memory and only the part inside the clip copied,
// leaving out sums of 0 (those pixels keep their value). The drawn part is
// marked dirty when the actor's mark-dirty flag is set. 1 after drawing; 0
// without a cel, for an empty frame, wholly outside the clip, or when the
// scratch memory cannot hold a clip row.
int16_t DrawColourOffsetActor(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                              int16_t redraw);

// Builds the shade table from the current palette: each entry's colour
// moved 160/256 of the way towards the target (red 63 on kRedShadeScreen,
// else black), then the nearest entry by summed squared component
// distances, scanning upwards and keeping the first nearest. Entries in a
// colour-cycle range of a listed palette whose cycling is on are never
// chosen; an entry with no usable entry at a distance below 4,095 maps to
// itself.
void BuildShadeTable();
// The table BuildShadeTable built last (256 entries).
const uint8_t* ShadeTable();

// A one-pixel outline in kShadeOutlineColour; the inside, one pixel in from
// each edge, is remapped through the shade table when the rectangle is more
// than 2 pixels wide and high.
void ShadePanel(const XRect* rect);

// Each canvas pixel p of the rectangle, cut to the drawing clip, becomes
// table[p] (256 entries).
void RemapScreenRect(const uint8_t* table, int16_t x, int16_t y, int16_t width, int16_t height);

// Puts the shade table back as the program starts (tests call it first).
void ResetShadeState();
