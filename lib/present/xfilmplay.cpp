// XFILMPLAY: the playback of the films XFILM loaded: the per-frame driver,
// reset and step with their palette decisions, the block commands, the
// pending screen transition, the broadcast and draw passes.
#include "lib/present/xfilmplay.h"

#include "lib/platform/lebytes.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmemptr.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xfade.h"
#include "lib/present/xfilm.h"
#include "lib/present/xpal.h"
#include "lib/present/xsndobj.h"
#include "lib/present/xview.h"
#include "lib/present/xviewadd.h"

namespace {

const char* const kModule = "XFILM.C";
// A walk of a list that has not ended after this many steps is a loop.
constexpr int32_t kLongestList = 32768;

// The one pending screen transition of all films.
struct XFilmPlayState {
    uint8_t pendingType = 0;
    uint8_t pendingKind = 0;
};

XFilmPlayState xfilmplay;

// Returns false, after reporting XERR_POINTER, only for a null film; the validity check runs
// through XLIB_CHECK3, so whether it reports anything depends on the check level.
bool FilmOk(const XFilm* film) {
    if (!XLIB_OK(kModule, XERR_POINTER, film != nullptr)) return false;
    XLIB_CHECK3(kModule, XERR_POINTER, XMemPtrIsValid(film));
    return true;
}

// ------------------------------------------------------------------ records in a stream

// The record at the read position, or none past the stream.
const uint8_t* Record(const XFilmBlock* block, const uint8_t* stream) {
    // The header bytes (size and opcode) must lie inside the block's length, so a caller can
    // always read offsets 0 to 3 of the returned record.
    if (block->position + XFILM_RECORD_HEADER_BYTES > block->length) return nullptr;
    return stream + block->position;
}

// Argument bytes of the record at offset `at`: within the record, else 0.
struct Args {
    const uint8_t* record;
    uint16_t size;
    // The record's own size bounds every argument. For example, with size 8, Int(4) and Int(6) are
    // read, and Int(8) is 0 because 8 + 2 > 8. A short record therefore behaves as if its missing
    // arguments were zero.
    int16_t Int(int at) const { return at + 2 <= size ? LeI16(record + at) : 0; }
    uint8_t Byte(int at) const { return at + 1 <= size ? record[at] : 0; }
};

// ------------------------------------------------------------------ running commands

void ExecuteActor(XActor* a, const Args& r, uint16_t opcode) {
    switch (opcode) {
        case XFILM_OP_POSITION:
            XActorSetPosition(a, r.Int(4), r.Int(6), r.Int(8), r.Int(10));
            break;
        case XFILM_OP_VELOCITY:
            XActorSetVelocity(a, r.Int(4), r.Int(6), r.Int(8), r.Int(10));
            break;
        case XFILM_OP_LAYER:
            XActorSetLayer(a, r.Int(4));
            break;
        case XFILM_OP_SET_FRAME:
            XActorSetFrame(a, r.Int(4), r.Int(6));
            break;
        case XFILM_OP_FRAME_STEP:
            XActorSetFrameStep(a, r.Int(4), r.Int(6));
            break;
        case XFILM_OP_USER_A:
            a->userA = r.Int(4);
            break;
        case XFILM_OP_USER_B:
            a->userB = r.Int(4);
            break;
        case XFILM_OP_CLIP: {
            XRect clip{};
            XRectSet(&clip, r.Int(4), r.Int(6), r.Int(8), r.Int(10));
            XActorSetClip(a, &clip);
            break;
        }
        case XFILM_OP_RECT_VELOCITY:
            XActorSetRectVelocity(a, r.Int(4), r.Int(6), r.Int(8), r.Int(10));
            break;
        case XFILM_OP_SHOW:
            // Any nonzero first argument shows the actor; zero hides it.
            if (r.Int(4) != 0)
                XActorShow(a);
            else
                XActorHide(a);
            break;
        case XFILM_OP_FLIP:
            XActorSetFlip(a, r.Int(4), r.Int(6));
            break;
        default:
            break;
    }
}

void ExecuteView(const XFilm* film, const Args& r, uint16_t opcode) {
    switch (opcode) {
        case XFILM_OP_FILL: {
            // The five arguments are single bytes at offsets 4 to 8, not 16-bit values like the
            // other commands'.
            const uint8_t first = r.Byte(4), last = r.Byte(5), red = r.Byte(6), green = r.Byte(7), blue = r.Byte(8);
            // A reversed range or a component above 63 is skipped like an unknown opcode.
            if (first > last || red > XPAL_MAX_COMPONENT || green > XPAL_MAX_COMPONENT || blue > XPAL_MAX_COMPONENT)
                break;
            // For example, first 16, last 31 and 63,0,0 make target entries 16 to 31 full red; it
            // changes only the target palette, which reaches the screen through the palette
            // decision after the frame.
            XPalFillTarget(first, last, red, green, blue);
            break;
        }
        case XFILM_OP_BLACK:
            // The target is blackened first, so entries the base palette does not set stay black,
            // which is the same start XFilmReset gives.
            XPalFillTarget(0, XPAL_ENTRIES - 1, 0, 0, 0);
            if (film->basePalette != nullptr) XPalSetTarget(film->basePalette);
            break;
        case XFILM_OP_TRANSITION:
            // Only records the request. It is started later by the palette decision, and a second
            // request in the same frame replaces the first.
            XFilmSetPendingTransition(r.Int(4), r.Int(6));
            break;
        default:
            break;
    }
}

void StartSound(XSoundObject* s) {
    // Only the value 1 means speech; any other speechFlag starts the sound as an effect.
    if (s->speechFlag == 1)
        XSndObjStartSpeech(s);
    else
        XSndObjStartEffect(s);
}

void ExecuteSound(XSoundObject* s, const Args& r, uint16_t opcode) {
    switch (opcode) {
        case XFILM_OP_START:
            StartSound(s);
            break;
        case XFILM_OP_STOP:
            XSndObjStop(s);
            break;
        case XFILM_OP_VOLUME:
            XSndObjSetVolume(s, r.Int(4));
            break;
        case XFILM_OP_FADE:
            XSndObjFadeVolume(s, r.Int(4), r.Int(6));
            break;
        case XFILM_OP_HOLD:
            s->holdMode = r.Int(4);
            // holdMode keeps whatever value the record holds, but only 1 calls XSndObjSetHold.
            if (s->holdMode == 1) XSndObjSetHold(s);
            break;
        case XFILM_OP_SPEECH:
            s->speechFlag = r.Int(4);
            break;
        case XFILM_OP_PLAY:
        case XFILM_OP_PLAY_PAN:
            // In PLAY and PLAY_PAN a zero argument means "leave unchanged", so these records
            // cannot set a volume or pan of 0; the separate VOLUME command can.
            if (r.Int(4) != 0) StartSound(s);
            if (r.Int(6) != 0) XSndObjSetVolume(s, r.Int(6));
            if (r.Int(8) != 0 || r.Int(10) != 0) XSndObjFadeVolume(s, r.Int(8), r.Int(10));
            // PLAY ends here; PLAY_PAN also reads the pan and pan-fade arguments at offsets 12 to
            // 16.
            if (opcode == XFILM_OP_PLAY) break;
            if (r.Int(12) != 0) XSndObjSetPan(s, r.Int(12));
            if (r.Int(14) != 0 || r.Int(16) != 0) XSndObjFadePan(s, r.Int(14), r.Int(16));
            break;
        default:
            break;
    }
}

// The commands of the current frame, each executed by the block's kind.
template <typename Execute>
void RunCommands(const XFilm* film, XFilmBlock* block, const uint8_t* stream, Execute execute) {
    // Commands run only when the read position is at the marker for the film's current frame;
    // otherwise the position is left as it is for a later frame.
    if (XFilmAtFrame(film, block, stream) == 0) return;
    for (;;) {
        // The first skip steps over the frame marker itself. Each later skip steps over the
        // command just executed, until the next marker or the end record stops the loop.
        XFilmSkipCommand(block, stream);
        if (XFilmAtMarkerOrEnd(block, stream) != 0) return;
        const uint8_t* record = Record(block, stream);
        // Record cannot be null here, because XFilmAtMarkerOrEnd has just returned 0, which it
        // does only when a record header fits in the stream.
        const uint16_t size = LeU16(record);
        const Args args{record, size};
        execute(args, LeU16(record + 2));
    }
}

// ------------------------------------------------------------------ reset and step

void CopyCurrentToSourceAndTarget() {
    XPalCurrentToTarget(0, 0, XPAL_ENTRIES - 1);
    XPalCurrentToSource(0, 0, XPAL_ENTRIES - 1);
}

// After a reset or a step: how the screen's palette follows the target.
void PaletteDecision(bool atReset) {
    // When the frame left the target equal to the source, no palette change is needed; a pending
    // transition still runs, with keepTarget 0.
    if (XPalSourceEqualsTarget() != 0) {
        if (XFilmHasPendingTransition() != 0) XFilmRunPendingTransition(0);
        return;
    }
    if (XFilmHasPendingTransition() != 0) {
        // A changed target with a pending transition lets that transition carry the change, with
        // keepTarget 1 so it ends in the new target.
        XFilmRunPendingTransition(1);
        return;
    }
    // At a reset while a fade is still running, the new target is put on the screen at once
    // instead of starting another fade.
    if (atReset && XFadeRunning() != 0) {
        XPalTargetToCurrent(0, 0, XPAL_ENTRIES - 1);
        XPalUploadAll();
        return;
    }
    // Otherwise the one-step palette switch described in the header is started.
    XFadeStartPalette(XFADE_PAL_SWITCH, 1, 1, 0, 1);
}

using BlockFn = void (*)(XFilm*, XFilmBlock*, uint8_t*);

// fn(block) by kind for every block still in the table.
void ForEachBlock(XFilm* film, const BlockFn (&byKind)[4]) {
    // The index runs over every table slot; empty handles and blocks of other kinds are skipped
    // without stopping the walk.
    for (int16_t i = 0; i < film->blockCount; ++i) {
        const XHandle h = XFilmGetBlock(film, i);
        if (h == 0) continue;
        XFilmBlockLock lock(h);
        XFilmBlock* block = lock.get();
        if (block == nullptr || block->kind < XFILM_KIND_VIEW || block->kind > XFILM_KIND_SOUND) continue;
        // The tables passed in list their functions in the order view, actor, palette, sound, and
        // this index relies on that order (kind minus XFILM_KIND_VIEW, 0 to 3).
        byKind[block->kind - XFILM_KIND_VIEW](film, block, XFilmBlockStream(block));
    }
}

// Walks the film list; the next film is taken before the visit.
template <typename Visit>
void ForEachFilm(Visit visit) {
    int32_t steps = 0;
    for (XFilm* f = XFilmGetList(); f != nullptr;) {
        // After 32768 films the walk reports XERR_NOT_IN_LIST and stops, so a list that links back
        // on itself cannot hang the caller.
        if (!XLIB_OK(kModule, XERR_NOT_IN_LIST, ++steps <= kLongestList)) return;
        XFilm* next = f->next;
        visit(f);
        f = next;
    }
}

}  // namespace

// ------------------------------------------------------------------ playback

void XFilmUpdateAll(int32_t frame) {
    ForEachFilm([frame](XFilm* film) {
        // The start frame takes precedence: a film whose start and stop frames are equal is reset
        // and then stopped in the same view frame.
        if (frame == film->startFrame) {
            XFilmStart(film);
            if (frame == film->stopFrame) XFilmStop(film);
        } else if (frame == film->stopFrame) {
            XFilmStop(film);
        } else if (film->length != 0) {
            // film->frame counts from 1 after a reset, so a film of length L runs frames 1 to L-1
            // before looping or stopping.
            if (film->frame >= film->length) {
                if ((film->flags & XFILM_LOOP) != 0)
                    XFilmRestart(film);
                else
                    XFilmStop(film);
            } else if ((film->flags & XFILM_RUNNING) != 0 && film->step != nullptr) {
                film->step(film);
            }
        } else if ((film->flags & XFILM_RUNNING) != 0) {
            // A film with no length that is still running is stopped on any frame other than its
            // start or stop frame.
            XFilmStop(film);
        }
    });
}

void XFilmStart(XFilm* film) {
    if (!FilmOk(film)) return;
    XFilmReset(film);
    film->flags |= XFILM_SHOWN | XFILM_RUNNING;
}

void XFilmStop(XFilm* film) {
    if (!FilmOk(film)) return;
    // The cast is needed because ~ promotes the flags to int.
    film->flags &= static_cast<uint16_t>(~(XFILM_SHOWN | XFILM_RUNNING));
}

void XFilmRestart(XFilm* film) { XFilmReset(film); }

void XFilmReset(XFilm* film) {
    if (!FilmOk(film)) return;
    // The frame is 0 during the reset so XFilmAtFrame matches the frame-0 markers; it is set to 1
    // afterwards, ready for the first step.
    film->frame = 0;
    // The source and target start as the current screen palette, so PaletteDecision can tell
    // whether the reset changed anything.
    CopyCurrentToSourceAndTarget();
    XPalFillTarget(0, XPAL_ENTRIES - 1, 0, 0, 0);
    if (film->basePalette != nullptr) XPalSetTarget(film->basePalette);
    static constexpr BlockFn kResets[4] = {XFilmResetView, XFilmResetActor, XFilmResetPalette, XFilmResetSound};
    ForEachBlock(film, kResets);
    PaletteDecision(true);
    film->frame = 1;
}

void XFilmStep(XFilm* film) { XFilmStepFrame(film); }

void XFilmStepFrame(XFilm* film) {
    if (!FilmOk(film)) return;
    // While a fade runs, the step neither resets the source and target nor makes a palette
    // decision; the blocks' commands still run and the frame still advances.
    const bool transition = XFadeRunning() != 0;
    if (!transition) CopyCurrentToSourceAndTarget();
    static constexpr BlockFn kRuns[4] = {XFilmRunView, XFilmRunActor, XFilmRunPalette, XFilmRunSound};
    ForEachBlock(film, kRuns);
    if (!transition) PaletteDecision(false);
    // The counter is 16-bit and wraps from 65535 to 0.
    film->frame = static_cast<uint16_t>(film->frame + 1);
}

void XFilmResetView(XFilm* film, XFilmBlock* block, uint8_t* stream) {
    if (!FilmOk(film) || XFilmBlockRuns(block, XFILM_KIND_VIEW) == 0) return;
    block->position = 0;
    // Reset rewinds the block to position 0; it runs commands only when the stream's first record
    // is the frame-0 marker.
    if (XFilmAtFrame(film, block, stream) != 0) XFilmRunView(film, block, stream);
}

void XFilmResetPalette(XFilm* film, XFilmBlock* block, uint8_t* stream) {
    if (!FilmOk(film) || XFilmBlockRuns(block, XFILM_KIND_PALETTE) == 0) return;
    block->position = 0;
    if (XFilmAtFrame(film, block, stream) != 0) XFilmRunPalette(film, block, stream);
}

void XFilmResetActor(XFilm* film, XFilmBlock* block, uint8_t* stream) {
    if (!FilmOk(film) || XFilmBlockRuns(block, XFILM_KIND_ACTOR) == 0) return;
    block->position = 0;
    // Before the frame-0 commands run, the actor's state is cleared to zeros and the canvas clip,
    // and the actor is hidden.
    auto* a = static_cast<XActor*>(block->object);
    XRect clip{};
    XCanvasGetClip(&clip);
    XActorSetClip(a, &clip);
    XActorSetPosition(a, 0, 0, 0, 0);
    XActorSetVelocity(a, 0, 0, 0, 0);
    XActorSetFrame(a, 0, 0);
    XActorSetFrameStep(a, 0, 0);
    XActorSetLayer(a, 0);
    XActorSetFlip(a, 0, 0);
    if (XActorIsVisible(a) != 0) XActorHide(a);
    a->userA = 0;
    a->userB = 0;
    if (XFilmAtFrame(film, block, stream) != 0) XFilmRunActor(film, block, stream);
}

void XFilmResetSound(XFilm* film, XFilmBlock* block, uint8_t* stream) {
    if (!FilmOk(film) || XFilmBlockRuns(block, XFILM_KIND_SOUND) == 0) return;
    block->position = 0;
    auto* s = static_cast<XSoundObject*>(block->object);
    // Hold and speech modes go back to 0, so a later START plays an effect unless the stream sets
    // them again.
    s->holdMode = 0;
    s->speechFlag = 0;
    if (XFilmAtFrame(film, block, stream) != 0) XFilmRunSound(film, block, stream);
}

void XFilmRunView(XFilm* film, XFilmBlock* block, uint8_t* stream) {
    if (!FilmOk(film) || XFilmBlockRuns(block, XFILM_KIND_VIEW) == 0) return;
    RunCommands(film, block, stream, [film](const Args& r, uint16_t op) { ExecuteView(film, r, op); });
}

void XFilmRunPalette(XFilm* film, XFilmBlock* block, uint8_t* stream) {
    if (!FilmOk(film) || XFilmBlockRuns(block, XFILM_KIND_PALETTE) == 0) return;
    const auto* palette = static_cast<const XPalette*>(block->object);
    RunCommands(film, block, stream, [palette](const Args&, uint16_t op) {
        // Every PALETTE command makes the block's palette the target; arguments are ignored.
        if (op == XFILM_OP_PALETTE) XPalSetTarget(palette);
    });
}

void XFilmRunActor(XFilm* film, XFilmBlock* block, uint8_t* stream) {
    if (!FilmOk(film) || XFilmBlockRuns(block, XFILM_KIND_ACTOR) == 0) return;
    auto* a = static_cast<XActor*>(block->object);
    // The actor's own update runs on every run of the block, even when no commands are due this
    // frame.
    if (a->update != nullptr) a->update(a);
    RunCommands(film, block, stream, [a](const Args& r, uint16_t op) { ExecuteActor(a, r, op); });
}

void XFilmRunSound(XFilm* film, XFilmBlock* block, uint8_t* stream) {
    if (!FilmOk(film) || XFilmBlockRuns(block, XFILM_KIND_SOUND) == 0) return;
    auto* s = static_cast<XSoundObject*>(block->object);
    RunCommands(film, block, stream, [s](const Args& r, uint16_t op) { ExecuteSound(s, r, op); });
}

int16_t XFilmAtFrame(const XFilm* film, const XFilmBlock* block, const uint8_t* stream) {
    if (film == nullptr || block == nullptr || stream == nullptr) return 0;
    // Six bytes are needed: size, opcode, and the frame number at offset 4.
    if (block->position + 6 > block->length) return 0;
    const uint8_t* record = stream + block->position;
    return LeU16(record + 2) == XFILM_OP_FRAME && LeU16(record + 4) == film->frame ? 1 : 0;
}

int16_t XFilmAtMarkerOrEnd(const XFilmBlock* block, const uint8_t* stream) {
    // Missing input counts as the end, so RunCommands stops instead of reading.
    if (block == nullptr || stream == nullptr) return 1;
    const uint8_t* record = Record(block, stream);
    if (record == nullptr) return 1;
    const uint16_t opcode = LeU16(record + 2);
    return opcode == XFILM_OP_FRAME || opcode == XFILM_OP_END ? 1 : 0;
}

void XFilmSkipCommand(XFilmBlock* block, const uint8_t* stream) {
    if (block == nullptr || stream == nullptr) return;
    const uint8_t* record = Record(block, stream);
    // With no record at the position, size is 0, which sends the position to the end.
    const uint16_t size = record != nullptr ? LeU16(record) : 0;
    // A record that cannot be stepped over ends the stream.
    if (size < XFILM_RECORD_HEADER_BYTES || block->position + size > block->length)
        block->position = block->length;
    else
        block->position = static_cast<uint16_t>(block->position + size);
}

void XFilmSetPendingTransition(int16_t type, int16_t paletteKind) {
    // Only the low bytes are kept; for example, type 0x0103 is stored as 3.
    xfilmplay.pendingType = static_cast<uint8_t>(type & 0xFF);
    xfilmplay.pendingKind = static_cast<uint8_t>(paletteKind & 0xFF);
}

void XFilmClearPendingTransition() { xfilmplay.pendingType = xfilmplay.pendingKind = 0; }

// A request of type 0 and kind 0 cannot be pending; setting both to 0 is the same as clearing.
int16_t XFilmHasPendingTransition() { return xfilmplay.pendingType != 0 || xfilmplay.pendingKind != 0 ? 1 : 0; }

void XFilmRunPendingTransition(int16_t keepTarget) {
    const int16_t batch = xfilmplay.pendingKind == XFADE_PAL_CROSS && xfilmplay.pendingType <= XFADE_TYPE_MIDDLE32 ? 0 : 1;
    XFadeStartScreen(xfilmplay.pendingType, xfilmplay.pendingKind, keepTarget, 0, batch);
    // Cleared after starting, so each request runs at most once.
    XFilmClearPendingTransition();
}

void XFilmBroadcast(int32_t frame) {
    ForEachFilm([frame](XFilm* film) {
        if (film->broadcast != nullptr) film->broadcast(film, frame);
    });
}

void XFilmDrawAll(int16_t redraw) {
    for (int16_t v = 0; v < XVIEW_VIEWPORTS; ++v) {
        XRect area{};
        XViewGetRect(v, &area);
        // Viewports with an empty rectangle are skipped without visiting any film.
        if (XRectIsEmpty(&area) != 0) continue;
        ForEachFilm([&](XFilm* film) {
            // The timer is updated for every film visited, including those skipped below.
            XTimerUpdate();
            if (film->draw == nullptr || (film->flags & XFILM_SHOWN) == 0) return;
            XRect screen{}, clip{};
            // A film is drawn only where XViewAddClipActor returns 1 and fills its screen and clip
            // rectangles for this viewport.
            if (XViewAddClipActor(v, film->priority, &film->rect, &screen, &clip) != 1) return;
            // A bitwise OR: a nonzero value asks the film to redraw, whether the caller asked for
            // it, the film has changed, or it always redraws.
            const auto r = static_cast<int16_t>(redraw | (film->flags & XFILM_CHANGED) | (film->flags & XFILM_ALWAYS_REDRAW));
            XCanvasSetClip(&clip);
            int16_t x = 0, y = 0;
            XFilmGetOrigin(film, &screen, &x, &y);
            film->draw(film, &screen, &clip, x, y, r);
        });
    }
    // The changed flag is cleared only after every viewport is drawn, so a changed film redraws in
    // each viewport it appears in.
    ForEachFilm([](XFilm* film) { film->flags &= static_cast<uint16_t>(~XFILM_CHANGED); });
}

void XFilmGetOrigin(const XFilm* film, const XRect* screen, int16_t* x, int16_t* y) {
    // Shifts the film's position by how far the visible screen rectangle lies from the film's
    // rectangle. For example, x 10, rect.left 100 and screen.left 120 give x = 30.
    if (!FilmOk(film) || !XLIB_OK(kModule, XERR_POINTER, screen != nullptr && x != nullptr && y != nullptr)) return;
    *x = static_cast<int16_t>(film->x + screen->left - film->rect.left);
    *y = static_cast<int16_t>(film->y + screen->top - film->rect.top);
}
