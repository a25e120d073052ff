// STRINGS.DAT, the flight's string table: a table of u32 offsets from the
// start of the file, one per slot and ended by an offset of 0, then the
// NUL-terminated texts in slot order. The flight reads the file whole into a
// buffer of 16,000 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/demo.h"

namespace tools {

constexpr size_t kStringsFileLimit = 16000;

// The file for these texts, slot by slot from 0; false (with a message)
// when a text holds a NUL byte or the file would pass kStringsFileLimit.
bool StringsFileEncode(const std::vector<std::string>& texts, std::vector<uint8_t>& out, std::string& error);

// The texts of a file as the flight reads them: false (with a message) for
// a table without its 0, an offset outside the file or a text without its
// NUL.
bool StringsFileDecode(const std::vector<uint8_t>& bytes, std::vector<std::string>& texts, std::string& error);

// ---------------------------------------------------------------- the manifest
//
// The strings manifest (tools/data/strings.txt) lists every slot 0..694 in
// order, one per line: `<slot> "<text>"` for a text drawn as it stands, or
// `<slot> <params> <caller> "<text>"` for one that its caller fills in.
// <params> is a comma list of what the caller passes, in order: "text" (a
// '*' of a message), "number" (a '&' and a digit 1..5 of a message), or
// "int", "uint", "char", "str" (printf-style directives, matched with the
// checked formatter's rules, lib/platform/xformat.h); "-" stands for none,
// in either column. Lines starting with
// '#' and blank lines are comments. Escapes in texts: \" \\ \n \xNN.
//
// Message slots (270..484) keep the message codes: a class byte first, '*',
// and '&' followed by a digit, which the file holds as the byte 1..5.

struct StringsManifestEntry {
    uint16_t slot = 0;
    std::vector<std::string> params;
    std::string caller;  // empty for a text without parameters
    std::string text;    // the bytes the file holds
    int line = 0;
};

// Reads and checks a manifest: every slot once and in order, texts whose
// codes and directives match their parameters, a caller for every text
// with parameters, no '%' in a text without printf parameters, menu
// entries with their two key characters. False with a message naming the
// line otherwise. (A message may be longer than the line's 69 characters:
// the line cuts it.)
bool ParseStringsManifest(const std::string& manifest, std::vector<StringsManifestEntry>& entries,
                          std::string& error);

// The file of a manifest: its texts checked as above and encoded.
bool StringsFileFromManifest(const std::string& manifest, std::vector<uint8_t>& out, std::string& error);

// The repository's manifest, built into the tools.
const char* StringsManifestText();

// STRINGS.DAT of the repository's manifest in both data directories.
void DemoWriteStrings(DemoTree& tree);

}  // namespace tools
