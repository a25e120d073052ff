/*
 * Plays a mission's briefing on a map: it reads the mission file's header, flight groups, briefing
 * block and string tables, runs the block's timed events as a script, and draws a grid,
 * highlighted groups, typed labels and craft icons under a moving and zooming view. RunBriefingMap
 * loads the icon and background art, hooks the input node's callbacks, reads the mission, restarts
 * the script and sets the loadout; EndBriefingMap releases the buffers. Each tick first eases the
 * view toward its targets and then advances the script clock by one step, restarting it when the
 * clock reaches the block's length. Drawing goes either straight into a window on the node or into
 * an offscreen bitmap that is warped onto a quad. All state sits in the one global BriefingMap,
 * reached through S, and the loadout choices cycle within limits taken from the player's group.
 */
#include "game/front/briefmap.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/flight/flightglobals.h"
#include "game/front/career.h"
#include "game/front/driver.h"
#include "game/front/screenarea.h"
#include "game/front/shell.h"
#include "game/sound/cdvoice.h"
#include "game/sound/sndbank.h"
#include "lib/platform/xfile.h"
#include "lib/platform/xres.h"
#include "lib/present/xactanim.h"
#include "lib/present/xactdelt.h"
#include "lib/present/xactor.h"
#include "lib/present/xcanvas.h"
#include "lib/present/xcel.h"
#include "lib/present/xdirty.h"
#include "lib/present/xfont.h"
#include "lib/present/xinpattr.h"
#include "lib/present/xinput.h"
#include "lib/present/xpaint.h"
#include "lib/present/xview.h"
#include "pc/pc.h"

// The one state of the map player; every function below reads and writes it through the alias S.
BriefingMapState BriefingMap;

namespace {

// Icon animations indexed by kGreen..kPurple; kIffLooks picks one by a group's side kind.
constexpr const char* kIconNames[4] = {"iconsgrn", "iconsred", "iconsblu", "iconspur"};
constexpr int kGreen = 0, kRed = 1, kBlue = 2, kPurple = 3;
// Below kLargeIconScale the icon for craft code c is cel c - 1 + 88 instead of cel c - 1.
constexpr int16_t kSmallIcons = 88;    // the small icon set follows the large one
constexpr int16_t kLargeIconScale = 32;
// PickBriefingGroup only takes a group whose distance, the larger of |dx| and |dy| in pixels, is
// below this.
constexpr int16_t kPickRange = 999;
// The time of the default script's only event, its end marker.
constexpr int16_t kEndTime = 9999;
constexpr int16_t kSpareWord0 = 2;
constexpr int16_t kBarColour = 1;
constexpr int16_t kGridEdgeColour = 232;
constexpr int16_t kGridMinorColour = 232;
constexpr int16_t kGridMajorColour = 234;
constexpr int16_t kTitleColour = 31;
constexpr int16_t kCentredLineColour = 14;
constexpr int16_t kLineHeight = 10;
constexpr int16_t kTitleFont = 0;
constexpr int16_t kLabelFont = 1;
constexpr int16_t kLabelColourBase = 224;
constexpr int16_t kBackgroundColour = 16;
constexpr int16_t kResultsBackgroundColour = 17;
constexpr int16_t kWarpSource[4] = {32, 16, 260, 131};  // left, top, right, bottom
constexpr uint8_t kHighlightOpen = 2;   // the font's alternate colour
constexpr uint8_t kHighlightClose = 1;  // back to the text colour
constexpr uint16_t kStringMemory = XMEM_TYPE_POOL1;
// The most a mission file holds that the reader looks at: the tables, the
// block and every string at its longest.
constexpr size_t kMostBriefingFileBytes =
    MissionTablesMaxSize + BriefingBlockSize +
    (BriefingTagCount + BriefingStringCount + BriefingAnswerCount) * (2 + size_t{0xFFFF});

// Short alias so every function reads and writes the same global.
BriefingMapState& S = BriefingMap;

// Saturates to the int16 range, so 40000 becomes 32767 instead of wrapping to a negative
// coordinate.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// Ages stop at INT16_MAX instead of wrapping negative, which would send DrawGroupTag back to its
// first frames.
int16_t AgeOnce(int16_t age) { return age < INT16_MAX ? static_cast<int16_t>(age + 1) : age; }

// ---------------------------------------------------------------- strings

void FreeStrings() {
    // The handle is zeroed even when it was already 0, so a second FreeStrings frees nothing
    // twice.
    auto free = [](XHandle& h) {
        if (h != 0) XMemHdlFree(h);
        h = 0;
    };
    for (XHandle& h : S.tags) free(h);
    for (XHandle& h : S.texts) free(h);
    for (XHandle& h : S.answers) free(h);
}

// Zero-filled buffers read back as empty strings until ReadBriefingMission fills them; a failed
// allocation leaves a 0 handle, which StoreString and CopyString skip.
void AllocateStrings() {
    for (XHandle& h : S.tags) h = XMemHdlAllocZero(BriefingTagSize, kStringMemory);
    for (XHandle& h : S.texts) h = XMemHdlAllocZero(BriefingStringSize, kStringMemory);
    for (XHandle& h : S.answers) h = XMemHdlAllocZero(BriefingAnswerSize, kStringMemory);
}

// The text into the handle's buffer of `capacity` bytes, cut to fit.
void StoreString(XHandle h, size_t capacity, const std::string& text) {
    if (h == 0) return;
    auto* buffer = static_cast<char*>(XMemHdlLock(h));
    // One byte is kept for the terminator: a capacity of 8 and a 10-character text store 7
    // characters, and the rest of the buffer is zeroed. The capacity must be at least 1.
    const size_t n = std::min(text.size(), capacity - 1);
    std::memset(buffer, 0, capacity);
    std::memcpy(buffer, text.data(), n);
    XMemHdlUnlock(h);
}

// String n of a table into the caller's buffer, always terminated when size is above 0; an index
// out of range or a 0 handle gives an empty string.
void CopyString(const XHandle* handles, int16_t count, size_t capacity, int16_t n, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return;
    buffer[0] = '\0';
    if (n < 0 || n >= count || handles[n] == 0) return;
    const auto* text = static_cast<const char*>(XMemHdlLock(handles[n]));
    // The scan stops at capacity - 1, so a stored buffer without a terminator is never read past
    // its end.
    size_t length = 0;
    while (length + 1 < capacity && text[length] != '\0') ++length;
    // Cut again to the caller's size: a 20-character string copied into 8 bytes keeps 7
    // characters.
    const size_t kept = std::min(length, size - 1);
    std::memcpy(buffer, text, kept);
    buffer[kept] = '\0';
    XMemHdlUnlock(handles[n]);
}

bool TextRead(int16_t n) { return n >= 0 && n < static_cast<int16_t>(BriefingStringCount); }
bool TagRead(int16_t n) { return n >= 0 && n < static_cast<int16_t>(BriefingTagCount); }
// A group index must be below both the loaded count and the array's size before it reaches
// S.groups.
bool GroupRead(int16_t g) { return g >= 0 && g < S.groupCount && g < static_cast<int16_t>(MaxFlightGroups); }

// ---------------------------------------------------------------- the mission

// One empty group; the header's flags 1 (side 0).
void DefaultMission() {
    S.header = MissionHeader{};
    for (FlightGroup& g : S.groups) g = FlightGroup{};
    S.groupCount = 1;
    S.header.flags = 1;
    S.header.unused10[1] = 0;
}

// Unlike DefaultMission this leaves no groups, so slots past the count read from the file stay
// empty.
void ClearMission() {
    S.header = MissionHeader{};
    for (FlightGroup& g : S.groups) g = FlightGroup{};
    S.groupCount = 0;
}

// The file's bytes as far as the reader may look; false when it cannot be
// read.
bool ReadMissionBytes(pc::File* file, std::vector<uint8_t>& bytes) {
    // The length stays -1 when the seek to the end fails, and the check below then refuses the
    // file; nonzero from XFileSeek counts as success here.
    int32_t length = -1;
    if (XFileSeek(file, 0, SEEK_END) != 0) length = XFileTell(file);
    if (length <= 0 || XFileSeek(file, 0, SEEK_SET) == 0) return false;
    // A longer file is read only up to kMostBriefingFileBytes, the most the parsers look at.
    bytes.resize(std::min(static_cast<size_t>(length), kMostBriefingFileBytes));
    return XFileRead(file, bytes.data(), static_cast<int32_t>(bytes.size())) != 0;
}

// ---------------------------------------------------------------- the script

void ResetView() {
    // Targets equal the current values, so AnimateBriefingView has nothing to move until an event
    // sets new ones.
    S.centreX = S.centreY = S.targetX = S.targetY = 0;
    S.scaleX = S.scaleY = S.targetScaleX = S.targetScaleY = kBriefingDefaultScale;
}

// Hides both bars and empties every highlight and label slot; the script's clock is left alone.
void ClearSlots() {
    S.titleShown = S.captionShown = 0;
    S.title = S.caption = 0;
    for (BriefingHighlight& h : S.highlights) h = BriefingHighlight{};
    for (BriefingLabel& l : S.labels) l = BriefingLabel{};
}

// The tag's length as stored (0 without buffers).
size_t TagLength(int16_t n) {
    // Goes through GetBriefingTag, so a bad index or a missing buffer gives 0.
    char tag[BriefingTagSize];
    GetBriefingTag(n, tag, sizeof tag);
    return std::strlen(tag);
}

// The view's centre or scale: the target, and the pair itself at once.
void SetViewPair(int16_t& x, int16_t& y, int16_t& targetX, int16_t& targetY, const int16_t* a, bool atOnce) {
    // The target is always set; only a jump also sets the current pair, otherwise
    // AnimateBriefingView eases it toward the target.
    targetX = a[0];
    targetY = a[1];
    if (atOnce) {
        x = a[0];
        y = a[1];
    }
}

// Applies one event. When quiet (a replay or seek) it plays no sounds, moves and zooms jump, and
// new highlights and labels start at kBriefingQuietAge instead of age 0.
void RunEvent(const BriefingEvent& e, bool quiet) {
    const int16_t* a = e.args;
    const int16_t startAge = quiet ? kBriefingQuietAge : 0;
    switch (e.code) {
        // Code 1 only sets a flag; SkipToNextBriefingStop treats it as a stop.
        case 1: S.stepFlags |= kBriefingPageMark; return;
        case 3:
            // Code 3 hides both bars but keeps their text indices.
            S.titleShown = S.captionShown = 0;
            S.stepFlags |= kBriefingTitlesCleared;
            return;
        case 4:
            // A text index out of range drops the whole event.
            if (!TextRead(a[0])) return;
            S.title = a[0];
            S.titleShown = 1;
            return;
        case 5:
            if (!TextRead(a[0])) return;
            S.caption = a[0];
            S.captionShown = 1;
            // The caption's text number also goes to CdVoice.lineNumber.
            CdVoice.lineNumber = a[0];
            return;
        case 6:
            // An event at time 0, or any quiet one, jumps the view; a later one only sets the
            // target.
            SetViewPair(S.centreX, S.centreY, S.targetX, S.targetY, a, e.time == 0 || quiet);
            S.stepFlags |= kBriefingMoved;
            return;
        case 7:
            SetViewPair(S.scaleX, S.scaleY, S.targetScaleX, S.targetScaleY, a, e.time == 0 || quiet);
            S.stepFlags |= kBriefingZoomed;
            return;
        case 8:
            for (BriefingHighlight& h : S.highlights) h = BriefingHighlight{};
            S.stepFlags |= kBriefingHighlightsCleared;
            return;
        case 17:
            for (BriefingLabel& l : S.labels) l = BriefingLabel{};
            S.stepFlags |= kBriefingLabelsCleared;
            return;
        default: break;
    }
    // Codes 9..16 fill highlight slot code - 9 with group a[0], and codes 18..25 fill label slot
    // code - 18 with tag a[0] and the three further words.
    if (e.code >= 9 && e.code <= 16) {
        if (!GroupRead(a[0])) return;
        S.highlights[e.code - 9] = BriefingHighlight{1, a[0], startAge};
        if (!quiet) {
            // Side kind 1 (IFF 0 after SideKind's exchange) gets the hostile sound; the volume
            // depends on whether the map is warped.
            const int16_t sound = SideKind(S.groups[a[0]].iff) == 1 ? kBriefingHostileSound : kBriefingHighlightSound;
            PlayFrontSound(sound, S.warped != 0 ? kBriefingWarpedVolume : kBriefingWindowVolume);
        }
    } else if (e.code >= 18 && e.code <= 25) {
        if (!TagRead(a[0])) return;
        S.labels[e.code - 18] = BriefingLabel{1, a[0], a[1], a[2], a[3], startAge};
        const size_t length = TagLength(a[0]);
        if (!quiet && length > 0) {
            PlayFrontSound(kBriefingTypingSound, 0);
            // The typing sound fades out over 4 units per character, so a 10-character tag gives
            // 40; an empty tag plays nothing.
            FadeFrontSound(kBriefingTypingSound, 0, Clamp16(static_cast<int32_t>(4 * length)));
        }
    }
}

// The pending event (the end when there is none).
BriefingEvent PendingEvent() {
    // Looks at the event at the current position without advancing it; SkipToNextBriefingStop uses
    // it to look ahead.
    BriefingEvent e;
    if (!ReadBriefingEvent(S.block, S.block.position, e)) {
        e = BriefingEvent{};
        e.code = kBriefingEndCode;
    }
    return e;
}

// ---------------------------------------------------------------- drawing

// The icon of a group: its cel (0 for none) and the point its origin goes
// to, centred on the group's screen position in the area.
struct Icon {
    // A cel of 0 means no icon, and GroupIcon's callers then draw nothing.
    XHandle cel = 0;
    int16_t x = 0, y = 0;
};

// By IFF kind 0..5 (any other as 0): the icon set and the tag's colour base.
struct IffLook {
    int iconSet;
    int16_t tagBase;
};
// Kinds 1 and 4 share red and kinds 3 and 5 share purple.
constexpr IffLook kIffLooks[6] = {{kGreen, 224}, {kRed, 232}, {kBlue, 248}, {kPurple, 240}, {kRed, 232}, {kPurple, 240}};

IffLook LookOf(uint8_t iff) {
    // A kind of 6 or above falls back to kind 0's look.
    const uint8_t kind = SideKind(iff);
    return kind < 6 ? kIffLooks[kind] : kIffLooks[0];
}

// The cel index is craftCode - 1, moved into the small set when zoomed out. The origin is placed
// so the cel's box is centred on the screen point: a cel spanning left 0 to right 15 (width 16) at
// screen x 100 gets x 92.
Icon GroupIcon(int16_t g, const XRect* area) {
    Icon icon;
    const FlightGroup& group = S.groups[g];
    int16_t index = static_cast<int16_t>(group.craftCode - 1);
    if (S.scaleX < kLargeIconScale) index = static_cast<int16_t>(index + kSmallIcons);
    XActor* set = S.icons[LookOf(group.iff).iconSet];
    // Craft code 0 at large scale gives index -1, and any index past the set's cels gives no icon.
    if (index < 0 || set == nullptr || set->celArray == 0 || index >= set->celCount) return icon;
    const XHandle cel = XActorGetCelAt(set, index);
    if (cel == 0) return icon;
    XCelImage h{};
    {
        // The lock only lasts this block, long enough to copy the header; drawing later uses the
        // handle alone.
        XCelLock lock(cel);
        if (lock.data() == nullptr) return icon;
        h = lock.header();
    }
    if (XCelIsEmpty(h) != 0) return icon;
    int16_t sx = 0, sy = 0;
    BriefingWorldToScreen(area, group.waypointX[kBriefingMapWaypoint], group.waypointY[kBriefingMapWaypoint], &sx,
                          &sy);
    const int32_t width = h.right - h.left + 1, height = h.bottom - h.top + 1;
    icon.cel = cel;
    icon.x = Clamp16(sx - width / 2 - h.left);
    icon.y = Clamp16(sy - height / 2 - h.top);
    return icon;
}

// Groups without the map waypoint set are never drawn or picked.
bool Shown(int16_t g) { return S.groups[g].waypointSet[kBriefingMapWaypoint] != 0; }

// `count` rings of four silhouettes of the icon, the first at `offset` in
// `colour`, each further one 2 pixels closer and 2 colour steps higher.
void Rings(const Icon& icon, int16_t count, int16_t offset, int16_t colour) {
    if (icon.cel == 0) return;
    for (int16_t i = 0; i < count; ++i) {
        const int16_t o = static_cast<int16_t>(offset - 2 * i);
        const int16_t c = static_cast<int16_t>(colour + 2 * i);
        for (int16_t sx : {static_cast<int16_t>(-1), static_cast<int16_t>(1)})
            for (int16_t sy : {static_cast<int16_t>(-1), static_cast<int16_t>(1)})
                XActDeltDrawCelSilhouette(icon.cel, Clamp16(icon.x + sx * o), Clamp16(icon.y + sy * o), c, 0);
    }
}

// A negative inset grows the box: -2 turns a 9-pixel box into 13 pixels a side. A box that insets
// to nothing draws nothing.
void BoxAt(XRect box, int16_t inset, int16_t fill, int16_t frame) {
    XRectInset(&box, inset, inset);
    if (XRectIsEmpty(&box) != 0) return;
    XPaintFillRect(&box, fill);
    XPaintFrame(&box, frame);
}

// "[" and "]" as the font's colour codes.
void MarkHighlights(char* text) {
    for (char* p = text; *p != '\0'; ++p) {
        if (*p == '[') *p = static_cast<char>(kHighlightOpen);
        if (*p == ']') *p = static_cast<char>(kHighlightClose);
    }
}

// One line of the title text: what it draws and whether it is centred.
struct TitleLine {
    std::string text;
    bool centred = false;
};

// The text's lines at the width: words wrapped at blanks where the
// measured line reaches the width, "$" a break, highlights carried over.
std::vector<TitleLine> TitleLines(const char* text, int16_t width) {
    std::vector<TitleLine> lines;
    std::string line;
    bool hasWords = false;
    bool open = false;  // a highlight still open at the line's end
    auto emit = [&] {
        TitleLine l;
        l.text = line;
        // Scans the finished line for the highlight state at its end, starting from the state
        // carried into it.
        bool openAtEnd = open;
        for (char c : line) {
            if (c == static_cast<char>(kHighlightOpen)) openAtEnd = true;
            if (c == static_cast<char>(kHighlightClose)) openAtEnd = false;
        }
        // A line carrying a highlight over begins with the open code, so the ">" centring mark is
        // looked for just after it.
        const size_t lead = (open && !line.empty() && line[0] == static_cast<char>(kHighlightOpen)) ? 1 : 0;
        if (line.size() > lead && line[lead] == '>') {
            l.centred = true;
            l.text.erase(lead, 1);
        }
        lines.push_back(l);
        open = openAtEnd;
        line.clear();
        // The next line reopens the highlight so its first word keeps the colour.
        if (open) line.push_back(static_cast<char>(kHighlightOpen));
        hasWords = false;
    };
    const char* p = text;
    while (*p != '\0') {
        if (*p == '$') {
            emit();
            ++p;
            continue;
        }
        // Runs of blanks collapse; words are joined again with single blanks.
        if (*p == ' ') {
            ++p;
            continue;
        }
        std::string word;
        while (*p != '\0' && *p != ' ' && *p != '$') word.push_back(*p++);
        for (char& c : word) {
            if (c == '[') c = static_cast<char>(kHighlightOpen);
            if (c == ']') c = static_cast<char>(kHighlightClose);
        }
        const std::string candidate = hasWords ? line + " " + word : line + word;
        // The first word of a line is never wrapped, even when it alone is too wide; widths come
        // from the font selected at the time of the call.
        if (hasWords && XFontStringWidth(candidate.c_str()) >= width) {
            emit();
            // The word starts the new line, after the reopened highlight code if one was carried
            // over.
            line += word;
        } else {
            line = candidate;
        }
        hasWords = true;
    }
    if (hasWords) emit();
    return lines;
}

// The windowed player's 292 x 147 window at the area's top-left.
XRect WindowOf(const XRect* area) {
    // The window is kBriefingMapWidth by kBriefingMapHeight at the area's top-left, whatever the
    // area's own size.
    return ScreenRect(area->left, area->top, area->left + kBriefingMapWidth, area->top + kBriefingMapHeight);
}

// The screen coordinate of map coordinate m (32 bits).
int32_t ScreenOf(int32_t low, int32_t high, int32_t centre, int32_t scale, int32_t m) {
    // The midpoint of low..high plus (m - centre) * scale / 256, so a scale of 256 is one pixel
    // per map unit. With low 0, high 292, centre 0, scale 64 and m 512: 146 + 128 = 274.
    return low + (high - low) / 2 + ((m - centre) * scale) / 256;
}

// The grid lines of one axis: index k at map coordinate 256 k, drawn when
// `wanted` says so, 3 (vertical) or 2 (horizontal) pixels wide when warped.
template <typename Wanted>
void GridLines(bool vertical, const XRect* area, const XRect* map, int16_t colour, Wanted wanted) {
    // A scale of 0 or below draws no lines.
    const int32_t scale = vertical ? S.scaleX : S.scaleY;
    if (scale <= 0) return;
    const int32_t low = vertical ? area->left : area->top;
    const int32_t high = vertical ? area->right : area->bottom;
    const int32_t centre = vertical ? S.centreX : S.centreY;
    const int32_t from = vertical ? map->left : map->top;
    const int32_t to = vertical ? map->right : map->bottom;
    const int32_t mid = low + (high - low) / 2;
    // The map coordinates at the map area's edges, one line more each way.
    const int64_t first = (int64_t{centre} + (int64_t{from} - mid - 2) * 256 / scale) / 256 - 2;
    const int64_t last = (int64_t{centre} + (int64_t{to} - mid + 2) * 256 / scale) / 256 + 2;
    const int16_t width = S.warped != 0 ? (vertical ? 3 : 2) : 1;
    const int16_t before = S.warped != 0 && vertical ? 1 : 0;
    for (int64_t k = first; k <= last; ++k) {
        if (!wanted(k)) continue;
        const int32_t at = ScreenOf(low, high, centre, scale, static_cast<int32_t>(k * 256));
        // Lines wholly outside the map area are skipped before painting.
        if (at + width < from || at - before >= to) continue;
        for (int16_t w = 0; w < width; ++w) {
            const int16_t p = Clamp16(at - before + w);
            if (vertical) {
                XPaintVLine(p, map->top, static_cast<int16_t>(map->bottom - map->top), colour);
            } else {
                XPaintHLine(map->left, p, static_cast<int16_t>(map->right - map->left), colour);
            }
        }
    }
}

// Stays in 0..3 for negative k too: -3 gives 1.
int64_t Mod4(int64_t k) { return ((k % 4) + 4) % 4; }

[[noreturn]] void Missing(const std::string& message) { FatalExit((message + "\n").c_str()); }

// "map.pqd" becomes "RESOURCE\MAP.PQD".
std::string ResourcePathOf(const char* file) {
    std::string path = std::string("RESOURCE\\") + file;
    for (char& c : path) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return path;
}

}  // namespace

// ---------------------------------------------------------------- resources

XResFile* OpenScreenResourceFile(const char* name) {
    // A file that cannot be opened ends the program, so callers never receive null.
    XResFile* file = OpenResourceFile(name);
    if (file == nullptr) ScreenFileMissing(name);
    return file;
}

void ScreenFileMissing(const char* file) { Missing(ResourcePathOf(file) + ": the file cannot be opened"); }

void ScreenResourceMissing(const char* file, const char* type, const char* name) {
    Missing(ResourcePathOf(file) + ": " + type + " \"" + name + "\" cannot be loaded");
}

// ---------------------------------------------------------------- reading

void ResetBriefingMap() {
    // Starts the player running with the default view, one empty group, the default script, fresh
    // empty strings and empty slots; RunBriefingMap and LoadBriefingForTalk both begin here.
    S.running = 1;
    ResetView();
    DefaultMission();
    SetDefaultBriefingScript();
    FreeStrings();
    AllocateStrings();
    ClearSlots();
}

// Returns 1 when the mission was taken from the file, or 0 after falling back to DefaultMission
// because the path, the open, the read or either parser failed.
int16_t ReadBriefingMission() {
    ClearMission();
    char path[MissionFileNameSize];
    // A path that cannot be built is treated the same as a file that cannot be opened.
    pc::File* file = BuildMissionPath(path, sizeof path) ? XFileOpen(path, "rb") : nullptr;
    if (file == nullptr) {
        DefaultMission();
        return 0;
    }
    std::vector<uint8_t> bytes;
    const bool read = ReadMissionBytes(file, bytes);
    XFileClose(file);
    auto image = std::make_unique<MissionFileImage>();
    auto briefing = std::make_unique<MissionBriefing>();
    // A non-null result is the reason for refusing the file; the briefing is parsed only after the
    // tables are accepted.
    const char* refused = read ? ReadMissionTables(bytes.data(), bytes.size(), *image) : "the file cannot be read";
    if (refused == nullptr) refused = ReadMissionBriefing(bytes.data(), bytes.size(), *image, *briefing);
    if (refused != nullptr) {
        pc::eprintf("%s: %s; the briefing shows its defaults\n", path, refused);
        DefaultMission();
        return 0;
    }
    S.header = image->tables.header;
    // Groups beyond MaxFlightGroups are dropped.
    S.groupCount = static_cast<int16_t>(std::min<uint16_t>(image->tables.loadedGroups, MaxFlightGroups));
    // playerCraft comes from the last group with a player place whose craft code maps to a craft,
    // and stays 0 when there is none.
    Career.playerCraft = 0;
    for (int16_t g = 0; g < S.groupCount; ++g) {
        S.groups[g] = image->tables.groups[static_cast<size_t>(g)];
        if (S.groups[g].playerPlace == 0) continue;
        const int16_t craft = PlayerCraftOfCode(S.groups[g].craftCode);
        if (craft >= 0) Career.playerCraft = craft;
    }
    // Block words: 0 length, 1 clock, 2 position, 3 and 4 spare, then the events. RunBriefingMap
    // restarts the script afterwards, which replaces the clock and position read here.
    const std::array<int16_t, BriefingWordCount>& w = briefing->block;
    S.block.length = w[0];
    S.block.clock = w[1];
    S.block.position = w[2];
    S.block.spare[0] = w[3];
    S.block.spare[1] = w[4];
    std::copy(w.begin() + 5, w.end(), S.block.events);
    // Each string is cut to its buffer by StoreString.
    for (size_t n = 0; n < BriefingTagCount; ++n) StoreString(S.tags[n], BriefingTagSize, briefing->tags[n]);
    for (size_t n = 0; n < BriefingStringCount; ++n) StoreString(S.texts[n], BriefingStringSize, briefing->strings[n]);
    for (size_t n = 0; n < BriefingAnswerCount; ++n)
        StoreString(S.answers[n], BriefingAnswerSize, briefing->answers[n]);
    return 1;
}

// One end event at time 9999, so the default script shows nothing and restarts each time its clock
// reaches kBriefingDefaultLength.
void SetDefaultBriefingScript() {
    S.block = BriefingBlock{};
    S.block.length = kBriefingDefaultLength;
    S.block.spare[0] = kSpareWord0;
    S.block.events[0] = kEndTime;
    S.block.events[1] = kBriefingEndCode;
    RestartBriefingScript();
}

// Loads the block and strings without the map's art; the pointer is into the global state and sees
// every later reset or read.
BriefingBlock* LoadBriefingForTalk() {
    ResetBriefingMap();
    ReadBriefingMission();
    return &S.block;
}

void FreeBriefingTexts() { FreeStrings(); }

BriefingBlock* GetBriefingBlock() { return &S.block; }
FlightGroup* GetBriefingGroups() { return S.groups; }
int16_t GetBriefingGroupCount() { return S.groupCount; }

void GetBriefingTag(int16_t n, char* buffer, size_t size) {
    CopyString(S.tags, BriefingTagCount, BriefingTagSize, n, buffer, size);
}
void GetBriefingText(int16_t n, char* buffer, size_t size) {
    CopyString(S.texts, BriefingStringCount, BriefingStringSize, n, buffer, size);
}
void GetTalkAnswerText(int16_t n, char* buffer, size_t size) {
    CopyString(S.answers, BriefingAnswerCount, BriefingAnswerSize, n, buffer, size);
}

// ---------------------------------------------------------------- the script

int16_t BriefingEventArgs(int16_t code) {
    if (code == 2 || code == 4 || code == 5) return 1;
    if (code == 6 || code == 7) return 2;
    if (code >= 9 && code <= 16) return 1;
    if (code >= 18 && code <= 25) return 4;
    return 0;
}

// The event is zeroed first, and false is returned when its time, code or arguments would run past
// kBriefingEventWords.
bool ReadBriefingEvent(const BriefingBlock& block, int16_t at, BriefingEvent& event) {
    event = BriefingEvent{};
    if (at < 0 || at + 2 > kBriefingEventWords) return false;
    event.time = block.events[at];
    event.code = block.events[at + 1];
    const int16_t args = BriefingEventArgs(event.code);
    if (at + 2 + args > kBriefingEventWords) return false;
    for (int16_t i = 0; i < args; ++i) event.args[i] = block.events[at + 2 + i];
    return true;
}

// One clock step: it runs each event timed at the current clock, consumes earlier ones unrun,
// stops at the first later event or the end, then advances the clock. stepFlags are cleared first
// so they describe only this step.
void RunBriefingEvents(int16_t quiet) {
    S.stepFlags = 0;
    for (;;) {
        const int16_t start = S.block.position;
        BriefingEvent e;
        if (!ReadBriefingEvent(S.block, start, e) || e.code == kBriefingEndCode) break;
        if (e.time > S.block.clock) break;
        S.block.position = static_cast<int16_t>(start + 2 + BriefingEventArgs(e.code));
        // Events timed before the clock are passed over, e.g. when a seek or a clock taken from
        // the file has moved ahead of them.
        if (e.time < S.block.clock) continue;
        RunEvent(e, quiet != 0);
    }
    if (S.block.clock < INT16_MAX) ++S.block.clock;
}

// The script loops: once the clock reaches the length, it restarts from 0.
void TickBriefingScript() {
    if (S.block.clock < S.block.length) {
        RunBriefingEvents(0);
    } else {
        RestartBriefingScript();
    }
}

// Runs the time-0 step quietly, so the first frame starts with its view, highlights and labels
// already in place and the clock at 1.
void RestartBriefingScript() {
    ResetView();
    ClearSlots();
    S.block.clock = 0;
    S.block.position = 0;
    RunBriefingEvents(1);
}

// Frame length - 1 is refused with 0. A backward seek replays from 0, then steps run until the
// clock passes the frame: from clock 10, seeking 5 restarts, runs steps 1..5, and leaves the clock
// at 6.
int16_t SeekBriefingFrame(int16_t frame, int16_t quiet) {
    if (frame == S.block.length - 1) return 0;
    if (frame < S.block.clock) RestartBriefingScript();
    while (S.block.clock <= frame && S.block.clock < S.block.length) RunBriefingEvents(quiet);
    return 1;
}

// Replays quietly from 0 to find the first step, at or after the clock in effect before the call,
// that moved, zoomed, set a page mark, or first showed a title or caption. A page mark or title
// stop runs one more step with sound; a move or zoom stop, or no stop at all, goes to the next
// pending event's time, or restarts when none is left.
void SkipToNextBriefingStop() {
    const int16_t remembered = S.block.clock;
    RestartBriefingScript();
    bool titleFlag = false;
    int32_t titleCounter = 0;
    bool stopped = false;
    for (;;) {
        const int16_t next = PendingEvent().code;
        // Clearing the titles starts the title count over, so the next title shown can be a stop
        // again.
        if ((S.stepFlags & kBriefingTitlesCleared) != 0) {
            titleFlag = false;
            titleCounter = 0;
        }
        if (S.titleShown != 0 || S.captionShown != 0) titleFlag = true;
        // The counter is 1 only on the first step after a title or caption became visible.
        if (titleFlag) ++titleCounter;
        const bool viewStop = (S.stepFlags & (kBriefingMoved | kBriefingZoomed | kBriefingPageMark)) != 0;
        if (S.block.clock >= remembered && (viewStop || titleCounter == 1)) {
            stopped = true;
            break;
        }
        // Ends the search at the end code or the script's length.
        if (next == kBriefingEndCode || S.block.clock >= S.block.length) break;
        RunBriefingEvents(1);
    }
    if (stopped && ((S.stepFlags & kBriefingPageMark) != 0 || titleCounter == 1)) {
        SeekBriefingFrame(S.block.clock, 0);
        return;
    }
    const BriefingEvent pending = PendingEvent();
    if (pending.code == kBriefingEndCode || S.block.clock >= S.block.length) {
        RestartBriefingScript();
    } else {
        SeekBriefingFrame(pending.time, 0);
    }
}

int16_t IsBriefingRunning() { return S.running; }
void ToggleBriefingRunning() { S.running = S.running != 0 ? 0 : 1; }

// ---------------------------------------------------------------- the view

int16_t ApproachValue(int16_t value, int16_t target, int16_t step) {
    const int32_t s = std::abs(int32_t{step});
    if (value < target) return static_cast<int16_t>(std::min<int32_t>(value + s, target));
    return static_cast<int16_t>(std::max<int32_t>(value - s, target));
}

// Zoom moves 8 when either scale is 12 or more from its target, else 2, and 1 when scaleX is below
// 10. Panning moves by k = 256 / scaleX + 1: at scale 64 k is 5, so the centre moves 20 when 80 or
// more units away and 10 otherwise. Active highlights and labels then age by one.
void AnimateBriefingView() {
    int32_t d = std::max(std::abs(int32_t{S.scaleX} - S.targetScaleX), std::abs(int32_t{S.scaleY} - S.targetScaleY));
    int16_t step = d >= 12 ? 8 : 2;
    if (S.scaleX < 10) step = 1;
    S.scaleX = ApproachValue(S.scaleX, S.targetScaleX, step);
    S.scaleY = ApproachValue(S.scaleY, S.targetScaleY, step);
    // A negative scale from the file would make the divisor 0 or below.
    const int32_t k = S.scaleX <= 0 ? 1 : 256 / S.scaleX + 1;
    d = std::max(std::abs(int32_t{S.centreX} - S.targetX), std::abs(int32_t{S.centreY} - S.targetY));
    const int16_t move = Clamp16(d / k >= 16 ? 4 * k : 2 * k);
    S.centreX = ApproachValue(S.centreX, S.targetX, move);
    S.centreY = ApproachValue(S.centreY, S.targetY, move);
    for (BriefingHighlight& h : S.highlights)
        if (h.active != 0) h.age = AgeOnce(h.age);
    for (BriefingLabel& l : S.labels)
        if (l.active != 0) l.age = AgeOnce(l.age);
}

// Both axes go through ScreenOf within the rectangle and are clamped to 16 bits.
void BriefingWorldToScreen(const XRect* rect, int16_t mapX, int16_t mapY, int16_t* screenX, int16_t* screenY) {
    *screenX = Clamp16(ScreenOf(rect->left, rect->right, S.centreX, S.scaleX, mapX));
    *screenY = Clamp16(ScreenOf(rect->top, rect->bottom, S.centreY, S.scaleY, mapY));
}

// The nearest shown group by the larger of |dx| and |dy|; a tie keeps the lower index, and -1
// means none within kPickRange.
int16_t PickBriefingGroup(const XRect* rect, int16_t x, int16_t y) {
    int16_t found = -1;
    int32_t best = kPickRange;
    for (int16_t g = 0; g < S.groupCount; ++g) {
        if (!Shown(g)) continue;
        int16_t sx = 0, sy = 0;
        BriefingWorldToScreen(rect, S.groups[g].waypointX[kBriefingMapWaypoint],
                              S.groups[g].waypointY[kBriefingMapWaypoint], &sx, &sy);
        const int32_t d = std::max(std::abs(int32_t{sx} - x), std::abs(int32_t{sy} - y));
        if (d < best) {
            best = d;
            found = g;
        }
    }
    return found;
}

// ---------------------------------------------------------------- drawing

int16_t BriefingMapDraw(XInputNode* node, const XRect* rect, const XRect* clip, int16_t redraw) {
    // Draws nothing unless a redraw is asked for.
    if (redraw == 0) return 0;
    // Warped: the layout is drawn into the offscreen bitmap at 0,0, then kWarpSource of that
    // bitmap is warped onto the stored quad on the current canvas.
    if (S.warped != 0) {
        if (S.offscreen.data == 0) return 0;
        const XRect area = ScreenRect(0, 0, kBriefingMapWidth, kBriefingMapHeight);
        XCanvasPush(&S.offscreen);
        XCanvasSetClip(&area);
        DrawBriefingLayout(&area, &area);
        XCanvasPop();
        XCanvasSetClip(clip);
        const XRect source = ScreenRect(kWarpSource[0], kWarpSource[1], kWarpSource[2], kWarpSource[3]);
        const uint8_t* pixels = XBmLock(&S.offscreen);
        WarpQuad(pixels, &S.quad, &source, kBriefingBackWidth, kBriefingBackHeight);
        XBmUnlock(&S.offscreen);
    } else {
        // Windowed: the node's rectangle inset by 1 pixel, drawn only where it meets the clip.
        XRect area = *rect;
        XRectInset(&area, 1, 1);
        XRect inside = area;
        if (XRectIntersect(&inside, clip) == 0) return 0;
        DrawBriefingLayout(&area, &inside);
        XCanvasSetClip(clip);
    }
    if (XInpAttrGetMarkDirty(node) != 0) XDirtyAdd(clip);
    return 1;
}

// Restores the saved background, then, when windowed, paints the title and caption bars, then
// draws the grid and icons clipped to the map area. When warped the whole area is the map and no
// bars are drawn.
void DrawBriefingLayout(const XRect* area, const XRect* clip) {
    XCanvasSetClip(clip);
    const XRect back = ScreenRect(0, 0, kBriefingBackWidth, kBriefingBackHeight);
    if (S.backgroundCopy != 0)
        RestoreScreenRect(S.backgroundCopy, &back, 0, area->top, kBriefingBackWidth, kBriefingBackHeight);
    const XRect window = WindowOf(area);
    XRect map = *area;
    if (S.warped == 0) {
        map = window;
        map.top = static_cast<int16_t>(window.top + kBriefingTitleBar);
        map.bottom = static_cast<int16_t>(window.bottom - kBriefingCaptionBar);
        const XRect bars[2] = {ScreenRect(window.left, window.top, window.right, map.top),
                               ScreenRect(window.left, map.bottom, window.right, window.bottom)};
        const int16_t shown[2] = {S.titleShown, S.captionShown};
        const int16_t text[2] = {S.title, S.caption};
        for (int b = 0; b < 2; ++b) {
            XRect inside = bars[b];
            if (XRectIntersect(&inside, clip) == 0) continue;
            XCanvasSetClip(&inside);
            // The results screen keeps the background under its bars instead of filling them.
            if (GetCurrentScreen() != kBriefingResultsScreen) XPaintFillRect(&bars[b], kBarColour);
            if (shown[b] != 0) {
                char line[BriefingStringSize];
                GetBriefingText(text[b], line, sizeof line);
                DrawBriefingTitleText(&bars[b], line);
            }
        }
    }
    XRect inside = map;
    if (XRectIntersect(&inside, clip) != 0) {
        XCanvasSetClip(&inside);
        DrawBriefingGrid(&window, &map);
        DrawBriefingIcons(&window);
    }
    XCanvasSetClip(clip);
}

void DrawBriefingGrid(const XRect* area, const XRect* mapArea) {
    XPaintFrame(mapArea, kGridEdgeColour);
    // Minor lines need scale 16: indices 2 mod 4 halfway between the majors, plus every odd index
    // from scale 32. Majors, at each multiple of 4 (1024 map units), are always drawn and drawn
    // last.
    if (S.scaleX >= 16) {
        const bool odd = S.scaleX >= 32;
        auto minor = [odd](int64_t k) { return Mod4(k) == 2 || (odd && (k & 1) != 0); };
        GridLines(true, area, mapArea, kGridMinorColour, minor);
        GridLines(false, area, mapArea, kGridMinorColour, minor);
    }
    auto major = [](int64_t k) { return Mod4(k) == 0; };
    GridLines(true, area, mapArea, kGridMajorColour, major);
    GridLines(false, area, mapArea, kGridMajorColour, major);
}

// Highlight effects go first, then labels, then the icons, so icons sit on top.
void DrawBriefingIcons(const XRect* area) {
    for (int16_t slot = 0; slot < kBriefingSlots; ++slot)
        if (S.highlights[slot].active != 0) DrawGroupTag(slot, area);
    for (const BriefingLabel& label : S.labels) {
        if (label.active == 0) continue;
        char tag[BriefingTagSize];
        GetBriefingTag(label.tag, tag, sizeof tag);
        MarkHighlights(tag);
        int16_t x = 0, y = 0;
        BriefingWorldToScreen(area, label.x, label.y, &x, &y);
        DrawTypedText(tag, kLabelFont, x, y, label.age, label.ramp);
    }
    for (int16_t g = 0; g < S.groupCount; ++g) {
        if (!Shown(g)) continue;
        const Icon icon = GroupIcon(g, area);
        if (icon.cel != 0) XActDeltDrawCel(icon.cel, icon.x, icon.y, 0);
    }
}

void DrawGroupTag(int16_t slot, const XRect* area) {
    if (slot < 0 || slot >= kBriefingSlots) return;
    const BriefingHighlight& h = S.highlights[slot];
    if (!GroupRead(h.group)) return;
    const int16_t base = LookOf(S.groups[h.group].iff).tagBase;
    int16_t x = 0, y = 0;
    BriefingWorldToScreen(area, S.groups[h.group].waypointX[kBriefingMapWaypoint],
                          S.groups[h.group].waypointY[kBriefingMapWaypoint], &x, &y);
    // A 9-pixel box around the group's screen point.
    const XRect box = ScreenRect(x - 4, y - 4, x + 5, y + 5);
    const Icon icon = GroupIcon(h.group, area);
    const int16_t age = h.age;
    auto colour = [base](int32_t step) { return static_cast<int16_t>(base + step); };
    if (age >= 12) {
        BoxAt(box, -2, colour(2), colour(6));
    } else if (age < 4) {
        // A negative age is drawn as age 0.
        const int16_t a = std::max<int16_t>(age, 0);
        Rings(icon, static_cast<int16_t>(a + 1), 16, colour(7 - 2 * a));
    } else if (age < 8) {
        Rings(icon, 4, static_cast<int16_t>(22 - 2 * age), colour(1));
    } else {
        BoxAt(box, static_cast<int16_t>(11 - age), colour(2), colour(age - 6));
        Rings(icon, static_cast<int16_t>(12 - age), static_cast<int16_t>(22 - 2 * age), colour(1));
    }
}

// Two characters appear per age step in an 8-colour band picked by ramp. While typing, the prefix
// is drawn in passes, each one character shorter and one colour higher, so older characters end
// brighter: at n 4 the four characters end in base + 3, + 2, + 1 and base. A block cursor in base
// + 7 follows until all are typed.
void DrawTypedText(const char* text, int16_t slot, int16_t x, int16_t y, int16_t age, int16_t ramp) {
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    const int32_t n = 2 * int32_t{age};
    const int32_t base = kLabelColourBase + 8 * int32_t{ramp};
    if (n < length + 2) {
        const int32_t cut = std::clamp<int32_t>(n, 0, length);
        std::string shown(text, static_cast<size_t>(cut));
        int32_t colour = base + 6 - 2 * std::clamp<int32_t>(n, 0, 3);
        for (std::string part = shown; colour <= base + 6; ++colour) {
            XFontDrawAt(part.c_str(), x, y, slot, static_cast<int16_t>(colour));
            if (part.empty()) break;
            part.pop_back();
        }
        if (n < length) {
            XFontSelect(slot);
            const int32_t w = XFontStringWidth(shown.c_str());
            const XRect cursor = ScreenRect(x + w + 2, y, x + w + 8, y + 6);
            XPaintFillRect(&cursor, static_cast<int16_t>(base + 7));
        }
        return;
    }
    int32_t colour = base + 4;
    // As n is always even, a text of even length passes through base + 7 and an odd one through
    // base + 6 before settling at base + 4.
    if (n == length + 2) colour = base + 7;
    if (n == length + 3) colour = base + 6;
    if (n == length + 4) colour = base + 5;
    XFontDrawAt(text, x, y, slot, static_cast<int16_t>(colour));
}

// Lines are 10 pixels apart and stop at the bar's bottom; the title font is selected before
// wrapping so widths are measured in it, and the previous font and shadow state are put back at
// the end.
void DrawBriefingTitleText(const XRect* rect, const char* text) {
    const int16_t previous = XFontSelect(kTitleFont);
    const int16_t shadow = XFontGetShadow(kTitleFont);
    XFontShadowOn(kTitleFont);
    int32_t top = rect->top;
    for (const TitleLine& line : TitleLines(text, static_cast<int16_t>(rect->right - rect->left))) {
        if (top >= rect->bottom) break;
        if (line.centred) {
            const XRect band = ScreenRect(rect->left, top + 1, rect->right, top + 1 + kLineHeight);
            XFontDrawInRect(line.text.c_str(), &band, kTitleFont, kCentredLineColour);
        } else {
            XFontDrawAt(line.text.c_str(), static_cast<int16_t>(rect->left + 2), Clamp16(top + 2), kTitleFont,
                        kTitleColour);
        }
        top += kLineHeight;
    }
    if (shadow == 0) XFontShadowOff(kTitleFont);
    if (previous >= 0) XFontSelect(previous);
}

// Fills with the actor's userA colour, draws the actor, and saves the result into backgroundCopy,
// which DrawBriefingLayout restores each frame; the caller's clip is put back.
void PaintBriefingBackground() {
    const XRect back = ScreenRect(0, 0, kBriefingBackWidth, kBriefingBackHeight);
    XRect saved{};
    XCanvasGetClip(&saved);
    XCanvasSetClip(&back);
    XActor* actor = S.background;
    XPaintFillRect(&back, actor != nullptr ? actor->userA : kBackgroundColour);
    if (actor != nullptr && actor->draw != nullptr) actor->draw(actor, &back, &back, actor->x, actor->y, 1);
    if (S.backgroundCopy != 0)
        SaveScreenRect(S.backgroundCopy, &back, 0, 0, kBriefingBackWidth, kBriefingBackHeight);
    XCanvasSetClip(&saved);
}

// Key input is refused with 0. While a button is down, the pointer is moved 1 pixel for the
// window's inset border, and a redraw is asked for only when a group is near it.
int16_t BriefingMapInput(XInputNode*, const XRect*, const XRect*, uint16_t key, int16_t first, int16_t second,
                         int16_t x, int16_t y) {
    if (key != 0) return 0;
    const bool pressed = first == XIN_EVENT_PRESS || first == XIN_EVENT_HELD || second == XIN_EVENT_PRESS ||
                         second == XIN_EVENT_HELD;
    if (pressed) {
        const XRect window = ScreenRect(0, 0, kBriefingMapWidth, kBriefingMapHeight);
        if (PickBriefingGroup(&window, static_cast<int16_t>(x - 1), static_cast<int16_t>(y - 1)) >= 0)
            XViewRequestRedraw();
    }
    return 1;
}

// Nothing moves while the player is stopped; the view eases before the script steps.
int16_t BriefingMapTick(XInputNode*, int32_t) {
    if (S.running != 0) {
        AnimateBriefingView();
        TickBriefingScript();
    }
    return 1;
}

// ---------------------------------------------------------------- starting and ending

int16_t RunBriefingMap(XInputNode* node, const XQuad* quad) {
    ResetBriefingMap();
    S.warped = quad != nullptr ? 1 : 0;
    if (quad != nullptr) S.quad = *quad;
    XResFile* player = OpenScreenResourceFile("player.pqd");
    const XRect whole = ScreenRect(0, 0, 320, 200);
    for (int i = 0; i < 4; ++i) {
        S.icons[i] = XActAnimLoad(kIconNames[i], &whole, 0, 0, 0);
        if (S.icons[i] == nullptr) ScreenResourceMissing("player.pqd", "ANIM", kIconNames[i]);
        XActorSetTimeline(S.icons[i], 0, 0);
    }
    const ScreenId screen = GetCurrentScreen();
    // Both results screens use cmbtmap2 from map.pqd; every other screen uses stars.
    if (screen == kBriefingResultsScreen || screen == kBriefingResultsScreen2) {
        XResFile* map = OpenScreenResourceFile("map.pqd");
        const XRect back = ScreenRect(0, 0, kBriefingBackWidth, kBriefingBackHeight);
        S.background = XActDeltLoad("cmbtmap2", &back, 0, 0, 0);
        XResCloseFile(map);
        if (S.background == nullptr) ScreenResourceMissing("map.pqd", "DELT", "cmbtmap2");
    } else {
        S.background = XActDeltLoad("stars", &whole, 0, 0, 0);
        if (S.background == nullptr) ScreenResourceMissing("player.pqd", "DELT", "stars");
    }
    XActorSetTimeline(S.background, 0, 0);
    if (S.warped != 0 && XBmCreate(&S.offscreen, 320, 200) == 0) Missing("The briefing map: no memory for its picture");
    S.backgroundCopy = XMemHdlAlloc(int32_t{kBriefingBackWidth} * kBriefingBackHeight, kStringMemory);
    // userA carries the fill colour that PaintBriefingBackground uses.
    S.background->userA = screen == kBriefingResultsScreen ? kResultsBackgroundColour : kBackgroundColour;
    // When warped, the background is painted into the offscreen bitmap, not onto the screen.
    if (S.warped != 0) XCanvasPush(&S.offscreen);
    PaintBriefingBackground();
    if (S.warped != 0) XCanvasPop();
    XResCloseFile(player);

    if (S.warped == 0) {
        XInpAttrSetInputFunc(node, BriefingMapInput);
        XInpAttrSetTickFunc(node, BriefingMapTick);
        node->mode = XIN_MODE_DRAG;
    }
    XInpAttrSetDrawFunc(node, BriefingMapDraw);
    XInpAttrSetAlwaysRedraw(node);
    ReadBriefingMission();
    // Restarting after the read replaces the file's clock and position with 0 and runs the time-0
    // events.
    RestartBriefingScript();
    SetBriefingLoadout();
    return 1;
}

// Frees the saved background, the offscreen bitmap and the strings; the actor pointers are only
// cleared.
void EndBriefingMap() {
    if (S.backgroundCopy != 0) XMemHdlFree(S.backgroundCopy);
    S.backgroundCopy = 0;
    if (S.offscreen.data != 0) XBmFree(&S.offscreen);
    FreeStrings();
    for (XActor*& icon : S.icons) icon = nullptr;
    S.background = nullptr;
}

// ---------------------------------------------------------------- the loadout

uint8_t GetWarheadChoice() { return Loadout.warheadChoice; }
uint8_t GetBeamChoice() { return Loadout.beamChoice; }

namespace {

// Wraps past most back to 1: with most 4, 4 gives 1; a choice of 0 gives 1.
uint8_t Next(uint8_t choice, int16_t most) {
    const int32_t n = int32_t{choice} + 1;
    return static_cast<uint8_t>(n > most ? 1 : n);
}

// Wraps below 1 to most: with most 4, 1 gives 4, and so does 0.
uint8_t Previous(uint8_t choice, int16_t most) {
    const int32_t n = int32_t{choice} - 1;
    return static_cast<uint8_t>(n < 1 ? most : n);
}

}  // namespace

void NextWarheadChoice() { Loadout.warheadChoice = Next(Loadout.warheadChoice, S.warheadMax); }
void PrevWarheadChoice() { Loadout.warheadChoice = Previous(Loadout.warheadChoice, S.warheadMax); }
void NextBeamChoice() { Loadout.beamChoice = Next(Loadout.beamChoice, S.beamMax); }
void PrevBeamChoice() { Loadout.beamChoice = Previous(Loadout.beamChoice, S.beamMax); }

// Taken from the first group with a player place. Beams go up to that group's beam code; warheads
// up to 4 in tours up to 3, else 6, raised to the choice when it is higher (a choice of 5 in tour
// 2 gives 6, a choice of 8 gives 8). Without such a group the choices stay 0 and the limits keep
// their old values.
void SetBriefingLoadout() {
    Loadout.warheadChoice = 0;
    Loadout.beamChoice = 0;
    for (int16_t g = 0; g < S.groupCount; ++g) {
        const FlightGroup& group = S.groups[g];
        if (group.playerPlace == 0) continue;
        Loadout.warheadChoice = static_cast<uint8_t>(group.warheadCode);
        Loadout.beamChoice = group.beamCode;
        S.beamMax = group.beamCode;
        S.warheadMax = GetCurrentTour() <= 3 ? 4 : 6;
        if (Loadout.warheadChoice > S.warheadMax) S.warheadMax = std::max<int16_t>(Loadout.warheadChoice, 6);
        return;
    }
}

int16_t IsFriendlyIff(int16_t kind) {
    if (kind == 0 || kind == 4) return 1;
    // Kinds 2, 3 and 5 read sideNames[0], [1] and [3] in turn.
    if (kind == 2 || kind == 3 || kind == 5) return S.header.sideNames[kind - 2][0] == '1' ? 1 : 0;
    return 0;
}

// Where the flight's sides meet the pages. A mission's IFF numbers and the
// flight's kill table are the flight's: the player flies IFF 1, and IFF 0,
// IFF 4 and the sides 2, 3 and 5 whose name starts with "1" are hostile to
// him. IsFriendlyIff() accepts exactly those sides: it tells the side of
// IFF 0, whose kind 0 the maps draw green and kind 1 red. The pages speak
// to the player, so a side is his when IsFriendlyIff() refuses it, and a
// group is drawn as the kind of its IFF with 0 and 1 exchanged: the
// player's side in kind 0's green, the hostile IFF 0 in kind 1's red.
int16_t IsPlayerSideIff(int16_t iff) { return iff >= 0 && iff <= 5 && IsFriendlyIff(iff) == 0 ? 1 : 0; }

// IFF 0 and 1 exchange places, and every other value stays as it is.
uint8_t SideKind(uint8_t iff) { return iff < 2 ? static_cast<uint8_t>(iff ^ 1) : iff; }

// Value-initialises the whole state, handles and pointers included.
void ResetBriefingMapState() { S = BriefingMapState{}; }
