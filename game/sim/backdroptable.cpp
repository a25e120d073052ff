/*
 * Builds and fills the sky's backdrop table. BuildBackdropTable draws 22 random images from
 * GetRandom. PlaceBackdropObjects then writes the mission's backdrop flight groups over the front
 * of their faces' sections, so it must run after the build. Section sizes are kept in stored order
 * and reached through BackdropFaceSize; BackdropFaceFirst sums the sizes of the faces before a
 * face. One field layout serves both WriteRecord and ReadRecord, and it is checked against
 * BackdropTableSize when the program is compiled.
 */
#include "game/sim/backdroptable.h"

#include <algorithm>
#include <iterator>

#include "game/render/random.h"
#include "game/sim/mission.h"
#include "game/sim/recordio.h"
#include "game/sim/types.h"

BackdropTableRecord BackdropTable;

namespace {

// Where each face's size is stored.
constexpr uint16_t kStoredIndexOfFace[BackdropFaceCount] = {0, 1, 4, 5, 2, 3};
// By face these are 4, 4, 4, 4, 3, 3, because faces 4 and 5 sit at stored places 2 and 3. The
// faces then start at entries 0, 4, 8, 12, 16 and 19, and the 22 built entries fill them exactly.
constexpr uint16_t kBuiltSectionSizes[BackdropFaceCount] = {4, 4, 3, 3, 4, 4};  // stored order

// The stored order is the 64 cells, then the 64 types, then the six 16-bit sizes, 140 bytes in
// all; the static_assert below stops the build if this layout and BackdropTableSize disagree.
template <class V, class R>
constexpr void Layout(V& v, R& t) {
    v.field(t.cell);
    v.field(t.objectType);
    v.field(t.sectionSizes);
}
constexpr auto kLayout = [](auto& v, auto& record) { Layout(v, record); };
static_assert(StoredSizeOf<BackdropTableRecord>(kLayout) == BackdropTableSize);

// A cell coordinate 0, 2, 4, 6 or 8: the even values of a draw's bits 1..3,
// drawn again until one is at most 8.
uint8_t DrawCoordinate() {
    // A rejection draw: bits 1..3 give 0..14 in steps of 2, and 10, 12 and 14 are drawn again.
    // Each accepted value is equally likely, and the number of GetRandom calls varies.
    for (;;) {
        const uint16_t r = GetRandom();
        const uint8_t a = static_cast<uint8_t>(r & 0x0E);
        if (a <= 8) return a;
    }
}

}  // namespace

const uint8_t PlanetColourTables[8][16] = {
    {80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95},
    {96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111},
    {112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127},
    {128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143},
    {144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159},
    {160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175},
    {176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191},
    {192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207},
};

uint16_t BackdropFaceSize(uint16_t face) {
    // The size is read through kStoredIndexOfFace, so face 2, for example, reads stored place 4.
    return face < BackdropFaceCount ? BackdropTable.sectionSizes[kStoredIndexOfFace[face]] : 0;
}

uint16_t BackdropFaceFirst(uint16_t face) {
    uint32_t first = 0;
    // Sums the sizes of the faces before `face`, so a face past 5 gets the sum of all six. With
    // the built sizes, face 5 starts at 4+4+4+4+3 = 19.
    for (uint16_t f = 0; f < face && f < BackdropFaceCount; ++f) first += BackdropFaceSize(f);
    return static_cast<uint16_t>(std::min<uint32_t>(first, 0xFFFF));
}

void BuildBackdropTable() {
    BackdropTableRecord& t = BackdropTable;
    std::copy(std::begin(kBuiltSectionSizes), std::end(kBuiltSectionSizes), t.sectionSizes);
    for (uint16_t e = 0; e < BackdropBuiltEntries; ++e) {
        // All cells are drawn before any type, and within a cell a is drawn before b; the table a
        // seed produces depends on this order of GetRandom calls.
        const uint8_t a = DrawCoordinate();
        const uint8_t b = DrawCoordinate();
        // Example: a = 6 and b = 0 give low nibble 10 (sign bit set, magnitude 2, so -2) and high
        // nibble 4 (+4), which is cell 0x4A.
        t.cell[e] = static_cast<uint8_t>(((b + 4) << 4) | (a + 4));
    }
    for (uint16_t e = 0; e < BackdropBuiltEntries; ++e) {
        const uint16_t r = GetRandom();
        // k = 0..11 gives 117 plus k/3, so 117..120 with three values each (0..2 take the first
        // branch and also give 117). k = 12..31, 20 of the 32 values, give 125 or 126 by bit 0.
        const uint16_t k = r & 0x1F;
        if (k < 3) {
            t.objectType[e] = 117;
        } else if (k <= 11) {
            t.objectType[e] = static_cast<uint8_t>(117 + k / 3);
        } else {
            t.objectType[e] = static_cast<uint8_t>(125 + (r & 1));
        }
    }
    // Whatever the table held before, nothing remains past the 22 built entries.
    std::fill(std::begin(t.cell) + BackdropBuiltEntries, std::end(t.cell), uint8_t{0});
    std::fill(std::begin(t.objectType) + BackdropBuiltEntries, std::end(t.objectType), uint8_t{0});
}

void PlaceBackdropObjects() {
    uint16_t placed[BackdropFaceCount] = {};
    const ObjectTypeRow* planet = GetObjectType(PlanetObjectType);
    for (uint16_t g = 0; g < FlightGroupCount(); ++g) {
        const FlightGroup* group = GetFlightGroup(g);
        if (group == nullptr || group->craftCode == 0) continue;
        uint8_t type = FlightGroupObjectType(g);
        const ObjectTypeRow* row = GetObjectType(type);
        if (row == nullptr || (row->kindBits & KindBackdrop) == 0) continue;
        // Planet groups take a spare type: 114, then 115, while each is still unneeded. Marking
        // the type needed below makes the next planet take the other one. From the third planet
        // on, all use 116, whose row keeps the last planet's variant.
        if (type == PlanetObjectType) {
            type = 116;
            for (const uint8_t free : {uint8_t{114}, uint8_t{115}}) {
                if ((GetObjectType(free)->flags & TypeNeeded) == 0) {
                    type = free;
                    break;
                }
            }
            // A variant outside 0..7 keeps the type's own entry and colours.
            const int8_t variant = group->statusCode;
            if (variant >= 0 && variant < int8_t{PlanetColourVariants} && planet != nullptr) {
                ObjectTypeRow& variantRow = *GetObjectType(type);
                variantRow.bankEntry = static_cast<uint8_t>(planet->bankEntry + variant);
                variantRow.colourTable = PlanetColourTables[variant];
            }
        }
        GetObjectType(type)->flags |= TypeNeeded;
        int16_t x = 0, y = 0, z = 0;
        GetFlightGroupWaypoint(g, 0, x, y, z);
        // z is cast to unsigned, so a negative z becomes large and lands on face 5, as does any z
        // above 5.
        const uint16_t face = std::min<uint16_t>(static_cast<uint16_t>(z), 5);
        // Example: x = 3 and y = -2 give low nibble 3 and high nibble 2, which is cell 0x23; only
        // the low four bits of each survive.
        const uint8_t cell = static_cast<uint8_t>(((-y) & 0x0F) << 4 | (x & 0x0F));
        // A face takes no more than its section holds: as written a fifth
        // object on face 0 would take face 1's first entry.
        if (placed[face] >= BackdropFaceSize(face)) continue;
        // placed starts at 0, so a group's object overwrites the random images at the front of its
        // face's section rather than following them.
        const uint16_t entry = static_cast<uint16_t>(BackdropFaceFirst(face) + placed[face]);
        // Keeps the write inside the 64 entries even when the stored sizes reach past them.
        if (entry >= BackdropEntryCount) continue;
        BackdropTable.objectType[entry] = type;
        BackdropTable.cell[entry] = cell;
        ++placed[face];
    }
}

bool Validate(const BackdropTableRecord& table) {
    uint32_t total = 0;
    for (const uint16_t size : table.sectionSizes) total += size;
    if (total > BackdropEntryCount) return false;
    // Only entries inside the sections are checked, so the zeroed entries after them pass.
    for (uint32_t e = 0; e < total; ++e) {
        if (table.objectType[e] < BackdropFirstType || table.objectType[e] > BackdropLastType) return false;
    }
    return true;
}

bool WriteRecord(const BackdropTableRecord& table, uint8_t* out, size_t size) {
    return WriteLaidOut(table, out, size, kLayout);
}

bool ReadRecord(const uint8_t* in, size_t size, BackdropTableRecord& table) {
    return ReadLaidOut(in, size, table, kLayout);
}

void ResetBackdropTable() { BackdropTable = BackdropTableRecord{}; }
