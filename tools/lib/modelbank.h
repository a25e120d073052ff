// The model banks SPECIES, SPECIES2 and SPECIES3 (".PQD", under RES320\ and
// RES640\): PQD containers in the directory form whose entry n is the shape
// that the ObjectType rows (game/sim/types.h) place in entry n of the bank.
// Which entries a bank has, and of which kind, comes from the base rows
// alone: every row with UseModelBank claims (bank, entry); the planet claims
// its colour variants' entries after its own. The content of each entry
// comes from the demo generators (models: tools/lib/demo_models.h; bitmap
// sets: tools/lib/demo_bitmaps.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/demo.h"
#include "tools/lib/pqd.h"

namespace tools {

struct ModelBankEntry {
    uint16_t objectType;
    uint8_t kind;     // TypePolygonModel or TypeBitmapFrames
    uint8_t variant;  // the planet's colour variant, else 0
};

// The entries of bank 0, 1 or 2 by entry number. Throws std::logic_error
// when the rows leave an entry unclaimed or claim one twice.
std::vector<ModelBankEntry> ModelBankLayout(uint8_t bank);

// "SPECIES", "SPECIES2", "SPECIES3".
std::string ModelBankName(uint8_t bank);

// Bank `bank` of the 320x200 or (large) the 640x480 set.
PqdContainer ModelBankContainer(uint8_t bank, bool large);

// The three banks of both sets under RES320\ and RES640\ of both data
// directories (C:\QENDEMO and D:\QENDEMO).
void DemoWriteModelBanks(DemoTree& tree);

}  // namespace tools
