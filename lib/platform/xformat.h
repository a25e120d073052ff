// XFORMAT: the one formatter for texts that come from data files (the game's
// string table, text resources). Such a text may hold printf-style
// directives, but a data file must never decide what memory the program
// reads or writes: every directive is matched against the arguments the
// caller actually gives, each argument carries its type, and the output
// never passes the buffer.
//
// Directives: % [flags -+ #0] [width] [.precision] [length hh h l ll j z t]
// conversion, with the conversions d i u x X o c s and %%. Width and
// precision are decimal numbers (at most 255; '*' is refused). A length
// hh or h narrows a number as printf would; the others change nothing (the
// argument's own type decides).
//
// Matching: d i u x X o c take a number (XFmtInt, XFmtUnsigned, XFmtChar),
// s takes a text (XFmtText). Each directive takes the next argument. A
// directive whose argument is missing or of the other kind, and a directive
// this formatter refuses (%n, %p, floating point, '*', an unknown
// conversion, a '%' at the end), is copied into the output as it stands;
// the result then reports the text as not matched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

enum class XFmtKind : uint8_t { Number, Text };

struct XFmtArg {
    XFmtKind kind = XFmtKind::Number;
    bool isSigned = true;      // numbers: printed by d and i with their sign
    int64_t number = 0;        // an int32 or uint32 value
    const char* text = nullptr;  // texts; null prints as nothing
};

constexpr XFmtArg XFmtInt(int32_t v) { return {XFmtKind::Number, true, v, nullptr}; }
constexpr XFmtArg XFmtUnsigned(uint32_t v) { return {XFmtKind::Number, false, v, nullptr}; }
constexpr XFmtArg XFmtChar(char c) { return {XFmtKind::Number, true, static_cast<unsigned char>(c), nullptr}; }
constexpr XFmtArg XFmtText(const char* s) { return {XFmtKind::Text, false, 0, s}; }

struct XFmtResult {
    size_t length = 0;     // characters written, without the terminating NUL
    bool matched = true;   // every directive had an argument of its kind
    bool complete = true;  // nothing was cut for want of room
};

// Formats `format` with `args` into `out`, which has room for `capacity`
// bytes; the output always ends with a NUL when capacity is at least 1. A
// null format formats as an empty text.
XFmtResult XFormat(char* out, size_t capacity, const char* format, const XFmtArg* args, size_t count);
inline XFmtResult XFormat(char* out, size_t capacity, const char* format, std::initializer_list<XFmtArg> args) {
    return XFormat(out, capacity, format, args.begin(), args.size());
}

// The arguments a format takes, in order: their kinds into `kinds` (room for
// `capacity`); the number of arguments, or -1 when the format holds a
// directive this formatter refuses. %% takes none.
int32_t XFormatDirectives(const char* format, XFmtKind* kinds, int32_t capacity);
