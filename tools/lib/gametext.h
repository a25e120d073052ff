// The game text files RESOURCE\QENTEXT0.PQD .. QENTEXT2.PQD: TEXT
// "qentext0" .. "qentext2" (tools/lib/text.h), group 0 the game text rows
// of the file (game/front/gametext.h), group 1 its captions, and in file 0
// group 2 the craft-type names, group 3 a short list and group 4 the launch
// screen's weapon descriptions; QENTEXT0.PQD also holds TEXT "credits", one
// group a page, one string a line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/demo.h"
#include "tools/lib/pqd.h"
#include "tools/lib/text.h"

namespace tools {

// ---------------------------------------------------------------- the manifest
//
// The game text manifest (tools/data/gametext.txt) lists every row 0..287 in
// order, one per line: `<row> <params> <user> "<text>"`. <params> is a comma
// list of "int", "uint", "char" and "str", in the order the user passes
// them to the row's printf-style directives, or "-" for a row without
// directives; <user> names who shows the row ("none" for nobody). Lines
// starting with '#' and blank lines are comments; escapes as in
// tools/lib/manifest.h.

struct GameTextEntry {
    uint16_t row = 0;
    std::vector<std::string> params;
    std::string user;
    std::string text;
    int line = 0;
};

// Reads and checks a manifest: every row once and in order, a user for
// every row, texts that are not empty, directives that match their
// parameters (lib/platform/xformat.h's reading) and no '%' in a row without
// parameters. False with a message naming the line otherwise.
bool ParseGameTextManifest(const std::string& manifest, std::vector<GameTextEntry>& entries, std::string& error);

// The repository's manifest, built into the tools.
const char* GameTextManifestText();
// Its rows, in order; throws std::runtime_error when it does not pass.
std::vector<std::string> GameTextRows();

// ---------------------------------------------------------------- the files

// What the three files hold beyond their rows.
struct GameTextExtras {
    std::vector<std::string> captions[3];  // group 1 of each file
    TextGroup craftTypeNames;              // file 0, group 2
    TextGroup list;                        // file 0, group 3
    TextGroup launchDescriptions;          // file 0, group 4
    std::vector<TextGroup> credits;        // TEXT "credits": one group a page
};

// The containers of the three files: rows 0..287 split at the files' first
// rows. Throws std::runtime_error when there are not 288 rows or a text
// cannot be encoded (an empty string).
std::vector<PqdContainer> GameTextContainers(const std::vector<std::string>& rows, const GameTextExtras& extras);

// The demo's files (the manifest's rows, the demo's captions, names,
// descriptions and credits) in RESOURCE\ of both trees: demo_texts.cpp.
GameTextExtras DemoGameTextExtras();
void DemoWriteGameText(DemoTree& tree);

}  // namespace tools
