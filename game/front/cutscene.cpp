/*
 * Plays one cut scene per call. RunCutScene finds the current state's row in SceneTable, opens the
 * row's PQD files, starts the stream through PrepareSceneStream, loads the film through
 * LoadSceneFilm (whose block hook OnCutSceneActor gives the actors their parts) and runs the
 * screen loop while OnCutSceneTick turns the skip keys or the film's end into the library result.
 * The file-level scene record carries the row, the film, the stream flag and the chosen video
 * actor between these steps, so scene.row must be set before the stream starts and the stream must
 * start before the film loads. After the loop the frame period, the stream, the hook and the files
 * are put back or closed in that order.
 */
#include "game/front/cutscene.h"

#include <cstring>

#include "game/front/career.h"
#include "game/front/shade.h"
#include "game/front/startenv.h"
#include "game/front/video.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xres.h"
#include "lib/platform/xstream.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcursor.h"
#include "lib/present/xfilm.h"
#include "lib/present/xpal.h"
#include "lib/present/xview.h"

// The rows need not follow id order, because FindSceneRow scans them all and the first match wins,
// so a second row with the same id would never be found. Row 0 must keep an empty stream, since
// PrepareSceneStream falls back to it when a next id has no row.
const SceneRow SceneTable[kSceneRowCount + 1] = {
    {6, 7, 100, "logo.pqd", "logo_f", ""},
    {7, 8, 100, "vosklogo.pqd", "vosklogo", ""},
    {10, 20, 100, "vorbhull.pqd", "vorbh_f", "\\qendemo\\astream\\os1-v3.wrk"},
    {20, 30, 100, "city.pqd", "city1_f", ""},
    {30, 40, 100, "sovrank.pqd", "zvt1_f", ""},
    {40, 50, 100, "swarm.pqd", "swarma_f", "\\qendemo\\astream\\swarm.wrk"},
    {50, 60, 100, "bridge.pqd", "brdg1b_f", "\\qendemo\\astream\\scene9e.wrk"},
    {60, 61, 100, "platform.pqd", "plat_f", ""},
    {70, 71, 100, "platform.pqd", "chasea1f", "\\qendemo\\astream\\scene13a.wrk"},
    {120, 121, 121, "totrain.pqd", "totrn_f", ""},
    {130, 131, 131, "tocombat.pqd", "tocmbt_f", ""},
    {210, 910, 910, "capture.pqd", "cap_f", ""},
    {231, 910, 910, "medical.pqd", "medic_f", ""},
    {240, 910, 910, "funeral.pqd", "fun_f", ""},
    {400, 420, 910, "secret1.pqd", "sec1_f", ""},
    {401, 420, 910, "secret2.pqd", "sec2_f", ""},
    {402, 420, 910, "secret2.pqd", "sec2_f", ""},
    {403, 420, 910, "secret2.pqd", "sec2_f", ""},
    {404, 420, 910, "secret3.pqd", "sec3_f", ""},
    {405, 420, 910, "secret3.pqd", "sec4_f", ""},
    {406, 420, 910, "secret4.pqd", "sec5_f", ""},
    {407, 420, 910, "secret4.pqd", "sec6_f", ""},
    {408, 420, 910, "secret4.pqd", "sec7_f", ""},
    {409, 420, 910, "secret5.pqd", "sec8_f", ""},
    {410, 420, 910, "secret5.pqd", "sec9_f", ""},
    {411, 420, 910, "secret5.pqd", "sec10_f", ""},
    {420, 910, 910, "secarm.pqd", "secarm_f", ""},
    {250, 910, 910, "awards.pqd", "awards", ""},
    {251, 910, 910, "awards.pqd", "award1", ""},
    {252, 910, 910, "awards.pqd", "award2", ""},
    {253, 910, 910, "awards.pqd", "award3", ""},
    {254, 910, 910, "awards.pqd", "award4", ""},
    {255, 910, 910, "awards.pqd", "award5", ""},
    {256, 910, 910, "awards.pqd", "award6", ""},
    {257, 910, 910, "awards.pqd", "award7", ""},
    {258, 910, 910, "awards1.pqd", "award8", ""},
    {259, 910, 910, "awards1.pqd", "award9", ""},
    {260, 910, 910, "awards1.pqd", "award10", ""},
    {261, 910, 910, "awards2.pqd", "award11", ""},
    {262, 910, 910, "awards2.pqd", "award12", ""},
    {263, 910, 910, "awards2.pqd", "award13", ""},
    {270, 4, 4, "launch.pqd", "lnch_f", ""},
    {170, 180, 180, "scene2.pqd", "newtour", ""},
    {280, 231, 910, "scene2.pqd", "landsd", ""},
    {281, 910, 910, "scene2.pqd", "landsd", ""},
    {282, 910, 910, "scene2.pqd", "landsd", ""},
    {283, 910, 910, "scene2.pqd", "landsd", ""},
    {284, 910, 910, "scene2.pqd", "landsd", ""},
    {285, 910, 910, "scene2.pqd", "landsd", ""},
    {390, 910, 910, "secret.pqd", "secret", ""},
    {500, 910, 910, "scene1.pqd", "scene1_f", ""},
    {510, 910, 910, "scene2.pqd", "scene2_f", ""},
    {520, 910, 910, "scene3.pqd", "scene3_f", ""},
    {530, 531, 910, "scene4.pqd", "scene4a", ""},
    {531, 910, 910, "scene4.pqd", "scene4b", ""},
    {540, 910, 910, "scene5.pqd", "scene5_f", ""},
    {550, 910, 910, "scene6.pqd", "scene6_f", ""},
    {560, 910, 910, "sovrank.pqd", "scene7_f", ""},
    {570, 571, 910, "scene8.pqd", "battle8a", ""},
    {571, 572, 910, "scene8.pqd", "battle8b", ""},
    {572, 573, 910, "scene8.pqd", "battle8c", ""},
    {573, 910, 910, "scene8.pqd", "battle8d", ""},
    {580, 581, 910, "scene9.pqd", "scene9_f", ""},
    {581, 910, 910, "scene9.pqd", "scene9b", ""},
    {590, 591, 910, "scene10.pqd", "scene10a", ""},
    {591, 910, 910, "scene10.pqd", "scene10b", ""},
    {600, 601, 910, "scene11.pqd", "shot1", ""},
    {601, 602, 910, "scene11.pqd", "shot2", "\\qendemo\\astream\\shot2.wrk"},
    {602, 603, 910, "scene11.pqd", "shot3", "\\qendemo\\astream\\shot3.wrk"},
    {603, 910, 910, "scene11.pqd", "shot4", ""},
    {610, 910, 910, "scene12.pqd", "scene12", ""},
    {620, 621, 910, "scene13.pqd", "s1_v3", "\\qendemo\\astream\\s1_v3.wrk"},
    {621, 622, 910, "scene13.pqd", "s2-v2", "\\qendemo\\astream\\s2-v2.wrk"},
    {622, 623, 910, "scene13.pqd", "s3-v10", "\\qendemo\\astream\\s3-v10.wrk"},
    {623, 910, 910, "scene13.pqd", "scene13d", ""},
    {25, 910, 910, "city.pqd", "sec_f", ""},
    {700, 910, 910, "sovrank.pqd", "seca_f", ""},
    {710, 910, 910, "sovrank.pqd", "secb_f", ""},
    {720, 910, 910, "sovrank.pqd", "secc_f", ""},
    {730, 910, 910, "scene10.pqd", "secd_f", ""},
    {740, 910, 910, "scene10.pqd", "sece_f", ""},
    {61, 70, 100, "platform.pqd", "platb2_f", "\\qendemo\\astream\\scene12a.wrk"},
    {71, 72, 100, "platform.pqd", "chaseb_f", ""},
    {72, 80, 100, "platform.pqd", "chasec_f", "\\qendemo\\astream\\scene15.wrk"},
    {31, 32, 100, "sovrank.pqd", "zvt1b_f", "\\qendemo\\astream\\zvt1b.wrk"},
    {32, 40, 100, "sovrank.pqd", "zvt1c_f", "\\qendemo\\astream\\zvt1c.wrk"},
    {0, 0, 0, "", "", ""},
};

namespace {

constexpr ScreenId kQueuedScreen = 910;
// State 900 plays nothing: RunCutScene hands on the library's result without looking for a row.
constexpr ScreenId kNoScene = 900;
constexpr int16_t kFrontFramePeriod = 20;
// The scratch is the current canvas's pixels, so unpacking needs a canvas of at least this many
// pixels, such as 320 x 200.
constexpr int32_t kScratchBytes = 64000;
// The unpacked cel may not reach this far into the scratch.
constexpr int32_t kExpandLimit = 63000;

// The one scene record shared by RunCutScene, the hooks and PrepareSceneStream; row is -1 until a
// scene has been found.
SceneState scene;

bool In(ScreenId id, ScreenId first, ScreenId last) { return id >= first && id <= last; }

// Ticks per frame while the scene plays; 0 leaves the period as it is.
int16_t FramePeriodOf(ScreenId id) {
    // Scenes at 20 ticks a frame. 740 is the one id here that RestoresFramePeriod leaves out,
    // since 20 is already the front end's period.
    if (id == 10 || id == 60 || id == 61 || id == 71 || id == 72 || In(id, 600, 603) || id == 610 ||
        In(id, 620, 623) || id == 740)
        return 20;
    // Scenes at 24 ticks a frame; RestoresFramePeriod puts 20 back after each of them.
    if (In(id, 30, 32) || id == 50 || id == 70 || id == 500 || id == 510 || id == 520 || id == 530 || id == 531 ||
        id == 550 || id == 560 || In(id, 570, 573) || id == 580 || id == 581 || id == 590 || id == 591 ||
        id == 700 || id == 710 || id == 720 || id == 730)
        return 24;
    return 0;
}

// The scenes after which the front end's period of 20 ticks comes back.
bool RestoresFramePeriod(ScreenId id) {
    return id == 10 || In(id, 30, 32) || id == 50 || id == 60 || id == 61 || In(id, 70, 72) || id == 500 ||
           id == 510 || id == 520 || id == 530 || id == 531 || id == 550 || id == 560 || In(id, 570, 573) ||
           id == 580 || id == 581 || id == 590 || id == 591 || In(id, 600, 603) || id == 610 ||
           In(id, 620, 623) || id == 700 || id == 710 || id == 720 || id == 730;
}

// The extra PQD file of the scene, or null.
const char* ExtraFileOf(ScreenId id) {
    if (id == 623) return "scene10.pqd";
    if (id == 740 || id == 590 || id == 591 || id == 730) return "sovrank.pqd";
    if (id == 520 || id == 581) return "bridge.pqd";
    if (id == 580) return "scene2.pqd";
    if (In(id, 258, 263)) return "awards.pqd";
    return nullptr;
}

bool TurnsShadowOff(ScreenId id) {
    return id == 10 || id == 20 || In(id, 30, 32) || id == 40 || id == 61 || In(id, 70, 72) || In(id, 600, 603) ||
           id == 610 || In(id, 620, 623);
}

// The hall of the secret order for rank n; null for a rank without one.
const char* HallFilmOf(int16_t rank) {
    // Ranks below 1 or above 10 give null, and RunCutScene then keeps the row's own film.
    if (rank == 1) return "hall1_f";
    if (In(rank, 2, 4)) return "hall2_f";
    if (In(rank, 5, 10)) return "hall3_f";
    return nullptr;
}

// The row's stream path as the stream module takes it: with install kind
// 2 without its leading backslash.
const char* StreamPathOf(const SceneRow& row) {
    const char* path = row.stream;
    // For example, \qendemo\astream\swarm.wrk becomes qendemo\astream\swarm.wrk. An empty path
    // stays empty, because its first byte is not a backslash.
    if (InstallKind == 2 && path[0] == '\\') ++path;
    return path;
}

void CloseFile(XResFile* file) {
    if (file != nullptr) XResCloseFile(file);
}

// Little-endian: the bytes 0x34 and 0x12 give 0x1234.
uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The blocks of the film whose object is an actor: each(index, actor).
template <typename Each>
void ForEachActorBlock(XFilm* film, Each each) {
    // The film's block table is a handle of 2-byte block handles, one per block. It is locked only
    // to read entry i and is unlocked before `each` runs, since `each` may ask for memory, as
    // PreUnpackActorFrames does.
    for (int16_t i = 0; i < film->blockCount; ++i) {
        XHandle h = 0;
        if (const auto* table = static_cast<const uint8_t*>(XMemHdlLock(film->blocks)); table != nullptr) {
            h = Word(table + 2 * i);
            XMemHdlUnlock(film->blocks);
        }
        if (h == 0) continue;
        XActor* actor = nullptr;
        if (const auto* block = static_cast<const XFilmBlock*>(XMemHdlLock(h)); block != nullptr) {
            if (block->kind == XFILM_KIND_ACTOR) actor = static_cast<XActor*>(block->object);
            XMemHdlUnlock(h);
        }
        if (actor != nullptr) each(i, actor);
    }
}

// Kept leaves the cel packed and lets the next cel be tried; NoMemory means the allocation failed,
// and PreUnpackActorFrames stops.
enum class Unpacked { Done, Kept, NoMemory };

// The cel unpacked into a handle of its own (`out`), expanded in the
// canvas's pixels, which are cleared before and after.
Unpacked UnpackCel(XBitmap* canvas, XHandle cel, XHandle* out) {
    uint8_t* scratch = XBmLock(canvas);
    if (scratch == nullptr) return Unpacked::Kept;
    std::memset(scratch, 0, kScratchBytes);
    int32_t size = 0;
    if (const auto* packed = static_cast<const uint8_t*>(XMemHdlLock(cel)); packed != nullptr) {
        size = ExpandCelRows(scratch, packed, XMemHdlSize(cel));
        XMemHdlUnlock(cel);
    }
    // A cel that failed to expand (0) or whose unpacked size reaches 48,000 bytes stays packed,
    // and the scratch is zeroed so no partial rows stay in the canvas.
    if (size <= 0 || size >= kMostUnpackedCelBytes) {
        std::memset(scratch, 0, kScratchBytes);
        XBmUnlock(canvas);
        return Unpacked::Kept;
    }
    XBmUnlock(canvas);
    // No lock may be held while memory is given out; the canvas may move.
    const XHandle unpacked = XMemHdlAlloc(size, XMEM_TYPE_ANY);
    // Locked again, as the earlier pointer may no longer hold after the allocation.
    scratch = XBmLock(canvas);
    if (scratch == nullptr) {
        if (unpacked != 0) XMemHdlFree(unpacked);
        return Unpacked::Kept;
    }
    if (unpacked != 0) {
        if (auto* to = static_cast<uint8_t*>(XMemHdlLock(unpacked)); to != nullptr) {
            std::memcpy(to, scratch, static_cast<size_t>(size));
            XMemHdlUnlock(unpacked);
        }
    }
    std::memset(scratch, 0, kScratchBytes);
    XBmUnlock(canvas);
    if (unpacked == 0) return Unpacked::NoMemory;
    *out = unpacked;
    return Unpacked::Done;
}

// Frees the film's block whose object is the actor.
void DropActorBlock(XFilm* film, const XActor* actor) {
    // The match is only recorded here and freed after the walk, so the block table does not change
    // while it is read; with several matches the last is freed.
    int16_t index = -1;
    ForEachActorBlock(film, [&](int16_t i, XActor* a) {
        if (a == actor) index = i;
    });
    if (index >= 0) XFilmFreeBlock(film, index);
}

}  // namespace

int16_t FindSceneRow(ScreenId id) {
    if (id == 0) return -1;
    // Only the 86 scene rows are scanned, so the end row is never read.
    for (int16_t i = 0; i < kSceneRowCount; ++i)
        if (SceneTable[i].id == id) return i;
    return -1;
}

ScreenId RunCutScene(ShellRecord* shell) {
    const ScreenId id = GetCurrentScreen();
    // With no row nothing is opened, and the library's result is handed on unchanged.
    const int16_t row = id == kNoScene ? -1 : FindSceneRow(id);
    if (row < 0) return XLibGetResult();
    // Set first, because PrepareSceneStream reads scene.row, and so does OnCutSceneActor while the
    // film loads.
    scene.row = row;
    const SceneRow& r = SceneTable[row];
    XResFile* main = OpenResourceFile(r.pqdFile);
    XRect rect{};
    XCanvasGetRect(&rect);

    // 32 bytes, more than the 10-byte film column, so the launch film's name and the longer names
    // below fit; the rest of the buffer stays zero.
    char film[32] = {};
    std::memcpy(film, r.film, sizeof r.film);
    XResFile* extra = nullptr;
    if (const char* name = ExtraFileOf(id); name != nullptr) extra = OpenResourceFile(name);
    // Scene 270 plays the film GetLaunchFilmName names, from the player's craft file, while the
    // row's own file is kept open as the extra one.
    if (id == 270) {
        GetLaunchFilmName(film, sizeof film);
        extra = main;
        main = OpenPlayerCraftFile();
    } else if (id == 390) {
        if (const char* hall = HallFilmOf(Career.pendingOrderRank); hall != nullptr) std::strcpy(film, hall);
    } else if (id == 420) {
        // Scene 420 plays secarm2f from secarm2.pqd when HasBattles11To13 holds, else from
        // secarm1.pqd when HasBattles8To10 holds, with the row's file reopened as the extra one.
        // With neither, the row's own film and file stay.
        const bool later = HasBattles11To13();
        if (later || HasBattles8To10()) {
            std::strcpy(film, "secarm2f");
            CloseFile(main);
            main = OpenResourceFile(later ? "secarm2.pqd" : "secarm1.pqd");
            extra = OpenResourceFile(r.pqdFile);
        }
    }

    // Must come before LoadSceneFilm: OnCutSceneActor takes a video actor only when this sets
    // scene.streamReady.
    PrepareSceneStream();
    scene.film = LoadSceneFilm(film, &rect);
    if (scene.film == nullptr) {
        CloseFile(extra);
        CloseFile(main);
        // A scene without its film goes where the film's end would have
        // gone: a row whose next id is 910 takes it from the screen queue,
        // since 910 itself is no screen and handing it on would end the game.
        return r.next == kQueuedScreen ? PopScreen() : r.next;
    }
    if (const int16_t period = FramePeriodOf(id); period != 0) XTimerSetFramePeriod(period);
    XFilmSetPalette(scene.film, shell != nullptr ? shell->palette : nullptr);
    XViewSetFrameHook(OnCutSceneTick);
    if (XCursorIsVisible() != 0) XCursorHide();
    // Only the two city.pqd scenes start the colour cycles, and only on palettes that have any.
    if (id == 20 || id == 25) {
        for (XPalette* p = XPalGetList(); p != nullptr; p = p->next)
            if (p->cycleCount > 0) XPalCycleStart(p);
    }
    RunScreenLoop();
    // Cleared first, so that a tick arriving during the teardown finds no film and does nothing.
    scene.film = nullptr;
    // Puts 20 back after every scene FramePeriodOf changed, except 740, which set 20 itself.
    if (RestoresFramePeriod(id)) XTimerSetFramePeriod(kFrontFramePeriod);
    StopStreamVideo();
    XViewClearFrameHook();
    CloseFile(extra);
    CloseFile(main);
    return XLibGetResult();
}

ScreenId RunCutSceneState(ShellRecord* shell) {
    // Decided from the state before the scene runs, so the shadow comes back for exactly the
    // scenes it was turned off for, whatever state the scene ends in.
    const bool shadowOff = TurnsShadowOff(GetCurrentScreen());
    if (shadowOff) XCanvasShadowDisable();
    const ScreenId next = RunCutScene(shell);
    if (shadowOff) XCanvasShadowEnable();
    return next;
}

void OnCutSceneTick(int32_t frame) {
    (void)frame;
    if (scene.row < 0 || scene.film == nullptr) return;
    const SceneRow& r = SceneTable[scene.row];
    // A row whose next is 7 (the row of state 6) hands 8 to the skip check instead. The film-load
    // failure path in RunCutScene still returns 7.
    const ScreenId goOn = r.next == 7 ? 8 : r.next;
    const int16_t atEnd = scene.film->frame == scene.film->length ? 1 : 0;
    ScreenId next = 0;
    if (CheckSkipInput(&next, goOn, r.skip, atEnd) != 0) {
        // 910 is resolved here, at the moment of the choice, so the result handed back is a real
        // state.
        if (next == kQueuedScreen) next = PopScreen();
        XLibSetResult(next);
    }
}

int16_t OnCutSceneActor(XFilm* film, XFilmBlock* block) {
    // Returning 0 keeps a block and 1 drops it; non-actor blocks and blocks without an object are
    // kept untouched.
    if (block->kind != XFILM_KIND_ACTOR || block->object == nullptr) return 0;
    auto* actor = static_cast<XActor*>(block->object);
    XFilmResetActor(film, block, XFilmBlockStream(block));
    const ScreenId id = GetCurrentScreen();
    // Unpacking (user word B 25) needs memory: LoadSceneFilm does it.
    if (actor->userA == kColourOffsetActorA && (id == 130 || id == 270)) {
        XActorSetDrawFunc(actor, DrawColourOffsetActor);
        XActorSetColours(actor, id == 130 ? 112 : 160, 0);
    }
    if (id == 420 && actor->userA != 0) {
        if (actor->userA == kRankEmblemActorA) {
            XActorSetTickFunc(actor, OnSecretOrderActorTick);
        } else if (actor->userA >= 2 && Career.pendingOrderRank - 2 < actor->userA) {
            return 1;
        }
    }
    if (actor->userA == kVideoActorA) {
        // One video a scene, and only when its stream could be started; its
        // memory is had after loading.
        if (scene.row < 0 || SceneTable[scene.row].stream[0] == '\0' || scene.streamReady == 0 ||
            scene.videoActor != nullptr)
            return 1;
        // Recorded so that LoadSceneFilm can start the video once loading is done.
        scene.videoActor = actor;
    }
    return 0;
}

XFilm* LoadSceneFilm(const char* name, const XRect* rect) {
    // Cleared before loading, because OnCutSceneActor fills it during the load and refuses a
    // second video actor while it is set.
    scene.videoActor = nullptr;
    if (name == nullptr || name[0] == '\0') return nullptr;
    XFilm* film = XFilmLoadEx(name, rect, 0, 0, 0, OnCutSceneActor);
    if (film == nullptr) {
        scene.videoActor = nullptr;
        return nullptr;
    }
    ForEachActorBlock(film, [](int16_t, XActor* actor) {
        if (actor->userB == kUnpackedActorB) PreUnpackActorFrames(actor);
    });
    // A video that will not start has its actor's block freed, and the scene plays without it.
    if (scene.videoActor != nullptr && StartStreamVideo(scene.videoActor) == 0) DropActorBlock(film, scene.videoActor);
    // Cleared so the record never points at an actor of a finished film.
    scene.videoActor = nullptr;
    return film;
}

void PrepareSceneStream() {
    // Cleared first, so a scene without a row or a stream never inherits the previous scene's
    // flag.
    scene.streamReady = 0;
    if (scene.row < 0) return;
    const SceneRow& r = SceneTable[scene.row];
    if (const char* path = StreamPathOf(r); path[0] != '\0') {
        int16_t started = XStreamStart(path);
        if (started == 0) {
            XStreamQueueFile(path);
            started = XStreamStart(path);
        }
        scene.streamReady = started != 0 ? 1 : 0;
    }
    const int16_t next = FindSceneRow(r.next);
    // A next id with no row (910 among them) falls back to row 0, whose stream is empty, so
    // nothing is queued.
    if (const char* path = StreamPathOf(SceneTable[next < 0 ? 0 : next]); path[0] != '\0') XStreamQueueFile(path);
}

void PreUnpackActorFrames(XActor* actor) {
    XBitmap* canvas = XCanvasGetCurrent();
    // The canvas must hold the 64,000 bytes UnpackCel zeroes; a smaller canvas leaves every cel
    // packed.
    if (actor == nullptr || canvas == nullptr || canvas->data == 0 ||
        int32_t{canvas->width} * canvas->height < kScratchBytes)
        return;
    if (actor->tag == XACTOR_TAG_DELT) {
        // A cel other actors share (or shared) keeps its handle.
        if (actor->cel == 0 || XActorOwnsCels(actor) == 0 || actor->celSet != nullptr) return;
        XHandle unpacked = 0;
        if (UnpackCel(canvas, actor->cel, &unpacked) != Unpacked::Done) return;
        XMemHdlFree(actor->cel);
        actor->cel = unpacked;
        return;
    }
    // Cel-array entries are 2-byte little-endian handles, rewritten in place with the handle of
    // the unpacked copy.
    for (int16_t i = 0; actor->celArray != 0 && i < actor->celCount; ++i) {
        const XHandle cel = XActorGetCelAt(actor, i);
        if (cel == 0) continue;
        XHandle unpacked = 0;
        const Unpacked result = UnpackCel(canvas, cel, &unpacked);
        // A failed allocation leaves this and all later cels packed; a cel kept packed only moves
        // on to the next one.
        if (result == Unpacked::NoMemory) return;
        if (result != Unpacked::Done) continue;
        if (auto* array = static_cast<uint8_t*>(XMemHdlLock(actor->celArray)); array != nullptr) {
            array[2 * i] = static_cast<uint8_t>(unpacked & 0xFF);
            array[2 * i + 1] = static_cast<uint8_t>(unpacked >> 8);
            XMemHdlUnlock(actor->celArray);
            // The packed cel is freed only once the array names its replacement. If the array will
            // not lock, the copy is freed and the packed cel stays.
            XMemHdlFree(cel);
        } else {
            XMemHdlFree(unpacked);
        }
    }
}

int32_t ExpandCelRows(uint8_t* destination, const uint8_t* cel, int32_t celBytes) {
    constexpr int32_t kBounds = 8;
    if (destination == nullptr || cel == nullptr || celBytes < kBounds) return 0;
    std::memcpy(destination, cel, kBounds);
    int32_t in = kBounds, out = kBounds;
    // Every read is checked against celBytes first, so a cut-off cel gives 0 rather than a read
    // past its end.
    const auto has = [&](int32_t n) { return celBytes - in >= n; };
    for (;;) {
        if (!has(2)) return 0;
        // Each row starts with a 16-bit head: its upper 15 bits are the pixel count, bit 0 marks a
        // packed row, and a head of 0 ends the cel.
        const uint16_t head = Word(cel + in);
        in += 2;
        if (head == 0) {
            destination[out] = destination[out + 1] = 0;
            return out + 2;
        }
        // Keeps out + head below 63,000. A row then writes 6 + head / 2 bytes, so no row ends past
        // 63,006 and the closing head stays inside the 64,000-byte scratch.
        if (out >= kExpandLimit - head) return 0;
        const int32_t pixels = head >> 1;
        // Written with the packed bit cleared, since the output rows are plain: head 0x0009 (4
        // pixels, packed) becomes 0x0008.
        destination[out] = static_cast<uint8_t>(head & 0xFE);
        destination[out + 1] = static_cast<uint8_t>(head >> 8);
        out += 2;
        if (!has(4)) return 0;
        std::memcpy(destination + out, cel + in, 4);
        in += 4;
        out += 4;
        if ((head & 1) == 0) {
            if (!has(pixels)) return 0;
            std::memcpy(destination + out, cel + in, static_cast<size_t>(pixels));
            in += pixels;
            out += pixels;
            continue;
        }
        // A packed row is a series of runs whose counts must add up exactly to its pixels. A run
        // byte b gives n = b >> 1: with bit 0 set the next byte is repeated n times, else n
        // literal bytes follow. For 4 pixels, 0x05 0x07 0x04 0x01 0x02 writes 7 7 1 2.
        for (int32_t done = 0; done < pixels;) {
            if (!has(1)) return 0;
            const uint8_t b = cel[in++];
            const int32_t n = b >> 1;
            if (n > pixels - done) return 0;
            if ((b & 1) != 0) {
                if (!has(1)) return 0;
                std::memset(destination + out, cel[in++], static_cast<size_t>(n));
            } else {
                if (!has(n)) return 0;
                std::memcpy(destination + out, cel + in, static_cast<size_t>(n));
                in += n;
            }
            out += n;
            done += n;
        }
    }
}

void OnSecretOrderActorTick(XActor* actor, int32_t frame) {
    if (frame != 0) return;
    const int16_t rank = Career.pendingOrderRank;
    XActorSetFrame(actor, rank > 3 ? 2 : (rank > 0 ? static_cast<int16_t>(rank - 1) : 0), 0);
}

const SceneState& GetSceneState() { return scene; }

void ResetCutSceneState() { scene = SceneState{}; }
