/*
 * Formats a printf-style string with a typed argument array into a bounded buffer. XFormat copies
 * literal text into a Sink, parses each '%' into a Directive, and for a valid directive takes the
 * next argument when its kind matches (text for %s, number otherwise), printing it with snprintf
 * through a rebuilt C directive. Mismatched or invalid directives are copied as written and clear
 * the result's matched flag. Sink keeps the output terminated and records any cut in complete.
 * XFormatDirectives parses the same way to list the kinds a format expects.
 */
#include "lib/platform/xformat.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kMostWidth = 255;

// Other covers l, ll, j, z and t: each prints the 32-bit value without narrowing.
enum class Length : uint8_t { None, Char, Short, Other };

struct Directive {
    const char* start = nullptr;  // the '%'
    const char* end = nullptr;    // just past the conversion (or where parsing stopped)
    bool valid = false;
    bool percent = false;  // %%
    char flags[6] = {};    // each of "-+ #0" at most once
    // -1 when absent, -2 when over 255.
    int32_t width = -1;
    int32_t precision = -1;
    Length length = Length::None;
    char conversion = 0;
};

// A decimal number of at most kMostWidth; -2 when it is larger.
int32_t ReadNumber(const char*& p) {
    // The running value is clamped to 256 so long digit strings cannot overflow. Example: "300"
    // goes 3, 30, then 256, giving -2.
    int32_t v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p - '0');
        if (v > kMostWidth) v = kMostWidth + 1;
        ++p;
    }
    return v > kMostWidth ? -2 : v;
}

// Parses the directive at `p` (which points at its '%').
Directive Parse(const char* p) {
    Directive d;
    d.start = p++;
    if (*p == '%') {
        d.end = p + 1;
        d.valid = d.percent = true;
        return d;
    }
    size_t flagCount = 0;
    while (*p != 0 && std::strchr("-+ #0", *p) != nullptr) {
        // Duplicates are dropped, so at most five flags and a terminator fit.
        if (std::strchr(d.flags, *p) == nullptr) d.flags[flagCount++] = *p;
        ++p;
    }
    // A leading '0' is already taken as a flag: "%05d" gives flag '0' and width 5.
    if (*p >= '0' && *p <= '9') d.width = ReadNumber(p);
    if (*p == '.') {
        ++p;
        // A dot with no digits gives precision 0.
        d.precision = ReadNumber(p);
    }
    bool refused = d.width == -2 || d.precision == -2 || *p == '*';
    if (p[0] == 'h' && p[1] == 'h') {
        d.length = Length::Char;
        p += 2;
    } else if (*p == 'h') {
        d.length = Length::Short;
        ++p;
    } else if (p[0] == 'l' && p[1] == 'l') {
        d.length = Length::Other;
        p += 2;
    } else if (*p != 0 && std::strchr("ljzt", *p) != nullptr) {
        d.length = Length::Other;
        ++p;
    }
    // At the end of the format the conversion is 0 and end stays on the terminator.
    d.conversion = *p;
    if (*p != 0) ++p;
    d.end = p;
    // Only d, i, u, x, X, o, c and s are accepted; a '*' or an oversized number refuses the
    // directive.
    d.valid = !refused && d.conversion != 0 && std::strchr("diuxXocs", d.conversion) != nullptr;
    return d;
}

XFmtKind KindOf(const Directive& d) { return d.conversion == 's' ? XFmtKind::Text : XFmtKind::Number; }

// The C directive that prints one argument of the given length modifier
// ("ll" for numbers, "" for texts and characters). Flags and a precision
// that C leaves undefined for the conversion are left out.
void BuildSpec(const Directive& d, const char* length, char* spec, size_t size) {
    // Example: "%-+08.3hx" becomes "%-08.3llx": '+' is kept only for d and i.
    const bool isSigned = d.conversion == 'd' || d.conversion == 'i';
    const bool isUnsigned = std::strchr("uoxX", d.conversion) != nullptr;
    char flags[6] = {};
    size_t n = 0;
    for (const char* f = d.flags; *f != 0; ++f) {
        const bool allowed = *f == '-' || (*f == '0' && (isSigned || isUnsigned)) ||
                             ((*f == '+' || *f == ' ') && isSigned) || (*f == '#' && std::strchr("oxX", d.conversion));
        if (allowed) flags[n++] = *f;
    }
    char width[16] = "";
    char precision[16] = "";
    if (d.width >= 0) std::snprintf(width, sizeof width, "%d", static_cast<int>(d.width));
    if (d.precision >= 0 && d.conversion != 'c')
        std::snprintf(precision, sizeof precision, ".%d", static_cast<int>(d.precision));
    std::snprintf(spec, size, "%%%s%s%s%s%c", flags, width, precision, length, d.conversion);
}

// Output state: the buffer, its room and how much is written.
struct Sink {
    char* out;
    size_t capacity;
    size_t length = 0;
    bool complete = true;

    // Room counts the terminator's slot; while capacity is above 0, length stays below it.
    size_t Room() const { return capacity - length; }  // with the NUL
    void Put(const char* text, size_t n) {
        // With no buffer nothing is written; only empty pieces keep the output complete.
        if (capacity == 0) {
            complete = complete && n == 0;
            return;
        }
        const size_t take = n < Room() - 1 ? n : Room() - 1;
        std::memcpy(out + length, text, take);
        length += take;
        out[length] = 0;
        if (take < n) complete = false;
    }
    // Takes what snprintf wrote at the end of the output.
    void Took(int written) {
        if (written < 0) return;
        const size_t n = static_cast<size_t>(written);
        if (n >= Room()) {
            complete = false;
            length = capacity - 1;
        } else {
            length += n;
        }
    }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void PutArgument(Sink& sink, const Directive& d, const XFmtArg& arg) {
    char spec[64];
    // Without a buffer the argument is not printed and the output is marked incomplete.
    if (sink.capacity == 0) {
        sink.complete = false;
        return;
    }
    char* at = sink.out + sink.length;
    if (d.conversion == 's') {
        BuildSpec(d, "", spec, sizeof spec);
        // A null text prints as empty.
        sink.Took(std::snprintf(at, sink.Room(), spec, arg.text != nullptr ? arg.text : ""));
        return;
    }
    if (d.conversion == 'c') {
        BuildSpec(d, "", spec, sizeof spec);
        // %c prints the number's low byte.
        sink.Took(std::snprintf(at, sink.Room(), spec, static_cast<int>(static_cast<unsigned char>(arg.number))));
        return;
    }
    BuildSpec(d, "ll", spec, sizeof spec);
    if (d.conversion == 'd' || d.conversion == 'i') {
        // The number is taken as 32-bit signed, then narrowed: 0x1FF with %hhd prints -1.
        int64_t v = static_cast<int32_t>(static_cast<uint32_t>(arg.number));
        if (d.length == Length::Char) v = static_cast<int8_t>(v);
        if (d.length == Length::Short) v = static_cast<int16_t>(v);
        sink.Took(std::snprintf(at, sink.Room(), spec, static_cast<long long>(v)));
        return;
    }
    // Unsigned narrowing keeps the low bits: 0x12345 with %hx prints 2345.
    uint64_t v = static_cast<uint32_t>(arg.number);
    if (d.length == Length::Char) v = static_cast<uint8_t>(v);
    if (d.length == Length::Short) v = static_cast<uint16_t>(v);
    sink.Took(std::snprintf(at, sink.Room(), spec, static_cast<unsigned long long>(v)));
}
#pragma GCC diagnostic pop

}  // namespace

XFmtResult XFormat(char* out, size_t capacity, const char* format, const XFmtArg* args, size_t count) {
    // A null buffer is treated as capacity 0.
    Sink sink{out, out != nullptr ? capacity : 0};
    if (sink.capacity > 0) out[0] = 0;
    XFmtResult result;
    size_t next = 0;
    // A null format gives an empty result.
    for (const char* p = format; p != nullptr && *p != 0;) {
        const char* percent = std::strchr(p, '%');
        if (percent == nullptr) {
            sink.Put(p, std::strlen(p));
            break;
        }
        sink.Put(p, static_cast<size_t>(percent - p));
        const Directive d = Parse(percent);
        p = d.end;
        if (d.percent) {
            sink.Put("%", 1);
            continue;
        }
        if (d.valid) {
            // A valid directive whose argument has the other kind still uses it up, so later
            // directives keep their positions; an invalid directive uses none.
            const bool present = next < count && args != nullptr;
            if (present && args[next].kind == KindOf(d)) {
                PutArgument(sink, d, args[next++]);
                continue;
            }
            if (present) ++next;  // taken, though of the other kind
        }
        result.matched = false;
        sink.Put(d.start, static_cast<size_t>(d.end - d.start));
    }
    result.length = sink.length;
    result.complete = sink.complete;
    return result;
}

// Returns the full count even when kinds holds fewer, and -1 at the first invalid directive, where
// XFormat would copy it.
int32_t XFormatDirectives(const char* format, XFmtKind* kinds, int32_t capacity) {
    int32_t n = 0;
    for (const char* p = format; p != nullptr && (p = std::strchr(p, '%')) != nullptr;) {
        const Directive d = Parse(p);
        p = d.end;
        if (d.percent) continue;
        if (!d.valid) return -1;
        if (kinds != nullptr && n < capacity) kinds[n] = KindOf(d);
        ++n;
    }
    return n;
}
