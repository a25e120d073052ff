// Script text format and host options.
#include <gtest/gtest.h>

#include "pc/hostopts.h"
#include "pc/script.h"

namespace {

// Every command form parses, with times in nanoseconds: a bare 0 needs no unit, a "+" time is
// added to the previous event's time, and "#" begins a comment except within typed text.
TEST(Script, ParsesEveryCommand) {
    const char* text =
        "# a comment\n"
        "0 key down 0x1C\n"
        "+20ms key up Enter   # trailing comment\n"
        "1.5s key press F1\n"
        "1.5s key press Up\n"
        "2s type Hello # world\n"
        "2s mouse move -3 7\n"
        "2s mouse down 1\n"
        "2001ms mouse up 2\n"
        "3s stick 1 pos 300 256\n"
        "3s stick 0 down 2\n"
        "3s stick 0 absent\n"
        "4s medium d out\n"
        "5s medium D in\n"
        "6s capture title\n"
        "7s stop 3\n";
    pc::Script s;
    std::string error;
    ASSERT_TRUE(pc::parseScript(text, s, error)) << error;
    // The comment line adds no event, so sixteen lines give fifteen events.
    ASSERT_EQ(s.events.size(), 15u);
    EXPECT_EQ(s.events[0].kind, pc::ScriptKind::KeyDown);
    EXPECT_EQ(s.events[0].a, 0x1C);
    // "+20ms" after time 0 gives 20 ms, or 20,000,000 ns, and "Enter" names the same code as 0x1C.
    EXPECT_EQ(s.events[1].time, 20'000'000);
    EXPECT_EQ(s.events[1].a, 0x1C);
    EXPECT_EQ(s.events[2].time, 1'500'000'000);
    EXPECT_EQ(s.events[2].a, 0x3B);
    // "Up" carries E0h in its high byte, where F1 is the plain 3Bh.
    EXPECT_EQ(s.events[3].a, 0xE048);
    // Typed text runs to the end of the line, so its "#" stays in the text.
    EXPECT_EQ(s.events[4].text, "Hello # world");
    EXPECT_EQ(s.events[5].a, -3);
    EXPECT_EQ(s.events[5].b, 7);
    EXPECT_EQ(s.events[7].kind, pc::ScriptKind::MouseUp);
    EXPECT_EQ(s.events[8].kind, pc::ScriptKind::StickPos);
    EXPECT_EQ(s.events[8].a, 1);
    EXPECT_EQ(s.events[8].b, 300);
    EXPECT_EQ(s.events[10].kind, pc::ScriptKind::StickAbsent);
    EXPECT_EQ(s.events[11].kind, pc::ScriptKind::MediumOut);
    // A lowercase drive letter is stored in upper case.
    EXPECT_EQ(s.events[11].a, 'D');
    EXPECT_EQ(s.events[13].text, "title");
    EXPECT_EQ(s.events[14].kind, pc::ScriptKind::Stop);
    EXPECT_EQ(s.events[14].a, 3);
}

// Each script must fail with an error that begins "line ".
TEST(Script, RejectsMalformedLines) {
    const char* bad[] = {
        "abc key down 1\n",          // time
        "10 key down 1\n",           // a bare number other than 0 has no unit
        "1s key down\n",             // missing key
        "1s key hold A\n",           // how
        "1s key down NoSuchKey\n",   // key name
        "2s stop\n1s stop\n",        // back in time
        "1s mouse down 4\n",         // button
        "1s stick 2 pos 1 1\n",      // stick number
        "1s medium dd out\n",        // drive
        "1s launch rockets\n",       // command
        "1s type\n",                 // no text
        "1s stop x\n",               // code
        "1000000000000s stop\n",     // beyond the clock's range
        "9000000000s stop\n+9000000000s stop\n",  // the sum is
        "1s mouse move 4294967296 0\n",           // beyond 32 bits
        "1s stick 0 pos -2147483649 1\n",
    };
    // A fresh Script and error per text keep one failure from leaking into the next.
    for (const char* text : bad) {
        pc::Script s;
        std::string error;
        EXPECT_FALSE(pc::parseScript(text, s, error)) << text;
        // rfind from position 0 matches only at the start, so this checks that the error begins
        // "line ".
        EXPECT_EQ(error.rfind("line ", 0), 0u) << text;
    }
}

// With CRLF endings, "ab" would otherwise end in '\r', and the key name would read "Esc\r".
TEST(Script, CarriageReturnsOfCrLfLinesAreNotPartOfTheLine) {
    pc::Script s;
    std::string error;
    ASSERT_TRUE(pc::parseScript("1s type ab\r\n2s key press Esc\r\n3s stop 4\r\n", s, error)) << error;
    ASSERT_EQ(s.events.size(), 3u);
    EXPECT_EQ(s.events[0].text, "ab");
    EXPECT_EQ(s.events[1].a, 0x01);
    EXPECT_EQ(s.events[2].a, 4);
}

// Host options are taken out, and every other argument goes to the DOS command line in order,
// including those after "--", which is itself dropped.
TEST(HostOptions, SplitsHostOptionsFromTheDosCommandLine) {
    pc::HostOptions o;
    std::string error;
    ASSERT_TRUE(pc::parseHostOptions({"--backend=headless", "--drive=C:/tmp/c", "--drive=d:/tmp/cd:cd", "/320",
                                      "--stop-ticks=100", "MISSION", "--", "--literal"},
                                     o, error))
        << error;
    // The headless backend turns the window off and uses the virtual clock.
    EXPECT_FALSE(o.window);
    EXPECT_EQ(o.clock, pc::ClockKind::Virtual);
    ASSERT_EQ(o.drives.size(), 2u);
    EXPECT_EQ(o.drives[1].letter, 'D');
    EXPECT_EQ(o.drives[1].hostPath, "/tmp/cd");
    EXPECT_TRUE(o.drives[1].cd);
    EXPECT_EQ(o.stopTicks, 100u);
    EXPECT_EQ(o.dosArgs, (std::vector<std::string>{"/320", "MISSION", "--literal"}));

    // With no arguments, the machine gets a window and the real clock.
    pc::HostOptions w;
    ASSERT_TRUE(pc::parseHostOptions({}, w, error));
    EXPECT_TRUE(w.window);
    EXPECT_EQ(w.clock, pc::ClockKind::Real);

    // One error string is reused across these cases, since only the result is checked.
    for (const char* bad : {"--backend=tty", "--drive=C", "--stop-ticks=-1", "--scale=99", "--nonsense"}) {
        pc::HostOptions x;
        EXPECT_FALSE(pc::parseHostOptions({bad}, x, error)) << bad;
    }
}

}  // namespace
