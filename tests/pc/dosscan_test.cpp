// The run-time's formatted input (the scanner behind pc::fscanf), over a
// text in memory.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "pc/dosscan.h"

namespace {

// Gives the scanner a string one byte at a time; get returns each byte as 0..255, so a high byte
// never reads as the -1 end marker, and a read past the end sets ended_ without moving pos_.
class TextInput final : public pc::ScanInput {
public:
    explicit TextInput(std::string text) : text_(std::move(text)) {}
    int get() override { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : (ended_ = true, -1); }
    // Stepping back one byte lets pos() after a scan count only the bytes the scanner kept; on
    // "abc" with %d the 'a' is given back and pos() is 0.
    void unget() override { --pos_; }
    size_t pos() const { return pos_; }
    bool ended() const { return ended_; }

private:
    std::string text_;
    size_t pos_ = 0;
    bool ended_ = false;
};

// Packs the variadic destinations into a va_list for pc::scanFormatted and returns its result: the
// number of fields stored, or -1 when input ends before the first one.
int scan(TextInput& in, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = pc::scanFormatted(in, format, args);
    va_end(args);
    return n;
}

// One integer directive over one input: the result, the value stored and
// where the input stands afterwards.
TEST(Scan, IntegerDirectives) {
    // A value of -1 means nothing was stored, since every destination starts at -1 before the
    // scan.
    struct Row {
        const char* format;
        const char* input;
        int result;
        long value;
        size_t pos;
    };
    // Worked cases: "%3d" on "12345" stops after three digits, giving 123 at pos 3; "%i" reads
    // "017" as octal 15 and "0x1F" as hex 31; "   " skips all three blanks and then meets the end,
    // giving -1 at pos 3.
    const Row rows[] = {
        {"%d", "42", 1, 42, 2},
        {"%d", "  -17 rest", 1, -17, 5},
        {"%d", "+8", 1, 8, 2},
        {"%3d", "12345", 1, 123, 3},
        {"%i", "0x1F", 1, 31, 4},
        {"%i", "017", 1, 15, 3},
        {"%i", "-12", 1, -12, 3},
        {"%x", "ff", 1, 255, 2},
        {"%x", "0Xa", 1, 10, 3},
        {"%u", "4000000000", 1, static_cast<long>(4000000000u), 10},
        {"%d", "abc", 0, -1, 0},  // matching failure: nothing taken
        {"%d", "-x", 0, -1, 1},   // the sign is taken, as the run-time does
        {"%d", "", -1, -1, 0},    // end of input before the first field
        {"%d", "   ", -1, -1, 3},
        {"%*d %d", "5 6", 1, 6, 3},
        {"x%d", "x9", 1, 9, 2},
        {"x%d", "y9", 0, -1, 0},
        {"%%%d", " %7", 1, 7, 3},
        {"%d%n", "12", 1, 12, 2},
    };
    for (const Row& row : rows) {
        TextInput in(row.input);
        long value = -1;
        int result = 0;
        std::string format = row.format;
        // %u needs an unsigned destination so 4000000000 fits, and %d%n needs a second int for the
        // count; every other row stores one int.
        if (format == "%u") {
            unsigned u = 0;
            result = scan(in, row.format, &u);
            value = static_cast<long>(u);
        } else if (format == "%d%n") {
            // %n stores the characters taken so far, 2 for "12", and does not count toward the
            // result, which stays 1.
            int v = 0, n = 0;
            result = scan(in, row.format, &v, &n);
            value = v;
            EXPECT_EQ(n, 2) << row.format;
        } else {
            int v = -1;
            result = scan(in, row.format, &v);
            value = v;
        }
        EXPECT_EQ(result, row.result) << row.format << " on \"" << row.input << "\"";
        EXPECT_EQ(value, row.value) << row.format << " on \"" << row.input << "\"";
        EXPECT_EQ(in.pos(), row.pos) << row.format << " on \"" << row.input << "\"";
    }
}

TEST(Scan, LengthModifiersStoreTheirTypes) {
    TextInput in("3 2048\n-2 70000 65535 4294967295");
    short h = 0;
    long l = 0;
    unsigned short hu = 0;
    unsigned long lu = 0;
    int wrapped = 0;
    // Both scans read the same input in turn, so the second begins at " 2048" after the first took
    // "3".
    ASSERT_EQ(scan(in, "%hd", &h), 1);
    ASSERT_EQ(scan(in, "%ld", &l), 1);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(l, 2048);
    ASSERT_EQ(scan(in, "%hd %d %hu %lu", &h, &wrapped, &hu, &lu), 4);
    EXPECT_EQ(h, -2);
    EXPECT_EQ(wrapped, 70000);
    EXPECT_EQ(hu, 65535);
    EXPECT_EQ(lu, 4294967295ul);
    // All 36 characters are used up, so the next directive meets the end before any field and
    // gives -1.
    EXPECT_EQ(scan(in, "%d", &wrapped), -1);
}

TEST(Scan, StringsAndCharacters) {
    TextInput in("  name.clp rest\tX yz");
    char word[16] = {};
    char shortWord[4] = {};
    char c[3] = {};
    int consumed = 0;
    // Traced: two blanks and "name.clp" make 10, the separating blank makes 11, and %3s takes
    // "res" from "rest" to reach 14; the 't' stays for the next scan.
    ASSERT_EQ(scan(in, "%15s%3s%n", word, shortWord, &consumed), 2);
    EXPECT_STREQ(word, "name.clp");
    EXPECT_STREQ(shortWord, "res");
    EXPECT_EQ(consumed, 14);
    ASSERT_EQ(scan(in, "%c", c), 1);  // %c does not skip white space
    EXPECT_EQ(c[0], 't');
    // The blank before each %c skips the tab and then the space; %2c writes exactly two bytes with
    // no terminator, hence the length-3 string.
    ASSERT_EQ(scan(in, " %c %2c", c, c + 1), 2);
    EXPECT_EQ(std::string(c, 3), "Xyz");
    EXPECT_EQ(scan(in, "%c", c), -1);
    EXPECT_TRUE(in.ended());
}

TEST(Scan, UnknownDirectiveStopsWithoutTakingArguments) {
    TextInput in("1 2");
    int a = 0;
    // Scanning stops at %q, after %d has stored one value, so the result is 1.
    EXPECT_EQ(scan(in, "%d %q", &a), 1);
    EXPECT_EQ(a, 1);
    TextInput trailing("5");
    // A lone % at the end of the format also ends the scan after the one stored field.
    EXPECT_EQ(scan(trailing, "%d%", &a), 1);
}

}  // namespace
