// XTEXT: groups and strings of TEXT resources, cut buffers, groups past the
// count, loading from the container given, damaged lengths kept within
// their group and the handle, and the module's checks.
#include "lib/present/xtext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/present/present_fixture.h"
#include "tests/support/checks.h"
#include "tools/lib/text.h"

namespace {

// Tests the TEXT resource reader. Byte images are registered as TEXT resources and loaded through
// XTextLoad with the container returned at registration. Get fills its buffer with '#' and gives
// XTextGetString a size one less than the buffer, so the string read back ends wherever the call
// put its terminator. All walks every group and string, including one past each end, and turns a
// handle into "g.i=text" lines that the expectations compare whole. The tests also watch
// XMemHandleCount and XMemLockCount to show that loading costs one handle, freeing returns it, and
// no lock is left held.
class XTextTest : public presenttest::PresentFixture {
protected:
    XResFile* RegisterText(const std::string& name, const std::vector<uint8_t>& bytes) {
        return RegisterOne("TEXT", name, bytes);
    }
    static std::string Get(XHandle text, int16_t group, int16_t index, int16_t size = 128) {
        std::vector<char> buffer(size_t(size) + 1, '#');
        XTextGetString(text, buffer.data(), size, group, index);
        return buffer.data();
    }
    // Every string of every group (and one past each), as "g.i=text".
    static std::vector<std::string> All(XHandle text) {
        std::vector<std::string> out;
        // Both loops run to their count inclusive, so a text with one group of one string lists
        // "0.0=...", "0.1=" and "1.0=".
        for (int16_t g = 0; g <= XTextGetGroupCount(text); ++g) {
            const int16_t n = XTextCountStrings(text, g);
            for (int16_t i = 0; i <= n; ++i) out.push_back(std::to_string(g) + "." + std::to_string(i) + "=" + Get(text, g, i));
        }
        return out;
    }
};

TEST_F(XTextTest, GroupsGiveTheirStringsAndEmptyOnesPastTheirEnds) {
    XResFile* file = RegisterText("words", tools::TextBytes({{"a", "bc"}, {}, {"third group"}}));
    // Loading allocates one memory handle and freeing releases it, so the count is sampled before
    // loading.
    const int16_t handles = XMemHandleCount;
    const XHandle text = XTextLoad(file, "words");
    ASSERT_NE(text, 0);
    EXPECT_EQ(XMemHandleCount, handles + 1);
    EXPECT_EQ(XTextGetGroupCount(text), 3);
    EXPECT_EQ(XTextCountStrings(text, 0), 2);
    EXPECT_EQ(Get(text, 0, 0), "a");
    EXPECT_EQ(Get(text, 0, 1), "bc");
    // Index 5 is past the two strings of group 0, so it reads as empty.
    EXPECT_EQ(Get(text, 0, 5), "");
    EXPECT_EQ(XTextCountStrings(text, 1), 0);
    EXPECT_EQ(Get(text, 1, 0), "");
    EXPECT_EQ(Get(text, 2, 0), "third group");
    // Groups at or past the count, and negative numbers, are empty.
    for (int16_t group : {3, 4, 200, -1}) {
        EXPECT_EQ(XTextCountStrings(text, group), 0) << group;
        EXPECT_EQ(Get(text, group, 0), "") << group;
    }
    EXPECT_EQ(Get(text, 0, -1), "");
    // A small buffer gets the start of the string.
    EXPECT_EQ(Get(text, 2, 0, 6), "third");
    EXPECT_EQ(Get(text, 2, 0, 1), "");
    // The reads leave no memory locked.
    EXPECT_EQ(XMemLockCount, 0);
    XTextFree(text);
    EXPECT_EQ(XMemHandleCount, handles);
    // A name the container does not hold loads nothing.
    EXPECT_EQ(XTextLoad(file, "other"), 0);
    EXPECT_EQ(XMemHandleCount, handles);
}

// Two containers each hold a resource named credits, and each handle must read its own container's
// strings.
TEST_F(XTextTest, EachContainerGivesItsOwnTextOfTheName) {
    XResFile* first = RegisterText("credits", tools::TextBytes({{"first file"}}));
    XResFile* second = RegisterText("credits", tools::TextBytes({{"second file", "two lines"}}));
    const XHandle a = XTextLoad(first, "credits");
    const XHandle b = XTextLoad(second, "credits");
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    EXPECT_EQ(All(a), (std::vector<std::string>{"0.0=first file", "0.1=", "1.0="}));
    EXPECT_EQ(All(b), (std::vector<std::string>{"0.0=second file", "0.1=two lines", "0.2=", "1.0="}));
    XTextFree(a);
    XTextFree(b);
}

// Each row is a hand-made byte image whose counts or lengths disagree with its data. The reader
// must still return strings cut at their group's length or at the end of the data, with the groups
// up to the stated count listed as empty.
TEST_F(XTextTest, DamagedLengthsStayWithinTheirGroupAndTheData) {
    using Bytes = std::vector<uint8_t>;
    struct Row {
        const char* what;
        Bytes bytes;
        std::vector<std::string> strings;
    };
    const Row rows[] = {
        {"a count above the groups there", {5, 0, 3, 0, 'h', 0, 0}, {"0.0=h", "0.1=", "1.0=", "2.0=", "3.0=", "4.0=", "5.0="}},
        {"a length past the data", {1, 0, 200, 0, 'a', 'b', 0, 'c', 'd'}, {"0.0=ab", "0.1=cd", "0.2=", "1.0="}},
        {"a string cut by its group's length", {2, 0, 2, 0, 'x', 'y', 2, 0, 'z', 0}, {"0.0=xy", "0.1=", "1.0=z", "1.1=", "2.0="}},
        {"no final empty string", {1, 0, 4, 0, 'p', 0, 'q', 0}, {"0.0=p", "0.1=q", "0.2=", "1.0="}},
    };
    for (const Row& row : rows) {
        const XHandle text = XTextLoad(RegisterText("broken", row.bytes), "broken");
        ASSERT_NE(text, 0) << row.what;
        EXPECT_EQ(All(text), row.strings) << row.what;
        EXPECT_EQ(XMemLockCount, 0) << row.what;
        XTextFree(text);
    }
    // Without a whole group count there is no text.
    XResFile* file = RegisterText("short", {7});
    const int16_t handles = XMemHandleCount;
    EXPECT_EQ(XTextLoad(file, "short"), 0);
    EXPECT_EQ(XMemHandleCount, handles);
}

// The buffer rows pass handle 1 without loading it; they are expected to end in the buffer checks.
TEST_F(XTextTest, ChecksOfTheModule) {
    XResFile* file = RegisterText("words", tools::TextBytes({{"a"}}));
    struct Row {
        const char* what;
        int16_t code;
        std::function<void()> body;
    };
    const Row rows[] = {
        {"no container", XERR_POINTER, [] { XTextLoad(nullptr, "words"); }},
        {"no name", XERR_STRING, [file] { XTextLoad(file, ""); }},
        {"no handle", XERR_HANDLE, [] { XTextGetGroupCount(0); }},
        {"no buffer", XERR_POINTER, [] { XTextGetString(1, nullptr, 10, 0, 0); }},
        {"a buffer of no bytes", XERR_BOUNDS, [] {
             char c = 0;
             XTextGetString(1, &c, 0, 0, 0);
         }},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(checktest::EndsWithCheck(*machine, row.code, row.body)) << row.what;
        EXPECT_STREQ(XLibLastFailure().module, "XTEXT.C") << row.what;
    }
    checkEnded = true;
}

}  // namespace
