#include "game/flight/filmplay.h"

#include "lib/platform/notyet.h"

uint16_t FilmPlayback = 0;
const uint8_t* FilmRecord = nullptr;
uint8_t FilmFastMode = 0;
uint16_t FilmFastBudget = 0;
uint8_t InputSpoolOn = 0;
uint32_t FilmRecordLimit = 0;

void RunFilmViewer() { NOT_YET_BUILT(); }

void PlaceFilmCamera() { NOT_YET_BUILT(); }

void ResetFilmState() {
    FilmPlayback = 0;
    FilmRecord = nullptr;
    FilmFastMode = 0;
    FilmFastBudget = 0;
    InputSpoolOn = 0;
    FilmRecordLimit = 0;
}
