// The checked formatter for texts from data files: directives matched against
// the arguments given, refused directives, narrow numbers, bounded output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/platform/xformat.h"

namespace {

struct Row {
    const char* format;
    std::vector<XFmtArg> args;
    size_t capacity;
    const char* out;
    bool matched;
    bool complete;
};

TEST(XFormat, DirectivesMeetTheArgumentsGiven) {
    const std::vector<Row> rows = {
        {"%d ships", {XFmtInt(5)}, 64, "5 ships", true, true},
        {"%s of %s", {XFmtText("Dart"), XFmtText("Alpha")}, 64, "Dart of Alpha", true, true},
        {"%-4d|%04x|%+d|%5s|%.2s", {XFmtInt(7), XFmtInt(255), XFmtInt(3), XFmtText("ab"), XFmtText("xyz")}, 64,
         "7   |00ff|+3|   ab|xy", true, true},
        {"%hd %hhu %u %X", {XFmtInt(70000), XFmtInt(300), XFmtInt(-1), XFmtUnsigned(0xBEEF)}, 64,
         "4464 44 4294967295 BEEF", true, true},
        {"%d", {XFmtUnsigned(4000000000u)}, 64, "-294967296", true, true},  // as C reads an unsigned
        {"%c%c 100%%", {XFmtChar('O'), XFmtInt('k')}, 64, "Ok 100%", true, true},
        {"%s", {XFmtText(nullptr)}, 64, "", true, true},
        {"%d and more", {XFmtInt(1), XFmtInt(2)}, 64, "1 and more", true, true},  // extra arguments stay unread
        // Directives without arguments, or of the other kind, stand as they are.
        {"%d of %s", {}, 64, "%d of %s", false, true},
        {"%s left", {XFmtInt(3)}, 64, "%s left", false, true},
        {"%d %s", {XFmtText("x"), XFmtText("y")}, 64, "%d y", false, true},
        // Directives refused whatever the arguments.
        {"%n%p%f%*d%300d%ld", {XFmtInt(1)}, 64, "%n%p%f%*d%300d1", false, true},
        {"50%", {}, 64, "50%", false, true},
        // Bounded output.
        {"%s", {XFmtText("a long text")}, 8, "a long ", true, false},
        {"%255d!", {XFmtInt(1)}, 10, "         ", true, false},
        {"abc", {}, 1, "", true, false},
        {"", {}, 1, "", true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        std::vector<char> out(row.capacity + 4, '#');
        const XFmtResult r = XFormat(out.data(), row.capacity, row.format, row.args.data(), row.args.size());
        EXPECT_EQ(std::string(out.data()), row.out);
        EXPECT_EQ(r.length, std::string(row.out).size());
        EXPECT_EQ(r.matched, row.matched);
        EXPECT_EQ(r.complete, row.complete);
        for (size_t i = row.capacity; i < out.size(); ++i) ASSERT_EQ(out[i], '#') << "written past the room at " << i;
    }
    // No room at all: nothing is written.
    char none = '#';
    EXPECT_FALSE(XFormat(&none, 0, "x", {}).complete);
    EXPECT_EQ(none, '#');
}

TEST(XFormat, ListsTheArgumentsAFormatTakes) {
    XFmtKind kinds[4];
    EXPECT_EQ(XFormatDirectives("%d of %-8s, 100%%", kinds, 4), 2);
    EXPECT_EQ(kinds[0], XFmtKind::Number);
    EXPECT_EQ(kinds[1], XFmtKind::Text);
    EXPECT_EQ(XFormatDirectives("plain", kinds, 4), 0);
    EXPECT_EQ(XFormatDirectives(nullptr, kinds, 4), 0);
    for (const char* refused : {"%n", "%5.1f", "%*d", "%", "%y", "%1000d"})
        EXPECT_EQ(XFormatDirectives(refused, kinds, 4), -1) << refused;
    // More directives than room: all are counted, the room is filled.
    EXPECT_EQ(XFormatDirectives("%d%d%d%d%d%d", kinds, 4), 6);
}

}  // namespace
