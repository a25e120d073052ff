/*
 * Parses the data tools' text manifests. ReadManifestLines walks the lines and skips blanks and
 * '#' lines. It hands each entry's first quoted text to ReadQuoted to undo the escapes, and splits
 * whatever comes before the quote into words. The other helpers check list, number and
 * printf-parameter words taken from those lines; PrintfParamsMatch asks the platform formatter
 * which directives a text holds.
 */
#include "tools/lib/manifest.h"

#include <sstream>

#include "lib/platform/xformat.h"

namespace tools {

namespace {

// The value of one hex digit in either case, or -1 for any other character.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The quoted text from `p` (at its opening quote) with its escapes undone;
// `rest` what follows the closing quote.
bool ReadQuoted(const std::string& line, size_t p, std::string& text, std::string& rest, std::string& error) {
    text.clear();
    for (++p; p < line.size(); ++p) {
        const char c = line[p];
        if (c == '"') {
            rest = line.substr(p + 1);
            return true;
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        // A backslash as the last character leaves the loop and reports the missing closing quote.
        if (++p == line.size()) break;
        switch (line[p]) {
            case '"':
            case '\\':
                text += line[p];
                break;
            case 'n':
                text += '\n';
                break;
            case 'x': {
                // Looks at two digits without moving p first, so "\x4" at the end of a line fails
                // here.
                const int high = p + 1 < line.size() ? HexValue(line[p + 1]) : -1;
                const int low = p + 2 < line.size() ? HexValue(line[p + 2]) : -1;
                if (high < 0 || low < 0) {
                    error = "\\x needs two hex digits";
                    return false;
                }
                if (high == 0 && low == 0) {
                    error = "a text cannot hold a NUL byte";
                    return false;
                }
                // A high digit of 4 and a low digit of 1 give 65; p then skips both digits.
                text += static_cast<char>(high * 16 + low);
                p += 2;
                break;
            }
            default:
                error = std::string("unknown escape \\") + line[p];
                return false;
        }
    }
    error = "the text has no closing quote";
    return false;
}

}  // namespace

std::string ManifestAt(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

bool ReadManifestLines(const std::string& manifest, std::vector<ManifestLine>& lines, std::string& error) {
    lines.clear();
    std::stringstream in(manifest);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Drops a carriage return, so files with CRLF endings read the same as others.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        // Words cannot contain a quote: the first one found opens the text.
        const size_t quote = line.find('"');
        if (quote == std::string::npos) {
            error = ManifestAt(number, "no quoted text");
            return false;
        }
        ManifestLine entry;
        entry.line = number;
        std::string rest;
        if (!ReadQuoted(line, quote, entry.text, rest, error)) {
            error = ManifestAt(number, error);
            return false;
        }
        // Only spaces and tabs may follow the closing quote, so a trailing comment is refused.
        if (rest.find_first_not_of(" \t") != std::string::npos) {
            error = ManifestAt(number, "something follows the text");
            return false;
        }
        std::stringstream fields(line.substr(0, quote));
        for (std::string w; fields >> w;) entry.words.push_back(w);
        lines.push_back(std::move(entry));
    }
    return true;
}

std::vector<std::string> SplitManifestList(const std::string& list) {
    std::vector<std::string> parts;
    // "-" gives no parts. An empty string also gives none, "a,,b" gives an empty middle part, and
    // "a," gives just "a".
    if (list == "-") return parts;
    std::stringstream in(list);
    std::string part;
    while (std::getline(in, part, ',')) parts.push_back(part);
    return parts;
}

bool IsManifestNumber(const std::string& word) {
    // At most 5 digits, so a value is never above 99999.
    return !word.empty() && word.size() <= 5 && word.find_first_not_of("0123456789") == std::string::npos;
}

bool IsPrintfParam(const std::string& param) {
    return param == "int" || param == "uint" || param == "char" || param == "str";
}

bool PrintfParamsMatch(const std::string& text, const std::vector<std::string>& params) {
    // Without parameters any '%', even "%%", makes the text fail.
    if (params.empty()) return text.find('%') == std::string::npos;
    constexpr int32_t kMostKinds = 32;
    XFmtKind kinds[kMostKinds];
    const int32_t n = XFormatDirectives(text.c_str(), kinds, kMostKinds);
    // Fails on a negative count from the formatter, more directives than the array holds, or a
    // count that differs from the parameters.
    if (n < 0 || n > kMostKinds || static_cast<size_t>(n) != params.size()) return false;
    for (int32_t i = 0; i < n; ++i) {
        // "str" needs a text directive; every other name, such as "int", "uint" or "char", needs a
        // number directive.
        const XFmtKind wanted = params[static_cast<size_t>(i)] == "str" ? XFmtKind::Text : XFmtKind::Number;
        if (kinds[i] != wanted) return false;
    }
    return true;
}

}  // namespace tools
