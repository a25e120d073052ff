// XPAL: palette records, the palette list, the global palettes, uploads
// through the DAC shadow, colour cycling and fade steps.
#include "lib/present/xpal.h"

#include <cstring>
#include <initializer_list>

#include "lib/platform/xfile.h"
#include "lib/platform/xlib.h"
#include "lib/platform/xmemptr.h"
#include "lib/platform/xres.h"
#include "lib/platform/xvideo.h"
#include "lib/present/xname.h"
#include "lib/present/xview.h"

namespace {

const char* const kModule = "XPAL.C";
// A walk of the list that has not ended after this many steps is a loop.
constexpr int32_t kLongestList = 32768;

// The module's program-wide state. started guards the public entry points through Started(), head
// is the first listed palette, and the five pointers are the global palettes XPalInit creates over
// all 256 entries.
struct XPalState {
    int16_t started = 0;
    XPalette* head = nullptr;
    XPalette* current = nullptr;
    XPalette* source = nullptr;
    XPalette* target = nullptr;
    XPalette* cycle = nullptr;
    XPalette* shadow = nullptr;
};

XPalState xpal;

// The checks answer whether the caller may go on (XLIB_OK).
bool Started() { return XLIB_OK(kModule, XERR_NOT_CREATED, xpal.started != 0); }

// Only the null test decides the return value; the pool-membership test goes through XLIB_CHECK3,
// not XLIB_OK, so it never makes this function answer false.
bool RecordOk(const XPalette* palette) {
    if (!XLIB_OK(kModule, XERR_POINTER, palette != nullptr)) return false;
    XLIB_CHECK3(kModule, XERR_POINTER, XMemPtrIsValid(palette));
    return true;
}

// XPalCreate never returns a record whose handle is 0, so a palette also needs its colour handle
// before any entry is touched.
bool PaletteOk(const XPalette* palette) {
    if (!RecordOk(palette)) return false;
    if (!XLIB_OK(kModule, XERR_HANDLE, palette->colours != 0)) return false;
    XLIB_CHECK3(kModule, XERR_HANDLE, XMemHdlIsValid(palette->colours));
    return true;
}

// count entries from index lie within 0..255.
bool RangeOk(int16_t index, int16_t count) {
    // Example: index 250 with count 6 passes (250 + 6 = 256), but count 7 fails. Count 0 passes
    // for any index from 0 to 255, and then the callers' loops do nothing.
    return XLIB_OK(kModule, XERR_BOUNDS,
                   index >= 0 && index < XPAL_ENTRIES && count >= 0 && index + count <= XPAL_ENTRIES);
}

// first..last inclusive, last >= first, within 0..255.
bool SpanOk(int16_t first, int16_t last) {
    // A single entry is first equal to last, as in SpanOk(7, 7). Callers turn the span into a
    // count of last - first + 1.
    return XLIB_OK(kModule, XERR_BOUNDS, first >= 0 && last >= first && last < XPAL_ENTRIES);
}

bool ColourOk(int16_t red, int16_t green, int16_t blue) {
    // Each component must be a 6-bit value; 64 or -1 in any one of the three fails the whole
    // colour.
    auto ok = [](int16_t c) { return c >= 0 && c <= XPAL_MAX_COMPONENT; };
    return XLIB_OK(kModule, XERR_BOUNDS, ok(red) && ok(green) && ok(blue));
}

// Tests an absolute index against the palette's own first..last. The entry loops call it before
// Colours::at, which does no bounds check of its own.
bool Holds(const XPalette* palette, int32_t index) { return index >= palette->first && index <= palette->last; }

// A palette's colours, locked for the life of the record.
class Colours {
public:
    // Locks the handle when constructed. A failed lock leaves bytes_ null, which ok() reports, and
    // the destructor then skips the unlock, so each lock has one unlock.
    explicit Colours(const XPalette* palette)
        : palette_(palette), bytes_(static_cast<uint8_t*>(XMemHdlLock(palette->colours))) {}
    ~Colours() {
        if (bytes_ != nullptr) XMemHdlUnlock(palette_->colours);
    }
    Colours(const Colours&) = delete;
    Colours& operator=(const Colours&) = delete;

    bool ok() const { return bytes_ != nullptr; }
    // The entry at an absolute index the palette holds.
    uint8_t* at(int32_t index) const { return bytes_ + 3 * (index - palette_->first); }

private:
    const XPalette* palette_;
    uint8_t* bytes_;
};

// Compares red, green and blue of two 3-byte entries.
bool SameColour(const uint8_t* a, const uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// Entries first..last of one global into another from destinationIndex on.
void CopyGlobal(XPalette* to, const XPalette* from, int16_t destinationIndex, int16_t first, int16_t last) {
    if (!Started() || !SpanOk(first, last)) return;
    // Example: destinationIndex 250 with first 0 and last 5 ends at 255 and passes; last 6 would
    // end at 256 and fail. Both globals hold all 256 entries, so XPalCopy then copies every entry
    // of the run.
    if (!XLIB_OK(kModule, XERR_BOUNDS, destinationIndex >= 0 && destinationIndex + (last - first) < XPAL_ENTRIES))
        return;
    XPalCopy(to, from, first, static_cast<int16_t>(last - first + 1), destinationIndex);
}

// Converts an inclusive span into XPalFill's first-and-count form: first 10 and last 12 fill 3
// entries.
void FillGlobal(XPalette* global, int16_t first, int16_t last, int16_t red, int16_t green, int16_t blue) {
    if (!Started() || !SpanOk(first, last)) return;
    XPalFill(global, red, green, blue, first, static_cast<int16_t>(last - first + 1));
}

// Returns 0 both when the module is not started or the span is bad and when an entry differs, so
// callers cannot tell those cases apart.
int16_t IsGlobalColour(const XPalette* global, int16_t first, int16_t last, int16_t red, int16_t green, int16_t blue) {
    if (!Started() || !SpanOk(first, last)) return 0;
    return XPalEqualColour(global, red, green, blue, first, static_cast<int16_t>(last - first + 1));
}

// The palette's range into a global at the same indices, and the test.
void SetGlobal(XPalette* global, const XPalette* palette) {
    // Copies palette->count entries from palette->first to the same indices of the global. A
    // palette holding 16..31 leaves the global's other 240 entries untouched.
    if (!Started() || !PaletteOk(palette)) return;
    XPalCopy(global, palette, palette->first, palette->count, palette->first);
}

// Only the palette's own range is compared; entries of the global outside it do not affect the
// answer.
int16_t IsGlobal(const XPalette* global, const XPalette* palette) {
    if (!Started() || !PaletteOk(palette)) return 0;
    return XPalEqual(global, palette, palette->first, palette->count, palette->first);
}

// Unlinks the palette when it is listed; true when it was.
bool Unlink(XPalette* palette) {
    // Walks a pointer to the link itself (head or some next field), so unlinking the head and
    // unlinking a later palette are the same single store.
    XPalette** link = &xpal.head;
    for (int32_t steps = 0; *link != nullptr; ++steps) {
        // Stops with a check when the walk reaches kLongestList steps, or comes back to the head
        // after the first step; either means the links form a loop.
        if (!XLIB_OK(kModule, XERR_NOT_IN_LIST, steps < kLongestList && (steps == 0 || *link != xpal.head)))
            return false;
        if (*link == palette) {
            *link = palette->next;
            // Cleared so the unlinked palette no longer points into the list.
            palette->next = nullptr;
            return true;
        }
        link = &(*link)->next;
    }
    // Reached when the list ends without meeting the palette, including when the list is empty.
    return false;
}

// Calls visit(palette) for every listed palette.
template <typename Visit>
void ForEachListed(Visit visit) {
    // Uses the same loop guard as Unlink, but steps counts visits from 1, so the head is allowed
    // only on the first visit. On a failed check the walk stops, and the remaining palettes are
    // not visited.
    int32_t steps = 0;
    for (XPalette* p = xpal.head; p != nullptr; p = p->next) {
        if (!XLIB_OK(kModule, XERR_NOT_IN_LIST, ++steps <= kLongestList && (steps == 1 || p != xpal.head))) return;
        visit(p);
    }
}

// The PLTT resource's fields, read within its size.
struct PlttImage {
    uint8_t first;
    uint8_t last;
    // Sized for a full 256-entry palette so that any first..last range fits; only the first 3 *
    // (last - first + 1) bytes are filled.
    uint8_t colours[3 * XPAL_ENTRIES];  // 6-bit
    uint8_t cycleCount;
    // Only the first cycleCount entries are filled.
    XPalCycle cycles[XPAL_MAX_CYCLES];
};

// Short covers every read that would pass the size. The other two results are malformed counts,
// which XPalLoad reports with a check.
enum class PlttRead { Ok, Short, LastBelowFirst, TooManyCycles };

// Turns one stored cycle into its start state. Example: rate 100 gives speed 4915 / 100 = 49, and
// a = 40, b = 32 gives low 32, high 40, direction -1. A stored 65535 reads as -1 and gives speed
// -4915.
XPalCycle CycleFromEntry(uint16_t rawRate, uint8_t a, uint8_t b) {
    XPalCycle cycle{};
    const int16_t rate = static_cast<int16_t>(rawRate);
    cycle.speed = rate == 0 ? 0 : static_cast<int16_t>(XPAL_CYCLE_RATE_UNIT / rate);
    cycle.direction = a < b ? 1 : -1;
    cycle.low = a < b ? a : b;
    cycle.high = a < b ? b : a;
    // Starts unrotated: entry low shows at low.
    cycle.position = cycle.low;
    cycle.active = 0;
    return cycle;
}

// Reads the fields in order with the cursor at. Each bounded read returns 0 (or fewer bytes) when
// it would pass size, and that ends the parse as Short. Example: first 16, last 31 needs 2 + 48 +
// 1 bytes before the cycles, plus 4 bytes per cycle.
PlttRead ReadPltt(const uint8_t* bytes, int32_t size, PlttImage* image) {
    int32_t at = 0;
    if (XFileBufGetByteBounded(bytes, size, &at, &image->first) == 0) return PlttRead::Short;
    if (XFileBufGetByteBounded(bytes, size, &at, &image->last) == 0) return PlttRead::Short;
    if (image->last < image->first) return PlttRead::LastBelowFirst;
    const int32_t n = 3 * (image->last - image->first + 1);
    if (XFileBufGetBounded(bytes, size, image->colours, &at, n) != n) return PlttRead::Short;
    // Drops the low two bits of each 8-bit component: 255 becomes 63, and 128 becomes 32.
    for (int32_t i = 0; i < n; ++i) image->colours[i] = static_cast<uint8_t>(image->colours[i] >> 2);
    if (XFileBufGetByteBounded(bytes, size, &at, &image->cycleCount) == 0) return PlttRead::Short;
    // Checked before the loop, so image->cycles, sized XPAL_MAX_CYCLES, is never written past its
    // end.
    if (image->cycleCount > XPAL_MAX_CYCLES) return PlttRead::TooManyCycles;
    for (int i = 0; i < image->cycleCount; ++i) {
        uint16_t rate = 0;
        uint8_t a = 0, b = 0;
        if (XFileBufGetWordBounded(bytes, size, &at, &rate) == 0 || XFileBufGetByteBounded(bytes, size, &at, &a) == 0 ||
            XFileBufGetByteBounded(bytes, size, &at, &b) == 0)
            return PlttRead::Short;
        image->cycles[i] = CycleFromEntry(rate, a, b);
    }
    return PlttRead::Ok;
}

// One palette range rotated into XPAL_CYCLE so that entry `low` shows at
// the range's position.
void Rotate(const XPalCycle& c, const Colours& current, const Colours& cycle) {
    // Example with low 10, high 13, position 12: the first loop puts current 10 and 11 at 12 and
    // 13, the second puts current 12 and 13 at 10 and 11, a rotation up by two. With position
    // equal to low, the second loop does nothing and the range is copied unchanged.
    const int32_t low = c.low, high = c.high, position = c.position;
    for (int32_t k = 0; k <= high - position; ++k) std::memcpy(cycle.at(position + k), current.at(low + k), 3);
    for (int32_t k = 0; k < position - low; ++k)
        std::memcpy(cycle.at(low + k), current.at(high - (position - low) + 1 + k), 3);
}

// Moves position one index in the cycle's direction and wraps. With low 10 and high 13, going up
// 13 becomes 10, and going down 10 becomes 13.
void Advance(XPalCycle& c) {
    if (c.direction >= 0)
        c.position = c.position >= c.high ? c.low : static_cast<uint8_t>(c.position + 1);
    else
        c.position = c.position <= c.low ? c.high : static_cast<uint8_t>(c.position - 1);
}

}  // namespace

// ------------------------------------------------------------------ module

int16_t XPalInit() {
    // A second init fails here and leaves the existing globals untouched.
    if (!XLIB_OK(kModule, XERR_CREATE_MODULE, xpal.started == 0)) return 0;
    xpal.started = 1;
    // Creates the globals in this order. If one cannot be had, the function returns 0 at once,
    // with started already set and the earlier globals kept.
    XPalette** globals[] = {&xpal.current, &xpal.source, &xpal.target, &xpal.cycle, &xpal.shadow};
    for (XPalette** global : globals) {
        *global = XPalCreate(0, XPAL_ENTRIES);
        if (!XLIB_OK(kModule, XERR_CREATE_MODULE, *global != nullptr)) return 0;
    }
    for (XPalette* black : {xpal.current, xpal.source, xpal.target, xpal.cycle}) XPalClear(black);
    // The shadow starts at 63 in every component while the current palette starts black. The first
    // upload of the current palette therefore finds every entry changed and sends the whole run.
    XPalFill(xpal.shadow, XPAL_MAX_COMPONENT, XPAL_MAX_COMPONENT, XPAL_MAX_COMPONENT, 0, XPAL_ENTRIES);
    return 1;
}

void XPalShutdown() {
    if (!Started()) return;
    for (XPalette** global : {&xpal.current, &xpal.source, &xpal.target, &xpal.cycle, &xpal.shadow}) {
        // The null test lets shutdown run after an init that stopped partway. The pointers are
        // then cleared, so the getters return null.
        if (*global != nullptr) XPalFree(*global);
        *global = nullptr;
    }
    xpal.started = 0;
}

// Plain assignment from a default state: the globals and every listed palette stay allocated, and
// head becomes null.
void XPalReset() { xpal = XPalState{}; }

// ------------------------------------------------------------------ records

XPalette* XPalCreate(int16_t first, int16_t count) {
    if (!Started()) return nullptr;
    if (!XLIB_OK(kModule, XERR_BOUNDS,
                 first >= 0 && first < XPAL_ENTRIES && count >= 1 && first + count <= XPAL_ENTRIES))
        return nullptr;
    // The allocation is zeroed, so next, extra, type, name, cycleCount and cyclingOn all start at
    // 0: a new palette is unlisted, without cycles and not cycling. The colours are not zeroed.
    auto* palette = static_cast<XPalette*>(XMemPtrAllocZero(sizeof(XPalette)));
    if (palette == nullptr) return nullptr;
    // 3 bytes per entry, so a full palette takes 768 bytes.
    palette->colours = XMemHdlAlloc(3 * count, XMEM_TYPE_ANY);
    if (palette->colours == 0) {
        // The record is freed when its colours cannot be had, so a null result leaves nothing
        // allocated.
        XMemPtrFree(palette);
        return nullptr;
    }
    palette->first = first;
    palette->count = count;
    // Example: first 16 and count 16 give last 31.
    palette->last = static_cast<int16_t>(first + count - 1);
    return palette;
}

void XPalFree(XPalette* palette) {
    // Uses RecordOk rather than PaletteOk, so a record whose handle is 0 can still be freed.
    if (!RecordOk(palette)) return;
    if (palette->colours != 0) XMemHdlFree(palette->colours);
    if (palette->extra != nullptr) XMemPtrFree(palette->extra);
    XMemPtrFree(palette);
}

void XPalSetName(XPalette* palette, uint32_t type, const char* name) {
    // A null name fails the same check as an empty one.
    if (!RecordOk(palette) || !XLIB_OK(kModule, XERR_STRING, name != nullptr && name[0] != '\0')) return;
    palette->type = type;
    xname::Store(palette->name, name);
}

void XPalClear(XPalette* palette) {
    // Writes 0, 0, 0 only over the palette's own range.
    if (!PaletteOk(palette)) return;
    XPalFill(palette, 0, 0, 0, palette->first, palette->count);
}

XPalette* XPalLoad(const char* name) {
    if (!Started() || !XLIB_OK(kModule, XERR_STRING, name != nullptr && name[0] != '\0')) return nullptr;
    // The resource's own size bounds the reads: a handle can be longer.
    int32_t position = 0, size = 0;
    // XResFind picks the file that holds the resource. XResLocate then gives its size, which
    // bounds the parse.
    XResFile* file = XResFind(XPAL_TYPE_PLTT, name);
    if (file == nullptr || XResLocate(file, XPAL_TYPE_PLTT, name, &position, &size) == 0) return nullptr;
    const XHandle resource = XResLoad(XPAL_TYPE_PLTT, name, XMEM_TYPE_ANY);
    if (resource == 0) return nullptr;
    // When the locator reports more bytes than the loaded handle holds, the handle's size wins, so
    // the parse never reads past the handle.
    if (size > XMemHdlSize(resource)) size = XMemHdlSize(resource);
    PlttImage image{};
    const auto* bytes = static_cast<const uint8_t*>(XMemHdlLock(resource));
    // A failed lock counts as a short resource.
    const PlttRead read = bytes != nullptr ? ReadPltt(bytes, size, &image) : PlttRead::Short;
    XMemHdlUnlock(resource);
    // The handle is released before the palette is built, because everything needed is already in
    // image.
    XMemHdlFree(resource);
    // Malformed counts report a check; a short resource returns null quietly.
    if (!XLIB_OK(kModule, XERR_BOUNDS, read != PlttRead::LastBelowFirst && read != PlttRead::TooManyCycles) ||
        read != PlttRead::Ok)
        return nullptr;
    // image.last is at least image.first here, so the count is 1 to 256 and XPalCreate's bounds
    // hold.
    XPalette* palette = XPalCreate(image.first, static_cast<int16_t>(image.last - image.first + 1));
    if (palette == nullptr) return nullptr;
    {
        const Colours colours(palette);
        // ReadPltt filled image.colours from index first on, so it lines up with
        // colours.at(first). If the lock fails, the colours stay undefined.
        if (colours.ok()) std::memcpy(colours.at(palette->first), image.colours, 3 * size_t(palette->count));
    }
    // Cycles are copied but cyclingOn stays 0, so the palette does not cycle until XPalCycleStart.
    palette->cycleCount = image.cycleCount;
    for (int i = 0; i < image.cycleCount; ++i) palette->cycles[i] = image.cycles[i];
    XPalSetName(palette, XPAL_TYPE_PLTT, name);
    // Listing the palette makes XPalCycleStepAt see it, and makes a chain freed from the list head
    // free it.
    XPalAppend(palette);
    return palette;
}

// ------------------------------------------------------------------ the list

XPalette* XPalGetList() { return xpal.head; }

void XPalAppend(XPalette* palette) {
    if (!Started() || !RecordOk(palette)) return;
    // A palette appended again moves to the end instead of cutting the list.
    Unlink(palette);
    palette->next = nullptr;
    XPalette** link = &xpal.head;
    for (int32_t steps = 0; *link != nullptr; ++steps) {
        // When more than kLongestList palettes lie ahead, the check fails and the palette is left
        // unlisted.
        if (!XLIB_OK(kModule, XERR_NOT_IN_LIST, steps < kLongestList)) return;
        link = &(*link)->next;
    }
    *link = palette;
}

void XPalRemove(XPalette* palette) {
    if (!RecordOk(palette)) return;
    // Unlink clears next when it finds the palette, so a removed palette can be appended again.
    const bool listed = Unlink(palette);
    XLIB_CHECK(kModule, XERR_NOT_IN_LIST, listed, 1);
}

void XPalFreeChain(XPalette* palette) {
    for (int32_t steps = 0; palette != nullptr; ++steps) {
        // Tested at every check level: a freed or foreign record here means
        // the chain is broken.
        if (!XLIB_OK(kModule, XERR_POINTER, XMemPtrIsValid(palette) != 0)) return;
        if (!XLIB_OK(kModule, XERR_NOT_IN_LIST, steps < kLongestList)) return;
        // next is read before XPalFree releases the record.
        XPalette* next = palette->next;
        // Unlinked before it is freed, so the list never keeps a freed record. A chain started at
        // the list head frees the whole list.
        Unlink(palette);
        XPalFree(palette);
        palette = next;
    }
}

// ------------------------------------------------------------------ entries

void XPalCopy(XPalette* destination, const XPalette* source, int16_t sourceIndex, int16_t count,
              int16_t destinationIndex) {
    // Both ranges are checked only against 0..255. Entries a palette does not hold are skipped one
    // by one inside copy.
    if (!PaletteOk(destination) || !PaletteOk(source) || !RangeOk(sourceIndex, count) ||
        !RangeOk(destinationIndex, count))
        return;
    const Colours to(destination);
    const Colours from(source);
    if (!to.ok() || !from.ok()) return;
    auto copy = [&](int32_t k) {
        const int32_t s = sourceIndex + k, d = destinationIndex + k;
        if (Holds(source, s) && Holds(destination, d)) std::memmove(to.at(d), from.at(s), 3);
    };
    // Example: copying 4 entries from 10 to 12 of one palette. Going forward would overwrite 12
    // and 13 before reading them; going down from k = 3 reads 13 and 12 first.
    if (sourceIndex < destinationIndex) {
        for (int32_t k = count - 1; k >= 0; --k) copy(k);
    } else {
        for (int32_t k = 0; k < count; ++k) copy(k);
    }
}

void XPalFill(XPalette* palette, int16_t red, int16_t green, int16_t blue, int16_t first, int16_t count) {
    if (!PaletteOk(palette) || !ColourOk(red, green, blue) || !RangeOk(first, count)) return;
    const Colours colours(palette);
    if (!colours.ok()) return;
    // Example: filling 0..255 on a palette of 16..31 writes only those 16 entries.
    for (int32_t i = first; i < first + count; ++i) {
        if (!Holds(palette, i)) continue;
        uint8_t* entry = colours.at(i);
        entry[0] = static_cast<uint8_t>(red);
        entry[1] = static_cast<uint8_t>(green);
        entry[2] = static_cast<uint8_t>(blue);
    }
}

// b's start index comes before count, and a's after it. Pairs that either palette lacks are
// skipped, so two palettes with no common indices compare equal.
int16_t XPalEqual(const XPalette* a, const XPalette* b, int16_t indexB, int16_t count, int16_t indexA) {
    if (!PaletteOk(a) || !PaletteOk(b) || !RangeOk(indexA, count) || !RangeOk(indexB, count)) return 0;
    const Colours ca(a);
    const Colours cb(b);
    if (!ca.ok() || !cb.ok()) return 0;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t ia = indexA + k, ib = indexB + k;
        if (Holds(a, ia) && Holds(b, ib) && !SameColour(ca.at(ia), cb.at(ib))) return 0;
    }
    return 1;
}

int16_t XPalEqualColour(const XPalette* palette, int16_t red, int16_t green, int16_t blue, int16_t first,
                        int16_t count) {
    if (!PaletteOk(palette) || !ColourOk(red, green, blue) || !RangeOk(first, count)) return 0;
    const Colours colours(palette);
    if (!colours.ok()) return 0;
    // Built once in entry layout, so SameColour compares it like an entry.
    const uint8_t wanted[3] = {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
    for (int32_t i = first; i < first + count; ++i) {
        if (Holds(palette, i) && !SameColour(colours.at(i), wanted)) return 0;
    }
    return 1;
}

int16_t XPalGetEntry(const XPalette* palette, uint8_t* red, uint8_t* green, uint8_t* blue, int16_t index) {
    if (!XLIB_OK(kModule, XERR_POINTER, red != nullptr && green != nullptr && blue != nullptr)) return 0;
    *red = *green = *blue = 0;
    if (!PaletteOk(palette) || !RangeOk(index, 1) || !Holds(palette, index)) return 0;
    const Colours colours(palette);
    if (!colours.ok()) return 0;
    *red = colours.at(index)[0];
    *green = colours.at(index)[1];
    *blue = colours.at(index)[2];
    return 1;
}

void XPalSetEntry(XPalette* palette, int16_t red, int16_t green, int16_t blue, int16_t index) {
    // An index outside the palette's range writes nothing and fails no check.
    XPalFill(palette, red, green, blue, index, 1);
}

// ------------------------------------------------------------------ DAC and current palette

void XPalUploadFrom(const XPalette* palette, int16_t first, int16_t count, int16_t dacIndex) {
    if (!Started() || !PaletteOk(palette) || !RangeOk(first, count) || !RangeOk(dacIndex, count)) return;
    const Colours colours(palette);
    const Colours shadow(xpal.shadow);
    if (!colours.ok() || !shadow.ok()) return;
    // The run state: where the run starts on the DAC, where its colours start in the palette, and
    // how many entries it spans so far.
    int32_t runStart = -1;  // DAC position of the first changed entry
    const uint8_t* runColours = nullptr;
    int32_t runLength = 0;
    // Example: DAC 5..9, where the shadow differs only at 6 and 8. The run starts at 6 and covers
    // 6, 7, 8 and 9 (length 4), so the unchanged 7 and 9 are sent too. Only 6 and 8 are copied
    // into the shadow, because 7 and 9 already match.
    for (int32_t k = 0; k < count; ++k) {
        const int32_t index = first + k, dac = dacIndex + k;
        if (!Holds(palette, index)) continue;
        const uint8_t* entry = colours.at(index);
        uint8_t* mirror = shadow.at(dac);
        const bool changed = !SameColour(entry, mirror);
        // Unchanged entries before the first change are skipped without starting the run.
        if (runStart < 0 && !changed) continue;
        if (runStart < 0) {
            runStart = dac;
            // Points into the palette's locked colours. The held range is contiguous and index and
            // dac advance together, so the run's entries sit one after another there.
            runColours = entry;
        }
        ++runLength;
        if (changed) std::memcpy(mirror, entry, 3);
    }
    // colours and shadow are unlocked only at function end, so runColours stays valid during
    // XVideoSetDac.
    if (runStart >= 0) XVideoSetDac(0, static_cast<int16_t>(runStart), static_cast<int16_t>(runLength), runColours);
}

void XPalUpload(int16_t first, int16_t count) {
    if (!Started()) return;
    // Current holds all 256 entries, so each index goes to the same DAC index.
    XPalUploadFrom(xpal.current, first, count, first);
}

void XPalUploadAll() { XPalUpload(0, XPAL_ENTRIES); }

void XPalUploadRange(int16_t low, int16_t high) {
    if (!SpanOk(low, high)) return;
    XPalUpload(low, static_cast<int16_t>(high - low + 1));
}

void XPalShow(const XPalette* palette) {
    if (!Started() || !PaletteOk(palette)) return;
    // The upload compares against the shadow, not against current, so the order relative to
    // SetGlobal does not change what is sent. Afterwards XPalIsShown answers 1.
    XPalUploadFrom(palette, palette->first, palette->count, palette->first);
    SetGlobal(xpal.current, palette);
}

int16_t XPalIsShown(const XPalette* palette) { return IsGlobal(xpal.current, palette); }

void XPalSetColourRange(int16_t first, int16_t last, int16_t red, int16_t green, int16_t blue) {
    if (!Started() || !SpanOk(first, last)) return;
    // Current is written first, because the upload that follows reads current.
    FillGlobal(xpal.current, first, last, red, green, blue);
    XPalUploadRange(first, last);
}

int16_t XPalIsColourRange(int16_t first, int16_t last, int16_t red, int16_t green, int16_t blue) {
    return IsGlobalColour(xpal.current, first, last, red, green, blue);
}

// ------------------------------------------------------------------ the globals

XPalette* XPalGetCurrent() { return xpal.current; }
XPalette* XPalGetSource() { return xpal.source; }
XPalette* XPalGetTarget() { return xpal.target; }
XPalette* XPalGetCycle() { return xpal.cycle; }

// The destination index d, with first and last spanning the source global.
void XPalCurrentToSource(int16_t d, int16_t first, int16_t last) {
    CopyGlobal(xpal.source, xpal.current, d, first, last);
}
void XPalSourceToCurrent(int16_t d, int16_t first, int16_t last) {
    CopyGlobal(xpal.current, xpal.source, d, first, last);
}
void XPalCurrentToTarget(int16_t d, int16_t first, int16_t last) {
    CopyGlobal(xpal.target, xpal.current, d, first, last);
}
void XPalTargetToCurrent(int16_t d, int16_t first, int16_t last) {
    CopyGlobal(xpal.current, xpal.target, d, first, last);
}
void XPalTargetToSource(int16_t d, int16_t first, int16_t last) {
    CopyGlobal(xpal.source, xpal.target, d, first, last);
}
void XPalSourceToTarget(int16_t d, int16_t first, int16_t last) {
    CopyGlobal(xpal.target, xpal.source, d, first, last);
}

void XPalSetSource(const XPalette* palette) { SetGlobal(xpal.source, palette); }
void XPalSetTarget(const XPalette* palette) { SetGlobal(xpal.target, palette); }
int16_t XPalIsSource(const XPalette* palette) { return IsGlobal(xpal.source, palette); }
int16_t XPalIsTarget(const XPalette* palette) { return IsGlobal(xpal.target, palette); }

void XPalFillSource(int16_t first, int16_t last, int16_t red, int16_t green, int16_t blue) {
    FillGlobal(xpal.source, first, last, red, green, blue);
}

void XPalFillTarget(int16_t first, int16_t last, int16_t red, int16_t green, int16_t blue) {
    FillGlobal(xpal.target, first, last, red, green, blue);
}

int16_t XPalIsSourceColour(int16_t first, int16_t last, int16_t red, int16_t green, int16_t blue) {
    return IsGlobalColour(xpal.source, first, last, red, green, blue);
}

int16_t XPalIsTargetColour(int16_t first, int16_t last, int16_t red, int16_t green, int16_t blue) {
    return IsGlobalColour(xpal.target, first, last, red, green, blue);
}

int16_t XPalSourceEqualsTarget() {
    if (!Started()) return 0;
    // Both globals hold 0..255, so all 256 pairs are compared.
    return XPalEqual(xpal.source, xpal.target, 0, XPAL_ENTRIES, 0);
}

// ------------------------------------------------------------------ cycling

void XPalCycleStart(XPalette* palette) {
    // Only RecordOk is tested, so a palette with no cycles turns cycling on with nothing to move.
    if (!RecordOk(palette) || palette->cyclingOn != 0) return;
    palette->cyclingOn = 1;
    for (int i = 0; i < palette->cycleCount && i < XPAL_MAX_CYCLES; ++i) {
        palette->cycles[i].active = 1;
        palette->cycles[i].position = palette->cycles[i].low;
    }
}

void XPalCycleStop(XPalette* palette) {
    if (!RecordOk(palette) || palette->cyclingOn == 0) return;
    palette->cyclingOn = 0;
    for (int i = 0; i < palette->cycleCount && i < XPAL_MAX_CYCLES; ++i) {
        XPalCycle& c = palette->cycles[i];
        c.active = 0;
        c.position = c.low;
        // Sends current's unrotated entries of the range. The DAC kept the rotated colours from
        // XPAL_CYCLE until now, and the shadow limits the send to entries that differ.
        XPalUploadRange(c.low, c.high);
    }
}

void XPalCycleStep() { XPalCycleStepAt(XViewGetFrame()); }

void XPalCycleStepAt(int32_t frame) {
    if (!Started()) return;
    bool any = false;
    // This first pass only decides whether any listed palette cycles. With none, XPAL_CYCLE and
    // the DAC are left as they are.
    ForEachListed([&](XPalette* p) { any = any || p->cyclingOn != 0; });
    if (!any) return;
    // Sentinels: every range processed pulls lowest below 256 and highest above -1.
    int32_t lowest = XPAL_ENTRIES, highest = -1;
    {
        const Colours current(xpal.current);
        const Colours cycle(xpal.cycle);
        if (!current.ok() || !cycle.ok()) return;
        // Copies the whole current palette afresh each step, so rotations never build up: each
        // range is rotated from current by its position alone. Where ranges overlap, the one
        // written later wins.
        std::memcpy(cycle.at(0), current.at(0), 3 * XPAL_ENTRIES);
        ForEachListed([&](XPalette* p) {
            if (p->cyclingOn == 0) return;
            for (int i = 0; i < p->cycleCount && i < XPAL_MAX_CYCLES; ++i) {
                XPalCycle& c = p->cycles[i];
                // A speed-0 range neither advances nor rotates, and does not widen the upload
                // span.
                if (c.speed == 0) continue;
                if (c.low > c.high) continue;  // only a damaged record
                // A position outside low..high restarts at low.
                if (c.position < c.low || c.position > c.high) c.position = c.low;
                // Example: speed 49 advances at frames 0, 49 and 98. Speed -49 advances at the
                // same frames, because the C++ remainder is 0 for multiples whatever the sign.
                if (frame % c.speed == 0) Advance(c);
                Rotate(c, current, cycle);
                if (c.low < lowest) lowest = c.low;
                if (c.high > highest) highest = c.high;
            }
        });
    }
    // Uploads from the lowest to the highest index of all ranges. Entries between two ranges are
    // sent from XPAL_CYCLE too; they equal current there.
    if (lowest < highest)
        XPalUploadFrom(xpal.cycle, static_cast<int16_t>(lowest), static_cast<int16_t>(highest - lowest + 1),
                       static_cast<int16_t>(lowest));
}

void XPalCycleReset() {
    if (!Started()) return;
    ForEachListed([](XPalette* p) {
        if (p->cyclingOn == 0) return;
        for (int i = 0; i < p->cycleCount && i < XPAL_MAX_CYCLES; ++i) {
            XPalCycle& c = p->cycles[i];
            // Back to low, then current's entries are sent, so the range shows unrotated until the
            // next step moves it.
            c.position = c.low;
            XPalUploadRange(c.low, c.high);
        }
    });
}

void XPalCycleStopAll() {
    if (!Started()) return;
    ForEachListed([](XPalette* p) {
        p->cyclingOn = 0;
        for (int i = 0; i < p->cycleCount && i < XPAL_MAX_CYCLES; ++i) p->cycles[i].active = 0;
    });
    // One upload of the whole current palette replaces every rotated entry on the DAC. Positions
    // and speeds are kept.
    XPalUploadAll();
}

// ------------------------------------------------------------------ fades

void XPalFadeStep(int16_t kind, int16_t first, int16_t last, int16_t step, int16_t red, int16_t green, int16_t blue) {
    if (!Started()) return;
    if (!XLIB_OK(kModule, XERR_BOUNDS, kind >= XPAL_FADE_SOURCE_TO_TARGET && kind <= XPAL_FADE_SOURCE_TO_COLOUR))
        return;
    // Step 256 gives the end colour exactly, and step 0 is refused.
    if (!XLIB_OK(kModule, XERR_BOUNDS, step >= 1 && step <= 256) || !SpanOk(first, last) || !ColourOk(red, green, blue))
        return;
    const Colours current(xpal.current);
    const Colours source(xpal.source);
    const Colours target(xpal.target);
    if (!current.ok() || !source.ok() || !target.ok()) return;
    const uint8_t colour[3] = {static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue)};
    for (int32_t i = first; i <= last; ++i) {
        // Source and target are read only at first..last, which the globals hold.
        const uint8_t* from = kind == XPAL_FADE_COLOUR_TO_TARGET ? colour : source.at(i);
        const uint8_t* to = kind == XPAL_FADE_SOURCE_TO_COLOUR ? colour : target.at(i);
        // Example: from 10 to 20 at step 128 gives 10 + 10 * 128 / 256 = 15. From 63 to 0 at step
        // 128 gives 63 + (-8064 / 256, which is -31) = 32. The product is computed in int, so 63 *
        // 256 does not overflow.
        uint8_t* out = current.at(i);
        // Division truncates toward zero: a falling value stays nearer its start.
        for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(from[c] + (to[c] - from[c]) * step / 256);
    }
}
