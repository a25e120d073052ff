/*
 * Builds, at compile time, the object-type and craft-type tables and the animation sequences that
 * object types point to. Sequences are fixed arrays filled by a small appender, and SequenceOf
 * maps an object type to its sequence and length. Each craft row combines a compact per-craft
 * table with handling shared by its role, and places its laser and warhead mounts by formulas on
 * the hull radius. Object-type rows for craft mirror that craft table; the rest come from runs of
 * types that share their columns, and model-bank entries are numbered in type order. The results
 * are fixed base tables; ObjectType and CraftType are writable copies that are read through
 * bounds-checked getters and restored by ResetTypeTables.
 */
#include "game/sim/types.h"

#include <cstddef>

namespace {

// ------------------------------------------------------------------ animation sequences
// Every sequence starts with the idle prefix (nothing, jump to 0); whoever
// creates an animated object starts it at cursor 2. Types 133 and 134 show
// one frame for their whole lifetime.

template <size_t N>
struct Sequence {
    // Value-initialised, so any slot past the last added entry reads 0.
    std::array<uint16_t, N> entries{};
    size_t length = 0;
    // Writes at the current length and advances it; since every sequence here is a constexpr
    // variable, writing past N stops compilation.
    constexpr void add(uint16_t e) { entries[length++] = e; }
    // Adds frames first..last inclusive, each repeated `repeat` times in a row; first > last adds
    // nothing.
    constexpr void frames(uint16_t type, uint16_t first, uint16_t last, int repeat = 1) {
        for (uint16_t f = first; f <= last; ++f)
            for (int k = 0; k < repeat; ++k) add(AnimationFrame(type, f));
    }
};

// Idle prefix, frames first..last of a type, then the closing entry.
template <size_t N>
constexpr std::array<uint16_t, N> PlayOnce(uint16_t type, uint16_t last, uint16_t closing) {
    // N must be last + 4 (two prefix entries, last + 1 frames, the closing entry) for the array to
    // be filled exactly, e.g. type 128 with last 9 gives 13.
    Sequence<N> s;
    s.add(AnimationNothing);
    s.add(AnimationJump(0));
    s.frames(type, 0, last);
    s.add(closing);
    return s.entries;
}

// Frames 0..6 and then 6..8, so frame 6 sits at entries 8 and 9 and is held for two steps; 2 + 7 +
// 3 + 1 = 13 entries, with AnimationEnd at entry 12.
constexpr std::array<uint16_t, 13> kSequence127 = [] {
    Sequence<13> s;
    s.add(AnimationNothing);
    s.add(AnimationJump(0));
    s.frames(127, 0, 6);
    s.frames(127, 6, 8);
    s.add(AnimationEnd);
    return s.entries;
}();
// Each N is last + 4, and AnimationEnd as the closing entry makes playback stop after the last
// frame.
constexpr auto kSequence128 = PlayOnce<13>(128, 9, AnimationEnd);
constexpr auto kSequence129 = PlayOnce<16>(129, 12, AnimationEnd);
constexpr auto kSequence130 = PlayOnce<15>(130, 11, AnimationEnd);
constexpr auto kSequence131 = PlayOnce<7>(131, 3, AnimationEnd);
constexpr auto kSequence132 = PlayOnce<8>(132, 4, AnimationEnd);
// These have no idle prefix: entry 0 is the only frame and entry 1 jumps back to it, so the
// sequence never ends.
constexpr std::array<uint16_t, 2> kSequence133 = {AnimationFrame(133, 0), AnimationJump(0)};
constexpr std::array<uint16_t, 2> kSequence134 = {AnimationFrame(134, 0), AnimationJump(0)};
// The type-135 frames play once, then the type-136 frames (from entry 12),
// each shown twice, loop.
constexpr std::array<uint16_t, 25> kSequence136 = [] {
    // Entries 2..11 are type-135 frames 0..9, entries 12..23 are type-136 frames 0..5 twice each,
    // and the jump at 24 returns to 12: 25 entries.
    Sequence<25> s;
    s.add(AnimationNothing);
    s.add(AnimationJump(0));
    s.frames(135, 0, 9);
    s.frames(136, 0, 5, 2);
    s.add(AnimationJump(12));
    return s.entries;
}();
// The beacon light (a static object) blinks from its first frame on.
constexpr std::array<uint16_t, 5> kSequence82 = {AnimationFrame(82, 0), AnimationFrame(82, 1), AnimationFrame(82, 2),
                                                 AnimationFrame(82, 3), AnimationJump(0)};
// Space dust loops from entry 2.
constexpr auto kSequence110 = PlayOnce<9>(110, 5, AnimationJump(2));
constexpr auto kSequence111 = PlayOnce<11>(111, 7, AnimationJump(2));
constexpr auto kSequence112 = PlayOnce<11>(112, 7, AnimationJump(2));
constexpr auto kSequence113 = PlayOnce<9>(113, 5, AnimationJump(2));

// Pins the loop target and the end positions, so changing a frame range without changing N or the
// jump target fails to compile.
static_assert(kSequence136[12] == AnimationFrame(136, 0) && kSequence136[24] == AnimationJump(12));
static_assert(kSequence127[9] == AnimationFrame(127, 6) && kSequence127[12] == AnimationEnd);

// A view into one of the static sequence arrays; it owns nothing.
struct SequenceRef {
    const uint16_t* entries;
    uint16_t length;
};

template <size_t N>
constexpr SequenceRef Ref(const std::array<uint16_t, N>& sequence) {
    // The length is the whole array size N, not the appender's count, so each N must match its
    // entries exactly or zero entries are counted.
    return {sequence.data(), static_cast<uint16_t>(N)};
}

// Only the listed types have a sequence; type 135 has none of its own, because its frames play
// inside type 136's sequence.
constexpr SequenceRef SequenceOf(uint16_t type) {
    switch (type) {
        case 82:
            return Ref(kSequence82);
        case 110:
            return Ref(kSequence110);
        case 111:
            return Ref(kSequence111);
        case 112:
            return Ref(kSequence112);
        case 113:
            return Ref(kSequence113);
        case 127:
            return Ref(kSequence127);
        case 128:
            return Ref(kSequence128);
        case 129:
            return Ref(kSequence129);
        case 130:
            return Ref(kSequence130);
        case 131:
            return Ref(kSequence131);
        case 132:
            return Ref(kSequence132);
        case 133:
            return Ref(kSequence133);
        case 134:
            return Ref(kSequence134);
        case 136:
            return Ref(kSequence136);
        default:
            // Every other type, every craft type included, gets a null pointer and length 0.
            return {nullptr, 0};
    }
}

// Only the pointer; MakeObjectTypes stores it in the row's animation field, null when the type has
// no sequence.
constexpr const uint16_t* AnimationOf(uint16_t type) { return SequenceOf(type).entries; }

// ------------------------------------------------------------------ the demo craft
// Craft type c is object type c + 1. Roles give the handling; each row gives
// size, worth, strength, speed and arms.

enum class Role : uint8_t { None, Fighter, Heavy, Shuttle, Freighter, Capital, Platform };

// Handling shared by every craft of a role; MakeCraftType copies it field by field into the craft
// row. Frac16 fields are given as raw values such as 0x2000.
struct RoleHandling {
    uint16_t acceleration;
    Frac16 deceleration;
    uint16_t headingRate;
    Frac16 bankCoupling;
    uint16_t rollRate;
    uint16_t pitchRate;
    uint16_t spinLimit;
    uint16_t shiftRate;
    uint8_t evasion;
    bool cockpitView;  // has a viewpoint offset
    bool turrets;      // its lasers are turret mounts
};

// Acceleration and the turn, roll and pitch rates fall from Fighter to Capital; Platform is zero
// apart from its spin limit and its turret mounts.
constexpr RoleHandling HandlingOf(Role role) {
    switch (role) {
        case Role::Fighter:
            return {150, 0x2000, 0x2000, 0x6000, 0x3000, 0x1000, 0x2000, 256, 3, true, false};
        case Role::Heavy:
            return {100, 0x1800, 0x1800, 0x5000, 0x2400, 0x0C00, 0x1800, 200, 4, true, false};
        case Role::Shuttle:
            return {60, 0x1000, 0x1000, 0x4000, 0x1800, 0x0800, 0x1000, 160, 2, true, false};
        case Role::Freighter:
            return {30, 0x0800, 0x0800, 0x2000, 0x0C00, 0x0400, 0x0800, 128, 1, false, false};
        case Role::Capital:
            return {15, 0x0400, 0x0400, 0x1000, 0x0600, 0x0200, 0x0400, 96, 0, false, true};
        case Role::Platform:
            return {0, 0, 0, 0, 0, 0, 0x0200, 0, 0, false, true};
        case Role::None:
            break;
    }
    // Role::None falls through to an all-zero handling.
    return {};
}

// One row per craft type: entry c is craft type c and object type c + 1. A shield of 0 also clears
// the shield flag, and laser and warhead values are object types (137 and above).
struct DemoCraft {
    const char* name;
    const char* model;
    Role role;
    uint16_t radius;
    uint8_t killPoints;
    uint16_t shield;
    uint16_t hullA;
    uint16_t hullB;
    uint16_t speed;
    bool hyperdrive;
    uint8_t laser;     // bolt object type of laser group 0, 0 = none
    uint8_t lasers;    // its mount count
    uint8_t warhead;   // object type of warhead group 0, 0 = none
    uint8_t warheads;  // its mount count
    uint8_t perMount;
    uint8_t warhead2;  // warhead group 1 (only craft type 11 has one)
    uint8_t warheads2;
    uint8_t perMount2;
};

// One-letter role aliases keep the table columns aligned.
constexpr Role F = Role::Fighter;
constexpr Role H = Role::Heavy;
constexpr Role S = Role::Shuttle;
constexpr Role R = Role::Freighter;
constexpr Role C = Role::Capital;
constexpr Role P = Role::Platform;

// Row for craft types with no craft; role None makes MakeCraftType return an empty row and gives
// the object type NotCraft. It fills craft types 30, 35 and 38 (object types 31, 36, 39).
constexpr DemoCraft kNoCraft = {"", "", Role::None, 0, 0, 0, 0, 0, 0, false, 0, 0, 0, 0, 0, 0, 0, 0};

// clang-format off
constexpr std::array<DemoCraft, CraftTypeCount> kDemoCraft = {{
    // name        model       role radius kill shield hullA  hullB  speed hyper laser n warhead n per
    {"Dart",      "DART",      F,  140,  15, 2500,  2100,   700, 225, true,  137, 4, 143, 2, 3, 0, 0, 0},
    {"Needle",    "NEEDLE",    F,  120,  12,    0,  1400,   500, 250, false, 139, 2,   0, 0, 0, 0, 0, 0},
    {"Arrow",     "ARROW",     F,  130,  14,    0,  1600,   600, 240, false, 139, 2,   0, 0, 0, 0, 0, 0},
    {"Lance",     "LANCE",     F,  150,  18, 1500,  2400,   800, 210, false, 139, 2, 144, 2, 4, 0, 0, 0},
    {"Spear",     "SPEAR",     F,  150,  20, 2000,  2600,   900, 230, true,  137, 4, 144, 2, 3, 0, 0, 0},
    {"Wisp",      "WISP",      F,  120,  16, 1200,  1800,   600, 260, true,  137, 2, 143, 2, 2, 0, 0, 0},
    {"Talon",     "TALON",     F,  160,  22, 2200,  2800,   900, 200, true,  137, 4, 148, 2, 2, 0, 0, 0},
    {"Kite",      "KITE",      F,  150,  18, 2500,  2100,   700, 230, true,  137, 4, 143, 2, 3, 0, 0, 0},
    {"Falcon",    "FALCON",    F,  170,  24, 3000,  2600,   900, 210, true,  141, 2, 144, 2, 4, 0, 0, 0},
    {"Gnat",      "GNAT",      F,  110,  10,    0,  1200,   400, 270, false, 139, 2,   0, 0, 0, 0, 0, 0},
    {"Midge",     "MIDGE",     F,  110,  10,    0,  1200,   400, 270, false, 139, 2,   0, 0, 0, 0, 0, 0},
    {"Raptor",    "RAPTOR",    F,  180,  30, 3500,  3200,  1100, 240, true,  137, 4, 143, 2, 4, 149, 2, 2},
    {"Hornet",    "HORNET",    F,  160,  20, 2000,  2400,   800, 235, true,  137, 4, 144, 2, 3, 0, 0, 0},
    {"Wasp",      "WASP",      F,  130,  14,    0,  1500,   500, 255, false, 139, 2,   0, 0, 0, 0, 0, 0},
    {"Viper",     "VIPER",     F,  140,  16, 1000,  1800,   600, 245, false, 139, 4,   0, 0, 0, 0, 0, 0},
    {"Osprey",    "OSPREY",    F,  170,  25, 3000,  2800,  1000, 220, true,  137, 4, 148, 2, 2, 0, 0, 0},
    {"Maul",      "MAUL",      H,  220,  30, 2000,  4000,  1500, 160, true,  137, 2, 143, 4, 4, 0, 0, 0},
    {"Anvil",     "ANVIL",     H,  240,  35,    0,  5000,  2000, 140, false, 139, 2, 144, 4, 6, 0, 0, 0},
    {"Hammer",    "HAMMER",    H,  240,  35, 2500,  5000,  2000, 150, true,  141, 2, 148, 4, 3, 0, 0, 0},
    {"Ram",       "RAM",       H,  220,  28, 1500,  4200,  1600, 170, false, 139, 2, 144, 2, 4, 0, 0, 0},
    {"Bison",     "BISON",     H,  260,  40, 3000,  6000,  2500, 130, true,  137, 2, 151, 2, 2, 0, 0, 0},
    {"Boar",      "BOAR",      H,  230,  32,    0,  4500,  1800, 150, false, 139, 2, 153, 2, 3, 0, 0, 0},
    {"Ox",        "OX",        H,  260,  38, 3000,  6000,  2400, 125, true,  141, 4, 152, 2, 2, 0, 0, 0},
    {"Ferry",     "FERRY",     S,  320,  20, 1000,  5000,  2000, 110, true,  137, 2,   0, 0, 0, 0, 0, 0},
    {"Skiff",     "SKIFF",     S,  300,  18,    0,  4000,  1600, 120, true,  139, 2,   0, 0, 0, 0, 0, 0},
    {"Barge",     "BARGE",     R,  900,  50, 2000, 12000,  6000,  60, true,  139, 2,   0, 0, 0, 0, 0, 0},
    {"Hauler",    "HAULER",    R, 1200,  60, 3000, 16000,  8000,  50, true,  137, 2,   0, 0, 0, 0, 0, 0},
    {"Tender",    "TENDER",    R, 1600,  80, 4000, 20000, 10000,  45, true,  145, 4,   0, 0, 0, 0, 0, 0},
    {"Drum",      "DRUM",      R,  400,  10,    0,  3000,  1500,   0, false,   0, 0,   0, 0, 0, 0, 0, 0},
    {"Crate",     "CRATE",     R,  350,  10,    0,  2500,  1200,   0, false,   0, 0,   0, 0, 0, 0, 0, 0},
    kNoCraft,
    {"Tug",       "TUG",       R,  500,  25, 1000,  6000,  3000,  80, true,  139, 2,   0, 0, 0, 0, 0, 0},
    {"Cutter",    "CUTTER",    R,  700,  40, 2000,  8000,  4000,  90, true,  137, 4,   0, 0, 0, 0, 0, 0},
    {"Bulk",      "BULK",      R, 2000,  90, 4000, 24000, 12000,  35, true,  145, 4,   0, 0, 0, 0, 0, 0},
    {"Pod",       "POD",       R,  300,   8,    0,  2000,  1000,   0, false,   0, 0,   0, 0, 0, 0, 0, 0},
    kNoCraft,
    {"Tanker",    "TANKER",    R, 1800,  70, 3000, 20000, 10000,  40, true,  145, 2,   0, 0, 0, 0, 0, 0},
    {"Lighter",   "LIGHTER",   R,  600,  30, 1000,  7000,  3500,  70, true,  139, 2,   0, 0, 0, 0, 0, 0},
    kNoCraft,
    {"Coaster",   "COASTER",   R, 1000,  45, 2000, 12000,  6000,  55, true,  137, 2,   0, 0, 0, 0, 0, 0},
    {"Liner",     "LINER",     R, 2200, 100, 5000, 26000, 13000,  50, true,  145, 4,   0, 0, 0, 0, 0, 0},
    {"Corvette",  "CORVETTE",  C, 2400, 150, 8000, 30000, 15000,  70, true,  145, 6, 154, 2, 4, 0, 0, 0},
    {"Frigate",   "FRIGATE",   C, 3000, 180, 10000, 36000, 18000, 60, true,  146, 8, 151, 2, 4, 0, 0, 0},
    {"Cruiser",   "CRUISER",   C, 4000, 220, 15000, 48000, 24000, 50, true,  146, 10, 151, 2, 6, 0, 0, 0},
    {"Carrier",   "CARRIER",   C, 4500, 240, 15000, 52000, 26000, 40, true,  145, 6, 149, 2, 4, 0, 0, 0},
    {"Monitor",   "MONITOR",   C, 3200, 200, 12000, 40000, 20000, 45, true,  147, 8, 154, 2, 4, 0, 0, 0},
    {"Bastion",   "BASTION",   C, 5000, 250, 20000, 60000, 30000, 30, true,  146, 12, 151, 2, 6, 0, 0, 0},
    {"Citadel",   "CITADEL",   C, 5500, 255, 22000, 62000, 31000, 25, true,  147, 12, 151, 2, 6, 0, 0, 0},
    {"Warden",    "WARDEN",    C, 2800, 180, 9000, 34000, 17000,  65, true,  145, 6, 154, 2, 4, 0, 0, 0},
    {"Sentinel",  "SENTINEL",  C, 3000, 180, 10000, 36000, 18000, 55, true,  146, 8,   0, 0, 0, 0, 0, 0},
    {"Anchor",    "ANCHOR",    C, 3500, 200, 14000, 44000, 22000, 40, true,  147, 8,   0, 0, 0, 0, 0, 0},
    {"Titan",     "TITAN",     C, 6000, 255, 25000, 64000, 32000, 20, true,  146, 14, 151, 2, 8, 0, 0, 0},
    {"Colossus",  "COLOSSUS",  C, 7000, 255, 30000, 65000, 32500, 15, true,  147, 14, 151, 2, 8, 0, 0, 0},
    {"Behemoth",  "BEHEMOTH",  C, 6500, 255, 28000, 64000, 32000, 15, true,  146, 14,  0, 0, 0, 0, 0, 0},
    {"Hulk",      "HULK",      R, 1500,  60, 2000, 18000,  9000,  30, true,    0, 0,   0, 0, 0, 0, 0, 0},
    {"Depot",     "DEPOT",     R, 2500,  80, 3000, 28000, 14000,   0, false, 145, 4,   0, 0, 0, 0, 0, 0},
    {"Bin",       "BIN",       R,  350,   5,    0,  2000,  1000,   0, false,   0, 0,   0, 0, 0, 0, 0, 0},
    {"Vault",     "VAULT",     R,  450,  15,    0,  4000,  2000,   0, false,   0, 0,   0, 0, 0, 0, 0, 0},
    {"Dray",      "DRAY",      R,  800,  35, 1000,  9000,  4500,  60, true,  139, 2,   0, 0, 0, 0, 0, 0},
    {"Outpost",   "OUTPOST",   P, 2500, 130, 5000, 10000,  6000,   0, false, 146, 6,   0, 0, 0, 0, 0, 0},
    {"Relay",     "RELAY",     P, 2000, 130, 5000, 10000,  6000,   0, false, 146, 6,   0, 0, 0, 0, 0, 0},
    {"Array",     "ARRAY",     P, 3000, 130, 5000, 10000,  6000,   0, false, 146, 8,   0, 0, 0, 0, 0, 0},
    {"Beacon",    "BEACON",    P, 2200, 130, 5000, 10000,  6000,   0, false, 147, 6,   0, 0, 0, 0, 0, 0},
    {"Spire",     "SPIRE",     P, 2800, 130, 5000, 10000,  6000,   0, false, 147, 8,   0, 0, 0, 0, 0, 0},
    {"Hub",       "HUB",       P, 3500, 130, 5000, 10000,  6000,   0, false, 146, 8,   0, 0, 0, 0, 0, 0},
    {"Ring",      "RING",      P, 4000, 130, 5000, 10000,  6000,   0, false, 146, 8,   0, 0, 0, 0, 0, 0},
    {"Dock",      "DOCK",      P, 3800, 130, 5000, 10000,  6000,   0, false, 145, 6,   0, 0, 0, 0, 0, 0},
    {"Forge",     "FORGE",     P, 3200, 130, 5000, 10000,  6000,   0, false, 147, 6,   0, 0, 0, 0, 0, 0},
    {"Keep",      "KEEP",      P, 4200, 130, 5000, 10000,  6000,   0, false, 146, 8,   0, 0, 0, 0, 0, 0},
}};
// clang-format on

template <size_t N>
constexpr void CopyName(char (&out)[N], const char* name) {
    // Copies at most N - 1 characters and stops at the name's terminator; the rest of `out` must
    // already be zero (the row is value-initialised), so the result always ends in 0 and a longer
    // name is cut.
    for (size_t i = 0; i + 1 < N && name[i] != '\0'; ++i) out[i] = name[i];
}

// Narrows an int to the int16_t used by mount coordinates and viewpoint offsets.
constexpr int16_t Signed(int v) { return static_cast<int16_t>(v); }

// Laser mounts in pairs from the nose back, alternating sides.
constexpr CraftTypeMount LaserMount(int radius, int k) {
    // For radius 140: pair 0 is at x ∓70, y 0, z 70; pair 1 moves in by 140/16 = 8 to x ∓62, rises
    // by 140/8 = 17 and moves back to z 53.
    const int pair = k / 2;
    const int side = radius / 2 - pair * (radius / 16);
    return {Signed(k % 2 == 0 ? -side : side), Signed((pair % 2) * (radius / 8)),
            Signed(radius / 2 - pair * (radius / 8)), 0xFF, 0};
}

// Warhead mounts under the hull, alternating sides.
constexpr CraftTypeMount WarheadMount(int radius, int k) {
    // Each further pair moves out by radius/8; for the Raptor (radius 180), mounts 0 and 1 are at
    // x ∓45, y −22, z 45.
    const int side = radius / 4 + (k / 2) * (radius / 8);
    return {Signed(k % 2 == 0 ? -side : side), Signed(-(radius / 8)), Signed(radius / 4), 0xFF, 0};
}

// 2 for every turret role and for bolt types 145..147 on any craft (e.g. the Tender, a freighter
// with 145), 1 for bolt type 141, otherwise 0.
constexpr uint8_t FireKindOf(const RoleHandling& handling, uint8_t laser) {
    if (handling.turrets || (laser >= 145 && laser <= 147)) return 2;
    return laser == 141 ? 1 : 0;
}

// Turns one DemoCraft row into a full craft-type row, taking the rest from the role's handling.
constexpr CraftTypeRow MakeCraftType(const DemoCraft& d) {
    CraftTypeRow row{};
    // Craft types with no craft keep the all-zero row: no name, no mounts, no handling.
    if (d.role == Role::None) return row;
    const RoleHandling h = HandlingOf(d.role);
    CopyName(row.shortName, d.name);
    CopyName(row.modelName, d.model);
    row.killPoints = d.killPoints;
    row.hyperdriveFlag = d.hyperdrive ? 1 : 0;
    row.shieldFlag = d.shield != 0 ? 1 : 0;
    row.shieldStrength = d.shield;
    row.evasion = h.evasion;
    row.hullStrengthA = d.hullA;
    row.hullStrengthB = d.hullB;
    row.maxSpeed = d.speed;
    row.acceleration = h.acceleration;
    row.deceleration = h.deceleration;
    row.headingRate = h.headingRate;
    row.bankCoupling = h.bankCoupling;
    row.rollRate = h.rollRate;
    row.pitchRate = h.pitchRate;
    row.spinLimit = h.spinLimit;
    row.shiftRate = h.shiftRate;
    // m is the next free mount index; lasers take the first mounts, then warhead group 0, then
    // group 1. The Dart has lasers 0..3 and warheads 4..5, as the static_asserts below check.
    uint8_t m = 0;
    if (d.laser != 0) {
        row.laserKind[0] = d.laser;
        row.firstLaserMount[0] = m;
        row.lastLaserMount[0] = static_cast<uint8_t>(m + d.lasers - 1);
        row.laserMountCount[0] = d.lasers;
        row.laserFireKind[0] = FireKindOf(h, d.laser);
        // Turret mounts are carried by the model's turret parts, which
        // follow its hull in mount order.
        for (int k = 0; k < d.lasers; ++k) {
            row.mounts[m] = LaserMount(d.radius, k);
            // With turret fire, laser k is carried by component k + 1; other fire kinds keep the 0
            // that LaserMount sets.
            if (row.laserFireKind[0] == 2) row.mounts[m].component = static_cast<uint8_t>(1 + k);
            ++m;
        }
    }
    // Both warhead groups as kind, mount count and warheads per mount, so one loop handles them; a
    // group whose kind is 0 is skipped.
    const uint8_t warheads[2][3] = {{d.warhead, d.warheads, d.perMount}, {d.warhead2, d.warheads2, d.perMount2}};
    for (int g = 0; g < 2; ++g) {
        if (warheads[g][0] == 0) continue;
        row.warheadKind[g] = warheads[g][0];
        row.firstWarheadMount[g] = m;
        row.lastWarheadMount[g] = static_cast<uint8_t>(m + warheads[g][1] - 1);
        row.warheadMountCount[g] = warheads[g][1];
        row.warheadsPerMount[g] = warheads[g][2];
        // Passing k + 2g places group 1 beyond group 0: for the Raptor, group 1 gets k = 2, 3 and
        // x ∓(45 + 22) = ∓67.
        for (int k = 0; k < warheads[g][1]; ++k) row.mounts[m++] = WarheadMount(d.radius, k + 2 * g);
    }
    // Only Fighter, Heavy and Shuttle set cockpitView; the Dart (radius 140) gets forward 35 and
    // up 8. Other roles keep offsets of 0.
    if (h.cockpitView) {
        row.viewpointForward = Signed(d.radius / 4);
        row.viewpointUp = Signed(d.radius / 16);
    }
    return row;
}

// Row c comes from kDemoCraft[c], so both tables share the same order.
constexpr std::array<CraftTypeRow, CraftTypeCount> MakeCraftTypes() {
    std::array<CraftTypeRow, CraftTypeCount> rows{};
    for (size_t c = 0; c < CraftTypeCount; ++c) rows[c] = MakeCraftType(kDemoCraft[c]);
    return rows;
}

// ------------------------------------------------------------------ object types

// One run of object types that share their columns.
struct TypeRun {
    // An inclusive range of object types; every column is copied to each type in it, and bank is
    // used only when useByte has UseModelBank.
    uint8_t first;
    uint8_t last;
    uint8_t useByte;
    uint8_t flags;
    uint8_t category;
    uint8_t slotClass;
    uint16_t radius;
    uint8_t kindBits;
    uint8_t bank;
};

// kBanked marks a type as in use and in a model bank; the others are short aliases for the table's
// flag column.
constexpr uint8_t kBanked = UseInUse | UseModelBank;
constexpr uint8_t kModel = TypePolygonModel;
constexpr uint8_t kFrames = TypeBitmapFrames;
constexpr uint8_t kAlways = TypeAlwaysLoaded;

// The object types that are not craft, in type order.
// clang-format off
constexpr TypeRun kOtherTypes[] = {
    // first last use      flags                           cat class radius kind  bank
    { 70,  71, kBanked,  kModel,                            2,  9,   400, 0x83, BankObjects},  // buoys, relays
    { 72,  74, 0,        0,                                 2,  9,   400, 0x83, 0},
    { 75,  77, kBanked,  kModel,                            1,  8,   120, 0x83, BankObjects},  // mines
    { 78,  79, 0,        0,                                 1,  8,   120, 0x83, 0},
    { 80,  81, kBanked,  kModel,                            2,  9,   600, 0x83, BankObjects},  // satellites
    { 82,  82, kBanked,  kFrames,                           2,  9,   600, 0x83, BankFrames},   // beacon light
    { 83,  84, kBanked,  kModel,                            2,  9,   500, 0x83, BankObjects},  // beacons
    { 85,  85, 0,        0,                                 3, 11,     0, 0x83, 0},
    { 86,  86, kBanked,  kModel,                            3, 10,   800, 0x80, BankObjects},  // rock
    { 87,  87, kBanked,  kFrames,                           3, 12,  6000, 0x20, BankFrames},   // planet, 8 variants
    { 88,  88, UseInUse, 0,                                 3, 14,     0, 0x40, 0},
    { 89,  89, UseInUse, 0,                                 3, 11,    50, 0x40, 0},            // debris
    { 90,  97, 0,        0,                                 3, 11,     0, 0x00, 0},
    { 98,  99, kBanked,  kModel | kAlways | TypeTrainingOnly, 6, 14, 1600, 0x43, BankObjects},  // training gates (above 1400: contacts test their faces)
    {100, 105, kBanked,  kModel,                            3, 10,   700, 0x80, BankObjects},  // asteroids
    {106, 109, 0,        0,                                 3, 10,     0, 0x80, 0},
    {110, 113, kBanked,  kFrames | kAlways,                 3, 11,    24, 0x80, BankFrames},   // space dust
    {114, 126, kBanked,  kFrames,                           4, 12,  6000, 0x20, BankFrames},   // backdrop objects
    {127, 136, kBanked,  kFrames | kAlways,                 5, 13,   600, 0x40, BankFrames},   // explosions
    {137, 142, UseInUse, 0,                                 1,  7,    40, 0x40, 0},            // built-in bolts
    {143, 144, UseInUse, 0,                                 1,  7,    80, 0x43, 0},            // built-in warheads
    {145, 147, UseInUse, 0,                                 1,  7,    40, 0x40, 0},            // turret bolts
    {148, 149, UseInUse, 0,                                 1,  7,    80, 0x43, 0},
    {150, 150, kBanked,  kModel | kAlways,                  1,  7,   200, 0x43, BankObjects},  // model warhead
    {151, 154, UseInUse, 0,                                 1,  7,    80, 0x43, 0},
    {155, 160, 0,        0,                                 1,  7,     0, 0x00, 0},
};
// clang-format on

// Explosion sizes by type, 127..136.
constexpr uint16_t kExplosionRadius[10] = {400, 600, 300, 900, 150, 200, 1500, 1500, 800, 300};

// Takes an object type, not a craft type. The ranges follow the role groups of kDemoCraft: types
// 1..16 (fighters) give 0, 17..23 (heavy) 1, 24..25 (shuttles) 2, 42..54 (capital ships) 4, 60 and
// above (platforms) 5, and the freighters in between 3.
constexpr uint8_t CraftSlotClass(int type) {
    if (type <= 16) return 0;
    if (type <= 23) return 1;
    if (type <= 25) return 2;
    if (type >= 42 && type <= 54) return 4;
    if (type >= 60) return 5;
    return 3;
}

// Rows start value-initialised, so row 0, which neither loop reaches, and any field a loop leaves
// unset stay zero.
constexpr std::array<ObjectTypeRow, ObjectTypeCount> MakeObjectTypes() {
    std::array<ObjectTypeRow, ObjectTypeCount> rows{};
    // One running entry counter per bank; entries are handed out in type order, and craft are
    // numbered before the other types.
    uint8_t nextEntry[3] = {0, 0, 0};
    for (int t = 1; t <= CraftTypeCount; ++t) {
        ObjectTypeRow& row = rows[static_cast<size_t>(t)];
        const DemoCraft& craft = kDemoCraft[static_cast<size_t>(t - 1)];
        const bool withoutCraftType = craft.role == Role::None;  // 31, 36, 39
        // Types not in use (no craft, or types 10, 11 and 54) still get their radius, slot class
        // and craft link, but no use byte, flags or bank entry.
        const bool notInUse = withoutCraftType || t == 10 || t == 11 || t == 54;
        row.category = 0;
        row.slotClass = CraftSlotClass(t);
        row.radius = craft.radius;
        row.innerRadius = static_cast<uint16_t>(craft.radius / 2);
        row.kindBits = 0x43;
        // Object type t links to craft type t − 1, e.g. type 12 to craft type 11.
        row.craftType = withoutCraftType ? NotCraft : static_cast<uint8_t>(t - 1);
        if (notInUse) continue;
        row.useByte = kBanked;
        row.flags = kModel;
        row.modelBank = BankCraft;
        row.bankEntry = nextEntry[BankCraft]++;
    }
    for (const TypeRun& run : kOtherTypes) {
        for (int t = run.first; t <= run.last; ++t) {
            ObjectTypeRow& row = rows[static_cast<size_t>(t)];
            row.useByte = run.useByte;
            row.flags = run.flags;
            row.category = run.category;
            row.slotClass = run.slotClass;
            // Explosions take their radius from kExplosionRadius instead of the run's 600; e.g.
            // type 133 gets 1500.
            row.radius = (t >= 127 && t <= 136) ? kExplosionRadius[t - 127] : run.radius;
            row.innerRadius = static_cast<uint16_t>(row.radius / 2);
            row.animation = AnimationOf(static_cast<uint16_t>(t));
            row.kindBits = run.kindBits;
            // Types outside a model bank keep bank and entry 0 and do not advance any counter.
            if ((run.useByte & UseModelBank) == 0) continue;
            row.modelBank = run.bank;
            // Each type takes the bank's next entry; if the planet takes entry e, the next type in
            // its bank takes e + PlanetColourVariants.
            row.bankEntry = nextEntry[run.bank];
            // The planet's colour variants take the entries from its own on.
            nextEntry[run.bank] =
                static_cast<uint8_t>(nextEntry[run.bank] + (t == PlanetObjectType ? PlanetColourVariants : 1));
        }
    }
    return rows;
}

// Both tables are computed during compilation; nothing is built at run time.
constexpr std::array<ObjectTypeRow, ObjectTypeCount> kBaseObjectTypes = MakeObjectTypes();
constexpr std::array<CraftTypeRow, CraftTypeCount> kBaseCraftTypes = MakeCraftTypes();

// Checks the Dart row against its kDemoCraft values and the mount layout computed above.
static_assert(kBaseCraftTypes[0].killPoints == 15 && kBaseCraftTypes[0].shieldStrength == 2500);
static_assert(kBaseCraftTypes[0].laserKind[0] == 137 && kBaseCraftTypes[0].lastLaserMount[0] == 3);
static_assert(kBaseCraftTypes[0].warheadKind[0] == 143 && kBaseCraftTypes[0].firstWarheadMount[0] == 4 &&
              kBaseCraftTypes[0].lastWarheadMount[0] == 5 && kBaseCraftTypes[0].warheadsPerMount[0] == 3);
// Object type 12 maps to craft type 11, and type 31, whose row is kNoCraft, has no craft.
static_assert(kBaseObjectTypes[12].craftType == 11 && kBaseObjectTypes[31].craftType == NotCraft);

}  // namespace

// The writable tables the rest of the program reads; they start as copies of the base tables.
std::array<ObjectTypeRow, ObjectTypeCount> ObjectType = kBaseObjectTypes;
std::array<CraftTypeRow, CraftTypeCount> CraftType = kBaseCraftTypes;

// Returns null for an out-of-range type; the pointer is into the writable table, so writes through
// it persist until ResetTypeTables.
ObjectTypeRow* GetObjectType(uint16_t objectType) {
    return objectType < ObjectTypeCount ? &ObjectType[objectType] : nullptr;
}

CraftTypeRow* GetCraftType(uint16_t craftType) { return craftType < CraftTypeCount ? &CraftType[craftType] : nullptr; }

// Read-only access to the compiled values, unaffected by changes to ObjectType and CraftType.
const ObjectTypeRow* GetBaseObjectType(uint16_t objectType) {
    return objectType < ObjectTypeCount ? &kBaseObjectTypes[objectType] : nullptr;
}

const CraftTypeRow* GetBaseCraftType(uint16_t craftType) {
    return craftType < CraftTypeCount ? &kBaseCraftTypes[craftType] : nullptr;
}

// The entry count including the idle prefix, e.g. 25 for type 136 and 2 for type 133; 0 for types
// without a sequence.
uint16_t AnimationLength(uint16_t objectType) { return SequenceOf(objectType).length; }

// Copies the base tables back over the writable ones, dropping all changes; pointers from the
// getters stay valid because the arrays themselves do not move.
void ResetTypeTables() {
    ObjectType = kBaseObjectTypes;
    CraftType = kBaseCraftTypes;
}
