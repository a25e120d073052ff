// XFILM: the film list (no film is loaded yet: the list stays empty).
#include "lib/present/xfilm.h"

#include "lib/platform/notyet.h"

XFilm* XFilmGetList() {
    NOT_YET_BUILT();
    return nullptr;
}

void XFilmUpdateAll(int32_t) { NOT_YET_BUILT(); }

void XFilmBroadcast(int32_t) { NOT_YET_BUILT(); }

void XFilmResortIfNeeded() { NOT_YET_BUILT(); }

void XFilmDrawAll(int16_t) { NOT_YET_BUILT(); }

void XFilmFreeChain(XFilm*) { NOT_YET_BUILT(); }
