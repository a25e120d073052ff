/*
 * Plays the title sequence: a backdrop, a logo and stars, then the lines of the "title" text
 * crawling up the screen in perspective, with a sound stream queued as it starts. RunTitleCrawl
 * loads everything from title.pqd, installs OnTitleCrawlTick as the frame hook and runs the screen
 * loop. The hook's frame counter, kept in the shared crawl state, tells each actor's tick when to
 * act. One custom actor renders each line's text once into a 320x200 offscreen bitmap; another
 * moves the lines and copies their rows to the screen as spans that narrow toward row 40. On a
 * slow machine the lines start lower on the screen's far side (y 260, not 300), the logo keeps its
 * size and frames 40 to 63 are skipped.
 */
#include "game/front/titlecrawl.h"

#include <algorithm>
#include <array>

#include "game/front/screenarea.h"
#include "game/front/startenv.h"
#include "lib/platform/xio.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xres.h"
#include "lib/platform/xstream.h"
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

// A row j of a line is drawn only while the line's key (see DrawCrawlLine) is at least this value,
// so rows drop out in this scattered order as the line rises. At y 100 the key is 120 and only the
// rows with drops 116, 38, 70, 100, 54, 22, 6 and 86 remain.
const int16_t CrawlRowDrops[kCrawlLineRows] = {276, 116, 238, 38,  188, 132, 248, 70, 260, 100,
                                               228, 54,  178, 22,  214, 148, 164, 202, 6,  86};

namespace {

constexpr const char* kFile = "title.pqd";
constexpr const char* kShownFile = "RESOURCE\\TITLE.PQD";
constexpr const char* kStream = "\\qendemo\\astream\\os1-v3.wrk";  // the stream of scene 10
constexpr int16_t kFontSlot = 2;
constexpr int16_t kTextColour = 15;
constexpr int16_t kWidth = 320, kHeight = 200;
constexpr int16_t kSlowClass = 2;
constexpr int16_t kLowestColour = 96;
// The crawl's frames that something happens at.
constexpr int16_t kStarFade = 38, kLogoShown = 39, kLogoShrinkFirst = 40, kLogoShrinkLast = 99, kLogoFade = 84,
                  kLinesIn = 100, kFadeFrom = 620, kLinesOut = 689, kSlowJumpFrom = 40, kSlowJumpTo = 64;
constexpr int16_t kLogoScale = 460;
constexpr int16_t kLogoFirst = 81, kLogoLast = 96;
// The actors' layers.
constexpr int16_t kBackLayer = 20, kStarLayer = 100, kTextLayer = 10, kLineLayer = 0;

// For each destination width w in 1..320, the source step across the 320-pixel bitmap: 320 / w as
// an integer part less one, plus a 16-bit fraction. Entry 0 stays zero.
struct WidthSteps {
    std::array<int16_t, kWidth + 1> step{};
    std::array<uint16_t, kWidth + 1> fraction{};
};

// For w 100: 320 / 100 gives step 2, and 320 % 100 = 20 gives fraction 20 * 65536 / 100 = 13107,
// about 0.2.
constexpr WidthSteps MakeWidthSteps() {
    WidthSteps t;
    for (int32_t w = 1; w <= kWidth; ++w) {
        t.step[size_t(w)] = static_cast<int16_t>(kWidth / w - 1);
        t.fraction[size_t(w)] = static_cast<uint16_t>((kWidth % w) * 65536 / w);
    }
    return t;
}

constexpr WidthSteps kWidthSteps = MakeWidthSteps();

// The single crawl state shared by the frame hook and every actor callback. RunTitleCrawl and
// ResetTitleCrawlState clear it.
TitleCrawlState crawl;

bool SlowMachine() { return XIoMachineClassBelow(kSlowClass) != 0; }

// A resource the crawl needs is not there: false.
bool Missing(const char* type, const char* name) {
    pc::eprintf("%s: no %s \"%s\"\n", kShownFile, type, name);
    return false;
}

// Loads a delta picture over the whole canvas. On failure it prints the error and clears ok, so
// later steps are skipped.
XActor* Picture(const char* name, int16_t x, int16_t y, int16_t layer, bool& ok) {
    XRect whole{};
    XCanvasGetRect(&whole);
    XActor* actor = XActDeltLoad(name, &whole, x, y, layer);
    if (actor == nullptr) ok = Missing("DELT", name);
    return actor;
}

// An actor with no picture whose tick and draw callbacks do all the work.
XActor* Custom(int16_t layer, XActorTickFn tick, XActorDrawFn draw) {
    XRect whole{};
    XCanvasGetRect(&whole);
    XActor* actor = XActCustCreate(0, &whole, 0, 0, layer);
    if (actor != nullptr) {
        XActorSetTickFunc(actor, tick);
        XActorSetDrawFunc(actor, draw);
    }
    return actor;
}

// The logo's palette entries faded to black: from the current palette, in
// a transition of that type.
void FadeLogoColours(int16_t type, int16_t batch) {
    // Source and target both start as the current palette, so the cross-fade changes only entries
    // 81 to 96, which go to black.
    XPalCurrentToSource(0, 0, XPAL_ENTRIES - 1);
    XPalCurrentToTarget(0, 0, XPAL_ENTRIES - 1);
    XPalFillTarget(kLogoFirst, kLogoLast, 0, 0, 0);
    XFadeStartScreen(type, XFADE_PAL_CROSS, 1, 0, batch);
}

}  // namespace

CrawlLine CrawlLineAtStart(int16_t index, bool slowMachine) {
    CrawlLine line{};
    line.y = static_cast<int16_t>((slowMachine ? 260 : 300) + 28 * index);
    line.rowsPerFrame = 1;
    line.active = 1;
    line.sourceRow = static_cast<int16_t>(kCrawlLineRows * (index % 10));
    return line;
}

// Below the screen (y 200 or more) a line rises rowsPerFrame rows per frame and its speed stays 0.
// On reaching the screen, speed goes to 4080 and rowsPerFrame to 0. From then on speed loses 16 a
// frame, each 4096 of accumulated speed lifts the line one more row, and when speed falls below 0
// again, about 256 frames later, the line stops being active.
void MoveCrawlLine(CrawlLine* line) {
    if (line == nullptr || line->active == 0) return;
    line->accumulator = static_cast<int16_t>(line->accumulator + line->speed);
    if (line->accumulator >= 4096) {
        line->accumulator = static_cast<int16_t>(line->accumulator - 4096);
        --line->y;
    }
    line->y = static_cast<int16_t>(line->y - line->rowsPerFrame);
    if (line->y >= kHeight) return;
    line->speed = static_cast<int16_t>(line->speed - 16);
    if (line->speed >= 0) return;
    line->speed = static_cast<int16_t>(line->speed + 4096);
    if (line->rowsPerFrame > 0) {
        --line->rowsPerFrame;
    } else {
        line->active = 0;
    }
}

// Widths outside 1..320 give step and fraction 0.
void GetCrawlWidthStep(int16_t width, int16_t* step, uint16_t* fraction) {
    const bool inside = width >= 1 && width <= kWidth;
    if (step != nullptr) *step = inside ? kWidthSteps.step[size_t(width)] : 0;
    if (fraction != nullptr) *fraction = inside ? kWidthSteps.fraction[size_t(width)] : 0;
}

// Draws the rows of the line's slot that its key still allows, from y downward. Row r gets width
// 320 - 2 * (200 - r), centred: row 100 is 120 wide from x 100. Rows at 40 or above have no width,
// and rows at 200 or below are off screen.
void DrawCrawlLine(const CrawlLine& line, const uint8_t* bitmap, int16_t fade) {
    if (line.active == 0 || bitmap == nullptr) return;
    // The key falls two per row of rise, and one more in the upper half of a row's accumulated
    // fraction. At y 100 with accumulator 3000 it is 119.
    const int32_t key = (int32_t{line.y} - 40) * 2 - (line.accumulator >= 2048 ? 1 : 0);
    int32_t row = line.y;
    XRect drawn{};
    for (int16_t j = 0; j < kCrawlLineRows; ++j) {
        if (CrawlRowDrops[j] > key) continue;
        const int32_t width = kWidth - 2 * (kHeight - row);
        if (row < kHeight && width > 0) {
            int16_t step = 0;
            uint16_t fraction = 0;
            GetCrawlWidthStep(static_cast<int16_t>(width), &step, &fraction);
            const int32_t left = kWidth / 2 - width / 2;
            // The colour rises with depth below row 40 and falls with fade, never below 96. Row
            // 100 gets 126 at fade 0 and clamps to 96 at fade 30 or more.
            const int32_t colour = std::max<int32_t>(kLowestColour, (row - 40) / 2 + kLowestColour - fade);
            DrawScaledMaskSpan(bitmap, 0, static_cast<int16_t>(line.sourceRow + j), step, fraction,
                               static_cast<int16_t>(left), static_cast<int16_t>(row), static_cast<int16_t>(width),
                               static_cast<int16_t>(colour));
            XRect span{};
            XRectSet(&span, static_cast<int16_t>(left), static_cast<int16_t>(row), static_cast<int16_t>(left + width),
                     static_cast<int16_t>(row + 1));
            // Only the rows actually drawn are marked dirty, as one bounding rectangle.
            XRectUnion(&drawn, &span);
        }
        ++row;
    }
    if (XRectIsEmpty(&drawn) == 0) XDirtyAdd(&drawn);
}

// Without title.pqd it returns kCrawlGoOn at once. After any later failure the loop still runs
// with the result already set. Clean-up and the reset of view 0 happen on both paths.
ScreenId RunTitleCrawl(ShellRecord* shell) {
    crawl = TitleCrawlState{};
    XResFile* file = OpenResourceFile(kFile);
    if (file == nullptr) return kCrawlGoOn;
    bool ok = true;
    crawl.text = XTextLoad(file, "title");
    if (crawl.text == 0) ok = Missing("TEXT", "title");
    if (ok && XFontGetSlot(kFontSlot) == nullptr && XFontLoad("helv-20", kFontSlot) == 0) ok = Missing("FONT", "helv-20");
    if (ok && XBmCreate(&crawl.bitmap, kWidth, kHeight) == 0) {
        pc::eprintf("%s: no memory for the crawl's lines\n", kShownFile);
        ok = false;
    }
    if (ok) XBmErase(&crawl.bitmap);
    const bool slow = SlowMachine();
    if (ok) {
        if (XActor* along = Picture("along", 0, 0, kBackLayer, ok); along != nullptr)
            XActorSetTimeline(along, 0, kStarFade);
        if (XActor* logo = Picture("vaskelor", 30, 32, kBackLayer, ok); logo != nullptr)
            XActorSetTickFunc(logo, slow ? OnCrawlPlainLogoTick : OnCrawlLogoTick);
        if (XActor* stars = Picture("stars", 0, 0, kStarLayer, ok); stars != nullptr)
            XActorSetTickFunc(stars, OnCrawlStarTick);
    }
    if (ok) {
        ok = Custom(kTextLayer, OnCrawlLineSetUp, DrawCrawlText) != nullptr &&
             Custom(kLineLayer, OnCrawlLineMove, DrawCrawlPerspective) != nullptr;
    }
    XPalette* title = ok ? XPalLoad("title") : nullptr;
    if (ok && title == nullptr) ok = Missing("PLTT", "title");

    if (ok) {
        XPalSetTarget(title);
        // The shell's palette, when there is one, becomes the target in place of the title
        // palette.
        if (shell != nullptr && shell->palette != nullptr) XPalSetTarget(shell->palette);
        XFadeStartScreen(XFADE_TYPE_MIDDLE, XFADE_PAL_OUT_IN, 1, 0, 1);
        XViewSetFrameHook(OnTitleCrawlTick);
        XViewEraseScreenOff();
        // For install kind 2 the stream's path drops its leading backslash.
        XStreamQueueFile(InstallKind == 2 ? kStream + 1 : kStream);
    } else {
        // What was made goes with the loop's clean-up; no frame runs.
        XLibSetResult(kCrawlGoOn);
    }
    RunScreenLoop();
    XViewEraseScreenOn();
    XViewClearFrameHook();
    XBmFree(&crawl.bitmap);
    XTextFree(crawl.text);
    crawl.text = 0;
    XResCloseFile(file);
    XRect whole{};
    XCanvasGetRect(&whole);
    XViewSetRect(0, &whole);
    XViewSetScroll(0, 0, 0);
    return XLibGetResult();
}

void OnTitleCrawlTick(int32_t frame) {
    (void)frame;
    ScreenId next = 0;
    // The skip check gets its last argument as 1 only on kCrawlEndFrame. A result it reports ends
    // the loop.
    if (CheckSkipInput(&next, kCrawlGoOn, kCrawlSkip, crawl.frame == kCrawlEndFrame ? 1 : 0) != 0) XLibSetResult(next);
    // At frame 100 view 0 is reset to the whole canvas and unscrolled.
    if (crawl.frame == kLinesIn) {
        XRect whole{};
        XCanvasGetRect(&whole);
        XViewSetRect(0, &whole);
        XViewSetScroll(0, 0, 0);
    }
    // From frame 620, fade grows on odd frames: 35 by frame 689, when every line is switched off.
    if (crawl.frame >= kFadeFrom && (crawl.frame & 1) != 0) ++crawl.fade;
    if (crawl.frame == kLinesOut)
        for (CrawlLine& line : crawl.lines) line.active = 0;
    ++crawl.frame;
    // Slow machines go straight from frame 40 to 64.
    if (crawl.frame == kSlowJumpFrom && SlowMachine()) crawl.frame = kSlowJumpTo;
}

// Builds the lines on the actor's first frame only, choosing start positions by machine speed.
void OnCrawlLineSetUp(XActor* actor, int32_t frame) {
    (void)actor;
    if (frame != 0) return;
    const bool slow = SlowMachine();
    for (int16_t i = 0; i < kCrawlLineCount; ++i) crawl.lines[i] = CrawlLineAtStart(i, slow);
}

int16_t DrawCrawlText(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y, int16_t redraw) {
    (void)actor, (void)screen, (void)clip, (void)x, (void)y;
    // A line's text is rendered once, when it first reaches y 200. Its slot is cleared to colour 0
    // first, because another line with the same index modulo 10 may have used it.
    if (redraw == 0 || crawl.bitmap.data == 0) return 0;
    XCanvasPush(&crawl.bitmap);
    for (CrawlLine& line : crawl.lines) {
        if (line.drawn != 0 || line.y >= kHeight + 1) continue;
        const int16_t index = static_cast<int16_t>(&line - crawl.lines);
        XRect rows{};
        XRectSet(&rows, 0, line.sourceRow, kWidth, static_cast<int16_t>(line.sourceRow + kCrawlLineRows));
        XPaintFillRect(&rows, 0);
        char text[128];
        XTextGetString(crawl.text, text, sizeof text, 0, index);
        XFontDrawInRect(text, &rows, kFontSlot, kTextColour);
        line.drawn = 1;
    }
    XCanvasPop();
    return 1;
}

void OnCrawlLineMove(XActor* actor, int32_t frame) {
    (void)actor, (void)frame;
    for (CrawlLine& line : crawl.lines) MoveCrawlLine(&line);
}

int16_t DrawCrawlPerspective(XActor* actor, const XRect* screen, const XRect* clip, int16_t x, int16_t y,
                             int16_t redraw) {
    (void)actor, (void)screen, (void)clip, (void)x, (void)y;
    if (redraw == 0 || crawl.bitmap.data == 0) return 0;
    const uint8_t* pixels = XBmLock(&crawl.bitmap);
    for (const CrawlLine& line : crawl.lines) DrawCrawlLine(line, pixels, crawl.fade);
    XBmUnlock(&crawl.bitmap);
    return 1;
}

// Each frame the scale loses logoStep, floored at 1, and the step is updated afterwards. From
// frame 40 to 99 the accumulator gains 48 a frame and each 256 lowers logoStep by one. So logoStep
// turns negative (-11 by frame 99) and the scale value rises faster and faster from the 460 set at
// frame 39.
void OnCrawlLogoTick(XActor* actor, int32_t frame) {
    (void)frame;
    const int16_t f = crawl.frame;
    if (f == 0) XActorHide(actor);
    int16_t sx = 0, sy = 0;
    XActorGetScale(actor, &sx, &sy);
    sx = static_cast<int16_t>(std::max(1, sx - crawl.logoStep));
    sy = static_cast<int16_t>(std::max(1, sy - crawl.logoStep));
    if (f == kLogoShown) {
        XActorShow(actor);
        sx = sy = kLogoScale;
    }
    XActorSetScale(actor, sx, sy);
    if (f >= kLogoShrinkFirst && f <= kLogoShrinkLast) {
        crawl.logoAccumulator = static_cast<int16_t>(crawl.logoAccumulator + 48);
        while (crawl.logoAccumulator > 255) {
            --crawl.logoStep;
            crawl.logoAccumulator = static_cast<int16_t>(crawl.logoAccumulator - 256);
        }
    }
    // At frame 84 the logo's colours fade out. At frame 100 it is hidden as the lines come in.
    if (f == kLogoFade) FadeLogoColours(XFADE_TYPE_MIDDLE, 0);
    if (f == kLinesIn) XActorHide(actor);
}

// The slow machine's logo: shown at frame 39 without scaling, and faded with the 32 type in batch
// 1.
void OnCrawlPlainLogoTick(XActor* actor, int32_t frame) {
    (void)frame;
    const int16_t f = crawl.frame;
    if (f == 0) XActorHide(actor);
    if (f == kLogoShown) XActorShow(actor);
    if (f == kLogoFade) FadeLogoColours(XFADE_TYPE_MIDDLE32, 1);
}

// Hidden until frame 39. The screen fade at frame 38 comes one frame before they are shown.
void OnCrawlStarTick(XActor* actor, int32_t frame) {
    (void)frame;
    const int16_t f = crawl.frame;
    if (f == 0) XActorHide(actor);
    if (f == kStarFade) XFadeStartScreen(XFADE_TYPE_MIDDLE, XFADE_PAL_OUT_IN, 1, 0, 1);
    if (f >= kLogoShown && XActorIsVisible(actor) == 0) XActorShow(actor);
}

const TitleCrawlState& GetTitleCrawlState() { return crawl; }

void ResetTitleCrawlState() { crawl = TitleCrawlState{}; }
