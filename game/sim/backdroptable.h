// The backdrop table: the images on the six faces of the sky (planets and
// other far objects), drawn at random from the mission's backdrop seed, and
// the backdrop objects that the mission's flight groups place.
//
// Faces: 0 +y, 1 -y, 2 +x, 3 -x, 4 +z, 5 -z (from the camera). The entries
// of the faces follow each other in face order; each face owns a section
// whose size the table keeps, stored in the order of faces 0, 1, 4, 5, 2, 3.
// A cell byte places an entry on its face: the low nibble is the first
// coordinate and the high nibble the second, each three bits of magnitude
// with bit 3 as the sign.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint16_t BackdropFaceCount = 6;
constexpr uint16_t BackdropEntryCount = 64;
constexpr uint16_t BackdropBuiltEntries = 22;  // what BuildBackdropTable fills
constexpr uint8_t BackdropFirstType = 114;
constexpr uint8_t BackdropLastType = 126;

struct BackdropTableRecord {
    uint16_t sectionSizes[BackdropFaceCount] = {};  // faces 0, 1, 4, 5, 2, 3
    uint8_t objectType[BackdropEntryCount] = {};   // bitmap object type 114..126
    uint8_t cell[BackdropEntryCount] = {};
    bool operator==(const BackdropTableRecord&) const = default;
};
extern BackdropTableRecord BackdropTable;

// The number of entries face `face` owns and the index of its first entry
// (0 for a face outside 0..5).
uint16_t BackdropFaceSize(uint16_t face);
uint16_t BackdropFaceFirst(uint16_t face);

// Fills the 22 entries from GetRandom (the mission load sets the register to
// the mission's backdrop seed around the call): the section sizes 4, 4, 3,
// 3, 4, 4, then each entry's cell (both coordinates +4, +6, -0, -2 or -4),
// then each entry's image type (117..120, 125 or 126). Entries 22..63 are
// cleared.
void BuildBackdropTable();
// Places the backdrop objects of the mission's groups (object types with the
// backdrop kind bit), after BuildBackdropTable: each takes the next entry of
// the face its waypoint 0 z names (5 for anything above), at the cell of its
// waypoint 0 x and minus y. Type 87 becomes the first of 114 and 115 the
// mission does not need yet (else 116) with its colour variant's bank entry
// and colour table. A face whose section is full takes no more.
void PlaceBackdropObjects();

// The eight colour tables of the colour variants of object type 87: 16
// palette indexes each.
extern const uint8_t PlanetColourTables[8][16];

// The stored form (film snapshot): the 64 cells, the 64 object types, the six
// section sizes; 140 bytes.
constexpr size_t BackdropTableSize = 140;
// The sections hold at most 64 entries together, and every entry they hold
// has an image type 114..126.
bool Validate(const BackdropTableRecord& table);
bool WriteRecord(const BackdropTableRecord& table, uint8_t* out, size_t size);
bool ReadRecord(const uint8_t* in, size_t size, BackdropTableRecord& table);

// Puts the table back as the program starts (tests call it first).
void ResetBackdropTable();
