// XFONT: font slots, FONT loading, selection, colour and cursor, measuring,
// and drawing with and without clipping.
#include "lib/present/xfont.h"

#include <algorithm>
#include <utility>

#include "lib/platform/xbm.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmemptr.h"
#include "lib/platform/xres.h"
#include "lib/present/xblittext.h"
#include "lib/present/xcanvas.h"

namespace {

const char* const kModule = "XFONT.C";

constexpr int16_t kFontHeaderBytes = 12;
// The widest temporary bitmap (a multiple of 16 that a 16-bit width holds).
constexpr int32_t kWidestTemporary = 32752;

struct XFontState {
    int16_t started = 0;
    XFont* slots[XFONT_SLOTS] = {};
    // Initially no font is selected (-1) and the colour is 15; originX and originY change only
    // through XFontSetCursor.
    int16_t selected = -1;
    XFont* font = nullptr;
    int16_t colour = 15;
    int16_t x = 0, y = 0;
    int16_t originX = 0, originY = 0;
};

XFontState xfont;

bool Started() { return XLIB_OK(kModule, XERR_NOT_CREATED, xfont.started != 0); }
bool SlotOk(int16_t slot) { return XLIB_OK(kModule, XERR_BOUNDS, slot >= 0 && slot < XFONT_SLOTS); }
bool TextOk(const char* text) { return XLIB_OK(kModule, XERR_STRING, text != nullptr); }

// The slot's font for a per-slot setting: check 9 when the slot is empty.
XFont* Held(int16_t slot) {
    if (!Started() || !SlotOk(slot)) return nullptr;
    XFont* font = xfont.slots[slot];
    return XLIB_OK(kModule, XERR_POINTER, font != nullptr) ? font : nullptr;
}

// The subtraction is done in int, so k below first is rejected before it can wrap; for example,
// first 32 and count 96 accept 32 to 127.
bool InFont(const XFont* font, uint8_t k) { return k >= font->first && k - font->first < font->count; }

// A rectangle of pixels in 32 bits, right and bottom exclusive.
struct Box {
    int32_t left, top, right, bottom;
    bool Empty() const { return left >= right || top >= bottom; }
    bool Meets(const XRect& r) const { return left < r.right && r.left < right && top < r.bottom && r.top < bottom; }
    bool Inside(const XRect& r) const { return left >= r.left && top >= r.top && right <= r.right && bottom <= r.bottom; }
};

// The string's rectangle at the cursor: its measured width by the height
// (+ 1 with the shadow on); empty with no font selected.
Box StringBox(const char* text) {
    // With no font, the box is empty at the cursor, so XFontDrawString draws nothing and leaves
    // the cursor in place.
    if (xfont.font == nullptr) return Box{xfont.x, xfont.y, xfont.x, xfont.y};
    const int32_t width = XFontStringWidth(text);
    // The 32-bit fields keep x + width exact even past the 16-bit range.
    const int32_t height = xfont.font->height + (xfont.font->shadow != 0 ? 1 : 0);
    return Box{xfont.x, xfont.y, xfont.x + width, xfont.y + height};
}

// How far drawing the string moves the cursor: width + character spacing
// for each character in the font.
int32_t Advance(const XFont* font, const char* text) {
    // Unlike XFontStringWidth, the advance adds spacing after the last character too, skips the
    // two colour codes, and adds no shadow pixel.
    if (font->widths == 0) return 0;
    const int32_t widthBytes = XMemHdlSize(font->widths);
    const auto* widths = static_cast<const uint8_t*>(XMemHdlLock(font->widths));
    int32_t advance = 0;
    for (const auto* k = reinterpret_cast<const uint8_t*>(text); *k != XFONT_END; ++k)
        if (*k != XFONT_TEXT_COLOUR && *k != XFONT_ALT_COLOUR && InFont(font, *k) && *k - font->first < widthBytes)
            advance += widths[*k - font->first] + font->charSpacing;
    XMemHdlUnlock(font->widths);
    return advance;
}

// Draws the string at the cursor through a transparent temporary bitmap in
// the scratch memory, copied to the canvas clipped. When the scratch memory
// cannot hold the string's box (rounded up to 16 pixels wide), the box is
// drawn in pieces that it can hold, each the same pixels of the box; the
// cursor moves by the drawing's advance. 0 without scratch memory.
int16_t DrawThroughScratch(const char* text, const Box& box, const XRect& clip) {
    uint16_t size = 0;
    const XHandle scratch = XCanvasGetScratch(&size);
    if (scratch == 0 || size == 0) return 0;
    // The width is rounded up to a multiple of 16 (37 becomes 48), and width times height is
    // compared with the scratch's byte size.
    const int32_t width = (box.right - box.left + 15) & ~15, height = box.bottom - box.top;
    int32_t tileWidth = width, tileHeight = height;
    if (width > kWidestTemporary || width * height > size) {
        tileWidth = std::min<int32_t>({width, size, kWidestTemporary});
        // For example, a 48 by 30 box with 1000 scratch bytes gives 48-wide tiles, 1000 / 48 = 20
        // rows high: one tile of 20 rows, then one of 10. A tile is always at least one row,
        // because tileWidth is at most size.
        tileHeight = std::min<int32_t>(height, size / tileWidth);
    }
    for (int32_t ty = 0; ty < height; ty += tileHeight)
        for (int32_t tx = 0; tx < width; tx += tileWidth) {
            const int32_t w = std::min(tileWidth, width - tx), h = std::min(tileHeight, height - ty);
            const Box tile{box.left + tx, box.top + ty, box.left + tx + w, box.top + ty + h};
            // Tiles outside the clip are not drawn at all.
            if (!tile.Meets(clip)) continue;
            XBitmap temporary{};
            temporary.data = scratch;
            temporary.width = static_cast<int16_t>(w);
            temporary.height = static_cast<int16_t>(h);
            temporary.clip = XRect{0, 0, temporary.height, temporary.width};
            temporary.transparent = 1;
            XCanvasActivate(&temporary);
            XCanvasClear();
            // The whole string is drawn offset by the tile's position, so each tile receives only
            // its own part of the box.
            XBlitText(xfont.font, text, static_cast<int16_t>(-tx), static_cast<int16_t>(-ty), xfont.colour);
            XCanvasRefresh();
            XCanvasDrawBitmap(&temporary, static_cast<int16_t>(tile.left), static_cast<int16_t>(tile.top));
        }
    xfont.x = static_cast<int16_t>(xfont.x + Advance(xfont.font, text));
    return 1;
}

}  // namespace

// ------------------------------------------------------------------ module and slots

void XFontInit() {
    // A second init without a shutdown reports XERR_CREATE_MODULE and changes nothing.
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xfont.started == 0)) return;
    xfont = XFontState{};
    xfont.started = 1;
}

void XFontShutdown() {
    if (xfont.started == 0) return;
    for (int16_t slot = 0; slot < XFONT_SLOTS; ++slot) {
        XFont* font = xfont.slots[slot];
        if (font == nullptr) continue;
        // Tested at every check level: anything else here is a broken slot.
        if (!XLIB_OK(kModule, XERR_POINTER, XMemPtrIsValid(font) != 0)) return;
        XFontFreeSlot(slot);
    }
    xfont = XFontState{};
}

// Forgets every slot and the selection without freeing any font.
void XFontReset() { xfont = XFontState{}; }

XFont* XFontCreate(int16_t slot) {
    // A slot that already holds a font reports XERR_NOT_IN_LIST and returns null.
    if (!Started() || !SlotOk(slot) || !XLIB_OK(kModule, XERR_NOT_IN_LIST, xfont.slots[slot] == nullptr))
        return nullptr;
    auto* font = static_cast<XFont*>(XMemPtrAllocZero(sizeof(XFont)));
    if (font == nullptr) return nullptr;
    XFontSetDefaults(font);
    XFontAssignSlot(slot, font);
    return font;
}

void XFontSetDefaults(XFont* font) {
    if (!XLIB_OK(kModule, XERR_POINTER, font != nullptr)) return;
    *font = XFont{};
    font->first = 32;
    font->charSpacing = 1;
    font->lineSpacing = 1;
    font->altColour = 2;
    font->shadowColour = 16;
}

void XFontAssignSlot(int16_t slot, XFont* font) {
    if (!Started() || !SlotOk(slot) || !XLIB_OK(kModule, XERR_NOT_IN_LIST, xfont.slots[slot] == nullptr)) return;
    xfont.slots[slot] = font;
}

void XFontFreeSlot(int16_t slot) {
    if (!Started() || !SlotOk(slot)) return;
    XFont* font = xfont.slots[slot];
    if (font == nullptr) return;
    xfont.slots[slot] = nullptr;
    // The selection never points at a freed font.
    if (xfont.font == font) {
        xfont.font = nullptr;
        xfont.selected = -1;
    }
    // The handles are freed before the font itself.
    XFontFree(font);
}

void XFontFree(XFont* font) {
    if (!XLIB_OK(kModule, XERR_POINTER, font != nullptr)) return;
    if (font->widths != 0) XMemHdlFree(font->widths);
    if (font->glyphs != 0) XMemHdlFree(font->glyphs);
    XMemPtrFree(font);
}

XFont* XFontGetSlot(int16_t slot) {
    if (!Started() || !SlotOk(slot)) return nullptr;
    return xfont.slots[slot];
}

int16_t XFontLoad(const char* name, int16_t slot) {
    if (!Started() || !XLIB_OK(kModule, XERR_STRING, name != nullptr && name[0] != '\0') || !SlotOk(slot)) return 0;
    // The resource's own size bounds every read.
    int32_t position = 0, size = 0;
    XResFile* file = XResFind(XFONT_TYPE_FONT, name);
    if (file == nullptr || XResLocate(file, XFONT_TYPE_FONT, name, &position, &size) == 0) return 0;
    // The slot is checked after the resource is found but before it is opened, so a busy slot
    // fails without any read.
    if (!XLIB_OK(kModule, XERR_NOT_IN_LIST, xfont.slots[slot] == nullptr)) return 0;
    if (size < kFontHeaderBytes) return 0;
    XResFile* open = XResOpen(XFONT_TYPE_FONT, name);
    if (open == nullptr) return 0;
    XFont header{};
    header.first = XResReadWord(open);
    header.count = XResReadWord(open);
    header.cellWidth = XResReadWord(open);
    header.height = XResReadWord(open);
    header.reserved1 = XResReadWord(open);
    header.reserved2 = XResReadWord(open);
    if (header.height > XFONT_MAX_HEIGHT) {
        XResClose(open);
        XLIB_CHECK(kModule, XERR_BOUNDS, false, 1);
        return 0;
    }
    // The cell width is in pixels, with 8 per byte. For example, count 96, cellWidth 16 and height
    // 12 give 24 bytes per glyph, tables of 96 + 96 × 24 = 2400 bytes, and a resource of at least
    // 2412 bytes.
    const int32_t perGlyph = int32_t{header.height} * (header.cellWidth / 8);
    const int64_t tables = int64_t{header.count} + int64_t{header.count} * perGlyph;
    // The sum first + count is at most 256, so every glyph has a character code that fits in a
    // byte.
    const bool usable = header.count != 0 && header.cellWidth != 0 && header.cellWidth % 8 == 0 && header.height != 0 &&
                        header.first + header.count <= 256 && perGlyph <= 0xFFFF &&
                        kFontHeaderBytes + tables <= size;
    if (!usable) {
        XResClose(open);
        return 0;
    }
    XFont* font = XFontCreate(slot);
    if (font == nullptr) {
        XResClose(open);
        return 0;
    }
    font->first = header.first;
    font->count = header.count;
    font->cellWidth = header.cellWidth;
    font->height = header.height;
    font->reserved1 = header.reserved1;
    font->reserved2 = header.reserved2;
    font->bytesPerGlyph = static_cast<uint16_t>(perGlyph);
    // One width byte is read for each glyph, followed by count × perGlyph glyph bytes.
    font->widths = XResReadHandle(open, header.count, XMEM_TYPE_ANY);
    bool widthsOk = font->widths != 0;
    if (widthsOk) {
        // A width above the cell would make the drawing read into the next
        // glyph and past the last one.
        const auto* widths = static_cast<const uint8_t*>(XMemHdlLock(font->widths));
        widthsOk = std::all_of(widths, widths + header.count, [&](uint8_t w) { return w <= header.cellWidth; });
        XMemHdlUnlock(font->widths);
        if (!widthsOk) {
            XResClose(open);
            // Freeing the slot also frees the widths handle already read.
            XFontFreeSlot(slot);
            return 0;
        }
        font->glyphs = XResReadHandle(open, header.count * perGlyph, XMEM_TYPE_ANY);
    }
    XResClose(open);
    // Failing to read either table frees the slot and reports XERR_HANDLE_MEMORY.
    if (font->widths == 0 || font->glyphs == 0) {
        XFontFreeSlot(slot);
        XLIB_CHECK(kModule, XERR_HANDLE_MEMORY, false, 1);
        return 0;
    }
    return 1;
}

// ------------------------------------------------------------------ per-slot settings

int16_t XFontGetHeight(int16_t slot) {
    const XFont* font = Held(slot);
    return font != nullptr ? static_cast<int16_t>(font->height) : 0;
}

void XFontSetSpacing(int16_t slot, int16_t charSpacing, int16_t lineSpacing) {
    if (XFont* font = Held(slot)) {
        font->charSpacing = charSpacing;
        font->lineSpacing = lineSpacing;
    }
}

void XFontGetSpacing(int16_t slot, int16_t* charSpacing, int16_t* lineSpacing) {
    const XFont* font = Held(slot);
    if (font == nullptr) return;
    if (charSpacing != nullptr) *charSpacing = font->charSpacing;
    if (lineSpacing != nullptr) *lineSpacing = font->lineSpacing;
}

void XFontShadowOn(int16_t slot) {
    if (XFont* font = Held(slot)) font->shadow = 1;
}

void XFontShadowOff(int16_t slot) {
    if (XFont* font = Held(slot)) font->shadow = 0;
}

int16_t XFontGetShadow(int16_t slot) {
    const XFont* font = Held(slot);
    return font != nullptr ? font->shadow : 0;
}

int16_t XFontSetShadowColour(int16_t slot, int16_t colour) {
    XFont* font = Held(slot);
    if (font == nullptr) return 0;
    // Returns the previous colour, or 0 when the slot is empty, which a caller cannot tell apart
    // from a previous colour of 0.
    return std::exchange(font->shadowColour, colour);
}

int16_t XFontGetShadowColour(int16_t slot) {
    const XFont* font = Held(slot);
    return font != nullptr ? font->shadowColour : 0;
}

int16_t XFontSetAltColour(int16_t slot, int16_t colour) {
    XFont* font = Held(slot);
    if (font == nullptr) return 0;
    return std::exchange(font->altColour, colour);
}

int16_t XFontGetAltColour(int16_t slot) {
    const XFont* font = Held(slot);
    return font != nullptr ? font->altColour : 0;
}

// ------------------------------------------------------------------ selection, colour, cursor

int16_t XFontSelect(int16_t slot) {
    XFont* font = Held(slot);
    // An empty or invalid slot leaves the selection as it was and returns the selected slot.
    if (font == nullptr) return xfont.selected;
    const int16_t before = xfont.selected;
    xfont.selected = slot;
    xfont.font = font;
    return before;
}

int16_t XFontGetSelected() { return xfont.selected; }

int16_t XFontSetColour(int16_t colour) { return std::exchange(xfont.colour, colour); }
int16_t XFontGetColour() { return xfont.colour; }

void XFontSetCursor(int16_t x, int16_t y) {
    // Also sets the origin that XFontNewLine and XFontHomeCursor return to.
    xfont.x = xfont.originX = x;
    xfont.y = xfont.originY = y;
}

void XFontGetCursor(int16_t* x, int16_t* y) {
    if (x != nullptr) *x = xfont.x;
    if (y != nullptr) *y = xfont.y;
}

void XFontMoveCursor(int16_t dx, int16_t dy) {
    xfont.x = static_cast<int16_t>(xfont.x + dx);
    xfont.y = static_cast<int16_t>(xfont.y + dy);
}

void XFontNewLine(int16_t dy) {
    xfont.x = xfont.originX;
    xfont.y = static_cast<int16_t>(xfont.y + dy);
}

void XFontHomeCursor() {
    xfont.x = xfont.originX;
    xfont.y = xfont.originY;
}

// ------------------------------------------------------------------ measuring

uint16_t XFontStringWidth(const char* text) {
    if (!Started() || !TextOk(text) || xfont.font == nullptr) return 0;
    const XFont* font = xfont.font;
    // The shadow adds one pixel to the whole string, not one per character.
    uint16_t total = font->shadow != 0 ? 1 : 0;
    if (font->widths == 0) return total;
    const int32_t widthBytes = XMemHdlSize(font->widths);
    const auto* widths = static_cast<const uint8_t*>(XMemHdlLock(font->widths));
    for (const auto* k = reinterpret_cast<const uint8_t*>(text); *k != XFONT_END; ++k) {
        // Characters outside the font, or beyond the bytes the widths handle holds, add neither
        // width nor spacing.
        if (!InFont(font, *k) || *k - font->first >= widthBytes) continue;
        total = static_cast<uint16_t>(total + widths[*k - font->first]);
        // Spacing is added only between characters: "AB" with widths 5 and 6 and spacing 1 gives
        // 12, plus 1 with the shadow on.
        if (k[1] != XFONT_END) total = static_cast<uint16_t>(total + font->charSpacing);
    }
    XMemHdlUnlock(font->widths);
    return total;
}

void XFontStringRect(const char* text, XRect* out) {
    if (!Started() || !TextOk(text) || !XLIB_OK(kModule, XERR_POINTER, out != nullptr)) return;
    *out = XRect{};
    if (xfont.font == nullptr) return;
    out->right = static_cast<int16_t>(XFontStringWidth(text));
    out->bottom = static_cast<int16_t>(xfont.font->height + (xfont.font->shadow != 0 ? 1 : 0));
}

void XFontAlignCursor(const char* text, const XRect* rect, int16_t horizontal, int16_t vertical) {
    if (!Started() || !TextOk(text) || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) return;
    XRect r{};
    XFontStringRect(text, &r);
    XRectAlign(&r, rect, horizontal, vertical);
    // The cursor moves to the aligned rectangle's top-left; the origin does not change.
    xfont.x = r.left;
    xfont.y = r.top;
}

// ------------------------------------------------------------------ drawing

void XFontRenderString(const char* text) {
    if (!Started() || !TextOk(text)) return;
    // XBlitText returns the x after the string, which becomes the cursor.
    xfont.x = XBlitText(xfont.font, text, xfont.x, xfont.y, xfont.colour);
}

int16_t XFontDrawString(const char* text) {
    if (!Started() || !TextOk(text)) return 0;
    const Box box = StringBox(text);
    XRect clip{};
    const bool visible = XCanvasGetDrawingClip(&clip) != 0 && !box.Empty() && box.Meets(clip);
    // Text lying wholly inside the clip is drawn directly; only partly visible text goes through
    // the scratch bitmap.
    if (visible && box.Inside(clip)) {
        XFontRenderString(text);
        return 1;
    }
    if (visible && DrawThroughScratch(text, box, clip) != 0) return 1;
    // Text that is not drawn still moves the cursor by the box's width, and the shadow pixel is
    // included.
    xfont.x = static_cast<int16_t>(xfont.x + (box.right - box.left));
    return 0;
}

int16_t XFontDrawInRect(const char* text, const XRect* rect, int16_t slot, int16_t colour) {
    if (!Started() || !TextOk(text) || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) return 0;
    // An empty slot keeps the current font, so the text is drawn in whatever font was selected
    // before.
    XFontSelect(slot);
    XFontSetColour(colour);
    XFontAlignCursor(text, rect, 1, 1);
    return XFontDrawString(text);
}

int16_t XFontDrawAt(const char* text, int16_t x, int16_t y, int16_t slot, int16_t colour) {
    if (!Started() || !TextOk(text)) return 0;
    XFontSelect(slot);
    XFontSetColour(colour);
    xfont.x = x;
    xfont.y = y;
    return XFontDrawString(text);
}

int16_t XFontDrawAligned(const char* text, const XRect* rect, int16_t horizontal, int16_t vertical) {
    if (!Started() || !TextOk(text) || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) return 0;
    XFontAlignCursor(text, rect, horizontal, vertical);
    return XFontDrawString(text);
}

int16_t XFontDrawChar(char character) {
    // A '\0' character gives an empty string, which draws nothing.
    const char text[2] = {character, '\0'};
    return XFontDrawString(text);
}
