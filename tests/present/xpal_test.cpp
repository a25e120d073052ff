// XPAL: loading PLTT resources, entry operations, uploads through the DAC
// shadow (measured on the stand-in card's DAC and its write counter),
// colour cycling, fade steps and the module's checks.
#include "lib/present/xpal.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/present/present_fixture.h"
#include "tools/lib/demo_present.h"
#include "tools/lib/pltt.h"

namespace {

using presenttest::Rgb;

// A PLTT resource of the colours (6-bit) from `first` with these cycles.
std::vector<uint8_t> Pltt(uint8_t first, const std::vector<tools::PlttColour>& colours,
                          const std::vector<tools::PlttCycle>& cycles = {}) {
    // The offsets patched in the tests below show the layout PlttBytes produces: byte 0 is the
    // first index, byte 1 the last index, then three bytes per colour from byte 2, then one cycle
    // count byte, then four bytes per cycle starting with the rate, low byte first.
    tools::Pltt p;
    p.first = first;
    p.colours = colours;
    p.cycles = cycles;
    return tools::PlttBytes(p);
}

// The modulo and the mask keep every component in 0..63, so any n gives a valid 6-bit palette;
// e.g. i = 1 gives (1, 10, 62).
std::vector<tools::PlttColour> Ramp(int n) {
    std::vector<tools::PlttColour> colours;
    for (int i = 0; i < n; ++i) colours.push_back({uint8_t(i % 64), uint8_t((i * 7 + 3) % 64), uint8_t((63 - i) & 63)});
    return colours;
}

class XPalTest : public presenttest::PresentFixture {
protected:
    // Registers the bytes under the name, then loads by that name and hands back XPalLoad's answer
    // unchanged, so callers must check for null.
    XPalette* Load(const std::string& name, const std::vector<uint8_t>& bytes) {
        RegisterPalette(name, bytes);
        return XPalLoad(name.c_str());
    }
    // Reads each of the 256 DAC positions through the fixture, so a test can compare whole
    // snapshots taken before and after an operation.
    std::array<Rgb, 256> DacNow() const {
        std::array<Rgb, 256> all;
        for (int i = 0; i < 256; ++i) all[i] = Dac(i);
        return all;
    }
    // A palette of all 256 entries, entry i = (i & 63, (i >> 2) & 63, 63 - (i & 63)).
    static XPalette* Distinct() {
        // XPalSetEntry takes the palette, red, green, blue and then the index; e.g. i = 70 gives
        // (6, 17, 57). No entry is white, because red 63 always comes with blue 0.
        XPalette* p = XPalCreate(0, 256);
        for (int16_t i = 0; i < 256; ++i) XPalSetEntry(p, i & 63, (i >> 2) & 63, 63 - (i & 63), i);
        return p;
    }
};

TEST_F(XPalTest, APartialPaletteLoadsItsRangeAndShowsOnlyThere) {
    XPalette* p = Load("partial", tools::PlttBytes(tools::DemoPartialPalette()));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->first, 16);
    EXPECT_EQ(p->last, 31);
    EXPECT_EQ(p->count, 16);
    EXPECT_EQ(p->type, XPAL_TYPE_PLTT);
    // The name field is exactly 8 bytes, so all 8 are compared and the unused eighth byte must be
    // zero.
    EXPECT_EQ(std::string(p->name, 8), std::string("partial\0", 8));
    // Loading puts the palette on the module's list, here as its only member.
    EXPECT_EQ(XPalGetList(), p);
    const tools::Pltt source = tools::DemoPartialPalette();
    for (int16_t i = 16; i <= 31; ++i) {
        const tools::PlttColour& c = source.colours[size_t(i - 16)];
        EXPECT_EQ(Entry(p, i), (Rgb{c.red, c.green, c.blue})) << i;
    }
    // Entries the palette does not hold read as black with the answer 0.
    uint8_t r = 9, g = 9, b = 9;
    // Index 15 is below first = 16, so the call overwrites the 9s with black and answers 0.
    EXPECT_EQ(XPalGetEntry(p, &r, &g, &b, 15), 0);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{0, 0, 0}));

    const auto before = DacNow();
    XPalShow(p);
    // EntriesSent reports the DAC entries written since its previous call, so this counts only the
    // upload done by XPalShow: the 16 held entries.
    EXPECT_EQ(EntriesSent(), 16u);
    const auto after = DacNow();
    // Positions 16..31 take the palette's colours, and every other position must keep its earlier
    // colour.
    for (int i = 0; i < 256; ++i) {
        if (i >= 16 && i <= 31)
            EXPECT_EQ(after[i], Entry(p, int16_t(i))) << i;
        else
            EXPECT_EQ(after[i], before[i]) << i;
    }
    EXPECT_EQ(XPalIsShown(p), 1);
    // Showing copies the held entries into the current palette, while entries the palette lacks
    // stay black there.
    EXPECT_EQ(Entry(XPalGetCurrent(), 20), Entry(p, 20));
    EXPECT_EQ(Entry(XPalGetCurrent(), 15), (Rgb{0, 0, 0}));
}

TEST_F(XPalTest, StoredComponentsAreShiftedToSixBitsAndNamesLowerCased) {
    // Two Ramp colours start at index 7; the six colour bytes are then overwritten with full 8-bit
    // values to check the reader's conversion.
    std::vector<uint8_t> bytes = Pltt(7, Ramp(2));
    // Entry 7 stored as 255, 3, 128; entry 8 as 4, 252, 1.
    const uint8_t stored[6] = {255, 3, 128, 4, 252, 1};
    for (int i = 0; i < 6; ++i) bytes[2 + i] = stored[i];
    XPalette* p = Load("MiXed_Up", bytes);
    ASSERT_NE(p, nullptr);
    // Each stored byte is shifted right by two: 255 gives 63, 3 gives 0 and 128 gives 32; likewise
    // 4 gives 1, 252 gives 63 and 1 gives 0.
    EXPECT_EQ(Entry(p, 7), (Rgb{63, 0, 32}));
    EXPECT_EQ(Entry(p, 8), (Rgb{1, 63, 0}));
    EXPECT_EQ(std::string(p->name, 8), "mixed_up");
    // Another palette's name: the rest of the field is cleared.
    XPalSetName(p, 0x41424344, "AB");
    EXPECT_EQ(std::string(p->name, 8), std::string("ab\0\0\0\0\0\0", 8));
    EXPECT_EQ(p->type, 0x41424344u);
}

TEST_F(XPalTest, CycleEntriesGiveRangeDirectionAndSpeed) {
    // rate is the 16-bit value patched into the resource, a and b are the cycle's two end indices
    // as written, and the other fields are what the loaded XPalCycle must hold.
    struct Row {
        uint16_t rate;
        uint8_t a, b;
        int16_t speed, direction;
        uint8_t low, high;
    };
    // The rows fit speed = 4915 / rate, with the rate read as signed 16-bit and the quotient
    // truncated toward zero: 1229 gives 3, 64307 (-1229) gives -3, 65535 (-1) gives -4915, 32768
    // (-32768) gives 0, and rate 0 gives 0. Direction is 1 only when a < b, so equal ends give -1,
    // and low and high are the smaller and larger end.
    const Row rows[] = {
        {4915, 10, 20, 1, 1, 10, 20},  {1229, 10, 20, 3, 1, 10, 20},   {5000, 10, 20, 0, 1, 10, 20},
        {0, 10, 20, 0, 1, 10, 20},     {64307, 10, 20, -3, 1, 10, 20}, {4915, 200, 192, 1, -1, 192, 200},
        {100, 50, 50, 49, -1, 50, 50}, {32768, 0, 255, 0, 1, 0, 255},  {65535, 3, 1, -4915, -1, 1, 3},
    };
    int n = 0;
    for (const Row& row : rows) {
        // Each row registers and loads under its own name, c0, c1 and so on.
        const std::string name = "c" + std::to_string(n++);
        std::vector<uint8_t> bytes = Pltt(0, Ramp(1), {{1, row.a, row.b}});
        bytes[6] = uint8_t(row.rate);  // the writer never writes rate 0; the reader must take it
        bytes[7] = uint8_t(row.rate >> 8);
        XPalette* p = Load(name, bytes);
        ASSERT_NE(p, nullptr) << name;
        ASSERT_EQ(p->cycleCount, 1) << name;
        const XPalCycle& c = p->cycles[0];
        EXPECT_EQ(c.speed, row.speed) << "rate " << row.rate;
        EXPECT_EQ(c.direction, row.direction) << "rate " << row.rate;
        EXPECT_EQ(c.low, row.low) << "rate " << row.rate;
        EXPECT_EQ(c.high, row.high) << "rate " << row.rate;
        // Loading leaves every cycle inactive and cycling off; XPalCycleStart is what turns them
        // on.
        EXPECT_EQ(c.active, 0) << "rate " << row.rate;
        EXPECT_EQ(p->cyclingOn, 0);
    }
}

TEST_F(XPalTest, ResourcesShorterThanTheirCountsGiveNoneAndLeaveNothing) {
    const std::vector<uint8_t> whole = tools::PlttBytes(tools::DemoCyclingPalette());
    // 2 header bytes, 32 colours of 3 bytes, the count byte and two 4-byte cycles make 107 bytes.
    ASSERT_EQ(whole.size(), 2u + 3 * 32 + 1 + 4 * 2);
    // The cut points fall inside the header (1), after the header only (2), midway through the
    // colours (50), after complete colours without the count (98), after the count without cycles
    // (99), one byte short of the first cycle (102) and one byte short of the last cycle.
    for (size_t size : {size_t(1), size_t(2), size_t(50), size_t(98), size_t(99), size_t(102), whole.size() - 1}) {
        const std::string name = "t" + std::to_string(size);
        RegisterPalette(name, std::vector<uint8_t>(whole.begin(), whole.begin() + long(size)));
        // Handle, pointer and lock counts are taken before each load; equal counts afterwards show
        // that the failed load gave back whatever it took.
        const int16_t handles = XMemHandleCount, pointers = XMemPointerCount, locks = XMemLockCount;
        EXPECT_EQ(XPalLoad(name.c_str()), nullptr) << size << " bytes";
        EXPECT_EQ(XMemHandleCount, handles) << size << " bytes";
        EXPECT_EQ(XMemPointerCount, pointers) << size << " bytes";
        EXPECT_EQ(XMemLockCount, locks) << size << " bytes";
    }
    // None of the failed loads reached the list.
    EXPECT_EQ(XPalGetList(), nullptr);
    EXPECT_EQ(XPalLoad("missing"), nullptr);
    // Extra bytes after the cycles are left alone.
    std::vector<uint8_t> longer = whole;
    longer.push_back(0xEE);
    XPalette* p = Load("longer", longer);
    ASSERT_NE(p, nullptr);
    // A count of 2 shows the reader stops at the stored count rather than at the end of the data.
    EXPECT_EQ(p->cycleCount, 2);
}

TEST_F(XPalTest, ALastIndexBelowTheFirstOrMoreThanFourCyclesFailTheCheck) {
    std::vector<uint8_t> backwards = Pltt(10, Ramp(1));
    // Byte 1 is the last index, here set to 9, below the first index of 10.
    backwards[1] = 9;
    RegisterPalette("back", backwards);
    std::vector<uint8_t> five = Pltt(0, Ramp(4), {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}, {1, 0, 1}});
    // Byte 14 is the count byte after four colours. It is raised to 5, and a fifth 4-byte cycle is
    // appended, so the resource is long enough and only the limit on cycles can fail it.
    five[2 + 12] = 5;
    five.insert(five.end(), {1, 0, 0, 1});
    RegisterPalette("five", five);
    const int16_t handles = XMemHandleCount, locks = XMemLockCount;
    // ExpectCheck expects the body to fail a check with this code, naming XPAL.C.
    ExpectCheck("last below first", XERR_BOUNDS, "XPAL.C", [] { XPalLoad("back"); });
    ExpectCheck("five cycles", XERR_BOUNDS, "XPAL.C", [] { XPalLoad("five"); });
    // The resource was given back before the check.
    EXPECT_EQ(XMemHandleCount, handles);
    EXPECT_EQ(XMemLockCount, locks);
}

TEST_F(XPalTest, UploadsSendOneRunFromTheFirstChangedEntryThroughTheShadow) {
    XPalette* p = Distinct();
    XPalFill(p, 63, 63, 63, 0, 10);  // what the shadow holds after start
    XPalShow(p);
    EXPECT_EQ(EntriesSent(), 246u);  // the first upload starts at the first entry that is not white
    for (int i = 10; i < 256; ++i) EXPECT_EQ(Dac(i), Entry(p, int16_t(i))) << i;

    // XPalUploadAll compares the current palette with the shadow, and after the show the two
    // already match.
    XPalUploadAll();
    EXPECT_EQ(EntriesSent(), 0u);  // identical: nothing
    XPalShow(p);
    EXPECT_EQ(EntriesSent(), 0u);

    // Only the current palette changes here; the DAC follows at the next upload.
    XPalSetEntry(XPalGetCurrent(), 1, 2, 3, 10);
    XPalUploadAll();
    EXPECT_EQ(EntriesSent(), 246u);  // 10 to 255, equal entries after it included
    EXPECT_EQ(Dac(10), (Rgb{1, 2, 3}));

    XPalSetEntry(XPalGetCurrent(), 4, 5, 6, 200);
    // Only 150..220 is compared, and the run starts at the first difference, 200, and goes on to
    // the end of the range.
    XPalUploadRange(150, 220);
    EXPECT_EQ(EntriesSent(), 21u);  // 200 to 220
    EXPECT_EQ(Dac(200), (Rgb{4, 5, 6}));

    // To other DAC positions: entries 0..3 (white) to 100..103.
    XPalUploadFrom(p, 0, 4, 100);
    EXPECT_EQ(EntriesSent(), 4u);
    EXPECT_EQ(Dac(100), (Rgb{63, 63, 63}));
    // XPalUpload(first, count) sends the current palette's entries 100..103, which XPalShow copied
    // from p, so p's colours return to those positions.
    XPalUpload(100, 4);
    EXPECT_EQ(EntriesSent(), 4u);
    EXPECT_EQ(Dac(100), Entry(p, 100));

    // XPalSetColourRange(first, last, r, g, b) writes 40..42 straight through to the DAC: three
    // entries.
    XPalSetColourRange(40, 42, 7, 8, 9);
    EXPECT_EQ(EntriesSent(), 3u);
    EXPECT_EQ(XPalIsColourRange(40, 42, 7, 8, 9), 1);
    // Extending the range to 43 takes in an entry of another colour, so the answer is 0.
    EXPECT_EQ(XPalIsColourRange(40, 43, 7, 8, 9), 0);
    EXPECT_EQ(Dac(41), (Rgb{7, 8, 9}));
    XPalFree(p);
}

TEST_F(XPalTest, CopyWithinOnePaletteShiftsWithoutSmearingAndSkipsEntriesNotHeld) {
    XPalette* p = XPalCreate(0, 16);
    for (int16_t i = 0; i < 16; ++i) XPalSetEntry(p, i, 2 * i, 3 * i, i);
    // The arguments are destination, source, first, count and destination index, so source 0..9
    // goes to 1..10. The ranges overlap, yet each entry must end with its neighbour's old colour
    // rather than entry 0's colour spread upward; entry 11 is outside the range and stays
    // unchanged.
    XPalCopy(p, p, 0, 10, 1);
    EXPECT_EQ(Entry(p, 0), (Rgb{0, 0, 0}));
    for (int16_t i = 1; i <= 10; ++i)
        EXPECT_EQ(Entry(p, i), (Rgb{uint8_t(i - 1), uint8_t(2 * (i - 1)), uint8_t(3 * (i - 1))})) << i;
    EXPECT_EQ(Entry(p, 11), (Rgb{11, 22, 33}));
    XPalCopy(p, p, 1, 10, 0);  // and back, first to last
    for (int16_t i = 0; i <= 9; ++i) EXPECT_EQ(Entry(p, i), (Rgb{uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)})) << i;

    // Into a palette of 16..31 from one of 0..15, moved to 20: only 20..31
    // are written, from source entries 0..11.
    XPalette* q = XPalCreate(16, 16);
    XPalFill(q, 1, 1, 1, 16, 16);
    // Source 0..15 would land on 20..35; positions past q's last index, 31, are dropped.
    XPalCopy(q, p, 0, 16, 20);
    for (int16_t i = 16; i <= 19; ++i) EXPECT_EQ(Entry(q, i), (Rgb{1, 1, 1})) << i;
    for (int16_t i = 20; i <= 31; ++i) EXPECT_EQ(Entry(q, i), Entry(p, int16_t(i - 20))) << i;
    // XPalEqual takes the same arguments as XPalCopy, so p's 0..11 are compared against q's 20..31
    // and all are equal.
    EXPECT_EQ(XPalEqual(q, p, 0, 12, 20), 1);
    // Starting at 19 pairs p's entry 0, black, with q's entry 19, (1, 1, 1).
    EXPECT_EQ(XPalEqual(q, p, 0, 13, 19), 0);
    EXPECT_EQ(XPalEqualColour(q, 1, 1, 1, 0, 20), 1);  // only 16..19 compared
    XPalFree(p);
    XPalFree(q);
}

TEST_F(XPalTest, TheSixGlobalCopiesMoveTheirRangeBetweenTheRightPalettes) {
    using Copy = void (*)(int16_t, int16_t, int16_t);
    struct Row {
        const char* name;
        Copy copy;
        XPalette* (*from)();
        XPalette* (*to)();
    };
    const Row rows[] = {
        {"current to source", XPalCurrentToSource, XPalGetCurrent, XPalGetSource},
        {"source to current", XPalSourceToCurrent, XPalGetSource, XPalGetCurrent},
        {"current to target", XPalCurrentToTarget, XPalGetCurrent, XPalGetTarget},
        {"target to current", XPalTargetToCurrent, XPalGetTarget, XPalGetCurrent},
        {"target to source", XPalTargetToSource, XPalGetTarget, XPalGetSource},
        {"source to target", XPalSourceToTarget, XPalGetSource, XPalGetTarget},
    };
    for (const Row& row : rows) {
        // Each global palette gets its own fill colour, so a copy that lands in the wrong palette
        // or on a wrong entry shows up.
        XPalFill(XPalGetCurrent(), 1, 1, 1, 0, 256);
        XPalFill(XPalGetSource(), 2, 2, 2, 0, 256);
        XPalFill(XPalGetTarget(), 3, 3, 3, 0, 256);
        // The source entries carry their index in red, so each destination entry shows which
        // source entry reached it.
        for (int16_t i = 10; i <= 19; ++i) XPalSetEntry(row.from(), i, 40, 50, i);
        // Unlike XPalCopy, these take the destination start, then the first and last source index:
        // 10..15 go to 250..255, then 10..19 go to 100..109.
        row.copy(250, 10, 15);  // ends at 255
        row.copy(100, 10, 19);
        for (int16_t i = 0; i < 10; ++i)
            EXPECT_EQ(Entry(row.to(), int16_t(100 + i)), (Rgb{uint8_t(10 + i), 40, 50})) << row.name;
        EXPECT_EQ(Entry(row.to(), 255), (Rgb{15, 40, 50})) << row.name;
        // Positions 99 and 110 lie just outside the ten copied, so they must not hold a copied
        // colour.
        EXPECT_NE(Entry(row.to(), 99), (Rgb{19, 40, 50})) << row.name;
        EXPECT_NE(Entry(row.to(), 110), (Rgb{19, 40, 50})) << row.name;
    }
    // Seven entries starting at 250 would reach 256.
    ExpectCheck("past 255", XERR_BOUNDS, "XPAL.C", [] { XPalSourceToTarget(250, 10, 16); });
    ExpectCheck("last below first", XERR_BOUNDS, "XPAL.C", [] { XPalCurrentToTarget(0, 10, 9); });
}

TEST_F(XPalTest, SourceAndTargetAreSetFilledAndCompared) {
    XPalette* p = Load("partial", tools::PlttBytes(tools::DemoPartialPalette()));
    // XPalFillSource takes the first and last index, then the colour.
    XPalFillSource(0, 255, 5, 5, 5);
    XPalFillTarget(0, 255, 5, 5, 5);
    EXPECT_EQ(XPalSourceEqualsTarget(), 1);
    EXPECT_EQ(XPalIsSourceColour(0, 255, 5, 5, 5), 1);
    // XPalSetTarget copies only p's own entries, 16..31, into the target, and 0..15 keep 5, 5, 5,
    // as the checks below show.
    XPalSetTarget(p);
    EXPECT_EQ(XPalIsTarget(p), 1);
    // The source still holds 5s in 16..31, so it differs from p.
    EXPECT_EQ(XPalIsSource(p), 0);
    EXPECT_EQ(XPalSourceEqualsTarget(), 0);
    EXPECT_EQ(XPalIsTargetColour(0, 15, 5, 5, 5), 1);
    EXPECT_EQ(XPalIsTargetColour(0, 16, 5, 5, 5), 0);
    // The same copy into the source makes the two globals match again.
    XPalSetSource(p);
    EXPECT_EQ(XPalSourceEqualsTarget(), 1);
    // Changing entry 31 of the source, which lies inside p's range, breaks the match with p.
    XPalFillSource(31, 31, 0, 0, 0);
    EXPECT_EQ(XPalIsSource(p), 0);
}

// The DAC entries of a cycling range after s steps up (+) or down (-): the
// colour of entry low + j shows at low + ((j + s) mod n).
void ExpectRotated(const std::array<Rgb, 256>& dac, const std::array<Rgb, 256>& shown, int low, int high, int s,
                   const std::string& what) {
    const int n = high - low + 1;
    for (int j = 0; j < n; ++j) {
        // Adding n before the second modulo keeps negative steps in range; e.g. n = 16, j = 0 and
        // s = -1 give position 15.
        const int at = low + (((j + s) % n) + n) % n;
        EXPECT_EQ(dac[at], shown[low + j]) << what << ": entry " << low + j << " should show at " << at;
    }
}

TEST_F(XPalTest, CyclingRotatesBothDirectionsAtTheirSpeedsWithoutChangingTheCurrentPalette) {
    // The demo palette holds two cycles: 96..111 moving up and 112..127 moving down.
    XPalette* p = Load("cycling", tools::PlttBytes(tools::DemoCyclingPalette()));
    ASSERT_NE(p, nullptr);
    XPalShow(p);
    const auto shown = DacNow();
    XPalCycleStart(p);
    EXPECT_EQ(p->cyclingOn, 1);
    EXPECT_EQ(p->cycles[0].active, 1);
    // The down cycle's position starts at its low end, 112, and its first step wraps to 127, as
    // the frame 3 row shows.
    EXPECT_EQ(p->cycles[1].position, 112);
    // Clears the count left by XPalShow, so each frame's count starts from zero.
    EntriesSent();
    // Range 96..111 up every frame; 112..127 down every third frame. Each
    // step sends one run from 96, the first changed entry, to 127.
    struct Row {
        int32_t frame;
        uint8_t up, down;
    };
    const Row rows[] = {
        {1, 97, 112},  {2, 98, 112},   {3, 99, 127},  {4, 100, 127}, {5, 101, 127},
        {6, 102, 126}, {15, 111, 123}, {16, 96, 123}, {17, 97, 123},
    };
    int upSteps = 0, downSteps = 0;
    int32_t frame = 1;
    for (const Row& row : rows) {
        // frame carries on from the previous row, so every frame from 1 to 17 is stepped exactly
        // once.
        for (; frame <= row.frame; ++frame) {
            XPalCycleStepAt(frame);
            ++upSteps;
            // The down range moves only on frames 3, 6, 9 and so on.
            if (frame % 3 == 0) ++downSteps;
            EXPECT_EQ(EntriesSent(), 32u) << "frame " << frame;
        }
        // Frame 16 brings the up cycle round its 16 entries back to 96; by frame 15 the down cycle
        // has made 5 steps, 112, 127, 126, 125, 124, 123.
        EXPECT_EQ(p->cycles[0].position, row.up) << "frame " << row.frame;
        EXPECT_EQ(p->cycles[1].position, row.down) << "frame " << row.frame;
        const auto dac = DacNow();
        ExpectRotated(dac, shown, 96, 111, upSteps, "up, frame " + std::to_string(row.frame));
        ExpectRotated(dac, shown, 112, 127, -downSteps, "down, frame " + std::to_string(row.frame));
        // Cycling changes only the DAC, so the current palette still matches p.
        EXPECT_EQ(XPalIsShown(p), 1) << "frame " << row.frame;
    }
    // Stop: the current palette's colours again, positions back at the low end.
    XPalCycleStop(p);
    EXPECT_EQ(DacNow(), shown);
    EXPECT_EQ(p->cyclingOn, 0);
    EXPECT_EQ(p->cycles[0].active, 0);
    EXPECT_EQ(p->cycles[0].position, 96);
    EntriesSent();
    XPalCycleStepAt(30);
    EXPECT_EQ(EntriesSent(), 0u);  // nothing cycles
}

TEST_F(XPalTest, ResetAndStopAllUploadTheCurrentEntries) {
    XPalette* p = Load("cycling", tools::PlttBytes(tools::DemoCyclingPalette()));
    XPalShow(p);
    const auto shown = DacNow();
    XPalCycleStart(p);
    for (int32_t f = 1; f <= 4; ++f) XPalCycleStepAt(f);
    EXPECT_NE(DacNow(), shown);
    // Reset puts the current colours back on the DAC and the positions at their low ends, but
    // cycling stays on, so stepping can resume.
    XPalCycleReset();
    EXPECT_EQ(DacNow(), shown);
    EXPECT_EQ(p->cyclingOn, 1);
    EXPECT_EQ(p->cycles[0].position, 96);
    EXPECT_EQ(p->cycles[1].position, 112);
    for (int32_t f = 1; f <= 4; ++f) XPalCycleStepAt(f);
    // Stop-all uploads all 256 current entries; positions stay.
    XPalSetEntry(XPalGetCurrent(), 1, 2, 3, 0);
    XPalCycleStopAll();
    EXPECT_EQ(p->cyclingOn, 0);
    EXPECT_EQ(p->cycles[1].active, 0);
    // The four frames after the reset moved the up cycle from 96 to 100, and stop-all leaves it
    // there.
    EXPECT_EQ(p->cycles[0].position, 100);
    EXPECT_EQ(Dac(0), (Rgb{1, 2, 3}));
    for (int i = 96; i <= 127; ++i) EXPECT_EQ(Dac(i), shown[i]) << i;
}

TEST_F(XPalTest, NegativeSpeedsStepEveryAbsoluteSpeedFramesAndStillRangesStandStill) {
    // Rate 64307 reads as -1229: speed -3; rate 5000: speed 0.
    std::vector<uint8_t> bytes = Pltt(0, Ramp(40), {{1, 0, 9}, {5000, 20, 29}});
    // Byte 122 is the count after 40 colours; bytes 123 and 124 hold the first cycle's rate,
    // replaced by 64307 with the low byte first.
    bytes[2 + 120 + 1] = uint8_t(64307 & 0xFF);
    bytes[2 + 120 + 2] = uint8_t(64307 >> 8);
    XPalette* p = Load("neg", bytes);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->cycles[0].speed, -3);
    XPalShow(p);
    const auto shown = DacNow();
    XPalCycleStart(p);
    // Speed -3 moves the upward cycle (0 < 9) one step on frames 3 and 6, the frames where speed 3
    // steps.
    const uint8_t expected[] = {0, 0, 1, 1, 1, 2, 2};  // positions after frames 1..7
    for (int32_t f = 1; f <= 7; ++f) {
        XPalCycleStepAt(f);
        EXPECT_EQ(p->cycles[0].position, expected[f - 1]) << "frame " << f;
        EXPECT_EQ(p->cycles[1].position, 20) << "frame " << f;
    }
    const auto dac = DacNow();
    ExpectRotated(dac, shown, 0, 9, 2, "speed -3");
    // The speed-0 range 20..29 never moves, so its DAC entries keep the shown colours.
    for (int i = 20; i <= 29; ++i) EXPECT_EQ(dac[i], shown[i]) << i;
}

TEST_F(XPalTest, FadeStepsTruncateTowardZeroAndReachTheEndAtStep256) {
    struct Row {
        int16_t kind;
        uint8_t source, target, colour;
        int16_t step;
        uint8_t expected;
    };
    // The rows fit start + (end - start) * step / 256 with the division truncated toward zero: 63
    // to 0 at step 128 gives 63 - 31 = 32, 0 to 63 gives 31, 63 to 0 at step 255 gives 63 - 62 =
    // 1, and 10 to 50 at step 1 stays 10. Colour-to-target starts from the colour, and
    // source-to-colour ends at it.
    const Row rows[] = {
        {XPAL_FADE_SOURCE_TO_TARGET, 63, 0, 9, 128, 32}, {XPAL_FADE_SOURCE_TO_TARGET, 0, 63, 9, 128, 31},
        {XPAL_FADE_SOURCE_TO_TARGET, 63, 0, 9, 256, 0},  {XPAL_FADE_SOURCE_TO_TARGET, 10, 50, 9, 256, 50},
        {XPAL_FADE_SOURCE_TO_TARGET, 10, 50, 9, 1, 10},  {XPAL_FADE_SOURCE_TO_TARGET, 63, 0, 9, 255, 1},
        {XPAL_FADE_COLOUR_TO_TARGET, 0, 0, 63, 128, 32}, {XPAL_FADE_COLOUR_TO_TARGET, 0, 40, 0, 256, 40},
        {XPAL_FADE_SOURCE_TO_COLOUR, 0, 9, 63, 128, 31}, {XPAL_FADE_SOURCE_TO_COLOUR, 20, 9, 0, 256, 0},
    };
    for (const Row& row : rows) {
        XPalFillSource(0, 255, row.source, row.source, row.source);
        XPalFillTarget(0, 255, row.target, row.target, row.target);
        // Sets the whole current palette to 7s, so entries 2 and 6, just outside the faded range
        // 3..5, can show they were left alone.
        XPalSetColourRange(0, 255, 7, 7, 7);
        // Entry 5 gets different green and blue ends, so only its red follows the row.
        XPalFillSource(5, 5, row.source, 0, 63);
        XPalFillTarget(5, 5, row.target, 63, 0);
        EntriesSent();
        // Fades entries 3..5 of the current palette at this step, with the row's colour as the
        // fixed colour.
        XPalFadeStep(row.kind, 3, 5, row.step, row.colour, row.colour, row.colour);
        const std::string name = "kind " + std::to_string(row.kind) + " step " + std::to_string(row.step) + " from " +
                                 std::to_string(row.source) + " to " + std::to_string(row.target);
        EXPECT_EQ(Entry(XPalGetCurrent(), 3), (Rgb{row.expected, row.expected, row.expected})) << name;
        EXPECT_EQ(Entry(XPalGetCurrent(), 5).red, row.expected) << name;
        EXPECT_EQ(Entry(XPalGetCurrent(), 2), (Rgb{7, 7, 7})) << name;
        EXPECT_EQ(Entry(XPalGetCurrent(), 6), (Rgb{7, 7, 7})) << name;
        EXPECT_EQ(EntriesSent(), 0u) << name;  // no upload
    }
    // Source 0 to target 63 and 63 to 0 in the other components of entry 5.
    XPalFillSource(5, 5, 0, 0, 63);
    XPalFillTarget(5, 5, 0, 63, 0);
    XPalFadeStep(XPAL_FADE_SOURCE_TO_TARGET, 5, 5, 128, 0, 0, 0);
    // Green going 0 to 63 gives 31 while blue going 63 to 0 gives 32: at the half step, truncation
    // toward zero leaves the two directions one apart.
    EXPECT_EQ(Entry(XPalGetCurrent(), 5), (Rgb{0, 31, 32}));

    // Kinds outside the three shown fail, and so do steps outside 1..256.
    ExpectCheck("kind 3", XERR_BOUNDS, "XPAL.C", [] { XPalFadeStep(3, 0, 255, 1, 0, 0, 0); });
    ExpectCheck("kind -1", XERR_BOUNDS, "XPAL.C", [] { XPalFadeStep(-1, 0, 255, 1, 0, 0, 0); });
    ExpectCheck("step 0", XERR_BOUNDS, "XPAL.C", [] { XPalFadeStep(0, 0, 255, 0, 0, 0, 0); });
    ExpectCheck("step 257", XERR_BOUNDS, "XPAL.C", [] { XPalFadeStep(0, 0, 255, 257, 0, 0, 0); });
}

TEST_F(XPalTest, TheListAppendsRemovesAndFreesChains) {
    XPalette* a = XPalCreate(0, 1);
    XPalette* b = XPalCreate(0, 2);
    XPalette* c = XPalCreate(0, 3);
    // XPalCreate does not list a palette; only XPalAppend and loading do.
    EXPECT_EQ(XPalGetList(), nullptr);  // created palettes are not listed
    XPalAppend(a);
    XPalAppend(b);
    XPalAppend(c);
    EXPECT_EQ(XPalGetList(), a);
    EXPECT_EQ(a->next, b);
    // Appending a listed palette unlinks it first, so it ends up last with no duplicate entry.
    XPalAppend(a);  // again: moves to the end
    EXPECT_EQ(XPalGetList(), b);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->next, nullptr);
    XPalRemove(c);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(c->next, nullptr);
    ExpectCheck("remove an unlisted palette", XERR_NOT_IN_LIST, "XPAL.C", [&] { XPalRemove(c); });
    // c is off the list, so it is freed on its own and XPalFreeChain does not see it.
    XPalFree(c);
    const int16_t pointers = XMemPointerCount;
    XPalFreeChain(XPalGetList());
    EXPECT_EQ(XPalGetList(), nullptr);
    // b and a were still chained, so freeing from the head gives back two blocks.
    EXPECT_EQ(XMemPointerCount, pointers - 2);
    // A record that is not a live small block, at the ordinary check level.
    XPalette outside{};
    ExpectCheck("free a foreign record", XERR_POINTER, "XPAL.C", [&] { XPalFreeChain(&outside); });
}

TEST_F(XPalTest, BadArgumentsAndStatesFailTheirChecks) {
    XPalette* p = XPalCreate(0, 16);
    struct Row {
        const char* what;
        int16_t code;
        std::function<void()> body;
    };
    // XPalCreate takes first and count, so 200 + 57 runs to index 256; XPalSetEntry's last
    // argument is the index and the -1 sits in green.
    const std::vector<Row> rows = {
        {"second init", XERR_CREATE_MODULE, [] { XPalInit(); }},
        {"count 0", XERR_BOUNDS, [] { XPalCreate(0, 0); }},
        {"past 255", XERR_BOUNDS, [] { XPalCreate(200, 57); }},
        {"first -1", XERR_BOUNDS, [] { XPalCreate(-1, 5); }},
        {"empty name", XERR_STRING, [&] { XPalSetName(p, XPAL_TYPE_PLTT, ""); }},
        {"load without a name", XERR_STRING, [] { XPalLoad(""); }},
        {"component 64", XERR_BOUNDS, [&] { XPalFill(p, 64, 0, 0, 0, 1); }},
        {"negative component", XERR_BOUNDS, [&] { XPalSetEntry(p, 0, -1, 0, 3); }},
        {"index 256", XERR_BOUNDS, [&] { XPalSetEntry(p, 0, 0, 0, 256); }},
        {"copy past 255", XERR_BOUNDS, [&] { XPalCopy(p, p, 250, 7, 0); }},
        {"null palette", XERR_POINTER, [] { XPalShow(nullptr); }},
        {"upload past 255", XERR_BOUNDS, [] { XPalUpload(255, 2); }},
        {"range last below first", XERR_BOUNDS, [] { XPalSetColourRange(9, 8, 0, 0, 0); }},
    };
    for (const Row& row : rows) ExpectCheck(row.what, row.code, "XPAL.C", row.body);
    XPalFree(p);
    // After shutdown the module counts as not created, so create and load fail their own check.
    XPalShutdown();
    ExpectCheck("create before init", XERR_NOT_CREATED, "XPAL.C", [] { XPalCreate(0, 1); });
    ExpectCheck("load before init", XERR_NOT_CREATED, "XPAL.C", [] { XPalLoad("standard"); });
    // Leaves the module initialised, as it was when the test began.
    XPalInit();
}

TEST_F(XPalTest, ARestartKeepsTheListAndMakesFreshGlobalsAndShadow) {
    XPalette* p = Load("partial", tools::PlttBytes(tools::DemoPartialPalette()));
    XPalShow(p);
    // Shutdown drops the global palettes but keeps the list of loaded ones.
    XPalShutdown();
    EXPECT_EQ(XPalGetCurrent(), nullptr);
    XPalInit();
    EXPECT_EQ(XPalGetList(), p);
    // The new current palette starts all black.
    EXPECT_EQ(XPalIsColourRange(0, 255, 0, 0, 0), 1);
    EntriesSent();
    XPalShow(p);  // the new shadow is white again: all 16 are sent
    EXPECT_EQ(EntriesSent(), 16u);
}

}  // namespace
