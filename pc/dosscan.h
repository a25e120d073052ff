// Formatted input of the run-time (fscanf): a small scanner of our own over
// any source of characters.
//
// Directives: %d %i %u %x, each with h (short) or l (long); %s, %c, %n and
// %%; an optional '*' (scan without storing) and a field width; white space
// in the format skips any white space in the input; other characters must
// match the input. Numbers too large for their type wrap as the C
// conversions of the host do; nothing is read past the last directive that
// matched. `args` must hold one pointer of the right type for each storing
// directive, as with the run-time's fscanf.
#pragma once

#include <cstdarg>

namespace pc {

class ScanInput {
public:
    // The next character (0..255) or -1 at the end of the input.
    virtual int get() = 0;
    // Gives back the character the last get returned (never called twice
    // in a row, never after -1).
    virtual void unget() = 0;

protected:
    ~ScanInput() = default;
};

// The number of fields stored, or -1 (EOF) when the input ended before the
// first field was converted.
int scanFormatted(ScanInput& input, const char* format, va_list args);

}  // namespace pc
