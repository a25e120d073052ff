// XDIRTY: dirty-rectangle lists with merging, two pages and full redraws.
#include "lib/present/xdirty.h"

#include <cstring>
#include <initializer_list>

#include "lib/platform/xlib.h"
#include "lib/platform/xmemhdl.h"

namespace {

const char* const kModule = "XDIRTY.C";

// A list's rectangles live in its handle, which holds `capacity` of them; `count` is how many of
// those slots are in use.
struct List {
    XHandle handle = 0;
    int16_t count = 0;
};

// Every list shares one `capacity`, so a copy between lists always fits. `overflow` is kept per
// page and cleared only when a flip moves onto that page. `readPosition` walks the current list
// and `pageReadPosition` walks the current page's list.
struct XDirtyState {
    int16_t started = 0;
    int16_t capacity = 0;
    List current;
    List pages[2];
    List full;
    int16_t overflow[2] = {0, 0};
    int16_t page = 0;
    int16_t twoPage = 0;
    int16_t alwaysFull = 0;
    int16_t readPosition = 0;
    int16_t pageReadPosition = 0;
};

XDirtyState xdirty;

// A list's rectangles, locked for the life of the record.
class Rects {
public:
    // The destructor unlocks only when the lock gave a pointer. Callers check ok() before
    // indexing.
    explicit Rects(const List& list) : handle_(list.handle), rects_(static_cast<XRect*>(XMemHdlLock(list.handle))) {}
    ~Rects() {
        if (rects_ != nullptr) XMemHdlUnlock(handle_);
    }
    Rects(const Rects&) = delete;
    Rects& operator=(const Rects&) = delete;
    bool ok() const { return rects_ != nullptr; }
    XRect& operator[](int32_t i) const { return rects_[i]; }

private:
    XHandle handle_;
    XRect* rects_;
};

bool Started() { return XLIB_OK(kModule, XERR_NOT_CREATED, xdirty.started != 0); }

// Copying a list onto itself changes nothing. If either lock fails, `to` keeps its old rectangles
// and count.
void CopyList(List& to, const List& from) {
    if (to.handle == from.handle) return;
    const Rects a(to), b(from);
    if (!a.ok() || !b.ok()) return;
    std::memcpy(&a[0], &b[0], sizeof(XRect) * size_t(from.count));
    to.count = from.count;
}

// Zero-width, zero-height and inverted rectangles all count as empty.
bool Empty(const XRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// Edges are exclusive, so (0,0,10,10) and (10,0,20,10), which only touch, share no pixel.
bool SharePixel(const XRect& r, const XRect& l) {
    return !(r.right <= l.left || r.left >= l.right || r.bottom <= l.top || r.top >= l.bottom);
}

// Whether the new rectangle r and the listed l merge (measured from r's
// right and bottom edges).
bool Merges(const XRect& r, const XRect& l) {
    const int32_t ox = r.right - l.left, oy = r.bottom - l.top;
    const int32_t rw = r.right - r.left, rh = r.bottom - r.top;
    const int32_t lw = l.right - l.left, lh = l.bottom - l.top;
    return (ox >= rw / 2 || ox >= lw / 2) && (oy >= rh / 2 || oy >= lh / 2);
}

void Union(XRect& r, const XRect& l) {
    if (l.left < r.left) r.left = l.left;
    if (l.top < r.top) r.top = l.top;
    if (l.right > r.right) r.right = l.right;
    if (l.bottom > r.bottom) r.bottom = l.bottom;
}

// The position advances only when a rectangle is returned. It answers 0 at the end of the list or
// when the lock fails.
int16_t NextOf(const List& list, int16_t& position, XRect* out) {
    if (position >= list.count) return 0;
    const Rects rects(list);
    if (!rects.ok()) return 0;
    *out = rects[position++];
    return 1;
}

}  // namespace

int16_t XDirtyInit(int16_t capacity) {
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xdirty.started == 0)) return 0;
    if (!XLIB_OK(kModule, XERR_BOUNDS, capacity > 0)) return 0;
    // The state is cleared before any allocation, so a failed init leaves `started` at 0.
    xdirty = XDirtyState{};
    xdirty.capacity = capacity;
    for (List* list : {&xdirty.current, &xdirty.pages[0], &xdirty.pages[1], &xdirty.full}) {
        list->handle = XMemHdlAlloc(int32_t(sizeof(XRect)) * capacity, XMEM_TYPE_SCRATCH);
        if (!XLIB_OK(kModule, XERR_HANDLE, list->handle != 0)) return 0;
    }
    xdirty.started = 1;
    return 1;
}

void XDirtyShutdown() {
    if (xdirty.started == 0) return;
    for (List* list : {&xdirty.current, &xdirty.pages[0], &xdirty.pages[1], &xdirty.full}) XMemHdlFree(list->handle);
    xdirty = XDirtyState{};
}

void XDirtyReset() { xdirty = XDirtyState{}; }

void XDirtySetAlwaysFull() { xdirty.alwaysFull = 1; }
void XDirtyClearAlwaysFull() { xdirty.alwaysFull = 0; }
int16_t XDirtyIsAlwaysFull() { return xdirty.alwaysFull; }
void XDirtySetTwoPage() { xdirty.twoPage = 1; }
void XDirtyClearTwoPage() { xdirty.twoPage = 0; }
int16_t XDirtyIsTwoPage() { return xdirty.twoPage; }

void XDirtyClearFull() { xdirty.full.count = 0; }

// Adds go to the full-redraw list, which is not merged.
int16_t XDirtyAddFull(const XRect* rect) {
    if (!Started() || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) return 0;
    if (xdirty.full.count >= xdirty.capacity) return 0;
    const Rects full(xdirty.full);
    if (!full.ok()) return 0;
    full[xdirty.full.count++] = *rect;
    return 1;
}

void XDirtyUseFull() {
    if (!Started()) return;
    CopyList(xdirty.current, xdirty.full);
    // While the current page's overflow is set, XDirtyAdd ignores every add until a flip onto this
    // page clears it.
    xdirty.overflow[xdirty.page] = 1;
}

int16_t XDirtyAdd(const XRect* rect) {
    if (!Started() || !XLIB_OK(kModule, XERR_POINTER, rect != nullptr)) return 0;
    if (xdirty.overflow[xdirty.page] != 0) return 0;
    XRect r = *rect;
    // An empty rectangle is accepted but never stored.
    if (Empty(r)) return 1;
    {
        const Rects list(xdirty.current);
        if (!list.ok()) return 0;
        int16_t& count = xdirty.current.count;
        // Each merge grows r, so a rectangle passed over earlier may merge now. Passes repeat
        // until a whole pass merges nothing.
        for (bool merged = true; merged;) {
            merged = false;
            for (int16_t i = 0; i < count;) {
                if (!SharePixel(r, list[i]) || !Merges(r, list[i])) {
                    // The index is not advanced after a merge, so the rectangle moved into slot i
                    // is tested next.
                    ++i;
                    continue;
                }
                // L's slot takes the last rectangle, which this pass still sees.
                Union(r, list[i]);
                list[i] = list[--count];
                merged = true;
            }
        }
        if (count < xdirty.capacity) {
            list[count++] = r;
            return 1;
        }
    }
    // This runs after the block has released the current list's lock, because XDirtyUseFull copies
    // into that same list.
    XDirtyUseFull();
    return 0;
}

void XDirtyPrepare() {
    if (!Started()) return;
    // The current list is saved as this page's list before two-page mode adds the other page's
    // rectangles. The page list therefore holds only this frame's own adds.
    List& own = xdirty.pages[xdirty.page];
    const List& other = xdirty.pages[xdirty.page ^ 1];
    CopyList(own, xdirty.current);
    if (xdirty.twoPage != 0) {
        if (xdirty.overflow[0] != 0 || xdirty.overflow[1] != 0) {
            CopyList(xdirty.current, xdirty.full);
        } else if (xdirty.current.count > 0) {
            // Each of the other page's rectangles is re-added with merging. The loop stops early
            // if an add overflows, and the full list is shown instead.
            for (int16_t i = 0; i < other.count; ++i) {
                XRect r{};
                {
                    // The other list is locked for one rectangle at a time, and the lock is
                    // released before XDirtyAdd runs.
                    const Rects rects(other);
                    if (!rects.ok()) break;
                    r = rects[i];
                }
                if (XDirtyAdd(&r) == 0) break;
            }
        } else {
            // A frame with no adds of its own shows just the previous frame's rectangles.
            CopyList(xdirty.current, other);
        }
    }
    xdirty.readPosition = 0;
}

int16_t XDirtyNext(XRect* out) {
    if (!XLIB_OK(kModule, XERR_POINTER, out != nullptr)) return 0;
    if (NextOf(xdirty.current, xdirty.readPosition, out) != 0) return 1;
    // No save is needed here: XDirtyPrepare has already stored this frame's adds in the page list.
    XDirtyFlip(0);
    return 0;
}

int16_t XDirtyNextKeep(XRect* out) {
    if (!XLIB_OK(kModule, XERR_POINTER, out != nullptr)) return 0;
    if (NextOf(xdirty.current, xdirty.readPosition, out) != 0) return 1;
    // `readPosition` is not reset here, so a new read starts only after the next XDirtyPrepare.
    CopyList(xdirty.current, xdirty.pages[xdirty.page]);
    return 0;
}

void XDirtyFlip(int16_t save) {
    if (!Started()) return;
    if (save != 0) CopyList(xdirty.pages[xdirty.page], xdirty.current);
    xdirty.page ^= 1;
    if (xdirty.alwaysFull != 0) {
        // In always-full mode the new page starts overflowed, so that frame's adds are ignored.
        XDirtyUseFull();
    } else {
        xdirty.current.count = 0;
        xdirty.overflow[xdirty.page] = 0;
    }
}

void XDirtyPageReset() {
    if (!Started()) return;
    xdirty.pageReadPosition = 0;
}

int16_t XDirtyPageNext(XRect* out) {
    if (!XLIB_OK(kModule, XERR_POINTER, out != nullptr)) return 0;
    if (NextOf(xdirty.pages[xdirty.page], xdirty.pageReadPosition, out) != 0) return 1;
    XDirtyFlip(0);
    return 0;
}
