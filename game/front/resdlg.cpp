/*
 * Shows a dialog that lists the sounds owning data, the actors owning cels and every palette, with
 * their sizes, scrolled by a slider and closed by an OK button. RunResourceDialog builds a centred
 * panel with three children: the list, the slider and the button. Their shared tick callback
 * answers only an activated node. The slider copies its value into the list node's actionCode and
 * asks for a redraw, so DrawResourceList reads that field as the first visible row. The OK button
 * sets dialog result 1. The escape flag is kept here apart from the dialog itself.
 */
#include "game/front/resdlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/front/shell.h"
#include "lib/platform/xmemhdl.h"
#include "lib/platform/xres.h"
#include "lib/present/xactor.h"
#include "lib/present/xbtnpush.h"
#include "lib/present/xbtnsldr.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xdialog.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "lib/present/xpal.h"
#include "lib/present/xsndobj.h"
#include "lib/present/xstyle.h"

namespace {

// Per-axis values passed to XInpAttrSetAlign: near edge, centre, far edge.
constexpr int16_t kStart = 0, kCentre = 1, kFar = 2;
constexpr int16_t kListWidth = 196, kListHeight = 156;
constexpr int16_t kSliderWidth = 20;
constexpr int16_t kButtonWidth = 40, kButtonHeight = 20;
constexpr int16_t kMargin = 4;
// Page step handed to the slider when it is created.
constexpr uint8_t kPageStep = 4;
constexpr int16_t kFont = 0;
constexpr int16_t kNameColour = 2, kVisibleColour = 14, kSizeColour = 15, kBarColour = 1;
constexpr int16_t kNameX = 4, kSizeX = 92;
constexpr int16_t kBarHeight = 31, kTotalSpacing = 10;

// Set and read only through SetResourceDialogOnEscape and ResourceDialogOnEscape;
// ResetResourceDialogState sets it back to false.
bool escapeOpensDialog = false;

bool OwnsData(const XSoundObject* o) { return (o->flags & XSNDOBJ_OWNS_DATA) != 0; }
bool Held(const XSoundObject* o) { return (o->flags & (XSNDOBJ_HOLD_ONCE | XSNDOBJ_GAME_HOLD)) != 0; }

// "name TYPE": the 8-character name and the type tag.
void NameAndType(char* out, size_t size, const char* name, uint32_t type) {
    char tag[5];
    XResTypeToString(type, tag);
    // %.8s prints at most eight characters of the name before the type tag.
    std::snprintf(out, size, "%.8s %s", name, tag);
}

// Walks the `next` chain starting at `node` itself and returns the first node whose draw function
// is DrawResourceList, or nullptr when there is none.
XInputNode* ListOf(XInputNode* node) {
    for (XInputNode* n = node; n != nullptr; n = n->next)
        if (n->draw == DrawResourceList) return n;
    return nullptr;
}

// One row of the list: its name and its value.
void Row(const XRect& rect, int32_t y, const char* name, int16_t nameColour, const char* value) {
    XFontDrawAt(name, static_cast<int16_t>(rect.left + kNameX), static_cast<int16_t>(y), kFont, nameColour);
    XFontDrawAt(value, static_cast<int16_t>(rect.left + kSizeX), static_cast<int16_t>(y), kFont, kSizeColour);
}

}  // namespace

// Counts every sound object, not only those owning data, plus actors owning cels and every
// palette. The total is clamped to INT16_MAX so the cast cannot wrap.
int16_t CountResourceEntries() {
    int32_t count = 0;
    for (const XSoundObject* o = XSndObjGetList(); o != nullptr; o = o->next) ++count;
    for (const XActor* a = XActorFirst(); a != nullptr; a = a->next)
        if (XActorOwnsCels(a) != 0) ++count;
    for (const XPalette* p = XPalGetList(); p != nullptr; p = p->next) ++count;
    return static_cast<int16_t>(std::min<int32_t>(count, INT16_MAX));
}

uint32_t ResourceSoundSize(const XSoundObject* object) { return object != nullptr ? object->dataSize : 0; }

uint32_t ResourceActorSize(const XActor* actor) {
    if (actor == nullptr) return 0;
    // A single cel handle takes precedence over the cel array. A negative handle size counts as 0.
    if (actor->cel != 0) return static_cast<uint32_t>(std::max<int32_t>(XMemHdlSize(actor->cel), 0));
    if (actor->celArray == 0) return 0;
    uint32_t size = 0;
    // Bounded by both celCount and the table's own count. Empty slots add nothing to the size.
    const int32_t entries = std::min<int32_t>(actor->celCount, XMemHdlTableCount(actor->celArray));
    for (int32_t i = 0; i < entries; ++i)
        if (const XHandle cel = XMemHdlTableGet(actor->celArray, i); cel != 0)
            size += static_cast<uint32_t>(std::max<int32_t>(XMemHdlSize(cel), 0));
    return size;
}

uint32_t ResourcePaletteSize(const XPalette* palette) {
    return palette != nullptr && palette->colours != 0
               ? static_cast<uint32_t>(std::max<int32_t>(XMemHdlSize(palette->colours), 0))
               : 0;
}

void RunResourceDialog() {
    const XRect box = ScreenRect(0, 0, kResourceDialogWidth, kResourceDialogHeight);
    XInputNode* root = XInputCreateChild(nullptr, &box, 0, 0);
    if (root == nullptr) return;
    XInpAttrSetAlign(root, kCentre, kCentre);
    XInpAttrSetDrawFunc(root, XInputDrawPanel);

    const XRect listRect = ScreenRect(kMargin, kMargin, kMargin + kListWidth, kMargin + kListHeight);
    XInputNode* list = XInputCreateChild(root, &listRect, 0, 0);
    if (list != nullptr) {
        XInpAttrSetAlign(list, kStart, kStart);
        XInpAttrSetDrawFunc(list, DrawResourceList);
        // actionCode holds the list's scroll offset in rows and starts at the top.
        list->mode = XIN_MODE_NONE;
        list->actionCode = 0;
    }
    const XRect sliderRect = ScreenRect(kMargin, kMargin, kMargin + kSliderWidth, kMargin + kListHeight);
    XInputNode* slider = XBtnSldrCreate(root, &sliderRect, 0, ResourceDialogTick, kPageStep, kResourceSliderId);
    if (slider != nullptr) {
        XInpAttrSetAlign(slider, kFar, kStart);
        // With N entries the range is 0..N minus kResourceListRows, so the top value brings the
        // last entry into the last row. When there are fewer entries than rows, the range is 0..0.
        XBtnSldrSetRange(slider, 0, static_cast<int16_t>(std::max(CountResourceEntries() - kResourceListRows, 0)));
    }
    const XRect okRect = ScreenRect(kMargin, kMargin, kMargin + kButtonWidth, kMargin + kButtonHeight);
    XInputNode* ok = XBtnPushCreate(root, &okRect, 0, ResourceDialogTick, "OK", kResourceOkId);
    if (ok != nullptr) XInpAttrSetAlign(ok, kCentre, kFar);

    XDialogRun(root);
    // After the run the result is cleared and the whole tree destroyed, so no node or result
    // outlives this call.
    XDialogClearResult();
    XInputDestroyTree(root);
}

int16_t ResourceDialogTick(XInputNode* node, int32_t frame) {
    (void)frame;
    // Every path returns 1. Nothing happens unless the node's activation is taken.
    if (XInpAttrTakeActivated(node) == 0) return 1;
    if (node->id == kResourceOkId) {
        XDialogSetResult(1);
    } else if (node->id == kResourceSliderId) {
        // The list was made first: it follows the slider among its siblings.
        if (XInputNode* list = ListOf(node); list != nullptr) {
            list->actionCode = XBtnSldrGetValue(node);
            XInpAttrSetRedraw(list);
        }
    }
    return 1;
}

int16_t DrawResourceList(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    (void)clip;
    // Returns 0 without drawing when no redraw is asked.
    if (redraw == 0) return 0;
    XRect field = *rect;
    XRectInset(&field, 2, 2);
    XStyleDrawField(&field);
    XRect saved{};
    // The clip is narrowed to the field so scrolled rows cannot spill out, and it is restored
    // before the totals bar is drawn.
    XCanvasGetClip(&saved);
    XRect inside = field;
    XRectIntersect(&inside, &saved);
    XCanvasSetClip(&inside);

    char name[24];
    char value[32];
    // The first row starts actionCode rows above the field. With actionCode 3 it sits at field.top
    // minus three row heights and is clipped away, so the fourth entry is the first one seen.
    int32_t y = field.top - kResourceRowHeight * node->actionCode;
    int32_t sounds = 0, actors = 0, palettes = 0;
    for (const XSoundObject* o = XSndObjGetList(); o != nullptr; o = o->next) {
        if (!OwnsData(o)) continue;
        NameAndType(name, sizeof name, o->name, o->type);
        // Held sounds get "(k)" appended; snprintf truncates it to what fits in the 24-byte
        // buffer.
        if (Held(o)) std::snprintf(name + std::strlen(name), sizeof name - std::strlen(name), "(k)");
        std::snprintf(value, sizeof value, "%u", ResourceSoundSize(o));
        Row(*rect, y, name, kNameColour, value);
        // The sound total sums only the rows shown, that is the sounds owning data.
        sounds += static_cast<int32_t>(ResourceSoundSize(o));
        y += kResourceRowHeight;
    }
    for (const XActor* a = XActorFirst(); a != nullptr; a = a->next) {
        if (XActorOwnsCels(a) == 0) continue;
        NameAndType(name, sizeof name, a->name, a->tag);
        std::snprintf(value, sizeof value, "%u", ResourceActorSize(a));
        // Visible actors are drawn in colour 14, the others in the name colour.
        Row(*rect, y, name, XActorIsVisible(a) != 0 ? kVisibleColour : kNameColour, value);
        actors += static_cast<int32_t>(ResourceActorSize(a));
        y += kResourceRowHeight;
    }
    for (const XPalette* p = XPalGetList(); p != nullptr; p = p->next) {
        NameAndType(name, sizeof name, p->name, p->type);
        // A palette row shows its first and last index and its cycle count instead of a size; its
        // size goes only into the total.
        std::snprintf(value, sizeof value, "%u-%u (%d)", static_cast<unsigned>(p->first),
                      static_cast<unsigned>(p->last), p->cycleCount);
        Row(*rect, y, name, kNameColour, value);
        palettes += static_cast<int32_t>(ResourcePaletteSize(p));
        y += kResourceRowHeight;
    }
    XCanvasSetClip(&saved);

    // The bar takes the bottom 31 pixels of the node. The three totals sit 10 pixels apart,
    // starting 1 pixel below its top.
    const XRect bar = ScreenRect(rect->left, rect->bottom - kBarHeight, rect->right, rect->bottom);
    XPaintFillRect(&bar, kBarColour);
    const auto total = [&](int k, const char* text) {
        XFontDrawAt(text, static_cast<int16_t>(rect->left + kNameX),
                    static_cast<int16_t>(bar.top + 1 + k * kTotalSpacing), kFont, kSizeColour);
    };
    std::snprintf(value, sizeof value, "sound size %ld", static_cast<long>(sounds));
    total(0, value);
    std::snprintf(value, sizeof value, "actor size %ld", static_cast<long>(actors));
    total(1, value);
    std::snprintf(value, sizeof value, "palette size %ld", static_cast<long>(palettes));
    total(2, value);
    // The rectangle is added to the dirty list only when the node carries the dirty mark.
    if ((node->state & XIN_MARK_DIRTY) != 0) XDirtyAdd(rect);
    return 1;
}

void SetResourceDialogOnEscape(bool on) { escapeOpensDialog = on; }
bool ResourceDialogOnEscape() { return escapeOpensDialog; }

void ResetResourceDialogState() { escapeOpensDialog = false; }
