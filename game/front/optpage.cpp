/*
 * Draws the options page and the pilot file page's two switches from constant tables, and turns
 * left-button presses on them into new values of CurrentFrontOptions. Each control row pairs a
 * kind and a rectangle with a pointer to a FrontOptions field. A press goes through Click, which
 * asks OptionControlValueAt for the value at x and stores it with SetValue. Drawing reads the same
 * field back through ValueOf, so what is shown is always the options as they currently stand.
 */
#include "game/front/optpage.h"

#include <algorithm>
#include <cstddef>

#include "game/front/frontopts.h"
#include "game/front/gametext.h"
#include "lib/present/xfont.h"
#include "lib/present/xpaint.h"
#include "lib/present/xview.h"

namespace {

constexpr int16_t kTextFont = 0;
constexpr int16_t kBlack = 0;
constexpr int16_t kBarWidth = 3;

// Game text rows of the pages.
constexpr int16_t kRowTitle = 180;
constexpr int16_t kRowOn = 204;
constexpr int16_t kRowOff = 205;
constexpr int16_t kRowEasy = 206;
constexpr const char* kLowDisplay = "320x200";
constexpr const char* kHighDisplay = "640x480";

// XRect is brace-initialised in the order top, left, bottom, right, while the tables and the
// header give rectangles as left, top, right, bottom; this helper reorders them, so every table
// entry must go through it.
constexpr XRect Rect(int16_t left, int16_t top, int16_t right, int16_t bottom) { return XRect{top, left, bottom, right}; }

struct OptionLabel {
    int16_t row;
    XRect rect;
};

// A control and the option it shows: a 16-bit field, or (field none) the
// display choice.
struct OptionControl {
    OptionControlKind kind;
    XRect rect;
    // A null field means the display choice, which ValueOf and SetValue read and write instead of
    // a pointed-to member.
    int16_t FrontOptions::*field;
};

constexpr OptionLabel kOptionLabels[] = {
    {kRowTitle, Rect(121, 9, 239, 23)}, {181, Rect(95, 26, 140, 38)},  {182, Rect(95, 41, 140, 53)},
    {183, Rect(95, 56, 140, 68)},       {184, Rect(95, 71, 212, 83)},  {185, Rect(95, 86, 212, 98)},
    {186, Rect(95, 101, 172, 113)},     {281, Rect(95, 116, 162, 128)},
};

constexpr OptionControl kOptionControls[] = {
    {OptionControlKind::Switch, Rect(143, 26, 193, 38), &FrontOptions::musicOn},
    {OptionControlKind::Slider, Rect(196, 26, 265, 38), &FrontOptions::musicVolume},
    {OptionControlKind::Switch, Rect(143, 41, 193, 53), &FrontOptions::effectsOn},
    {OptionControlKind::Slider, Rect(196, 41, 265, 53), &FrontOptions::effectsVolume},
    {OptionControlKind::Switch, Rect(143, 56, 193, 68), &FrontOptions::speechOn},
    {OptionControlKind::Slider, Rect(196, 56, 265, 68), &FrontOptions::speechVolume},
    {OptionControlKind::Switch, Rect(215, 71, 265, 83), &FrontOptions::cutScenes},
    {OptionControlKind::Switch, Rect(215, 86, 265, 98), &FrontOptions::captions},
    {OptionControlKind::ThreeWay, Rect(175, 101, 265, 113), &FrontOptions::difficulty},
    {OptionControlKind::TwoWay, Rect(165, 116, 265, 128), nullptr},
};

constexpr OptionControl kPilotFileSwitches[] = {
    {OptionControlKind::Switch, Rect(215, 26, 265, 38), &FrontOptions::backupBeforeMission},
    {OptionControlKind::Switch, Rect(215, 42, 265, 54), &FrontOptions::revertAfterDeath},
};

// For the music switch (143..193) the middle is 143 + 50 / 2 = 168, so a press at x 167 gives 1
// and a press at 168 gives 0.
int16_t Middle(const XRect& r) { return static_cast<int16_t>(r.left + (r.right - r.left) / 2); }
// Integer thirds: the three-way control 175..265 has 90 / 3 = 30, so x below 205 gives 0, x from
// 235 on gives 2, and anything between gives 1.
int16_t Third(const XRect& r) { return static_cast<int16_t>((r.right - r.left) / 3); }

int32_t ValueOf(const OptionControl& control) {
    const FrontOptions& o = CurrentFrontOptions;
    return control.field != nullptr ? o.*control.field : o.displayChoice;
}

void SetValue(const OptionControl& control, int16_t value) {
    FrontOptions& o = CurrentFrontOptions;
    if (control.field != nullptr) {
        o.*control.field = value;
    } else {
        o.displayChoice = value;
    }
}

template <size_t N>
void Click(const OptionControl (&controls)[N], int16_t x, int16_t y) {
    for (const OptionControl& control : controls)
        if (XRectContains(&control.rect, x, y) != 0) SetValue(control, OptionControlValueAt(control.kind, control.rect, x));
    XViewRequestRedraw();
}

// A part of a control: filled, with its text centred in colour 14.
void DrawPart(const XRect& part, bool chosen, const char* text) {
    XPaintFillRect(&part, chosen ? kOptionFrameColour : kBlack);
    XFontDrawInRect(text, &part, kTextFont, kOptionControlTextColour);
}

}  // namespace

int16_t OptionControlValueAt(OptionControlKind kind, const XRect& rect, int16_t x) {
    switch (kind) {
    case OptionControlKind::Switch: return x < Middle(rect) ? 1 : 0;
    case OptionControlKind::Slider:
        // For the slider at 196..265, a press at x 200 gives 4 / 4 = 1. A press at 264 gives 68 /
        // 4 = 17, which is clamped to 16. A negative offset truncates towards zero and then clamps
        // to 0.
        return static_cast<int16_t>(std::clamp((x - rect.left) / kSliderBarStep, 0, static_cast<int>(kFrontVolumeMax)));
    case OptionControlKind::ThreeWay:
        if (x < rect.left + Third(rect)) return 0;
        return x >= rect.right - Third(rect) ? 2 : 1;
    case OptionControlKind::TwoWay: return x >= Middle(rect) ? 1 : 0;
    }
    // Reached only for a kind value outside the four enumerators.
    return 0;
}

void OptionsPageClick(int16_t x, int16_t y) { Click(kOptionControls, x, y); }

void PilotFileSwitchClick(int16_t x, int16_t y) { Click(kPilotFileSwitches, x, y); }

void DrawOptionLabel(int16_t row, const XRect& rect) {
    XPaintFrame(&rect, kOptionFrameColour);
    XFontDrawInRect(GetGameText(row), &rect, kTextFont, kOptionLabelColour);
}

void DrawOptionControl(OptionControlKind kind, const XRect& rect, int32_t value) {
    XPaintFrame(&rect, kOptionFrameColour);
    XRect inside = rect;
    XRectInset(&inside, 1, 1);
    switch (kind) {
    case OptionControlKind::Switch:
    case OptionControlKind::TwoWay: {
        const int16_t middle = Middle(inside);
        // The halves split the inset area at its own middle, which can lie one pixel from the
        // middle of the outer rectangle that the hit test uses.
        const XRect left = Rect(inside.left, inside.top, middle, inside.bottom);
        const XRect right = Rect(middle, inside.top, inside.right, inside.bottom);
        const bool switchKind = kind == OptionControlKind::Switch;
        // A switch shows 1 on its left half, the display choice 0.
        const bool leftChosen = switchKind ? value == 1 : value == 0;
        DrawPart(left, leftChosen, switchKind ? GetGameText(kRowOn) : kLowDisplay);
        DrawPart(right, !leftChosen, switchKind ? GetGameText(kRowOff) : kHighDisplay);
        break;
    }
    case OptionControlKind::Slider: {
        XPaintFillRect(&inside, kOptionSliderColour);
        XRect bars = inside;
        XRectInset(&bars, 1, 1);
        // The value is clamped so a stored volume outside 0..16 never draws more bars than fit.
        // Bar k starts at bars.left + 1 + 4k and is 3 wide, so the sixteenth bar covers bars.left
        // + 61 to bars.left + 64.
        const int32_t count = std::clamp<int32_t>(value, 0, kFrontVolumeMax);
        for (int32_t k = 0; k < count; ++k) {
            const auto left = static_cast<int16_t>(bars.left + 1 + k * kSliderBarStep);
            const XRect bar = Rect(left, bars.top, static_cast<int16_t>(left + kBarWidth), bars.bottom);
            XPaintFrame(&bar, kOptionControlTextColour);
        }
        break;
    }
    case OptionControlKind::ThreeWay: {
        // The inner divisions use the outer rectangle's thirds, the same ones the hit test uses,
        // so each drawn third matches its click zone. Only the outer ends come from the inset
        // area.
        const int16_t first = static_cast<int16_t>(rect.left + Third(rect));
        const int16_t last = static_cast<int16_t>(rect.right - Third(rect));
        const int16_t edges[4] = {inside.left, first, last, inside.right};
        for (int16_t k = 0; k < 3; ++k) {
            const XRect third = Rect(edges[k], inside.top, edges[k + 1], inside.bottom);
            // Values 0, 1 and 2 take their text from game rows 206, 207 and 208.
            DrawPart(third, value == k, GetGameText(static_cast<int16_t>(kRowEasy + k)));
        }
        break;
    }
    }
}

void DrawOptionsPage() {
    // Labels and controls are painted over whatever is already there, with no clearing, so the
    // caller must provide the background.
    for (const OptionLabel& label : kOptionLabels) DrawOptionLabel(label.row, label.rect);
    for (const OptionControl& control : kOptionControls) DrawOptionControl(control.kind, control.rect, ValueOf(control));
}

void DrawPilotFileSwitches() {
    for (const OptionControl& control : kPilotFileSwitches)
        DrawOptionControl(control.kind, control.rect, ValueOf(control));
}
