#include "game/flight/filmplay.h"

#include "lib/platform/notyet.h"

uint16_t FilmPlayback = 0;
const uint8_t* FilmRecord = nullptr;
uint8_t FilmFastMode = 0;
uint16_t FilmFastBudget = 0;
uint8_t InputSpoolOn = 0;
uint32_t FilmRecordLimit = 0;
uint32_t FilmRecordCount = 0;
uint32_t RecordsPlayed = 0;
uint16_t RecordsInBuffer = 0;
const uint8_t* FilmInputBuffer = nullptr;

void RunFilmViewer() { NOT_YET_BUILT(); }

void PlaceFilmCamera() { NOT_YET_BUILT(); }

void StopPlayback() { NOT_YET_BUILT(); }

uint8_t ReadInputSpool() {
    NOT_YET_BUILT();
    return 0;
}

void ResetFilmState() {
    FilmPlayback = 0;
    FilmRecord = nullptr;
    FilmFastMode = 0;
    FilmFastBudget = 0;
    InputSpoolOn = 0;
    FilmRecordLimit = 0;
    FilmRecordCount = 0;
    RecordsPlayed = 0;
    RecordsInBuffer = 0;
    FilmInputBuffer = nullptr;
}
