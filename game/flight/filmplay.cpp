#include "game/flight/filmplay.h"

#include "lib/platform/notyet.h"

uint16_t FilmPlayback = 0;
const uint8_t* FilmRecord = nullptr;
uint8_t FilmPlaying = 0;
uint8_t FilmFastMode = 0;
uint16_t FilmFastBudget = 0;
uint8_t InputSpoolOn = 0;
uint32_t FilmRecordLimit = 0;
uint32_t FilmRecordCount = 0;
uint16_t FilmSeed = 0;
uint32_t RecordsPlayed = 0;
uint16_t RecordsInBuffer = 0;
const uint8_t* FilmInputBuffer = nullptr;
char FilmName[kFilmNameSize] = "test";
uint8_t FilmSoundRunning = 0;
uint16_t FilmSavedVolume = 0;
uint16_t FilmShownCapacity = 0xFFFF;

void WriteInputRecord(const InputRecord& record, uint8_t* out) {
    out[0] = static_cast<uint8_t>(record.key);
    out[1] = static_cast<uint8_t>(record.key >> 8);
    out[2] = static_cast<uint8_t>(record.stickTurn);
    out[3] = static_cast<uint8_t>(static_cast<uint16_t>(record.stickTurn) >> 8);
    out[4] = static_cast<uint8_t>(record.stickPitch);
    out[5] = static_cast<uint8_t>(static_cast<uint16_t>(record.stickPitch) >> 8);
    out[6] = record.buttons;
    out[7] = record.frameTicks;
}

InputRecord ReadInputRecord(const uint8_t* in) {
    InputRecord r;
    r.key = static_cast<uint16_t>(in[0] | (in[1] << 8));
    r.stickTurn = static_cast<int16_t>(static_cast<uint16_t>(in[2] | (in[3] << 8)));
    r.stickPitch = static_cast<int16_t>(static_cast<uint16_t>(in[4] | (in[5] << 8)));
    r.buttons = in[6];
    r.frameTicks = in[7];
    return r;
}

uint8_t LoadFilmClip() {
    NOT_YET_BUILT();
    return 0;
}

uint8_t CopyFileBlock(uint32_t, FlightFile&, FlightFile&) {
    NOT_YET_BUILT();
    return 0;
}

uint8_t LoadFlightState(const char*) {
    NOT_YET_BUILT();
    return 0;
}

void StartPlayback() { NOT_YET_BUILT(); }

void RunFilmViewer() { NOT_YET_BUILT(); }

void PlaceFilmCamera() { NOT_YET_BUILT(); }

void ShowFilmStatus(uint16_t) { NOT_YET_BUILT(); }

void StopPlayback() { NOT_YET_BUILT(); }

uint8_t ReadInputSpool() {
    NOT_YET_BUILT();
    return 0;
}

void ResetFilmState() {
    FilmPlayback = 0;
    FilmRecord = nullptr;
    FilmPlaying = 0;
    FilmFastMode = 0;
    FilmFastBudget = 0;
    InputSpoolOn = 0;
    FilmRecordLimit = 0;
    FilmRecordCount = 0;
    FilmSeed = 0;
    RecordsPlayed = 0;
    RecordsInBuffer = 0;
    FilmInputBuffer = nullptr;
    FilmName[0] = 't';
    FilmName[1] = 'e';
    FilmName[2] = 's';
    FilmName[3] = 't';
    for (uint32_t i = 4; i < kFilmNameSize; ++i) FilmName[i] = 0;
    FilmSoundRunning = 0;
    FilmSavedVolume = 0;
    FilmShownCapacity = 0xFFFF;
}
