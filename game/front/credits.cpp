/*
 * Plays the credits screen: groups of lines from the credits text move up over a star backdrop one
 * after another, with the bar pictures sliding across once a group is old enough. RunCredits loads
 * the resources, keeps the star image in a handle buffer, installs CreditsDraw as the draw
 * function of a full-screen custom actor and CreditsFrameHook as the view's frame hook, and then
 * runs the library's screen loop. The hook advances the frame counter in the file-level state, and
 * CreditsDraw works out each group's place and colour from that counter. After the loop returns,
 * RunCredits restores the frame period and erase mode and frees what it loaded.
 */
#include "game/front/credits.h"

#include <algorithm>

#include "game/front/career.h"
#include "game/front/screenarea.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/platform/xtimer.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfade.h"
#include "lib/present/xfont.h"
#include "lib/present/xpaint.h"
#include "lib/present/xpal.h"
#include "lib/present/xtext.h"
#include "lib/present/xview.h"

namespace {

constexpr ScreenId kQueuedEntry = 91;
constexpr int16_t kWidth = 320, kHalf = 100;
// 320 × 100 = 32000 bytes, the size of the saved top half of the screen.
constexpr int32_t kStarBytes = int32_t{kWidth} * kHalf;
constexpr int16_t kActorLayer = 100, kPageLayer = 0;
constexpr int16_t kFrontPeriod = 20;
constexpr int16_t kBarsFrom = 45;
constexpr int16_t kRedBarY = 79, kBlueBarY = 91;
constexpr int16_t kLastColour = 239;
constexpr int16_t kFontSlot = 0;
constexpr int16_t kBand = 10, kFirstLineStep = 12, kLineStep = 10;

// Shared by RunCredits, the frame hook and the draw function, and reset at the start of each run.
CreditsState credits;

// Returns false so that a caller can clear its ok flag with a single assignment.
bool Missing(const char* file, const char* type, const char* name) {
    pc::eprintf("RESOURCE\\%s: no %s \"%s\"\n", file, type, name);
    return false;
}

// Sets ok only on failure, so a chain of calls keeps the first failure.
XActor* Picture(const char* name, bool& ok) {
    XRect whole{};
    XCanvasGetRect(&whole);
    XActor* actor = XActDeltLoad(name, &whole, 0, 0, kActorLayer);
    if (actor == nullptr) {
        ok = Missing("CREDITS.PQD", "DELT", name);
        return nullptr;
    }
    XActorSetTimeline(actor, 0, 0);
    return actor;
}

// The top half of the screen: black with the stars, kept in the star buffer.
void KeepStars(XActor* stars) {
    XRect half{};
    XRectSet(&half, 0, 0, kWidth, kHalf);
    XCanvasResetClip();
    XPaintFillRect(&half, 0);
    XCanvasSetClip(&half);
    stars->draw(stars, &half, &half, 0, 0, 1);
    XCanvasResetClip();
    SaveScreenRect(credits.stars, &half, 0, 0, kWidth, kHalf);
}

// The red bar's x is 8·age−600, so at age 45 it is at −240 and reaches 0 at age 75. The blue bar
// moves the other way as 680−8·age: at age 45 it is at 320, just off the right edge, and it
// reaches 0 at age 85. A bar whose cel is 0 is skipped.
void DrawBars(int16_t age, int16_t lines) {
    if (credits.redbar != nullptr && credits.redbar->cel != 0)
        XActDeltDrawActorCel(credits.redbar, credits.redbar->cel, static_cast<int16_t>(8 * age - 600), kRedBarY, 1);
    if (credits.bluebar == nullptr || credits.bluebar->cel == 0) return;
    XRect page{};
    XCanvasGetClip(&page);
    XRect narrowed = page;
    XRect upper{};
    // The blue bar is cut off at the bottom edge 83+10·lines, so with 3 lines it shows only above
    // row 113. The clip is then restored for later groups.
    XRectSet(&upper, 0, 0, kWidth, static_cast<int16_t>(83 + 10 * lines));
    XRectIntersect(&narrowed, &upper);
    XCanvasSetClip(&narrowed);
    XActDeltDrawActorCel(credits.bluebar, credits.bluebar->cel, static_cast<int16_t>(680 - 8 * age), kBlueBarY, 1);
    XCanvasSetClip(&page);
}

}  // namespace

// From age 0 to 59 the first value falls from 140 to 81. It holds at 80 until age 99, then keeps
// falling as 180−age. The second value is 96+age up to age 90, then jumps to 107+age (186 at 90,
// 198 at 91), and from age 100 on it is capped at 239. For example, age 140 gives {40, 239}.
CreditsPlace GetCreditsPlace(int16_t age) {
    if (age < 60) return {static_cast<int16_t>(140 - age), static_cast<int16_t>(96 + age)};
    if (age <= 90) return {80, static_cast<int16_t>(96 + age)};
    if (age < 100) return {80, static_cast<int16_t>(107 + age)};
    return {static_cast<int16_t>(180 - age), static_cast<int16_t>(std::min(107 + age, int{kLastColour}))};
}

ScreenId RunCredits(ShellRecord* shell) {
    credits = CreditsState{};
    // Entered through screen 91, the run leaves to the queued screen; otherwise it leaves with
    // kCreditsGoOn.
    credits.next = GetCurrentScreen() == kQueuedEntry ? PopScreen() : kCreditsGoOn;
    XResFile* file = OpenResourceFile("credits.pqd");
    XResFile* texts = file != nullptr ? OpenResourceFile("qentext0.pqd") : nullptr;
    if (texts == nullptr) {
        if (file != nullptr) XResCloseFile(file);
        return credits.next;
    }
    bool ok = true;
    credits.text = XTextLoad(texts, "credits");
    if (credits.text == 0) ok = Missing("QENTEXT0.PQD", "TEXT", "credits");
    if (ok) {
        credits.stars = XMemHdlAllocZero(kStarBytes, XMEM_TYPE_POOL1);
        if (credits.stars == 0) {
            pc::eprintf("RESOURCE\\CREDITS.PQD: no memory for the stars\n");
            ok = false;
        }
    }
    XActor* stars = ok ? Picture("stars", ok) : nullptr;
    if (ok) credits.redbar = Picture("redbar", ok);
    if (ok) credits.bluebar = Picture("bluebar", ok);
    if (ok) {
        KeepStars(stars);
        XRect whole{};
        XCanvasGetRect(&whole);
        XActor* page = XActCustCreate(0, &whole, 0, 0, kPageLayer);
        ok = page != nullptr;
        if (ok) XActorSetDrawFunc(page, CreditsDraw);
    }
    XPalette* colours = ok ? XPalLoad("colors") : nullptr;
    if (ok && colours == nullptr) ok = Missing("CREDITS.PQD", "PLTT", "colors");

    if (ok) {
        XPalSetTarget(colours);
        // When the shell has a palette, the second call replaces the credits palette as the
        // target.
        if (shell != nullptr && shell->palette != nullptr) XPalSetTarget(shell->palette);
        credits.groups = static_cast<int16_t>(XTextGetGroupCount(credits.text));
        // The last group starts at spacing·(groups−1) and is 138 frames old at endFrame.
        credits.endFrame = static_cast<int16_t>(kCreditsGroupSpacing * credits.groups - kCreditsGroupSpacing + 138);
        XFadeStartScreen(XFADE_TYPE_MIDDLE, XFADE_PAL_OUT_IN, 1, 0, 1);
        XViewSetFrameHook(CreditsFrameHook);
        XViewEraseScreenOff();
        XTimerSetFramePeriod(kCreditsFramePeriod);
    } else {
        // What was made goes with the loop's clean-up; no frame runs.
        XLibSetResult(credits.next);
    }
    // The loop runs even after a failure, with the result already set, so the clean-up below
    // always happens.
    RunScreenLoop();
    XTimerSetFramePeriod(kFrontPeriod);
    XViewEraseScreenOn();
    XViewClearFrameHook();
    if (credits.stars != 0) XMemHdlFree(credits.stars);
    credits.stars = 0;
    XTextFree(credits.text);
    credits.text = 0;
    credits.redbar = credits.bluebar = nullptr;
    XResCloseFile(texts);
    XResCloseFile(file);
    return XLibGetResult();
}

void CreditsFrameHook(int32_t frame) {
    (void)frame;
    ScreenId next = 0;
    // The last argument is 1 only on the frame where the counter equals endFrame.
    if (CheckSkipInput(&next, credits.next, credits.next, credits.counter == credits.endFrame ? 1 : 0) != 0)
        XLibSetResult(next);
    ++credits.counter;
}

int16_t CreditsDraw(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw) {
    (void)actor, (void)screen, (void)clip, (void)x, (void)y;
    if (redraw == 0 || credits.text == 0) return 0;
    // From endFrame on, the whole screen is painted black and fully invalidated instead of drawing
    // text.
    if (credits.counter >= credits.endFrame) {
        XRect whole{};
        XCanvasGetRect(&whole);
        XPaintFillRect(&whole, 0);
        XCanvasShadowInvalidate();
        XDirtyUseFull();
        return 1;
    }
    XRect half{};
    XRectSet(&half, 0, 0, kWidth, kHalf);
    RestoreScreenRect(credits.stars, &half, 0, 0, kWidth, kHalf);
    // The same star image is laid into both the top half and the bottom half.
    RestoreScreenRect(credits.stars, &half, 0, kHalf, kWidth, kHalf);
    // Later groups start later, so their ages fall as g rises. The first negative age ends the
    // loop, and groups older than kCreditsGroupFrames are skipped.
    for (int16_t g = 0;; ++g) {
        const int32_t age = int32_t{credits.counter} - int32_t{kCreditsGroupSpacing} * g;
        if (age < 0) break;
        if (age >= kCreditsGroupFrames) continue;
        const auto p = static_cast<int16_t>(age);
        const CreditsPlace place = GetCreditsPlace(p);
        const int16_t lines = XTextCountStrings(credits.text, g);
        if (p >= kBarsFrom) DrawBars(p, lines);
        XRect band{};
        XRectSet(&band, 0, place.y, kWidth, static_cast<int16_t>(place.y + kBand));
        for (int16_t i = 0; i < lines; ++i) {
            char line[128];
            XTextGetString(credits.text, line, sizeof line, g, i);
            XFontDrawInRect(line, &band, kFontSlot, place.colour);
            // The second line sits 12 rows below the first; each line after that is 10 rows lower.
            XRectOffset(&band, 0, i == 0 ? kFirstLineStep : kLineStep);
        }
    }
    XRect middle{};
    XRectSet(&middle, 40, 40, 280, 160);
    // Only the middle area, 40–280 across and 40–160 down, is marked dirty on text frames.
    XDirtyAdd(&middle);
    return 1;
}

const CreditsState& GetCreditsState() { return credits; }

void ResetCreditsState() { credits = CreditsState{}; }
