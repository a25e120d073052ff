/*
 * Shows timed captions for the current screen from a table of records, using two custom actors.
 * StartScreenCaptions finds the screen's run of records and creates the background and both
 * actors. On each tick of the lower actor, UpdateScreenCaptions picks the records whose frame
 * range holds the current frame, measures them, unions their rectangles into the frame's area and
 * shows or hides the actors. DrawScreenCaptions then sends the lower actor to DrawCaptions, which
 * saves the area and draws, and the upper one to RestoreCaptions, which puts back last frame's
 * saved area. All of this shares one module-wide state, so only one screen has captions at a time.
 */
#include "game/front/captions.h"

#include <algorithm>

#include "game/front/frontopts.h"
#include "game/front/gametext.h"
#include "game/front/screenarea.h"
#include "game/sound/gamesnd.h"
#include "lib/platform/xmemhdl.h"
#include "lib/present/xactcust.h"
#include "lib/present/xactor.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfont.h"
#include "lib/present/xtext.h"
#include "lib/present/xview.h"

// Screen, file, first frame, end frame, x offset, y, style.
const CaptionRecord kCaptionTable[kCaptionRecords + 1] = {
    {10, 0, 4, 100, 0, 4, 0},
    {10, 0, 4, 100, 0, 14, 0},
    {10, 0, 130, 190, 0, 180, 1},
    {10, 0, 130, 190, 0, 190, 1},
    {20, 0, 6, 90, 0, 20, 0},
    {20, 0, 94, 150, 0, 184, 2},
    {30, 0, 8, 56, -40, 176, 2},
    {30, 0, 8, 56, -33, 186, 2},
    {30, 0, 64, 112, 32, 176, 3},
    {30, 0, 64, 112, 43, 186, 3},
    {30, 0, 120, 168, 13, 176, 3},
    {40, 0, 8, 56, 0, 176, 2},
    {40, 0, 8, 56, 0, 186, 2},
    {50, 0, 8, 56, -5, 176, 2},
    {50, 0, 8, 56, 2, 186, 2},
    {50, 0, 64, 112, 46, 176, 3},
    {50, 0, 64, 112, 16, 186, 3},
    {50, 0, 120, 168, 27, 176, 3},
    {50, 0, 120, 168, 38, 186, 3},
    {170, 0, 6, 96, 0, 20, 1},
    {280, 0, 6, 96, 0, 20, 1},
    {281, 0, 6, 96, 0, 20, 1},
    {282, 0, 6, 96, 0, 20, 1},
    {283, 0, 6, 96, 0, 20, 1},
    {284, 0, 6, 96, 0, 20, 1},
    {285, 0, 6, 96, 0, 20, 1},
    {390, 0, 6, 96, 0, 20, 1},
    {400, 0, 6, 96, 0, 20, 1},
    {401, 0, 6, 96, 0, 20, 1},
    {402, 0, 6, 96, 0, 20, 1},
    {403, 0, 6, 96, 0, 20, 1},
    {404, 0, 6, 96, 0, 20, 1},
    {405, 0, 6, 96, 0, 20, 1},
    {210, 0, 6, 96, 0, 20, 1},
    {210, 0, 8, 56, 0, 186, 2},
    {500, 0, 8, 56, -13, 176, 2},
    {500, 0, 8, 56, -6, 186, 2},
    {500, 0, 64, 112, 30, 176, 3},
    {500, 0, 64, 112, 41, 186, 3},
    {500, 0, 120, 168, 11, 176, 3},
    {500, 0, 120, 168, 22, 186, 3},
    {500, 0, 176, 224, -21, 176, 2},
    {500, 0, 176, 224, -14, 186, 2},
    {500, 0, 232, 280, 14, 176, 3},
    {510, 0, 8, 56, 0, 176, 2},
    {510, 0, 8, 56, 0, 186, 2},
    {510, 0, 64, 112, 0, 176, 3},
    {510, 0, 64, 112, 0, 186, 3},
    {510, 0, 120, 168, 0, 176, 3},
    {510, 0, 120, 168, 0, 186, 3},
    {510, 0, 176, 224, 0, 176, 2},
    {510, 0, 176, 224, 0, 186, 2},
    {520, 0, 8, 56, 5, 176, 2},
    {520, 0, 8, 56, 7, 186, 2},
    {520, 0, 64, 112, 47, 176, 3},
    {520, 0, 64, 112, 17, 186, 3},
    {520, 0, 120, 168, 0, 176, 3},
    {520, 0, 120, 168, 0, 186, 3},
    {520, 0, 176, 224, 0, 176, 2},
    {520, 0, 176, 224, 0, 186, 2},
    {520, 0, 232, 280, 0, 176, 3},
    {530, 0, 8, 56, 0, 176, 2},
    {530, 0, 8, 56, 0, 186, 2},
    {530, 0, 64, 112, 0, 176, 3},
    {530, 0, 64, 112, 0, 186, 3},
    {530, 0, 120, 168, 0, 176, 3},
    {531, 0, 8, 56, 0, 176, 2},
    {531, 0, 8, 56, 0, 186, 2},
    {531, 0, 64, 112, 0, 176, 3},
    {531, 0, 64, 112, 0, 186, 3},
    {531, 0, 120, 168, 0, 176, 3},
    {531, 0, 120, 168, 0, 186, 2},
    {540, 0, 8, 56, 0, 176, 2},
    {540, 0, 8, 56, 0, 186, 2},
    {540, 0, 64, 112, 0, 176, 3},
    {550, 0, 8, 56, 0, 176, 2},
    {550, 0, 8, 56, 0, 186, 2},
    {550, 0, 64, 112, 0, 176, 3},
    {550, 0, 64, 112, 0, 186, 3},
    {550, 0, 120, 168, 0, 176, 2},
    {550, 0, 120, 168, 0, 186, 2},
    {560, 0, 8, 56, 0, 176, 2},
    {560, 0, 8, 56, 0, 186, 2},
    {700, 0, 8, 56, 0, 176, 2},
    {700, 0, 8, 56, 0, 186, 2},
    {700, 0, 64, 112, 0, 176, 3},
    {700, 0, 64, 112, 0, 186, 3},
    {700, 0, 120, 168, 0, 176, 2},
    {700, 0, 120, 168, 0, 186, 2},
    {700, 0, 176, 224, 0, 176, 2},
    {710, 0, 8, 56, 0, 176, 2},
    {710, 0, 8, 56, 0, 186, 2},
    {710, 0, 64, 112, 0, 176, 3},
    {710, 0, 64, 112, 0, 186, 3},
    {710, 0, 120, 168, 0, 176, 2},
    {710, 0, 120, 168, 0, 186, 2},
    {710, 0, 176, 224, 0, 176, 2},
    {710, 0, 176, 224, 0, 186, 2},
    {710, 0, 232, 280, 0, 176, 3},
    {710, 0, 232, 280, 0, 186, 3},
    {720, 0, 8, 56, 0, 176, 2},
    {720, 0, 8, 56, 0, 186, 2},
    {720, 0, 64, 112, 0, 176, 3},
    {720, 0, 64, 112, 0, 186, 3},
    {720, 0, 120, 168, 0, 176, 2},
    {720, 0, 120, 168, 0, 186, 2},
    {720, 0, 176, 224, 0, 176, 2},
    {720, 0, 176, 224, 0, 186, 2},
    // file 1
    {580, 1, 4, 60, 0, 190, 0},
    {573, 1, 8, 56, 0, 176, 2},
    {573, 1, 8, 56, 0, 186, 2},
    {573, 1, 64, 112, 0, 176, 3},
    {573, 1, 64, 112, 0, 186, 3},
    {573, 1, 120, 168, 0, 176, 2},
    {573, 1, 120, 168, 0, 186, 2},
    {573, 1, 176, 224, 0, 176, 2},
    {573, 1, 176, 224, 0, 186, 2},
    {573, 1, 232, 280, 0, 176, 3},
    {573, 1, 232, 280, 0, 186, 3},
    {573, 1, 288, 336, 0, 176, 2},
    {573, 1, 288, 336, 0, 186, 2},
    {573, 1, 344, 392, 0, 176, 2},
    {573, 1, 344, 392, 0, 186, 2},
    {581, 1, 8, 56, 0, 176, 2},
    {581, 1, 8, 56, 0, 186, 2},
    {581, 1, 64, 112, 0, 176, 3},
    {581, 1, 64, 112, 0, 186, 3},
    {581, 1, 120, 168, 0, 176, 2},
    {581, 1, 120, 168, 0, 186, 2},
    {581, 1, 176, 224, 0, 176, 2},
    {581, 1, 176, 224, 0, 186, 2},
    {581, 1, 232, 280, 0, 176, 3},
    {590, 1, 8, 56, 0, 176, 2},
    {590, 1, 8, 56, 0, 186, 2},
    {590, 1, 64, 112, 0, 176, 3},
    {590, 1, 64, 112, 0, 186, 3},
    {590, 1, 120, 168, 0, 176, 2},
    {591, 1, 8, 56, 0, 176, 2},
    {591, 1, 8, 56, 0, 186, 2},
    {591, 1, 64, 112, 0, 176, 3},
    {591, 1, 64, 112, 0, 186, 3},
    {591, 1, 120, 168, 0, 176, 2},
    {591, 1, 120, 168, 0, 186, 2},
    {591, 1, 176, 224, 0, 176, 2},
    {730, 1, 8, 56, 0, 176, 2},
    {730, 1, 8, 56, 0, 186, 2},
    {730, 1, 64, 112, 0, 176, 3},
    {730, 1, 64, 112, 0, 186, 3},
    {730, 1, 120, 168, 0, 176, 2},
    {730, 1, 120, 168, 0, 186, 2},
    {730, 1, 176, 224, 0, 176, 2},
    {730, 1, 176, 224, 0, 186, 2},
    {730, 1, 232, 280, 0, 176, 3},
    {406, 1, 6, 96, 0, 20, 1},
    {407, 1, 6, 96, 0, 20, 1},
    {408, 1, 6, 96, 0, 20, 1},
    // file 2
    {600, 2, 8, 56, 0, 176, 2},
    {600, 2, 8, 56, 0, 186, 2},
    {600, 2, 64, 112, 0, 176, 3},
    {600, 2, 64, 112, 0, 186, 3},
    {600, 2, 120, 168, 0, 176, 2},
    {600, 2, 120, 168, 0, 186, 2},
    {600, 2, 176, 224, 0, 176, 2},
    {600, 2, 176, 224, 0, 186, 2},
    {600, 2, 232, 280, 0, 176, 3},
    {601, 2, 8, 56, 0, 176, 2},
    {603, 2, 8, 56, 0, 176, 2},
    {603, 2, 8, 56, 0, 186, 2},
    {603, 2, 64, 112, 0, 176, 3},
    {603, 2, 64, 112, 0, 186, 3},
    {603, 2, 120, 168, 0, 176, 2},
    {603, 2, 120, 168, 0, 186, 2},
    {603, 2, 176, 224, 0, 176, 2},
    {603, 2, 176, 224, 0, 186, 2},
    {603, 2, 232, 280, 0, 176, 3},
    {610, 2, 8, 56, 0, 176, 2},
    {610, 2, 8, 56, 0, 186, 2},
    {610, 2, 64, 112, 0, 176, 3},
    {610, 2, 64, 112, 0, 186, 3},
    {610, 2, 120, 168, 0, 176, 2},
    {610, 2, 120, 168, 0, 186, 2},
    {610, 2, 176, 224, 0, 176, 2},
    {610, 2, 176, 224, 0, 186, 2},
    {610, 2, 232, 280, 0, 176, 3},
    {610, 2, 232, 280, 0, 186, 3},
    {620, 2, 8, 56, 0, 176, 2},
    {620, 2, 8, 56, 0, 186, 2},
    {620, 2, 64, 112, 0, 176, 3},
    {620, 2, 64, 112, 0, 186, 3},
    {621, 2, 8, 56, 0, 176, 2},
    {621, 2, 8, 56, 0, 186, 2},
    {621, 2, 64, 112, 0, 176, 3},
    {622, 2, 8, 56, 0, 176, 2},
    {622, 2, 8, 56, 0, 186, 2},
    {622, 2, 64, 112, 0, 176, 3},
    {623, 2, 8, 56, 0, 176, 2},
    {740, 2, 8, 56, 0, 176, 2},
    {740, 2, 8, 56, 0, 186, 2},
    {740, 2, 64, 112, 0, 176, 3},
    {740, 2, 64, 112, 0, 186, 3},
    {740, 2, 120, 168, 0, 176, 2},
    {740, 2, 120, 168, 0, 186, 2},
    {740, 2, 176, 224, 0, 176, 2},
    {740, 2, 176, 224, 0, 186, 2},
    {740, 2, 232, 280, 0, 176, 3},
    {740, 2, 232, 280, 0, 186, 3},
    {740, 2, 288, 336, 0, 176, 2},
    {740, 2, 288, 336, 0, 186, 2},
    {740, 2, 344, 392, 0, 176, 2},
    {740, 2, 344, 392, 0, 186, 2},
    {406, 2, 8, 56, 0, 176, 2},
    {407, 2, 8, 56, 0, 176, 2},
    {408, 2, 8, 56, 0, 176, 2},
    {409, 2, 6, 96, 0, 20, 1},
    {410, 2, 6, 96, 0, 20, 1},
    {411, 2, 6, 96, 0, 20, 1},
    {-1, -1, -1, -1, -1, -1, 0xFF},
};

namespace {

// UpdateScreenCaptions measures with this font and DrawCaptions draws with it; the two must agree,
// or the saved area would not cover the drawn text.
constexpr int16_t kCaptionFont = 0;
// StartScreenCaptions gives the two actors these layers; DrawScreenCaptions tells them apart only
// by pointer, never by layer.
constexpr int16_t kUpperLayer = 10000;
constexpr int16_t kLowerLayer = -10000;
constexpr int16_t kFadeColour = 16;  // styles 0 and 1 fade through 16..31
// Cap on the fade step in CaptionColour: a title holds colour 16 + 15 = 31 between its fade-in and
// its fade-out.
constexpr int16_t kFadeSteps = 15;
// Colour of styles 2 and 4; every other non-title style, 3 and 5 included, takes
// kSecondSpeakerColour.
constexpr int16_t kFirstSpeakerColour = 13;
constexpr int16_t kSecondSpeakerColour = 3;
// Centre column of the 320-pixel-wide screen: styles below 4 are placed at 160 - width / 2 +
// xOffset.
constexpr int16_t kCaptionCentre = 160;

// Single instance holding the current screen's caption state and the table it reads;
// ResetCaptionState resets both together.
struct CaptionModule {
    ScreenCaptionState screen;
    const CaptionRecord* table = kCaptionTable;
};
CaptionModule captions;

// The caption's colour on frame f, and whether styles of its kind show now.
int16_t CaptionColour(const CaptionRecord& r, int32_t f) {
    // Titles count fade steps from the first frame, doubled for style 1; once the count passes 15
    // it switches to the steps left before the end frame, capped at 15. For style 0 record {10, 0,
    // 4, 100, ...}: frame 10 gives 6 and colour 22, frame 50 gives min(50, 15) and colour 31, and
    // frame 95 gives 5 and colour 21. For style 1 from 130 to 190, frame 135 gives 10 and colour
    // 26.
    switch (r.style) {
        case 0:
        case 1: {
            const int32_t scale = r.style == 1 ? 2 : 1;
            int32_t a = (f - r.firstFrame) * scale;
            if (a > kFadeSteps) a = std::min<int32_t>((r.endFrame - f) * scale, kFadeSteps);
            return static_cast<int16_t>(kFadeColour + a);
        }
        case 2:
        case 4: return kFirstSpeakerColour;
        default: return kSecondSpeakerColour;
    }
}

// Titles (styles 0 and 1) always show; every higher style needs the captions option on or
// SecondSoundDriver at zero.
bool StyleShown(uint8_t style) {
    return style < 2 || CurrentFrontOptions.captions != 0 || SecondSoundDriver == 0;
}

// Area in pixels, 0 for an empty rectangle, which DrawCaptions compares with the background's byte
// count: a 200 by 20 area is 4000 and is saved, while 320 by 41 is 13120, over 12800, and is not.
int32_t Pixels(const XRect& r) {
    if (XRectIsEmpty(&r) != 0) return 0;
    return static_cast<int32_t>(r.right - r.left) * (r.bottom - r.top);
}

// Lower actor: save what lies under this frame's area, draw the captions.
void DrawCaptions() {
    // The saved flag is cleared before any early return, so a frame with no captions, or with an
    // area too big for the background, leaves areaSaved false, and the next frame's
    // RestoreCaptions then skips it.
    ScreenCaptionState& s = captions.screen;
    s.areaSaved = false;
    if (s.shown == 0) return;
    const int16_t width = static_cast<int16_t>(s.area.right - s.area.left);
    const int16_t height = static_cast<int16_t>(s.area.bottom - s.area.top);
    // The screen is copied before the text is drawn, so the background holds the picture without
    // captions; the copy goes to the background's origin with the area's width and height.
    if (s.background != 0 && Pixels(s.area) <= kCaptionBackgroundBytes) {
        XRect bitmap{};
        XRectSet(&bitmap, 0, 0, width, height);
        SaveScreenRect(s.background, &bitmap, s.area.left, s.area.top, width, height);
        s.areaSaved = true;
    }
    // Shadow state and selected font are recorded first and restored after the loop; shadow is
    // turned off again only if it was off before.
    const int16_t shadow = XFontGetShadow(kCaptionFont);
    XFontShadowOn(kCaptionFont);
    const int16_t selected = XFontGetSelected();
    for (int16_t i = 0; i < s.shown; ++i) {
        const ShownCaption& c = s.captions[i];
        char text[kGameTextRowBytes];
        // The text is read again from the file's caption group by the index UpdateScreenCaptions
        // stored; it is not kept from the measuring pass.
        XTextGetString(GetGameTextHandle(c.file), text, sizeof text, kGameTextCaptionGroup, c.index);
        XFontDrawAt(text, c.x, c.y, kCaptionFont, c.colour);
    }
    if (shadow == 0) XFontShadowOff(kCaptionFont);
    XFontSelect(selected);
    // The whole area is marked dirty so the drawn captions reach the screen.
    XDirtyAdd(&s.area);
}

// Upper actor: put last frame's area back.
void RestoreCaptions() {
    ScreenCaptionState& s = captions.screen;
    // Only an area that DrawCaptions saved last frame can be put back; an unsaved one is left to
    // UpdateScreenCaptions, which may ask the view to redraw.
    if (!s.lastAreaSaved || XRectIsEmpty(&s.lastArea) != 0) return;
    const int16_t width = static_cast<int16_t>(s.lastArea.right - s.lastArea.left);
    const int16_t height = static_cast<int16_t>(s.lastArea.bottom - s.lastArea.top);
    XRect bitmap{};
    XRectSet(&bitmap, 0, 0, width, height);
    // Copies the background from its origin back to the last area's position, the reverse of
    // SaveScreenRect in DrawCaptions, and then marks that area dirty.
    RestoreScreenRect(s.background, &bitmap, s.lastArea.left, s.lastArea.top, width, height);
    XDirtyAdd(&s.lastArea);
}

}  // namespace

// Resets the state, then scans the table for the first record with this screen id, stopping at the
// end record whose screen is -1. With no match, first stays -1 and no background or actors are
// made. Only the first run counts: screen 406 has a record in file 1 and another in file 2, and
// the scan stops after the file-1 record.
void StartScreenCaptions(int16_t screen) {
    ScreenCaptionState& s = captions.screen;
    s = ScreenCaptionState{};
    const CaptionRecord* table = captions.table;
    int16_t k = 0;
    while (table[k].screen != -1 && table[k].screen != screen) ++k;
    if (table[k].screen == -1) return;
    s.first = k;
    while (table[k].screen == screen) ++k;
    s.end = k;

    const XView* view = XViewGetCurrent();
    // The background is allocated only when a current view exists and keeps its screen between
    // frames; otherwise it stays 0, and no saving, restoring or redraw request happens.
    if (view != nullptr && view->eraseScreen == 0) s.background = XMemHdlAlloc(kCaptionBackgroundBytes, 0);
    XRect whole{};
    XRectSet(&whole, 0, 0, 320, 200);
    // Both actors span the whole 320 by 200 screen and start hidden; UpdateScreenCaptions shows
    // them once captions appear.
    s.upper = XActCustCreate(0, &whole, 0, 0, kUpperLayer);
    s.lower = XActCustCreate(0, &whole, 0, 0, kLowerLayer);
    for (XActor* actor : {s.upper, s.lower}) {
        if (actor == nullptr) continue;
        XActorSetDrawFunc(actor, DrawScreenCaptions);
        XActorSetAlwaysRedraw(actor);
        XActorHide(actor);
    }
    // Only the lower actor ticks, so UpdateScreenCaptions runs once per frame although both actors
    // share the draw callback; if the lower actor was not created, nothing updates the state.
    if (s.lower != nullptr) XActorSetTickFunc(s.lower, UpdateScreenCaptions);
}

// Frees only the background; the actors are not destroyed here. Resetting the state sets first
// back to -1, so a later update shows nothing.
void StopScreenCaptions(int16_t) {
    ScreenCaptionState& s = captions.screen;
    if (s.background != 0) XMemHdlFree(s.background);
    s = ScreenCaptionState{};
}

void UpdateScreenCaptions(XActor*, int32_t frame) {
    ScreenCaptionState& s = captions.screen;
    // This frame's area and saved flag move into last frame's fields, which RestoreCaptions reads,
    // before they are rebuilt; shown and area are cleared even when the screen has no records.
    s.lastArea = s.area;
    s.lastAreaSaved = s.areaSaved;
    s.shown = 0;
    XRectClear(&s.area);
    if (s.first < 0) return;
    // Measured as drawn, with the drop shadow, which takes one more pixel
    // to the right and below: the area covers it, so that it is put back
    // with the rest.
    const int16_t selected = XFontSelect(kCaptionFont);
    const int16_t shadow = XFontGetShadow(kCaptionFont);
    XFontShadowOn(kCaptionFont);
    const int16_t height = static_cast<int16_t>(XFontGetHeight(kCaptionFont) + 1);
    // Records are taken in table order, at most three per frame; a fourth record active on the
    // same frame is dropped.
    for (int16_t k = s.first; k < s.end && s.shown < kMaxShownCaptions; ++k) {
        const CaptionRecord& r = captions.table[k];
        if (frame < r.firstFrame || frame >= r.endFrame || !StyleShown(r.style)) continue;
        // Records naming a file outside 0 to 2, or a file whose text is not loaded, are skipped.
        if (r.file < 0 || r.file > 2 || GetGameTextHandle(r.file) == 0) continue;
        ShownCaption& c = s.captions[s.shown];
        c.file = r.file;
        // The string index is the record's table position minus the first record of its file:
        // record 108, screen 580 in file 1, reads string 0 of file 1.
        c.index = static_cast<int16_t>(k - kCaptionFileBase[r.file]);
        char text[kGameTextRowBytes];
        XTextGetString(GetGameTextHandle(r.file), text, sizeof text, kGameTextCaptionGroup, c.index);
        c.width = static_cast<int16_t>(XFontStringWidth(text));
        c.height = height;
        // Styles 0 to 3 centre the text and shift it by xOffset; styles 4 and up use xOffset as
        // the left edge. Width 100 with xOffset -40 gives 160 - 50 - 40 = 70.
        c.x = static_cast<int16_t>(r.style < 4 ? kCaptionCentre - c.width / 2 + r.xOffset : r.xOffset);
        c.y = r.y;
        c.colour = CaptionColour(r, frame);
        XRect rect{};
        XRectSet(&rect, c.x, c.y, static_cast<int16_t>(c.x + c.width), static_cast<int16_t>(c.y + c.height));
        // The frame's area is the union of every shown caption's rectangle, so one save and one
        // restore cover all of them.
        XRectUnion(&s.area, &rect);
        ++s.shown;
    }
    if (shadow == 0) XFontShadowOff(kCaptionFont);
    XFontSelect(selected);
    if (s.shown > 0) {
        // With captions shown, the lower actor is shown first; once it is already visible the
        // upper is shown too, so the restorer joins on the second frame, when there is a last area
        // to put back.
        XActor* show = s.lower != nullptr && XActorIsVisible(s.lower) != 0 ? s.upper : s.lower;
        if (show != nullptr) XActorShow(show);
    } else if (s.lower != nullptr && XActorIsVisible(s.lower) != 0) {
        // The upper actor stays for one more frame to put the last area back.
        XActorHide(s.lower);
    } else if (s.upper != nullptr) {
        // Reached on the second frame without captions, after the lower actor was hidden on the
        // first.
        XActorHide(s.upper);
    }
    // Captions that covered more than the background holds are taken away
    // by redrawing the view whole.
    if (s.background != 0 && !s.lastAreaSaved && XRectIsEmpty(&s.lastArea) == 0 &&
        XRectEqual(&s.lastArea, &s.area) == 0) {
        // For example, a 320 by 50 area (16000 pixels) that went unsaved last frame triggers a
        // whole redraw when this frame's area differs, such as being empty; an identical area is
        // drawn over without one.
        XViewRequestRedraw();
    }
}

// Returns 0 without drawing when redraw is 0; otherwise the actor pointer picks the task, and 1 is
// returned even for an actor that is neither. The rectangle and position arguments are not used.
int16_t DrawScreenCaptions(XActor* actor, const XRect*, const XRect*, int16_t, int16_t, int16_t redraw) {
    if (redraw == 0) return 0;
    if (actor == captions.screen.lower) {
        DrawCaptions();
    } else if (actor == captions.screen.upper) {
        RestoreCaptions();
    }
    return 1;
}

const ScreenCaptionState& GetScreenCaptionState() { return captions.screen; }

// Records are still mapped to strings through kCaptionFileBase, so a replacement table's positions
// index the game's text files the same way; it must end with a record whose screen is -1, or the
// scan in StartScreenCaptions finds no end.
void SetCaptionTable(const CaptionRecord* table) { captions.table = table != nullptr ? table : kCaptionTable; }

// Also points the module back at the built-in table; a background held by the previous state is
// not freed here.
void ResetCaptionState() { captions = CaptionModule{}; }
