#include "game/flight/resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/flight/cockpit.h"
#include "game/flight/flightfile.h"
#include "game/flight/flightglobals.h"
#include "game/flight/strings.h"
#include "game/render/ftext.h"
#include "game/render/shape.h"
#include "game/render/spanedge.h"
#include "game/render/spanfill.h"
#include "game/render/sprite.h"
#include "game/render/vesa.h"
#include "game/render/viddrv.h"
#include "game/sim/mission.h"
#include "game/sim/types.h"
#include "game/sound/music.h"
#include "game/sound/sndstore.h"
#include "lib/platform/lebytes.h"
#include "lib/platform/xmemhdl.h"
#include "pc/pc.h"

namespace {

constexpr int32_t kReadChunk = 512;
constexpr uint8_t kLoadingTextColour = 250;
constexpr uint8_t kImageEnd = 0xFF;
// The image every entry gets that the list or the image memory cannot fill.
constexpr uint8_t kEmptyImage[1] = {kImageEnd};

const char* const kBankNames[3] = {"SPECIES", "SPECIES2", "SPECIES3"};

uint8_t* LockBytes(XHandle handle) { return handle != 0 ? static_cast<uint8_t*>(XMemHdlLock(handle)) : nullptr; }

void UnlockIfSet(XHandle handle) {
    if (handle != 0) XMemHdlUnlock(handle);
}

void FreeIfSet(XHandle& handle) {
    if (handle != 0) XMemHdlFree(handle);
    handle = 0;
}

// The name of the file a fatal report of text 1 names.
void SetFlightPath(const char* name) {
    std::strncpy(FlightPathBuffer, name, kFlightPathSize - 1);
    FlightPathBuffer[kFlightPathSize - 1] = 0;
}

bool Mode640() { return FlightDisplay.currentMode == kFlightMode640; }

// The loading lines are placed from the middle of the view upwards.
void LoadingLineRow(int32_t linesAbove) {
    SetTextPos(0, static_cast<int16_t>(FlightScreen.viewHeight / 2 - linesAbove * FlightText.lineHeight));
}

// Points the renderer at the view and work buffers where they lie now (null
// while unlocked).
void PointViewBuffers() {
    FlightGlobalsBlock& g = FlightGlobals;
    SetViewBuffer(g.buffers.viewBuffer);
    SetSpanWorkBuffer(g.buffers.workBuffer, g.buffers.workBuffer != nullptr ? g.viewBufferBytes : 0);
}

// Points the text layer at the two fonts where their handles lie now.
void PointFonts() {
    FlightGlobalsBlock& g = FlightGlobals;
    FlightFonts[0] = {g.buffers.largeFont, g.buffers.largeFont != nullptr ? g.largeFontBytes : 0};
    FlightFonts[1] = {g.buffers.smallFont, g.buffers.smallFont != nullptr ? g.smallFontBytes : 0};
    if (FlightText.fontNumber == 1 || FlightText.fontNumber == 2) SelectFlightFont(FlightText.fontNumber);
}

// ------------------------------------------------------------------ model banks

// Whether object type row `row` takes entry `entry` of bank `bank` in this
// flight.
bool TypeTakesEntry(const ObjectTypeRow& row, uint8_t bank, uint32_t entry) {
    return (row.useByte & UseModelBank) != 0 && row.modelBank == bank && row.bankEntry == entry &&
           (row.flags & (TypeAlwaysLoaded | TypeNeeded)) != 0 &&
           ((row.flags & TypeTrainingOnly) == 0 || TrainingFlight != 0);
}

// The kind of an entry: the flags of the last type that takes it decide;
// 0 when no type takes it (or the taker names neither kind).
uint8_t EntryKind(uint8_t bank, uint32_t entry) {
    uint8_t flags = 0;
    for (uint16_t t = 0; t < ObjectTypeCount; ++t) {
        if (TypeTakesEntry(ObjectType[t], bank, entry)) flags = ObjectType[t].flags;
    }
    if ((flags & TypePolygonModel) != 0) return TypePolygonModel;
    if ((flags & TypeBitmapFrames) != 0) return TypeBitmapFrames;
    return 0;
}

[[noreturn]] void BadBank(FlightFile& file, const char* path) {
    CloseFileChecked(file);
    SetFlightPath(path);
    FatalFlightError(1);
}

// A handle of `bytes` bytes allocated with the flight buffers unlocked,
// then locked; no handle closes the bank and ends the flight through fatal
// text 0.
uint8_t* AllocateLocked(FlightFile& file, int32_t bytes, XHandle& handle) {
    UnlockFlightBuffers();
    handle = XMemHdlAlloc(bytes, XMEM_TYPE_ANY);
    LockFlightBuffers();
    if (handle == 0) {
        CloseFileChecked(file);
        FatalFlightError(0);
    }
    return LockBytes(handle);
}

// An entry the renderer cannot draw safely: its handle goes, the bank is bad.
[[noreturn]] void BadEntry(FlightFile& file, const char* path, XHandle handle) {
    XMemHdlUnlock(handle);
    XMemHdlFree(handle);
    BadBank(file, path);
}

// Reads one wanted entry of `size` bytes at the file position into a new
// handle, which it leaves locked at `*data` (`*bytes` of shape or frame
// data).
XHandle ReadBankEntry(FlightFile& file, const char* path, uint8_t kind, uint32_t size, uint8_t** data,
                      int32_t* bytes) {
    XHandle handle = 0;
    if (kind == TypePolygonModel) {
        if (size <= 2) BadBank(file, path);
        uint8_t dropped[2];
        ReadFileWithRetry(file, dropped, 1, sizeof dropped);
        *bytes = static_cast<int32_t>(size - 2);
        *data = AllocateLocked(file, *bytes, handle);
        ReadFileWithRetry(file, *data, 1, static_cast<size_t>(*bytes));
        // Nothing is drawn from a shape that breaks what the renderer
        // relies on: the bank is bad.
        if (!ValidateShape(*data, static_cast<size_t>(*bytes)).ok) BadEntry(file, path, handle);
        return handle;
    }
    if (size < 8) BadBank(file, path);
    uint8_t ab[8];
    ReadFileWithRetry(file, ab, 1, sizeof ab);
    const uint64_t total = uint64_t{LeU32(ab)} + uint64_t{LeU32(ab + 4)} * uint64_t(FlightDisplay.bytesPerPixel);
    if (total < size || total > uint64_t{INT32_MAX}) BadBank(file, path);
    *bytes = static_cast<int32_t>(total);
    *data = AllocateLocked(file, *bytes, handle);
    std::memcpy(*data, ab, sizeof ab);
    ReadFileWithRetry(file, *data + sizeof ab, 1, size - sizeof ab);
    RemapImageToPalette(handle);
    // Frames, headers, palette indexes and run data must lie inside the set.
    if (CheckBitmapSet(*data, *bytes) != nullptr) BadEntry(file, path, handle);
    return handle;
}

void LoadBank(uint8_t bank) {
    std::string path = Mode640() ? "RES640\\" : "RES320\\";
    path += kBankNames[bank];
    path += ".PQD";
    FlightFile file;
    OpenFileWithRetry(file, path.c_str(), "rb", 1);
    const int64_t length = FlightFileLength(file);
    uint8_t header[16];
    if (length < int64_t{sizeof header}) BadBank(file, path.c_str());
    ReadFileWithRetry(file, header, 1, sizeof header);
    const uint32_t directoryBytes = LeU32(header + 12);
    if (directoryBytes % 16 != 0 || int64_t{directoryBytes} > FlightGlobals.viewBufferBytes ||
        int64_t{sizeof header} + directoryBytes > length)
        BadBank(file, path.c_str());
    ReadFileWithRetry(file, FlightGlobals.buffers.workBuffer, 1, directoryBytes);

    const uint32_t entries = directoryBytes / 16;
    int64_t position = int64_t{sizeof header} + directoryBytes;  // of entry i's own header
    int64_t skip = 0;
    for (uint32_t i = 0; i < entries; ++i) {
        // The directory moves with the work buffer.
        const uint32_t size = LeU32(FlightGlobals.buffers.workBuffer + size_t{i} * 16 + 12);
        if (position + 16 + int64_t{size} > length) BadBank(file, path.c_str());
        position += 16 + int64_t{size};
        skip += 16;
        const uint8_t kind = EntryKind(bank, i);
        if (kind == 0) {
            skip += size;
            continue;
        }
        if (skip != 0) pc::fseek(file.stream, static_cast<long>(skip), SEEK_CUR);
        skip = 0;
        uint8_t* data = nullptr;
        int32_t bytes = 0;
        const XHandle handle = ReadBankEntry(file, path.c_str(), kind, size, &data, &bytes);
        for (uint16_t t = 0; t < ObjectTypeCount; ++t) {
            ObjectTypeRow& row = ObjectType[t];
            if (!TypeTakesEntry(row, bank, i)) continue;
            // A craft's state and turrets need more of its shape.
            if (kind == TypePolygonModel && row.craftType != NotCraft &&
                !ValidateCraftShape(data, static_cast<size_t>(bytes)).ok)
                BadEntry(file, path.c_str(), handle);
            row.shapeHandle = handle;
            if (kind == TypePolygonModel) ScanModelHardpoints(data, bytes, row.craftType, t);
        }
        XMemHdlUnlock(handle);
    }
    CloseFileChecked(file);
}

// ------------------------------------------------------------------ hardpoints

constexpr int32_t kShapeBase = 2;     // the header's first byte in the handle
constexpr int32_t kHeaderBytes = 32;  // from the shape base
constexpr int32_t kComponentBytes = 64;
constexpr int32_t kHardpointBytes = 16;
constexpr uint8_t kMostMounts = 16;

enum class WeaponClass : uint8_t { None, Laser, Warhead };

// The weapon class of hardpoint codes 0..33; other codes are nothing.
WeaponClass WeaponClassOf(uint8_t code) {
    if ((code >= 1 && code <= 6) || (code >= 9 && code <= 11)) return WeaponClass::Laser;
    if ((code >= 7 && code <= 8) || (code >= 12 && code <= 18)) return WeaponClass::Warhead;
    return WeaponClass::None;
}

struct Hardpoint {
    uint8_t code;
    int16_t x, y, z;  // halved
    uint8_t parameter;
    uint8_t component;
    uint16_t componentKind;
};

// Bounded little-endian reads of the model.
struct ModelBytes {
    const uint8_t* data;
    int32_t size;
    bool Has(int64_t at, int64_t n) const { return at >= 0 && n >= 0 && at + n <= size; }
    uint8_t U8(int64_t at) const { return data[at]; }
    uint16_t U16(int64_t at) const { return LeU16(data + at); }
    int16_t Half(int64_t at) const { return static_cast<int16_t>(static_cast<int16_t>(U16(at)) >> 1); }
};

// Every hardpoint that lies inside the model, in component order.
std::vector<Hardpoint> ReadHardpoints(const ModelBytes& m) {
    std::vector<Hardpoint> list;
    const int32_t count = m.U8(kShapeBase + 28);
    const int64_t first = int64_t{kShapeBase} + kHeaderBytes + 6 * int64_t{m.U8(kShapeBase + 29)};
    for (int32_t c = 0; c < count; ++c) {
        const int64_t record = first + int64_t{c} * kComponentBytes;
        if (!m.Has(record, kComponentBytes)) break;
        const uint16_t kind = m.U16(record);
        const int32_t points = m.U8(record + 43);
        const int64_t at = record + m.U16(record + 46);
        for (int32_t h = 0; h < points && m.Has(at + int64_t{h} * kHardpointBytes, kHardpointBytes); ++h) {
            const int64_t p = at + int64_t{h} * kHardpointBytes;
            list.push_back({m.U8(p), m.Half(p + 2), m.Half(p + 4), m.Half(p + 6), m.U8(p + 12),
                            static_cast<uint8_t>(c), kind});
        }
    }
    return list;
}

bool IsTurretComponent(uint16_t kind) { return kind == 4 || kind == 21; }

// The object type a weapon hardpoint code stands for (code = type + 120).
uint8_t WeaponTypeOf(uint8_t code) { return static_cast<uint8_t>(code + 136); }
uint8_t WeaponCodeOf(uint8_t type) { return static_cast<uint8_t>(type + 120); }

// The first pass: special points, and the weapon kinds a row leaves open.
void ScanSpecialPoints(const std::vector<Hardpoint>& points, CraftTypeRow& craft, uint8_t slotClass) {
    for (const Hardpoint& p : points) {
        switch (p.code) {
            case 25:
                craft.dockingPort[0] = p.x;
                craft.dockingPort[1] = p.y;
                craft.dockingPort[2] = p.z;
                continue;
            case 26:
                craft.exitDirection[0] = p.x;
                craft.exitDirection[1] = p.y;
                craft.exitDirection[2] = p.z;
                continue;
            case 27:
            case 28:
            case 29:
            case 30: {
                // Docking offsets 3, 2, 5 and 4 (counted from 1) take y;
                // offset 1 takes z.
                constexpr int kUpOffset[4] = {2, 1, 4, 3};
                craft.dockingOffsets[kUpOffset[p.code - 27]] = p.y;
                craft.dockingOffsets[0] = p.z;
                continue;
            }
            case 31:
                craft.viewpointUp = p.y;
                craft.viewpointForward = p.z;
                continue;
            default:
                break;
        }
        if (p.code > 33) continue;
        const uint8_t w = WeaponTypeOf(p.code);
        if (w == craft.laserKind[0] || w == craft.laserKind[1] || w == craft.warheadKind[0] ||
            w == craft.warheadKind[1])
            continue;
        const WeaponClass weaponClass = WeaponClassOf(p.code);
        if (weaponClass == WeaponClass::Laser) {
            const int g = craft.laserKind[0] == 0 ? 0 : craft.laserKind[1] == 0 ? 1 : -1;
            if (g < 0) continue;
            craft.laserKind[g] = w;
            if (IsTurretComponent(p.componentKind) || p.componentKind == 5 || slotClass == 4 || slotClass == 5) {
                craft.laserFireKind[g] = 2;
            } else {
                craft.laserFireKind[g] = (p.code == 5 || p.code == 16) ? 1 : 0;
            }
        } else if (weaponClass == WeaponClass::Warhead) {
            const int g = craft.warheadKind[0] == 0 ? 0 : craft.warheadKind[1] == 0 ? 1 : -1;
            if (g >= 0) craft.warheadKind[g] = w;
        }
    }
}

// The mounts of one weapon group: its hardpoints in order from mount m on.
// A laser mount on a turret component takes its kind byte from the next
// hardpoint of the group. The number of mounts taken.
uint8_t TakeMounts(const std::vector<Hardpoint>& points, CraftTypeRow& craft, uint8_t kind, bool laser, uint8_t& m) {
    const uint8_t code = WeaponCodeOf(kind);
    uint8_t taken = 0;
    int pending = -1;
    for (const Hardpoint& p : points) {
        if (m == kMostMounts) break;
        if (p.code != code) continue;
        if (pending >= 0) {
            craft.mounts[pending].muzzleVertex = p.parameter;
            pending = -1;
            continue;
        }
        CraftTypeMount& mount = craft.mounts[m];
        mount.side = p.x;
        mount.up = p.y;
        mount.forward = p.z;
        mount.component = p.component;
        if (laser) {
            mount.muzzleVertex = 0xFF;
            if (IsTurretComponent(p.componentKind)) pending = m;
        }
        ++m;
        ++taken;
    }
    return taken;
}

// The weapons fire mounts first..last (a warhead group also m + 1) and the
// laser groups' mounts count into the sixteen: a group whose range leaves
// them fires nothing.
void DropInvalidGroups(CraftTypeRow& craft) {
    uint32_t laserMounts = 0;
    for (int g = 0; g < 2; ++g) {
        if (craft.laserKind[g] == 0) continue;
        laserMounts += craft.laserMountCount[g];
        const uint8_t first = craft.firstLaserMount[g];
        const uint8_t last = craft.lastLaserMount[g];
        if (first <= last && last < kMostMounts && laserMounts <= kMostMounts) continue;
        craft.laserKind[g] = 0;
        craft.laserFireKind[g] = 0;
        laserMounts -= craft.laserMountCount[g];
    }
    for (int g = 0; g < 2; ++g) {
        const uint8_t first = craft.firstWarheadMount[g];
        const uint8_t last = craft.lastWarheadMount[g];
        if (craft.warheadKind[g] != 0 && !(first <= last && last < kMostMounts && first + 1 < kMostMounts))
            craft.warheadKind[g] = 0;
    }
}

void ScanMounts(const std::vector<Hardpoint>& points, CraftTypeRow& craft) {
    uint8_t m = 0;
    for (int g = 0; g < 2; ++g) {
        if (m == kMostMounts) {
            craft.laserKind[g] = 0;
            craft.laserFireKind[g] = 0;
            continue;
        }
        if (craft.laserKind[g] == 0) continue;
        const uint8_t first = m;
        const uint8_t taken = TakeMounts(points, craft, craft.laserKind[g], true, m);
        if (taken == 0) continue;
        craft.firstLaserMount[g] = first;
        craft.lastLaserMount[g] = static_cast<uint8_t>(m - 1);
        craft.laserMountCount[g] = taken;
    }
    for (int g = 0; g < 2; ++g) {
        if (m == kMostMounts) {
            craft.warheadKind[g] = 0;
            continue;
        }
        if (craft.warheadKind[g] == 0) continue;
        const uint8_t first = m;
        const uint8_t taken = TakeMounts(points, craft, craft.warheadKind[g], false, m);
        if (taken == 0) continue;
        craft.firstWarheadMount[g] = first;
        craft.lastWarheadMount[g] = static_cast<uint8_t>(m - 1);
        craft.warheadMountCount[g] = taken;
    }
    DropInvalidGroups(craft);
}

// ------------------------------------------------------------------ image lists

// Reads a file in chunks, a byte at a time.
struct ChunkedReader {
    FlightFile& file;
    uint8_t chunk[kReadChunk] = {};
    size_t filled = 0;
    size_t next = 0;
    bool ended = false;

    // The next byte, or -1 at the end of the file.
    int Next() {
        if (next == filled) {
            if (ended) return -1;
            filled = pc::fread(chunk, 1, sizeof chunk, file.stream);
            next = 0;
            if (filled < sizeof chunk) ended = true;
            if (filled == 0) return -1;
        }
        return chunk[next++];
    }
};

}  // namespace

// ------------------------------------------------------------------ handles

void LoadFlightResources() {
    FlightGlobalsBlock& g = FlightGlobals;
    FlightHandleSet& h = g.handles;
    g.viewBufferBytes = FlightScreen.width * FlightScreen.viewHeight * FlightDisplay.bytesPerPixel;

    h.strings = XMemHdlAlloc(kStringsHandleBytes, XMEM_TYPE_ANY);
    if (h.strings == 0) FatalFlightError(0);
    bool failed = false;
    auto allocate = [&failed](XHandle& handle, int32_t bytes) {
        handle = XMemHdlAlloc(bytes, XMEM_TYPE_ANY);
        if (handle == 0) failed = true;
    };
    // The span renderer's stores are written before they are read in every
    // frame: a megabyte of fill bytes would only cost time.
    auto allocateUnfilled = [&failed](XHandle& handle, int32_t bytes) {
        handle = XMemHdlAllocRaw(bytes, XMEM_TYPE_ANY);
        if (handle == 0) failed = true;
    };
    allocate(h.largeFont, kLargeFontHandleBytes);
    allocate(h.smallFont, kSmallFontHandleBytes);
    allocate(h.viewBuffer, g.viewBufferBytes);
    allocate(h.workBuffer, g.viewBufferBytes);
    allocateUnfilled(h.spanStoreA, kSpanStoreABytes);
    allocateUnfilled(h.spanStoreB, kSpanStoreBBytes);
    allocate(h.panelImages, kPanelImagesBytes);
    allocate(h.mapStore, kMapStoreBytes);
    allocate(h.spare, kSpareBytes);
    allocate(h.inputBuffer, kInputBufferBytes);
    allocate(h.messageLog, kMessageLogBytes);
    if (FlightMusicOn != 0) {
        ResetMusicStore();
        allocate(h.musicStore, kMusicStoreBytes);
    } else {
        g.buffers.musicStore = nullptr;
    }

    LoadStringsFile(1);
    if (failed) FatalFlightError(0);

    if (FlightMusicOn != 0) g.buffers.musicStore = LockBytes(h.musicStore);
    g.buffers.largeFont = LockBytes(h.largeFont);
    g.buffers.smallFont = LockBytes(h.smallFont);
    g.buffers.viewBuffer = LockBytes(h.viewBuffer);
    g.buffers.workBuffer = LockBytes(h.workBuffer);
    g.buffers.pilotFileBuffer = g.buffers.workBuffer;
    g.buffers.inputBuffer = LockBytes(h.inputBuffer);
    g.buffersLocked = 1;
    PointViewBuffers();
    // The span renderer locks its two stores for each frame itself.
    SampleStoreHandle = h.spanStoreA;
    EdgeStoreHandle = h.spanStoreB;

    const bool large = Mode640();
    g.largeFontBytes = ReadWholeFile(large ? "TINY64.FNT" : "TINY.FNT", g.buffers.largeFont, kLargeFontHandleBytes);
    g.smallFontBytes = ReadWholeFile(large ? "MICRO64.FNT" : "MICRO.FNT", g.buffers.smallFont, kSmallFontHandleBytes);
    PointFonts();
    SelectFlightFont(1);
    SetTextWindow(0, 0, static_cast<int16_t>(FlightScreen.width), static_cast<int16_t>(FlightScreen.viewHeight));

    SetTextColor(kLoadingTextColour);
    SetTextBackColor(0);
    SetTextShadowColor(0);
    FlightText.shadow = 0;
    LoadingLineRow(5);
    DrawFlightTextCentred(StringsFileText(kLoadingTextSlot));

    CockpitViewBanksLoaded = 0;
    if (FlightEffectsOn != 0 || FlightSpeechOn != 0) LoadFlightSoundBanks("RESOURCE\\SFXBLAST.PQD");
    LoadingLineRow(4);
    if (FlightMusicOn != 0) {
        if (LoadMusicStore("RESOURCE\\ADLIB.PQD") == 0) FatalFlightError(0);
        InitMusicDirector();
    }
}

void FreeFlightResources() {
    FlightGlobalsBlock& g = FlightGlobals;
    FlightHandleSet& h = g.handles;
    UnlockFlightBuffers();
    ReleaseCockpitMemory();
    if (h.musicStore != 0) {
        FreeIfSet(h.musicStore);
        if (FlightMusicOn != 0) FreeMusicStore();
    }
    FreeSoundSlots();

    SampleStoreHandle = 0;
    EdgeStoreHandle = 0;
    ResetStringsFile();
    for (CraftTypeRow& craft : CraftType) craft.displayName = nullptr;
    for (XHandle* handle : {&h.strings, &h.largeFont, &h.smallFont, &h.viewBuffer, &h.workBuffer, &h.spanStoreA,
                            &h.spanStoreB, &h.panelImages, &h.mapStore, &h.spare, &h.inputBuffer, &h.messageLog})
        FreeIfSet(*handle);
    g.largeFontBytes = 0;
    g.smallFontBytes = 0;
    PointFonts();


    // Types that share one resource share its handle: it is freed once.
    for (uint16_t t = 0; t < ObjectTypeCount; ++t) {
        const XHandle shape = ObjectType[t].shapeHandle;
        if (shape == 0) continue;
        bool earlier = false;
        for (uint16_t u = 0; u < t && !earlier; ++u) earlier = ObjectType[u].shapeHandle == shape;
        if (!earlier) XMemHdlFree(shape);
    }
    for (ObjectTypeRow& row : ObjectType) row.shapeHandle = 0;
    g = FlightGlobalsBlock{};
}

void UnlockFlightBuffers() {
    FlightGlobalsBlock& g = FlightGlobals;
    if (g.buffersLocked == 0) return;
    const FlightHandleSet& h = g.handles;
    if (FlightMusicOn != 0) UnlockIfSet(h.musicStore);
    for (XHandle handle : {h.strings, h.largeFont, h.smallFont, h.viewBuffer, h.workBuffer, h.inputBuffer})
        UnlockIfSet(handle);
    g.buffers = FlightBufferSet{};
    g.buffersLocked = 0;
    // Nothing may read the moved memory through an old address meanwhile.
    RebaseStringsFile(nullptr);
    PointViewBuffers();
}

void LockFlightBuffers() {
    FlightGlobalsBlock& g = FlightGlobals;
    if (g.buffersLocked != 0) return;
    const FlightHandleSet& h = g.handles;
    if (FlightMusicOn != 0) g.buffers.musicStore = LockBytes(h.musicStore);
    g.buffersLocked = 1;
    LoadStringsFile(0);
    g.buffers.largeFont = LockBytes(h.largeFont);
    g.buffers.smallFont = LockBytes(h.smallFont);
    PointFonts();
    g.buffers.viewBuffer = LockBytes(h.viewBuffer);
    g.buffers.workBuffer = LockBytes(h.workBuffer);
    g.buffers.pilotFileBuffer = g.buffers.workBuffer;
    g.buffers.inputBuffer = LockBytes(h.inputBuffer);
    PointViewBuffers();
}

// ------------------------------------------------------------------ string table

void LoadStringsFile(int16_t load) {
    FlightGlobalsBlock& g = FlightGlobals;
    g.buffers.strings = LockBytes(g.handles.strings);
    if (load != 0) {
        g.stringsBytes = ReadWholeFile("STRINGS.DAT", g.buffers.strings, kStringsHandleBytes);
        BindStringsFile(g.buffers.strings, g.stringsBytes, kStringsHandleBytes);
    } else {
        RebaseStringsFile(g.buffers.strings);
    }
    const char* names[CraftTypeCount];
    StringsFileTexts(kCraftNameSlot, CraftTypeCount, names);
    for (uint16_t c = 0; c < CraftTypeCount; ++c) CraftType[c].displayName = names[c];
}

// ------------------------------------------------------------------ models

int16_t LoadModelBanks() {
    if (FlightGlobals.buffers.workBuffer == nullptr) return 0;  // no flight resources loaded
    LoadingLineRow(3);
    for (ObjectTypeRow& row : ObjectType) row.shapeHandle = 0;
    for (uint8_t bank = 0; bank < 3; ++bank) LoadBank(bank);
    return 3;
}

void ScanModelHardpoints(const uint8_t* model, int32_t size, uint8_t craftType, uint16_t t) {
    ObjectTypeRow* row = GetObjectType(t);
    const ModelBytes m{model, size};
    if (row == nullptr || model == nullptr || !m.Has(0, kShapeBase + kHeaderBytes)) return;
    const uint16_t sizeWord = m.U16(kShapeBase + 10);
    const int8_t scale = static_cast<int8_t>(m.U8(kShapeBase + 30));
    uint32_t radius = sizeWord >> 1;
    if (scale > 0) radius <<= std::min<int>(scale, 16);
    if (scale < 0) radius >>= std::min<int>(-scale, 16);
    row->radius = static_cast<uint16_t>(radius);
    row->innerRadius = static_cast<uint16_t>(sizeWord >> 2);

    if (craftType == NotCraft) return;
    CraftTypeRow* craft = GetCraftType(craftType);
    if (craft == nullptr) return;
    int32_t extent[3] = {m.U16(kShapeBase + 4) >> 1, m.U16(kShapeBase + 6) >> 1, m.U16(kShapeBase + 8) >> 1};
    uint16_t halvings = 0;
    while (extent[0] > 640 || extent[1] > 640 || extent[2] > 640) {
        for (int32_t& e : extent) e >>= 1;
        ++halvings;
    }
    craft->modelScaleShift = static_cast<uint16_t>(halvings + scale);
    craft->halfExtent[0] = static_cast<int16_t>(extent[0]);
    craft->halfExtent[1] = static_cast<int16_t>(extent[2]);
    craft->halfExtent[2] = static_cast<int16_t>(extent[1]);
    if (craft->dockingOffsets[3] == 0) {
        craft->dockingOffsets[3] = m.Half(kShapeBase + 20);
        craft->dockingOffsets[4] = craft->dockingOffsets[3];
    }
    if (craft->dockingOffsets[1] == 0) {
        craft->dockingOffsets[1] = m.Half(kShapeBase + 26);
        craft->dockingOffsets[2] = craft->dockingOffsets[1];
    }
    const std::vector<Hardpoint> points = ReadHardpoints(m);
    ScanSpecialPoints(points, *craft, row->slotClass);
    ScanMounts(points, *craft);
}

// ------------------------------------------------------------------ files

int32_t ReadWholeFile(const char* name, uint8_t* destination, int32_t capacity) {
    SetFlightPath(name);
    FlightFile file;
    std::memcpy(file.name, FlightPathBuffer, kFlightPathSize);
    file.stream = pc::fopen(name, "rb");
    if (file.stream == nullptr) FatalFlightError(1);
    int32_t total = 0;
    uint8_t chunk[kReadChunk];
    for (;;) {
        // A whole chunk goes straight to the buffer where it has room.
        const bool room = capacity - total >= kReadChunk;
        const size_t got = pc::fread(room ? destination + total : chunk, 1, sizeof chunk, file.stream);
        if (got > static_cast<size_t>(capacity - total)) {
            // Larger than the buffer it is read into.
            CloseFileChecked(file);
            SetFlightPath(name);
            FatalFlightError(1);
        }
        if (!room) std::memcpy(destination + total, chunk, got);
        total += static_cast<int32_t>(got);
        if (got < sizeof chunk) break;
    }
    CloseFileChecked(file);
    return total;
}

void LoadImageList(const char* name, uint16_t first, uint16_t count, uint16_t skip) {
    FlightFile file;
    OpenFileWithRetry(file, name, "rb", 1);
    ChunkedReader reader{file};
    bool memoryFull = ImageWriteAddress == nullptr || ImageMemoryEnd == nullptr;
    uint32_t index = first;
    const uint32_t end = uint32_t{first} + count;
    for (uint32_t image = 0; index < end && index < kSharedImageCount; ++image) {
        const bool kept = image >= skip;
        uint8_t* start = ImageWriteAddress;
        uint8_t* at = start;
        int c = reader.Next();
        if (c < 0 && !kept) continue;  // nothing left to drop
        if (c < 0 || memoryFull) {
            // Past the end of the file, or no room: a one-byte image. The
            // rest of the image, if any, is read and dropped.
            while (c >= 0 && c != kImageEnd) c = reader.Next();
            if (kept) SharedImageTable[index++] = kEmptyImage;
            continue;
        }
        bool fits = true;
        for (; c >= 0 && c != kImageEnd; c = reader.Next()) {
            if (!kept) continue;
            if (at == ImageMemoryEnd) fits = false;
            if (fits) *at++ = static_cast<uint8_t>(c);
        }
        if (!kept) continue;
        if (at == ImageMemoryEnd) fits = false;
        if (!fits) {
            memoryFull = true;
            SharedImageTable[index++] = kEmptyImage;
            continue;
        }
        *at++ = kImageEnd;
        SharedImageTable[index++] = start;
        ImageWriteAddress = at;
    }
    CloseFileChecked(file);
}
