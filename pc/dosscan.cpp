/*
 * Implements fscanf: scan walks the format, and a Scanner wraps the ScanInput and counts the
 * characters taken, for %n. A directive reads through Scanner::get and gives back at most one
 * look-ahead character with unget, so the input stops just after the last matched text. scan keeps
 * two counts: converted fields decide whether running out of input returns -1, and stored fields
 * are what it returns. scanFormatted passes a va_copy, so scan can advance the list by reference.
 */
#include "pc/dosscan.h"

#include <climits>

namespace pc {

namespace {

// A value other than -1 marks "nothing fetched"; because unget ignores every negative value,
// neither the end of input nor an unfetched slot is ever given back.
constexpr int kNothing = -2;  // no character was fetched

bool isSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int digitValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // 99 exceeds every base, so any non-digit ends the digit loop.
    return 99;
}

class Scanner {
public:
    explicit Scanner(ScanInput& input) : input_(input) {}

    int get() {
        int c = input_.get();
        // Only real characters are counted, so `consumed_` is exactly what %n reports.
        if (c >= 0) ++consumed_;
        return c;
    }
    void unget(int c) {
        // Negative codes are never given back, which keeps ScanInput's rule of one unget per real
        // get.
        if (c < 0) return;
        input_.unget();
        --consumed_;
    }
    // Skips white space; false when the input ended.
    bool skipSpace() {
        int c = get();
        while (c >= 0 && isSpace(c)) c = get();
        unget(c);
        return c >= 0;
    }
    long consumed() const { return consumed_; }

    // A number of a %d %i %u %x field of at most `width` characters (0: no
    // limit). False when no digit was found.
    bool number(char conversion, int width, unsigned long long& magnitude, bool& negative) {
        int limit = width > 0 ? width : INT_MAX;
        int used = 0;
        magnitude = 0;
        negative = false;
        // Once the width is used up, next returns kNothing without reading, so the character after
        // the field stays in the input.
        auto next = [&] { return used < limit ? get() : kNothing; };
        int c = next();
        if (c == '+' || c == '-') {
            negative = c == '-';
            ++used;
            c = next();
        }
        int base = conversion == 'x' ? 16 : conversion == 'i' ? 0 : 10;
        bool digits = false;
        // For %x and %i a leading 0 counts as a digit on its own, so "0" converts to 0. After an
        // "0x" prefix, `digits` is cleared, so the field converts only if a hex digit follows.
        if ((base == 16 || base == 0) && c == '0') {
            ++used;
            digits = true;
            c = next();
            if (c == 'x' || c == 'X') {
                base = 16;
                digits = false;
                ++used;
                c = next();
            } else if (base == 0) {
                base = 8;
            }
        }
        if (base == 0) base = 10;
        while (c >= 0 && digitValue(c) < base) {
            unsigned long long d = static_cast<unsigned long long>(digitValue(c));
            // On overflow the magnitude saturates at ULLONG_MAX; storeNumber then cuts it to the
            // target type.
            magnitude = magnitude > (ULLONG_MAX - d) / static_cast<unsigned>(base) ? ULLONG_MAX
                                                                                 : magnitude * base + d;
            digits = true;
            ++used;
            c = next();
        }
        unget(c);
        return digits;
    }

private:
    ScanInput& input_;
    long consumed_ = 0;
};

void storeNumber(va_list& args, char conversion, char length, unsigned long long magnitude, bool negative) {
    // Negation is done in unsigned arithmetic and then narrowed, so "-5" read with %u stores
    // 4294967291 when unsigned is 32 bits.
    unsigned long long v = negative ? 0ULL - magnitude : magnitude;
    bool isSigned = conversion == 'd' || conversion == 'i';
    if (length == 'h') {
        if (isSigned) *va_arg(args, short*) = static_cast<short>(v);
        else *va_arg(args, unsigned short*) = static_cast<unsigned short>(v);
    } else if (length == 'l') {
        if (isSigned) *va_arg(args, long*) = static_cast<long>(v);
        else *va_arg(args, unsigned long*) = static_cast<unsigned long>(v);
    } else {
        if (isSigned) *va_arg(args, int*) = static_cast<int>(v);
        else *va_arg(args, unsigned*) = static_cast<unsigned>(v);
    }
}

int scan(ScanInput& input, const char* format, va_list& args) {
    Scanner in(input);
    int stored = 0;
    int converted = 0;
    // The input ended: EOF when nothing was converted yet.
    auto ended = [&] { return converted == 0 ? -1 : stored; };
    if (format == nullptr) return 0;

    for (const char* f = format; *f != '\0'; ++f) {
        if (isSpace(static_cast<unsigned char>(*f))) {
            in.skipSpace();
            continue;
        }
        // The format character is either a plain character, which must equal the next input
        // character, or "%%", which matches a '%' after input white space is skipped.
        if (*f != '%' || f[1] == '%') {
            if (*f == '%') {
                ++f;
                if (!in.skipSpace()) return ended();
            }
            int c = in.get();
            if (c < 0) return ended();
            // On a mismatch the character is given back and the scan stops with the fields stored
            // so far, never -1, even when none were stored.
            if (c != static_cast<unsigned char>(*f)) {
                in.unget(c);
                return stored;
            }
            continue;
        }
        ++f;
        bool suppress = *f == '*';
        if (suppress) ++f;
        int width = 0;
        // Digits stop adding once the width reaches 100000, so a very long width cannot overflow
        // int.
        for (; *f >= '0' && *f <= '9'; ++f)
            if (width < 100000) width = width * 10 + (*f - '0');
        char length = 0;
        if (*f == 'h' || *f == 'l') length = *f++;
        char conversion = *f;
        switch (conversion) {
        case 'n':
            // %n consumes nothing and is not counted as a field; its value is always stored as a
            // signed number of the given length.
            if (!suppress) storeNumber(args, 'd', length, static_cast<unsigned long long>(in.consumed()), false);
            break;
        case 'd': case 'i': case 'u': case 'x': {
            if (!in.skipSpace()) return ended();
            unsigned long long magnitude = 0;
            bool negative = false;
            // With no digits the scan ends without counting this field; number has already given
            // back the character it looked ahead at.
            if (!in.number(conversion, width, magnitude, negative)) return stored;
            ++converted;
            if (!suppress) {
                storeNumber(args, conversion, length, magnitude, negative);
                ++stored;
            }
            break;
        }
        case 's': {
            if (!in.skipSpace()) return ended();
            // A pointer is taken from args only for a storing field, so suppressed fields use no
            // argument; the buffer needs room for the word plus its terminator.
            char* out = suppress ? nullptr : va_arg(args, char*);
            int limit = width > 0 ? width : INT_MAX;
            int n = 0;
            int c = kNothing;
            while (n < limit) {
                c = in.get();
                if (c < 0 || isSpace(c)) break;
                if (out != nullptr) out[n] = static_cast<char>(c);
                ++n;
                // Resetting `c` after each stored character means that, when the width stops the
                // loop, nothing is given back; only a character that ended the word is.
                c = kNothing;
            }
            in.unget(c);
            if (out != nullptr) out[n] = '\0';
            ++converted;
            if (!suppress) ++stored;
            break;
        }
        case 'c': {
            // %c skips no white space and copies exactly `width` characters (1 by default) with no
            // terminator.
            char* out = suppress ? nullptr : va_arg(args, char*);
            int count = width > 0 ? width : 1;
            for (int n = 0; n < count; ++n) {
                int c = in.get();
                // If the input ends partway through a multi-character %c, the field is not counted
                // and the stored total is returned.
                if (c < 0) return n == 0 ? ended() : stored;
                if (out != nullptr) out[n] = static_cast<char>(c);
            }
            ++converted;
            if (!suppress) ++stored;
            break;
        }
        default:
            return stored;  // an unknown or missing conversion ends the scan
        }
    }
    return stored;
}

}  // namespace

int scanFormatted(ScanInput& input, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = scan(input, format, copy);
    va_end(copy);
    return n;
}

}  // namespace pc
