/*
 * Implements the DOS name rules as pure string work. splitExtension splits a name at its first
 * dot, and fitsDosName decides which host names are visible. makeDosPattern turns a wildcard spec
 * into the 11-character padded form that matchDosPattern compares column by column. splitDosDrive
 * and normaliseDosPath turn a typed path into a drive and upper-case components, resolved against
 * a base directory.
 */
#include "pc/dospath.h"

#include <cstring>

namespace pc {

namespace {

// Only ASCII letters change; bytes above 127 are returned as they are.
char upperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Splits a name at its first dot; `dotted` tells whether there was one.
void splitExtension(std::string_view name, std::string_view& base, std::string_view& ext, bool& dotted) {
    size_t dot = name.find('.');
    dotted = dot != std::string_view::npos;
    base = dotted ? name.substr(0, dot) : name;
    ext = dotted ? name.substr(dot + 1) : std::string_view();
}

// Fills one field of a pattern: '*' turns the rest of it into '?'.
bool fillField(std::string_view text, char* field, size_t width) {
    // The length is checked before any '*' is seen, so "ABCDEFGH*" (9 characters) is rejected for
    // the 8-wide base field.
    if (text.size() > width) return false;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c == '*') break;
        if (c != '?' && !dosNameChar(c)) return false;
        field[i] = upperChar(c);
    }
    if (i < text.size()) {
        for (size_t k = i + 1; k < text.size(); ++k)
            if (text[k] != '*' && text[k] != '?' && !dosNameChar(text[k])) return false;
        for (; i < width; ++i) field[i] = '?';
    }
    // Without a '*' the field is padded with spaces, so the pattern "AB" matches only names whose
    // base is exactly AB.
    for (; i < width; ++i) field[i] = ' ';
    return true;
}

}  // namespace

std::string DosName::text() const {
    std::string s;
    s += static_cast<char>('A' + (drive < 0 ? 0 : drive));
    s += ":\\";
    return s + relativeText();
}

std::string DosName::relativeText() const {
    std::string s;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) s += '\\';
        s += parts[i];
    }
    return s;
}

bool dosNameChar(char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    // '\0' is excluded first because strchr would find the terminator of the set and report it as
    // a member.
    return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool fitsDosName(std::string_view name) {
    std::string_view base, ext;
    bool dotted = false;
    splitExtension(name, base, ext, dotted);
    // A trailing dot ("NAME.") is rejected. So is a second dot ("A.B.C"), because the extension
    // "B.C" then holds a '.', which is not a name character.
    if (base.empty() || base.size() > 8 || ext.size() > 3 || (dotted && ext.empty())) return false;
    for (char c : base)
        if (!dosNameChar(c)) return false;
    for (char c : ext)
        if (!dosNameChar(c)) return false;
    return true;
}

std::string dosUpper(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = upperChar(c);
    return s;
}

bool hasWildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

bool makeDosPattern(std::string_view text, DosPattern& pattern) {
    std::string_view base, ext;
    bool dotted = false;
    splitExtension(text, base, ext, dotted);
    // A leading dot (empty base) and a second dot are rejected. An empty extension, as in "*" or
    // "*.", pads the extension with spaces, so such a pattern matches only names without one.
    if (base.empty() || ext.find('.') != std::string_view::npos) return false;
    return fillField(base, pattern.field, 8) && fillField(ext, pattern.field + 8, 3);
}

bool matchDosPattern(const DosPattern& pattern, std::string_view name) {
    char field[11];
    std::memset(field, ' ', sizeof field);
    // "." and ".." go literally into the base columns, so they match only patterns whose first
    // columns are '?' or those dots.
    if (name == "." || name == "..") {
        std::memcpy(field, name.data(), name.size());
    } else {
        std::string_view base, ext;
        bool dotted = false;
        splitExtension(name, base, ext, dotted);
        // A name too long for the fields can never match, so it is refused before any comparison.
        if (base.size() > 8 || ext.size() > 3) return false;
        for (size_t i = 0; i < base.size(); ++i) field[i] = upperChar(base[i]);
        for (size_t i = 0; i < ext.size(); ++i) field[8 + i] = upperChar(ext[i]);
    }
    for (int i = 0; i < 11; ++i)
        if (pattern.field[i] != '?' && pattern.field[i] != field[i]) return false;
    return true;
}

bool splitDosDrive(std::string_view path, int& drive, std::string_view& rest) {
    drive = -1;
    rest = path;
    // A path whose second character is not ':' names no drive and is returned whole; only a
    // non-letter before the colon is an error.
    if (path.size() < 2 || path[1] != ':') return true;
    char letter = upperChar(path[0]);
    if (letter < 'A' || letter > 'Z') return false;
    drive = letter - 'A';
    rest = path.substr(2);
    return true;
}

unsigned normaliseDosPath(const std::vector<std::string>& base, std::string_view rest,
                          std::vector<std::string>& parts) {
    parts.clear();
    // An empty or relative `rest` starts from a copy of `base`; one that begins with a separator
    // starts from the root.
    if (rest.empty() || !isSeparator(rest.front())) parts = base;
    size_t length = 0;
    size_t i = 0;
    // The `<=` lets the last component, after the final separator, be handled, and `i = end + 1`
    // steps past each separator. Example: base {DIR} and "..\X" give ".." (pop DIR), then X, so
    // the result is {X}.
    while (i <= rest.size()) {
        size_t end = i;
        while (end < rest.size() && !isSeparator(rest[end])) ++end;
        std::string_view part = rest.substr(i, end - i);
        i = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        if (!fitsDosName(part)) return 3;
        parts.push_back(dosUpper(part));
    }
    // Each component counts one backslash, so `length` is the length of "DIR\SUB\FILE.EXT" plus
    // one. Only components that survive ".." count toward the limit.
    for (const std::string& p : parts) length += p.size() + 1;
    if (length > kMaxDosPath + 1) return 3;
    return 0;
}

}  // namespace pc
