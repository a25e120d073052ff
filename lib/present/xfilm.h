// XFILM: films, scripts that bring a screen to life frame by frame, in one
// list in descending priority.
#pragma once

#include <cstdint>

struct XFilm;

// The head of the film list.
XFilm* XFilmGetList();
// Per view frame: starts, steps, loops and stops the films.
void XFilmUpdateAll(int32_t frame);
// broadcast(film, frame) for every film that has one.
void XFilmBroadcast(int32_t frame);
void XFilmResortIfNeeded();
// The films' own drawing through the viewports.
void XFilmDrawAll(int16_t redraw);
// From the film along the links: each removed from the list and freed with
// its blocks and their objects.
void XFilmFreeChain(XFilm* first);
