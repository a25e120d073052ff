// XBTNSLDR: the slider class SLDR.
#include "lib/present/xbtnsldr.h"

#include <algorithm>

#include "lib/platform/xlib.h"
#include "lib/present/xdirty.h"
#include "lib/present/xpaint.h"
#include "lib/present/xstyle.h"

namespace {

// Module name passed to XLIB_OK and XInputNodeOk, so errors from this class are reported under it.
const char* const kModule = "XBTNSLDR.C";
// Shortest thumb length: when the track's usable length minus the range falls below this, the
// thumb is fixed at 6 long and its travel shrinks instead.
constexpr int32_t kShortestThumb = 6;
// Page step for sliders made from an INPT record; class data in the record can replace it.
constexpr uint8_t kRecordPageStep = 4;

// Module state: Create refuses to make sliders until Init has set started, and Init refuses to run
// twice.
struct XBtnSldrState {
    int16_t started = 0;
};

XBtnSldrState xbtnsldr;

// Every public call goes through here, so a node that fails XInputNodeOk or carries another
// class's tag yields nullptr and the call does nothing.
XBtnSldrData* Data(XInputNode* node) {
    if (XInputNodeOk(kModule, node) == 0 || node->tag != XBTNSLDR_TAG) return nullptr;
    return static_cast<XBtnSldrData*>(XInputExtra(node));
}

// Raises to the minimum first, then lowers to the maximum, so an inverted range ends on the
// maximum: minimum 10, maximum 5, value 7 gives 10, then 5. The 32-bit input lets SetValue clamp
// 70000 to a maximum of 100 before narrowing.
int16_t Clamp(const XBtnSldrData& d, int32_t value) {
    if (value < d.minimum) value = d.minimum;
    if (value > d.maximum) value = d.maximum;
    return static_cast<int16_t>(value);
}

// Edges outside 16 bits (the thumb of an inverted range) keep their low 16 bits.
XRect Box(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    XRect r{};
    XRectSet(&r, static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
             static_cast<int16_t>(bottom));
    return r;
}

// Thumb length and travel for a track of that length.
void ThumbSize(const XBtnSldrData& d, int32_t trackLength, int32_t* length, int32_t* travel) {
    // Leaves 2 pixels at each end of the track, matching the +2 offset and the 2-pixel inset used
    // when the thumb is placed.
    const int32_t usable = trackLength - 4;
    // Taken in 32 bits because the difference of two int16 values can reach 65535, or go negative
    // for an inverted range.
    const int32_t range = int32_t{d.maximum} - d.minimum;
    *length = usable - range;
    *travel = range;
    // Example: track 100 long gives usable 96; range 10 gives a thumb 86 long with travel 10;
    // range 200 gives 96 - 200 = -104, so the thumb becomes 6 long with travel 90.
    if (*length < kShortestThumb) {
        *length = kShortestThumb;
        *travel = usable - kShortestThumb;
    }
}

// The four rects from one XBtnSldrLayout call, so Draw and Input place parts the same way.
struct Layout {
    XRect decrement, increment, track, thumb;
};

// XBtnSldrLayout also rewrites the vertical flag from the rect, so each draw or input pass follows
// the rect it is given.
Layout Compute(XInputNode* node, const XRect& rect) {
    Layout l{};
    XBtnSldrLayout(node, &rect, &l.decrement, &l.increment, &l.track, &l.thumb);
    return l;
}

// The page step the pointer asks for: towards it when it lies strictly
// between an arrow and the thumb, else 0.
int32_t PageStep(const XBtnSldrData& d, const Layout& l, int16_t x, int16_t y) {
    // Only the coordinate along the slider's axis matters; the other one is never tested.
    const int16_t p = d.vertical != 0 ? y : x;
    const int16_t decEnd = d.vertical != 0 ? l.decrement.bottom : l.decrement.right;
    const int16_t incStart = d.vertical != 0 ? l.increment.top : l.increment.left;
    const int16_t thumbStart = d.vertical != 0 ? l.thumb.top : l.thumb.left;
    const int16_t thumbEnd = d.vertical != 0 ? l.thumb.bottom : l.thumb.right;
    // Comparisons are strict, so a pointer on an arrow's edge or the thumb's edge pages nowhere.
    // Example: decrement right 20, thumb left 50, x 30 gives -pageStep.
    if (p > decEnd && p < thumbStart) return -int32_t{d.pageStep};
    if (p > thumbEnd && p < incStart) return d.pageStep;
    return 0;
}

// A change made from input: clamped, and reported.
void Change(XInputNode* node, XBtnSldrData& d, int32_t value) {
    // Sets XIN_ACTIVATED even when clamping leaves the value as it was; XIN_REDRAW is left to the
    // end of XBtnSldrInput.
    d.value = Clamp(d, value);
    node->state |= XIN_ACTIVATED;
}

void CountHeld(XBtnSldrData& d) {
    // Saturates at 255 so a long hold never wraps to 0 and restarts the repeat delay.
    if (d.held < UINT8_MAX) ++d.held;
}

}  // namespace

void XBtnSldrInit() {
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xbtnsldr.started == 0)) return;
    // Only a record constructor is registered; the slider's extra bytes hold no handles, so no
    // destroy callback is needed.
    XInputRegisterClass(XBTNSLDR_TAG, XBtnSldrFromRecord, nullptr);
    xbtnsldr.started = 1;
}

void XBtnSldrShutdown() {
    // Shutdown without a prior Init does nothing.
    if (xbtnsldr.started == 0) return;
    XInputUnregisterClass(XBTNSLDR_TAG);
    xbtnsldr.started = 0;
}

void XBtnSldrReset() { xbtnsldr = XBtnSldrState{}; }

XInputNode* XBtnSldrCreate(XInputNode* parent, const XRect* rect, int16_t priority, XInputTickFn tick,
                           uint8_t pageStep, int16_t id) {
    // Before Init, creation fails with XERR_NOT_CREATED and returns nullptr.
    if (!XLIB_OK(kModule, XERR_NOT_CREATED, xbtnsldr.started != 0)) return nullptr;
    // Keeps the extra-byte block at the twelve bytes passed to XInputCreateChild.
    static_assert(sizeof(XBtnSldrData) == 12, "twelve extra bytes");
    XInputNode* node = XInputCreateChild(parent, rect, priority, sizeof(XBtnSldrData));
    if (node == nullptr) return nullptr;
    node->tag = XBTNSLDR_TAG;
    node->mode = XIN_MODE_DRAG;
    node->draw = XBtnSldrDraw;
    node->input = XBtnSldrInput;
    node->tick = tick;
    node->id = id;
    auto* d = static_cast<XBtnSldrData*>(XInputExtra(node));
    // A square rect counts as horizontal; XBtnSldrLayout derives this flag again on every call.
    d->vertical = (rect->right - rect->left) < (rect->bottom - rect->top) ? 1 : 0;
    d->pageStep = pageStep;
    return node;
}

XBtnSldrData* XBtnSldrGetData(XInputNode* node) { return Data(node); }

// Null output pointers are reported as XERR_POINTER, and both outputs are left untouched.
void XBtnSldrGetRange(XInputNode* node, int16_t* minimum, int16_t* maximum) {
    const XBtnSldrData* d = Data(node);
    if (d == nullptr || !XLIB_OK(kModule, XERR_POINTER, minimum != nullptr && maximum != nullptr)) return;
    *minimum = d->minimum;
    *maximum = d->maximum;
}

void XBtnSldrSetRange(XInputNode* node, int16_t minimum, int16_t maximum) {
    XBtnSldrData* d = Data(node);
    if (d == nullptr) return;
    d->minimum = minimum;
    d->maximum = maximum;
    // The value is clamped after both bounds are stored, so narrowing the range pulls the value
    // inside it.
    d->value = Clamp(*d, d->value);
    node->state |= XIN_REDRAW;
}

int16_t XBtnSldrGetValue(XInputNode* node) {
    const XBtnSldrData* d = Data(node);
    if (d == nullptr) return 0;
    // The value is allowed outside an inverted range: with minimum above maximum it cannot lie
    // inside, so no error is reported.
    const bool outside = d->value < d->minimum || d->value > d->maximum;
    (void)XLIB_OK(kModule, XERR_BOUNDS, !outside || d->minimum > d->maximum);
    return d->value;
}

// Takes 32 bits so callers can pass sums such as value + step past the int16 range without
// wrapping first.
void XBtnSldrSetValue(XInputNode* node, int32_t value) {
    XBtnSldrData* d = Data(node);
    if (d == nullptr) return;
    d->value = Clamp(*d, value);
    node->state |= XIN_REDRAW;
}

void XBtnSldrLayout(XInputNode* node, const XRect* rect, XRect* decrement, XRect* increment, XRect* track,
                    XRect* thumb) {
    XBtnSldrData* d = Data(node);
    if (d == nullptr || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr && decrement != nullptr &&
                                                            increment != nullptr && track != nullptr &&
                                                            thumb != nullptr))
        return;
    // Edges are widened to 32 bits so s and the track lengths cannot overflow int16.
    const int32_t left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
    d->vertical = (right - left) < (bottom - top) ? 1 : 0;
    const int32_t range = int32_t{d->maximum} - d->minimum;
    int32_t length = 0, travel = 0;
    // Example, horizontal rect 0,0,200,16: s is 16, decrement 0..16, increment 184..200, track
    // 16..184, which is 168 long, so usable is 164.
    if (d->vertical != 0) {
        const int32_t s = right - left;
        *decrement = Box(left, top, right, top + s);
        *increment = Box(left, bottom - s, right, bottom);
        *track = Box(left, top + s, right, bottom - s);
        ThumbSize(*d, (bottom - s) - (top + s), &length, &travel);
    } else {
        const int32_t s = bottom - top;
        *decrement = Box(left, top, left + s, bottom);
        *increment = Box(right - s, top, right, bottom);
        *track = Box(left + s, top, right - s, bottom);
        ThumbSize(*d, (right - s) - (left + s), &length, &travel);
    }
    // (value - minimum) x travel passes 32 bits for wide or inverted ranges.
    const int64_t offset = range == 0 ? 2 : (int64_t{d->value} - d->minimum) * travel / range + 2;
    // Continuing with range 0..100: the thumb is 64 long with travel 100; value 25 gives offset 25
    // x 100 / 100 + 2 = 27, so the thumb spans x 43..107 and y 2..14.
    if (d->vertical != 0) {
        const int64_t start = track->top + offset;
        *thumb = Box(track->left + 2, start, track->right - 2, start + length);
    } else {
        const int64_t start = track->left + offset;
        *thumb = Box(start, track->top + 2, start + length, track->bottom - 2);
    }
}

// Inverse of the layout's mapping, using the thumb's actual length: travel is the track length
// minus the thumb length minus 4.
int16_t XBtnSldrValueAt(XInputNode* node, const XRect* track, const XRect* thumb, int16_t x, int16_t y) {
    const XBtnSldrData* d = Data(node);
    if (d == nullptr || !XLIB_OK(kModule, XERR_POINTER, track != nullptr && thumb != nullptr)) return 0;
    const bool v = d->vertical != 0;
    const int32_t start = (v ? track->top : track->left) + 2;
    const int32_t thumbLength = v ? thumb->bottom - thumb->top : thumb->right - thumb->left;
    const int32_t end = (v ? track->bottom : track->right) - thumbLength - 2;
    const int32_t travel = end - start;
    // Avoids dividing by zero when the thumb fills the track.
    if (travel <= 0) return d->value;
    // Subtracting grab keeps the point of the thumb under the pointer where it was pressed.
    // Example from the layout above: start 18, travel 100; x 70 and grab 10 give position 42, so
    // the value is 42.
    const int32_t position = std::clamp(int32_t{v ? y : x} - d->grab - start, int32_t{0}, travel);
    return static_cast<int16_t>(d->minimum + (int64_t{d->maximum} - d->minimum) * position / travel);
}

XInputNode* XBtnSldrFromRecord(XInputNode* parent, const XInputRecord* record, const char*) {
    if (!XLIB_OK(kModule, XERR_POINTER, record != nullptr)) return nullptr;
    // A slider built from a record gets no tick callback.
    XInputNode* node = XBtnSldrCreate(parent, &record->rect, record->priority, nullptr, kRecordPageStep, record->id);
    if (node == nullptr) return nullptr;
    // A nonzero first class-data word marks the rest as present: minimum at +2, maximum at +4,
    // held at +8, page step at +9.
    if (XInputRecordWord(record, XINPUT_CLASS_DATA) != 0) {
        // Goes through SetRange, so the created value of 0 is clamped into the new range; a range
        // of 10..20 gives 10.
        XBtnSldrSetRange(node, XInputRecordWord(record, XINPUT_CLASS_DATA + 2),
                         XInputRecordWord(record, XINPUT_CLASS_DATA + 4));
        auto* d = static_cast<XBtnSldrData*>(XInputExtra(node));
        d->held = XInputRecordByte(record, XINPUT_CLASS_DATA + 8);
        d->pageStep = XInputRecordByte(record, XINPUT_CLASS_DATA + 9);
    }
    node->layout = record->layout;
    // XIN_REDRAW is added to the record's state so the first pass paints the slider.
    node->state = static_cast<uint16_t>(record->state | XIN_REDRAW);
    node->actionFlag = record->actionFlag;
    node->actionCode = record->actionCode;
    return node;
}

int16_t XBtnSldrDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    XBtnSldrData* d = Data(node);
    if (d == nullptr || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr && clip != nullptr)) return 0;
    // Without a redraw request nothing is painted and 0 is returned.
    if (redraw == 0) return 0;
    const Layout l = Compute(node, *rect);
    XStyleDrawOutlinedButton(&l.decrement, d->pressed == XBTNSLDR_DECREMENT ? 1 : 0);
    XStyleDrawOutlinedButton(&l.increment, d->pressed == XBTNSLDR_INCREMENT ? 1 : 0);
    XPaintFillRect(&l.track, XStyleFaceColour());
    // The thumb is drawn only for a range that is not empty; an equal or inverted range shows a
    // bare track.
    if (d->minimum < d->maximum) XStyleDrawOutlinedButton(&l.thumb, d->pressed == XBTNSLDR_THUMB ? 1 : 0);
    // The clip is added to the dirty list only when the node asks for it through XIN_MARK_DIRTY.
    if ((node->state & XIN_MARK_DIRTY) != 0) XDirtyAdd(clip);
    return 1;
}

int16_t XBtnSldrInput(XInputNode* node, const XRect* rect, const XRect*, uint16_t key, int16_t first,
                      int16_t second, int16_t x, int16_t y) {
    XBtnSldrData* d = Data(node);
    if (d == nullptr || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) return 0;
    // Key events are not handled; returning 0 lets them go elsewhere.
    if (key != 0) return 0;
    // Pointer coordinates arrive relative to the rect and are made absolute to match the layout
    // computed from the screen rect.
    const auto sx = static_cast<int16_t>(x + rect->left), sy = static_cast<int16_t>(y + rect->top);
    const Layout l = Compute(node, *rect);
    // A press clears the previous part and hold count, then tests the parts in order: decrement
    // arrow, increment arrow, thumb, track.
    if (first == XIN_EVENT_PRESS || second == XIN_EVENT_PRESS) {
        d->pressed = XBTNSLDR_NONE;
        d->held = 0;
        if (XRectContains(&l.decrement, sx, sy) != 0) {
            d->pressed = XBTNSLDR_DECREMENT;
        } else if (XRectContains(&l.increment, sx, sy) != 0) {
            d->pressed = XBTNSLDR_INCREMENT;
        } else if (d->minimum < d->maximum) {
            if (XRectContains(&l.thumb, sx, sy) != 0) {
                d->pressed = XBTNSLDR_THUMB;
                d->grab = static_cast<int16_t>(d->vertical != 0 ? sy - l.thumb.top : sx - l.thumb.left);
            } else if (const int32_t step = PageStep(*d, l, sx, sy); step != 0) {
                Change(node, *d, d->value + step);
                d->pressed = XBTNSLDR_TRACK;
            }
        } else {
            // With an empty or inverted range, a press outside the arrows is not taken and
            // requests no redraw.
            return 0;
        }
    } else if (first == XIN_EVENT_RELEASE || second == XIN_EVENT_RELEASE) {
        // A short click steps on release; after a hold of more than 4 steps the repeats have
        // already moved the value, so the release adds none. Held 3 steps once; held 6 does not.
        if (d->held <= XBTNSLDR_REPEAT_AFTER) {
            if (d->pressed == XBTNSLDR_DECREMENT) Change(node, *d, d->value - 1);
            if (d->pressed == XBTNSLDR_INCREMENT) Change(node, *d, d->value + 1);
        }
        d->pressed = XBTNSLDR_NONE;
    } else {
        // Neither a press nor a release: an input step while the pointer stays down.
        switch (d->pressed) {
        case XBTNSLDR_DECREMENT:
        case XBTNSLDR_INCREMENT: {
            CountHeld(*d);
            const int32_t step = d->pressed == XBTNSLDR_DECREMENT ? -1 : 1;
            // held is counted first, so steps 1 to 4 pass the value through unchanged and step 5
            // onwards each move it by one.
            Change(node, *d, d->held > XBTNSLDR_REPEAT_AFTER ? d->value + step : d->value);
            break;
        }
        case XBTNSLDR_THUMB:
            // The value changes only when the drag reaches a different value, so XIN_ACTIVATED is
            // not raised while the pointer rests.
            if (const int16_t v = XBtnSldrValueAt(node, &l.track, &l.thumb, sx, sy); v != d->value) {
                Change(node, *d, v);
            }
            break;
        case XBTNSLDR_TRACK:
            CountHeld(*d);
            if (d->held > XBTNSLDR_REPEAT_AFTER) {
                // PageStep is computed from the current layout, so repeats stop once the thumb
                // reaches the pointer.
                if (const int32_t step = PageStep(*d, l, sx, sy); step != 0) Change(node, *d, d->value + step);
            }
            break;
        default: break;
        }
    }
    // Every input the slider takes requests a redraw.
    node->state |= XIN_REDRAW;
    return 1;
}
