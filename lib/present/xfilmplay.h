// XFILMPLAY: the playback of the films XFILM loads (lib/present/xfilm.h).
//
// The view loop starts each film at its start frame (XFilmUpdateAll): the
// reset runs the frame-0 commands, then one film frame runs per view frame,
// and at its end the film stops or, with the loop flag, starts over. After
// each film frame the palette decision puts the film's target palette on
// the screen: by a one-step switch at the next show, or by the screen
// transition a view command asked for (run by XFADE at the shows).
#pragma once

#include <cstdint>

#include "lib/platform/xrect.h"

struct XFilm;
struct XFilmBlock;

// ---------------------------------------------------------------- playback
// Per view frame: starts, steps, loops and stops the films.
void XFilmUpdateAll(int32_t frame);
// XFilmReset, then shown and running.
void XFilmStart(XFilm* film);
// Shown and running off.
void XFilmStop(XFilm* film);
// Frame 0 again (flags unchanged).
void XFilmRestart(XFilm* film);
// Film frame 0: the target palette black with the base palette over it,
// every block reset (and its frame-0 commands run), the palette decision;
// the next film frame is 1.
void XFilmReset(XFilm* film);
// The default step callback: XFilmStepFrame.
void XFilmStep(XFilm* film);
// One film frame: every block's commands of the current frame, the
// palette decision unless a screen transition runs, the next frame.
void XFilmStepFrame(XFilm* film);

// One block reset (read position 0; then its frame-0 commands when the
// stream stands at the marker of the film's current frame) and one block
// run (the commands of the current frame). Blocks whose object does not
// fit the function's kind are left alone.
void XFilmResetView(XFilm* film, XFilmBlock* block, uint8_t* stream);
void XFilmResetPalette(XFilm* film, XFilmBlock* block, uint8_t* stream);
void XFilmResetActor(XFilm* film, XFilmBlock* block, uint8_t* stream);
void XFilmResetSound(XFilm* film, XFilmBlock* block, uint8_t* stream);
void XFilmRunView(XFilm* film, XFilmBlock* block, uint8_t* stream);
void XFilmRunPalette(XFilm* film, XFilmBlock* block, uint8_t* stream);
void XFilmRunActor(XFilm* film, XFilmBlock* block, uint8_t* stream);
void XFilmRunSound(XFilm* film, XFilmBlock* block, uint8_t* stream);
// 1 when the record at the read position is the marker of the film's
// current frame.
int16_t XFilmAtFrame(const XFilm* film, const XFilmBlock* block, const uint8_t* stream);
// 1 when the record there is a marker or the end record.
int16_t XFilmAtMarkerOrEnd(const XFilmBlock* block, const uint8_t* stream);
// Read position += the record's size.
void XFilmSkipCommand(XFilmBlock* block, const uint8_t* stream);

// The one pending screen transition of all films (low bytes of type and
// palette kind; pending while either is nonzero).
void XFilmSetPendingTransition(int16_t type, int16_t paletteKind);
void XFilmClearPendingTransition();
int16_t XFilmHasPendingTransition();
// Starts it (batch unless it is a cross-fade of type 3 or less) and clears
// it; keepTarget 1 ends it in the target palette the film built.
void XFilmRunPendingTransition(int16_t keepTarget);

// broadcast(film, frame) for every film that has one, in list order.
void XFilmBroadcast(int32_t frame);
// The films' own drawing through the four viewports; then every film's
// changed flag is cleared.
void XFilmDrawAll(int16_t redraw);
// x = film x + screen left - rect left, y likewise.
void XFilmGetOrigin(const XFilm* film, const XRect* screen, int16_t* x, int16_t* y);
