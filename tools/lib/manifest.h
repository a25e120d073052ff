// The line format shared by the data tools' text manifests
// (tools/data/strings.txt, tools/data/gametext.txt): one entry a line, a
// few words and then a quoted text; lines starting with '#' and blank lines
// are comments. Escapes in texts: \" \\ \n \xNN (never \x00).
#pragma once

#include <string>
#include <vector>

namespace tools {

struct ManifestLine {
    int line = 0;                    // 1-based line number
    std::vector<std::string> words;  // the words before the text
    std::string text;                // the text, escapes undone
};

// Every entry line of a manifest; false with a message naming the line for
// a line without its quoted text, a bad escape, or anything after the text.
bool ReadManifestLines(const std::string& manifest, std::vector<ManifestLine>& lines, std::string& error);

// "line N: what".
std::string ManifestAt(int line, const std::string& what);

// "a,b,c" as its parts; "-" stands for none.
std::vector<std::string> SplitManifestList(const std::string& list);

// Whether a word is a slot or row number (at most 5 digits).
bool IsManifestNumber(const std::string& word);

// printf-style parameter names: "int", "uint", "char" (numbers) and "str"
// (a text).
bool IsPrintfParam(const std::string& param);
// Whether the text's directives, as the checked formatter reads them
// (lib/platform/xformat.h), take exactly these parameters in this order.
// Without parameters the text must hold no '%' at all.
bool PrintfParamsMatch(const std::string& text, const std::vector<std::string>& params);

}  // namespace tools
